// The main window and its result list as assistive technology reads them, in
// the process: roles, names, rows, actions and the events that tell of changes.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include "browser/extent_list_view.h"
#include "browser/main_window.h"
#include "browser/result_lines.h"
#include "browser/result_list_model.h"
#include "browser/result_list_view.h"
#include "catalog/volumes.h"
#include "platform/ui/picture_box.h"
#include "support/scripted_message_boxes.h"
#include "support/test_system.h"

namespace kob::browser {
namespace {

using kob::testing::ScriptedMessageBoxes;
using kob::testing::TestSystem;

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros need a void function. A missing
// interface is logged as a failure and null is returned to the caller.
QAccessibleInterface* accessibleOf(QObject* object) {
    QAccessibleInterface* const found = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(found, nullptr);
    return found;
}

// Appends each string in the order given, so that one model_.append call adds them all as a single
// batch.
ResultLines linesOf(std::initializer_list<QString> lines) {
    ResultLines result;
    for (const QString& line : lines) {
        result.append(line);
    }
    return result;
}

// For the window's controls, the tests compare this Name with the text of the label that belongs
// to each control.
QString nameOf(QObject* object) {
    return accessibleOf(object)->text(QAccessible::Name);
}

// The fixture wires and shows a real view for every test. Row states such as invisible and the row
// rectangles depend on the view's on-screen geometry.
class ResultListAccessibilityTest : public ::testing::Test {
protected:
    // The 300×100 size lets only a few rows fit. The hundred-thousand-row test relies on this to
    // find its last row out of view.
    ResultListAccessibilityTest() : model_(QApplication::font(), 15.0) {
        view_.setModel(&model_);
        view_.resize(300, 100);
        view_.show();
    }
    QAccessibleInterface* list() { return accessibleOf(&view_); }

    // Members are destroyed in reverse order of declaration, so view_ goes before the model it was
    // given through setModel.
    ResultListModel model_;
    ResultListView view_;
};

// Each row's Name must equal its model line exactly, including the "&" in "b & c.txt".
TEST_F(ResultListAccessibilityTest, RowsAreListItemsNamedByTheirHitLines) {
    model_.append(
        linesOf({u"[Backup]:\\a.txt"_qs, u"[Backup]:\\b & c.txt"_qs, u"[Games]:\\SETUP.EXE"_qs}));
    QAccessibleInterface* const rows = list();
    EXPECT_EQ(rows->role(), QAccessible::List);
    QAccessibleTableInterface* const table = rows->tableInterface();
    ASSERT_NE(table, nullptr);  // manages its descendants
    EXPECT_EQ(table->rowCount(), 3);
    ASSERT_EQ(rows->childCount(), 3);  // the rows only, no scroll bars
    for (int row = 0; row < 3; ++row) {
        QAccessibleInterface* const item = rows->child(row);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->text(QAccessible::Name), model_.line(row));
        // The index and the parent must round-trip. A screen reader walks from the list to a row
        // and back using these two calls.
        EXPECT_EQ(rows->indexOfChild(item), row);
        EXPECT_EQ(item->parent(), rows);
        EXPECT_EQ(rows->child(row), item) << "one interface per row while it lasts";
    }
    // Out-of-range children on either side yield null rather than a row.
    EXPECT_EQ(rows->child(3), nullptr);
    EXPECT_EQ(rows->child(-1), nullptr);
}

// The events that tell of these changes are checked over AT-SPI by the
// desktop tests: the toolkit hands them on only while a screen reader listens.
TEST_F(ResultListAccessibilityTest, TheCurrentRowIsSelectedAndFocused) {
    model_.append(linesOf({u"[V]:\\one"_qs, u"[V]:\\two"_qs, u"[V]:\\three"_qs}));
    QAccessibleInterface* const rows = list();
    view_.activateWindow();
    view_.setFocus();
    // Moving the current row twice checks that the selection follows it and does not pile up. Row
    // 1 must lose its selected state once row 2 is current.
    view_.setCurrentRow(1);
    view_.setCurrentRow(2);
    EXPECT_TRUE(rows->child(2)->state().selected);
    EXPECT_FALSE(rows->child(1)->state().selected);
    // activateWindow does not guarantee keyboard focus on every platform. The focus checks
    // therefore run only when the view really holds it.
    if (view_.hasFocus()) {
        EXPECT_TRUE(rows->child(2)->state().focused);
        EXPECT_FALSE(rows->child(1)->state().focused);
        EXPECT_EQ(rows->focusChild(), rows->child(2));
    }
    QAccessibleTableInterface* const table = rows->tableInterface();
    ASSERT_NE(table, nullptr);
    // With one column, one selected row means exactly one selected cell.
    EXPECT_EQ(table->selectedRows(), QList<int>{2});
    EXPECT_EQ(table->selectedCellCount(), 1);

    // A screen reader can choose the row too.
    EXPECT_TRUE(table->selectRow(0));
    // selectRow through the table interface must move the view's current row as well, not only the
    // accessible selection.
    EXPECT_EQ(view_.currentRow(), 0);
}

TEST_F(ResultListAccessibilityTest, RowsThatAreGoneAreForgotten) {
    QAccessibleInterface* const rows = list();
    model_.append(linesOf({u"[V]:\\1"_qs, u"[V]:\\2"_qs}));
    // The id is taken before clear() so it can still be looked up afterwards.
    const QAccessible::Id oldRow = QAccessible::uniqueId(rows->child(1));
    model_.clear();
    EXPECT_EQ(rows->childCount(), 0);
    EXPECT_EQ(rows->child(0), nullptr);
    // A null lookup shows the row's interface was removed from the registry, not merely hidden
    // from the list.
    EXPECT_EQ(QAccessible::accessibleInterface(oldRow), nullptr);
    // The next search's rows are read afresh.
    model_.append(linesOf({u"[W]:\\new"_qs}));
    ASSERT_EQ(rows->childCount(), 1);
    EXPECT_EQ(rows->child(0)->text(QAccessible::Name), u"[W]:\\new");
}

// Names are read by index on demand, so the last row can be asked for directly among 100,000 rows.
TEST_F(ResultListAccessibilityTest, AHundredThousandRowsAreReadByIndex) {
    QAccessibleInterface* const rows = list();
    ResultLines lines;
    constexpr int kRows = 100'000;
    for (int row = 0; row < kRows; ++row) {
        lines.append(u"[Big]:\\file" + QString::number(row));
    }
    model_.append(lines);
    EXPECT_EQ(rows->childCount(), kRows);
    // Rows are numbered from 0, so the last of 100,000 is "file99999".
    EXPECT_EQ(rows->child(kRows - 1)->text(QAccessible::Name), u"[Big]:\\file99999");
    // A row out of view says so.
    EXPECT_TRUE(rows->child(kRows - 1)->state().invisible);
    EXPECT_TRUE(rows->child(kRows - 1)->rect().isEmpty());
    // Row 0 lies inside the 300×100 view, so it is not marked invisible.
    EXPECT_FALSE(rows->child(0)->state().invisible);
}

// SetUp writes a settings file with the password line "master" and two open volumes, then loads
// the window. Because of that, List1's name starts with "2".
class MainWindowAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each catalogue writer returns a false value on success, so any error stops SetUp before
        // the window is built.
        ASSERT_FALSE(catalog::createSettingsFile(u"master", catalog::kMainWindowDesignSize));
        ASSERT_FALSE(catalog::writeVolume(u"Backup", catalog::VolumeKind::Open,
                                          "C:\\Photos\\beach.jpg\r\nC:\\Music\\song.mp3\r\n"));
        ASSERT_FALSE(catalog::writeVolume(u"Games", catalog::VolumeKind::Open, "D:\\x\r\n"));
        window_ = std::make_unique<MainWindow>(settings_);
        // The program ender is replaced with an empty callable, so ending the program only calls
        // that empty callable.
        window_->setProgramEnder([] {});
        window_->Form_Load();
    }
    // Looks a child up by object name. A miss is recorded with that name, and null is returned.
    template <typename T>
    T* control(const char* name) {
        T* const found = window_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Calls goDelving directly after setting the text, so the search does not depend on the Go
    // button's state.
    void search(const QString& text) {
        control<QLineEdit>("Text1")->setText(text);
        window_->goDelving();
    }

    // Members are built in this order and torn down in reverse. The window is therefore destroyed
    // before the settings, the message-box script and the test system it ran against.
    TestSystem test_;
    ScriptedMessageBoxes boxes_;
    catalog::Settings settings_;
    std::unique_ptr<MainWindow> window_;
};

// Each accessible name is its label's text without the trailing colon. For example, Label4 reads
// "2 Available Volumes:" and List1's name is "2 Available Volumes".
TEST_F(MainWindowAccessibilityTest, ControlsHaveTheNamesTheirLabelsShow) {
    EXPECT_EQ(accessibleOf(window_.get())->role(), QAccessible::Window);  // an AT-SPI frame
    EXPECT_EQ(nameOf(control<QLineEdit>("Text1")), u"Search Text");
    EXPECT_EQ(nameOf(control<ExtentListView>("List1")), u"2 Available Volumes");
    EXPECT_EQ(nameOf(control<ResultListView>("List2")), u"Found Files");
    EXPECT_EQ(nameOf(control<QProgressBar>("ProgressBar1")), u"Total");
    EXPECT_EQ(nameOf(control<QProgressBar>("ProgressBar2")), u"Volume");
    // The names follow the labels.
    search(u"beach"_qs);
    // Only "C:\Photos\beach.jpg" in Backup holds "beach". The result label, and so the list's
    // name, now counts one file.
    EXPECT_EQ(nameOf(control<ResultListView>("List2")), u"Found 1 Files");
}

// The button exists as a child widget but must not appear among the window's accessible children.
// The test checks this both by walking the children and by indexOfChild.
TEST_F(MainWindowAccessibilityTest, TheHiddenMeasuringButtonIsNotShown) {
    QAccessibleInterface* const window = accessibleOf(window_.get());
    auto* const widthDefiner = control<QPushButton>("WidthDefiner");
    for (int index = 0; index < window->childCount(); ++index) {
        EXPECT_NE(window->child(index)->object(), widthDefiner);
    }
    // A result of -1 from indexOfChild means the interface is not a child of the window.
    EXPECT_EQ(window->indexOfChild(accessibleOf(widthDefiner)), -1);
    // The controls the user sees are all there.
    EXPECT_NE(window->indexOfChild(accessibleOf(control<QLineEdit>("Text1"))), -1);
}

// Closes the About window once it is open, as its OK would; says whether it was.
class AboutCloser {
public:
    // Polls every 5 ms for an active modal widget. A modal dialog runs its own event loop, so the
    // timer fires inside that loop, records the dialog's title, closes it and stops polling.
    // Control then returns to the test.
    AboutCloser() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* const modal = QApplication::activeModalWidget()) {
                title = modal->windowTitle();
                modal->close();
                timer_.stop();
            }
        });
        timer_.start();
    }
    // The title stays empty until a modal widget has been seen, which lets tests tell whether the
    // dialog ever opened.
    QString title;

private:
    QTimer timer_;
};

TEST_F(MainWindowAccessibilityTest, TheBannerIsADescribedPictureWhosePressOpensTheAboutWindow) {
    auto* const banner = control<platform::PictureBox>("Image1");
    QAccessibleInterface* const picture = accessibleOf(banner);
    EXPECT_EQ(picture->role(), QAccessible::Graphic);
    EXPECT_EQ(picture->text(QAccessible::Name), u"KOB DELV banner");
    EXPECT_FALSE(picture->text(QAccessible::Description).isEmpty());
    // The banner can still be pressed through the accessibility action, even though it is not
    // reachable with Tab.
    EXPECT_EQ(banner->focusPolicy(), Qt::NoFocus);  // no tab stop of its own
    QAccessibleActionInterface* const actions = picture->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    AboutCloser closer;
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(closer.title.isEmpty()) << "the click is posted, not run inside the request";
    // Delivering the posted click opens the About dialog. Its modal loop lets the closer's timer
    // fire and close it before processEvents returns.
    QCoreApplication::processEvents();
    EXPECT_EQ(closer.title, u"About");
}

TEST_F(MainWindowAccessibilityTest, F1OpensTheAboutWindow) {
    AboutCloser closer;
    QTest::keyClick(window_.get(), Qt::Key_F1);
    // The key press is handled synchronously, so the dialog has opened and been closed within
    // keyClick, with no extra event processing.
    EXPECT_EQ(closer.title, u"About");
}

// Both volumes are ticked after Form_Load. Return on Command4 inverts both to unchecked, and
// keypad Enter inverts them back.
TEST_F(MainWindowAccessibilityTest, EnterClicksTheFocusedCommandButton) {
    auto* const invert = control<QPushButton>("Command4");
    QTest::keyClick(invert, Qt::Key_Return);
    auto* const volumes =
        qobject_cast<QStandardItemModel*>(control<ExtentListView>("List1")->model());
    EXPECT_EQ(volumes->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(volumes->item(1)->checkState(), Qt::Unchecked);
    QTest::keyClick(invert, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(volumes->item(0)->checkState(), Qt::Checked);
}

// Whether a progress bar has been painted since its value last changed.
class PaintProbe final : public QObject {
public:
    // A value change marks the bar unpainted, and every Paint event seen by the filter marks it
    // painted again.
    explicit PaintProbe(QProgressBar& bar) {
        bar.installEventFilter(this);
        connect(&bar, &QProgressBar::valueChanged, this, [this] { paintedSinceChange = false; });
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            paintedSinceChange = true;
        }
        // Returning false lets the Paint event reach the bar, so the probe only watches and never
        // blocks drawing.
        return false;
    }
    // Starts true because no value has changed since the probe was attached.
    bool paintedSinceChange = true;
};

TEST_F(MainWindowAccessibilityTest, TheNotFoundBoxIsOwnedByTheWindowAndShowsItRepainted) {
    auto* const total = control<QProgressBar>("ProgressBar1");
    auto* const volume = control<QProgressBar>("ProgressBar2");
    PaintProbe totalPainted(*total);
    PaintProbe volumePainted(*volume);
    bool checked = false;
    // Runs while the message box is being shown. This checks that both bars were reset to 0 and
    // painted after the reset, before the box appeared.
    boxes_.onShow = [&](const kob::testing::ShownMessageBox&) {
        checked = true;
        EXPECT_TRUE(totalPainted.paintedSinceChange);
        EXPECT_TRUE(volumePainted.paintedSinceChange);
        // Drawn as they stand, not as the search last painted them.
        for (QWidget* part : {static_cast<QWidget*>(total), static_cast<QWidget*>(volume),
                              static_cast<QWidget*>(control<ResultListView>("List2"))}) {
            EXPECT_TRUE(part->updatesEnabled()) << part->objectName().toStdString();
        }
        EXPECT_EQ(total->value(), 0);
        EXPECT_EQ(volume->value(), 0);
    };
    // "nowhere" matches no line in either volume, so the not-found box must be shown exactly once.
    search(u"nowhere"_qs);
    ASSERT_TRUE(checked);
    ASSERT_EQ(boxes_.shown.size(), 1U);
    EXPECT_EQ(boxes_.shown.front().owner, window_.get());
}

}  // namespace
}  // namespace kob::browser
