/*
 * Drives a real MainWindow against the test system's home folder. Each test writes its volume
 * catalogues, calls Form_Load to list them, then searches through goDelving and inspects controls
 * found by object name and the ResultListModel. Searches call a yield hook that tests install with
 * ScopedYieldHook and count, to stop, retype, reload or close at a chosen point mid-search.
 * Message boxes are taken by ScriptedMessageBoxes and read back from boxes_.shown. The program
 * ender only sets ended_.
 */
#include "browser/main_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

#include "browser/extent_list_view.h"
#include "browser/result_list_model.h"
#include "browser/result_list_view.h"
#include "catalog/volumes.h"
#include "platform/event_loop.h"
#include "support/scripted_message_boxes.h"
#include "support/test_system.h"

namespace kob::browser {
namespace {

using kob::testing::ScriptedMessageBoxes;
using kob::testing::TestSystem;

class MainWindowTest : public ::testing::Test {
protected:
    // SetUp writes the settings file with the password "master" and the design size but does not
    // load the window. This lets each test add its volumes before Form_Load.
    void SetUp() override {
        ASSERT_FALSE(catalog::createSettingsFile(u"master", catalog::kMainWindowDesignSize));
        window_ = std::make_unique<MainWindow>(settings_);
        window_->setProgramEnder([this] { ended_ = true; });
    }

    void addVolume(QStringView title, const QByteArray& content,
                   catalog::VolumeKind kind = catalog::VolumeKind::Open) {
        ASSERT_FALSE(catalog::writeVolume(title, kind, content));
    }

    template <typename T>
    T* control(const char* name) {
        T* found = window_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // qobject_cast yields null if List1 ever holds a different model type, and the helpers below
    // would then fail on their first use.
    QStandardItemModel* volumes() {
        return qobject_cast<QStandardItemModel*>(control<ExtentListView>("List1")->model());
    }
    QStringList volumeTitles() {
        QStringList titles;
        for (int row = 0; row < volumes()->rowCount(); ++row) {
            titles << volumes()->item(row)->text();
        }
        return titles;
    }
    std::vector<bool> ticks() {
        std::vector<bool> result;
        for (int row = 0; row < volumes()->rowCount(); ++row) {
            result.push_back(volumes()->item(row)->checkState() == Qt::Checked);
        }
        return result;
    }
    // Takes the first ResultListModel among the window's children and reads every row's line as
    // the list shows it.
    QStringList results() {
        QStringList lines;
        const auto* model = window_->findChild<ResultListModel*>();
        for (int row = 0; row < model->count(); ++row) {
            lines << model->line(row);
        }
        return lines;
    }
    void search(const QString& text) {
        control<QLineEdit>("Text1")->setText(text);
        window_->goDelving();
    }

    TestSystem test_;
    ScriptedMessageBoxes boxes_;
    catalog::Settings settings_;
    std::unique_ptr<MainWindow> window_;
    bool ended_ = false;
};

// Titles are listed case-insensitively, so "alpha" comes before "Zeta". The protected volume
// "Secret" stays hidden when no password was given.
TEST_F(MainWindowTest, StartUpListsOpenVolumesAllTicked) {
    addVolume(u"Zeta", "C:\\z\r\n");
    addVolume(u"alpha", "C:\\a\r\n");
    addVolume(u"Secret", "C:\\s\r\n", catalog::VolumeKind::Protected);
    window_->Form_Load();
    EXPECT_FALSE(ended_);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_EQ(volumeTitles(), (QStringList{u"alpha"_qs, u"Zeta"_qs}));
    EXPECT_EQ(ticks(), (std::vector<bool>{true, true}));
    EXPECT_EQ(control<QLabel>("Label4")->text(), u"2 Available Volumes:"_qs);
    EXPECT_EQ(control<QLabel>("Label7")->text(), u"Found Files:"_qs);
}

// Two volumes share a title and differ only in kind. Both are listed only while the password
// source returns the master password.
TEST_F(MainWindowTest, TheMasterPasswordInTheDialogListsProtectedVolumes) {
    addVolume(u"Backup", "C:\\a\r\n");
    addVolume(u"Backup", "C:\\b\r\n", catalog::VolumeKind::Protected);
    QString typed = u"master"_qs;
    window_->setPasswordFieldSource([&typed] { return typed; });
    window_->Form_Load();
    EXPECT_EQ(volumeTitles(), (QStringList{u"Backup"_qs, u"Backup"_qs}));
    typed.clear();  // the dialog has closed: the next reload lists open volumes only
    window_->Form_Load();
    EXPECT_EQ(volumeTitles(), QStringList{u"Backup"_qs});
}

// With no Volumes folder at all, loading still succeeds and the label counts zero volumes.
TEST_F(MainWindowTest, NoCatalogueFolderListsNothing) {
    QDir(test_.home() + u"/Volumes").removeRecursively();
    window_->Form_Load();
    EXPECT_EQ(volumes()->rowCount(), 0);
    EXPECT_EQ(control<QLabel>("Label4")->text(), u"0 Available Volumes:"_qs);
}

// An empty first line in the settings file makes Form_Load call the program ender instead of
// showing the window. The file is left byte for byte as it was.
TEST_F(MainWindowTest, AnEmptyPasswordLineEndsTheProgramWithoutShowingIt) {
    test_.writeFile("home/Kob-Delv.ini", "\r\n7815\r\n5685\r\n");
    window_->Form_Load();
    EXPECT_TRUE(ended_);
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(test_.readFile("home/Kob-Delv.ini"), QByteArray("\r\n7815\r\n5685\r\n"));
}

// b was unticked, so inverting ticks a and c and unticks b. The current row is then 0.
TEST_F(MainWindowTest, InvertSelectionTicksExactlyTheOthers) {
    for (const char16_t* title : {u"a", u"b", u"c"}) {
        addVolume(QStringView(title), "C:\\x\r\n");
    }
    window_->Form_Load();
    volumes()->item(1)->setCheckState(Qt::Unchecked);
    window_->invertSelection();
    EXPECT_EQ(ticks(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(control<ExtentListView>("List1")->currentIndex().row(), 0);
}

TEST_F(MainWindowTest, TypedKeysAreFilteredButPastedTextIsKept) {
    window_->Form_Load();
    auto* text = control<QLineEdit>("Text1");
    QTest::keyClicks(text, u"a*b\\c/d:e?f<g>h|i\"j"_qs);
    EXPECT_EQ(text->text(), u"abcdefghij"_qs);
    text->clear();
    text->insert(u"a*b|c"_qs);  // as a paste inserts it
    EXPECT_EQ(text->text(), u"a*b|c"_qs);
}

// Return in Text1 starts a search only while Command1 is enabled, and the typed text stays in the
// box afterwards.
TEST_F(MainWindowTest, EnterStartsTheSearchOnlyWhileGoDelvingIsEnabled) {
    addVolume(u"V", "C:\\beach.jpg\r\n");
    window_->Form_Load();
    auto* text = control<QLineEdit>("Text1");
    text->setText(u"beach"_qs);
    control<QPushButton>("Command1")->setEnabled(false);
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_TRUE(results().isEmpty());
    control<QPushButton>("Command1")->setEnabled(true);
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(results(), QStringList{u"[V]:\\beach.jpg"_qs});
    EXPECT_EQ(text->text(), u"beach"_qs);
}

// Titles sort as "Backup 3", "Other", "Skipped", so item 2 is Skipped. The match ignores case, and
// each hit line shows [title] in place of its drive letter, keeping volume order and line order.
TEST_F(MainWindowTest, SearchListsHitsBehindTheirVolumeTitles) {
    addVolume(u"Backup 3", "C:\\Photos\\beach.jpg\r\nC:\\Docs\\x.txt\r\nC:\\beach\\beach.txt\r\n");
    addVolume(u"Other", "D:\\BEACH.PNG\r\n");
    addVolume(u"Skipped", "E:\\beach\r\n");
    window_->Form_Load();
    volumes()->item(2)->setCheckState(Qt::Unchecked);
    search(u"BEACH"_qs);
    EXPECT_EQ(results(),
              (QStringList{u"[Backup 3]:\\Photos\\beach.jpg"_qs,
                           u"[Backup 3]:\\beach\\beach.txt"_qs, u"[Other]:\\BEACH.PNG"_qs}));
    EXPECT_EQ(control<QLabel>("Label7")->text(), u"Found 3 Files:"_qs);
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_TRUE(control<QPushButton>("Command1")->isVisibleTo(window_.get()));
    EXPECT_FALSE(control<QPushButton>("Command5")->isVisibleTo(window_.get()));
    EXPECT_EQ(control<QProgressBar>("ProgressBar1")->value(), 0);
}

// A FIFO or a link to an endless device named like a volume is never
// listed; and a listed volume swapped for a FIFO before the search is skipped
// as an unreadable one: Go Delving neither blocks nor reads without end.
TEST_F(MainWindowTest, FifosAndEndlessDevicesAreNoVolumesAndNeverBlockTheSearch) {
    addVolume(u"Backup 3", "C:\\Photos\\beach.jpg\r\n");
    addVolume(u"Other", "D:\\BEACH.PNG\r\n");
    // A FIFO and a symlink to /dev/zero, both with the catalogue extension, must not be listed as
    // volumes.
    ASSERT_EQ(::mkfifo(test_.posix("home/Volumes/Pipe.kobt").constData(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", test_.posix("home/Volumes/Zero.kobt").constData()), 0);
    window_->Form_Load();
    EXPECT_EQ(volumeTitles(), (QStringList{u"Backup 3"_qs, u"Other"_qs}));

    const QByteArray listed = test_.posix("home/Volumes/Backup 3.kobt");
    // The listed Backup 3 file is swapped for a FIFO after loading, so only the search itself can
    // notice the change.
    ASSERT_EQ(::unlink(listed.constData()), 0);
    ASSERT_EQ(::mkfifo(listed.constData(), 0600), 0);
    search(u"BEACH"_qs);
    EXPECT_EQ(results(), QStringList{u"[Other]:\\BEACH.PNG"_qs});
    EXPECT_EQ(control<QLabel>("Label7")->text(), u"Found 1 Files:"_qs);
}

TEST_F(MainWindowTest, NothingFoundSaysSo) {
    addVolume(u"V", "C:\\a\r\n");
    window_->Form_Load();
    search(u"zzz"_qs);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, u"The search string was not found on any volumes."_qs);
    EXPECT_EQ(boxes_.shown[0].title, u"Sorry..."_qs);
    EXPECT_EQ(boxes_.shown[0].icon, platform::MessageBoxIcon::Information);
    EXPECT_EQ(control<QLabel>("Label7")->text(), u"Found 0 Files:"_qs);
}

// Builds one hit per line, "C:\hit0" to "C:\hitN-1", each ended by CR LF.
QByteArray linesHolding(const char* word, int count) {
    QByteArray content;
    for (int i = 0; i < count; ++i) {
        content += "C:\\" + QByteArray(word) + QByteArray::number(i) + "\r\n";
    }
    return content;
}

TEST_F(MainWindowTest, YieldsAfterThe100thHitThenEvery99th) {
    addVolume(u"V", linesHolding("hit", 250));
    window_->Form_Load();
    std::vector<qsizetype> resultsAtYield;
    {
        // The hook is removed when this scope ends, so the assertions below run without it.
        const platform::ScopedYieldHook hook([&] { resultsAtYield.push_back(results().size()); });
        search(u"hit"_qs);
    }
    // Two yields start the search, then the 100th and 199th hits, then the volume's end.
    EXPECT_EQ(resultsAtYield, (std::vector<qsizetype>{0, 0, 100, 199, 250}));
}

TEST_F(MainWindowTest, StopEndsTheSearchRightAfterTheNextHit) {
    addVolume(u"V", linesHolding("hit", 250));
    addVolume(u"W", linesHolding("hit", 5));
    window_->Form_Load();
    int yields = 0;
    {
        const platform::ScopedYieldHook hook([&] {
            // The first two yields come at the start of the search, so the third falls just after
            // the 100th hit of V.
            if (++yields == 3) {  // during the yield after the 100th hit
                window_->requestStop();
            }
        });
        search(u"hit"_qs);
    }
    EXPECT_EQ(results().size(), 100);
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_EQ(control<QLabel>("Label7")->text(), u"Found 100 Files:"_qs);
    // After a stop, the volume bar is reset and Go Delving is enabled again.
    EXPECT_EQ(control<QProgressBar>("ProgressBar2")->value(), 0);
    EXPECT_TRUE(control<QPushButton>("Command1")->isEnabled());

    // The request does not carry over into the next search.
    search(u"hit"_qs);
    // A fresh search finds all 250 hits in V plus 5 in W, because the stop request was cleared.
    EXPECT_EQ(results().size(), 255);
}

// The stop arrives after A's only hit. B holds no hit, so the search runs to its end and lists
// only A's line.
TEST_F(MainWindowTest, AStopWithNoFurtherHitLetsTheSearchEndNormally) {
    addVolume(u"A", "C:\\hit\r\n");
    addVolume(u"B", "C:\\nothing\r\n");
    window_->Form_Load();
    int yields = 0;
    {
        const platform::ScopedYieldHook hook([&] {
            if (++yields == 3) {  // after volume A
                window_->requestStop();
            }
        });
        search(u"hit"_qs);
    }
    EXPECT_EQ(results(), QStringList{u"[A]:\\hit"_qs});
    search(u"hit"_qs);
    EXPECT_EQ(results().size(), 1);
}

// The text is changed after volume A, so B is searched for "second" and its "first" line is not
// listed.
TEST_F(MainWindowTest, TextTypedDuringTheSearchAppliesFromThere) {
    addVolume(u"A", "C:\\first\r\n");
    addVolume(u"B", "C:\\first\r\nC:\\second\r\n");
    window_->Form_Load();
    int yields = 0;
    {
        const platform::ScopedYieldHook hook([&] {
            if (++yields == 3) {  // after volume A
                control<QLineEdit>("Text1")->setText(u"second"_qs);
            }
        });
        search(u"first"_qs);
    }
    EXPECT_EQ(results(), (QStringList{u"[A]:\\first"_qs, u"[B]:\\second"_qs}));
}

// Reloading mid-search clears the results and ends the search without the not-found box.
TEST_F(MainWindowTest, AReloadDuringTheSearchEndsIt) {
    addVolume(u"A", "C:\\hit\r\n");
    addVolume(u"B", "C:\\hit\r\n");
    window_->Form_Load();
    int yields = 0;
    {
        const platform::ScopedYieldHook hook([&] {
            if (++yields == 3) {
                window_->Form_Load();
            }
        });
        search(u"hit"_qs);
    }
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_TRUE(control<QPushButton>("Command1")->isEnabled());
    EXPECT_EQ(control<QLabel>("Label7")->text(), u"Found 0 Files:"_qs);
}

// Closing rewrites the settings file: the unchanged password line, then the outer width and height
// as formatNumberText writes them, each ended by CR LF.
TEST_F(MainWindowTest, ClosingKeepsThePasswordLineAndStoresTheSize) {
    const QByteArray line1 = test_.readFile("home/Kob-Delv.ini").split('\r').first();
    window_->Form_Load();
    window_->close();
    const catalog::WindowSize size = window_->outerSizeTwips();
    EXPECT_EQ(test_.readFile("home/Kob-Delv.ini"),
              line1 + "\r\n" + catalog::formatNumberText(size.width) + "\r\n" +
                  catalog::formatNumberText(size.height) + "\r\n");
}

// Closing at the third yield keeps the 100 rows found so far and shows no box. The first line of
// the settings file is still the stored "$argon2id$" hash.
TEST_F(MainWindowTest, ClosingDuringASearchStopsItWhereItIs) {
    addVolume(u"A", linesHolding("hit", 150));
    addVolume(u"B", linesHolding("hit", 10));
    window_->Form_Load();
    int yields = 0;
    {
        const platform::ScopedYieldHook hook([&] {
            if (++yields == 3) {  // after the 100th hit of A
                window_->close();
            }
        });
        search(u"hit"_qs);
    }
    EXPECT_EQ(results().size(), 100);
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_TRUE(test_.readFile("home/Kob-Delv.ini").startsWith("$argon2id$"));
}

// A saved size of 3000 by 2000 is raised to the layout minimum of 8910 by 4819.5. The slack of 15
// twips allows for rounding to a whole pixel.
TEST_F(MainWindowTest, ASizeBelowTheMinimumIsRaised) {
    test_.writeFile("home/Kob-Delv.ini", test_.readFile("home/Kob-Delv.ini").split('\r').first() +
                                             "\r\n3000\r\n2000\r\n");
    window_->Form_Load();
    const catalog::WindowSize size = window_->outerSizeTwips();
    EXPECT_GE(size.width, 8910 - 15);
    EXPECT_GE(size.height, 4819.5F - 15);
    EXPECT_LT(size.width, 8910 + 15);
}

// Only a search for "" lists the 300-character line. The list gains a scroll width wider than
// itself only then.
TEST_F(MainWindowTest, ResultListGetsAScrollBarOnlyWhenALineDoesNotFit) {
    addVolume(u"V", "C:\\" + QByteArray(300, 'w') + "\r\nC:\\short\r\n");
    window_->Form_Load();
    auto* list = control<ResultListView>("List2");
    EXPECT_EQ(list->horizontalExtent(), 0);
    search(u"short"_qs);
    EXPECT_EQ(list->horizontalExtent(), 0);
    search(u""_qs);
    EXPECT_GT(list->horizontalExtent(), list->width());
}

}  // namespace
}  // namespace kob::browser
