#include "drives_command.h"

#include <ostream>

#include "finder/ferret_identity.h"
#include "indexing/ferret_client.h"
#include "tools/kob_command.h"

namespace kob::tools {

int runDrivesCommand(const QStringList& arguments, Console& console) {
    if (!arguments.isEmpty()) {
        console.err() << "kob: \"drives\" takes no argument \"" << arguments.first().toStdString()
                      << "\".\n";
        return kExitError;
    }
    std::unique_ptr<indexing::FerretClient> ferret;
    QStringList entries;
    com::Outcome outcome = indexing::FerretClient::create(
        QString::fromUtf16(finder::ferret::kProgId), nullptr, ferret);
    if (outcome.succeeded()) {
        outcome = ferret->driveEntries(entries);
    }
    if (outcome.failed()) {
        console.err() << "kob: " << outcome.message.toStdString() << '\n';
        return kExitError;
    }
    for (const QString& entry : entries) {
        console.out() << entry.toStdString() << '\n';
    }
    return kExitSuccess;
}

}  // namespace kob::tools
