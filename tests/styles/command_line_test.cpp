/*
 * Tests the command-line helpers and the OS service wrapper. joinArguments and splitArguments must
 * round-trip any argument list, and quoteArgument must quote and escape only where needed.
 * splitArguments follows the backslash-and-quote rules in the cases. splitCommandLine finds an
 * unquoted program path with blanks by asking a predicate about ever longer runs of words. The
 * OsServices tests run over a TestSystem root: one starts a real shell script through a backslash
 * path ending in ".exe" and reads back the arguments it received. Others check the reported
 * version, library loading and theming, file attributes and deletion, and the program's name.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QDir>
#include <QFile>
#include <QThread>
#include <set>

#include "platform/os_services.h"
#include "support/test_system.h"

namespace kob::platform {
namespace {

using kob::testing::TestSystem;

TEST(CommandLine, WrittenArgumentsSplitBackExactly) {
    const QStringList cases[] = {
        {},
        {u""_qs},
        {u"plain"_qs},
        {u"two words"_qs},
        {u"say \"hi\""_qs},
        {u"\""_qs, u"\"\""_qs, u"\"\"\""_qs},
        {u"C:\\Tools\\"_qs, u"C:\\My Tools\\"_qs},
        {u"back\\\"quote"_qs, u"two\\\\\"quotes"_qs, u"\\\\"_qs},
        {u"tab\there"_qs, u"line\nbreak"_qs, u"  lead and trail  "_qs},
        {u"a"_qs, u""_qs, u""_qs, u"b"_qs},
        {u"\u00fcml\u00e4ut"_qs, u"\u65e5\u672c \u8a9e"_qs},
        {u"--option=\"x y\""_qs, u"-f"_qs},
    };
    // Each list is joined into one line and split back. The result must equal the original,
    // including empty lists, empty arguments, quotes and trailing backslashes.
    for (const QStringList& arguments : cases) {
        const QString text = joinArguments(arguments);
        EXPECT_EQ(splitArguments(text), arguments) << text.toStdString();
    }
}

TEST(CommandLine, QuotesOnlyWhatNeedsIt) {
    const struct {
        const char16_t* argument;
        const char16_t* written;
    } cases[] = {
        {u"plain", u"plain"},
        {u"", u"\"\""},
        {u"a b", u"\"a b\""},
        {u"a\"b", u"\"a\\\"b\""},
        {u"C:\\dir\\", u"C:\\dir\\"},  // backslashes alone stand for themselves
        {u"C:\\my dir\\", u"\"C:\\my dir\\\\\""},
        {u"x\\\"y", u"\"x\\\\\\\"y\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quoteArgument(QStringView(c.argument)), QStringView(c.written));
    }
    EXPECT_EQ(joinArguments({u"a"_qs, u"b c"_qs}), u"a \"b c\""_qs);
}

TEST(CommandLine, SplitsByTheSystemsRules) {
    const struct {
        const char16_t* text;
        QStringList arguments;
    } cases[] = {
        {u"", {}},
        {u"   \t ", {}},
        {u"a  b\tc", {u"a"_qs, u"b"_qs, u"c"_qs}},
        {u"\"a b\" c", {u"a b"_qs, u"c"_qs}},
        {u"x\"a b\"y", {u"xa by"_qs}},
        {u"a\\\\\\\"b", {u"a\\\"b"_qs}},         // 3 backslashes and a quote
        {u"\"a\\\\\" b", {u"a\\"_qs, u"b"_qs}},  // 2 backslashes, then the closing quote
        {u"a\\\\b", {u"a\\\\b"_qs}},
        {u"\"a\"\"b\"", {u"a\"b"_qs}},
        {u"\"unterminated run", {u"unterminated run"_qs}},
        {u"\"\"", {u""_qs}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitArguments(QStringView(c.text)), c.arguments)
            << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(CommandLine, TriesLongerRunsOfWordsForAnUnquotedProgram) {
    const std::set<QString> programs = {u"C:\\Program Files\\App\\kob.exe"_qs,
                                        u"C:\\x y\\p.exe"_qs};
    QStringList asked;
    const auto isProgram = [&](const QString& candidate) {
        asked << candidate;
        return programs.count(candidate) > 0;
    };

    // "C:\Program" is asked first and refused. The next run adds the word "Files\App\kob.exe" and
    // is accepted. The two blanks before the arguments are not part of argumentText.
    auto parts = splitCommandLine(u"C:\\Program Files\\App\\kob.exe  a \"b c\"", isProgram);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->program, u"C:\\Program Files\\App\\kob.exe"_qs);
    EXPECT_EQ(parts->argumentText, u"a \"b c\""_qs);
    EXPECT_EQ(asked, (QStringList{u"C:\\Program"_qs, u"C:\\Program Files\\App\\kob.exe"_qs}));

    asked.clear();
    // A quoted program is taken whole, and only that text is put to the predicate.
    parts = splitCommandLine(u"\"C:\\x y\\p.exe\" q", isProgram);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->program, u"C:\\x y\\p.exe"_qs);
    EXPECT_EQ(parts->argumentText, u"q"_qs);
    EXPECT_EQ(asked, QStringList{u"C:\\x y\\p.exe"_qs});

    parts = splitCommandLine(u"C:\\x y\\p.exe ", isProgram);
    ASSERT_TRUE(parts);
    // A trailing blank after the program leaves null argument text.
    EXPECT_EQ(parts->argumentText, QString());

    // No run of words names a program, so no parts are returned. A blank-only line gives none
    // either.
    EXPECT_FALSE(splitCommandLine(u"C:\\nothing here", isProgram));
    EXPECT_FALSE(splitCommandLine(u"   ", isProgram));
}

TEST(CommandLine, ArgumentBytesComeBackExactly) {
    const QByteArray cases[] = {
        "plain", "\xc3\xbc", "\xff\xfe bad \x80", "", "\xe6\x97\xa5\xe6\x9c\xac",
    };
    // Each byte string, including bytes that are not valid UTF-8, must come back byte for byte.
    for (const QByteArray& bytes : cases) {
        const QString text = argumentFromBytes(bytes);
        EXPECT_EQ(argumentToBytes(text), bytes);
    }
    EXPECT_EQ(argumentFromBytes("\xc3\xbc"), u"\u00fc"_qs);
    // The invalid byte still becomes one character, which argumentToBytes turns back into that
    // byte.
    EXPECT_EQ(argumentFromBytes("a\xff"), u"a\uf0ff"_qs);
}

// Waits (boundedly) for a file that another process writes.
QByteArray awaitFile(const QString& path) {
    // At most 600 tries 50 ms apart, so about 30 seconds. The result is empty if the file never
    // appears or cannot be opened.
    for (int attempt = 0; attempt < 600 && !QFile::exists(path); ++attempt) {
        QThread::msleep(50);
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(OsServices, StartsAProgramNamedWithExeAndBlanksWithTheExactArguments) {
    const TestSystem test;
    const QString folder = QFile::decodeName(test.root()) + u"/my tools"_qs;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString output = QFile::decodeName(test.root()) + u"/arguments"_qs;
    {
        QFile script(folder + u"/echo args"_qs);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Writes $0 and each argument, each followed by a NUL, to a temporary file and then
        // renames it. awaitFile therefore never sees a half-written file.
        script.write("#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > '" + QFile::encodeName(output) +
                     ".tmp' && mv '" + QFile::encodeName(output) + ".tmp' '" +
                     QFile::encodeName(output) + "'\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QStringList arguments = {u"one"_qs, u"two three"_qs, u"say \"hi\""_qs, u""_qs,
                                   u"back\\slash\\"_qs};
    OsServices os;
    ASSERT_TRUE(
        os.startProcess(QString(folder + u"\\echo args.exe "_qs + joinArguments(arguments))));
    // The last NUL leaves an empty piece after it, so the count is the arguments plus $0 plus that
    // empty piece.
    const QList<QByteArray> received = awaitFile(output).split('\0');
    // The program has ended by now: collect it.
    for (int attempt = 0; attempt < 600 && ::waitpid(-1, nullptr, WNOHANG) <= 0; ++attempt) {
        QThread::msleep(50);
    }
    ASSERT_EQ(received.size(), arguments.size() + 2);  // the program, each argument, ""
    EXPECT_EQ(received.first(), QFile::encodeName(folder + u"/echo args"_qs));
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        EXPECT_EQ(QString::fromUtf8(received[i + 1]), arguments[i]);
    }
}

TEST(OsServices, ANameThatIsNoProgramStartsNothing) {
    const TestSystem test;
    OsServices os;
    EXPECT_FALSE(os.startProcess(QString(QFile::decodeName(test.root()) + u"/missing.exe a"_qs)));
    EXPECT_FALSE(os.startProcess(u""_qs));
}

TEST(OsServices, ReportsVersion62AndVisualStylesOnlyWhenAskedFor) {
    TestSystem test;
    const OsServices os;
    EXPECT_EQ(os.version().major, 6);
    EXPECT_EQ(os.version().minor, 2);
    // Without KOB_DELV_VISUAL_STYLES, the theme library is not loadable and no theme is active.
    EXPECT_FALSE(os.loadLibrary(u"uxtheme.dll"));
    EXPECT_FALSE(os.isThemeActive());
    test.source().environmentValues["KOB_DELV_VISUAL_STYLES"] = "1";
    // The library name matches regardless of case once the variable is "1". Setting it to "0"
    // turns theming off again.
    EXPECT_TRUE(os.loadLibrary(u"UxTheme.dll"));
    EXPECT_TRUE(os.isThemeActive());
    test.source().environmentValues["KOB_DELV_VISUAL_STYLES"] = "0";
    EXPECT_FALSE(os.isThemeActive());
    EXPECT_FALSE(os.loadLibrary(u"no-such-library.dll"));
    EXPECT_TRUE(os.loadLibrary(u"libc.so.6"));
}

TEST(OsServices, KeepsManifestAttributesAndDeletesFiles) {
    TestSystem test;
    OsServices os;
    // A backslash path under home names the file home/KOB-DELV.exe.manifest in the test root.
    const QString path = test.home() + u"\\KOB-DELV.exe.manifest"_qs;
    EXPECT_FALSE(os.fileExists(path));
    ASSERT_TRUE(os.writeFile(path, "<?xml?>\r\n"));
    ASSERT_TRUE(os.setFileAttributes(path, 0x02 | 0x04));
    EXPECT_TRUE(os.fileExists(path));  // hidden and system files are found too
    EXPECT_EQ(test.readFile("home/KOB-DELV.exe.manifest"), QByteArray("<?xml?>\r\n"));
    // Attributes are cleared back to zero before the file is deleted.
    ASSERT_TRUE(os.setFileAttributes(path, 0));
    ASSERT_TRUE(os.deleteFile(path));
    EXPECT_FALSE(os.fileExists(path));
}

TEST(OsServices, NamesTheProgramFromItsExecutable) {
    TestSystem test;
    const OsServices os;
    test.source().executable = test.posix("program/KOB-DELV");
    // The name is the executable's base name, and the folder is the directory that holds it.
    EXPECT_EQ(os.programFileName(), u"KOB-DELV"_qs);
    EXPECT_EQ(os.programFolder(), QFile::decodeName(test.posix("program")));
}

}  // namespace
}  // namespace kob::platform
