#pragma once
// "kob index [-p] [-f] [-q] DRIVE TITLE": indexes a drive into a new volume
// of the catalogue, through the drive walk the Index Volume window uses
// (indexing/drive_walk.h: walkWholeDrive), which stops at the first failed
// step and checks the drive the control reads back.
//
// DRIVE is a letter, a letter and a colon, or a drive entry ("d: [BACKUP]").
// Everything the index needs is checked before the drive is walked: the
// title, the catalogue folder (there and writable), a volume of that title
// (ignoring case, as the catalogue's listing does: without --overwrite it is
// kept; with it, it is replaced under its own file name), and the drive
// (listed by the control, and ready).
// Exit status:
//   0  the volume was written ("The volume has been indexed successfully.");
//   1  the drive holds no file: nothing was written;
//   2  anything else: told on standard error as "kob: ...".
// While the walk runs, one status line on standard error (when it is a
// terminal, and not with --quiet) shows the entries found so far and the
// folder walked, cut to the terminal's width; it is cleared at the end.

#include <QString>
#include <QStringList>

#include "tools/console.h"

namespace kob::tools {

struct IndexOptions {
    QString drive;
    QString title;
    bool protectedVolume = false;  // --protected
    bool overwrite = false;        // --overwrite
    bool quiet = false;            // --quiet: no status line, no report of success
};

// "kob index" with its options read.
int runIndex(const IndexOptions& options, Console& console);

// What "kob index ARGUMENTS" does (arguments: those after "index").
int runIndexCommand(const QStringList& arguments, Console& console);

}  // namespace kob::tools
