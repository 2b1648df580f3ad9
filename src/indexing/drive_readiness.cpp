#include "indexing/drive_readiness.h"

#include <QStringList>

#include "platform/files.h"
#include "platform/name_pattern.h"
#include "platform/system.h"

namespace kob::indexing {

bool driveIsReady(QStringView driveEntry) {
    if (driveEntry.size() < 2 || driveEntry[1] != u':') {
        return false;
    }
    // A medium put in since the drives were last read counts.
    platform::system().refreshDrives();
    QStringList names;
    return !platform::listFolder(driveEntry.left(2), platform::NamePattern(u"*"), {}, names);
}

}  // namespace kob::indexing
