// The Index Volume window and the save dialog, driven as a user would, with
// the real Ferret control (registered by the build) over fixture drives.

#include "indexing/index_volume_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "catalog/volume_details.h"
#include "catalog/volumes.h"
#include "finder/ferret_identity.h"
#include "indexing/indexing_fixture.h"
#include "indexing/pending_volume.h"
#include "indexing/save_dialog.h"
#include "platform/event_loop.h"
#include "platform/locations.h"
#include "support/modal_script.h"
#include "support/scripted_message_boxes.h"
#include "support/test_system.h"

namespace kob::indexing {
namespace {

using kob::testing::control;
using kob::testing::kDriveDVolume;
using kob::testing::ModalScript;
using kob::testing::ScriptedMessageBoxes;
using kob::testing::TestSystem;

const QString kNotReady = QStringLiteral("Please place a disk in the drive and close the door.");
const QString kWriteError = QStringLiteral("Error writing volume file.");
const QString kSuccess = QStringLiteral("The volume has been indexed successfully.");

// What a user does in the save dialog.
void answerSaveDialog(SaveDialog& dialog, const QString& title, bool passwordProtected = false) {
    // keyClicks types the title key by key, so the title field's filter applies to it; setText, as
    // used further down, skips that filter.
    QTest::keyClicks(control<QLineEdit>(dialog, "Text1"), title);
    control<QCheckBox>(dialog, "Check1")->setChecked(passwordProtected);
    control<QPushButton>(dialog, "Command1")->click();
}

class IndexVolumeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // PendingVolumePath is a global, so it is cleared here to keep one test's title from
        // reaching the next.
        kob::testing::prepareIndexingFixture(test);
        PendingVolumePath.clear();
    }

    void open() {
        // create reports failure through the Reading's outcome, and its message is printed when
        // the assertion fails.
        Reading<std::unique_ptr<IndexVolumeWindow>> created = IndexVolumeWindow::create(nullptr);
        ASSERT_TRUE(created.succeeded()) << created.outcome.message.toStdString();
        window = std::move(created.value);
    }
    QPushButton& begin() { return *control<QPushButton>(*window, "CmdSearch"); }
    QComboBox& driveBox() { return *control<QComboBox>(*window, "Combo1"); }
    QByteArray volume(const char* name) const {
        // Reads a file from the Volumes folder under the fixture's home folder.
        return test.readFile(QByteArray("home/Volumes/") + name);
    }
    bool volumeExists(const char* name) const {
        return QFile::exists(QFile::decodeName(test.posix(QByteArray("home/Volumes/") + name)));
    }
    QStringList texts() const {
        // Collects the text of each message box in the order it was shown.
        QStringList result;
        for (const auto& box : boxes.shown) {
            result << box.text;
        }
        return result;
    }
    // Lets the timers tick until the first tick after the walk has put the
    // count back.
    void settle() {
        // Twenty waits of 5 ms each, about 100 ms in all, give the window's timers time to run.
        for (int round = 0; round < 20; ++round) {
            QTest::qWait(5);
        }
    }

    TestSystem test;
    ScriptedMessageBoxes boxes;
    ModalScript script;
    std::unique_ptr<IndexVolumeWindow> window;
};

TEST_F(IndexVolumeWindowTest, OpensOnTheSecondDriveAndIdle) {
    open();
    settle();
    QStringList entries;
    for (int index = 0; index < driveBox().count(); ++index) {
        entries << driveBox().itemText(index);
    }
    // Only d: shows its label beside the letter.
    EXPECT_EQ(entries, (QStringList{u"c:"_qs, u"d: [BACKUP 3]"_qs, u"e:"_qs}));
    // The window opens on the second entry, d:.
    EXPECT_EQ(driveBox().currentIndex(), 1);
    EXPECT_EQ(control<QLabel>(*window, "lblpath")->text(), u"File List:");
    EXPECT_EQ(control<QLabel>(*window, "Label4")->text(), u"Total Number Of File(s): 0");
    EXPECT_EQ(begin().text(), u"Begin");
    EXPECT_TRUE(begin().isEnabled());
    EXPECT_TRUE(boxes.shown.empty()) << texts().join(u'|').toStdString();
}

TEST_F(IndexVolumeWindowTest, APassSavesTheDriveAsAVolumeAndCloses) {
    open();
    window->show();
    script.then<SaveDialog>([](SaveDialog& dialog) { answerSaveDialog(dialog, u"Games 1"_qs); });
    begin().click();
    // kDriveDVolume is the text the fixture expects a pass over D: to write.
    EXPECT_EQ(volume("Games 1.kobt"), kDriveDVolume);
    EXPECT_EQ(texts(), QStringList{kSuccess});
    EXPECT_EQ(boxes.shown.front().title, u"Success");
    // The pending path is relative to home and uses backslashes.
    EXPECT_EQ(PendingVolumePath, u"Volumes\\Games 1.kobt");
    EXPECT_EQ(window->listEntries().size(), 5);
    // The label shows one less than the list holds: 5 entries, 4 here, just as 40,000 entries give
    // 39999 further down.
    EXPECT_EQ(control<QLabel>(*window, "lblTotalFiles")->text(), u"4");
    // After the save the bar is back at 0, while its maximum still holds the five entries.
    EXPECT_EQ(control<QProgressBar>(*window, "ProgressBar1")->value(), 0);
    EXPECT_EQ(control<QProgressBar>(*window, "ProgressBar1")->maximum(), 5);
    EXPECT_FALSE(window->isVisible());
    // A successful save closes the window with the Accepted result.
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(script.pending(), 0U);
}

TEST_F(IndexVolumeWindowTest, AProtectedVolumeIsWrittenHidden) {
    open();
    script.then<SaveDialog>(
        [](SaveDialog& dialog) { answerSaveDialog(dialog, u"Secret"_qs, true); });
    window->beginOrStop();
    EXPECT_EQ(volume("Secret.kobd"), kDriveDVolume);
    // A protected volume is written only under the .kobd name; no .kobt file of that title is
    // made.
    EXPECT_FALSE(volumeExists("Secret.kobt"));
    EXPECT_TRUE(kob::testing::isHiddenFile(
        catalog::volumeFilePath(u"Secret", catalog::VolumeKind::Protected)));
}

TEST_F(IndexVolumeWindowTest, TheDetailsOfTheWalkedDriveGoBesideTheVolume) {
    // The test runs twice, once for a plain volume and once for a protected one, with a new window
    // each time.
    for (const bool passwordProtected : {false, true}) {
        open();
        script.then<SaveDialog>([passwordProtected](SaveDialog& dialog) {
            answerSaveDialog(dialog, u"Detailed"_qs, passwordProtected);
        });
        // The lower bound is one second in the past, so a clock with one-second steps still passes
        // the check.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        window->beginOrStop();
        const QString file = passwordProtected ? u"Detailed.kobd"_qs : u"Detailed.kobt"_qs;
        const auto details = catalog::readVolumeDetails(file);
        ASSERT_TRUE(details) << file.toStdString();
        EXPECT_EQ(details->label, u"BACKUP 3"_qs);
        EXPECT_EQ(details->driveLetter, u'D');
        EXPECT_EQ(details->mountPoint, QString::fromUtf8(test.posix("d")));
        EXPECT_EQ(details->entryCount, 5);
        EXPECT_GE(details->indexedAt, before);
        // The details file is hidden exactly when the volume is protected.
        EXPECT_EQ(kob::testing::isHiddenFile(catalog::detailsFilePath(file)), passwordProtected);
        // The message and the volume are those of a window without details.
        EXPECT_EQ(texts().back(), kSuccess);
        EXPECT_EQ(volume(file.toUtf8().constData()), kDriveDVolume);
    }
}

TEST_F(IndexVolumeWindowTest, DetailsThatCannotBeWrittenLeaveTheVolumeWhole) {
    // Any file created under a .details folder fails with a full disk, while the volume itself can
    // still be written.
    test.files().failOn(kob::testing::Operation::Create, "/.details/",
                        std::errc::no_space_on_device);
    open();
    script.then<SaveDialog>([](SaveDialog& dialog) { answerSaveDialog(dialog, u"V"_qs); });
    window->beginOrStop();
    EXPECT_EQ(volume("V.kobt"), kDriveDVolume);
    // A failure to write the details adds no message to the success message.
    EXPECT_EQ(texts(), QStringList{kSuccess});
    EXPECT_FALSE(catalog::readVolumeDetails(u"V.kobt"));
}

TEST_F(IndexVolumeWindowTest, CancelWritesNothingAndClosesTheWindow) {
    // Cancel, and a close by the window manager, which counts as Cancel even
    // after an earlier OK left a title behind.
    for (const bool byWindowManager : {false, true}) {
        SCOPED_TRACE(byWindowManager);
        // A title left over from an earlier OK is put in place first, so the test shows that
        // Cancel clears it.
        PendingVolumePath = u"Volumes\\Earlier.kobt"_qs;
        open();
        window->show();
        script.then<SaveDialog>([byWindowManager](SaveDialog& dialog) {
            QTest::keyClicks(control<QLineEdit>(dialog, "Text1"), u"Never"_qs);
            if (byWindowManager) {
                // A close by the window manager takes the same path as the Cancel button.
                dialog.close();
            } else {
                control<QPushButton>(dialog, "Command2")->click();
            }
        });
        window->beginOrStop();
        // Cancel leaves no pending title, writes no volume, shows no message and closes the
        // window.
        EXPECT_TRUE(PendingVolumePath.isEmpty());
        EXPECT_TRUE(catalog::listVolumeFiles(catalog::kAllVolumesPattern).isEmpty());
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_FALSE(window->isVisible());
    }
}

TEST_F(IndexVolumeWindowTest, ADriveOfFortyThousandFilesIsSavedWhole) {
    // More entries than a 16-bit count holds.
    test.setDrives("C=" + test.posix("c") + ";F=" + test.posix("big"));
    QByteArray expected;
    // Folders F39 down to F00 are created so that the expected text follows the walk's last-first
    // order of folders, with each folder's files in ascending order.
    for (int folder = 39; folder >= 0; --folder) {
        const QByteArray name = "F" + QByteArray::number(folder).rightJustified(2, '0');
        for (int file = 0; file < 1000; ++file) {
            const QByteArray leaf = "f" + QByteArray::number(file).rightJustified(4, '0');
            test.writeFile("big/" + name + "/" + leaf, "");
            // Each entry in the volume is a drive path ending in CR LF.
            expected += "F:\\" + name + "\\" + leaf + "\r\n";
        }
    }
    open();
    script.then<SaveDialog>([](SaveDialog& dialog) { answerSaveDialog(dialog, u"Big"_qs); });
    window->beginOrStop();
    EXPECT_EQ(volume("Big.kobt"), expected);
    // 40,000 entries show as 39999, one less than the list holds, as in the pass over D:.
    EXPECT_EQ(control<QLabel>(*window, "lblTotalFiles")->text(), u"39999");
}

TEST_F(IndexVolumeWindowTest, WithOneDriveItIsChosen) {
    test.setDrives("C=" + test.posix("c"));
    open();
    // With a single drive, the box holds only c: and that drive is chosen.
    ASSERT_EQ(driveBox().count(), 1);
    EXPECT_EQ(driveBox().currentIndex(), 0);
    EXPECT_TRUE(begin().isEnabled());
    EXPECT_TRUE(boxes.shown.empty()) << texts().join(u'|').toStdString();
}

TEST_F(IndexVolumeWindowTest, TheTitleFieldFiltersTypedKeysAndAsksForATitle) {
    open();
    script.then<SaveDialog>([](SaveDialog& dialog) {
        auto* const title = control<QLineEdit>(dialog, "Text1");
        // Enter on an empty title is OK with an empty title: refused.
        QTest::keyClick(title, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        // Characters that cannot appear in a file name are dropped as they are typed; only the
        // letters are kept.
        QTest::keyClicks(title, u"a*b/c:d?e<f>g|h\"i\\j"_qs);
        EXPECT_EQ(title->text(), u"abcdefghij");
        // Escape does not close the dialog.
        QTest::keyClick(title, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClick(title, Qt::Key_Return);
    });
    window->beginOrStop();
    ASSERT_FALSE(boxes.shown.empty());
    // The refusal message is the first box shown, before the save goes ahead.
    EXPECT_EQ(boxes.shown.front().text, u"You must type a volume title.");
    EXPECT_EQ(boxes.shown.front().title, u"Sorry...");
    EXPECT_EQ(volume("abcdefghij.kobt"), kDriveDVolume);
}

TEST_F(IndexVolumeWindowTest, APastedTitleThatNamesNoVolumeIsRefusedBeforeWriting) {
    // A file outside the Volumes folder that a path-like title could point at.
    test.writeFile("home/x.kobt", "keep\r\n");
    // Titles that climb out of the folder, contain a wildcard or contain a line break are all
    // refused with the write error before anything is written.
    for (const QString& pasted : {u"../x"_qs, u"a\\..\\..\\x"_qs, u"*"_qs, u"line\nbreak"_qs}) {
        SCOPED_TRACE(pasted.toStdString());
        boxes.shown.clear();
        open();
        window->show();
        script.then<SaveDialog>([pasted](SaveDialog& dialog) {
            // setText puts the text in directly, so the filter that typing passes through does not
            // apply.
            control<QLineEdit>(dialog, "Text1")->setText(pasted);  // pasted: not filtered
            control<QPushButton>(dialog, "Command1")->click();
        });
        window->beginOrStop();
        EXPECT_EQ(texts(), QStringList{kWriteError});
        // The window stays open with its list, ready for another try.
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->listEntries().size(), 5);
        EXPECT_EQ(begin().text(), u"Begin");
        EXPECT_TRUE(begin().isEnabled());
    }
    // The file outside Volumes keeps its text, and no volume file was made.
    EXPECT_EQ(test.readFile("home/x.kobt"), "keep\r\n");
    EXPECT_TRUE(catalog::listVolumeFiles(catalog::kAllVolumesPattern).isEmpty());
}

TEST_F(IndexVolumeWindowTest, AnExistingVolumeIsReplacedOnlyAfterYes) {
    // The old volume is longer than the new text, so leftover bytes would show if the file were
    // not replaced whole.
    test.writeFile("home/Volumes/Backup.kobt", QByteArray(4000, 'x') + "\r\n");
    open();
    // Answers are used in order: No to the first overwrite question, Yes to the second.
    boxes.answers = {platform::IDNO, platform::IDYES};
    script.then<SaveDialog>([](SaveDialog& dialog) { answerSaveDialog(dialog, u"Backup"_qs); });
    // No: the dialog opens again, empty.
    script.then<SaveDialog>([this](SaveDialog& dialog) {
        // After No, the dialog opens again with an empty title and the box unticked.
        EXPECT_TRUE(control<QLineEdit>(dialog, "Text1")->text().isEmpty());
        EXPECT_FALSE(control<QCheckBox>(dialog, "Check1")->isChecked());
        // No pass can start inside the save sequence.
        EXPECT_FALSE(begin().isEnabled());
        answerSaveDialog(dialog, u"Backup"_qs);
    });
    window->beginOrStop();
    const QString question =
        QStringLiteral("This volume already exists. Would you like to overwrite it?");
    // One question for each try, then the success message.
    EXPECT_EQ(texts(), (QStringList{question, question, kSuccess}));
    EXPECT_EQ(boxes.shown.front().buttons, platform::MessageBoxButtons::YesNo);
    EXPECT_EQ(volume("Backup.kobt"), kDriveDVolume);  // the longer old text is gone
}

TEST_F(IndexVolumeWindowTest, ATitleDifferingOnlyInCaseNamesTheExistingVolume) {
    test.writeFile("home/Volumes/Backup.kobt", "C:\\old\r\n");
    open();
    boxes.answers = {platform::IDYES};
    // A title differing only in case is taken as the existing plain volume.
    script.then<SaveDialog>([](SaveDialog& dialog) { answerSaveDialog(dialog, u"BACKUP"_qs); });
    window->beginOrStop();
    const QString question =
        QStringLiteral("This volume already exists. Would you like to overwrite it?");
    EXPECT_EQ(texts(), (QStringList{question, kSuccess}));
    // Replaced under its own name: one volume, not a second beside it.
    EXPECT_EQ(volume("Backup.kobt"), kDriveDVolume);
    // Only the one file is listed, still under the name it already had.
    EXPECT_EQ(catalog::listVolumeFiles(catalog::kAllVolumesPattern),
              QStringList{u"Backup.kobt"_qs});

    // A protected volume of that title is another volume, written without a
    // question.
    boxes.shown.clear();
    open();
    script.then<SaveDialog>(
        [](SaveDialog& dialog) { answerSaveDialog(dialog, u"backup"_qs, true); });
    // A protected volume of the same title is written without a question, and both files are
    // listed.
    window->beginOrStop();
    EXPECT_EQ(texts(), QStringList{kSuccess});
    EXPECT_EQ(catalog::listVolumeFiles(catalog::kAllVolumesPattern),
              (QStringList{u"backup.kobd"_qs, u"Backup.kobt"_qs}));
}

TEST_F(IndexVolumeWindowTest, AWriteFailureKeepsTheOldVolumeAndTheList) {
    test.writeFile("home/Volumes/Backup.kobt", "old\r\n");
    // Any rename whose path holds "Volumes" fails, so the volume write fails at its rename step
    // while the old file stays.
    test.files().failOn(kob::testing::Operation::Rename, "Volumes", std::errc::no_space_on_device);
    open();
    boxes.answers = {platform::IDYES};
    script.then<SaveDialog>([](SaveDialog& dialog) { answerSaveDialog(dialog, u"Backup"_qs); });
    window->beginOrStop();
    ASSERT_EQ(texts().size(), 2);
    EXPECT_EQ(texts().back(), kWriteError);
    EXPECT_EQ(boxes.shown.back().title, u"Error...");
    // The old volume keeps its text, and the window keeps its list of five with the bar full,
    // ready for another try.
    EXPECT_EQ(volume("Backup.kobt"), "old\r\n");
    EXPECT_EQ(window->listEntries().size(), 5);
    EXPECT_EQ(control<QProgressBar>(*window, "ProgressBar1")->value(), 5);
    EXPECT_TRUE(begin().isEnabled());
}

TEST_F(IndexVolumeWindowTest, StopAbandonsThePassAndTheNextPassRunsNormally) {
    // Ten extra folders on D:, each with one file, make the walk long enough to stop partway.
    for (int folder = 0; folder < 10; ++folder) {
        test.writeFile("d/many/f" + QByteArray::number(folder) + "/file", "x");
    }
    open();
    int walkYields = 0;
    bool stopped = false;
    {
        const platform::ScopedYieldHook hook([&] {
            // The hook acts only while the button reads "&Stop", so only yields of the walk are
            // counted, and the stopped flag makes it click just once.
            if (begin().text() == u"&Stop" && ++walkYields == 3 && !stopped) {
                stopped = true;
                // The click is made from inside the walk's yield, so the stop runs while the walk
                // is still running.
                begin().click();  // the nested run
            }
        });
        window->beginOrStop();
    }
    ASSERT_TRUE(stopped);
    EXPECT_EQ(texts(), QStringList{u"Indexing halted."_qs});
    EXPECT_EQ(boxes.shown.front().title, u"Notice");
    // A halted pass leaves the list empty and opens no save dialog.
    EXPECT_TRUE(window->listEntries().isEmpty());
    EXPECT_EQ(begin().text(), u"Begin");
    // Both halt values are back at 0 after the stop, so they do not stop the next pass.
    EXPECT_EQ(window->haltAnswer(), 0);
    EXPECT_EQ(window->haltToggle(), 0);
    EXPECT_EQ(script.pending(), 0U);  // no save dialog opened
    EXPECT_TRUE(catalog::listVolumeFiles(catalog::kAllVolumesPattern).isEmpty());

    boxes.shown.clear();
    script.then<SaveDialog>([](SaveDialog& dialog) { answerSaveDialog(dialog, u"After"_qs); });
    window->beginOrStop();
    EXPECT_EQ(texts(), QStringList{kSuccess});
    // The next pass runs in full: the 5 fixture entries plus the 10 extra files.
    EXPECT_EQ(window->listEntries().size(), 15);
}

TEST_F(IndexVolumeWindowTest, ADriveWithoutFilesIsWalkedAgainUntilStop) {
    // Drive F: holds one folder and no files.
    test.setDrives("C=" + test.posix("c") + ";F=" + test.posix("empty"));
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(test.posix("empty/folder"))));
    open();
    ASSERT_EQ(driveBox().currentText(), u"f:");
    int passes = 0;
    bool stopped = false;
    {
        const platform::ScopedYieldHook hook([&] {
            if (begin().text() != u"&Stop" || stopped) {
                return;
            }
            // On the fourth yield of the walk, Stop is clicked, which shows that a pass finding
            // nothing keeps walking the drive.
            if (++passes == 4) {
                stopped = true;
                begin().click();
            }
        });
        window->beginOrStop();
    }
    EXPECT_TRUE(stopped);
    EXPECT_EQ(texts(), QStringList{u"Indexing halted."_qs});
    EXPECT_EQ(begin().text(), u"Begin");
    EXPECT_EQ(window->haltAnswer(), 0);
    // No save dialog opened, so a drive without files is never offered for saving.
    EXPECT_EQ(script.pending(), 0U);
}

TEST_F(IndexVolumeWindowTest, ADriveThatIsNotReadyIsRefusedAndTheSecondChosenAgain) {
    open();
    driveBox().setCurrentIndex(2);
    // Changing the index alone does not run the check; the activated signal is what a user's pick
    // sends.
    Q_EMIT driveBox().activated(2);  // the user picks e:
    EXPECT_EQ(texts(), QStringList{kNotReady});
    EXPECT_EQ(boxes.shown.front().title, u"Error...");
    // After the refusal the box goes back to the second drive.
    EXPECT_EQ(driveBox().currentIndex(), 1);
}

TEST_F(IndexVolumeWindowTest, TheNotReadyMessageReturnsUntilAMediumIsInserted) {
    test.setDrives("C=" + test.posix("c") + ";E=" + test.posix("no-medium"));
    // On the third not-ready message a file is written to the drive's folder, and no further
    // message follows after that.
    boxes.onShow = [this](const kob::testing::ShownMessageBox& box) {
        if (box.text == kNotReady && boxes.shown.size() == 3) {
            test.writeFile("no-medium/file", "inserted");
        }
    };
    open();
    // The message is shown three times before the file appears, and after that the drive is used.
    EXPECT_EQ(texts(), (QStringList{kNotReady, kNotReady, kNotReady}));
    EXPECT_EQ(driveBox().currentText(), u"e:");
}

TEST_F(IndexVolumeWindowTest, TheFolderLabelShowsTheWalkedFolderFitted) {
    open();
    auto* const label = control<QLabel>(*window, "lblpath");
    // A path that fits is shown as it stands, and the '&' is shown as typed.
    window->MakeDirShorter(u"D:\\R&D\\plans"_qs);
    EXPECT_EQ(label->text(), u"D:\\R&D\\plans");
    // Thirty nested folders make a path far wider than the label.
    const QString deep = u"D:\\"_qs + u"folder\\"_qs.repeated(30) + u"last one";
    window->MakeDirShorter(deep);
    // A path that does not fit keeps its start and its last part, with "..." in between.
    EXPECT_TRUE(label->text().startsWith(u"D:\\folder")) << label->text().toStdString();
    EXPECT_TRUE(label->text().endsWith(u"...\\last one")) << label->text().toStdString();
    // The shortened text fits within the width of the label.
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width());
}

TEST_F(IndexVolumeWindowTest, ClosingDuringAWalkStopsItAndLeavesTheWindowAlone) {
    for (int folder = 0; folder < 10; ++folder) {
        test.writeFile("d/many/f" + QByteArray::number(folder) + "/file", "x");
    }
    open();
    window->show();
    int walkYields = 0;
    {
        const platform::ScopedYieldHook hook([&] {
            if (begin().text() == u"&Stop" && ++walkYields == 3) {
                // Closing the window in the middle of the walk stops the pass without a message, a
                // save dialog or a volume.
                window->close();
            }
        });
        window->beginOrStop();
    }
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(script.pending(), 0U);
    EXPECT_TRUE(catalog::listVolumeFiles(catalog::kAllVolumesPattern).isEmpty());
    // The walk ended at the next folder instead of running to the end.
    EXPECT_LT(walkYields, 8);
}

TEST_F(IndexVolumeWindowTest, AControlThatIsNotRegisteredIsToldAndNoWindowOpens) {
    // An empty registry file is put in place of the build's registry, so the control is not found.
    test.writeFile("empty-registry", "");
    test.source().environmentValues["KOB_DELV_REGISTRY"] = test.posix("empty-registry");
    QWidget owner;
    // showIndexVolumeWindow shows one message over the owner it is given and opens no window.
    showIndexVolumeWindow(owner);
    ASSERT_EQ(boxes.shown.size(), 1U);
    EXPECT_NE(boxes.shown.front().text.indexOf(u"Project1.Ferret"), -1);
    // How to register it, with the library's real place beside the program.
    EXPECT_NE(
        boxes.shown.front().text.indexOf(u"regsvr " + platform::programFolder() + u"/libFerret.so"),
        -1)
        << boxes.shown.front().text.toStdString();
    EXPECT_EQ(boxes.shown.front().owner, &owner);
    // No top-level widget is an Index Volume window.
    for (QWidget* const topLevel : QApplication::topLevelWidgets()) {
        EXPECT_EQ(qobject_cast<IndexVolumeWindow*>(topLevel), nullptr);
    }
}

// The window has no default button: Enter in the drive box (or anywhere but
// on a button) does nothing, and Enter on the focused Begin clicks it.
TEST_F(IndexVolumeWindowTest, EnterClicksOnlyTheFocusedButton) {
    open();
    window->show();
    // Enter in the drive box, keypad Enter and Escape on the window all leave the window open,
    // start no pass and show nothing.
    QTest::keyClick(&driveBox(), Qt::Key_Return);
    QTest::keyClick(window.get(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(begin().text(), u"Begin");
    // Begin is not the default button, so Enter only clicks it when it has the focus.
    EXPECT_FALSE(begin().isDefault());
    EXPECT_TRUE(boxes.shown.empty()) << texts().join(u'|').toStdString();
    EXPECT_FALSE(volumeExists("Games 1.kobt"));

    script.then<SaveDialog>([](SaveDialog& dialog) { answerSaveDialog(dialog, u"Games 1"_qs); });
    // Enter on the focused Begin clicks it, which starts a pass and opens the save dialog.
    QTest::keyClick(&begin(), Qt::Key_Return);
    EXPECT_EQ(volume("Games 1.kobt"), kDriveDVolume);
    EXPECT_EQ(script.pending(), 0U);
    // Its boxes are shown over it, and give it the focus back.
    ASSERT_EQ(boxes.shown.size(), 1U);
    // The success message is shown with this window as its owner.
    EXPECT_EQ(boxes.shown.front().owner, window.get());
}

// What assistive technology is told: the drive box and the file list by the
// names the user knows them by, whatever the folder label shows; the window's
// hidden helpers not at all.
TEST_F(IndexVolumeWindowTest, ControlsAreNamedAndHiddenHelpersAreNotShown) {
    open();
    // Reads the accessible name that assistive technology is given for a widget.
    const auto nameOf = [](QObject* object) {
        return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
    };
    EXPECT_EQ(nameOf(&driveBox()), u"Index Drive");
    // The list is named "File List" even after the folder label shows a path.
    EXPECT_EQ(nameOf(control<QListView>(*window, "List1")), u"File List");
    window->MakeDirShorter(u"D:\\DOCS"_qs);
    EXPECT_EQ(nameOf(control<QListView>(*window, "List1")), u"File List");
    // The progress bar has an accessible name of some kind, whatever its text.
    EXPECT_FALSE(nameOf(control<QProgressBar>(*window, "ProgressBar1")).isEmpty());
    QAccessibleInterface* const shown = QAccessible::queryAccessibleInterface(window.get());
    EXPECT_EQ(shown->role(), QAccessible::Dialog);
    // These helpers are not children of the window's accessible interface, so assistive technology
    // is not told of them.
    for (const char* helper : {"Label1", "txtSearch", "txtshortpath", "lblTotalFiles"}) {
        QAccessibleInterface* const hidden =
            QAccessible::queryAccessibleInterface(control<QWidget>(*window, helper));
        EXPECT_EQ(shown->indexOfChild(hidden), -1) << helper;
    }
    // Begin is among the children, which shows that the check above can find a child that is
    // shown.
    EXPECT_NE(shown->indexOfChild(QAccessible::queryAccessibleInterface(&begin())), -1);
}

}  // namespace
}  // namespace kob::indexing
