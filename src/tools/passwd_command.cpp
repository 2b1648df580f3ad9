/*
 * Runs the "kob passwd" command, which changes the master password stored in the settings. It
 * loads the settings, asks for the current password and checks it, then asks twice for the new
 * one, checks the pair and saves. Any failed load, missing answer or refusal returns early with
 * the error exit code and a message. The settings are written only after every check has passed.
 */
#include "tools/passwd_command.h"

#include <optional>
#include <ostream>

#include "catalog/settings.h"
#include "protection/password_check.h"
#include "tools/command_support.h"
#include "tools/kob_command.h"

namespace kob::tools {
namespace {

namespace catalog = kob::catalog;
namespace protection = kob::protection;

// Lets a QString go straight into the console streams by converting it to std::string first.
std::ostream& operator<<(std::ostream& stream, const QString& text) {
    return stream << text.toStdString();
}

// Prints the message after a "kob: " prefix and returns the error code, so a caller can return the
// result of this call directly.
int fail(Console& console, const QString& message) {
    console.err() << "kob: " << message << '\n';
    return kExitError;
}

// A refusal in the dialog's words.
int refuse(Console& console, const protection::Refusal& refusal) {
    return reportError(console, refusal.text);
}

std::optional<QString> ask(Console& console, const QString& prompt) {
    return askSecret(console, prompt);
}

}  // namespace

int runPasswdCommand(const QStringList& arguments, Console& console) {
    if (!arguments.isEmpty()) {
        return fail(console, u"\"passwd\" takes no argument \"" + arguments.first() +
                                 u"\"; see \"kob passwd --help\".");
    }
    catalog::Settings settings;
    catalog::WindowSize size;
    // Settings must load before any prompt appears, and this call also fills size, which is saved
    // back unchanged later.
    if (settings.LoadSettings(catalog::LoadStage::StartUp, catalog::kMainWindowDesignSize, size) !=
        catalog::LoadResult::Loaded) {
        return fail(console, u"the settings file " + shownPath(catalog::settingsFilePath()) +
                                 u" is missing or holds no password; run \"kob init\".");
    }
    const std::optional<QString> current =
        ask(console, QStringLiteral("Current master password: "));
    if (!current) {
        return fail(console, QStringLiteral("no current master password was given; nothing was "
                                            "changed."));
    }
    // A cost problem only prints a warning, and the password check still goes ahead.
    if (const auto problem = settings.MasterPassword().costProblem()) {
        console.err() << "kob: " << problem->toStdString() << ".\n";
    }
    if (const auto refusal =
            protection::currentPasswordRefusal(settings.MasterPassword(), *current)) {
        return refuse(console, *refusal);
    }
    const std::optional<QString> first = ask(console, QStringLiteral("New master password: "));
    // When the first prompt gives no answer, the second prompt is skipped, so no more questions
    // are asked.
    const std::optional<QString> second =
        first ? ask(console, QStringLiteral("Type the new master password again: ")) : std::nullopt;
    if (!first || !second) {
        return fail(console, QStringLiteral("the new master password must be given twice; nothing "
                                            "was changed."));
    }
    // Any refusal of the two entries stops the command before anything is saved.
    if (const auto refusal = protection::newPasswordRefusal(*first, *second)) {
        return refuse(console, *refusal);
    }
    // The stored window size is kept as it is.
    if (!settings.SaveSettingsNewPassword(*first, size)) {
        return fail(console, u"cannot store the new master password in " +
                                 shownPath(catalog::settingsFilePath()) +
                                 u"; nothing was changed.");
    }
    console.out() << "The master password has been changed.\n";
    return kExitSuccess;
}

}  // namespace kob::tools
