// The kob tool as a person at a shell meets it: the real program, run with
// pipes or on a pseudo-terminal, over a catalogue built for each test.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "catalog/settings.h"
#include "catalog/volumes.h"
#include "support/test_system.h"

namespace kob::tools {
namespace {

using kob::testing::TestSystem;
using namespace std::chrono_literals;

// The path to the program under test. Terminal passes it straight to execve, which does not search
// PATH, so it has to name the file itself.
const QString kProgram = QStringLiteral(KOB_PROGRAM);
// Found nowhere in what the program shows unless it leaks.
const QString kMasterPassword = QStringLiteral("opensesame");

// How one run of the program ended, and what it wrote.
struct Outcome {
    // run() also leaves -1 when the program crashes. shell() stores the shell's exit code here
    // instead.
    int status = -1;  // the exit status; -1 when a signal ended it
    // Only Terminal::end fills this; run() and shell() always leave it 0.
    int signal = 0;   // the signal that ended it
    std::string out;  // standard output (on a terminal: everything shown)
    // Stays empty for a terminal run, because the pseudo-terminal carries both streams into out.
    std::string err;  // standard error
};

// What a case expects: an exact text, or a piece of it (given as "~piece").
bool matches(const std::string& text, const char* expected) {
    // A null expectation accepts any text; the interrupted terminal cases rely on this.
    if (expected == nullptr) {
        return true;
    }
    // With the marker, the rest is a substring: "~Secret\r\n" matches any output that contains
    // that piece anywhere.
    if (expected[0] == '~') {
        return text.find(expected + 1) != std::string::npos;
    }
    // An exact comparison, so a missing or extra trailing newline fails it.
    return text == expected;
}

// One launch through run(): a label for the failure trace, the arguments, the bytes fed to
// standard input, the expected exit status, and expectations for both streams in the forms
// matches() accepts.
struct PipeCase {
    const char* what;
    QStringList arguments;
    QByteArray input;
    int status;
    const char* out;  // exact, "~piece", or nullptr for anything
    // Same forms as out. When status is 2, expectCases also requires a single line that starts
    // with "kob: ".
    const char* err;
};

// A catalogue home with open volumes "alpha", "Backup 3" and "Old", the
// protected volume "Secret" and the master password; drives C:
// (empty), D: (labelled BACKUP 3, three files) and E: (no medium); the
// Ferret library the build registered.
class KobProgram : public ::testing::Test {
protected:
    // The catalog helpers signal success with a false return, so any true return stops the test
    // before the program is launched.
    void SetUp() override {
        ASSERT_FALSE(catalog::createSettingsFile(kMasterPassword, catalog::kMainWindowDesignSize));
        struct Volume {
            const char16_t* title;
            catalog::VolumeKind kind;
            QByteArray content;
        };
        // Entries are CRLF-ended paths with a drive letter, and search prints them with the
        // bracketed title in its place, e.g. C:\Photos\beach.jpg shows as [Backup
        // 3]:\Photos\beach.jpg. The expected listings order titles without regard to case (alpha,
        // Backup 3, Old), not in this array's order.
        const Volume volumes[] = {
            {u"Backup 3", catalog::VolumeKind::Open,
             "C:\\Photos\\beach.jpg\r\nC:\\Docs\\plan.txt\r\n"},
            {u"alpha", catalog::VolumeKind::Open, "D:\\Beach\\sand.png\r\n"},
            {u"Old", catalog::VolumeKind::Open, "F:\\caf\xE9 BEACH\r\n"},
            {u"Secret", catalog::VolumeKind::Protected, "E:\\beach hut\r\n"},
        };
        for (const Volume& volume : volumes) {
            ASSERT_FALSE(
                catalog::writeVolume(QStringView(volume.title), volume.kind, volume.content));
        }
        // These three files under d are all that drive D: holds. ShortFlagsOfIndex expects exactly
        // them after re-indexing.
        for (const char* file : {"d/SETUP.EXE", "d/DOCS/MANUAL.TXT", "d/Games/x.sav"}) {
            test_.writeFile(file, "bytes");
        }
        // The program is pointed at a copy under the test root rather than at the file the build
        // provides.
        const QString registry = QFile::decodeName(test_.posix("registry"));
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(KOB_FERRET_TEST_REGISTRY), registry));
        // Drives are given as LETTER=path joined by ';', and "|BACKUP 3" adds D:'s label. SetUp
        // never creates the E: folder, and the cases expect E: to read as a drive without its
        // medium.
        environment_ = {
            {"KOB_DELV_HOME", test_.posix("home")},
            {"KOB_DELV_REGISTRY", test_.posix("registry")},
            {"KOB_DELV_DRIVES", "C=" + test_.posix("c") + ";D=" + test_.posix("d") +
                                    "|BACKUP 3;E=" + test_.posix("no-medium")},
        };
    }

    // Starts from this process's own environment and lays environment_ over it. Launches read it
    // afresh, so a setEnvironment call takes effect on the next run.
    QProcessEnvironment processEnvironment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : environment_) {
            environment.insert(QString::fromUtf8(name), QFile::decodeName(value));
        }
        return environment;
    }

    // Runs kob with pipes: the input given on standard input, or standard
    // output sent to a file when one is named.
    Outcome run(const QStringList& arguments, const QByteArray& input = {},
                const QString& outputFile = {}) const {
        QProcess process;
        process.setProcessEnvironment(processEnvironment());
        // With an empty name, output stays on the pipe. Once a file is set, readAllStandardOutput
        // returns nothing.
        if (!outputFile.isEmpty()) {
            process.setStandardOutputFile(outputFile);
        }
        process.start(kProgram, arguments);
        EXPECT_TRUE(process.waitForStarted());
        // The input is written and the channel closed at once, so the program reads end of input
        // after it. With empty input that end comes immediately, as the "empty input" case needs.
        process.write(input);
        process.closeWriteChannel();
        // After a 60-second timeout the expectation fails, but whatever was produced is still
        // collected below.
        EXPECT_TRUE(process.waitForFinished(60'000));
        Outcome outcome;
        // A crash leaves status at -1, and the signal field is not filled on this path.
        if (process.exitStatus() == QProcess::NormalExit) {
            outcome.status = process.exitCode();
        }
        outcome.out = process.readAllStandardOutput().toStdString();
        outcome.err = process.readAllStandardError().toStdString();
        return outcome;
    }

    // A shell command line with "$KOB" standing for the program.
    Outcome shell(const QString& command) const {
        QProcess process;
        QProcessEnvironment environment = processEnvironment();
        // Lets each command line write "$KOB" quoted, whatever characters the program's path
        // holds.
        environment.insert(QStringLiteral("KOB"), kProgram);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
        EXPECT_TRUE(process.waitForFinished(60'000));
        // The exit code is the shell's, which for a pipeline is that of its last command. The
        // signal is always reported as 0.
        return {process.exitCode(), 0, process.readAllStandardOutput().toStdString(),
                process.readAllStandardError().toStdString()};
    }

    // Adds or replaces one variable for every later run(), shell() and Terminal launch.
    void setEnvironment(const char* name, const QByteArray& value) { environment_[name] = value; }

    // Runs each case with pipes.
    void expectCases(const std::vector<PipeCase>& cases) const {
        for (const PipeCase& c : cases) {
            // Names the failing case and its command line in every failure message that follows.
            SCOPED_TRACE(std::string(c.what) + ": kob " + c.arguments.join(u' ').toStdString());
            const Outcome outcome = run(c.arguments, c.input);
            EXPECT_EQ(outcome.status, c.status);
            EXPECT_TRUE(matches(outcome.out, c.out)) << "standard output:\n" << outcome.out;
            EXPECT_TRUE(matches(outcome.err, c.err)) << "standard error:\n" << outcome.err;
            // The first newline must be the last character. For "kob: x\n" (size 7), find gives 6,
            // which equals size - 1.
            if (c.status == 2) {
                // Errors are told in one style, on one line.
                EXPECT_TRUE(outcome.err.starts_with("kob: ")) << outcome.err;
                EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
            }
        }
    }

    // The per-test folder. posix() turns a relative name into a path under it, and writeFile and
    // readFile take names relative to it.
    TestSystem test_;
    // Variables laid over the system environment for each launch, keyed by name.
    std::map<std::string, QByteArray> environment_;
};

TEST_F(KobProgram, HelpForEveryCommandAndTheOverview) {
    // Ten commands, each checked through three spellings: "CMD --help", "CMD -h" and "help CMD".
    const char* const commands[] = {"init",   "volumes", "search", "drives", "index",
                                    "passwd", "info",    "rename", "remove", "help"};
    for (const char* command : commands) {
        const QString name = QString::fromLatin1(command);
        const std::string usage = "Usage: kob " + std::string(command);
        for (const QStringList& arguments :
             {QStringList{name, u"--help"_qs}, QStringList{name, u"-h"_qs},
              QStringList{u"help"_qs, name}}) {
            SCOPED_TRACE(arguments.join(u' ').toStdString());
            const Outcome outcome = run(arguments);
            EXPECT_EQ(outcome.status, 0);
            // Each command's help must begin with its own usage line, e.g. "Usage: kob search".
            EXPECT_TRUE(outcome.out.starts_with(usage)) << outcome.out;
            EXPECT_NE(outcome.out.find("-h, --help"), std::string::npos);
            EXPECT_EQ(outcome.err, "");
        }
    }
    // A command's help names its own options only.
    const Outcome index = run({u"index"_qs, u"--help"_qs});
    for (const char* option : {"-p, --protected", "-f, --overwrite"}) {
        EXPECT_NE(index.out.find(option), std::string::npos) << option;
    }
    // --volume belongs to search, so index's help must not mention it.
    EXPECT_EQ(index.out.find("--volume"), std::string::npos);
    const Outcome search = run({u"help"_qs, u"search"_qs});
    for (const char* option :
         {"-v, --volume TITLE", "--password-stdin", "-q, --quiet", "--count", "--limit N"}) {
        EXPECT_NE(search.out.find(option), std::string::npos) << option;
    }

    // The overview lists every command, on standard output when asked for.
    for (const QStringList& arguments :
         {QStringList{u"--help"_qs}, QStringList{u"-h"_qs}, QStringList{u"help"_qs}}) {
        const Outcome overview = run(arguments);
        EXPECT_EQ(overview.status, 0);
        EXPECT_TRUE(overview.out.starts_with("Usage: kob COMMAND")) << overview.out;
        for (const char* command : commands) {
            // A command counts as listed only at the start of an indented line, followed by a
            // space.
            EXPECT_NE(overview.out.find("\n  " + std::string(command) + ' '), std::string::npos)
                << command;
        }
        for (const char* word : {"--volume", "--password-stdin", "KOB_DELV_HOME", "--version"}) {
            EXPECT_NE(overview.out.find(word), std::string::npos) << word;
        }
        // Wrapped to a terminal's 80 columns.
        for (const QString& line : QString::fromStdString(overview.out).split(u'\n')) {
            // At most 79 characters, so a line plus the cursor fits within 80 columns. The empty
            // piece after the final newline passes trivially.
            EXPECT_LE(line.size(), 79) << line.toStdString();
        }
    }
    // Without a command it goes to standard error, as a usage error.
    const Outcome bare = run({});
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.out, "");
    EXPECT_TRUE(bare.err.starts_with("Usage: kob COMMAND"));
}

TEST_F(KobProgram, Cases) {
    // cases keep a pointer into this string, so it has to live until expectCases returns.
    const std::string version = "kob " KOB_VERSION "\n";
    // The counts follow from SetUp. Without a password the protected Secret is not searched, so
    // "a" hits four entries: sand.png, beach.jpg, plan.txt and the Old entry. Hits come in title
    // order and then in file order, which is why --limit=3 stops after plan.txt. "hut" is found
    // only in Secret, once the right password is read.
    const std::vector<PipeCase> cases = {
        // --version
        {"version", {u"--version"_qs}, {}, 0, version.c_str(), ""},
        {"version", {u"-V"_qs}, {}, 0, version.c_str(), ""},

        // Passwords from standard input.
        {"right password",
         {u"volumes"_qs, u"--password-stdin"_qs},
         "opensesame\n",
         0,
         "alpha\nBackup 3\nOld\nSecret\n",
         ""},
        {"wrong password",
         {u"volumes"_qs, u"--password-stdin"_qs},
         "Master\n",
         2,
         "",
         "kob: Password is incorrect.\n"},
        {"empty input",
         {u"volumes"_qs, u"--password-stdin"_qs},
         "",
         2,
         "",
         "~kob: no master password was given"},
        {"empty line",
         {u"search"_qs, u"--password-stdin"_qs, u"hut"_qs},
         "\n",
         2,
         "",
         "~kob: no master password was given"},
        {"protected hit",
         {u"search"_qs, u"--password-stdin"_qs, u"hut"_qs},
         "opensesame\n",
         0,
         "[Secret]:\\beach hut\n",
         "Found 1 Files:\n"},

        // Messages in one style.
        {"unknown option as typed",
         {u"volumes"_qs, u"--bogus"_qs},
         {},
         2,
         "",
         "~kob: unknown option \"--bogus\" for \"volumes\"; see \"kob volumes --help\"."},
        {"unknown option with a value",
         {u"search"_qs, u"--bogus=1"_qs, u"x"_qs},
         {},
         2,
         "",
         "~unknown option \"--bogus\""},
        {"a text that starts with a dash",
         {u"search"_qs, u"-dash"_qs},
         {},
         2,
         "",
         "~unknown option \"-dash\" for \"search\"; put \"--\" before a search text that "
         "starts with \"-\" (kob search -- -dash)"},
        {"after --",
         {u"search"_qs, u"--"_qs, u"-dash"_qs},
         {},
         1,
         "",
         "The search string was not found on any volumes.\nFound 0 Files:\n"},
        {"nearest command",
         {u"serch"_qs, u"beach"_qs},
         {},
         2,
         "",
         "kob: unknown command \"serch\"; did you mean \"search\"? \"kob --help\" lists the "
         "commands.\n"},
        {"nearest command", {u"volume"_qs}, {}, 2, "", "~did you mean \"volumes\"?"},
        {"nearest command", {u"indx"_qs}, {}, 2, "", "~did you mean \"index\"?"},
        {"no near command",
         {u"frobnicate"_qs},
         {},
         2,
         "",
         "kob: unknown command \"frobnicate\"; \"kob --help\" lists the commands.\n"},
        {"option before the command", {u"--bogus"_qs}, {}, 2, "", "~unknown option \"--bogus\""},
        {"missing value",
         {u"search"_qs, u"x"_qs, u"--volume"_qs},
         {},
         2,
         "",
         "~the option \"--volume\" needs a value (TITLE)"},
        {"value for a flag",
         {u"volumes"_qs, u"--password-stdin=yes"_qs},
         {},
         2,
         "",
         "~the option \"--password-stdin\" takes no value"},
        {"extra argument",
         {u"drives"_qs, u"now"_qs},
         {},
         2,
         "",
         "kob: \"drives\" takes no argument \"now\"; see \"kob drives --help\".\n"},
        {"two texts",
         {u"search"_qs, u"two"_qs, u"texts"_qs},
         {},
         2,
         "",
         "~\"search\" takes one search text"},
        {"unknown volume",
         {u"search"_qs, u"-v"_qs, u"Nowhere"_qs, u"x"_qs},
         {},
         2,
         "",
         "~kob: the catalogue lists no volume \"Nowhere\""},
        {"settings file exists",
         {u"init"_qs},
         "pw\n",
         2,
         "",
         "~kob: a settings file exists already"},

        // Quiet and counting.
        {"quiet",
         {u"search"_qs, u"-q"_qs, u"BEACH"_qs},
         {},
         0,
         "[alpha]:\\Beach\\sand.png\n[Backup 3]:\\Photos\\beach.jpg\n[Old]:\\caf\xC3\xA9 BEACH\n",
         ""},
        {"quiet, nothing found", {u"search"_qs, u"--quiet"_qs, u"nothing"_qs}, {}, 1, "", ""},
        {"count", {u"search"_qs, u"--count"_qs, u"BEACH"_qs}, {}, 0, "3\n", ""},
        {"count, nothing found", {u"search"_qs, u"--count"_qs, u"nothing"_qs}, {}, 1, "0\n", ""},
        {"limit",
         {u"search"_qs, u"--limit"_qs, u"2"_qs, u"beach"_qs},
         {},
         0,
         "[alpha]:\\Beach\\sand.png\n[Backup 3]:\\Photos\\beach.jpg\n",
         "Found 2 Files:\n"},
        {"limit across volumes",
         {u"search"_qs, u"--limit=3"_qs, u"-q"_qs, u"a"_qs},
         {},
         0,
         "[alpha]:\\Beach\\sand.png\n[Backup 3]:\\Photos\\beach.jpg\n[Backup 3]:\\Docs\\plan.txt\n",
         ""},
        {"limit above the hits",
         {u"search"_qs, u"--limit"_qs, u"50"_qs, u"--count"_qs, u"a"_qs},
         {},
         0,
         "4\n",
         ""},
        {"limit and count",
         {u"search"_qs, u"--limit"_qs, u"1"_qs, u"--count"_qs, u"a"_qs},
         {},
         0,
         "1\n",
         ""},
        {"limit of nothing",
         {u"search"_qs, u"--limit"_qs, u"0"_qs, u"a"_qs},
         {},
         2,
         "",
         "~--limit takes a whole number of 1 or more, not \"0\""},
        {"limit of words",
         {u"search"_qs, u"--limit"_qs, u"many"_qs, u"a"_qs},
         {},
         2,
         "",
         "~--limit takes a whole number"},

        // Short flags.
        {"short volume flag",
         {u"search"_qs, u"-v"_qs, u"old"_qs, u"BEACH"_qs},
         {},
         0,
         "[Old]:\\caf\xC3\xA9 BEACH\n",
         "Found 1 Files:\n"},
        {"short flag joined",
         {u"search"_qs, u"-vOld"_qs, u"-valpha"_qs, u"BEACH"_qs},
         {},
         0,
         "[alpha]:\\Beach\\sand.png\n[Old]:\\caf\xC3\xA9 BEACH\n",
         "Found 2 Files:\n"},
        {"short flags together",
         {u"search"_qs, u"-qv"_qs, u"Old"_qs, u"BEACH"_qs},
         {},
         0,
         "[Old]:\\caf\xC3\xA9 BEACH\n",
         ""},
    };
    // Cases run in order against one catalogue; none of them changes it.
    expectCases(cases);
}

TEST_F(KobProgram, AMissingCatalogueIsAnError) {
    // Each case must fail on the missing catalogue first, even before a password is read or the
    // unknown drive q is looked up.
    const std::vector<PipeCase> cases = {
        {"volumes",
         {u"volumes"_qs},
         {},
         2,
         "",
         "kob: no catalogue in /nonexistent; run \"kob init\"\n"},
        {"volumes, before the password",
         {u"volumes"_qs, u"--password-stdin"_qs},
         "opensesame\n",
         2,
         "",
         "kob: no catalogue in /nonexistent; run \"kob init\"\n"},
        {"search",
         {u"search"_qs, u"foo"_qs},
         {},
         2,
         "",
         "kob: no catalogue in /nonexistent; run \"kob init\"\n"},
        {"index, before the drive is looked at",
         {u"index"_qs, u"q"_qs, u"Title"_qs},
         {},
         2,
         "",
         "kob: no catalogue in /nonexistent; run \"kob init\"\n"},
    };
    // Set before expectCases, since every launch reads environment_ at that moment.
    setEnvironment("KOB_DELV_HOME", "/nonexistent");
    expectCases(cases);

    // A home without its Volumes folder holds no catalogue either.
    setEnvironment("KOB_DELV_HOME", test_.posix("c"));
    const Outcome outcome = run({u"volumes"_qs});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err,
              "kob: no catalogue in " + test_.posix("c").toStdString() + "; run \"kob init\"\n");
}

TEST_F(KobProgram, ShortFlagsOfIndex) {
    // The cases share one home and run in order. "exists" fails because Backup 3 is already there,
    // and "together" needs -f because the first case created Hidden.
    const std::vector<PipeCase> cases = {
        {"protected",
         {u"index"_qs, u"-p"_qs, u"d"_qs, u"Hidden"_qs},
         {},
         0,
         "~The volume has been indexed successfully.",
         ""},
        {"exists", {u"index"_qs, u"d"_qs, u"Backup 3"_qs}, {}, 2, "", "~--overwrite"},
        {"overwrite",
         {u"index"_qs, u"-f"_qs, u"d"_qs, u"Backup 3"_qs},
         {},
         0,
         "~The volume has been indexed successfully.",
         ""},
        {"together",
         {u"index"_qs, u"-fp"_qs, u"d"_qs, u"Hidden"_qs},
         {},
         0,
         "~The volume has been indexed successfully.",
         ""},
    };
    expectCases(cases);
    // A protected volume is stored with the .kobd ending, an open one with .kobt.
    EXPECT_TRUE(QFile::exists(QFile::decodeName(test_.posix("home/Volumes/Hidden.kobd"))));
    // After -f, Backup 3 holds the three files of D: with CRLF line ends, in exactly the order the
    // program wrote them.
    EXPECT_EQ(test_.readFile("home/Volumes/Backup 3.kobt"),
              "D:\\Games\\x.sav\r\nD:\\DOCS\\MANUAL.TXT\r\nD:\\SETUP.EXE\r\n");
}

TEST_F(KobProgram, IndexChecksWhatItNeedsBeforeTheWalk) {
    // q is no drive, as the first case shows. Yet the title and existing-volume cases report those
    // problems instead, so both checks come before the drive lookup.
    const std::vector<PipeCase> cases = {
        {"a drive the control does not list",
         {u"index"_qs, u"q"_qs, u"Title"_qs},
         {},
         2,
         "",
         "kob: no drive Q:; kob drives lists c:, d:, e:\n"},
        {"a drive without its medium",
         {u"index"_qs, u"e:"_qs, u"Title"_qs},
         {},
         2,
         "",
         "kob: Please place a disk in the drive and close the door.\n"},
        {"a bad title",
         {u"index"_qs, u"q"_qs, u"a/b"_qs},
         {},
         2,
         "",
         "~kob: the title \"a/b\" cannot name a volume"},
        {"an existing volume",
         {u"index"_qs, u"q"_qs, u"Backup 3"_qs},
         {},
         2,
         "",
         "~kob: a volume titled \"Backup 3\" exists already"},
        {"quiet", {u"index"_qs, u"-q"_qs, u"d"_qs, u"Quiet"_qs}, {}, 0, "", ""},
    };
    expectCases(cases);
    // The quiet run prints nothing but still writes its volume.
    EXPECT_TRUE(QFile::exists(QFile::decodeName(test_.posix("home/Volumes/Quiet.kobt"))));

    // A catalogue folder that cannot be written is found out before the walk,
    // not after it (a superuser writes anywhere: nothing to find out then).
    if (::geteuid() != 0) {
        const QString folder = QFile::decodeName(test_.posix("home/Volumes"));
        // Write permission is removed from the folder. Drive q is used, so the error must come
        // before any drive lookup.
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        const Outcome outcome = run({u"index"_qs, u"q"_qs, u"Title"_qs});
        // Permissions are restored right after the run and before the checks, so a failed
        // expectation cannot leave the folder read-only.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err, "kob: cannot write to the catalogue folder " +
                                   test_.posix("home/Volumes").toStdString() +
                                   ": Permission denied; no volume can be added.\n");
    }
}

TEST_F(KobProgram, TitlesDifferingOnlyInCaseNameOneVolume) {
    // The leading "~" makes this a piece to find. The path keeps the stored title's case even when
    // the command spells it "BACKUP 3".
    const std::string written =
        "~ written to " + test_.posix("home/Volumes/Backup 3.kobt").toStdString() + ".\n";
    const std::vector<PipeCase> cases = {
        {"exists",
         {u"index"_qs, u"d"_qs, u"backup 3"_qs},
         {},
         2,
         "",
         "~kob: a volume titled \"Backup 3\" exists already"},
        {"replaced under its own name",
         {u"index"_qs, u"-f"_qs, u"d"_qs, u"BACKUP 3"_qs},
         {},
         0,
         written.c_str(),
         ""},
        {"listed once", {u"volumes"_qs}, {}, 0, "alpha\nBackup 3\nOld\n", ""},
        {"selected once",
         {u"search"_qs, u"-v"_qs, u"backup 3"_qs, u"--count"_qs, u"\\"_qs},
         {},
         0,
         "3\n",
         ""},
        // An open and a protected volume of one title are two volumes.
        {"protected beside open",
         {u"index"_qs, u"-p"_qs, u"d"_qs, u"ALPHA"_qs},
         {},
         0,
         "~The volume has been indexed successfully.",
         ""},
    };
    expectCases(cases);
    // QDir::Hidden would also show dot files, so any leftover file would appear. Without
    // IgnoreCase the sort is case-sensitive, which puts ALPHA.kobd first and alpha.kobt last.
    EXPECT_EQ(QDir(QFile::decodeName(test_.posix("home/Volumes")))
                  .entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{u"ALPHA.kobd"_qs, u"Backup 3.kobt"_qs, u"Old.kobt"_qs, u"Secret.kobd"_qs,
                           u"alpha.kobt"_qs}));
}

TEST_F(KobProgram, OutputThatCannotBeWrittenIsAnError) {
    for (const QStringList& arguments :
         {QStringList{u"volumes"_qs}, QStringList{u"search"_qs, u"a"_qs}, QStringList{u"--help"_qs},
          QStringList{u"search"_qs, u"--count"_qs, u"a"_qs}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        // Every write to this device fails for lack of space, so even --help must report the
        // failure and exit with 2.
        const Outcome outcome = run(arguments, {}, QStringLiteral("/dev/full"));
        EXPECT_EQ(outcome.status, 2);
        EXPECT_TRUE(
            outcome.err.starts_with("kob: cannot write the output: No space left on "
                                    "device"))
            << outcome.err;
    }
}

TEST_F(KobProgram, AClosedPipeEndsTheOutputQuietly) {
    // More hits than a pipe holds, for a reader that takes one line.
    QByteArray content;
    // About a megabyte of hit lines, far more than head reads before it exits and closes the pipe.
    for (int i = 0; i < 40'000; ++i) {
        content += "G:\\Music\\track " + QByteArray::number(i) + ".mp3\r\n";
    }
    ASSERT_FALSE(catalog::writeVolume(u"Music", catalog::VolumeKind::Open, content));
    // The first command lets SIGPIPE end the program. The second has it ignored, so the program
    // sees its writes fail instead. In both cases it must print nothing to standard error.
    for (const char* command : {"\"$KOB\" search TRACK 2>err | head -n 1",
                                // Started with the signal ignored, as some programs start others.
                                "trap '' PIPE; \"$KOB\" search TRACK 2>err | head -n 1"}) {
        SCOPED_TRACE(command);
        // The cd makes "2>err" land in the test root, where readFile looks. Only standard output
        // is compared, since the pipeline's status is head's.
        const Outcome outcome =
            shell(QStringLiteral("cd '%1' && %2")
                      .arg(QFile::decodeName(test_.root()), QString::fromLatin1(command)));
        EXPECT_EQ(outcome.out, "[Music]:\\Music\\track 0.mp3\n");
        EXPECT_EQ(test_.readFile("err"), "");
    }
}

// ---- A terminal ---------------------------------------------------------------

// The program on a pseudo-terminal: what it shows, and the terminal's echo
// setting while it waits at its prompt and after it ended.
class Terminal {
public:
    // columns becomes the terminal width the program sees; the status-line test varies it.
    Terminal(const QStringList& arguments, const std::map<std::string, QByteArray>& environment,
             unsigned short columns = 80) {
        // Everything the child needs is made before it is forked.
        std::vector<std::string> argumentTexts{kProgram.toStdString()};
        for (const QString& argument : arguments) {
            argumentTexts.push_back(argument.toStdString());
        }
        std::vector<char*> argv;
        for (std::string& text : argumentTexts) {
            argv.push_back(text.data());
        }
        argv.push_back(nullptr);
        std::vector<std::string> environmentTexts;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text(*entry);
            // A variable named in environment is dropped here and added below with the new value.
            // An entry without '=' is compared whole.
            if (!environment.contains(text.substr(0, text.find('=')))) {
                environmentTexts.push_back(text);
            }
        }
        for (const auto& [name, value] : environment) {
            environmentTexts.push_back(name + '=' + value.toStdString());
        }
        std::vector<char*> envp;
        for (std::string& text : environmentTexts) {
            envp.push_back(text.data());
        }
        envp.push_back(nullptr);

        // The height is fixed at 24 rows; only the width varies between cases.
        winsize size{};
        size.ws_row = 24;
        size.ws_col = columns;
        // In the child, the new terminal becomes standard input, output and error. master_
        // receives the parent's side of it.
        child_ = ::forkpty(&master_, nullptr, nullptr, &size);
        // Exit code 127 marks an execve that failed.
        if (child_ == 0) {
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        EXPECT_GT(child_, 0);
        // The parent's own handle on the terminal, to read its settings.
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
        EXPECT_GE(slave_, 0);
    }
    ~Terminal() {
        // Kills and reaps a program still running, e.g. when an ASSERT left the test before end()
        // was called.
        if (child_ > 0 && !ended_) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        ::close(slave_);
        ::close(master_);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Reads what is shown until the text appears after what earlier waits
    // found; false when the program ends or 20 seconds pass first.
    bool waitFor(const std::string& text) {
        // For example, after "Current master password: " is found at 0, seen_ becomes 25 and the
        // next wait searches from there.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        for (;;) {
            if (const std::size_t at = screen_.find(text, seen_); at != std::string::npos) {
                seen_ = at + text.size();
                return true;
            }
            // readSome returns Nothing after at most a 100 ms poll, so the deadline is checked
            // about that often.
            if (std::chrono::steady_clock::now() > deadline || readSome() == Read::End) {
                return false;
            }
        }
    }
    // Whether the terminal shows what is typed.
    bool echoes() const {
        termios settings{};
        EXPECT_EQ(::tcgetattr(slave_, &settings), 0);
        // The program changes the settings through its own descriptor on the same terminal, and
        // this handle reads those shared settings.
        return (settings.c_lflag & ECHO) != 0;
    }
    // Waits until the program has turned echo off (it does so right after
    // its prompt); false when it never does.
    bool waitForEchoOff() const {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        // Polls every 10 ms. Typing before echo is off would put the password on the screen
        // through the terminal's echo.
        while (echoes()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }
    void type(const std::string& keys) const {
        // Bytes written to the master side arrive as typed keys. With signals enabled on the
        // terminal, "\x03" sends SIGINT to the program.
        EXPECT_EQ(::write(master_, keys.data(), keys.size()), ssize_t(keys.size()));
    }
    // Reads until the program ends (killing it after 30 seconds); its
    // outcome with everything shown.
    Outcome end() {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        int status = 0;
        // The terminal stays open here, so its end is the program's end.
        while (::waitpid(child_, &status, WNOHANG) == 0) {
            readSome();
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the program did not end";
                ::kill(child_, SIGKILL);
                ::waitpid(child_, &status, 0);
                break;
            }
        }
        // From here on readSome waits 200 ms per poll, and the destructor no longer kills
        // anything.
        ended_ = true;
        // Drains the rest until a pause of a fifth of a second or the terminal's end.
        while (readSome() == Read::Some) {
        }
        Outcome outcome;
        outcome.out = screen_;
        if (WIFEXITED(status)) {
            outcome.status = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            outcome.signal = WTERMSIG(status);
        }
        return outcome;
    }
    const std::string& screen() const { return screen_; }

private:
    enum class Read { Some, Nothing, End };

    // Some: bytes were appended to screen_. Nothing: the poll timed out or failed. End: the read
    // returned no bytes or failed.
    Read readSome() {
        pollfd ready{master_, POLLIN, 0};
        // Once the program ended, what it wrote last may still be on its way
        // through the terminal: a pause of a fifth of a second ends it.
        if (::poll(&ready, 1, ended_ ? 200 : 100) <= 0) {
            return Read::Nothing;
        }
        char buffer[4096];
        const ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got <= 0) {
            return Read::End;  // EIO: the program and its terminal are gone
        }
        screen_.append(buffer, std::size_t(got));
        return Read::Some;
    }

    // master_ comes from forkpty; slave_ is the parent's own handle on the terminal; child_ is the
    // program's process id.
    int master_ = -1;
    int slave_ = -1;
    pid_t child_ = -1;
    // Set once end() has reaped the program; it lengthens readSome's wait and stops the destructor
    // from killing.
    bool ended_ = false;
    std::string screen_;
    // Offset into screen_ where the next waitFor starts searching, so an earlier match is never
    // found twice.
    std::size_t seen_ = 0;
};

// One prompt and what is typed at it; none: Ctrl-C.
struct Step {
    const char* prompt;
    std::optional<std::string> typed;
};

struct TerminalCase {
    const char* what;
    QStringList arguments;
    std::vector<Step> steps;
    int status;         // when it ends normally; else ended by Ctrl-C
    // nullptr accepts any screen; the interrupted cases use it.
    const char* shown;  // "~piece" of what the terminal shows
};

TEST_F(KobProgram, PasswordsOnATerminalAreNeverShown) {
    const std::string enter = kMasterPassword.toStdString() + "\n";
    // "sesame" is a piece of the master password, so the check below also catches the right
    // password being shown. "fresh" is the new password typed at passwd.
    const TerminalCase cases[] = {
        {"volumes",
         {u"volumes"_qs, u"--password-stdin"_qs},
         {{"Master password: ", enter}},
         0,
         "~Secret\r\n"},
        {"search",
         {u"search"_qs, u"--password-stdin"_qs, u"hut"_qs},
         {{"Master password: ", enter}},
         0,
         "~[Secret]:\\beach hut\r\n"},
        {"wrong",
         {u"volumes"_qs, u"--password-stdin"_qs},
         {{"Master password: ", "sesame\n"}},
         2,
         "~kob: Password is incorrect."},
        {"passwd",
         {u"passwd"_qs},
         {{"Current master password: ", enter},
          {"New master password: ", "fresh\n"},
          {"Type the new master password again: ", "fresh\n"}},
         0,
         "~The master password has been changed."},
        {"volumes interrupted",
         {u"volumes"_qs, u"--password-stdin"_qs},
         {{"Master password: ", std::nullopt}},
         0,
         nullptr},
        {"passwd interrupted at its second prompt",
         {u"passwd"_qs},
         {{"Current master password: ", enter}, {"New master password: ", std::nullopt}},
         0,
         nullptr},
    };
    for (const TerminalCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The password as the fixture set it, whatever a case before changed.
        QFile::remove(QFile::decodeName(test_.posix("home/Kob-Delv.ini")));
        ASSERT_FALSE(catalog::createSettingsFile(kMasterPassword, catalog::kMainWindowDesignSize));
        Terminal terminal(c.arguments, environment_);
        bool interrupted = false;
        for (const Step& step : c.steps) {
            // If an ASSERT fails, the Terminal destructor kills the program.
            ASSERT_TRUE(terminal.waitFor(step.prompt)) << terminal.screen();
            ASSERT_TRUE(terminal.waitForEchoOff());
            terminal.type(step.typed.value_or("\x03"));  // Ctrl-C
            // Only a last step can be an interruption; no case has steps after a Ctrl-C.
            interrupted = !step.typed;
        }
        const Outcome outcome = terminal.end();
        if (interrupted) {
            // The program must be ended by SIGINT itself, not exit with a status; the case's
            // status of 0 goes unchecked then.
            EXPECT_EQ(outcome.signal, SIGINT);
        } else {
            EXPECT_EQ(outcome.status, c.status);
            EXPECT_TRUE(matches(outcome.out, c.shown)) << outcome.out;
        }
        // What was typed never shows, and the terminal echoes again.
        EXPECT_EQ(outcome.out.find("sesame"), std::string::npos) << outcome.out;
        EXPECT_EQ(outcome.out.find("fresh"), std::string::npos) << outcome.out;
        // Echo must be back on even when SIGINT ended the program.
        EXPECT_TRUE(terminal.echoes());
    }
}

TEST_F(KobProgram, InitInterruptedAtItsPromptRestoresTheTerminal) {
    // Without a settings file, init asks for a new password.
    QFile::remove(QFile::decodeName(test_.posix("home/Kob-Delv.ini")));
    Terminal terminal({u"init"_qs}, environment_);
    ASSERT_TRUE(terminal.waitFor("New master password: "));
    ASSERT_TRUE(terminal.waitForEchoOff());
    // Typed without a newline, so Ctrl-C arrives in the middle of the line.
    terminal.type("half");
    terminal.type("\x03");
    const Outcome outcome = terminal.end();
    EXPECT_EQ(outcome.signal, SIGINT);
    EXPECT_TRUE(terminal.echoes());
    EXPECT_EQ(outcome.out.find("half"), std::string::npos);
    // An interrupted init leaves no settings file behind.
    EXPECT_FALSE(QFile::exists(QFile::decodeName(test_.posix("home/Kob-Delv.ini"))));
}

TEST_F(KobProgram, IndexShowsOneStatusLineThatFitsTheTerminal) {
    // A drive whose root alone is wider than the terminal: the first status
    // must be cut already. Many folders: it is drawn again.
    const QByteArray root = "drive " + QByteArray(90, 'x');
    // Forty folders with one file each; the expected "40 entries" counts only the files.
    for (int i = 0; i < 40; ++i) {
        test_.writeFile(root + "/folder " + QByteArray::number(i) + "/a deeper folder/file.txt",
                        "bytes");
    }
    // Only C: and F: exist for this test.
    setEnvironment("KOB_DELV_DRIVES", "C=" + test_.posix("c") + ";F=" + test_.posix(root));
    const struct {
        const char* what;
        QStringList arguments;
        unsigned short columns;
        bool drawn;
    } cases[] = {
        {"80 columns", {u"index"_qs, u"f"_qs, u"Wide"_qs}, 80, true},
        {"50 columns", {u"index"_qs, u"f"_qs, u"Middle"_qs}, 50, true},
        // Too narrow for the folder: the count alone.
        {"30 columns", {u"index"_qs, u"f"_qs, u"Narrow"_qs}, 30, true},
        {"quiet", {u"index"_qs, u"--quiet"_qs, u"f"_qs, u"Quiet"_qs}, 80, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Terminal terminal(c.arguments, environment_, c.columns);
        // Nothing is typed, since index asks for no password; end() collects everything shown.
        const Outcome outcome = terminal.end();
        EXPECT_EQ(outcome.status, 0) << outcome.out;
        // Each line as the terminal ends up showing it, and each status
        // drawn on the way ("\r" TEXT "\e[K").
        QStringList shown;
        QStringList statuses;
        // The terminal turns each "\n" into "\r\n", so lines are split on that pair.
        for (const QString& line :
             QString::fromStdString(outcome.out).split(QStringLiteral("\r\n"))) {
            // The last piece is what the line finally shows. Earlier pieces are statuses a "\r"
            // went back over, e.g. ["", "Indexing F: … so far\e[K", "The volume has been indexed
            // successfully."].
            QStringList pieces = line.split(u'\r');
            shown << pieces.takeLast().remove(u"\033[K"_qs);
            for (const QString& piece : pieces) {
                if (!piece.isEmpty()) {
                    EXPECT_TRUE(piece.endsWith(u"\033[K")) << piece.toStdString();
                    // The erase sequence is three characters: ESC, '[' and 'K'.
                    statuses << piece.chopped(3);
                }
            }
        }
        const QString volume =
            QFile::decodeName(test_.posix("home/Volumes/")) + c.arguments.last() + u".kobt";
        // The empty string is the piece after the final "\r\n". A quiet run shows nothing, which
        // splits into one empty string.
        const QStringList expected =
            c.drawn ? QStringList{u"The volume has been indexed successfully."_qs,
                                  u"40 entries written to "_qs + volume + u'.', QString()}
                    : QStringList{QString()};  // quiet: nothing at all
        // Nothing of the status line is left.
        EXPECT_EQ(shown, expected);
        EXPECT_TRUE(QFile::exists(volume));
        // Statuses appear exactly when drawing is expected, and never for --quiet.
        EXPECT_EQ(!statuses.isEmpty(), c.drawn) << outcome.out;
        for (const QString& status : statuses) {
            // Strictly narrower than the terminal, so a status never wraps onto a second line that
            // "\r" cannot erase.
            EXPECT_LT(status.size(), c.columns) << status.toStdString();
            // Even the 30-column case, which shows the count alone, keeps this prefix and " so
            // far".
            EXPECT_TRUE(status.startsWith(u"Indexing F: ")) << status.toStdString();
            EXPECT_TRUE(status.contains(u" so far")) << status.toStdString();
        }
    }
}

}  // namespace
}  // namespace kob::tools
