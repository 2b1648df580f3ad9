/*
 * Checks whether the settings path is still free, meaning a first run is due, and builds the
 * program file's path.
 */
#include "launcher/first_run.h"

#include "catalog/settings.h"
#include "platform/files.h"
#include "platform/locations.h"
#include "platform/paths.h"

namespace kob::launcher {

bool needsFirstRun() {
    const QString path = catalog::settingsFilePath();
    return !platform::fileExists(path) && !platform::folderExists(path);
}

QByteArray programFile() {
    QByteArray folder;
    if (platform::posixPathOf(platform::programFolder(), folder)) {
        // posixPathOf returns true on failure, and the path is then empty.
        return {};
    }
    return folder + "/KOB-DELV";
}

}  // namespace kob::launcher
