/*
 * Parses the kob command line and runs the chosen command from one table of command specs.
 * runKobCommand hands the arguments to runCommandLine, which answers --help and --version itself,
 * refuses a leading option, finds the command by name, parses its options with ParsedCommand and
 * calls the spec's run function. The search command lists the volumes, narrows them to the titles
 * named, runs an ordered search over several threads and writes the hits as lines, csv or json
 * through a large buffer. Once the command returns, runKobCommand flushes standard output and
 * turns a write failure into an error, except a broken pipe.
 */
#include "kob_command.h"

#include <algorithm>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "browser/hit_origin.h"
#include "browser/ordered_volume_search.h"
#include "browser/search_engine.h"
#include "build_info.h"
#include "catalog/catalogue_creation.h"
#include "catalog/connected_medium.h"
#include "catalog/result_export.h"
#include "catalog/settings.h"
#include "catalog/volumes.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/locations.h"
#include "platform/text_compare.h"
#include "tools/command_line.h"
#include "tools/command_support.h"
#include "tools/drives_command.h"
#include "tools/index_command.h"
#include "tools/passwd_command.h"
#include "tools/volume_commands.h"

namespace kob::tools {
namespace {

namespace browser = kob::browser;
namespace catalog = kob::catalog;
namespace platform = kob::platform;

constexpr catalog::WindowSize kDesignSize = catalog::kMainWindowDesignSize;
// More threads than this only cost memory: volumes are searched a few at a time.
constexpr int kMostThreads = 256;

// Lets a QString go straight into the console's streams as the UTF-8 bytes toStdString gives. It
// sits in the unnamed namespace, so only this file's output uses it.
std::ostream& operator<<(std::ostream& stream, const QString& text) {
    return stream << text.toStdString();
}

int fail(Console& console, const QString& message) {
    return reportError(console, message);
}

// Refuses before asking for anything when the settings path exists, either as a file or as a
// folder. This way an existing catalogue's master password is never replaced here.
int runInit(Console& console) {
    const QString settingsPath = catalog::settingsFilePath();
    if (platform::fileExists(settingsPath) || platform::folderExists(settingsPath)) {
        return fail(console, u"a settings file exists already (" + shownPath(settingsPath) +
                                 u"); nothing was changed. \"kob passwd\" changes the master "
                                 u"password.");
    }
    const std::optional<QString> first =
        askSecret(console, QStringLiteral("New master password: "));
    if (!first) {
        return fail(console, QStringLiteral("no master password was given; nothing was changed."));
    }
    // On a terminal the password is asked a second time so that a typo is caught. From piped input
    // the first line stands for both answers, so a script gives a single line.
    const std::optional<QString> second =
        console.inputIsTerminal()
            ? console.readSecret(QStringLiteral("Type the master password again: "))
            : first;
    // A second answer missing because the input ended is passed on as an empty string, and
    // newPasswordProblem decides about it. Whatever it finds wrong is told with "Nothing was
    // changed." added.
    if (const auto problem = catalog::newPasswordProblem(*first, second.value_or(QString()))) {
        return fail(console, *problem + u" Nothing was changed.");
    }
    if (const auto failure = catalog::createCatalogue(*first)) {
        // The failure's path tells which step broke. When it is the settings file, the file could
        // not be written; otherwise the folder could not be created.
        return fail(console,
                    (failure->path == settingsPath ? u"cannot write " : u"cannot create ") +
                        shownPath(failure->path) + u": " +
                        QString::fromStdString(failure->error.message()));
    }
    const QString folder = catalog::catalogueFolder();
    console.out() << "Created the catalogue folder " << shownPath(folder)
                  << " and the settings file " << shownPath(settingsPath) << ".\n";
    return kExitSuccess;
}

// Prints one display title per volume file, in the order listedVolumeFiles returns them. The
// titles pass through terminalSafe only when standard output is a terminal, so a pipe or a file
// gets the exact bytes.
int runVolumes(Console& console, bool withPassword) {
    const std::optional<QStringList> files = listedVolumeFiles(console, withPassword);
    if (!files) {
        return kExitError;
    }
    for (const QString& fileName : *files) {
        const std::string title = catalog::displayTitle(fileName).toStdString();
        console.out() << (console.outputIsTerminal() ? terminalSafe(title) : title) << '\n';
    }
    return kExitSuccess;
}

// Standard output through a large buffer: the hits of a search can be many.
// To a terminal, control characters print as '?' (terminalSafe); to a pipe or
// a file the bytes stay exact. A piece appended is always whole characters,
// so a flush never splits one.
class BufferedOutput {
public:
    // Reserves the whole capacity at once, so that appends up to the flush point do not grow the
    // string again and again.
    BufferedOutput(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {
        buffer_.reserve(kCapacity);
    }
    BufferedOutput(const BufferedOutput&) = delete;
    BufferedOutput& operator=(const BufferedOutput&) = delete;
    ~BufferedOutput() { flush(); }

    // The flush is checked only after the whole piece is in, so a piece is never split between two
    // writes. The buffer may therefore pass kCapacity by up to one piece's size.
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
    // Once the stream has failed, the buffer is dropped unwritten. On a terminal the whole buffer
    // goes through terminalSafe, and because each piece appended was whole characters, no
    // character is cut at the buffer's end and turned into '?'. The stream flush is what lets a
    // write error in the console's own buffer show up.
    void flush() {
        if (out_) {
            if (terminal_) {
                buffer_ = terminalSafe(buffer_);
            }
            out_.write(buffer_.data(), std::streamsize(buffer_.size()));
            out_.flush();
        }
        buffer_.clear();
    }
    // Whether standard output can no longer be written: the rest is useless.
    bool failed() const { return !out_; }

private:
    // Holds 1 << 20 = 1,048,576 bytes before a flush.
    static constexpr std::size_t kCapacity = std::size_t{1} << 20;
    std::ostream& out_;
    bool terminal_;
    std::string buffer_;
};

// The volumes named by title (every listed volume whose display title is one
// of them, ignoring case as file names do), in listing order; all of them
// when none is named. Nothing after an error, which is told.
std::optional<QStringList> chosenVolumeFiles(Console& console, const QStringList& listed,
                                             const QStringList& titles) {
    // Naming no title means every listed volume is searched.
    if (titles.isEmpty()) {
        return listed;
    }
    // Every named title is checked before anything is chosen. A title that matches nothing thus
    // fails the whole search before any output, instead of quietly searching fewer volumes.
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
    // The chosen files follow the listing, not the order the titles were given. A title given
    // twice still picks its file once. An open and a protected volume sharing a display title are
    // both picked.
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

// How a search reports: every hit (the default), only their number, or the
// hits without the closing count.
struct SearchRequest {
    QString text;
    QStringList titles;  // the volumes named, or none for all listed
    // Whether the protected volumes are listed too, which makes listedVolumeFiles ask for the
    // master password.
    bool withPassword = false;
    bool quiet = false;      // no "Found N Files:" line
    bool countOnly = false;  // only the number of hits, on standard output
    qint64 limit = 0;        // stop after this many hits; 0: no limit
    int threads = 1;         // volumes searched at once
    catalog::ResultFormat format = catalog::ResultFormat::Lines;
    bool nulEnds = false;  // lines end with NUL instead of a line feed
    bool posix = false;    // a hit on a connected medium as its POSIX path
};

int runSearch(Console& console, const SearchRequest& request) {
    const std::optional<QStringList> listed = listedVolumeFiles(console, request.withPassword);
    if (!listed) {
        return kExitError;
    }
    const std::optional<QStringList> chosen = chosenVolumeFiles(console, *listed, request.titles);
    if (!chosen) {
        return kExitError;
    }
    // The buffer's destructor would also flush. The explicit flush further down is still needed so
    // that a failure is known before the exit status is chosen.
    BufferedOutput output(console.out(), console.outputIsTerminal());
    // No stored name holds "/" (a POSIX name cannot), so a "/" typed for the
    // catalogue's "\" takes nothing away from what matches.
    QString text = request.text;
    text.replace(u'/', u'\\');
    // Volumes are searched side by side; their hits come in listing order.
    browser::OrderedVolumeSearch search(*chosen, browser::SearchText(text),
                                        {.threads = request.threads});
    // Lines as the catalogue holds them go out byte for byte; the other
    // forms need each hit's volume, catalogued path and medium.
    const bool plainLines = request.format == catalog::ResultFormat::Lines && !request.posix;
    // The writer keeps the record form and the line end. Its begin and end results frame the hit
    // records, and setPosixLines switches hits on a connected medium to their POSIX path.
    catalog::ResultWriter writer(request.format, request.nulEnds ? '\0' : '\n');
    writer.setPosixLines(request.posix);
    // A MediumLocator is made only when a hit needs a POSIX path or a csv or json record. Plain
    // lines and --count never look a medium up.
    std::optional<catalog::MediumLocator> locator;
    if (!plainLines && !request.countOnly) {
        locator.emplace();
    }
    // The NUL view needs its explicit length of 1. Built from the C string alone it would stop at
    // the NUL and be empty.
    const QByteArrayView lineEnd = request.nulEnds ? QByteArrayView("\0", 1) : QByteArrayView("\n");
    if (!request.countOnly) {
        output.append(writer.begin());
    }
    browser::VolumeHits batch;
    // -1 matches no volume index, so the first batch always builds its prefix.
    int shownVolume = -1;
    QByteArray prefix;
    qint64 found = 0;
    // A limit of 0 means none, so the lambda is then always false.
    const auto limitReached = [&] { return request.limit > 0 && found >= request.limit; };
    // The loop ends when the limit is reached, when output has failed (further hits could not be
    // written anyway), or when next reports no more batches.
    while (!limitReached() && !output.failed() && search.next(batch)) {
        if (batch.volume != shownVolume) {
            shownVolume = batch.volume;
            // The "[title]" prefix is built once per volume, in UTF-8, and not once per hit.
            prefix = QString(u'[' + catalog::displayTitle((*chosen)[shownVolume]) + u']').toUtf8();
        }
        // With a limit, only the hits still wanted are taken from the batch. Example: limit 10,
        // found 7, a batch of 5 hits gives wanted 3, so the span keeps the first 3. found then
        // becomes 10 and the loop stops. With no limit the whole batch is kept.
        const qint64 wanted = request.limit > 0 ? request.limit - found : qint64(batch.hits.size());
        const auto hits =
            std::span(batch.hits)
                .first(std::size_t(std::min<qint64>(wanted, qint64(batch.hits.size()))));
        const bool utf8 = batch.encoding == browser::VolumeEncoding::Utf8;
        // With --count the body is skipped through an empty span, yet the hits still count toward
        // found below. Because of this the empty locator is never used with --count.
        for (const browser::HitSpan hit : request.countOnly ? hits.first(0) : hits) {
            // Records other than plain lines need the hit's volume title, its "[title]" line, and
            // its catalogued path, which is the line's first character followed by the hit text.
            if (!plainLines) {
                const QString& fileName = (*chosen)[shownVolume];
                const QString hitText = browser::hitLineText(batch.bytes, hit, batch.encoding);
                catalog::ExportedHit exported;
                exported.volume = catalog::displayTitle(fileName);
                exported.line = u'[' + exported.volume + u']' + hitText;
                exported.path =
                    browser::hitLineFirstCharacter(batch.bytes, hit, batch.encoding) + hitText;
                exported.posixPath = locator->posixPath(fileName, exported.path);
                output.append(writer.hit(exported));
                continue;
            }
            // Plain hits are copied from the batch's bytes. A UTF-8 volume's bytes go out
            // unchanged; a Windows-1252 volume's bytes are re-encoded one by one.
            output.append(prefix);
            const QByteArrayView bytes = batch.bytes.sliced(hit.start, hit.length);
            if (utf8) {
                output.append(bytes);
            } else {
                output.appendWindows1252(bytes);
            }
            output.append(lineEnd);
        }
        found += qint64(hits.size());
    }
    // --count prints the number followed by a line feed, even under --null.
    if (request.countOnly) {
        output.append(QByteArray(QByteArray::number(found) + '\n'));
    } else {
        output.append(writer.end());
    }
    output.flush();
    if (output.failed()) {
        return kExitError;  // told once the command ends
    }
    // The summary goes to standard error, so piped hits stay just hits. The not-found sentence
    // comes before "Found 0 Files:".
    if (!request.quiet && !request.countOnly) {
        if (found == 0) {
            console.err() << "The search string was not found on any volumes.\n";
        }
        console.err() << "Found " << found << " Files:\n";
    }
    // Nothing found exits with kExitNotFound, and this holds for --count as well.
    return found == 0 ? kExitNotFound : kExitSuccess;
}

// Option names shared by several specs and their run functions, so that the spec and the isSet
// calls spell them the same way.
const QString kPasswordStdin = QStringLiteral("password-stdin");
const QString kQuiet = QStringLiteral("quiet");

// An option without a value (the empty second field), with help text each command words for
// itself.
OptionSpec passwordStdinOption(const QString& help) {
    return {{kPasswordStdin}, {}, help};
}

// A whole number of 1 or more, as an option's value.
std::optional<qint64> positiveNumber(const QString& text) {
    // toLongLong sets ok to false for text that is not wholly a number, so "10x" and "" give none.
    // The > 0 test refuses "0" and negatives, while "3" gives 3.
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok && number > 0 ? std::optional(number) : std::nullopt;
}

// Turns the parsed options into a SearchRequest and refuses bad values before any volume is
// opened. The search spec asks for exactly one argument, which becomes the text.
int searchCommand(const ParsedCommand& line, Console& console) {
    SearchRequest request;
    request.text = line.arguments().first();
    request.titles = line.values(QStringLiteral("volume"));
    request.withPassword = line.isSet(kPasswordStdin);
    request.quiet = line.isSet(kQuiet);
    request.countOnly = line.isSet(QStringLiteral("count"));
    if (line.isSet(QStringLiteral("limit"))) {
        const QString value = line.value(QStringLiteral("limit"));
        const std::optional<qint64> limit = positiveNumber(value);
        if (!limit) {
            return fail(console, u"--limit takes a whole number of 1 or more, not \"" + value +
                                     u"\"; see \"kob search --help\".");
        }
        request.limit = *limit;
    }
    // The default comes from OrderedVolumeSearch. A given value must be from 1 to kMostThreads, so
    // "256" is taken and "300" refused.
    request.threads = browser::OrderedVolumeSearch::defaultThreads();
    if (line.isSet(QStringLiteral("threads"))) {
        const QString value = line.value(QStringLiteral("threads"));
        const std::optional<qint64> threads = positiveNumber(value);
        if (!threads || *threads > kMostThreads) {
            return fail(console, u"--threads takes a number of threads from 1 to " +
                                     QString::number(kMostThreads) + u", not \"" + value +
                                     u"\"; see \"kob search --help\".");
        }
        request.threads = int(*threads);
    }
    // An empty value is taken as lines, and so is "lines"; anything other than csv or json is
    // refused.
    const QString format = line.value(QStringLiteral("format"));
    if (format == u"csv") {
        request.format = catalog::ResultFormat::Csv;
    } else if (format == u"json") {
        request.format = catalog::ResultFormat::Json;
    } else if (!format.isEmpty() && format != u"lines") {
        return fail(console, u"--format takes lines, csv or json, not \"" + format +
                                 u"\"; see \"kob search --help\".");
    }
    request.nulEnds = line.isSet(QStringLiteral("null"));
    // Checked after the format is known, since NUL ends only mean something for hit lines.
    if (request.nulEnds && request.format != catalog::ResultFormat::Lines) {
        return fail(console, QStringLiteral("--null (-0) ends hit lines; csv and json have "
                                            "records of their own. Leave out one of them."));
    }
    request.posix = line.isSet(QStringLiteral("posix"));
    return runSearch(console, request);
}

// The options that choose among the volumes of a title: the protected ones
// only with the master password, and one kind where a title names both.
std::vector<OptionSpec> volumeChoiceOptions() {
    // Three options shared by info, rename and remove, so these commands read a volume choice the
    // same way through volumeChoiceOf.
    return {passwordStdinOption(QStringLiteral(
                "Take the protected volumes too. The master password is the first line of "
                "standard input, or is asked on the terminal when standard input is one.")),
            {{QStringLiteral("open")},
             {},
             QStringLiteral("The open volume of that title (where a protected one has it "
                            "too).")},
            {{QStringLiteral("p"), QStringLiteral("protected")},
             {},
             QStringLiteral("The protected volume of that title (needs the master password).")}};
}

// Takes the list by value and returns it with -y/--yes added; in this table only remove uses it.
std::vector<OptionSpec> withYes(std::vector<OptionSpec> options) {
    options.push_back(
        {{QStringLiteral("y"), QStringLiteral("yes")}, {}, QStringLiteral("Do not ask.")});
    return options;
}

// When both --protected and --open are given, --protected wins. With neither, the VolumeChoice
// keeps its own default kind.
VolumeChoice volumeChoiceOf(const ParsedCommand& line) {
    VolumeChoice choice;
    choice.withPassword = line.isSet(kPasswordStdin);
    if (line.isSet(QStringLiteral("protected"))) {
        choice.kind = catalog::VolumeKind::Protected;
    } else if (line.isSet(QStringLiteral("open"))) {
        choice.kind = catalog::VolumeKind::Open;
    }
    return choice;
}

// Declared ahead because the help entry in the table names it, while its body needs overview and
// findCommand, which come after the table.
int helpCommand(const ParsedCommand& line, Console& console);

// Every command, in the order the overview lists them.
const std::vector<CommandSpec>& commands() {
    // Built once, on first use, by a lambda called at once. findCommand hands out pointers into
    // this static vector, and since the vector is never changed afterwards they stay valid.
    static const std::vector<CommandSpec> table = [] {
        std::vector<CommandSpec> all;
        all.push_back({
            .name = QStringLiteral("init"),
            .summary = QStringLiteral(
                "Create the catalogue folder Volumes and the settings file Kob-Delv.ini in the "
                "catalogue home, with a first master password (1 to 10 characters). Refuses when "
                "a settings file exists."),
            .details = QStringLiteral(
                "The password is asked twice on the terminal, without showing it, or read from "
                "the first line of standard input when that is not a terminal."),
            .options = {passwordStdinOption(QStringLiteral(
                "Read the password from standard input (what happens anyway when standard "
                "input is not a terminal)."))},
            .run = [](const ParsedCommand&, Console& console) { return runInit(console); },
        });
        all.push_back({
            .name = QStringLiteral("volumes"),
            .summary = QStringLiteral(
                "Print the titles of the catalogue's open volumes, one per line, in listing "
                "order; with --password-stdin the protected volumes too."),
            .details = QStringLiteral(
                "With --long, one line per volume of six fields separated by tabs: the title, "
                "\"open\" or \"protected\", the number of entries, the label of the drive it "
                "was indexed from, when it was indexed (UTC, ISO 8601), and whether that disk "
                "is \"connected\" now, \"not connected\", or \"unknown\" for a volume without "
                "details (see docs/volume-details.md); \"-\" where a value is not known."),
            .options = {passwordStdinOption(QStringLiteral(
                            "List the protected volumes too. The master password is the first "
                            "line of standard input, or is asked on the terminal when standard "
                            "input is one.")),
                        {{QStringLiteral("l"), QStringLiteral("long")},
                         {},
                         QStringLiteral("Tell each volume's kind, entries, label, date indexed "
                                        "and whether its disk is connected.")}},
            .run =
                [](const ParsedCommand& line, Console& console) {
                    // --long switches to runVolumesLong; both forms take --password-stdin the same
                    // way.
                    return line.isSet(QStringLiteral("long"))
                               ? runVolumesLong(console, line.isSet(kPasswordStdin))
                               : runVolumes(console, line.isSet(kPasswordStdin));
                },
        });
        all.push_back({
            .name = QStringLiteral("search"),
            .arguments = QStringLiteral("TEXT"),
            .minArguments = 1,
            .maxArguments = 1,
            .argumentsRule =
                QStringLiteral("takes one search text (quote it when it holds spaces)"),
            .dashArgument = QStringLiteral("a search text"),
            .summary = QStringLiteral(
                "Print every catalogued file whose path holds TEXT, ignoring case, as the "
                "program's result list shows it: \"[title]\" and the path without its drive "
                "letter, one per line, volume by volume in listing order; then \"Found N "
                "Files:\" on standard error. Searches the volumes \"volumes\" lists, or only "
                "those named by --volume."),
            .details = QStringLiteral("A \"/\" in TEXT matches the catalogue's \"\\\": "
                                      "\"photos/2019\" finds \"\\Photos\\2019\\...\".\n\n"
                                      "Put \"--\" before a TEXT that starts with \"-\":\n"
                                      "    kob search -- -draft\n\n"
                                      "Exits with 1 when nothing is found."),
            .options =
                {
                    {{QStringLiteral("v"), QStringLiteral("volume")},
                     QStringLiteral("TITLE"),
                     QStringLiteral("Search the volume of this title (ignoring case); give it "
                                    "once per volume."),
                     true},
                    passwordStdinOption(QStringLiteral(
                        "Search the protected volumes too. The master password is the first "
                        "line of standard input, or is asked on the terminal when standard "
                        "input is one.")),
                    {{QStringLiteral("q"), kQuiet},
                     {},
                     QStringLiteral("Print the hits only: no \"Found N Files:\" line.")},
                    {{QStringLiteral("count")},
                     {},
                     QStringLiteral("Print only the number of hits.")},
                    {{QStringLiteral("limit")},
                     QStringLiteral("N"),
                     QStringLiteral("Stop after N hits.")},
                    {{QStringLiteral("threads")},
                     QStringLiteral("N"),
                     QStringLiteral("Search N volumes at once (default: one per processor "
                                    "core; 1 searches them one after another). The output is "
                                    "the same for every N.")},
                    {{QStringLiteral("format")},
                     QStringLiteral("FORMAT"),
                     QStringLiteral(
                         "lines (the default: the hit lines), csv (RFC 4180: a header "
                         "\"volume,path,posix_path\", then one record per hit, CRLF) or json "
                         "(one array of {\"volume\", \"path\", \"posix_path\"}). path is the "
                         "catalogued path; posix_path is the file's path on its disk when that "
                         "disk is connected, else empty (csv) or null (json).")},
                    {{QStringLiteral("0"), QStringLiteral("null")},
                     {},
                     QStringLiteral("End each hit line with a NUL instead of a line feed "
                                    "(lines only), for xargs -0.")},
                    {{QStringLiteral("posix")},
                     {},
                     QStringLiteral("Print a hit whose disk is connected as its POSIX path "
                                    "there; the others as hit lines.")},
                },
            .run = searchCommand,
        });
        // The arguments are passed on unchanged, and runDrivesCommand refuses any of them.
        all.push_back({
            .name = QStringLiteral("drives"),
            .summary = QStringLiteral(
                "Print the drives the Ferret control lists, one per line: a letter, a colon and "
                "the label in brackets."),
            .run = [](const ParsedCommand& line,
                      Console& console) { return runDrivesCommand(line.arguments(), console); },
        });
        all.push_back({
            .name = QStringLiteral("index"),
            .arguments = QStringLiteral("DRIVE TITLE"),
            .minArguments = 2,
            .maxArguments = 2,
            .argumentsRule =
                QStringLiteral("takes a drive and a title (quote a title that holds spaces)"),
            .dashArgument = QStringLiteral("a title"),
            .summary = QStringLiteral(
                "Index DRIVE (a letter, \"d:\" or a line of \"drives\") into the volume TITLE, "
                "as the program's Index Volume window does. An existing volume is replaced only "
                "with --overwrite."),
            .details = QStringLiteral(
                "The title, the catalogue folder, an existing volume and the drive are checked "
                "before the drive is walked. A title that differs from an existing volume's "
                "only in letter case names that volume. On a terminal, a status line shows the "
                "entries found so far and the folder being walked.\n\n"
                "Exits with 1 when the drive holds no file."),
            .options =
                {
                    {{QStringLiteral("p"), QStringLiteral("protected")},
                     {},
                     QStringLiteral("Make the volume a protected one, listed only with the "
                                    "master password.")},
                    {{QStringLiteral("f"), QStringLiteral("overwrite")},
                     {},
                     QStringLiteral("Replace a volume of that title (or of that title in "
                                    "other letter case: it keeps its name).")},
                    {{QStringLiteral("q"), kQuiet},
                     {},
                     QStringLiteral("Print nothing but errors: no status line while the drive "
                                    "is walked, no report when the volume is written.")},
                },
            .run =
                [](const ParsedCommand& line, Console& console) {
                    // The spec's two required arguments give the drive and the title, in that
                    // order.
                    return runIndex({.drive = line.arguments()[0],
                                     .title = line.arguments()[1],
                                     .protectedVolume = line.isSet(QStringLiteral("protected")),
                                     .overwrite = line.isSet(QStringLiteral("overwrite")),
                                     .quiet = line.isSet(kQuiet)},
                                    console);
                },
        });
        // The arguments are passed on to runPasswdCommand, which reads the passwords itself.
        all.push_back({
            .name = QStringLiteral("passwd"),
            .summary = QStringLiteral(
                "Change the master password, with the password dialog's checks: the current "
                "password, then the new one (1 to 10 characters) twice."),
            .details = QStringLiteral(
                "They are asked on the terminal, without showing them, or read as the first "
                "three lines of standard input when that is not a terminal."),
            .options = {passwordStdinOption(QStringLiteral(
                "Read the passwords from standard input (what happens anyway when standard "
                "input is not a terminal)."))},
            .run = [](const ParsedCommand& line,
                      Console& console) { return runPasswdCommand(line.arguments(), console); },
        });
        all.push_back({
            .name = QStringLiteral("info"),
            .arguments = QStringLiteral("TITLE"),
            .minArguments = 1,
            .maxArguments = 1,
            .argumentsRule = QStringLiteral("takes one title (quote it when it holds spaces)"),
            .dashArgument = QStringLiteral("a title"),
            .summary = QStringLiteral(
                "Print everything recorded about the volume TITLE (ignoring case): its kind, "
                "file and size, entries, and the details of the drive it was indexed from "
                "(label, UUID, filesystem, mount point, drive letter, total and free space, "
                "date indexed, program version) with whether that disk is connected now."),
            .options = {volumeChoiceOptions()},
            .run =
                [](const ParsedCommand& line, Console& console) {
                    // The one required argument is the title, looked up with the volume choice the
                    // options give.
                    return runInfo(console, line.arguments().first(), volumeChoiceOf(line));
                },
        });
        all.push_back({
            .name = QStringLiteral("rename"),
            .arguments = QStringLiteral("OLD NEW"),
            .minArguments = 2,
            .maxArguments = 2,
            .argumentsRule =
                QStringLiteral("takes the volume's title and its new one (quote titles that "
                               "hold spaces)"),
            .dashArgument = QStringLiteral("a title"),
            .summary = QStringLiteral(
                "Give the volume OLD the title NEW, with its details. NEW is checked as the save "
                "dialog checks a title, and refused when a volume of that kind holds it."),
            .details = QStringLiteral("When the details cannot follow the volume, both stay as "
                                      "they were."),
            .options = {volumeChoiceOptions()},
            .run =
                [](const ParsedCommand& line, Console& console) {
                    return runRename(console, line.arguments()[0], line.arguments()[1],
                                     volumeChoiceOf(line));
                },
        });
        all.push_back({
            .name = QStringLiteral("remove"),
            .arguments = QStringLiteral("TITLE"),
            .minArguments = 1,
            .maxArguments = 1,
            .argumentsRule = QStringLiteral("takes one title (quote it when it holds spaces)"),
            .dashArgument = QStringLiteral("a title"),
            .summary = QStringLiteral(
                "Remove the volume TITLE and its details from the catalogue, after asking on the "
                "terminal; --yes removes without asking (and is needed when standard input is "
                "not a terminal)."),
            .details = QStringLiteral("When the volume cannot be removed, its details stay too."),
            .options = withYes(volumeChoiceOptions()),
            .run =
                [](const ParsedCommand& line, Console& console) {
                    // With --yes the removal goes ahead without asking.
                    return runRemove(console, line.arguments().first(), volumeChoiceOf(line),
                                     line.isSet(QStringLiteral("yes")));
                },
        });
        // With no minArguments set, help may take no argument, which gives the overview, or one
        // command name.
        all.push_back({
            .name = QStringLiteral("help"),
            .arguments = QStringLiteral("[COMMAND]"),
            .maxArguments = 1,
            .argumentsRule = QStringLiteral("takes one command at most"),
            .summary = QStringLiteral(
                "Show this overview, or the usage and options of COMMAND (as \"kob COMMAND "
                "--help\" does)."),
            .run = helpCommand,
        });
        return all;
    }();
    return table;
}

// The names in table order, as candidates for the "did you mean" hint.
QStringList commandNames() {
    QStringList names;
    for (const CommandSpec& command : commands()) {
        names << command.name;
    }
    return names;
}

// An exact, case-sensitive match on the name; nullptr when no command has it.
const CommandSpec* findCommand(const QString& name) {
    for (const CommandSpec& command : commands()) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

// The catalogue home shown depends on the layout the program was built for, named as an
// environment path or as the program's own folder.
QString overview() {
    const QString home =
        platform::builtCatalogueLayout() == platform::CatalogueLayout::UserDataFolder
            ? QStringLiteral("$XDG_DATA_HOME/kob-delv (by default ~/.local/share/kob-delv)")
            : QStringLiteral("the folder that holds the program");
    return overviewHelp(
        commands(),
        QStringLiteral("KOB DELV keeps an offline catalogue of the files of your drives. This "
                       "tool sets up a catalogue and reads it without a display."),
        u"\"kob COMMAND --help\" (or -h, or \"kob help COMMAND\") shows a command's usage "
        u"and options; \"kob --version\" (or -V) shows the version.\n\n"
        u"The catalogue home is " +
            home +
            u", unless the environment variable KOB_DELV_HOME names another one.\n\n"
            u"Exit status: 0 on success, 2 on any error; \"search\" exits with 1 when it "
            u"finds nothing, \"index\" when the drive holds no file.");
}

// When nearestName offers a name, the message asks "did you mean" it; otherwise it ends with ';'.
// Both forms go on to point at "kob --help".
int unknownCommand(Console& console, const QString& typed) {
    QString message = u"unknown command \"" + typed + u'"';
    if (const std::optional<QString> meant = nearestName(typed, commandNames())) {
        message += u"; did you mean \"" + *meant + u"\"?";
    } else {
        message += u';';
    }
    return fail(console, message + u" \"kob --help\" lists the commands.");
}

// No argument prints the overview, on standard output and with success. An unknown name fails just
// as an unknown command on the command line does.
int helpCommand(const ParsedCommand& line, Console& console) {
    if (line.arguments().isEmpty()) {
        console.out() << overview();
        return kExitSuccess;
    }
    const CommandSpec* command = findCommand(line.arguments().first());
    if (command == nullptr) {
        return unknownCommand(console, line.arguments().first());
    }
    console.out() << commandHelp(*command);
    return kExitSuccess;
}

// With no arguments at all the overview goes to standard error and the exit status is an error,
// since nothing was asked.
int runCommandLine(const QStringList& arguments, Console& console) {
    if (arguments.isEmpty()) {
        console.err() << overview();
        return kExitError;
    }
    const QString& first = arguments.first();
    if (first == u"--help" || first == u"-h") {
        console.out() << overview();
        return kExitSuccess;
    }
    if (first == u"--version" || first == u"-V") {
        console.out() << "kob " << kob::build::kVersionMajor << '.' << kob::build::kVersionMinor
                      << '.' << kob::build::kVersionRevision << '\n';
        return kExitSuccess;
    }
    // A lone "-" is not taken as an option: it reaches findCommand and fails as an unknown
    // command.
    if (first.startsWith(u'-') && first.size() > 1) {
        return fail(console, u"unknown option \"" + first +
                                 u"\"; a command comes first (\"kob --help\" lists them).");
    }
    const CommandSpec* command = findCommand(first);
    if (command == nullptr) {
        return unknownCommand(console, first);
    }
    // Parses only what follows the command's name, against that command's spec.
    const ParsedCommand line(*command, arguments.mid(1));
    if (line.error()) {
        return fail(console, *line.error());
    }
    // A parse error is told before a help request is honoured, so a bad option fails even when
    // --help is also given.
    if (line.helpRequested()) {
        console.out() << commandHelp(*command);
        return kExitSuccess;
    }
    return command->run(line, console);
}

}  // namespace

// Standard output is flushed here so that a failed write is known before the status is returned.
int runKobCommand(const QStringList& arguments, Console& console) {
    const int status = runCommandLine(arguments, console);
    console.out().flush();
    if (const std::error_code error = console.outputError()) {
        // A reader that went away (head, a closed pager) ends the output quietly.
        if (error == std::errc::broken_pipe) {
            return status;
        }
        return fail(console, u"cannot write the output: " +
                                 QString::fromStdString(error.message()) +
                                 u"; check where standard output goes (a full disk?).");
    }
    return status;
}

}  // namespace kob::tools
