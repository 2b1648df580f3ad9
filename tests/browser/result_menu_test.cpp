// The main window's result list menu, driven as a user drives it: right
// click and keys open it, Ctrl+C and Copy copy the selected lines, Shift and
// Ctrl extend the selection without changing a plain click, Open goes to the
// desktop's handler or says which disk to connect, Save Results writes a file.
#include "browser/result_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "browser/main_window.h"
#include "browser/result_list_model.h"
#include "browser/result_list_view.h"
#include "catalog/volume_details.h"
#include "platform/system.h"
#include "support/scripted_message_boxes.h"
#include "support/test_system.h"

namespace kob::browser {
namespace {

using kob::testing::Operation;
using kob::testing::ScriptedMessageBoxes;
using kob::testing::TestSystem;

// Takes the URLs the desktop would open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};

class ResultMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each catalogue helper here returns a value that is false on success, so ASSERT_FALSE
        // stops the fixture at the first one that fails; the settings file must exist before
        // Form_Load reads it.
        ASSERT_FALSE(catalog::createSettingsFile(u"master", catalog::kMainWindowDesignSize));
        // Drive E maps to the stick folder and carries the label STICK, which the Open test
        // expects to see named in its message once the drive is gone.
        test_.setDrives("C=" + test_.posix("c") + ";E=" + test_.posix("media/stick") + "|STICK");
        test_.writeFile("media/stick/Fotos/beach, \"big\".jpg", "x");
        test_.source().media[test_.posix("media/stick")] =
            platform::MediumProbe{u"u-1"_qs, u"vfat"_qs, 1000, 10};
        // Both Stick lines contain "beach", and the first holds a comma and double quotes, so the
        // CSV save must quote that field and double its quotes.
        ASSERT_FALSE(catalog::writeVolume(
            u"Stick", catalog::VolumeKind::Open,
            "E:\\Fotos\\beach, \"big\".jpg\r\nE:\\Fotos\\other beach.png\r\n"));
        ASSERT_FALSE(catalog::writeVolumeDetails(
            u"Stick", catalog::VolumeKind::Open,
            catalog::describeIndexedDrive(*platform::system().drive(u'E'), 2,
                                          QDateTime::currentDateTimeUtc())));
        // This volume gets no details, so its line cannot be mapped to a disk: Copy Path keeps the
        // catalogued path, the CSV leaves posix_path empty and Open reports the disk as not known.
        ASSERT_FALSE(catalog::writeVolume(u"\u00C4lter", catalog::VolumeKind::Open,
                                          "D:\\beach\xEF\x80\x8Aline.txt\r\n"));
        window_ = std::make_unique<MainWindow>(settings_);
        // A no-op ender, so that nothing the window does while under test can end the test
        // program.
        window_->setProgramEnder([] {});
        window_->Form_Load();
        window_->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(u"beach"_qs);
        // The search for "beach" matches both Stick lines and the one line of the second volume,
        // which gives the three rows that the ASSERT below expects.
        window_->goDelving();
        list_ = window_->findChild<ResultListView*>(QStringLiteral("List2"));
        ASSERT_NE(list_, nullptr);
        ASSERT_EQ(lines().size(), 3);
        // The handler is installed only after the search, and TearDown removes it, so a later test
        // never calls into a recorder that has already been destroyed.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls_, "open");
    }
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    // Reads the model row by row; the tests compare the clipboard and the saved files against
    // these texts rather than against literals.
    QStringList lines() {
        const auto* model = window_->findChild<ResultListModel*>();
        QStringList out;
        for (int row = 0; row < model->count(); ++row) {
            out << model->line(row);
        }
        return out;
    }
    // Assumes each row is one font line high and the list is not scrolled; x is 20 so the point
    // falls inside the text. With a height of 16, row 2 gives (20, 40).
    QPoint rowCentre(int row) {
        const int height = list_->fontMetrics().height();
        return {20, row * height + height / 2};
    }
    void click(int row, Qt::KeyboardModifiers modifiers = {},
               Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(list_->viewport(), button, modifiers, rowCentre(row));
    }
    QAction* action(const char* name) {
        return window_->resultMenu().menu().findChild<QAction*>(QString::fromLatin1(name));
    }
    // Opens the menu as the event does and reads it while it is shown.
    QStringList menuWhenOpenedBy(QContextMenuEvent::Reason reason) {
        // The menu runs its own event loop while it is shown, so the reading is queued on a zero
        // timer that fires inside that loop; closing the menu lets sendEvent return. If no popup
        // shows, the list comes back empty.
        QStringList shown;
        QTimer::singleShot(0, [&shown] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* item : menu->actions()) {
                    if (!item->isSeparator()) {
                        shown << item->text() + (item->isEnabled() ? u"" : u" (disabled)");
                    }
                }
                menu->close();
            }
        });
        // A right click reaches the viewport under the mouse; the keys, the list.
        QWidget* target = reason == QContextMenuEvent::Mouse ? list_->viewport() : list_;
        // Both the local and the global position come from row 0's centre, so the menu opens over
        // the first row whichever way it is opened.
        QContextMenuEvent event(reason, rowCentre(0), list_->viewport()->mapToGlobal(rowCentre(0)));
        QApplication::sendEvent(target, &event);
        return shown;
    }

    TestSystem test_;
    ScriptedMessageBoxes boxes_;
    // Declared before window_, so as a member it is destroyed after the window that was built from
    // it.
    catalog::Settings settings_;
    std::unique_ptr<MainWindow> window_;
    // Not owned: it points into window_'s widgets and is valid only while window_ lives.
    ResultListView* list_ = nullptr;
    UrlRecorder urls_;
};

// A right click moves the current row before the menu opens; the Menu key and Shift+F10 must each
// open a popup, which the queued timer sees and closes.
TEST_F(ResultMenuTest, RightClickAndKeysOpenTheMenu) {
    click(1, {}, Qt::RightButton);  // a right click selects the row under it
    EXPECT_EQ(list_->currentRow(), 1);
    const QStringList expected{u"&Copy"_qs, u"Copy &Path"_qs, u"&Open"_qs,
                               u"Open Containing &Folder"_qs, u"&Save Results\u2026"_qs};
    EXPECT_EQ(menuWhenOpenedBy(QContextMenuEvent::Mouse), expected);
    EXPECT_EQ(menuWhenOpenedBy(QContextMenuEvent::Keyboard), expected);

    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        bool opened = false;
        QTimer::singleShot(0, [&opened] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                opened = true;
                popup->close();
            }
        });
        QTest::keyClick(list_, key, modifiers);
        EXPECT_TRUE(opened) << key;
    }
}

// Walks the focus chain once around from List1, keeping the widgets that take Tab focus except
// WidthDefiner. The first eight must come in exactly this order, and the menu must never join the
// chain.
TEST_F(ResultMenuTest, TheWindowsCaptionAndTabOrderStayAsTheyWere) {
    EXPECT_EQ(window_->windowTitle(), u"KOB DELV"_qs);
    const QStringList order{u"List1"_qs,    u"Command1"_qs, u"Text1"_qs,    u"List2"_qs,
                            u"Command2"_qs, u"Command3"_qs, u"Command5"_qs, u"Command4"_qs};
    QStringList chain;
    QWidget* start = window_->findChild<QWidget*>(order.first());
    QWidget* widget = start;
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) != 0 &&
            widget->objectName() != u"WidthDefiner") {
            chain << widget->objectName();
        }
        widget = widget->nextInFocusChain();
    } while (widget != start && widget != nullptr);
    EXPECT_EQ(chain.mid(0, order.size()), order);
    EXPECT_FALSE(chain.contains(u"ResultMenu"_qs));
}

// A search that finds nothing leaves the menu with the same five items, each of them disabled.
TEST_F(ResultMenuTest, WithoutResultsNothingIsOffered) {
    window_->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(u"nothing like it"_qs);
    window_->goDelving();
    EXPECT_EQ(menuWhenOpenedBy(QContextMenuEvent::Mouse),
              (QStringList{u"&Copy (disabled)"_qs, u"Copy &Path (disabled)"_qs,
                           u"&Open (disabled)"_qs, u"Open Containing &Folder (disabled)"_qs,
                           u"&Save Results\u2026 (disabled)"_qs}));
}

// Shift+click from row 0 to row 2 selects 0 through 2, and Ctrl+click toggles row 1 off. Ctrl+C
// joins the selected lines with '\n' and adds no trailing newline.
TEST_F(ResultMenuTest, ShiftAndCtrlExtendTheSelectionAPlainClickSelectsOne) {
    click(0);
    click(2, Qt::ShiftModifier);
    EXPECT_EQ(list_->selectedRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list_->currentRow(), 2);
    click(1, Qt::ControlModifier);
    EXPECT_EQ(list_->selectedRows(), (std::vector<int>{0, 2}));
    QTest::keyClick(list_, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), lines()[0] + u'\n' + lines()[2]);

    click(1);  // a plain click: that row alone, as before
    EXPECT_EQ(list_->selectedRows(), std::vector<int>{1});
    EXPECT_EQ(list_->currentRow(), 1);
    // Shift+Down extends the selection from row 1, and a plain Up collapses it back to the current
    // row.
    QTest::keyClick(list_, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(list_->selectedRows(), (std::vector<int>{1, 2}));
    QTest::keyClick(list_, Qt::Key_Up);
    EXPECT_EQ(list_->selectedRows(), std::vector<int>{1});
    action("CopyAction")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), lines()[1]);
}

TEST_F(ResultMenuTest, CopyPathGivesThePosixPathWhenConnectedElseTheCataloguedOne) {
    click(0);
    click(2, Qt::ShiftModifier);
    action("CopyPathAction")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QString::fromUtf8(test_.posix("media/stick/Fotos/beach, \"big\".jpg")) + u'\n' +
                  QString::fromUtf8(test_.posix("media/stick/Fotos/other beach.png")) +
                  u"\nD:\\beach\uF00Aline.txt");
}

// Open passes the file's URL to the desktop and Open Containing Folder passes its folder's URL; no
// message box is shown for either.
TEST_F(ResultMenuTest, OpenHandsTheFileOrItsFolderToTheDesktop) {
    click(0);
    ASSERT_EQ(lines()[0], u"[Stick]:\\Fotos\\beach, \"big\".jpg"_qs);
    action("OpenAction")->trigger();
    action("OpenContainingFolderAction")->trigger();
    ASSERT_EQ(urls_.opened.size(), 2);
    EXPECT_EQ(urls_.opened[0], QUrl::fromLocalFile(QString::fromUtf8(
                                   test_.posix("media/stick/Fotos/beach, \"big\".jpg"))));
    EXPECT_EQ(urls_.opened[1],
              QUrl::fromLocalFile(QString::fromUtf8(test_.posix("media/stick/Fotos"))));
    EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(ResultMenuTest, OpenSaysWhichDiskToConnectOrThatItIsNotKnown) {
    // With only drive C left, the Stick volume's drive is gone, so neither action may reach the
    // desktop.
    test_.setDrives("C=" + test_.posix("c"));
    click(0);
    action("OpenAction")->trigger();
    click(2);
    action("OpenContainingFolderAction")->trigger();
    EXPECT_TRUE(urls_.opened.isEmpty());
    ASSERT_EQ(boxes_.shown.size(), 2u);
    EXPECT_EQ(boxes_.shown[0].text,
              u"Connect the disk labelled STICK (volume Stick) and try again."_qs);
    EXPECT_EQ(boxes_.shown[1].text,
              u"The disk of volume \u00C4lter is not known: index it again to open its files."_qs);
    // Over the window they came from, which gets the focus back.
    EXPECT_EQ(boxes_.shown[0].owner, window_.get());
    EXPECT_EQ(boxes_.shown[1].owner, window_.get());
}

// Save writes the lines joined by '\n' with a trailing '\n', replacing the earlier contents; the
// CSV form writes a header and CRLF rows instead.
TEST_F(ResultMenuTest, SaveResultsWritesTextOrCsvAndTellsAFailure) {
    const QString text = QString::fromUtf8(test_.posix("out/results.txt"));
    const QString csv = QString::fromUtf8(test_.posix("out/results.csv"));
    test_.writeFile("out/results.txt", "former");
    QString target = text;
    window_->resultMenu().setSaveDialog([&target] {
        return std::optional(ResultMenu::SaveTarget{target, false});
    });
    action("SaveResultsAction")->trigger();
    EXPECT_EQ(test_.readFile("out/results.txt"), (lines().join(u'\n') + u'\n').toUtf8());

    target = csv;
    action("SaveResultsAction")->trigger();
    EXPECT_EQ(test_.readFile("out/results.csv"),
              QString(u"volume,path,posix_path\r\n"
                      u"Stick,\"E:\\Fotos\\beach, \"\"big\"\".jpg\",\"" +
                      QString::fromUtf8(test_.posix("media/stick/Fotos/beach, ")) +
                      u"\"\"big\"\".jpg\"\r\n"
                      u"Stick,E:\\Fotos\\other beach.png," +
                      QString::fromUtf8(test_.posix("media/stick/Fotos/other beach.png")) +
                      u"\r\n"
                      u"\u00C4lter,D:\\beach\uF00Aline.txt,\r\n")
                  .toUtf8());
    EXPECT_TRUE(boxes_.shown.empty());

    // Creating anything under /out/ now fails with no space on the device, so the next save must
    // report the failure and leave the earlier file untouched.
    test_.files().failOn(Operation::Create, "/out/", std::errc::no_space_on_device);
    target = text;
    action("SaveResultsAction")->trigger();
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_TRUE(boxes_.shown[0].text.startsWith(u"The results could not be saved to " + text))
        << boxes_.shown[0].text.toStdString();
    EXPECT_EQ(boxes_.shown[0].owner, window_.get());
    EXPECT_EQ(test_.readFile("out/results.txt"), (lines().join(u'\n') + u'\n').toUtf8());

    // Cancelled: nothing is written, nothing is said.
    window_->resultMenu().setSaveDialog([] { return std::optional<ResultMenu::SaveTarget>(); });
    action("SaveResultsAction")->trigger();
    EXPECT_EQ(boxes_.shown.size(), 1u);
}

}  // namespace
}  // namespace kob::browser

#include "result_menu_test.moc"
