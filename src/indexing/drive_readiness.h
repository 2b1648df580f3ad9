#pragma once
// Whether a drive can be read now: the Index Volume window tests a drive-box
// entry ("d:" or "d: [LABEL]") this way before it walks the drive, and the
// kob tool's "index" does the same.

#include <QStringView>

namespace kob::indexing {

// Reads the drives afresh and checks that the current folder of the entry's
// drive can be listed. An empty folder is ready; a drive without a medium,
// not mounted or unreadable is not.
bool driveIsReady(QStringView driveEntry);

}  // namespace kob::indexing
