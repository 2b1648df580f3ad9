#pragma once
// "kob index [--protected] [--overwrite] DRIVE TITLE": indexes a drive into
// a new volume of the catalogue, through the drive walk the Index Volume
// window uses (indexing/drive_walk.h: walkWholeDrive), which stops at the
// first failed step and checks the drive the control reads back.
//
// DRIVE is a letter, a letter and a colon, or a drive entry ("d: [BACKUP]").
// Exit status:
//   0  the volume was written ("The volume has been indexed successfully.");
//   1  the drive holds no file: nothing was written;
//   2  a bad title or arguments, a volume of that title exists (without
//      --overwrite), a drive unknown or not ready ("Please place a disk in
//      the drive and close the door."), a walk that failed, a write that failed.
// The control's message boxes are written to standard error; while the walk
// runs, a progress line there shows the folder walked when it is a terminal.

#include <QStringList>

#include "tools/console.h"

namespace kob::tools {

// arguments: those after "index".
int runIndexCommand(const QStringList& arguments, Console& console);

}  // namespace kob::tools
