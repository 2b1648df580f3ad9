/*
 * Holds the steps shared by commands. Errors go to standard error with the "kob: " prefix. Other
 * steps check that the catalogue folder exists, read a secret from a terminal or a pipe, confirm
 * the master password against the settings file, and list volume files. listedVolumeFiles chains
 * these steps: the catalogue is checked first, and the password is asked for only when protected
 * volumes are wanted, so a missing catalogue is reported before any prompt.
 */
#include "tools/command_support.h"

#include <ostream>

#include "catalog/settings.h"
#include "catalog/volumes.h"
#include "platform/files.h"
#include "platform/locations.h"
#include "tools/kob_command.h"

namespace kob::tools {

namespace catalog = kob::catalog;

int reportError(Console& console, const QString& message, int status) {
    // The message is written as UTF-8 through toStdString, after the prefix and before a newline.
    console.err() << "kob: " << message.toStdString() << '\n';
    return status;
}

int reportError(Console& console, const QString& message) {
    // Errors that carry no status of their own end with kExitError.
    return reportError(console, message, kExitError);
}

bool catalogueIsThere(Console& console) {
    if (platform::folderExists(catalog::catalogueFolder())) {
        return true;
    }
    reportError(console,
                u"no catalogue in " + shownPath(platform::catalogueHome()) + u"; run \"kob init\"");
    return false;
}

std::optional<QString> askSecret(Console& console, const QString& prompt) {
    // Input that is not a terminal gets no prompt, since readLine is given none; with a pipe, the
    // first line is the secret.
    return console.inputIsTerminal() ? console.readSecret(prompt) : console.readLine();
}

bool masterPasswordConfirmed(Console& console) {
    catalog::Settings settings;
    catalog::WindowSize size;
    // Any result but Loaded stops before the prompt, so nobody is asked for a password that cannot
    // be checked.
    if (settings.LoadSettings(catalog::LoadStage::StartUp, catalog::kMainWindowDesignSize, size) !=
        catalog::LoadResult::Loaded) {
        reportError(console, u"the settings file " + shownPath(catalog::settingsFilePath()) +
                                 u" is missing or holds no password; run \"kob init\".");
        return false;
    }
    const std::optional<QString> typed = askSecret(console, QStringLiteral("Master password: "));
    // No password is ever empty: an empty line gives none either.
    if (!typed || typed->isEmpty()) {
        reportError(console, QStringLiteral("no master password was given; type it at the "
                                            "prompt or give it as the first line of standard "
                                            "input."));
        return false;
    }
    // A stored hash that asks for more work than a check may take is refused
    // like a wrong password; the diagnostic tells the two apart.
    if (const auto problem = settings.MasterPassword().costProblem()) {
        reportError(console, *problem + u'.');
    }
    if (!settings.MasterPassword().verify(*typed)) {
        reportError(console, QStringLiteral("Password is incorrect."));
        return false;
    }
    return true;
}

std::optional<QStringList> listedVolumeFiles(Console& console, bool withPassword) {
    if (!catalogueIsThere(console)) {
        return std::nullopt;
    }
    if (withPassword && !masterPasswordConfirmed(console)) {
        return std::nullopt;
    }
    // The password decides which pattern is used: all volumes when it was confirmed, only the open
    // ones otherwise.
    return catalog::listVolumeFiles(withPassword ? catalog::kAllVolumesPattern
                                                 : catalog::kOpenVolumesPattern);
}

}  // namespace kob::tools
