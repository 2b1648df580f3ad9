/*
 * Finds where the program lives from the executable path and chooses the catalogue folder.
 * KOB_DELV_HOME comes first, then, for the user-data layout, XDG_DATA_HOME or a folder under the
 * home folder, and the program folder last. The environment, working folder and executable path
 * are all read through system().source(). The home folder is HOME when absolute, else the user
 * database's entry.
 */
#include "locations.h"

#include <pwd.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "paths.h"
#include "system.h"

namespace kob::platform {
namespace {

// An empty variable counts as unset, so "HOME=" falls through to the user database just as a
// missing HOME does.
std::optional<QByteArray> nonEmptyVariable(const char* name) {
    auto value = system().source().environment(name);
    if (value && value->isEmpty()) {
        value.reset();
    }
    return value;
}

// The user's home folder: HOME when it is absolute, else the user database's
// entry for this user (HOME may be unset for a program a menu or a service starts).
QByteArray homeFolder() {
    if (const auto home = nonEmptyVariable("HOME"); home && home->startsWith('/')) {
        return *home;
    }
    // Holds the strings of the entry; an entry too long for it makes getpwuid_r fail, and then no
    // home folder is known.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return QByteArray(found->pw_dir);
    }
    // Empty means no home folder: userDataFolder() passes that on, and catalogueHome() then takes
    // the program folder.
    return {};
}

// $XDG_DATA_HOME/kob-delv, or ~/.local/share/kob-delv.
QByteArray userDataFolder() {
    if (const auto data = nonEmptyVariable("XDG_DATA_HOME"); data && data->startsWith('/')) {
        return *data + "/kob-delv";
    }
    const QByteArray home = homeFolder();
    return home.isEmpty() ? QByteArray() : home + "/.local/share/kob-delv";
}

}  // namespace

QString programFolder() {
    const QByteArray executable = system().source().executablePath();
    // Drops the executable's own name, so "/opt/kob/kob" gives "/opt/kob".
    return pathFromPosix(executable.left(executable.lastIndexOf('/')));
}

CatalogueLayout builtCatalogueLayout() {
#if KOB_SYSTEM_LAYOUT
    return CatalogueLayout::UserDataFolder;
#else
    return CatalogueLayout::ProgramFolder;
#endif
}

QString catalogueHome(CatalogueLayout layout) {
    if (const auto home = nonEmptyVariable("KOB_DELV_HOME")) {
        const QByteArray folder =
            home->startsWith('/') ? *home : system().source().workingDirectory() + '/' + *home;
        return pathFromPosix(folder);
    }
    if (layout == CatalogueLayout::UserDataFolder) {
        if (const QByteArray folder = userDataFolder(); !folder.isEmpty()) {
            return pathFromPosix(folder);
        }
    }
    return programFolder();
}

QString catalogueHome() {
    return catalogueHome(builtCatalogueLayout());
}

}  // namespace kob::platform
