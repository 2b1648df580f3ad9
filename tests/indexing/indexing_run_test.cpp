// The indexing run over a fake window: the Index Volume window's handlers
// without widgets, with the real Ferret control (registered by the build)
// over fixture drives.

#include "indexing/indexing_run.h"

#include <gtest/gtest.h>

#include <functional>

#include "catalog/volumes.h"
#include "indexing/indexing_fixture.h"
#include "indexing/pending_volume.h"
#include "platform/event_loop.h"
#include "support/scripted_message_boxes.h"
#include "support/test_system.h"

namespace kob::indexing {
namespace {

using kob::testing::kDriveDVolume;
using kob::testing::ScriptedMessageBoxes;
using kob::testing::TestSystem;

// The texts the run is expected to show, each compared whole against what the scripted boxes
// recorded: a drive that cannot be changed to, a title that names no volume, a volume written, and
// a drive with no medium.
const QString kChangeFailed = QStringLiteral(
    "Could not change to drive. Insure that the disk is in the drive and that the door is "
    "closed.");
const QString kWriteError = QStringLiteral("Error writing volume file.");
const QString kSuccess = QStringLiteral("The volume has been indexed successfully.");
const QString kNotReady = QStringLiteral("Please place a disk in the drive and close the door.");

// The window's state as plain values, and what the run asked of it.
class FakeIndexWindow final : public IndexWindow {
public:
    // Filling the drive box forgets the choice, so chosenDrive() answers nullopt until chooseDrive
    // runs or a test sets chosen again.
    void setDriveEntries(const QStringList& entries) override {
        drives = entries;
        chosen = -1;
    }
    int driveCount() const override { return static_cast<int>(drives.size()); }
    void chooseDrive(int index) override { chosen = index; }
    // -1 stands for no drive chosen; any other value goes to QStringList::at, so a test that sets
    // chosen must keep it inside drives.
    std::optional<QString> chosenDrive() const override {
        if (chosen < 0) {
            return std::nullopt;
        }
        return drives.at(chosen);
    }
    QString beginCaption() const override { return caption; }
    void setBeginCaption(const QString& text) override { caption = text; }
    void setBeginEnabled(bool enabled) override { beginEnabled = enabled; }
    QString namePattern() const override { return QStringLiteral("*.*"); }
    QStringList entries() const override { return list; }
    int entryCount() const override { return static_cast<int>(list.size()); }
    void showEntries(QStringList shown) override { list = std::move(shown); }
    void clearEntries() override { list.clear(); }
    void setTotalFiles(const QString& text) override { totalFiles = text; }
    void setFileCountCaption(const QString& text) override { fileCount = text; }
    void showWalkedFolder(const QString& folder) override { walkedFolders.append(folder); }
    void showListCaption(const QString& text) override { listCaption = text; }
    void startFolderTimer() override { folderTimerRunning = true; }
    void stopFolderTimer() override { folderTimerRunning = false; }
    void startClearTimer() override { clearTimerRunning = true; }
    void stopClearTimer() override { clearTimerRunning = false; }
    void setProgressMaximum(int maximum) override { progressMaximum = maximum; }
    void setProgress(int value) override { progress = value; }
    // Stands in for the modal title dialog. It counts each request, then runs the test's answer,
    // which leaves a path in PendingVolumePath; with no answer set it cancels, so the pass ends
    // without saving.
    void askVolumeTitle() override {
        ++titlesAsked;
        if (answerTitle) {
            answerTitle();
        } else {
            cancelPendingVolume();
        }
    }
    // Called where the run lets the window handle events; it runs onService only when a test has
    // set it.
    void serviceWindow() override {
        if (onService) {
            onService();
        }
    }
    void unload() override { ++unloads; }

    QStringList drives;
    int chosen = -1;
    QString caption;
    bool beginEnabled = false;
    QStringList list;
    QString totalFiles;
    QString fileCount;
    QStringList walkedFolders;
    QString listCaption;
    bool folderTimerRunning = false;
    bool clearTimerRunning = false;
    int progressMaximum = 0;
    // Starts at -1 so a test can tell progress never being set from progress set to 0.
    int progress = -1;
    int titlesAsked = 0;
    int unloads = 0;
    std::function<void()> answerTitle;  // as the save dialog would
    std::function<void()> onService;
};

class IndexingRunTest : public ::testing::Test {
protected:
    // The fixture registers the library and the drives before DriveWalk::forIndexWindow makes the
    // control. PendingVolumePath is cleared so an answer from an earlier test cannot leak in. The
    // run is built over the window and walk that are its neighbouring members.
    void SetUp() override {
        kob::testing::prepareIndexingFixture(test);
        PendingVolumePath.clear();
        // A failed creation stops the test with the outcome's message, since every test here needs
        // the walk.
        Reading<std::unique_ptr<DriveWalk>> created = DriveWalk::forIndexWindow();
        ASSERT_TRUE(created.succeeded()) << created.outcome.message.toStdString();
        walk = std::move(created.value);
        run = std::make_unique<IndexingRun>(window, *walk);
    }
    // Collects the text of every box shown so far, in order, so a test can compare the whole
    // sequence at once.
    QStringList texts() const {
        QStringList result;
        for (const auto& box : boxes.shown) {
            result << box.text;
        }
        return result;
    }
    // Reads a written volume by its file name from the test system's home/Volumes folder.
    QByteArray volume(const char* name) const {
        return test.readFile(QByteArray("home/Volumes/") + name);
    }

    TestSystem test;
    ScriptedMessageBoxes boxes;
    FakeIndexWindow window;
    std::unique_ptr<DriveWalk> walk;
    // Declared last, so it is destroyed before the window and walk it was given.
    std::unique_ptr<IndexingRun> run;
};

// load fills the box with c:, the labelled d: and e:, and picks index 1. A pass titled Games 1
// then writes Games 1.kobt holding kDriveDVolume. The counts are pinned as the run shows them: the
// total caption reads 4, while both the progress maximum and the count caption read 5 for the five
// files of D:.
TEST_F(IndexingRunTest, LoadChoosesTheSecondDriveAndAPassWritesItsVolume) {
    run->load();
    EXPECT_EQ(window.drives, (QStringList{u"c:"_qs, u"d: [BACKUP 3]"_qs, u"e:"_qs}));
    EXPECT_EQ(window.chosen, 1);
    EXPECT_TRUE(window.beginEnabled);
    EXPECT_EQ(window.caption, u"Begin");

    // The false argument asks for an open volume, which is named with .kobt.
    window.answerTitle = [] { choosePendingVolume(u"Games 1", false); };
    run->beginOrStop();
    EXPECT_EQ(volume("Games 1.kobt"), kDriveDVolume);
    EXPECT_EQ(texts(), QStringList{kSuccess});
    EXPECT_EQ(window.titlesAsked, 1);
    EXPECT_EQ(window.unloads, 1);
    EXPECT_EQ(window.totalFiles, u"4");
    EXPECT_EQ(window.progressMaximum, 5);
    EXPECT_EQ(window.progress, 0);
    EXPECT_FALSE(window.beginEnabled);  // the save sequence disabled it; the window closes

    // The folder timer's next tick, once the walk is over.
    run->folderTimerTick();
    EXPECT_EQ(window.listCaption, u"File List:");
    EXPECT_FALSE(window.folderTimerRunning);
    EXPECT_EQ(window.fileCount, u"Total Number Of File(s): 5");
}

TEST_F(IndexingRunTest, AFailedResetStepIsToldAndTheOthersStillRun) {
    run->load();
    // No drive chosen: choosing the drive fails and is told once; forgetting
    // the walk and starting at the control's drive's root still run, and the
    // button is put back to Begin.
    window.chosen = -1;
    // The caption is set to &Stop, as if a pass were walking, to show that reset still puts Begin
    // back after its first step fails.
    window.caption = u"&Stop"_qs;
    run->reset();
    EXPECT_EQ(texts(), QStringList{kChangeFailed});
    EXPECT_EQ(boxes.shown.front().title, u"Error!");
    EXPECT_EQ(window.caption, u"Begin");

    // With a drive chosen again, ReSet is silent and a pass indexes it.
    boxes.shown.clear();
    window.chosen = 1;
    run->reset();
    // The join puts any unexpected texts into the failure message.
    EXPECT_TRUE(boxes.shown.empty()) << texts().join(u'|').toStdString();
    window.answerTitle = [] { choosePendingVolume(u"Still D", false); };
    run->beginOrStop();
    EXPECT_EQ(volume("Still D.kobt"), kDriveDVolume);
}

TEST_F(IndexingRunTest, ADriveThatIsNotReadyIsToldAndTheBoxFilledAgain) {
    run->load();
    // After the not-ready box, the drive box is filled again and index 1 is chosen, as load does.
    window.chosen = 2;  // e:, no medium
    run->driveChosen();
    EXPECT_EQ(texts(), QStringList{kNotReady});
    EXPECT_EQ(window.chosen, 1);
}

TEST_F(IndexingRunTest, StopDuringTheWalkEndsBothRunsWithoutSaving) {
    // Ten extra folders make the walk yield often enough that the third yield still comes while it
    // runs.
    for (int folder = 0; folder < 10; ++folder) {
        test.writeFile("d/many/f" + QByteArray::number(folder) + "/file", "x");
    }
    run->load();
    int walkYields = 0;
    {
        // The hook runs at each yield of the walk, and a caption of &Stop marks a pass in
        // progress. At the third such yield it ticks the folder timer once, so exactly one walked
        // folder is shown. It then calls beginOrStop again, and that nested call acts as Stop.
        const platform::ScopedYieldHook hook([&] {
            if (window.caption == u"&Stop" && ++walkYields == 3) {
                run->folderTimerTick();  // the timer shows the folder being walked
                run->beginOrStop();      // the nested run: Stop
            }
        });
        run->beginOrStop();
    }
    // Stop ends with only the halt message. No title is asked and no volume is written. The list
    // is emptied and the clear timer is started, and haltAnswer and haltToggle are back at 0.
    EXPECT_EQ(texts(), QStringList{u"Indexing halted."_qs});
    EXPECT_EQ(window.walkedFolders.size(), 1);
    EXPECT_TRUE(window.walkedFolders.front().startsWith(u"D:\\"))
        << window.walkedFolders.front().toStdString();
    EXPECT_TRUE(window.list.isEmpty());
    EXPECT_TRUE(window.clearTimerRunning);
    EXPECT_EQ(window.caption, u"Begin");
    EXPECT_EQ(run->haltAnswer(), 0);
    EXPECT_EQ(run->haltToggle(), 0);
    EXPECT_EQ(window.titlesAsked, 0);
    EXPECT_TRUE(catalog::listVolumeFiles(catalog::kAllVolumesPattern).isEmpty());

    // The clear timer's tick stops that timer.
    run->clearTimerTick();
    EXPECT_FALSE(window.clearTimerRunning);
}

TEST_F(IndexingRunTest, ATitleThatNamesNoVolumeIsRefusedAndTheWindowStays) {
    run->load();
    // The answer goes around choosePendingVolume and leaves a path with a parent step. The run
    // must refuse it with kWriteError, keep the window loaded with its five entries and Begin
    // enabled, and write nothing.
    window.answerTitle = [] { PendingVolumePath = u"Volumes\\..\\x.kobt"_qs; };
    run->beginOrStop();
    EXPECT_EQ(texts(), QStringList{kWriteError});
    EXPECT_EQ(window.unloads, 0);
    EXPECT_EQ(window.list.size(), 5);
    EXPECT_TRUE(window.beginEnabled);
    EXPECT_TRUE(catalog::listVolumeFiles(catalog::kAllVolumesPattern).isEmpty());
}

TEST_F(IndexingRunTest, ClosingDuringTheWalkEndsTheHandlerSilently) {
    for (int folder = 0; folder < 10; ++folder) {
        test.writeFile("d/many/f" + QByteArray::number(folder) + "/file", "x");
    }
    run->load();
    int walkYields = 0;
    {
        const platform::ScopedYieldHook hook([&] {
            if (window.caption == u"&Stop" && ++walkYields == 3) {
                run->windowClosing();
            }
        });
        run->beginOrStop();
    }
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(window.titlesAsked, 0);
    EXPECT_EQ(window.unloads, 0);
    // With ten extra folders on D:, fewer than eight yields in all shows the walk did not go on to
    // its end after the close.
    EXPECT_LT(walkYields, 8);  // the walk ended at the next folder
}

}  // namespace
}  // namespace kob::indexing
