#include "recursive_search.h"

#include <new>

#include "folder_path.h"
#include "platform/event_loop.h"
#include "platform/message_box.h"

namespace kob::finder {
namespace {

constexpr std::int16_t kStopped = -1;
constexpr std::int16_t kWalked = 0;
constexpr std::int16_t kRunning = -1;

void showDiskMessage() {
    platform::messageBox(
        QStringLiteral("Please make sure the disk is in the drive and close the door."),
        QStringLiteral("Error"), platform::MessageBoxIcon::Information);
}

void showOutOfMemory() {
    platform::messageBox(QStringLiteral("Out of Memory! Abandoning search..."),
                         QStringLiteral("Ferret"), platform::MessageBoxIcon::Critical);
}

// Appends the file list's names with the folder list's path before them;
// false when the result list could take no more.
bool appendFolderFiles(FinderModel& model) {
    // The folder's part of the paths is written once.
    const QString folder = childPath(model.folders().path(), u"");
    ResultList::FolderBatch batch(model.results(), folder);
    return model.files().visitNames([&batch](QStringView name) { return batch.append(name); });
}

// The walk of one folder, which the folder list shows when it is called;
// returnTo is where the folder list goes back to at the end (empty for the
// starting folder). kStopped when the walk was stopped or given up. Both are
// copies: the folder list's own path changes while the walk goes on.
std::int16_t searchFolder(FinderModel& model, const QString folder, const QString returnTo) {
    model.searchFlag = kRunning;
    platform::yieldToEventLoop();
    if (model.searchFlag == 0) {
        return kStopped;
    }
    FolderList& folders = model.folders();
    try {
        // The folder entries rather than the subfolders: each is looked at
        // just before it would be entered, and mount points are passed over.
        for (std::int32_t left = folders.folderEntryCount();
             left > 0 && model.searchFlag == kRunning; --left) {
            // Back on this folder, where the walk of the subfolder before
            // left both lists unless a host moved one meanwhile; it fails
            // only when the folder has gone.
            if ((folders.path() != folder || model.files().path() != folder) &&
                com::FAILED(folders.setPath(folder))) {
                return kWalked;
            }
            if (com::FAILED(folders.openFolderEntry(left - 1))) {
                continue;  // a mount point, or cannot be opened: skipped as if it were empty
            }
            model.searchingInDir = folders.path();
            if (searchFolder(model, folders.path(), folder) == kStopped) {
                return kStopped;
            }
        }
        // The files are this folder's: put the folder list back where a
        // subfolder's walk may have left it.
        if (folders.path() != folder && com::FAILED(folders.setPath(folder))) {
            return kWalked;
        }
        if (!appendFolderFiles(model)) {
            showOutOfMemory();
            return kStopped;
        }
    } catch (const std::bad_alloc&) {
        showOutOfMemory();
        return kStopped;
    }
    if (!returnTo.isEmpty()) {
        model.reader().forget(folder);  // never entered again in this walk
        folders.setPath(returnTo);
    }  // the starting folder is the file list's again once the walk is done
    return kWalked;
}

}  // namespace

QString search(FinderModel& model, const QString& pattern) {
    FolderList& folders = model.folders();
    const std::optional<QString> highlighted = folders.list(folders.listIndex());
    if (!highlighted) {
        showDiskMessage();
        return {};
    }
    if (*highlighted != folders.path()) {
        // A folder highlighted but not opened: this call opens it instead.
        if (com::FAILED(folders.setPath(*highlighted))) {
            showDiskMessage();
        }
        return {};
    }
    // One walk: from the pattern's refresh to the file list's return, each
    // folder is read once.
    const FolderReader::ReuseScope reuse(model.reader());
    if (com::FAILED(model.files().setPattern(pattern))) {
        showDiskMessage();
    }
    searchFolder(model, folders.path(), QString());
    if (com::FAILED(model.files().setPath(folders.path()))) {
        showDiskMessage();
    }
    return {};
}

com::HRESULT resetSearch(FinderModel& model) {
    model.results().clear();
    model.searchFlag = 0;
    if (const com::HRESULT result = model.folders().setPath(processCurrentFolder());
        com::FAILED(result)) {
        return result;
    }
    return model.drives().setDrive(model.folders().path());
}

}  // namespace kob::finder
