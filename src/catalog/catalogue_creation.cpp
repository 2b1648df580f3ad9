/*
 * Builds a new catalogue in a fixed order that stops at the first failure and names the path
 * involved. It refuses when the settings path is taken, then turns the catalogue home into a POSIX
 * path and makes each missing folder down to it. It then adds the catalogue folder when absent and
 * writes the settings file last.
 */
#include "catalog/catalogue_creation.h"

#include <QByteArray>
#include <QList>

#include "catalog/settings.h"
#include "catalog/volumes.h"
#include "platform/files.h"
#include "platform/locations.h"
#include "platform/paths.h"
#include "platform/system.h"

namespace kob::catalog {
namespace {

// Owner-only read, write and search; used only for the home and the folders above it.
constexpr mode_t kPrivateFolderMode = 0700;

// Creates each missing folder of an absolute POSIX path, from the top down.
std::optional<CreationFailure> createMissingFolders(const QByteArray& posix) {
    platform::FileBackend& files = platform::system().files();
    QByteArray path;
    for (const QByteArray& name : posix.split('/')) {
        if (name.isEmpty()) {
            continue;
        }
        // Builds the path one name at a time: "/home/u/.local" is checked as "/home", "/home/u",
        // then "/home/u/.local"; empty names from leading or doubled slashes are skipped.
        path += '/' + name;
        platform::NodeStatus status;
        const std::error_code missing = files.status(path, status);
        if (!missing) {
            continue;  // there already, whatever it is: a later step tells when it is no folder
        }
        // A status error other than a missing entry, such as denied access, stops creation at that
        // path; folders made before it stay.
        if (missing != std::errc::no_such_file_or_directory) {
            return CreationFailure{platform::pathFromPosix(path), missing};
        }
        if (const auto error = files.createFolder(path, kPrivateFolderMode)) {
            return CreationFailure{platform::pathFromPosix(path), error};
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<CreationFailure> createCatalogue(QStringView password) {
    const QString settingsPath = settingsFilePath();
    if (platform::fileExists(settingsPath) || platform::folderExists(settingsPath)) {
        return CreationFailure{settingsPath, std::make_error_code(std::errc::file_exists)};
    }
    const QString home = platform::catalogueHome();
    QByteArray posixHome;
    if (const auto error = platform::posixPathOf(home, posixHome)) {
        return CreationFailure{home, error};
    }
    if (auto failure = createMissingFolders(posixHome)) {
        return failure;
    }
    const QString folder = catalogueFolder();
    if (!platform::folderExists(folder)) {
        if (const auto error = platform::createFolder(folder, kCatalogueFolderMode)) {
            return CreationFailure{folder, error};
        }
    }
    // Written last, so a run that fails earlier leaves no settings file and can be repeated, with
    // existing folders passed over.
    if (const auto error = createSettingsFile(password, kMainWindowDesignSize)) {
        return CreationFailure{settingsPath, error};
    }
    return std::nullopt;
}

}  // namespace kob::catalog
