#include "kob_command.h"

#include <QCommandLineParser>
#include <ostream>
#include <string>
#include <vector>

#include "browser/search_engine.h"
#include "catalog/settings.h"
#include "catalog/volumes.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/locations.h"
#include "platform/text_compare.h"
#include "tools/drives_command.h"
#include "tools/index_command.h"
#include "tools/passwd_command.h"

namespace kob::tools {
namespace {

namespace browser = kob::browser;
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
  search [--volume TITLE]... [--password-stdin] TEXT
                           Print every catalogued file whose path holds TEXT,
                           ignoring case, as the program's result list shows
                           it: "[title]" and the path without its drive letter,
                           one per line, volume by volume in listing order; then
                           "Found N Files:" on standard error. Searches the
                           volumes "volumes" lists (with --password-stdin the
                           protected ones too), or only those named by
                           --volume. Put "--" before a TEXT that starts with
                           "-".
  drives                   Print the drives the Ferret control lists, one per
                           line: a letter, a colon and the label in brackets.
  index [--protected] [--overwrite] DRIVE TITLE
                           Index DRIVE (a letter, "d:" or a line of "drives")
                           into the volume TITLE, as the program's Index Volume
                           window does (--protected: a protected volume). An
                           existing volume is replaced only with --overwrite.
                           Exits with 1 when the drive holds no file.
  passwd                   Change the master password, with the password
                           dialog's checks: the current password, then the new
                           one (1 to 10 characters) twice. They are asked on the
                           terminal, or read as the first three lines of
                           standard input.
  help                     Show this text (also: --help, -h).

The catalogue home is the folder that holds the program, unless the environment
variable KOB_DELV_HOME names another one.

Exit status: 0 on success, 2 on any error; "search" exits with 1 when it finds
nothing.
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
    console.out() << "Created the catalogue folder " << shownPath(folder)
                  << " and the settings file " << shownPath(settingsPath) << ".\n";
    return kExitSuccess;
}

// The volume files the main window lists: the open ones, and the protected
// ones too when the master password is the first line of standard input.
// Nothing after an error, which is told.
std::optional<QStringList> listedVolumeFiles(Console& console, bool passwordFromInput) {
    QStringView pattern = catalog::kOpenVolumesPattern;
    if (passwordFromInput) {
        const std::optional<QString> typed = console.readLine();
        catalog::Settings settings;
        catalog::WindowSize size;
        if (settings.LoadSettings(catalog::LoadStage::StartUp, kDesignSize, size) !=
            catalog::LoadResult::Loaded) {
            fail(console, u"the settings file " + catalog::settingsFilePath() +
                              u" is missing or holds no password; run \"kob init\".");
            return std::nullopt;
        }
        if (!typed || !settings.MasterPassword().verify(*typed)) {
            console.err() << "Password is incorrect.\n";
            return std::nullopt;
        }
        pattern = catalog::kAllVolumesPattern;
    }
    return catalog::listVolumeFiles(pattern);
}

int runVolumes(Console& console, bool passwordFromInput) {
    const std::optional<QStringList> files = listedVolumeFiles(console, passwordFromInput);
    if (!files) {
        return kExitError;
    }
    for (const QString& fileName : *files) {
        console.out() << catalog::displayTitle(fileName) << '\n';
    }
    return kExitSuccess;
}

// Standard output through a large buffer: the hits of a search can be many.
class BufferedOutput {
public:
    explicit BufferedOutput(std::ostream& out) : out_(out) { buffer_.reserve(kCapacity); }
    BufferedOutput(const BufferedOutput&) = delete;
    BufferedOutput& operator=(const BufferedOutput&) = delete;
    ~BufferedOutput() { flush(); }

    void append(QByteArrayView bytes) {
        buffer_.append(bytes.data(), std::size_t(bytes.size()));
        if (buffer_.size() >= kCapacity) {
            flush();
        }
    }
    // A Windows-1252 hit, as UTF-8.
    void appendWindows1252(QByteArrayView bytes) {
        for (const char byte : bytes) {
            const char16_t c =
                platform::windows1252Char(static_cast<unsigned char>(byte)).unicode();
            if (c < 0x80) {
                buffer_.push_back(static_cast<char>(c));
            } else if (c < 0x800) {
                buffer_.push_back(static_cast<char>(0xC0 | (c >> 6)));
                buffer_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            } else {
                buffer_.push_back(static_cast<char>(0xE0 | (c >> 12)));
                buffer_.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
                buffer_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            }
        }
    }
    void flush() {
        out_.write(buffer_.data(), std::streamsize(buffer_.size()));
        out_.flush();
        buffer_.clear();
    }

private:
    static constexpr std::size_t kCapacity = std::size_t{1} << 20;
    std::ostream& out_;
    std::string buffer_;
};

// The volumes named by title (every listed volume whose display title is one
// of them, ignoring case as file names do), in listing order; all of them
// when none is named. Nothing after an error, which is told.
std::optional<QStringList> chosenVolumeFiles(Console& console, const QStringList& listed,
                                             const QStringList& titles) {
    if (titles.isEmpty()) {
        return listed;
    }
    for (const QString& title : titles) {
        const bool isListed = std::any_of(listed.begin(), listed.end(), [&](const QString& file) {
            return platform::equalIgnoringCase(catalog::displayTitle(file), title);
        });
        if (!isListed) {
            fail(console, u"the catalogue lists no volume \"" + title +
                              u"\"; \"kob volumes\" lists them (the protected ones with "
                              u"--password-stdin).");
            return std::nullopt;
        }
    }
    QStringList chosen;
    for (const QString& file : listed) {
        const QString title = catalog::displayTitle(file);
        if (std::any_of(titles.begin(), titles.end(), [&](const QString& named) {
                return platform::equalIgnoringCase(title, named);
            })) {
            chosen << file;
        }
    }
    return chosen;
}

int runSearch(Console& console, const QString& text, const QStringList& titles,
              bool passwordFromInput) {
    const std::optional<QStringList> listed = listedVolumeFiles(console, passwordFromInput);
    if (!listed) {
        return kExitError;
    }
    const std::optional<QStringList> chosen = chosenVolumeFiles(console, *listed, titles);
    if (!chosen) {
        return kExitError;
    }
    const browser::SearchText search(text);
    BufferedOutput output(console.out());
    catalog::VolumeBytes volume;
    std::vector<browser::HitSpan> hits;
    qint64 found = 0;
    constexpr int kBatch = 4096;
    for (const QString& fileName : *chosen) {
        if (volume.open(fileName)) {
            continue;  // deleted or unreadable since it was listed: skipped
        }
        const QByteArray prefix = QString(u'[' + catalog::displayTitle(fileName) + u']').toUtf8();
        browser::VolumeScan scan(volume.bytes());
        for (;;) {
            hits.clear();
            const int got = scan.next(search, kBatch, hits);
            const bool utf8 = scan.encoding() == browser::VolumeEncoding::Utf8;
            for (const browser::HitSpan hit : hits) {
                output.append(prefix);
                if (utf8) {
                    output.append(scan.hitBytes(hit));
                } else {
                    output.appendWindows1252(scan.hitBytes(hit));
                }
                output.append("\n");
            }
            found += got;
            if (got < kBatch) {
                break;
            }
        }
    }
    output.flush();
    if (found == 0) {
        console.err() << "The search string was not found on any volumes.\n";
    }
    console.err() << "Found " << found << " Files:\n";
    return found == 0 ? kExitNotFound : kExitSuccess;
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
    if (command == u"drives") {
        return runDrivesCommand(arguments.mid(1), console);
    }
    if (command == u"index") {
        return runIndexCommand(arguments.mid(1), console);
    }
    if (command == u"passwd") {
        return runPasswdCommand(arguments.mid(1), console);
    }

    QCommandLineParser parser;
    const QCommandLineOption passwordStdin(QStringLiteral("password-stdin"));
    const QCommandLineOption volume(QStringLiteral("volume"), QString(), QStringLiteral("TITLE"));
    if (command == u"volumes") {
        parser.addOption(passwordStdin);
    } else if (command == u"search") {
        parser.addOption(passwordStdin);
        parser.addOption(volume);
    } else if (command != u"init") {
        return fail(console, u"unknown command \"" + command + u"\"; see \"kob --help\".");
    }
    // The parser expects the program's name first.
    if (!parser.parse(QStringList{QStringLiteral("kob")} + arguments.mid(1))) {
        return fail(console, parser.errorText());
    }
    const QStringList positional = parser.positionalArguments();
    if (command == u"search") {
        if (positional.size() != 1) {
            return fail(console, QStringLiteral("\"search\" takes one search text (quote it when "
                                                "it holds spaces); see \"kob --help\"."));
        }
        return runSearch(console, positional.first(), parser.values(volume),
                         parser.isSet(passwordStdin));
    }
    if (!positional.isEmpty()) {
        return fail(console,
                    u"\"" + command + u"\" takes no argument \"" + positional.first() + u"\".");
    }
    if (command == u"init") {
        return runInit(console);
    }
    return runVolumes(console, parser.isSet(passwordStdin));
}

}  // namespace kob::tools
