// kob's volume commands and search formats, through the same entry point the
// tool runs: volumes --long, info, rename, remove; search --format, -0,
// --posix and "/" for "\".
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <deque>
#include <sstream>

#include "catalog/settings.h"
#include "catalog/volume_details.h"
#include "catalog/volumes.h"
#include "platform/system.h"
#include "support/test_system.h"
#include "tools/kob_command.h"
#include "tools/scripted_console.h"

namespace kob::tools {
namespace {

using kob::testing::Operation;
using kob::testing::TestSystem;

// A catalogue of three volumes: "Stick, 1" from a medium with a UUID, now
// connected as F: at another mount point; "Away" from a medium not connected;
// "Old" without details; and the protected "Secret".
class KobVolumeCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // A false return means no error, so each ASSERT_FALSE here stops setup on the first
        // failure. "master" is the password the tests later feed through --password-stdin.
        ASSERT_FALSE(catalog::createSettingsFile(u"master", catalog::kMainWindowDesignSize));
        // These empty files create the two directories so they can serve as mount points in the
        // drive table below.
        test_.writeFile("media/old/x", "");
        test_.writeFile("media/away/x", "");
        // Each entry is LETTER=path, with an optional |LABEL, and entries are separated by ';'.
        // The drives and media must be in place before addVolume, because the details recorded for
        // E: and G: are what info and volumes --long report later: label STICK, mount point
        // media/old.
        test_.setDrives("C=" + test_.posix("c") + ";E=" + test_.posix("media/old") +
                        "|STICK;G=" + test_.posix("media/away") + "|AWAY");
        // Media are keyed by mount path and hold UUID, filesystem, total and free space; info
        // expects the 4096 and 1024 shown here.
        test_.source().media[test_.posix("media/old")] = {u"u-1"_qs, u"vfat"_qs, 4096, 1024};
        test_.source().media[test_.posix("media/away")] = {u"u-2"_qs, u"ext4"_qs, 8192, 10};
        // The literal is split after each \x escape so that the following 'b' or 'b'-like hex
        // digit is not read into the escape. The 50 bytes info reports equal this content: 23
        // bytes for the first line and 27 for the second, CRLFs included.
        addVolume(u"Stick, 1", catalog::VolumeKind::Open,
                  "E:\\Fotos\\a \"b\", c.jpg\r\nE:\\line\xEF\x80\x8A"
                  "break\\\xC3\xA9t\xC3\xA9.txt\r\n",
                  u'E');
        // Away is indexed from G:, a drive that the final drive table below no longer has.
        addVolume(u"Away", catalog::VolumeKind::Open, "G:\\Fotos\\x.jpg\r\n", u'G');
        // The protected volume is recorded from E: too, so with the password it also shows label
        // STICK.
        addVolume(u"Secret", catalog::VolumeKind::Protected, "E:\\secret.txt\r\n", u'E');
        // Old is written without recordIndexedDrive, so it has no details. Listings show "-" for
        // its label and date, "unknown" for its connection, and it gets an empty posix_path.
        ASSERT_FALSE(catalog::writeVolume(u"Old", catalog::VolumeKind::Open,
                                          "D:\\one\r\nD:\\Fotos\\two\r\nD:\\three\r\n"));
        // The stick is now F:, mounted elsewhere; the other medium is gone.
        test_.writeFile("media/new/Fotos/a \"b\", c.jpg", "");
        // Same UUID, filesystem and sizes as the medium once at media/old, now mounted at
        // media/new. The tests expect Stick, 1 to count as connected here and its paths to map
        // onto this root.
        test_.source().media[test_.posix("media/new")] = {u"u-1"_qs, u"vfat"_qs, 4096, 1024};
        // This replaces the whole table, so E: and G: disappear and only C: and F: remain.
        test_.setDrives("C=" + test_.posix("c") + ";F=" + test_.posix("media/new") + "|STICK");
    }

    // Writes the volume, then records the drive details with an entry count of one per CRLF. A
    // last line without CRLF would not be counted.
    void addVolume(QStringView title, catalog::VolumeKind kind, const QByteArray& content,
                   QChar letter) {
        ASSERT_FALSE(catalog::writeVolume(title, kind, content));
        const qint64 entries = content.count("\r\n");
        ASSERT_FALSE(catalog::recordIndexedDrive(title, kind, letter, entries));
    }

    // Arguments start at the subcommand, with no program name. The console supplies scripted stdin
    // lines and collects output and errors.
    int run(const QStringList& arguments, ScriptedConsole& console) {
        return runKobCommand(arguments, console);
    }
    // test_.posix yields local 8-bit bytes, so they are decoded back to a QString before asking
    // Qt.
    bool exists(const char* relative) {
        return QFile::exists(QFile::decodeName(test_.posix(relative)));
    }

    TestSystem test_;
};

// Without the password Secret is left out, so three volumes are listed, sorted by title. The
// columns are title, kind, entries, label, date and connection.
TEST_F(KobVolumeCommands, VolumesLongTellsKindEntriesLabelDateAndConnection) {
    ScriptedConsole console;
    ASSERT_EQ(run({u"volumes"_qs, u"--long"_qs}, console), kExitSuccess) << console.errors();
    const QList<QByteArray> lines = console.outputBytes().split('\n');
    ASSERT_EQ(lines.size(), 4) << console.outputBytes().constData();  // three lines and the end
    const QList<QByteArray> away = lines[0].split('\t');
    ASSERT_EQ(away.size(), 6);
    EXPECT_EQ(away[0], "Away");
    EXPECT_EQ(away[1], "open");
    EXPECT_EQ(away[2], "1");
    EXPECT_EQ(away[3], "AWAY");
    EXPECT_TRUE(QDateTime::fromString(QString::fromUtf8(away[4]), Qt::ISODate).isValid());
    // The recorded date is in UTC, written in ISO form with a Z suffix.
    EXPECT_TRUE(away[4].endsWith('Z'));
    EXPECT_EQ(away[5], "not connected");
    EXPECT_EQ(lines[1], "Old\topen\t3\t-\t-\tunknown");
    EXPECT_TRUE(lines[2].startsWith("Stick, 1\topen\t2\tSTICK\t"));
    EXPECT_TRUE(lines[2].endsWith("\tconnected"));

    // The single scripted input line is read as the password.
    ScriptedConsole withPassword({u"master"_qs});
    ASSERT_EQ(run({u"volumes"_qs, u"--long"_qs, u"--password-stdin"_qs}, withPassword),
              kExitSuccess);
    // The leading newline proves Secret begins its own line; it sorts between Old and Stick, 1.
    EXPECT_TRUE(withPassword.outputBytes().contains("\nSecret\tprotected\t1\tSTICK\t"));
}

// A volume file someone else named with a C1 control (CSI, which some
// terminals obey): it never reaches the output as it is.
TEST_F(KobVolumeCommands, VolumesLongAndInfoShowAHostileTitleOnOneHarmlessLine) {
    // The file is written straight into the volumes directory, so it has no details. The split
    // again keeps '2' out of the \x escape.
    test_.writeFile(
        "home/Volumes/Ev\xC2\x9B"
        "2Jil.kobt",
        "C:\\x\r\n");
    ScriptedConsole listing;
    ASSERT_EQ(run({u"volumes"_qs, u"--long"_qs}, listing), kExitSuccess) << listing.errors();
    // The control character is printed as '?', and the rest of the row matches Old's row for a
    // volume without details.
    EXPECT_TRUE(listing.outputBytes().contains("\nEv?2Jil\topen\t1\t-\t-\tunknown\n"))
        << listing.outputBytes().constData();
    ScriptedConsole info;
    // The title is given with the real control character, so the lookup matches the stored name,
    // not its shown form.
    ASSERT_EQ(run({u"info"_qs, u"Ev\u009B2Jil"_qs}, info), kExitSuccess) << info.errors();
    EXPECT_TRUE(info.outputBytes().startsWith("Title: Ev?2Jil\n"))
        << info.outputBytes().constData();
}

TEST_F(KobVolumeCommands, InfoTellsEveryDetailAndTheFileSize) {
    ScriptedConsole console;
    // The title is matched regardless of case.
    ASSERT_EQ(run({u"info"_qs, u"stick, 1"_qs}, console), kExitSuccess) << console.errors();
    const QByteArray out = console.outputBytes();
    const QList<QByteArray> expectedLines = {
        QByteArray("Title: Stick, 1\n"),
        QByteArray("Kind: open\n"),
        QByteArray("Size: 50 bytes\n"),
        QByteArray("Entries: 2\n"),
        QByteArray("Label: STICK\n"),
        QByteArray("UUID: u-1\n"),
        QByteArray("Filesystem: vfat\n"),
        "Mount point: " + test_.posix("media/old") + '\n',
        QByteArray("Drive: E:\n"),
        QByteArray("Total space: 4096 bytes\n"),
        QByteArray("Free space: 1024 bytes\n"),
        "Program version: " + catalog::programVersion().toUtf8() + '\n',
        "Connected: yes, as F: at " + test_.posix("media/new") + '\n'};
    // Only presence is checked, not order. Mount point and Drive are the recorded ones, while
    // Connected gives the current letter and path.
    for (const QByteArray& expected : expectedLines) {
        EXPECT_TRUE(out.contains(expected)) << expected.constData() << "\nin:\n" << out.constData();
    }
    ScriptedConsole old;
    ASSERT_EQ(run({u"info"_qs, u"Old"_qs}, old), kExitSuccess);
    EXPECT_TRUE(old.outputBytes().contains("Entries: 3\nDetails: none"));

    ScriptedConsole hidden;
    // Without the password the protected volume is reported as not listed, the same way an unknown
    // title would be.
    EXPECT_EQ(run({u"info"_qs, u"Secret"_qs}, hidden), kExitError);
    EXPECT_NE(hidden.errors().find("lists no volume \"Secret\""), std::string::npos);
    ScriptedConsole shown({u"master"_qs});
    EXPECT_EQ(run({u"info"_qs, u"Secret"_qs, u"--password-stdin"_qs}, shown), kExitSuccess);
    EXPECT_TRUE(shown.outputBytes().contains("Kind: protected\n"));
}

TEST_F(KobVolumeCommands, RenameTakesTheDetailsAlongAndRefusesWhatTheSaveDialogRefuses) {
    ScriptedConsole console;
    // The lowercase title finds Away, and its details file under .details is renamed along with
    // it.
    ASSERT_EQ(run({u"rename"_qs, u"away"_qs, u"Far away"_qs}, console), kExitSuccess)
        << console.errors();
    EXPECT_TRUE(exists("home/Volumes/Far away.kobt"));
    EXPECT_TRUE(exists("home/Volumes/.details/Far away.kobt.json"));
    EXPECT_FALSE(exists("home/Volumes/Away.kobt"));
    EXPECT_FALSE(exists("home/Volumes/.details/Away.kobt.json"));

    const struct {
        QString newTitle;
        const char* message;
    } refused[] = {
        {u"Old"_qs, "an open volume titled \"Old\" exists already"},
        {u"OLD"_qs, "exists already"},
        {u"a/b"_qs, "cannot name a volume"},
        {u"why?"_qs, "cannot name a volume"},
        {QString(), "cannot name a volume"},
    };
    // Each refused rename must leave the source file in place.
    for (const auto& item : refused) {
        ScriptedConsole refusedConsole;
        EXPECT_EQ(run({u"rename"_qs, u"Far away"_qs, item.newTitle}, refusedConsole), kExitError);
        EXPECT_NE(refusedConsole.errors().find(item.message), std::string::npos)
            << refusedConsole.errors();
        EXPECT_TRUE(exists("home/Volumes/Far away.kobt"));
    }
    ScriptedConsole protectedWithout;
    // Without the password Secret is not found, so the .kobd file stays.
    EXPECT_EQ(run({u"rename"_qs, u"Secret"_qs, u"Open now"_qs}, protectedWithout), kExitError);
    EXPECT_TRUE(exists("home/Volumes/Secret.kobd"));
    ScriptedConsole protectedWith({u"master"_qs});
    EXPECT_EQ(
        run({u"rename"_qs, u"--password-stdin"_qs, u"Secret"_qs, u"Hidden"_qs}, protectedWith),
        kExitSuccess)
        << protectedWith.errors();
    EXPECT_TRUE(exists("home/Volumes/Hidden.kobd"));
    EXPECT_TRUE(exists("home/Volumes/.details/Hidden.kobd.json"));
}

TEST_F(KobVolumeCommands, ARenameOrRemoveThatFailsLeavesBothFilesAndSaysWhy) {
    // Only the rename whose target ends in the details path fails. The test expects that this
    // still leaves both original files and no New.kobt, and that the message carries the system
    // error text.
    test_.files().failOn(Operation::Rename, ".details/New.kobt.json", std::errc::io_error);
    ScriptedConsole rename;
    EXPECT_EQ(run({u"rename"_qs, u"Away"_qs, u"New"_qs}, rename), kExitError);
    EXPECT_NE(rename.errors().find("nothing was changed"), std::string::npos) << rename.errors();
    EXPECT_NE(rename.errors().find(std::make_error_code(std::errc::io_error).message()),
              std::string::npos);
    EXPECT_TRUE(exists("home/Volumes/Away.kobt"));
    EXPECT_TRUE(exists("home/Volumes/.details/Away.kobt.json"));
    EXPECT_FALSE(exists("home/Volumes/New.kobt"));

    // The removal of the volume file fails with permission denied; the details file must survive
    // as well.
    test_.files().failOn(Operation::Remove, "Volumes/Away.kobt", std::errc::permission_denied);
    ScriptedConsole remove;
    EXPECT_EQ(run({u"remove"_qs, u"--yes"_qs, u"Away"_qs}, remove), kExitError);
    EXPECT_NE(remove.errors().find("nothing was removed"), std::string::npos) << remove.errors();
    EXPECT_TRUE(exists("home/Volumes/Away.kobt"));
    EXPECT_TRUE(exists("home/Volumes/.details/Away.kobt.json"));
}

TEST_F(KobVolumeCommands, RemoveAsksOnATerminalAndNeedsYesWithout) {
    // With terminal set the command asks, and the scripted "n" declines, giving an error exit.
    ScriptedConsole declined({u"n"_qs}, /*terminal=*/true);
    EXPECT_EQ(run({u"remove"_qs, u"Away"_qs}, declined), kExitError);
    EXPECT_NE(declined.errors().find("Remove the open volume \"Away\""), std::string::npos);
    EXPECT_TRUE(exists("home/Volumes/Away.kobt"));

    ScriptedConsole script;
    // Without a terminal there is no prompt, and the command refuses and points to --yes.
    EXPECT_EQ(run({u"remove"_qs, u"Away"_qs}, script), kExitError);
    EXPECT_NE(script.errors().find("--yes"), std::string::npos);
    EXPECT_TRUE(exists("home/Volumes/Away.kobt"));

    ScriptedConsole agreed({u"y"_qs}, /*terminal=*/true);
    EXPECT_EQ(run({u"remove"_qs, u"Away"_qs}, agreed), kExitSuccess) << agreed.errors();
    EXPECT_FALSE(exists("home/Volumes/Away.kobt"));
    EXPECT_FALSE(exists("home/Volumes/.details/Away.kobt.json"));

    ScriptedConsole yes;
    // -y is the short form, and the title is matched regardless of case.
    EXPECT_EQ(run({u"remove"_qs, u"-y"_qs, u"old"_qs}, yes), kExitSuccess) << yes.errors();
    EXPECT_FALSE(exists("home/Volumes/Old.kobt"));
}

TEST_F(KobVolumeCommands, ATitleOfBothKindsNeedsToBeNamedByKind) {
    // With the password, both an open and a protected volume named Secret are visible, so the bare
    // title is ambiguous.
    ASSERT_FALSE(catalog::writeVolume(u"Secret", catalog::VolumeKind::Open, "C:\\x\r\n"));
    ScriptedConsole both({u"master"_qs});
    EXPECT_EQ(run({u"remove"_qs, u"--yes"_qs, u"--password-stdin"_qs, u"Secret"_qs}, both),
              kExitError);
    EXPECT_NE(both.errors().find("--protected"), std::string::npos) << both.errors();
    ScriptedConsole chosen({u"master"_qs});
    EXPECT_EQ(
        run({u"remove"_qs, u"--yes"_qs, u"--password-stdin"_qs, u"--protected"_qs, u"Secret"_qs},
            chosen),
        kExitSuccess)
        << chosen.errors();
    // --protected selects only the .kobd file; the open one stays.
    EXPECT_FALSE(exists("home/Volumes/Secret.kobd"));
    EXPECT_TRUE(exists("home/Volumes/Secret.kobt"));
}

// --- search formats ----------------------------------------------------------

TEST_F(KobVolumeCommands, SearchLinesStayAsTheyWereAndNullEndsThemWithNul) {
    ScriptedConsole lines;
    // The match ignores case. Each hit prints the bracketed title in place of the drive letter,
    // sorted by title and then by catalogue order; Secret is not searched.
    ASSERT_EQ(run({u"search"_qs, u"fotos"_qs}, lines), kExitSuccess);
    const QByteArray expected =
        "[Away]:\\Fotos\\x.jpg\n[Old]:\\Fotos\\two\n[Stick, 1]:\\Fotos\\a \"b\", c.jpg\n";
    EXPECT_EQ(lines.outputBytes(), expected);
    ScriptedConsole explicitLines;
    ASSERT_EQ(run({u"search"_qs, u"--format"_qs, u"lines"_qs, u"fotos"_qs}, explicitLines),
              kExitSuccess);
    EXPECT_EQ(explicitLines.outputBytes(), expected);

    ScriptedConsole nul;
    // -0 ends each hit with NUL instead of a newline, and the path bytes pass through unchanged.
    ASSERT_EQ(run({u"search"_qs, u"-0"_qs, u"line"_qs}, nul), kExitSuccess);
    EXPECT_EQ(nul.outputBytes(), QByteArray("[Stick, 1]:\\line\xEF\x80\x8A"
                                            "break\\\xC3\xA9t\xC3\xA9.txt") +
                                     QByteArray(1, '\0'));

    // Both --null and -0 are refused with csv and json.
    for (const char16_t* format : {u"csv", u"json"}) {
        ScriptedConsole refused;
        EXPECT_EQ(
            run({u"search"_qs, u"--null"_qs, u"--format"_qs, QString::fromUtf16(format), u"x"_qs},
                refused),
            kExitError);
        EXPECT_NE(refused.errors().find("--null"), std::string::npos) << refused.errors();
    }
    ScriptedConsole unknown;
    EXPECT_EQ(run({u"search"_qs, u"--format"_qs, u"xml"_qs, u"x"_qs}, unknown), kExitError);
    EXPECT_NE(unknown.errors().find("lines, csv or json"), std::string::npos) << unknown.errors();
}

TEST_F(KobVolumeCommands, SearchCsvAndJsonCarryVolumePathAndPosixPath) {
    ScriptedConsole csv;
    // A single backslash matches every line of the three listed volumes.
    ASSERT_EQ(run({u"search"_qs, u"--format"_qs, u"csv"_qs, u"\\"_qs}, csv), kExitSuccess);
    const QByteArray newRoot = test_.posix("media/new");
    // Fields holding a comma, a quote or a newline are quoted, with inner quotes doubled, and rows
    // end in CRLF. posix_path is empty when the medium is absent or the volume has no details. For
    // Stick, 1, E: maps onto the current root, backslashes become slashes, and the private-use
    // character becomes a real newline, which is why that field gets quotes.
    EXPECT_EQ(csv.outputBytes(),
              "volume,path,posix_path\r\n"
              "Away,G:\\Fotos\\x.jpg,\r\n"
              "Old,D:\\one,\r\n"
              "Old,D:\\Fotos\\two,\r\n"
              "Old,D:\\three,\r\n"
              "\"Stick, 1\",\"E:\\Fotos\\a \"\"b\"\", c.jpg\",\"" +
                  newRoot +
                  "/Fotos/a \"\"b\"\", c.jpg\"\r\n"
                  "\"Stick, 1\",E:\\line\xEF\x80\x8A"
                  "break\\\xC3\xA9t\xC3\xA9.txt,\"" +
                  newRoot + "/line\nbreak/\xC3\xA9t\xC3\xA9.txt\"\r\n");

    ScriptedConsole json;
    // Empty search text matches every line.
    ASSERT_EQ(run({u"search"_qs, u"--format"_qs, u"json"_qs, u""_qs}, json), kExitSuccess);
    QJsonParseError error{};
    const QJsonArray array = QJsonDocument::fromJson(json.outputBytes(), &error).array();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.outputBytes().constData();
    ASSERT_EQ(array.size(), 6);  // every line of the three listed volumes
    EXPECT_EQ(array[0].toObject().value(u"volume").toString(), u"Away"_qs);
    EXPECT_EQ(array[0].toObject().value(u"path").toString(), u"G:\\Fotos\\x.jpg"_qs);
    EXPECT_TRUE(array[0].toObject().value(u"posix_path").isNull());  // not connected
    EXPECT_TRUE(array[1].toObject().value(u"posix_path").isNull());  // no details
    // JSON keeps the CSV order, so the last element is Stick, 1's second line.
    const QJsonObject stick = array[5].toObject();
    EXPECT_EQ(stick.value(u"volume").toString(), u"Stick, 1"_qs);
    EXPECT_EQ(stick.value(u"path").toString(), u"E:\\line\uF00Abreak\\\u00E9t\u00E9.txt"_qs);
    EXPECT_EQ(stick.value(u"posix_path").toString(),
              QString::fromUtf8(newRoot + "/line\nbreak/\xC3\xA9t\xC3\xA9.txt"));

    ScriptedConsole none;
    // With no match the exit code is kExitNotFound, but the output is still a valid JSON array.
    EXPECT_EQ(run({u"search"_qs, u"--format"_qs, u"json"_qs, u"nothing here"_qs}, none),
              kExitNotFound);
    EXPECT_TRUE(QJsonDocument::fromJson(none.outputBytes()).isArray());
}

TEST_F(KobVolumeCommands, SearchPosixPrintsPathsOnConnectedMedia) {
    ScriptedConsole posix;
    // Lines on a connected medium are printed as POSIX paths; the others keep the bracketed
    // catalogue form.
    ASSERT_EQ(run({u"search"_qs, u"--posix"_qs, u"-0"_qs, u"fotos"_qs}, posix), kExitSuccess);
    const QByteArray nul(1, '\0');
    EXPECT_EQ(posix.outputBytes(), "[Away]:\\Fotos\\x.jpg" + nul + "[Old]:\\Fotos\\two" + nul +
                                       test_.posix("media/new") + "/Fotos/a \"b\", c.jpg" + nul);
}

TEST_F(KobVolumeCommands, ASlashInTheSearchTextMatchesTheCataloguesBackslash) {
    ScriptedConsole slash;
    // The slash is matched as the catalogue's backslash, so only Old's \Fotos\two contains
    // "fotos\t".
    ASSERT_EQ(run({u"search"_qs, u"fotos/t"_qs}, slash), kExitSuccess);
    EXPECT_EQ(slash.outputBytes(), QByteArray("[Old]:\\Fotos\\two\n"));
    ScriptedConsole backslash;
    ASSERT_EQ(run({u"search"_qs, u"fotos\\t"_qs}, backslash), kExitSuccess);
    EXPECT_EQ(backslash.outputBytes(), slash.outputBytes());
}

}  // namespace
}  // namespace kob::tools
