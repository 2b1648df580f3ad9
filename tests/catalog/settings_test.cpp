/*
 * Tests how Settings reads and writes its settings file: a password line, then window width and
 * height as number lines, each ended by CRLF. The password line is either the older scrambled form
 * or a hash written by a new save. Each test first builds a TestSystem, writes the file under its
 * paths, and can make reads or file creation fail through files().failOn. The number helpers are
 * tested alone, since the size lines go through them.
 */
#include "catalog/settings.h"

#include <gtest/gtest.h>

#include <QFile>

#include "support/test_system.h"

namespace kob::catalog {
namespace {

using kob::testing::Operation;
using kob::testing::TestSystem;

// This is the fallback size: a missing width or height line takes the matching design value, and
// createSettingsFile writes it into a new file.
constexpr WindowSize kDesign = kMainWindowDesignSize;
constexpr const char* kSettings = "home/Kob-Delv.ini";

bool settingsExist(const TestSystem& test) {
    return QFile::exists(QFile::decodeName(test.posix(kSettings)));
}

// Builds a first line in the scrambled password form, encoded as UTF-8, which LoadSettings still
// accepts and verifies.
QByteArray oldStyleLine(QStringView password) {
    return ScramblePassword(password).value().toUtf8();
}

TEST(NumberText, WritesAtMostSevenSignificantDigits) {
    struct Case {
        float value;
        const char* text;
    };
    // 123456789 is not a float value; the nearest float is 123456792. Rounded to seven significant
    // digits that gives 123456800, written without an exponent.
    const Case cases[] = {
        {7815, "7815"},
        {5685, "5685"},
        {0, "0"},
        {-120, "-120"},
        {12.5F, "12.5"},
        {0.25F, "0.25"},
        {123456789.0F, "123456800"},
        {1.0F / 3, "0.3333333"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatNumberText(c.value), QByteArray(c.text)) << c.text;
    }
}

TEST(NumberText, ReadsTheNumberAtTheStartOfTheLine) {
    struct Case {
        const char* text;
        float value;
    };
    // Leading blanks are skipped and anything after the number is ignored. Text with no leading
    // number, the empty string and "nan" all read as 0.
    const Case cases[] = {
        {"7815", 7815},   {"   7815", 7815}, {"\t12.5", 12.5F}, {"-3", -3},
        {"99 twips", 99}, {"abc", 0},        {"", 0},           {"nan", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseNumberText(c.text), c.value) << c.text;
    }
}

TEST(LoadSettings, ReadsPasswordAndSize) {
    TestSystem test;
    // Line two has leading spaces and a fraction, and the number parser keeps the fraction.
    test.writeFile(kSettings, oldStyleLine(u"pass") + "\r\n  9000.5\r\n6000\r\n");
    Settings settings;
    WindowSize size;
    ASSERT_EQ(settings.LoadSettings(LoadStage::StartUp, kDesign, size), LoadResult::Loaded);
    EXPECT_EQ(size, (WindowSize{9000.5F, 6000}));
    EXPECT_TRUE(settings.MasterPassword().verify(u"pass"));
}

TEST(LoadSettings, ReadsAFileWrittenInWindows1252) {
    TestSystem test;
    // The shifted form of "\u00E9t\u00E9" holds bytes that are not UTF-8.
    const QByteArray line = ScramblePassword(u"\u00E9t\u00E9").value().toLatin1();
    test.writeFile(kSettings, line + "\r\n100\r\n200\r\n");
    Settings settings;
    WindowSize size;
    ASSERT_EQ(settings.LoadSettings(LoadStage::StartUp, kDesign, size), LoadResult::Loaded);
    EXPECT_TRUE(settings.MasterPassword().verify(u"\u00E9t\u00E9"));
}

TEST(LoadSettings, MissingLinesGiveTheDesignSize) {
    TestSystem test;
    // The file has only two lines and no final CRLF, so the width is read and the height falls
    // back to the design height.
    test.writeFile(kSettings, oldStyleLine(u"p") + "\r\n8000");
    Settings settings;
    WindowSize size;
    ASSERT_EQ(settings.LoadSettings(LoadStage::StartUp, kDesign, size), LoadResult::Loaded);
    EXPECT_EQ(size, (WindowSize{8000, kDesign.height}));
}

TEST(LoadSettings, EndsTheProgramWithoutAPasswordAndChangesNothing) {
    struct Case {
        const char* content;  // nullptr: no file
        LoadStage stage;
        LoadResult result;
    };
    // At start-up, a file that is missing, empty or has an empty first line ends the program. On
    // reload, a missing or empty file keeps what is held, but an empty first line still ends it.
    const Case cases[] = {
        {nullptr, LoadStage::StartUp, LoadResult::EndProgram},
        {"", LoadStage::StartUp, LoadResult::EndProgram},
        {"\r\n7815\r\n5685\r\n", LoadStage::StartUp, LoadResult::EndProgram},
        {"\r\n7815\r\n5685\r\n", LoadStage::Reload, LoadResult::EndProgram},
        {nullptr, LoadStage::Reload, LoadResult::KeptHeld},
        {"", LoadStage::Reload, LoadResult::KeptHeld},
    };
    for (const Case& c : cases) {
        TestSystem test;
        if (c.content != nullptr) {
            test.writeFile(kSettings, c.content);
        }
        Settings settings;
        // A sentinel size that no case may overwrite.
        WindowSize size{1, 2};
        EXPECT_EQ(settings.LoadSettings(c.stage, kDesign, size), c.result);
        EXPECT_EQ(size, (WindowSize{1, 2}));
        EXPECT_FALSE(settings.MasterPassword().isSet());
        // No case creates the file, and an existing one keeps its exact bytes.
        if (c.content == nullptr) {
            EXPECT_FALSE(settingsExist(test));
        } else {
            EXPECT_EQ(test.readFile(kSettings), QByteArray(c.content));
        }
    }
}

TEST(LoadSettings, AReloadThatCannotReadTheFileKeepsWhatIsHeld) {
    TestSystem test;
    test.writeFile(kSettings, oldStyleLine(u"pass") + "\r\n9000\r\n6000\r\n");
    Settings settings;
    WindowSize size;
    ASSERT_EQ(settings.LoadSettings(LoadStage::StartUp, kDesign, size), LoadResult::Loaded);
    // With reads failing, the reload keeps the password from the first load and leaves the
    // caller's size alone.
    test.files().failOn(Operation::Read, "Kob-Delv.ini", std::errc::io_error);
    size = {7000, 5000};
    EXPECT_EQ(settings.LoadSettings(LoadStage::Reload, kDesign, size), LoadResult::KeptHeld);
    EXPECT_EQ(size, (WindowSize{7000, 5000}));
    EXPECT_TRUE(settings.MasterPassword().verify(u"pass"));
}

TEST(SaveSettingsKeepPassword, CarriesLineOneOverByteForByte) {
    TestSystem test;
    // Bytes 0x81 and 0xFF are not valid UTF-8, so any decode and re-encode of line one would alter
    // them.
    const QByteArray line1 = "\x81odd\xFF bytes";
    test.writeFile(kSettings, line1 + "\r\n100\r\n200\r\n");
    Settings settings;
    ASSERT_TRUE(settings.SaveSettingsKeepPassword({7815, 5685}));
    EXPECT_EQ(test.readFile(kSettings), line1 + "\r\n7815\r\n5685\r\n");
}

TEST(SaveSettingsKeepPassword, NeverCreatesOrEmptiesTheFile) {
    TestSystem test;
    Settings settings;
    // Without a file the save fails rather than creating one. After a failed read it fails rather
    // than writing a file without its first line.
    EXPECT_FALSE(settings.SaveSettingsKeepPassword({7815, 5685}));
    EXPECT_FALSE(settingsExist(test));

    test.writeFile(kSettings, "line\r\n1\r\n2\r\n");
    test.files().failOn(Operation::Read, "Kob-Delv.ini", std::errc::io_error);
    EXPECT_FALSE(settings.SaveSettingsKeepPassword({7815, 5685}));
    EXPECT_EQ(test.readFile(kSettings), QByteArray("line\r\n1\r\n2\r\n"));
}

TEST(SaveSettingsNewPassword, StoresAHashThatTheNextLoadVerifies) {
    TestSystem test;
    test.writeFile(kSettings, oldStyleLine(u"old") + "\r\n100\r\n200\r\n");
    Settings settings;
    ASSERT_TRUE(settings.SaveSettingsNewPassword(u"new one", {8000, 6000}));
    EXPECT_TRUE(settings.MasterPassword().verify(u"new one"));

    const QByteArray content = test.readFile(kSettings);
    // Splitting on LF leaves an empty piece after the final CRLF, so four pieces mean exactly
    // three lines.
    const QList<QByteArray> lines = content.split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(isPasswordHash(QString::fromLatin1(lines[0])));
    EXPECT_FALSE(content.contains("new one"));
    EXPECT_TRUE(content.endsWith("\r\n8000\r\n6000\r\n"));

    Settings reloaded;
    WindowSize size;
    ASSERT_EQ(reloaded.LoadSettings(LoadStage::StartUp, kDesign, size), LoadResult::Loaded);
    EXPECT_TRUE(reloaded.MasterPassword().verify(u"new one"));
    EXPECT_FALSE(reloaded.MasterPassword().verify(u"old"));
}

TEST(SaveSettingsNewPassword, AFailingWriteLeavesTheFormerFile) {
    TestSystem test;
    const QByteArray former = oldStyleLine(u"old") + "\r\n100\r\n200\r\n";
    test.writeFile(kSettings, former);
    // Every file creation under the home folder fails, so the new content cannot be written and
    // the former file is expected unchanged.
    test.files().failOn(Operation::Create, "/home/", std::errc::no_space_on_device);
    Settings settings;
    EXPECT_FALSE(settings.SaveSettingsNewPassword(u"new", {8000, 6000}));
    EXPECT_EQ(test.readFile(kSettings), former);
}

TEST(CreateSettingsFile, RefusesWhenOneExists) {
    TestSystem test;
    // A false result means success here, as with the other error-code returns in these tests.
    ASSERT_FALSE(createSettingsFile(u"first", kDesign));
    const QByteArray created = test.readFile(kSettings);
    EXPECT_TRUE(created.endsWith("\r\n7815\r\n5685\r\n"));
    // A second create fails with file_exists and does not overwrite the first password.
    EXPECT_EQ(createSettingsFile(u"second", kDesign), std::errc::file_exists);
    EXPECT_EQ(test.readFile(kSettings), created);
}

}  // namespace
}  // namespace kob::catalog
