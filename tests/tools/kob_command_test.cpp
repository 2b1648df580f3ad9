/*
 * Drives the kob tool through runKobCommand against a per-test TestSystem home, with a
 * ScriptedConsole that supplies standard input lines and captures standard output and error.
 * Fixtures write a settings file and volumes through the catalog API first, so each command sees
 * only what SetUp wrote plus the test's own additions. The tests cover init, volumes, search and
 * the help text. They check exit codes, the exact bytes printed, the messages on standard error,
 * and that refused commands leave files as they were. Search output is also compared across thread
 * counts and between terminal and pipe output.
 */
#include "tools/kob_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <deque>
#include <sstream>
#include <string_view>

#include "catalog/password.h"
#include "catalog/settings.h"
#include "catalog/volumes.h"
#include "support/test_system.h"
#include "tools/scripted_console.h"

namespace kob::tools {
namespace {

using kob::testing::TestSystem;

// The console both feeds the command's input and collects everything it prints, so tests inspect
// it after the call.
int run(const QStringList& arguments, ScriptedConsole& console) {
    return runKobCommand(arguments, console);
}

TEST(KobInit, CreatesTheCatalogueAndTheSettingsFile) {
    TestSystem test;
    // With the directory removed first, the isDir check below can only pass if init creates it.
    QDir(QFile::decodeName(test.posix("home/Volumes"))).removeRecursively();
    // Not a terminal, so this one line is all init needs as the password.
    ScriptedConsole console({u"first pw"_qs});
    ASSERT_EQ(run({u"init"_qs}, console), kExitSuccess) << console.errors();
    EXPECT_TRUE(QFileInfo(QFile::decodeName(test.posix("home/Volumes"))).isDir());

    catalog::Settings settings;
    catalog::WindowSize size;
    // Loading the file back shows that init stored a hash that verifies the typed password and
    // stored the design window size.
    ASSERT_EQ(
        settings.LoadSettings(catalog::LoadStage::StartUp, catalog::kMainWindowDesignSize, size),
        catalog::LoadResult::Loaded);
    EXPECT_TRUE(settings.MasterPassword().verify(u"first pw"));
    EXPECT_EQ(size, catalog::kMainWindowDesignSize);
}

TEST(KobInit, AsksTwiceOnATerminal) {
    TestSystem test;
    // On a terminal init prompts twice, and since "one" and "two" differ it must fail and write no
    // settings file.
    ScriptedConsole console({u"one"_qs, u"two"_qs}, /*terminal=*/true);
    EXPECT_EQ(run({u"init"_qs}, console), kExitError);
    EXPECT_EQ(console.prompts.size(), 2);
    EXPECT_NE(console.errors().find("First entry field does not match"), std::string::npos);
    EXPECT_FALSE(QFile::exists(QFile::decodeName(test.posix("home/Kob-Delv.ini"))));
}

TEST(KobInit, RefusesBadPasswordsAndAnExistingFile) {
    struct Case {
        std::deque<QString> input;
        bool settingsExist;
        const char* message;
    };
    // Each case gives the input lines, whether a settings file exists first, and a fragment
    // expected on standard error. Eleven characters exceed the 10-character limit, an empty line
    // is no password, no input at all gives nothing to read, and an existing file is never
    // replaced.
    const Case cases[] = {
        {{u"12345678901"_qs}, false, "Passwords must be 10 characters or less."},
        {{u""_qs}, false, "You must type a password!"},
        {{}, false, "no master password"},
        {{u"fine"_qs}, true, "exists already"},
    };
    for (const Case& c : cases) {
        // A fresh TestSystem per case, so a file written for one case cannot reach the next.
        TestSystem test;
        if (c.settingsExist) {
            // Compared byte for byte below, to prove init left an existing file untouched.
            test.writeFile("home/Kob-Delv.ini", "kept\r\n1\r\n2\r\n");
        }
        ScriptedConsole console(c.input);
        EXPECT_EQ(run({u"init"_qs}, console), kExitError);
        EXPECT_NE(console.errors().find(c.message), std::string::npos) << console.errors();
        if (c.settingsExist) {
            EXPECT_EQ(test.readFile("home/Kob-Delv.ini"), QByteArray("kept\r\n1\r\n2\r\n"));
        } else {
            EXPECT_FALSE(QFile::exists(QFile::decodeName(test.posix("home/Kob-Delv.ini"))));
        }
    }
}

class KobVolumes : public ::testing::Test {
protected:
    void SetUp() override {
        // A false result is taken as success here, as with writeVolume below.
        ASSERT_FALSE(catalog::createSettingsFile(u"master", catalog::kMainWindowDesignSize));
        // Two open volumes whose titles sort differently by case and by byte, and one protected
        // volume, all with the same one-line content.
        for (const char16_t* title : {u"Zeta", u"alpha", u"Secret"}) {
            const auto kind = QStringView(title) == u"Secret" ? catalog::VolumeKind::Protected
                                                              : catalog::VolumeKind::Open;
            ASSERT_FALSE(catalog::writeVolume(QStringView(title), kind, "C:\\x\r\n"));
        }
    }
    TestSystem test_;
};

TEST_F(KobVolumes, ListsOpenVolumesInListingOrder) {
    ScriptedConsole console;
    ASSERT_EQ(run({u"volumes"_qs}, console), kExitSuccess);
    // Without a password only open volumes are listed, ignoring case: "alpha" comes before "Zeta"
    // even though 'Z' is a lower byte than 'a'.
    EXPECT_EQ(console.output(), "alpha\nZeta\n");
}

TEST_F(KobVolumes, ListsProtectedVolumesWithTheMasterPassword) {
    ScriptedConsole right({u"master"_qs});
    // With the right password read from standard input, the protected volume joins the list in its
    // sorted place.
    ASSERT_EQ(run({u"volumes"_qs, u"--password-stdin"_qs}, right), kExitSuccess);
    EXPECT_EQ(right.output(), "alpha\nSecret\nZeta\n");

    // The password check is case-sensitive: "Master" fails, nothing reaches standard output, and
    // the error is exactly one line.
    ScriptedConsole wrong({u"Master"_qs});
    EXPECT_EQ(run({u"volumes"_qs, u"--password-stdin"_qs}, wrong), kExitError);
    EXPECT_EQ(wrong.output(), "");
    EXPECT_EQ(wrong.errors(), "kob: Password is incorrect.\n");
}

// A settings file that is an endless device is refused as unreadable at
// once, never read without end.
TEST_F(KobVolumes, ASettingsFileLinkedToAnEndlessDeviceIsUnreadable) {
    const QByteArray settings = test_.posix("home/Kob-Delv.ini");
    ASSERT_EQ(::unlink(settings.constData()), 0);
    // /dev/zero yields zeros for ever, so the command has to give up on the file instead of
    // reading until the data ends.
    ASSERT_EQ(::symlink("/dev/zero", settings.constData()), 0);
    ScriptedConsole console({u"master"_qs});
    EXPECT_EQ(run({u"volumes"_qs, u"--password-stdin"_qs}, console), kExitError);
    EXPECT_EQ(console.output(), "");
    EXPECT_NE(console.errors().find("is missing or holds no password"), std::string::npos)
        << console.errors();
}

class KobSearch : public ::testing::Test {
protected:
    void SetUp() override {
        struct Volume {
            const char16_t* title;
            catalog::VolumeKind kind;
            QByteArray content;
        };
        // An ASCII volume, a UTF-8 volume with accented letters, a Windows-1252 volume with one
        // accented byte, and a protected volume that is not searched without a password.
        const Volume volumes[] = {
            {u"Backup 3", catalog::VolumeKind::Open,
             "C:\\Photos\\beach.jpg\r\nC:\\Docs\\plan.txt\r\n"},
            {u"alpha", catalog::VolumeKind::Open,
             QStringView(u"D:\\Beach\\\u00E9t\u00E9.png\r\n").toUtf8()},
            {u"Old", catalog::VolumeKind::Open, "F:\\caf\xE9 BEACH\r\n"},  // Windows-1252
            {u"Secret", catalog::VolumeKind::Protected, "E:\\beach hut\r\n"},
        };
        for (const Volume& volume : volumes) {
            ASSERT_FALSE(
                catalog::writeVolume(QStringView(volume.title), volume.kind, volume.content));
        }
    }

    static int search(const QStringList& arguments, ScriptedConsole& console) {
        return run(QStringList{u"search"_qs} + arguments, console);
    }

    TestSystem test_;
};

TEST_F(KobSearch, PrintsHitsAsTheResultListShowsThem) {
    ScriptedConsole console;
    ASSERT_EQ(search({u"BEACH"_qs}, console), kExitSuccess) << console.errors();
    // Listing order, each line less its drive letter, UTF-8 whatever the
    // volume's encoding.
    EXPECT_EQ(console.output(),
              "[alpha]:\\Beach\\\xC3\xA9t\xC3\xA9.png\n"
              "[Backup 3]:\\Photos\\beach.jpg\n"
              "[Old]:\\caf\xC3\xA9 BEACH\n");
    // The count goes to standard error, so standard output holds only the hits.
    EXPECT_EQ(console.errors(), "Found 3 Files:\n");

    ScriptedConsole accented;
    // An upper-case accented letter finds the lower-case one both in the UTF-8 volume and in the
    // Windows-1252 one, so case is folded after each volume is decoded.
    ASSERT_EQ(search({u"\u00C9"_qs}, accented), kExitSuccess);
    EXPECT_EQ(accented.output(),
              "[alpha]:\\Beach\\\xC3\xA9t\xC3\xA9.png\n[Old]:\\caf\xC3\xA9 BEACH\n");
}

TEST_F(KobSearch, SearchesProtectedVolumesWithTheMasterPassword) {
    // KobSearch's SetUp writes no settings file, so this test creates one to have a password to
    // check.
    ASSERT_FALSE(catalog::createSettingsFile(u"master", catalog::kMainWindowDesignSize));
    ScriptedConsole right({u"master"_qs});
    // The option may come before the search text; only Secret holds "hut".
    ASSERT_EQ(search({u"--password-stdin"_qs, u"hut"_qs}, right), kExitSuccess);
    EXPECT_EQ(right.output(), "[Secret]:\\beach hut\n");
    EXPECT_EQ(right.errors(), "Found 1 Files:\n");

    ScriptedConsole wrong({u"Master"_qs});
    EXPECT_EQ(search({u"--password-stdin"_qs, u"hut"_qs}, wrong), kExitError);
    EXPECT_EQ(wrong.output(), "");
    EXPECT_EQ(wrong.errors(), "kob: Password is incorrect.\n");
}

TEST_F(KobSearch, SearchesOnlyTheNamedVolumes) {
    struct Case {
        QStringList arguments;
        const char* output;
    };
    // Volumes named out of order still print in listing order, and "c" hits both lines of Backup 3
    // and the one in Old. In the second case the names differ only by case and count as one
    // volume.
    const Case cases[] = {
        {{u"--volume"_qs, u"Old"_qs, u"--volume"_qs, u"Backup 3"_qs, u"c"_qs},
         "[Backup 3]:\\Photos\\beach.jpg\n[Backup 3]:\\Docs\\plan.txt\n[Old]:\\caf\xC3\xA9 "
         "BEACH\n"},
        {{u"--volume"_qs, u"backup 3"_qs, u"--volume"_qs, u"Backup 3"_qs, u"plan"_qs},
         "[Backup 3]:\\Docs\\plan.txt\n"},  // named twice, searched once
    };
    for (const Case& c : cases) {
        ScriptedConsole console;
        EXPECT_EQ(search(c.arguments, console), kExitSuccess) << console.errors();
        EXPECT_EQ(console.output(), c.output);
    }
}

TEST_F(KobSearch, RefusesVolumesTheCatalogueDoesNotList) {
    // An unknown title is refused, and so is Secret without a password, since only listed volumes
    // may be named; nothing is printed before the refusal.
    for (const QStringList& arguments :
         {QStringList{u"--volume"_qs, u"Nowhere"_qs, u"beach"_qs},
          QStringList{u"--volume"_qs, u"alpha"_qs, u"--volume"_qs, u"Secret"_qs, u"beach"_qs}}) {
        ScriptedConsole console;
        EXPECT_EQ(search(arguments, console), kExitError);
        EXPECT_EQ(console.output(), "");
        EXPECT_NE(console.errors().find("lists no volume"), std::string::npos) << console.errors();
    }
}

TEST_F(KobSearch, TellsWhenNothingIsFound) {
    ScriptedConsole console;
    // Finding nothing has its own exit status, with the message and a zero count on standard
    // error.
    EXPECT_EQ(search({u"no such file"_qs}, console), kExitNotFound);
    EXPECT_EQ(console.output(), "");
    EXPECT_EQ(console.errors(),
              "The search string was not found on any volumes.\nFound 0 Files:\n");
}

TEST_F(KobSearch, SkipsAVolumeThatCanNoLongerBeRead) {
    // Listed, but gone when the search reads it.
    test_.writeFile("home/Volumes/Gone.kobt", "C:\\beach gone\r\n");
    // Each read of Gone.kobt fails as if the file had been removed, so it is still listed but is
    // skipped by the search, which succeeds with Old's hit alone.
    test_.files().failOn(kob::testing::Operation::Read, "Gone.kobt",
                         std::errc::no_such_file_or_directory);
    ScriptedConsole listing;
    ASSERT_EQ(run({u"volumes"_qs}, listing), kExitSuccess);
    ASSERT_EQ(listing.output(), "alpha\nBackup 3\nGone\nOld\n");

    ScriptedConsole console;
    EXPECT_EQ(search({u"--volume"_qs, u"Gone"_qs, u"--volume"_qs, u"Old"_qs, u"BEACH"_qs}, console),
              kExitSuccess);
    EXPECT_EQ(console.output(), "[Old]:\\caf\xC3\xA9 BEACH\n");
}

// A FIFO or a link to an endless device named like a volume is no volume:
// neither listed nor opened, so the search neither blocks nor reads for ever.
TEST_F(KobSearch, AFifoOrAnEndlessDeviceInTheCatalogueIsNoVolume) {
    // A FIFO would block its reader until a writer came, and /dev/zero never ends; neither may be
    // listed, and naming Pipe is refused because it is not listed.
    ASSERT_EQ(::mkfifo(test_.posix("home/Volumes/Pipe.kobt").constData(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", test_.posix("home/Volumes/Zero.kobt").constData()), 0);
    ScriptedConsole listing;
    ASSERT_EQ(run({u"volumes"_qs}, listing), kExitSuccess);
    EXPECT_EQ(listing.output(), "alpha\nBackup 3\nOld\n");

    ScriptedConsole console;
    EXPECT_EQ(search({u"BEACH"_qs}, console), kExitSuccess);
    EXPECT_EQ(console.output(),
              "[alpha]:\\Beach\\\xC3\xA9t\xC3\xA9.png\n[Backup 3]:\\Photos\\beach.jpg\n"
              "[Old]:\\caf\xC3\xA9 BEACH\n");
    ScriptedConsole named;
    EXPECT_EQ(search({u"--volume"_qs, u"Pipe"_qs, u"BEACH"_qs}, named), kExitError);
    EXPECT_EQ(named.output(), "");
}

TEST_F(KobSearch, WritesManyHitsWhole) {
    // More output than one buffer holds.
    QByteArray content;
    // 40,000 lines, each a hit for "TRACK" when case is ignored, so the output must stay whole and
    // in order across many writes.
    for (int i = 0; i < 40'000; ++i) {
        content += "G:\\Music\\track " + QByteArray::number(i) + ".mp3\r\n";
    }
    ASSERT_FALSE(catalog::writeVolume(u"Music", catalog::VolumeKind::Open, content));
    ScriptedConsole console;
    ASSERT_EQ(search({u"--volume"_qs, u"Music"_qs, u"TRACK"_qs}, console), kExitSuccess);
    const std::string output = console.output();
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 40'000);
    EXPECT_TRUE(output.starts_with("[Music]:\\Music\\track 0.mp3\n[Music]:\\Music\\track 1.mp3\n"));
    EXPECT_TRUE(output.ends_with("\n[Music]:\\Music\\track 39999.mp3\n"));
    EXPECT_EQ(console.errors(), "Found 40000 Files:\n");
}

// Generated volumes of every kind the search meets: UTF-8 and Windows-1252,
// empty, without hits, with more hits than a batch, and one that cannot be
// read. Any number of threads must print what one thread prints, byte for byte.
TEST_F(KobSearch, PrintsTheSameWithAnyNumberOfThreads) {
    // A fixed seed, so every run generates the same volumes.
    QRandomGenerator random(1306);
    // ASCII words mixed with multi-byte UTF-8 words.
    const QList<QByteArray> words = {"photo", "Beach", "caf\xC3\xA9", "\xC3\x89T\xC3\x89",
                                     "doc",   "x",     "Zz",          "\xD0\x94\xD0\xBE\xD0\xBC"};
    for (int v = 0; v < 23; ++v) {
        QByteArray content;
        // Volumes 0, 7, 14 and 21 are empty. Volumes 5, 10, 15 and 20 get up to 20,000 lines, more
        // hits than a batch holds. The others get up to 900 lines.
        const int lines = v % 7 == 0 ? 0 : random.bounded(v % 5 == 0 ? 20'000 : 900);
        for (int i = 0; i < lines; ++i) {
            // The drive letter runs from C onward with v % 20; the search drops it from each
            // printed hit.
            content += char('C' + v % 20);
            content += ":\\";
            for (int w = random.bounded(1, 5); w > 0; --w) {
                content += words[random.bounded(int(words.size()))] + '\\';
            }
            content += QByteArray::number(i) + "\r\n";
        }
        // Volumes 5, 11 and 17 are re-encoded this way.
        if (v % 6 == 5) {  // Windows-1252: é as one byte
            content.replace("\xC3\xA9", "\xE9");
        }
        // Two-digit numbers keep Gen 00 to Gen 22 in numeric order when sorted.
        const QString title = u"Gen " + QString::number(v).rightJustified(2, u'0');
        ASSERT_FALSE(catalog::writeVolume(title, catalog::VolumeKind::Open, content));
    }
    // A dangling symlink named like a volume, listed just after Gen 07, is the volume that cannot
    // be read.
    ASSERT_TRUE(QFile::link(QFile::decodeName(test_.posix("home/nowhere")),
                            QFile::decodeName(test_.posix("home/Volumes/Gen 07x.kobt"))));
    // The empty text hits every line, and "9\\" ends in a backslash; "--" stops any text from
    // being taken as an option.
    for (const QString& text : {u"photo"_qs, u"\u00E9"_qs, u"x"_qs, u"9\\"_qs, u""_qs,
                                u"\u0434\u043E\u043C"_qs, u"nothing like it"_qs}) {
        ScriptedConsole one;
        // One thread gives the reference output and exit status for each text.
        const int status = search({u"--threads"_qs, u"1"_qs, u"--"_qs, text}, one);
        // Volumes read one at a time, then side by side on the threads.
        for (const bool sideBySide : {false, true}) {
            // Off, the test file system reads the volumes one at a time; on, it lets them be read
            // side by side on the threads.
            test_.files().anyThread = sideBySide;
            for (const char* threads : {"2", "3", "8"}) {
                ScriptedConsole many;
                EXPECT_EQ(
                    search({u"--threads"_qs, QString::fromLatin1(threads), u"--"_qs, text}, many),
                    status);
                EXPECT_TRUE(many.output() == one.output())
                    << text.toStdString() << " with " << threads << " threads, side by side "
                    << sideBySide;
                EXPECT_EQ(many.errors(), one.errors());
            }
        }
        // Reset, so the default run below reads volumes one at a time.
        test_.files().anyThread = false;
        ScriptedConsole byDefault;
        // With no --threads option, the default count must also print the same bytes.
        EXPECT_EQ(search({u"--"_qs, text}, byDefault), status);
        EXPECT_TRUE(byDefault.output() == one.output()) << text.toStdString();
    }
}

TEST_F(KobSearch, RefusesABadNumberOfThreads) {
    // Zero, negative, non-numeric and too large counts are all refused, with a message that names
    // the option.
    for (const char* threads : {"0", "-2", "many", "100000"}) {
        ScriptedConsole console;
        EXPECT_EQ(search({u"--threads"_qs, QString::fromLatin1(threads), u"beach"_qs}, console),
                  kExitError);
        EXPECT_EQ(console.output(), "");
        EXPECT_NE(console.errors().find("--threads"), std::string::npos) << console.errors();
    }
}

// A volume made by someone else can hold any byte in a path. To a terminal,
// control characters would be obeyed (escape sequences that retitle the window
// or rewrite the screen), so they print as '?'; to a pipe the bytes stay exact.
TEST(KobSearchOutput, ControlCharactersReachNoTerminal) {
    TestSystem test;
    // The path holds control bytes of both C0 and C1 kinds, plus a valid accented letter that must
    // survive.
    const QByteArray line =
        "C:\\evil\x1B]0;owned\x07\\x\x7F\xC2\x9B"
        "2J\\y\xC3\xA9\r\n";
    test.writeFile("home/Volumes/Evil\x1B[31m.kobt", line);

    ScriptedConsole terminal;
    terminal.outputTerminal = true;
    ASSERT_EQ(run({u"search"_qs, u"evil"_qs}, terminal), kExitSuccess) << terminal.errors();
    // On a terminal each control character in the path becomes one '?', the two-byte C1 character
    // included. The title reads the same as on the pipe, so terminal filtering leaves it
    // unchanged.
    EXPECT_EQ(terminal.output(), "[Evil\xEF\x80\x9B[31m]:\\evil?]0;owned?\\x??2J\\y\xC3\xA9\n");

    ScriptedConsole pipe;
    ASSERT_EQ(run({u"search"_qs, u"evil"_qs}, pipe), kExitSuccess);
    // To a pipe the path's bytes pass through unchanged.
    EXPECT_EQ(pipe.output(),
              "[Evil\xEF\x80\x9B[31m]:\\evil\x1B]0;owned\x07\\x\x7F\xC2\x9B"
              "2J\\y\xC3\xA9\n");
}

TEST(KobSearchOutput, TerminalSafeTextReplacesEveryControlCharacter) {
    struct Case {
        std::string_view in;
        std::string_view out;
    };
    // Valid UTF-8 passes, and so does the newline. Each C0 byte and DEL becomes '?', each two-byte
    // C1 character becomes a single '?' while the no-break space after them stays, and each byte
    // that is not valid UTF-8 becomes '?'.
    const Case cases[] = {
        {"plain \xC3\xA9\xE2\x82\xAC\n", "plain \xC3\xA9\xE2\x82\xAC\n"},
        {std::string_view("\x00\x01\x1B\x1F\x7F", 5), "?????"},
        {"\xC2\x80\xC2\x9B\xC2\x9F\xC2\xA0", "???\xC2\xA0"},  // C1, then a no-break space
        {"\x9B"
         "31m \xFF \xC3",
         "?31m ? ?"},  // bytes outside UTF-8
    };
    for (const Case& c : cases) {
        EXPECT_EQ(terminalSafe(c.in), c.out);
    }
}

// A hash whose stored cost would take hours per check is refused at once, as a
// wrong password is, with a diagnostic that says why.
TEST(KobPassword, AHashAskingForTooMuchWorkIsRefusedAtOnce) {
    TestSystem test;
    const auto made = catalog::PasswordVerifier::fromNewPassword(u"master");
    ASSERT_TRUE(made);
    QString line = made->hashLine();
    // The stored cost goes from 2 to 4294967295 passes. Verification must refuse at once, say why,
    // and end with the ordinary wrong-password line.
    line.replace(u"t=2,"_qs, u"t=4294967295,"_qs);
    ASSERT_TRUE(line.contains(u"t=4294967295"));
    test.writeFile("home/Kob-Delv.ini", line.toLatin1() + "\r\n7815\r\n5685\r\n");
    ScriptedConsole console({u"master"_qs});
    EXPECT_EQ(run({u"volumes"_qs, u"--password-stdin"_qs}, console), kExitError);
    EXPECT_EQ(console.output(), "");
    EXPECT_NE(console.errors().find("kob: the stored password hash asks for 4294967295 passes"),
              std::string::npos)
        << console.errors();
    EXPECT_TRUE(console.errors().ends_with("\nkob: Password is incorrect.\n")) << console.errors();
}

// Messages name a path in its POSIX form only, never half a drive path.
TEST(KobMessages, PathsAreShownInOneForm) {
    TestSystem test;
    ScriptedConsole console({u"pw"_qs});
    // With no settings file the error names its path; the absence of any backslash shows that no
    // drive-style path was printed.
    EXPECT_EQ(run({u"volumes"_qs, u"--password-stdin"_qs}, console), kExitError);
    const std::string expected =
        "the settings file " + test.posix("home/Kob-Delv.ini").toStdString() + " is missing";
    EXPECT_NE(console.errors().find(expected), std::string::npos) << console.errors();
    EXPECT_EQ(console.errors().find('\\'), std::string::npos) << console.errors();
}

TEST(KobCommand, HelpAndUsageErrors) {
    TestSystem test;
    ScriptedConsole help;
    // The help names every command and option and the KOB_DELV_HOME variable.
    EXPECT_EQ(run({u"--help"_qs}, help), kExitSuccess);
    for (const char* word :
         {"init", "volumes", "search", "--volume", "--password-stdin", "KOB_DELV_HOME"}) {
        EXPECT_NE(help.output().find(word), std::string::npos) << word;
    }
    // No command, an unknown command, an unknown option, an extra argument, search with no text or
    // with two texts, and --volume with no value are all usage errors with some message.
    for (const QStringList& arguments :
         {QStringList{}, QStringList{u"frobnicate"_qs}, QStringList{u"volumes"_qs, u"--bogus"_qs},
          QStringList{u"init"_qs, u"extra"_qs}, QStringList{u"search"_qs},
          QStringList{u"search"_qs, u"two"_qs, u"texts"_qs},
          QStringList{u"search"_qs, u"--volume"_qs}}) {
        ScriptedConsole console;
        EXPECT_EQ(run(arguments, console), kExitError) << arguments.join(u' ').toStdString();
        EXPECT_FALSE(console.errors().empty());
    }
}

}  // namespace
}  // namespace kob::tools
