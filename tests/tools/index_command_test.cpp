// "kob drives" and "kob index", run in process against the Ferret library
// the build registered, on fixture drives.

#include "tools/index_command.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <deque>
#include <sstream>

#include "catalog/volume_details.h"
#include "catalog/volumes.h"
#include "indexing/indexing_fixture.h"
#include "support/test_system.h"
#include "tools/drives_command.h"
#include "tools/kob_command.h"

namespace kob::tools {
namespace {

using kob::testing::Operation;
using kob::testing::TestSystem;

// A console without a terminal or input: secrets and lines read as absent, and all writes are kept
// in two string streams for assertions.
class CapturedConsole final : public Console {
public:
    std::ostream& out() override { return out_; }
    std::ostream& err() override { return err_; }
    bool inputIsTerminal() const override { return false; }
    std::optional<QString> readSecret(const QString&) override { return std::nullopt; }
    std::optional<QString> readLine() override { return std::nullopt; }

    std::string output() const { return out_.str(); }
    std::string errors() const { return err_.str(); }

private:
    std::ostringstream out_;
    std::ostringstream err_;
};

// SetUp registers the Ferret control and the fixture drives in each test's fresh tree. index()
// reuses one console across calls, so tests that run several commands use a fresh CapturedConsole
// to see a single run's output.
class IndexCommandTest : public ::testing::Test {
protected:
    void SetUp() override { kob::testing::registerFerretAndDrives(test); }
    int index(const QStringList& arguments) { return runIndexCommand(arguments, console); }
    // Throws through TestSystem::readFile when the volume file is missing.
    QByteArray volume(const char* name) const {
        return test.readFile(QByteArray("home/Volumes/") + name);
    }
    bool volumeExists(const char* name) const {
        return QFile::exists(QFile::decodeName(test.posix(QByteArray("home/Volumes/") + name)));
    }
    void fillDriveD() const { kob::testing::fillDriveD(test); }

    TestSystem test;
    CapturedConsole console;
};

using kob::testing::kDriveDVolume;

// Checks the exact listing of the registered drives, one per line with D's label, and that any
// extra argument is refused.
TEST_F(IndexCommandTest, DrivesListsTheControlsEntries) {
    ASSERT_EQ(runDrivesCommand({}, console), kExitSuccess) << console.errors();
    EXPECT_EQ(console.output(), "c:\nd: [BACKUP 3]\ne:\n");
    EXPECT_EQ(runDrivesCommand({u"extra"_qs}, console), kExitError);
}

TEST_F(IndexCommandTest, WritesTheVolumeOfADriveInTheWalksOrder) {
    fillDriveD();
    // The same drive is given as a letter, as a letter with a colon, and as the drives listing
    // prints it. --overwrite lets each later run replace the volume the first run wrote.
    for (const char16_t* drive : {u"d", u"D:", u"d: [BACKUP 3]"}) {
        CapturedConsole fresh;
        ASSERT_EQ(
            runIndexCommand({u"--overwrite"_qs, QString::fromUtf16(drive), u"Backup 3"_qs}, fresh),
            kExitSuccess)
            << fresh.errors();
        EXPECT_EQ(volume("Backup 3.kobt"), kDriveDVolume);
        EXPECT_NE(fresh.output().find("The volume has been indexed successfully.\n5 entries"),
                  std::string::npos)
            << fresh.output();
    }
}

TEST_F(IndexCommandTest, AProtectedVolumeIsHiddenUnderItsOwnExtension) {
    fillDriveD();
    // A protected volume takes the .kobd extension and is marked hidden, and no .kobt copy is
    // written.
    ASSERT_EQ(index({u"--protected"_qs, u"d"_qs, u"Secret"_qs}), kExitSuccess) << console.errors();
    EXPECT_EQ(volume("Secret.kobd"), kDriveDVolume);
    EXPECT_FALSE(volumeExists("Secret.kobt"));
    EXPECT_TRUE(kob::testing::isHiddenFile(
        catalog::volumeFilePath(u"Secret", catalog::VolumeKind::Protected)));
}

TEST_F(IndexCommandTest, TheDetailsOfTheDriveGoBesideTheVolume) {
    fillDriveD();
    ASSERT_EQ(index({u"d"_qs, u"Backup 3"_qs}), kExitSuccess) << console.errors();
    const auto details = catalog::readVolumeDetails(u"Backup 3.kobt");
    ASSERT_TRUE(details);
    EXPECT_EQ(details->label, u"BACKUP 3"_qs);
    EXPECT_EQ(details->driveLetter, u'D');
    // Five entries, matching the count that the indexing success message reports for drive D.
    EXPECT_EQ(details->entryCount, 5);
    EXPECT_EQ(details->programVersion, catalog::programVersion());

    // Details that cannot be written are told; the volume is written all the same.
    test.files().failOn(kob::testing::Operation::Create, "/.details/", std::errc::io_error);
    CapturedConsole again;
    ASSERT_EQ(runIndexCommand({u"--overwrite"_qs, u"d"_qs, u"Backup 3"_qs}, again), kExitSuccess);
    EXPECT_NE(again.errors().find("details"), std::string::npos) << again.errors();
    EXPECT_EQ(volume("Backup 3.kobt"), kDriveDVolume);
}

TEST_F(IndexCommandTest, ReplacesAVolumeOnlyWithOverwrite) {
    fillDriveD();
    // An existing volume with different contents shows whether it was replaced.
    test.writeFile("home/Volumes/Backup.kobt", "C:\\old\r\n");
    EXPECT_EQ(index({u"d"_qs, u"Backup"_qs}), kExitError);
    EXPECT_NE(console.errors().find("--overwrite"), std::string::npos);
    EXPECT_EQ(volume("Backup.kobt"), "C:\\old\r\n");
    EXPECT_EQ(index({u"--overwrite"_qs, u"d"_qs, u"Backup"_qs}), kExitSuccess);
    EXPECT_EQ(volume("Backup.kobt"), kDriveDVolume);
}

TEST_F(IndexCommandTest, RefusesBadTitlesAndDrivesBeforeWalking) {
    fillDriveD();
    struct Case {
        QStringList arguments;
        const char* message;
    };
    // Refused titles: empty, or containing a slash, question mark, quote or tab. Refused drives: q
    // names no drive, e: has no medium, dd is no drive name. A single argument is too few.
    const Case cases[] = {
        {{u"d"_qs, QString()}, "cannot name a volume"},
        {{u"d"_qs, u"a/b"_qs}, "cannot name a volume"},
        {{u"d"_qs, u"what?"_qs}, "cannot name a volume"},
        {{u"d"_qs, u"say \"hi\""_qs}, "cannot name a volume"},
        {{u"d"_qs, u"tab\there"_qs}, "cannot name a volume"},
        {{u"q"_qs, u"Nowhere"_qs}, "kob: no drive Q:; kob drives lists c:, d:, e:"},
        {{u"e:"_qs, u"No medium"_qs}, "Please place a disk in the drive and close the door."},
        {{u"dd"_qs, u"Title"_qs}, "names no drive"},
        {{u"d"_qs}, "takes a drive and a title"},
    };
    for (const Case& c : cases) {
        CapturedConsole fresh;
        EXPECT_EQ(runIndexCommand(c.arguments, fresh), kExitError)
            << c.arguments.join(u' ').toStdString();
        EXPECT_NE(fresh.errors().find(c.message), std::string::npos) << fresh.errors();
    }
    // An empty home/Volumes proves every refusal came before anything was written.
    EXPECT_EQ(QDir(QFile::decodeName(test.posix("home/Volumes"))).entryList(QDir::Files),
              QStringList());
}

TEST_F(IndexCommandTest, ADriveWithoutFilesWritesNothing) {
    QDir().mkpath(QFile::decodeName(test.posix("d/empty/folder")));
    // A drive with only empty folders ends in kExitNotFound, not kExitError, and leaves no volume
    // behind.
    EXPECT_EQ(index({u"d"_qs, u"Empty"_qs}), kExitNotFound);
    EXPECT_NE(console.errors().find("no files"), std::string::npos);
    EXPECT_FALSE(volumeExists("Empty.kobt"));
}

// The walk reading folders ahead on a second thread writes the very same
// volume as the walk alone.
TEST_F(IndexCommandTest, ReadingFoldersAheadWritesTheSameVolume) {
    fillDriveD();
    // Adds 60 folders, f0 to f59, each with one empty file, so the walk has many folders to read
    // ahead.
    for (int folder = 0; folder < 60; ++folder) {
        test.writeFile("d/Many/f" + QByteArray::number(folder) + "/x.txt", QByteArray());
    }
    // With anyThread off, the walk reads alone; with it on, servesAnyThread allows several
    // threads, since no beforeFolderRead hook is set.
    test.files().anyThread = false;
    ASSERT_EQ(index({u"--overwrite"_qs, u"d"_qs, u"Alone"_qs}), kExitSuccess) << console.errors();
    test.files().anyThread = true;
    ASSERT_EQ(index({u"--overwrite"_qs, u"d"_qs, u"Ahead"_qs}), kExitSuccess) << console.errors();
    EXPECT_EQ(volume("Ahead.kobt"), volume("Alone.kobt"));
    EXPECT_TRUE(volume("Ahead.kobt").contains("D:\\Many\\f59\\x.txt"));
}

TEST_F(IndexCommandTest, UnreadableFoldersAreLeftOutAndTheRestIsIndexed) {
    fillDriveD();
    // The fault matches every path containing /d/DOCS, so that folder and everything below it is
    // left out. The expected volume lists the remaining entries in walk order with CR LF line
    // ends.
    test.files().failOn(Operation::ReadFolder, "/d/DOCS", std::errc::permission_denied);
    ASSERT_EQ(index({u"d"_qs, u"Partial"_qs}), kExitSuccess) << console.errors();
    EXPECT_EQ(volume("Partial.kobt"), "D:\\Games\\x.sav\r\nD:\\.hidden\r\nD:\\SETUP.EXE\r\n");
}

TEST_F(IndexCommandTest, ADriveWhoseRootCannotBeReadWritesNothing) {
    fillDriveD();
    // The path part is the drive folder itself, which every folder below it also contains, so no
    // folder of the drive can be listed.
    test.files().failOn(Operation::ReadFolder, test.posix("d"), std::errc::io_error);
    EXPECT_EQ(index({u"d"_qs, u"Broken"_qs}), kExitError);
    EXPECT_FALSE(volumeExists("Broken.kobt"));
}

TEST_F(IndexCommandTest, AnUnregisteredControlIsToldPlainly) {
    // KOB_DELV_REGISTRY points at a registry path that was never created, and the error must name
    // the control.
    test.source().environmentValues["KOB_DELV_REGISTRY"] = test.posix("empty-registry");
    fillDriveD();
    EXPECT_EQ(index({u"d"_qs, u"Backup"_qs}), kExitError);
    EXPECT_NE(console.errors().find("Project1.Ferret"), std::string::npos) << console.errors();
}

// A disk that is full, or a folder that refuses writing, is told as such:
// the catalogue exists, so there is no hint to create it.
TEST_F(IndexCommandTest, AFailedWriteSaysWhyInPosixPaths) {
    fillDriveD();
    struct Case {
        std::errc error;
        const char* told;
    };
    for (const Case& c : {Case{std::errc::no_space_on_device, "No space left on device"},
                          Case{std::errc::permission_denied, "Permission denied"}}) {
        // Clearing first matters: the earlier case's fault, matched first, would otherwise keep
        // giving its own error.
        test.files().clearFaults();
        test.files().failOn(Operation::Create, "/home/Volumes/", c.error);
        CapturedConsole fresh;
        EXPECT_EQ(runIndexCommand({u"d"_qs, u"Full"_qs}, fresh), kExitError);
        // The expected line holds the volume's full POSIX path and the system's error text.
        const std::string expected = "kob: cannot write " +
                                     test.posix("home/Volumes/Full.kobt").toStdString() + ": " +
                                     c.told + ".\n";
        EXPECT_NE(fresh.errors().find(expected), std::string::npos) << fresh.errors();
        EXPECT_EQ(fresh.errors().find("does the catalogue exist?"), std::string::npos);
    }
    // A missing catalogue folder is found out before the walk.
    test.files().clearFaults();
    // After home/Volumes is removed, the error stream must hold exactly this one line.
    QDir(QFile::decodeName(test.posix("home/Volumes"))).removeRecursively();
    CapturedConsole missing;
    EXPECT_EQ(runIndexCommand({u"d"_qs, u"Full"_qs}, missing), kExitError);
    EXPECT_EQ(missing.errors(),
              "kob: no catalogue in " + test.posix("home").toStdString() + "; run \"kob init\"\n");
}

// A drive named by a symbolic link to its folder is that folder, resolved once
// when the drive table is built.
TEST_F(IndexCommandTest, ADriveNamedByASymbolicLinkIsItsFolder) {
    fillDriveD();
    ASSERT_TRUE(QFile::link(QFile::decodeName(test.posix("d")),
                            QFile::decodeName(test.posix("link-to-d"))));
    // D now names the link, with the label BACKUP 3 after the '|'.
    test.setDrives("C=" + test.posix("c") + ";D=" + test.posix("link-to-d") + "|BACKUP 3");
    ASSERT_EQ(index({u"d"_qs, u"Linked"_qs}), kExitSuccess) << console.errors();
    EXPECT_EQ(volume("Linked.kobt"), kDriveDVolume);
}

TEST_F(IndexCommandTest, TheKobToolRoutesBothCommands) {
    fillDriveD();
    // Both commands share one console, so only the exit codes and the written volume are checked.
    ASSERT_EQ(runKobCommand({u"drives"_qs}, console), kExitSuccess) << console.errors();
    ASSERT_EQ(runKobCommand({u"index"_qs, u"d"_qs, u"Routed"_qs}, console), kExitSuccess)
        << console.errors();
    EXPECT_EQ(volume("Routed.kobt"), kDriveDVolume);
}

}  // namespace
}  // namespace kob::tools
