#include "finder_model.h"

#include "folder_path.h"
#include "platform/paths.h"
#include "platform/system.h"

namespace kob::finder {

FinderModel::FinderModel() {
    const QString current = processCurrentFolder();
    if (com::FAILED(folders_.setPath(current))) {
        // The current folder has gone: its drive's root is the nearest folder left.
        folders_.setPath(platform::driveRoot(platform::system().currentDrive()));
    }
    files_.setPath(folders_.path());
    drives_.setChangeHandler([this] { onDriveChanged(); });
    folders_.setChangeHandler([this] { onFolderChanged(); });
}

void FinderModel::onFolderChanged() {
    // The file list's path set to the folder list's: the folder was read just now.
    files_.follow(folders_.path(), folders_.contents());
}

void FinderModel::onDriveChanged() {
    QString entry;
    if (com::FAILED(drives_.drive(entry))) {
        return;
    }
    if (com::FAILED(folders_.setPath(entry))) {
        // Not ready: back to the folder list's drive, which runs this rule
        // once more for that drive (and stops there, as it selects no other).
        drives_.setDrive(folders_.path());
    }
}

QString FinderModel::driveLatterOnly(QStringView text) {
    return text.left(2).toString() + u'\\';
}

}  // namespace kob::finder
