#pragma once
// Reads what a folder holds, for the folder and file lists.
//
// The walk of a search sets the folder list back to a folder after each of
// its subfolders, and the file list follows it; re-reading the folder each
// time would make a walk quadratic in the number of subfolders. So while a
// ReuseScope is alive (one walk) each folder is read from the disk once and
// then handed out again; outside one, and across walks, every read goes to
// the disk, so a file that appears between two walks is seen.

#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_map>

#include "platform/com/com_types.h"

namespace kob::finder {

// One folder's entries, each list in name order ignoring case, as Windows
// names. Hidden and system entries are included; symbolic links are files
// (never followed), and folders where another filesystem is mounted are left
// out, so a walk stays on its drive and always ends.
struct FolderContents {
    QStringList folders;
    QStringList files;
};

class FolderReader {
public:
    // The contents of the folder at a full Windows-form path (see
    // folderPathOf). kDeviceUnavailable for a drive that is not ready,
    // kPathNotFound for a folder that does not exist or cannot be read.
    com::HRESULT read(const QString& path, std::shared_ptr<const FolderContents>& out);

    // While alive, each folder is read once; the first scope starts afresh
    // and the end of the last one forgets everything read. Scopes nest.
    class ReuseScope {
    public:
        explicit ReuseScope(FolderReader& reader);
        ~ReuseScope();
        ReuseScope(const ReuseScope&) = delete;
        ReuseScope& operator=(const ReuseScope&) = delete;

    private:
        FolderReader& reader_;
    };

    // Lets go of what was read of a folder in this scope: the walk is done
    // with it, so what the walk holds stays as small as the path it is on.
    void forget(const QString& path) { reused_.erase(path); }

    // How many folders were read from the disk so far (for tests of reuse).
    long diskReads() const { return diskReads_; }

private:
    int scopes_ = 0;
    long diskReads_ = 0;
    std::unordered_map<QString, std::shared_ptr<const FolderContents>> reused_;
};

}  // namespace kob::finder
