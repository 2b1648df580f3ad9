#pragma once
// Everything the control holds: its four list components, chained by the
// change rules (a change of drive moves the folder list, a change of folder
// moves the file list), and the two public variables of the search.
//
// The links run one way only: setting the folder list to a folder on
// another drive leaves the drive list where it was.

#include <QString>
#include <QStringView>
#include <cstdint>

#include "drive_list.h"
#include "file_list.h"
#include "folder_list.h"
#include "folder_reader.h"
#include "platform/com/com_types.h"
#include "result_list.h"

namespace kob::finder {

class FinderModel {
public:
    // The drive list on the current drive, the folder list on the process's
    // current folder, the file list on the same folder with "*.*", the
    // result list empty.
    FinderModel();
    FinderModel(const FinderModel&) = delete;
    FinderModel& operator=(const FinderModel&) = delete;

    DriveList& drives() { return drives_; }
    FolderList& folders() { return folders_; }
    FileList& files() { return files_; }
    ResultList& results() { return results_; }
    FolderReader& reader() { return reader_; }

    // -1 while a walk has been started and not stopped, 0 otherwise.
    std::int16_t searchFlag = 0;
    // The folder the walk entered last; never cleared by the control.
    QString searchingInDir;

    // The first two characters of text (all of it when shorter) and "\":
    // for a drive-list entry, the root of that drive.
    static QString driveLatterOnly(QStringView text);

private:
    void onDriveChanged();
    void onFolderChanged();

    FolderReader reader_;
    DriveList drives_;
    FolderList folders_{reader_};
    FileList files_{reader_};
    ResultList results_;
};

}  // namespace kob::finder
