#include "indexing/drive_readiness.h"

#include "platform/files.h"
#include "platform/system.h"

namespace kob::indexing {

bool driveIsReady(QStringView driveEntry) {
    if (driveEntry.size() < 2 || driveEntry[1] != u':') {
        return false;
    }
    // A medium put in since the drives were last read counts.
    platform::system().refreshDrives();
    // Opening the folder to list it tells as much as listing it, and a
    // drive's root may hold many thousands of entries.
    return !platform::checkFolderListable(driveEntry.left(2));
}

}  // namespace kob::indexing
