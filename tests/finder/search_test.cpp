// The recursive search: its order, its stops, its failures and its reuse of
// what it has read.

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

#include "finder/finder_model.h"
#include "finder/recursive_search.h"
#include "finder_fixture.h"
#include "platform/event_loop.h"
#include "platform/file_backend.h"
#include "platform/system.h"
#include "support/scripted_message_boxes.h"

namespace kob::finder {
namespace {

using kob::testing::Operation;
using kob::testing::ScriptedMessageBoxes;
using testing::FinderTest;

// The real files, with one folder standing where another filesystem is
// mounted: it and everything below it lie on another device. The listing
// tells the devices of folders, as for a filesystem that gives no kinds, or
// leaves them to status().
class MountedFolderBackend final : public platform::FileBackend {
public:
    // mountPoint is a POSIX path in the fixture tree; listingTellsDevices chooses how folder
    // listings get their device numbers, and readAhead is what servesAnyThread reports.
    MountedFolderBackend(QByteArray mountPoint, bool listingTellsDevices, bool readAhead)
        : mountPoint_(std::move(mountPoint)),
          listingTellsDevices_(listingTellsDevices),
          readAhead_(readAhead) {}

    // Keeps nothing between calls: safe on any thread when the test says so.
    bool servesAnyThread() const override { return readAhead_; }

    // Adds one to the device number of the mount point and of every path below it, so these paths
    // seem to lie on a device different from their parent's.
    std::error_code status(const QByteArray& path, platform::NodeStatus& out) const override {
        // The base call fills the status first, and the device is raised only when that call
        // succeeded.
        const std::error_code error = FileBackend::status(path, out);
        if (!error && isMounted(path)) {
            ++out.device;
        }
        return error;
    }
    std::error_code statusOfOpen(const platform::Descriptor& node, const QByteArray& path,
                                 platform::NodeStatus& out) const override {
        const std::error_code error = FileBackend::statusOfOpen(node, path, out);
        if (!error && isMounted(path)) {
            ++out.device;
        }
        return error;
    }
    std::error_code statusInFolder(const platform::Descriptor& folder, QByteArrayView name,
                                   const QByteArray& path,
                                   platform::NodeStatus& out) const override {
        const std::error_code error = FileBackend::statusInFolder(folder, name, path, out);
        if (!error && isMounted(path)) {
            ++out.device;
        }
        return error;
    }
    std::error_code readFolder(const QByteArray& path,
                               std::vector<platform::FolderEntry>& out) const override {
        // The entries are adjusted even when the base read reports an error, and that error is
        // then returned unchanged.
        const std::error_code error = FileBackend::readFolder(path, out);
        adjustDevices(path, out);
        return error;
    }
    std::error_code readOpenFolder(const platform::Descriptor& folder, const QByteArray& path,
                                   std::vector<platform::FolderEntry>& out) const override {
        const std::error_code error = FileBackend::readOpenFolder(folder, path, out);
        adjustDevices(path, out);
        return error;
    }

private:
    // With listingTellsDevices, each folder entry takes its device from this class's status(),
    // which has already raised it; every other entry is raised only if the base listing gave it a
    // device and the entry lies under the mount point, and an entry without a device stays without
    // one.
    void adjustDevices(const QByteArray& path, std::vector<platform::FolderEntry>& out) const {
        for (platform::FolderEntry& entry : out) {
            // Entry paths are joined with '/', because the backend works on POSIX paths.
            const QByteArray entryPath = path + '/' + QByteArray::fromStdString(entry.name);
            platform::NodeStatus entryStatus;
            if (listingTellsDevices_ && entry.type == platform::NodeType::Folder &&
                !status(entryPath, entryStatus)) {
                entry.device = entryStatus.device;
            } else if (entry.device && isMounted(entryPath)) {
                ++*entry.device;
            }
        }
    }

    bool isMounted(const QByteArray& path) const {
        // The prefix check needs the trailing '/', so that with a mount point of ".../c/b", a path
        // such as ".../c/bx" is not taken as lying under it.
        return path == mountPoint_ || path.startsWith(QByteArray(mountPoint_ + '/'));
    }

    QByteArray mountPoint_;
    bool listingTellsDevices_;
    bool readAhead_;
};

// The order the walk gives the standard tree from C:\.
const QStringList kStandardOrder{u"C:\\b\\sub\\s1.txt"_qs, u"C:\\b\\b1"_qs, u"C:\\A\\a1"_qs,
                                 u"C:\\r1.txt"_qs, u"C:\\R2.TXT"_qs};

// Adds to FinderTest a lazily built model, a recorder of every yield and a way to swap in a system
// where C:\b is a mount point.
class SearchTest : public FinderTest {
protected:
    // Walks from the folder, as the host does: reset, open the folder, search.
    void walk(const QString& folder, const QString& pattern = u"*.*"_qs) {
        // A walk starts from a reset; setting the folder afterwards puts the search on that
        // folder, and an empty string back from search means no failure was reported.
        ASSERT_EQ(resetSearch(model()), com::S_OK);
        ASSERT_EQ(model().folders().setPath(folder), com::S_OK);
        EXPECT_EQ(search(model(), pattern), QString());
    }
    // Runs action at the n-th yield (1 for the starting folder), counting all of them.
    void atYield(int n, std::function<void()> action) {
        // n is compared with the yields counter, which counts from the fixture's start and is not
        // reset by walk, so a test that walks twice must reset yields itself.
        yieldAction_ = n;
        action_ = std::move(action);
    }
    FinderModel& model() {
        // Built on first use, which lets a test set up its drives and files before the model
        // exists; every later call returns that same model.
        if (!model_) {
            model_.emplace();
        }
        return *model_;
    }

    // Puts drive C: over the test tree with C:\b standing where another
    // filesystem is mounted.
    void mountOverB(bool listingTellsDevices, bool readAhead) {
        auto source = std::make_unique<kob::testing::FakeSystemSource>();
        // The fake source maps drive C: onto the test's c folder and makes that folder the working
        // folder.
        source->environmentValues["KOB_DELV_DRIVES"] = "C=" + test.posix("c");
        source->workingFolder = test.posix("c");
        // The earlier scoped system is destroyed before the new one is created, so the two are
        // never alive together.
        mounted_.reset();
        mounted_.emplace(std::make_unique<platform::System>(
            std::move(source), std::make_unique<MountedFolderBackend>(
                                   test.posix("c/b"), listingTellsDevices, readAhead)));
    }

    // Records each message box shown during the test instead of showing it.
    ScriptedMessageBoxes boxes;
    int yields = 0;
    // The first yield records an empty string, because searchingInDir is not yet set when the
    // starting folder is entered.
    QStringList entered;  // SearchingInDir at each yield

private:
    std::optional<platform::ScopedSystem> mounted_;
    std::optional<FinderModel> model_;
    int yieldAction_ = 0;
    std::function<void()> action_;
    // Runs at every yield of the walk: it counts the yield, records the folder being searched and
    // runs the action on the yield that atYield chose.
    platform::ScopedYieldHook hook_{[this] {
        ++yields;
        entered.append(model().searchingInDir);
        // The action runs only on the yield whose count equals the chosen number, so it runs at
        // most once per walk.
        if (yields == yieldAction_ && action_) {
            action_();
        }
    }};
};

TEST_F(SearchTest, WalksDepthFirstLastSubfolderFirstAndFilesAfterEverythingBelow) {
    standardTree();
    walk(u"C:\\"_qs);
    EXPECT_EQ(model().results().entries(), kStandardOrder);
    // A walk that runs to its end leaves searchFlag at -1.
    EXPECT_EQ(model().searchFlag, -1);
    // One yield for the starting folder and one for each of the four folders entered below it.
    EXPECT_EQ(yields, 5);
    EXPECT_EQ(entered,
              (QStringList{QString(), u"C:\\C"_qs, u"C:\\b"_qs, u"C:\\b\\sub"_qs, u"C:\\A"_qs}));
    // Back where it started, with the pattern kept.
    EXPECT_EQ(model().folders().path(), u"C:\\");
    EXPECT_EQ(model().files().path(), u"C:\\");
    EXPECT_EQ(model().files().pattern(), u"*.*");
    EXPECT_TRUE(boxes.shown.empty());
}

// Entries below a folder other than the root are joined with a single backslash, never a doubled
// one.
TEST_F(SearchTest, AFolderBelowTheRootGivesEntriesWithOneBackslashEach) {
    standardTree();
    walk(u"C:\\b"_qs);
    EXPECT_EQ(model().results().entries(),
              (QStringList{u"C:\\b\\sub\\s1.txt"_qs, u"C:\\b\\b1"_qs}));
}

TEST_F(SearchTest, APatternChoosesFilesButTheWholeTreeIsStillWalked) {
    standardTree();
    walk(u"C:\\"_qs, u"*.txt"_qs);
    EXPECT_EQ(model().results().entries(),
              (QStringList{u"C:\\b\\sub\\s1.txt"_qs, u"C:\\r1.txt"_qs, u"C:\\R2.TXT"_qs}));
    EXPECT_EQ(model().files().pattern(), u"*.txt");
    model().results().clear();
    entered.clear();
    // A pattern that matches no file still enters all five folders.
    walk(u"C:\\"_qs, u"nothing.at.all"_qs);
    EXPECT_TRUE(model().results().entries().isEmpty());
    EXPECT_EQ(entered.size(), 5);
}

TEST_F(SearchTest, AnEmptyStartingFolderAddsNothingButSetsTheFlag) {
    // The folder helper creates an empty folder, so C:\empty has no files and no subfolders.
    folder("c/empty");
    walk(u"C:\\empty"_qs);
    EXPECT_TRUE(model().results().entries().isEmpty());
    // The flag is set to -1 even though the walk found nothing.
    EXPECT_EQ(model().searchFlag, -1);
}

TEST_F(SearchTest, ASecondSearchAppendsToTheFirst) {
    standardTree();
    walk(u"C:\\"_qs);
    // No reset comes between the two searches, so the second appends the same five entries to the
    // first five.
    EXPECT_EQ(search(model(), u"*.*"_qs), QString());
    EXPECT_EQ(model().results().entries(), kStandardOrder + kStandardOrder);
}

TEST_F(SearchTest, AHighlightedSubfolderIsOpenedInsteadOfSearched) {
    standardTree();
    ASSERT_EQ(resetSearch(model()), com::S_OK);
    // Index 0 of the folder list is C:\A, the subfolder listed first.
    ASSERT_EQ(model().folders().setListIndex(0), com::S_OK);  // C:\A
    // With a subfolder highlighted, search only opens it: no yield, no entry, and the flag stays
    // at 0.
    EXPECT_EQ(search(model(), u"*.*"_qs), QString());
    EXPECT_EQ(model().folders().path(), u"C:\\A");
    EXPECT_TRUE(model().results().entries().isEmpty());
    EXPECT_EQ(model().searchFlag, 0);
    EXPECT_EQ(yields, 0);
    // The second search starts in C:\A, which is now the current folder, and lists its one file.
    EXPECT_EQ(search(model(), u"*.*"_qs), QString());
    EXPECT_EQ(model().results().entries(), QStringList{u"C:\\A\\a1"_qs});
}

TEST_F(SearchTest, AStopEndsTheWalkAtTheNextFolderAndKeepsWhatWasFound) {
    standardTree();
    atYield(5, [this] { model().searchFlag = 0; });  // entering C:\A
    walk(u"C:\\"_qs);
    EXPECT_EQ(model().results().entries(),
              (QStringList{u"C:\\b\\sub\\s1.txt"_qs, u"C:\\b\\b1"_qs}));
    EXPECT_EQ(model().searchFlag, 0);
    // The count of five shows that the walk did enter C:\A before it stopped.
    EXPECT_EQ(yields, 5);
}

TEST_F(SearchTest, ResetSearchDuringTheWalkEmptiesTheListAndNothingMoreIsAdded) {
    standardTree();
    folder("c/elsewhere");
    // C: has its current folder moved away from the root, so the test can show that the reset
    // moves the lists to that folder.
    test.system().setCurrentFolderOf(u'C', u"C:\\elsewhere"_qs);
    // Resetting on entering C:\b\sub clears the list, and the walk adds nothing after that.
    atYield(4, [this] { ASSERT_EQ(resetSearch(model()), com::S_OK); });
    ASSERT_EQ(model().folders().setPath(u"C:\\"), com::S_OK);
    search(model(), u"*.*"_qs);
    EXPECT_TRUE(model().results().entries().isEmpty());
    EXPECT_EQ(model().searchFlag, 0);
    EXPECT_EQ(model().folders().path(), u"C:\\elsewhere");
    EXPECT_EQ(model().files().path(), u"C:\\elsewhere");
}

TEST_F(SearchTest, AnotherFlagValueStopsDescendingButListsFilesOnTheWayUp) {
    standardTree();
    atYield(4, [this] { model().searchFlag = 5; });  // entering C:\b\sub
    walk(u"C:\\"_qs);
    EXPECT_EQ(model().results().entries(), (QStringList{u"C:\\b\\sub\\s1.txt"_qs, u"C:\\b\\b1"_qs,
                                                        u"C:\\r1.txt"_qs, u"C:\\R2.TXT"_qs}));
    EXPECT_EQ(model().searchFlag, 5);
}

TEST_F(SearchTest, AnUnreadableSubfolderIsSkippedAndItsParentGoesOn) {
    standardTree();
    makeFiles({"c/b/a-first/f1", "c/b/z-last/f2"});
    // Reading C:\b\sub fails with permission denied, and the walk goes on to C:\b's other
    // subfolders without a message.
    test.files().failOn(Operation::ReadFolder, "/c/b/sub", std::errc::permission_denied);
    walk(u"C:\\"_qs);
    // z-last is entered before a-first, the same last-first order the standard tree shows.
    EXPECT_EQ(model().results().entries(),
              (QStringList{u"C:\\b\\z-last\\f2"_qs, u"C:\\b\\a-first\\f1"_qs, u"C:\\b\\b1"_qs,
                           u"C:\\A\\a1"_qs, u"C:\\r1.txt"_qs, u"C:\\R2.TXT"_qs}));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(model().folders().path(), u"C:\\");
}

TEST_F(SearchTest, ASubfolderThatGoesDuringTheWalkIsSkippedAndTheWalkGoesOn) {
    standardTree();
    // The second yield is C:\C, which comes before C:\A in the walk, so C:\A is removed from disk
    // before the walk gets there.
    atYield(2, [this] {  // entering C:\C, before C:\A is reached
        ASSERT_EQ(::unlink(test.posix("c/A/a1").constData()), 0);
        ASSERT_EQ(::rmdir(test.posix("c/A").constData()), 0);
    });
    walk(u"C:\\"_qs);
    EXPECT_EQ(model().results().entries(), (QStringList{u"C:\\b\\sub\\s1.txt"_qs, u"C:\\b\\b1"_qs,
                                                        u"C:\\r1.txt"_qs, u"C:\\R2.TXT"_qs}));
    // Only four yields: C:\A is not entered, and no message is shown for it.
    EXPECT_EQ(yields, 4);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SearchTest, AFolderWhereAnotherFilesystemIsMountedIsNeitherListedNorEntered) {
    // Every mix of the two backend options is tried; the backend is replaced on each round, and
    // each walk starts with a reset.
    for (const bool listingTellsDevices : {false, true}) {
        for (const bool readAhead : {false, true}) {
            SCOPED_TRACE(::testing::Message() << listingTellsDevices << readAhead);
            standardTree();
            mountOverB(listingTellsDevices, readAhead);
            // yields is set back to zero by hand, because the counter is not reset between rounds.
            yields = 0;
            walk(u"C:\\"_qs);
            EXPECT_EQ(model().results().entries(),
                      (QStringList{u"C:\\A\\a1"_qs, u"C:\\r1.txt"_qs, u"C:\\R2.TXT"_qs}));
            EXPECT_EQ(yields, 3);                         // C:\b was never entered
            // C:\b is left out of the folder list as well as out of the walk.
            EXPECT_EQ(model().folders().listCount(), 2);  // C:\A and C:\C
        }
    }
}

TEST_F(SearchTest, ASymbolicLinkToAFolderIsAFileAndIsNotFollowed) {
    standardTree();
    // The link in C:\b points at C:\A and is listed as a file in C:\b; C:\A's file still appears
    // only once.
    ASSERT_EQ(::symlink(test.posix("c/A").constData(), test.posix("c/b/link").constData()), 0);
    walk(u"C:\\"_qs);
    EXPECT_EQ(model().results().entries(),
              (QStringList{u"C:\\b\\sub\\s1.txt"_qs, u"C:\\b\\b1"_qs, u"C:\\b\\link"_qs,
                           u"C:\\A\\a1"_qs, u"C:\\r1.txt"_qs, u"C:\\R2.TXT"_qs}));
}

TEST_F(SearchTest, AFullResultListAbandonsTheWalkWithOneMessage) {
    standardTree();
    // A limit of two makes the result list full after the second entry, so the next entry the walk
    // tries to add fails.
    model().results().setLimit(2);
    walk(u"C:\\"_qs);
    EXPECT_EQ(model().results().entries(),
              (QStringList{u"C:\\b\\sub\\s1.txt"_qs, u"C:\\b\\b1"_qs}));
    ASSERT_EQ(boxes.shown.size(), 1U);
    EXPECT_EQ(boxes.shown[0].text, u"Out of Memory! Abandoning search...");
    EXPECT_EQ(boxes.shown[0].title, u"Ferret");
    EXPECT_EQ(boxes.shown[0].icon, platform::MessageBoxIcon::Critical);
    // The flag is -1 even though the walk was given up, the same value a finished walk leaves.
    EXPECT_EQ(model().searchFlag, -1);
    EXPECT_EQ(yields, 5);  // C:\A was entered; the walk ended there
}

TEST_F(SearchTest, AStartingFolderThatVanishedShowsTheDiskMessage) {
    standardTree();
    // The folder is set while it still exists and is removed before the search, so the search
    // meets a starting folder that is gone.
    ASSERT_EQ(model().folders().setPath(u"C:\\C"), com::S_OK);
    ASSERT_EQ(::rmdir(test.posix("c/C").constData()), 0);
    // search still returns an empty string; the failure appears only as the message box.
    EXPECT_EQ(search(model(), u"*.*"_qs), QString());
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown[0].text,
              u"Please make sure the disk is in the drive and close the door.");
    EXPECT_EQ(boxes.shown[0].title, u"Error");
    EXPECT_TRUE(model().results().entries().isEmpty());
}

TEST_F(SearchTest, EachWalkReadsEveryFolderOnceAndNoWalkReusesAnEarlierOne) {
    for (int index = 0; index < 200; ++index) {
        // Makes 200 subfolders under C:\many, each holding one file.
        makeFiles({QByteArray("c/many/f" + QByteArray::number(index) + "/file").constData()});
    }
    ASSERT_EQ(model().folders().setPath(u"C:\\many"), com::S_OK);
    // Disk reads are counted from here, so reads made while the folder was being set are not
    // included.
    const long before = model().reader().diskReads();
    search(model(), u"*.*"_qs);
    EXPECT_EQ(model().results().listCount(), 200);
    // 201 folders, read once each: the pattern's refresh reads the start,
    // and the file list's return to it at the end reuses that.
    EXPECT_EQ(model().reader().diskReads() - before, 201);

    // The next walk sees what changed since: a drive walked again and again
    // until a file appears.
    makeFiles({"c/many/f7/new"});
    // The results are cleared, and the folder is set again, so the second walk starts from the
    // same place.
    model().results().clear();
    ASSERT_EQ(model().folders().setPath(u"C:\\many"), com::S_OK);
    search(model(), u"*.*"_qs);
    // The 201st entry is the file added since the first walk, which shows that the second walk
    // read the folders again instead of using what the first walk had read.
    EXPECT_EQ(model().results().listCount(), 201);
    EXPECT_TRUE(model().results().entries().contains(u"C:\\many\\f7\\new"_qs));
}

TEST_F(SearchTest, ResetSearchPutsTheListsOnTheCurrentFolderAndItsDrive) {
    standardTree();
    makeFiles({"d/x"});
    // The drive is moved to D: first, so the reset has to bring it back.
    ASSERT_EQ(model().drives().setDrive(u"d"), com::S_OK);
    model().results().append(u"left over"_qs);
    model().searchFlag = -1;
    model().searchingInDir = u"C:\\b"_qs;
    ASSERT_EQ(model().files().setPattern(u"*.txt"_qs), com::S_OK);
    // The reset clears the results and the flag and puts the drive and folder lists on C: and its
    // current folder, which is the root here.
    ASSERT_EQ(resetSearch(model()), com::S_OK);
    EXPECT_EQ(model().results().listCount(), 0);
    EXPECT_EQ(model().searchFlag, 0);
    EXPECT_EQ(model().folders().path(), u"C:\\");
    EXPECT_EQ(model().files().path(), u"C:\\");
    QString drive;
    ASSERT_EQ(model().drives().drive(drive), com::S_OK);
    EXPECT_EQ(drive, u"c:");
    EXPECT_EQ(model().searchingInDir, u"C:\\b");  // neither of these changes
    EXPECT_EQ(model().files().pattern(), u"*.txt");
}

}  // namespace
}  // namespace kob::finder
