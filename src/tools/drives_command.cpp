/*
 * Prints the drive list of the default DriveWalk control, one entry per line, after refusing any
 * argument. Creating the control and reading its entries can each fail, and both failures end the
 * same way.
 */
#include "drives_command.h"

#include <ostream>

#include "indexing/drive_walk.h"
#include "tools/kob_command.h"

namespace kob::tools {

int runDrivesCommand(const QStringList& arguments, Console& console) {
    if (!arguments.isEmpty()) {
        console.err() << "kob: \"drives\" takes no argument \"" << arguments.first().toStdString()
                      << "\".\n";
        return kExitError;
    }
    indexing::Reading<std::unique_ptr<indexing::DriveWalk>> walk =
        indexing::DriveWalk::withDefaults();
    indexing::Reading<QStringList> entries;
    if (walk.succeeded()) {
        entries = walk.value->driveEntries();
    }
    // Only one of the two readings can hold the failure: entries is read only when the walk was
    // created, so its outcome is looked at only then.
    const com::Outcome& outcome = walk.failed() ? walk.outcome : entries.outcome;
    if (outcome.failed()) {
        console.err() << "kob: " << outcome.message.toStdString() << '\n';
        return kExitError;
    }
    for (const QString& entry : entries.value) {
        console.out() << entry.toStdString() << '\n';
    }
    return kExitSuccess;
}

}  // namespace kob::tools
