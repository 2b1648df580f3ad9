#include "kob_command.h"

#include <QCommandLineParser>
#include <ostream>

#include "catalog/settings.h"
#include "catalog/volumes.h"
#include "platform/files.h"
#include "platform/locations.h"

namespace kob::tools {
namespace {

namespace catalog = kob::catalog;
namespace platform = kob::platform;

constexpr catalog::WindowSize kDesignSize = catalog::kMainWindowDesignSize;

const char* const kUsage = R"(Usage: kob COMMAND [OPTIONS]

KOB DELV keeps an offline catalogue of the files of your drives. This tool
sets up a catalogue and reads it without a display.

Commands:
  init                     Create the catalogue folder Volumes and the settings
                           file Kob-Delv.ini in the catalogue home, with a first
                           master password (1 to 10 characters). It is asked
                           twice on the terminal, or read from the first line of
                           standard input. Refuses when a settings file exists.
  volumes [--password-stdin]
                           Print the titles of the catalogue's open volumes, one
                           per line, in listing order. With --password-stdin and
                           the master password as the first line of standard
                           input, the protected volumes are listed too.
  help                     Show this text (also: --help, -h).

The catalogue home is the folder that holds the program, unless the environment
variable KOB_DELV_HOME names another one.

Exit status: 0 on success, 2 on any error.
)";

std::ostream& operator<<(std::ostream& stream, const QString& text) {
    return stream << text.toStdString();
}

int fail(Console& console, const QString& message) {
    console.err() << "kob: " << message << '\n';
    return kExitError;
}

// The secret a command needs: asked on the terminal, or the first line of
// standard input when that is not a terminal.
std::optional<QString> readPassword(Console& console, const QString& prompt) {
    return console.inputIsTerminal() ? console.readSecret(prompt) : console.readLine();
}

int runInit(Console& console) {
    const QString settingsPath = catalog::settingsFilePath();
    if (platform::fileExists(settingsPath) || platform::folderExists(settingsPath)) {
        return fail(console, u"a settings file exists already (" + settingsPath +
                                 u"); nothing was changed.");
    }
    const std::optional<QString> first =
        readPassword(console, QStringLiteral("New master password: "));
    if (!first) {
        return fail(console, QStringLiteral("no master password was given; nothing was changed."));
    }
    const std::optional<QString> second =
        console.inputIsTerminal()
            ? console.readSecret(QStringLiteral("Type the master password again: "))
            : first;
    if (const auto problem = catalog::newPasswordProblem(*first, second.value_or(QString()))) {
        return fail(console, *problem + u" Nothing was changed.");
    }
    const QString folder = catalog::catalogueFolder();
    if (!platform::folderExists(folder)) {
        if (const auto error = platform::createFolder(folder)) {
            return fail(console, u"cannot create " + folder + u": " +
                                     QString::fromStdString(error.message()));
        }
    }
    if (const auto error = catalog::createSettingsFile(*first, kDesignSize)) {
        return fail(console, u"cannot write " + settingsPath + u": " +
                                 QString::fromStdString(error.message()));
    }
    console.out() << "Created the catalogue folder " << folder << " and the settings file "
                  << settingsPath << ".\n";
    return kExitSuccess;
}

int runVolumes(Console& console, bool passwordFromInput) {
    QStringView pattern = catalog::kOpenVolumesPattern;
    if (passwordFromInput) {
        const std::optional<QString> typed = console.readLine();
        catalog::Settings settings;
        catalog::WindowSize size;
        if (settings.LoadSettings(catalog::LoadStage::StartUp, kDesignSize, size) !=
            catalog::LoadResult::Loaded) {
            return fail(console, u"the settings file " + catalog::settingsFilePath() +
                                     u" is missing or holds no password; run \"kob init\".");
        }
        if (!typed || !settings.MasterPassword().verify(*typed)) {
            console.err() << "Password is incorrect.\n";
            return kExitError;
        }
        pattern = catalog::kAllVolumesPattern;
    }
    for (const QString& fileName : catalog::listVolumeFiles(pattern)) {
        console.out() << catalog::displayTitle(fileName) << '\n';
    }
    return kExitSuccess;
}

}  // namespace

int runKobCommand(const QStringList& arguments, Console& console) {
    if (arguments.isEmpty()) {
        console.err() << kUsage;
        return kExitError;
    }
    const QString command = arguments.first();
    if (command == u"help" || command == u"--help" || command == u"-h") {
        console.out() << kUsage;
        return kExitSuccess;
    }

    QCommandLineParser parser;
    const QCommandLineOption passwordStdin(QStringLiteral("password-stdin"));
    if (command == u"volumes") {
        parser.addOption(passwordStdin);
    } else if (command != u"init") {
        return fail(console, u"unknown command \"" + command + u"\"; see \"kob --help\".");
    }
    // The parser expects the program's name first.
    if (!parser.parse(QStringList{QStringLiteral("kob")} + arguments.mid(1))) {
        return fail(console, parser.errorText());
    }
    if (!parser.positionalArguments().isEmpty()) {
        return fail(console, u"\"" + command + u"\" takes no argument \"" +
                                 parser.positionalArguments().first() + u"\".");
    }
    if (command == u"init") {
        return runInit(console);
    }
    return runVolumes(console, parser.isSet(passwordStdin));
}

}  // namespace kob::tools
