/*
 * Drives the first-run password window through simulated keys and clicks, against a test system
 * whose home folder does not exist yet. Message boxes are recorded instead of shown. Refused
 * passwords must show the expected box and create nothing, while an accepted one creates the
 * catalogue with settings that verify it. Cancel and Escape must leave no folders, and a catalogue
 * that cannot be made is told while the window stays. Further tests check that needsFirstRun
 * depends on the settings file, and that the window icon comes from the icon theme when one is
 * installed.
 */
#include "launcher/first_run_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "catalog/settings.h"
#include "catalog/volumes.h"
#include "launcher/first_run.h"
#include "platform/files.h"
#include "platform/ui/artwork.h"
#include "support/scripted_message_boxes.h"
#include "support/test_system.h"

namespace kob::launcher {
namespace {

using kob::testing::ScriptedMessageBoxes;
using kob::testing::TestSystem;

const QString kDiffer =
    u"New password cannot be set. First entry field does not match second entry field. "
    u"Please re-type it."_qs;
const QString kTooLong = u"Passwords must be 10 characters or less."_qs;
const QString kEmpty = u"You must type a password!"_qs;

// A user without a catalogue: the home folder does not exist yet.
class FirstRunWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Places the home folder at user/share/kob-delv inside the test system, where nothing
        // exists yet.
        test_.source().environmentValues["KOB_DELV_HOME"] = test_.posix("user/share/kob-delv");
        window_.show();
        // The window is shown and made active so simulated key clicks reach its fields.
        QApplication::setActiveWindow(&window_);
    }

    template <typename T>
    T* control(const char* name) {
        T* found = window_.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit* first() { return control<QLineEdit>("firstPassword"); }
    QLineEdit* second() { return control<QLineEdit>("secondPassword"); }
    void type(const QString& once, const QString& again) {
        QTest::keyClicks(first(), once);
        QTest::keyClicks(second(), again);
    }
    void clickOk() { QTest::mouseClick(control<QPushButton>("okButton"), Qt::LeftButton); }

    bool catalogueExists() {
        return platform::fileExists(catalog::settingsFilePath()) ||
               platform::folderExists(catalog::catalogueFolder());
    }

    TestSystem test_;
    ScriptedMessageBoxes boxes_;
    FirstRunWindow window_;
};

TEST_F(FirstRunWindowTest, RefusesAsThePasswordDialogDoesAndCreatesNothing) {
    struct Case {
        QString once;
        QString again;
        QString text;
        QString title;
        bool emptied;
    };
    // Passwords that differ only in case empty both fields under the title "Sorry...". Eleven
    // letters is over the ten allowed, and empty fields are refused; both of these leave the
    // fields as typed.
    const Case cases[] = {
        {u"secret"_qs, u"Secret"_qs, kDiffer, u"Sorry..."_qs, true},
        {u"abcdefghijk"_qs, u"abcdefghijk"_qs, kTooLong, u"Error"_qs, false},
        {QString(), QString(), kEmpty, u"Error"_qs, false},
    };
    for (const Case& c : cases) {
        // The fields and the recorded boxes are cleared so that no text or box carries from one
        // case into the next.
        first()->clear();
        second()->clear();
        boxes_.shown.clear();
        type(c.once, c.again);
        clickOk();
        ASSERT_EQ(boxes_.shown.size(), 1u) << c.text.toStdString();
        EXPECT_EQ(boxes_.shown.front().text, c.text);
        EXPECT_EQ(boxes_.shown.front().title, c.title);
        EXPECT_EQ(boxes_.shown.front().icon, platform::MessageBoxIcon::Information);
        EXPECT_EQ(boxes_.shown.front().owner, &window_);
        EXPECT_EQ(first()->text(), c.emptied ? QString() : c.once) << c.text.toStdString();
        EXPECT_EQ(second()->text(), c.emptied ? QString() : c.again) << c.text.toStdString();
        EXPECT_TRUE(window_.isVisible());
        EXPECT_FALSE(catalogueExists());
    }
}

TEST_F(FirstRunWindowTest, OkCreatesTheCatalogueAsKobInitDoes) {
    ASSERT_TRUE(needsFirstRun());
    // Exactly ten characters, the longest password accepted.
    type(u"tenletters"_qs, u"tenletters"_qs);
    clickOk();
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_EQ(window_.result(), QDialog::Accepted);
    EXPECT_FALSE(window_.isVisible());
    EXPECT_TRUE(platform::folderExists(catalog::catalogueFolder()));
    catalog::Settings settings;
    catalog::WindowSize size;
    // Loading at start-up must succeed and give the main window's design size back unchanged.
    ASSERT_EQ(
        settings.LoadSettings(catalog::LoadStage::StartUp, catalog::kMainWindowDesignSize, size),
        catalog::LoadResult::Loaded);
    EXPECT_TRUE(settings.MasterPassword().verify(u"tenletters"));
    EXPECT_EQ(size, catalog::kMainWindowDesignSize);
    EXPECT_FALSE(needsFirstRun());
}

TEST_F(FirstRunWindowTest, EnterInTheFieldsIsOk) {
    type(u"pw"_qs, u"pw"_qs);
    QTest::keyClick(second(), Qt::Key_Return);
    EXPECT_EQ(window_.result(), QDialog::Accepted);
    EXPECT_TRUE(platform::fileExists(catalog::settingsFilePath()));
}

TEST_F(FirstRunWindowTest, CancelAndEscapeCreateNothing) {
    type(u"pw"_qs, u"pw"_qs);
    QTest::mouseClick(control<QPushButton>("cancelButton"), Qt::LeftButton);
    EXPECT_EQ(window_.result(), QDialog::Rejected);
    EXPECT_FALSE(catalogueExists());
    // Cancel must not create even the outer user folder.
    EXPECT_FALSE(QDir(QString::fromUtf8(test_.posix("user"))).exists());

    // Shown again so Escape is tried on the same window after the first rejection.
    window_.show();
    QTest::keyClick(first(), Qt::Key_Escape);
    EXPECT_FALSE(window_.isVisible());
    EXPECT_EQ(window_.result(), QDialog::Rejected);
    EXPECT_FALSE(catalogueExists());
}

TEST_F(FirstRunWindowTest, ACatalogueThatCannotBeMadeIsToldAndTheWindowStays) {
    // A file where the share folder should be makes the catalogue impossible to create. The box
    // must name that path and use the critical icon.
    test_.writeFile("user/share", "a file where the folder should be");
    type(u"pw"_qs, u"pw"_qs);
    clickOk();
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_TRUE(boxes_.shown.front().text.startsWith(u"The catalogue could not be created: " +
                                                     QString::fromUtf8(test_.posix("user/share"))))
        << boxes_.shown.front().text.toStdString();
    EXPECT_EQ(boxes_.shown.front().icon, platform::MessageBoxIcon::Critical);
    EXPECT_EQ(boxes_.shown.front().owner, &window_);
    EXPECT_TRUE(window_.isVisible());
    EXPECT_FALSE(platform::fileExists(catalog::settingsFilePath()));
}

TEST(FirstRun, NeededOnlyWithoutASettingsFile) {
    TestSystem test;
    EXPECT_TRUE(needsFirstRun());
    test.writeFile("home/Kob-Delv.ini", "\r\n");  // even an empty one: the program decides
    EXPECT_FALSE(needsFirstRun());
    // The program file is expected at program/KOB-DELV inside the test system.
    EXPECT_EQ(programFile(), test.posix("program/KOB-DELV"));
}

// The window icon comes from the icon theme where the package installed one.
TEST(ProgramWindowIcon, PrefersTheIconThemeAndFallsBackToTheDrawnIcon) {
    // QIcon's theme settings are process-wide, so they are saved here and restored at the end
    // rather than carried into later tests.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    QTemporaryDir themes;
    ASSERT_TRUE(themes.isValid());
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(u"hicolor"_qs);

    // The temporary theme has no kob-delv icon yet, so programWindowIcon must fall back to the
    // drawn icon, compared as a 48-pixel image.
    const QImage drawn = platform::programIcon().pixmap(48).toImage();
    EXPECT_EQ(platform::programWindowIcon().pixmap(48).toImage(), drawn);

    ASSERT_TRUE(QDir(themes.path()).mkpath(u"hicolor/48x48/apps"_qs));
    QFile index(themes.path() + u"/hicolor/index.theme");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // A minimal index.theme with one 48-pixel Threshold directory, enough for QIcon to find a
    // 48x48 application icon.
    index.write(
        "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
        "[48x48/apps]\nSize=48\nContext=Applications\nType=Threshold\n");
    index.close();
    QImage red(48, 48, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(themes.path() + u"/hicolor/48x48/apps/kob-delv.png"));
    QIcon::setThemeName(u"hicolor"_qs);  // reads the theme afresh

    const QIcon icon = platform::programWindowIcon();
    EXPECT_EQ(icon.name(), u"kob-delv"_qs);
    // A red centre pixel shows the theme's file was used rather than the drawn icon.
    EXPECT_EQ(icon.pixmap(48).toImage().pixelColor(24, 24), QColor(Qt::red));

    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(themeName);
}

}  // namespace
}  // namespace kob::launcher
