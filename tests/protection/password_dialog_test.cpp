/*
 * Drives the password dialog as a user would, over a main window built on a catalogue with one
 * open and one protected volume, and checks what the dialog shows, which message boxes it raises,
 * whether it closes, what the main window lists afterwards and whether the settings file changed.
 * SetUp writes the catalogue and loads the window as at start-up. open() then creates and shows a
 * fresh dialog, and the helpers find its controls by object name, type into them and press OK. The
 * settings file's bytes, read at set-up, are the baseline for telling whether anything was
 * written.
 */
#include "protection/password_dialog.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <ostream>

#include "browser/extent_list_view.h"
#include "browser/main_window.h"
#include "catalog/volumes.h"
#include "platform/ui/twips.h"
#include "support/scripted_message_boxes.h"
#include "support/test_system.h"

namespace kob::protection {
namespace {

using kob::testing::ScriptedMessageBoxes;
using kob::testing::TestSystem;

const QString kIncorrect = u"Password is incorrect."_qs;
const QString kDiffer =
    u"New password cannot be set. First entry field does not match second entry field. "
    u"Please re-type it."_qs;
// The limit is checked at its edge by the cases below: ten characters are stored, eleven are
// refused.
const QString kTooLong = u"Passwords must be 10 characters or less."_qs;
const QString kEmpty = u"You must type a password!"_qs;

// The main window as the program wires it to the dialog.
class MainWindowOwner final : public PasswordDialogOwner {
public:
    // Holds only a reference, so the main window must outlive this owner. The fixture's member
    // order ensures it.
    explicit MainWindowOwner(browser::MainWindow& window) : window_(window) {}
    QWidget& window() override { return window_; }
    // Reloading reruns the start-up load, so the list is rebuilt from the catalogue and whatever
    // password the window can then read.
    void reloadVolumeList() override { window_.Form_Load(); }
    catalog::WindowSize outerSizeTwips() const override { return window_.outerSizeTwips(); }
    // The dialog hands the window a way to read the typed password.
    // OnceClosedTheTypedPasswordListsNothingMore shows that the window lists protected volumes
    // only while that dialog exists.
    void setPasswordFieldSource(std::function<QString()> source) override {
        window_.setPasswordFieldSource(std::move(source));
    }

private:
    browser::MainWindow& window_;
};

// The main window over a catalogue with an open and a protected volume,
// loaded as at start-up.
class PasswordDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each ASSERT_FALSE expects an empty std::error_code. The master password written here,
        // "master", is the right one in every test.
        ASSERT_FALSE(catalog::createSettingsFile(u"master", catalog::kMainWindowDesignSize));
        ASSERT_FALSE(catalog::writeVolume(u"Open", catalog::VolumeKind::Open, "C:\\a\r\n"));
        ASSERT_FALSE(catalog::writeVolume(u"Secret", catalog::VolumeKind::Protected, "C:\\s\r\n"));
        // settings_ is declared before window_, so it is built first and destroyed after the
        // window that uses it.
        window_ = std::make_unique<browser::MainWindow>(settings_);
        owner_ = std::make_unique<MainWindowOwner>(*window_);
        // Captures any request to end the program in ended_, so the request is observable by the
        // test.
        window_->setProgramEnder([this] { ended_ = true; });
        // Loaded as at start-up, before any password is confirmed, so only the open volume is
        // listed.
        window_->Form_Load();
        // Baseline bytes. A test that expects nothing stored compares the file against these.
        settingsBefore_ = test_.readFile("home/Kob-Delv.ini");
    }

    // Each call builds a new dialog on the shared settings and owner. Making it the active window
    // lets keyboard input reach it and lets the focus checks pass.
    void open() {
        dialog_ = std::make_unique<PasswordDialog>(settings_, *owner_);
        dialog_->show();
        QApplication::setActiveWindow(dialog_.get());
    }

    template <typename T>
    T* control(const char* name) {
        // Uses EXPECT, not ASSERT, so a missing control records a failure naming it and returns
        // null instead of stopping the helper.
        T* found = dialog_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Fills the dialog as a user would: types into the fields, ticks the box.
    void fill(const QString& current, bool change, const QString& first = {},
              const QString& second = {}) {
        // The order matters: Text2 and Text3 stay disabled until the box is ticked, and a disabled
        // field ignores key presses. With change false, first and second therefore type nothing.
        QTest::keyClicks(control<QLineEdit>("Text1"), current);
        if (change) {
            QTest::mouseClick(control<QCheckBox>("Check1"), Qt::LeftButton);
        }
        QTest::keyClicks(control<QLineEdit>("Text2"), first);
        QTest::keyClicks(control<QLineEdit>("Text3"), second);
    }
    // Command1 is the OK button and Command2 is Cancel.
    void clickOk() { QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton); }

    QStringList volumeTitles() {
        // Reads the titles straight from the main window's List1 model, one row per listed volume,
        // in row order.
        const auto* model = qobject_cast<QStandardItemModel*>(
            window_->findChild<browser::ExtentListView*>(u"List1"_qs)->model());
        QStringList titles;
        for (int row = 0; row < model->rowCount(); ++row) {
            titles << model->item(row)->text();
        }
        return titles;
    }
    QStringList shownTexts() const {
        // The texts of every message box raised so far, in the order they appeared.
        QStringList texts;
        for (const auto& box : boxes_.shown) {
            texts << box.text;
        }
        return texts;
    }
    // Whether the settings file holds this master password now (by a fresh load).
    bool storedPasswordIs(QStringView password) {
        // A separate Settings loaded from disk, so the check sees what was written to the file
        // rather than the in-memory settings_.
        catalog::Settings fresh;
        catalog::WindowSize size;
        EXPECT_EQ(
            fresh.LoadSettings(catalog::LoadStage::StartUp, catalog::kMainWindowDesignSize, size),
            catalog::LoadResult::Loaded);
        // verify checks the typed text against the stored password. The file keeps a hash, not the
        // text.
        return fresh.MasterPassword().verify(password);
    }

    // Declared first, so it exists before and outlives everything that reads or writes its files.
    TestSystem test_;
    ScriptedMessageBoxes boxes_;
    catalog::Settings settings_;
    std::unique_ptr<browser::MainWindow> window_;
    std::unique_ptr<MainWindowOwner> owner_;
    // Members are destroyed in reverse order: the dialog first, then the owner it refers to, then
    // the window the owner refers to.
    std::unique_ptr<PasswordDialog> dialog_;
    QByteArray settingsBefore_;
    bool ended_ = false;
};

const QStringList kOpenOnly{u"Open"_qs};
const QStringList kOpenAndProtected{u"Open"_qs, u"Secret"_qs};

TEST_F(PasswordDialogTest, OpensEmptyWithTheNewPasswordFieldsDisabled) {
    open();
    EXPECT_EQ(dialog_->windowTitle(), u"Enter Password"_qs);
    // The size comes from the design size in twips, 4680 by 1875, converted per axis.
    EXPECT_EQ(dialog_->size(),
              QSize(platform::twipsToPixelsX(4680), platform::twipsToPixelsY(1875)));
    const Qt::WindowFlags flags = dialog_->windowFlags();
    // No title-bar controls are offered, so the dialog can be left only through its buttons or a
    // programmatic close.
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(dialog_->isModal());
    EXPECT_EQ(dialog_->parentWidget(), window_.get());
    for (const char* name : {"Text1", "Text2", "Text3"}) {
        EXPECT_TRUE(control<QLineEdit>(name)->text().isEmpty()) << name;
        EXPECT_EQ(control<QLineEdit>(name)->echoMode(), QLineEdit::Password) << name;
    }
    EXPECT_FALSE(control<QCheckBox>("Check1")->isChecked());
    for (const char* name : {"Text2", "Text3"}) {
        EXPECT_FALSE(control<QLineEdit>(name)->isEnabled()) << name;
    }
    for (const char* name : {"Label2", "Label3"}) {
        EXPECT_FALSE(control<QLabel>(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(control<QLineEdit>("Text1")->hasFocus());
    // The leading spaces leave room for the tick box that sits on the frame's caption.
    EXPECT_EQ(control<QGroupBox>("Frame1")->title(), u"      Change Password"_qs);
    EXPECT_EQ(control<QLabel>("Label1")->text(), u"Enter Password: "_qs);
    EXPECT_EQ(control<QLineEdit>("Text1")->geometry(), platform::twipsRect(1440, 240, 3015, 285));
    EXPECT_EQ(control<QPushButton>("Command1")->geometry(),
              platform::twipsRect(3480, 840, 1095, 375));
    EXPECT_EQ(control<QPushButton>("Command2")->geometry(),
              platform::twipsRect(3480, 1320, 1095, 375));
    // No button is a default button, which is why Enter on a focused button does nothing in the
    // later tests.
    for (const char* name : {"Command1", "Command2"}) {
        EXPECT_FALSE(control<QPushButton>(name)->isDefault()) << name;
        EXPECT_FALSE(control<QPushButton>(name)->autoDefault()) << name;
    }
}

TEST_F(PasswordDialogTest, TabGoesThroughTheFieldsInOrderSkippingDisabledOnes) {
    open();
    QStringList order;
    // Four Tab presses record each focus stop while Text2 and Text3 are disabled. The two disabled
    // fields are skipped.
    for (int i = 0; i < 4; ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, (QStringList{u"Text1"_qs, u"Check1"_qs, u"Command1"_qs, u"Command2"_qs}));
    // Ticking in code enables the new-password fields just as a click does, so the next pass has
    // six stops.
    control<QCheckBox>("Check1")->setChecked(true);
    control<QLineEdit>("Text1")->setFocus();
    order.clear();
    for (int i = 0; i < 6; ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, (QStringList{u"Text1"_qs, u"Check1"_qs, u"Text2"_qs, u"Text3"_qs,
                                  u"Command1"_qs, u"Command2"_qs}));
}

// Each field is named, for assistive technology, by the label before it; the
// tick box by the frame's caption it sits on. Enter on a focused button stays inert.
TEST_F(PasswordDialogTest, FieldsAreNamedByTheirLabels) {
    open();
    const auto nameOf = [this](const char* name) {
        return QAccessible::queryAccessibleInterface(control<QWidget>(name))
            ->text(QAccessible::Name);
    };
    // The label's trailing colon and space are dropped from the accessible name, and the frame
    // caption's leading spaces are dropped too.
    EXPECT_EQ(nameOf("Text1"), u"Enter Password");
    EXPECT_EQ(nameOf("Text2"), u"Password");
    EXPECT_EQ(nameOf("Text3"), u"Re-enter");
    EXPECT_EQ(nameOf("Check1"), u"Change Password");
    // Return on the focused Cancel button neither closes the dialog nor raises a box.
    QTest::keyClick(control<QPushButton>("Command2"), Qt::Key_Return);
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(PasswordDialogTest, TheTickEnablesTheNewPasswordFieldsAndTheirTextStays) {
    open();
    auto* check = control<QCheckBox>("Check1");
    QTest::mouseClick(check, Qt::LeftButton);
    for (const char* name : {"Text2", "Text3"}) {
        EXPECT_TRUE(control<QLineEdit>(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(control<QLabel>("Label2")->isEnabled());
    EXPECT_TRUE(control<QLabel>("Label3")->isEnabled());
    QTest::keyClicks(control<QLineEdit>("Text2"), u"kept"_qs);
    // The second click unticks the box. The fields are disabled again but keep what was typed.
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_FALSE(control<QLineEdit>("Text2")->isEnabled());
    EXPECT_FALSE(control<QLabel>("Label2")->isEnabled());
    EXPECT_EQ(control<QLineEdit>("Text2")->text(), u"kept"_qs);
}

// One OK press and all that follows it.
struct OkCase {
    // Also used as the generated test name, so it may hold only letters, digits and underscores.
    const char* name;
    const char16_t* current;
    bool change;
    const char16_t* first;
    const char16_t* second;
    // Expected:
    QStringList messages;
    QStringList titles;
    bool closes;
    QStringList listed;              // the main window's list afterwards
    const char16_t* storedPassword;  // what the settings file opens with afterwards
    // An empty text2After means both Text2 and Text3 are expected empty. Otherwise Text2 holds
    // text2After and Text3 still holds second.
    const char16_t* text2After;      // Text2 and Text3 while the dialog stays open
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const OkCase& row, std::ostream* out) {
    *out << row.name;
}

class PasswordDialogOk : public PasswordDialogTest, public ::testing::WithParamInterface<OkCase> {};

TEST_P(PasswordDialogOk, RefusesOrStoresAndReloads) {
    const OkCase& c = GetParam();
    open();
    fill(QString::fromUtf16(c.current), c.change, QString::fromUtf16(c.first),
         QString::fromUtf16(c.second));
    clickOk();

    EXPECT_EQ(shownTexts(), c.messages);
    // Bounded by both counts, so a wrong number of boxes is reported by the shownTexts comparison
    // rather than by indexing past either list.
    for (std::size_t i = 0; i < boxes_.shown.size() && i < std::size_t(c.titles.size()); ++i) {
        EXPECT_EQ(boxes_.shown[i].title, c.titles[qsizetype(i)]);
        EXPECT_EQ(boxes_.shown[i].icon, platform::MessageBoxIcon::Information);
        EXPECT_EQ(boxes_.shown[i].buttons, platform::MessageBoxButtons::Ok);
    }
    EXPECT_EQ(dialog_->isVisible(), !c.closes);
    // A dialog that stays open still reports Rejected, because no result has been set and
    // QDialog's initial result is Rejected.
    EXPECT_EQ(dialog_->result(), c.closes ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(volumeTitles(), c.listed);
    // The password is checked both in the file and in the shared settings the dialog changed.
    EXPECT_TRUE(storedPasswordIs(QStringView(c.storedPassword)));
    EXPECT_TRUE(settings_.MasterPassword().verify(QStringView(c.storedPassword)));
    // Written only when a new password was stored (a fresh hash, even for the same password).
    const bool stored = c.closes && c.change;
    // The file is unchanged exactly when nothing was stored. For example, in TheSamePasswordAgain
    // storing "master" over "master" still rewrites the file.
    EXPECT_EQ(test_.readFile("home/Kob-Delv.ini") == settingsBefore_, !stored);
    if (!c.closes) {
        EXPECT_EQ(control<QLineEdit>("Text1")->text(), QString::fromUtf16(c.current));
        EXPECT_EQ(control<QCheckBox>("Check1")->isChecked(), c.change);
        EXPECT_EQ(control<QLineEdit>("Text2")->text(), QString::fromUtf16(c.text2After));
        EXPECT_EQ(control<QLineEdit>("Text3")->text(),
                  c.text2After[0] == 0 ? QString() : QString::fromUtf16(c.second));
    }
}

const QStringList kNone;
const QStringList kSorry{u"Sorry..."_qs};
const QStringList kError{u"Error"_qs};

// For example, DifferentEntriesAreBothEmptied types the right "master", ticks the box and enters
// "abc" and "abd". It expects one "Sorry..." box with kDiffer, the dialog still open, both new
// fields cleared and "master" still stored. In ANewPasswordListsOnlyTheOpenVolumes, the typed
// current password "master" no longer matches the stored "newpass", so only Open is listed.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordDialogOk,
    ::testing::Values(OkCase{"WrongPassword",
                             u"Master",
                             false,
                             u"",
                             u"",
                             {kIncorrect},
                             kSorry,
                             false,
                             kOpenOnly,
                             u"master",
                             u""},
                      OkCase{"WrongPasswordWithNewOnesTyped",
                             u"wrong",
                             true,
                             u"new",
                             u"new",
                             {kIncorrect},
                             kSorry,
                             false,
                             kOpenOnly,
                             u"master",
                             u"new"},
                      OkCase{"RightPasswordListsTheProtectedVolumes", u"master", false, u"", u"",
                             kNone, kNone, true, kOpenAndProtected, u"master", u""},
                      OkCase{"BothNewFieldsEmpty",
                             u"master",
                             true,
                             u"",
                             u"",
                             {kEmpty},
                             kError,
                             false,
                             kOpenOnly,
                             u"master",
                             u""},
                      OkCase{"ElevenCharactersKeepBothFields",
                             u"master",
                             true,
                             u"12345678901",
                             u"12345678901",
                             {kTooLong},
                             kError,
                             false,
                             kOpenOnly,
                             u"master",
                             u"12345678901"},
                      OkCase{"DifferentEntriesAreBothEmptied",
                             u"master",
                             true,
                             u"abc",
                             u"abd",
                             {kDiffer},
                             kSorry,
                             false,
                             kOpenOnly,
                             u"master",
                             u""},
                      OkCase{"EntriesDifferingInCaseDiffer",
                             u"master",
                             true,
                             u"Abc",
                             u"abc",
                             {kDiffer},
                             kSorry,
                             false,
                             kOpenOnly,
                             u"master",
                             u""},
                      OkCase{"ANewPasswordListsOnlyTheOpenVolumes", u"master", true, u"newpass",
                             u"newpass", kNone, kNone, true, kOpenOnly, u"newpass", u""},
                      OkCase{"TenCharactersAreAccepted", u"master", true, u"1234567890",
                             u"1234567890", kNone, kNone, true, kOpenOnly, u"1234567890", u""},
                      OkCase{"TheSamePasswordAgainListsTheProtectedVolumes", u"master", true,
                             u"master", u"master", kNone, kNone, true, kOpenAndProtected, u"master",
                             u""}),
    [](const ::testing::TestParamInfo<OkCase>& row) { return row.param.name; });

TEST_F(PasswordDialogTest, NewFieldsTypedThenUntickedAreIgnored) {
    open();
    // The new entries differ, which would be refused if they counted. Unticking first makes OK
    // accept without storing anything.
    fill(u"master"_qs, true, u"abc"_qs, u"xyz"_qs);
    QTest::mouseClick(control<QCheckBox>("Check1"), Qt::LeftButton);
    clickOk();
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
    EXPECT_EQ(volumeTitles(), kOpenAndProtected);
    EXPECT_EQ(test_.readFile("home/Kob-Delv.ini"), settingsBefore_);
}

TEST_F(PasswordDialogTest, EnterInThePasswordFieldIsOk) {
    open();
    QTest::keyClicks(control<QLineEdit>("Text1"), u"wrong"_qs);
    // Return in Text1 acts as OK. The wrong password raises one box and leaves the dialog open.
    QTest::keyClick(control<QLineEdit>("Text1"), Qt::Key_Return);
    EXPECT_EQ(shownTexts(), QStringList{kIncorrect});
    EXPECT_TRUE(dialog_->isVisible());
    control<QLineEdit>("Text1")->setText(u"master"_qs);
    // The keypad Enter key works as OK too.
    QTest::keyClick(control<QLineEdit>("Text1"), Qt::Key_Enter);
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
    EXPECT_EQ(volumeTitles(), kOpenAndProtected);
}

TEST_F(PasswordDialogTest, EnterElsewhereAndEscapeDoNothing) {
    open();
    // Fills in a complete, matching change, so any key that acted as OK here would store "abc" and
    // change the file.
    fill(u"master"_qs, true, u"abc"_qs, u"abc"_qs);
    for (const char* name : {"Text2", "Text3"}) {
        QTest::keyClick(control<QLineEdit>(name), Qt::Key_Return);
    }
    QTest::keyClick(control<QPushButton>("Command1"), Qt::Key_Return);
    QTest::keyClick(control<QPushButton>("Command2"), Qt::Key_Return);
    QTest::keyClick(control<QLineEdit>("Text1"), Qt::Key_Escape);
    QTest::keyClick(dialog_.get(), Qt::Key_Escape);
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_EQ(volumeTitles(), kOpenOnly);
    EXPECT_EQ(test_.readFile("home/Kob-Delv.ini"), settingsBefore_);
}

TEST_F(PasswordDialogTest, CancelAfterFailedAttemptsStoresAndReloadsNothing) {
    open();
    fill(u"nope"_qs, true, u"abc"_qs, u"abc"_qs);
    // With the wrong current password, each press raises its own "incorrect" box, so two presses
    // give two.
    clickOk();
    clickOk();
    control<QLineEdit>("Text1")->setText(u"master"_qs);  // typed, never confirmed
    QTest::mouseClick(control<QPushButton>("Command2"), Qt::LeftButton);
    EXPECT_EQ(shownTexts(), (QStringList{kIncorrect, kIncorrect}));
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(dialog_->result(), QDialog::Rejected);
    EXPECT_EQ(volumeTitles(), kOpenOnly);
    EXPECT_EQ(test_.readFile("home/Kob-Delv.ini"), settingsBefore_);
    // The shared settings still hold "master", so no failed attempt altered the password in
    // memory.
    EXPECT_TRUE(settings_.MasterPassword().verify(u"master"));
}

TEST_F(PasswordDialogTest, AWindowManagerCloseCountsAsCancel) {
    open();
    fill(u"master"_qs, true, u"abc"_qs, u"abc"_qs);
    // A programmatic close stands for closing through the window manager, and it rejects the
    // dialog like Cancel.
    dialog_->close();
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(dialog_->result(), QDialog::Rejected);
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_EQ(volumeTitles(), kOpenOnly);
    EXPECT_EQ(test_.readFile("home/Kob-Delv.ini"), settingsBefore_);
}

TEST_F(PasswordDialogTest, OnceClosedTheTypedPasswordListsNothingMore) {
    open();
    fill(u"master"_qs, false);
    clickOk();
    EXPECT_EQ(volumeTitles(), kOpenAndProtected);
    // Destroying the dialog leaves the window with no live password to read.
    dialog_.reset();
    // So the reload lists only the open volume, although "master" was confirmed before.
    window_->Form_Load();  // as after "Add Volume"
    EXPECT_EQ(volumeTitles(), kOpenOnly);
}

TEST_F(PasswordDialogTest, ViewProtectedOpensTheDialogModallyOverTheMainWindow) {
    // The window's View Protected action opens the dialog through showPasswordDialog.
    window_->setViewProtectedAction([this] { showPasswordDialog(settings_, *owner_); });
    bool driven = false;
    // The click below blocks in the dialog's modal loop. A zero-delay timer runs inside that loop,
    // so the lambda can drive the dialog while it is open. A failed ASSERT only leaves the lambda,
    // and driven then stays false.
    QTimer::singleShot(0, [&driven] {
        auto* dialog = qobject_cast<PasswordDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* text1 = dialog->findChild<QLineEdit*>(u"Text1"_qs);
        ASSERT_TRUE(text1->text().isEmpty());
        QTest::keyClicks(text1, u"master"_qs);
        QTest::keyClick(text1, Qt::Key_Return);
        driven = true;
    });
    // Returns only after the modal dialog has closed, so every check below sees its outcome.
    QTest::mouseClick(window_->findChild<QPushButton*>(u"Command2"_qs), Qt::LeftButton);
    EXPECT_TRUE(driven);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(volumeTitles(), kOpenAndProtected);
    EXPECT_TRUE(window_->findChildren<PasswordDialog*>().isEmpty());  // discarded once closed
}

}  // namespace
}  // namespace kob::protection
