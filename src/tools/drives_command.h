#pragma once
// "kob drives" prints the control's drive list, one entry per line, in its
// order ("c:", "d: [BACKUP]"). Exit status 0, or 2 when the control cannot
// be created or read.

#include <QStringList>

#include "tools/console.h"

namespace kob::tools {

// arguments: those after "drives" (there must be none).
int runDrivesCommand(const QStringList& arguments, Console& console);

}  // namespace kob::tools
