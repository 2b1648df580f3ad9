#include "locations.h"

#include "paths.h"
#include "system.h"

namespace kob::platform {
namespace {}  // namespace

QString programFolder() {
    const QByteArray executable = system().source().executablePath();
    return pathFromPosix(executable.left(executable.lastIndexOf('/')));
}

QString catalogueHome() {
    if (const auto home = system().source().environment("KOB_DELV_HOME");
        home && !home->isEmpty()) {
        const QByteArray folder =
            home->startsWith('/') ? *home : system().source().workingDirectory() + '/' + *home;
        return pathFromPosix(folder);
    }
    return programFolder();
}

}  // namespace kob::platform
