/*
 * Drives the visual-styles start-up through FakeOsServices and checks both its return value and
 * the exact sequence of system calls it makes. A decision table covers the gate checks (system
 * version, uxtheme.dll, active theme) and then the manifest handling chosen by the three
 * ManifestFlags and by whether a manifest already exists; separate tests cover a failed restart,
 * two copies in a row and a drive-root folder.
 */
#include "styles/visual_styles.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <algorithm>
#include <ostream>

#include "platform/file_attributes.h"
#include "styles/fake_os_services.h"
#include "styles/style_manifest.h"

namespace kob::styles {
namespace {

using kob::testing::FakeOsServices;
namespace FileAttribute = platform::FileAttribute;

// The path that the fake's default folder and file name lead to.
const QString kManifest = u"C:\\Tools\\KOB-DELV.exe.manifest"_qs;
const VersionInfo kVersion{2, 5, 17, u"Offline disk catalogue"_qs, u"KOB"_qs};
// Expected on every manifest the start-up writes.
constexpr std::uint32_t kHiddenSystem = FileAttribute::Hidden | FileAttribute::System;

// The version counts as major plus minor hundredths compared with 5.01, so 4.101 gives 5.01 and
// passes while 4.100 and 3.100 fall short.
TEST(IsWindowsXPOrLater, ComparesMajorPlusMinorHundredthsWith501) {
    const struct {
        int major;
        int minor;
        bool expected;
    } cases[] = {
        {5, 0, false}, {5, 1, true},    {4, 99, false},  {5, 2, true},   {6, 0, true}, {6, 2, true},
        {10, 0, true}, {3, 100, false}, {4, 100, false}, {4, 101, true},  // 4 + 1.01 = 5.01
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsWindowsXPOrLater(platform::SystemVersion{c.major, c.minor}), c.expected)
            << c.major << '.' << c.minor;
    }
}

// The default locale is switched to one whose decimal separator is a comma and set back
// afterwards; the comparison must give the same answers.
TEST(IsWindowsXPOrLater, DoesNotDependOnTheLocalesDecimalSeparator) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(IsWindowsXPOrLater(platform::SystemVersion{5, 1}));
    EXPECT_FALSE(IsWindowsXPOrLater(platform::SystemVersion{5, 0}));
    QLocale::setDefault(before);
}

// Each call loads the library again, so two calls leave two entries.
TEST(IsThemeLibraryPresent, LoadsUxthemeByName) {
    FakeOsServices os;
    EXPECT_TRUE(IsThemeLibraryPresent(os));
    os.libraries.clear();
    EXPECT_FALSE(IsThemeLibraryPresent(os));
    EXPECT_EQ(os.log, (QStringList{u"load uxtheme.dll"_qs, u"load uxtheme.dll"_qs}));
}

// One row of the start-up's decision table.
struct BootstrapCase {
    const char* name;
    platform::SystemVersion version;
    bool library;
    bool themeActive;
    bool manifestThere;
    // In order, the fields turn on restarting after a write, removing a found manifest and
    // rewriting a found manifest, as the table rows below bear out.
    ManifestFlags flags;
    bool writeFails;
    // Expected:
    bool result;
    bool manifestAfter;
    QStringList log;  // with M for the manifest's path
};

void PrintTo(const BootstrapCase& row, std::ostream* out) {
    *out << row.name;
}

// Restart after writing and remove a found manifest, with rewriting off.
const ManifestFlags kProgramsCall{true, true, false};

// Every capital M in an entry becomes the manifest path, so table entries must hold no other
// capital M.
QStringList expand(const QStringList& log) {
    QStringList expanded;
    for (const QString& entry : log) {
        expanded << QString(entry).replace(u"M"_qs, kManifest);
    }
    return expanded;
}

// Folder, one backslash, file name with .exe, one blank, then the argument text the test gives the
// fake.
const QString kRestartLine = u"C:\\Tools\\KOB-DELV.exe one \"two three\""_qs;

class Bootstrap : public ::testing::TestWithParam<BootstrapCase> {};

TEST_P(Bootstrap, FollowsTheDecisionTable) {
    const BootstrapCase& c = GetParam();
    FakeOsServices os;
    os.systemVersion = c.version;
    if (!c.library) {
        os.libraries.clear();
    }
    os.themeActive = c.themeActive;
    os.writeFails = c.writeFails;
    os.arguments = u"one \"two three\""_qs;
    const QByteArray old = "an old manifest";
    if (c.manifestThere) {
        os.files[kManifest] = {old, kHiddenSystem};
    }

    EXPECT_EQ(EnsureStyleManifest(c.flags, os, kVersion), c.result);

    // The gate entries come first: none below 5.01, only the load when uxtheme.dll is missing, and
    // the theme query once it loads; the row's own entries follow.
    QStringList expected = {u"load uxtheme.dll"_qs};
    if (!IsWindowsXPOrLater(c.version)) {
        expected.clear();  // nothing else is asked of the system
    } else if (c.library) {
        expected << u"theme"_qs;
    }
    expected << expand(c.log);
    EXPECT_EQ(os.log, expected);
    EXPECT_EQ(os.files.count(kManifest) > 0, c.manifestAfter);
    // Whether a write was asked for decides what a surviving manifest must hold: fresh UTF-8
    // manifest text marked hidden and system, or the old bytes untouched.
    const bool written = std::any_of(os.log.begin(), os.log.end(), [](const QString& entry) {
        return entry.startsWith(u"write "_qs);
    });
    if (c.manifestAfter) {
        const FakeOsServices::File& file = os.files.at(kManifest);
        if (written) {
            EXPECT_EQ(file.bytes, manifestText(kVersion, u"KOB-DELV").toUtf8());
            EXPECT_EQ(file.attributes, kHiddenSystem);
        } else {
            EXPECT_EQ(file.bytes, old);
        }
    }
}

// The gates return false and touch no file. Past them, a missing manifest is written, marked,
// checked for again and, with restart on, started anew and exited; a failed write skips that
// second check and the restart. A found manifest is deleted when removal is on, rewritten when
// only rewriting is on, and otherwise left; either removal or restart-after-write disables
// rewriting. Past the gates, true comes back only where a found manifest is kept or deleted.
INSTANTIATE_TEST_SUITE_P(
    Table, Bootstrap,
    ::testing::Values(
        BootstrapCase{
            "Version50Skips", {5, 0}, true, true, true, kProgramsCall, false, false, true, {}},
        BootstrapCase{"NoThemeLibrarySkips",
                      {6, 2},
                      false,
                      true,
                      true,
                      kProgramsCall,
                      false,
                      false,
                      true,
                      {}},
        BootstrapCase{"NoActiveStyleLeavesAFoundManifest",
                      {6, 2},
                      true,
                      false,
                      true,
                      kProgramsCall,
                      false,
                      false,
                      true,
                      {}},
        BootstrapCase{"Version51WritesAndRestarts",
                      {5, 1},
                      true,
                      true,
                      false,
                      kProgramsCall,
                      false,
                      false,
                      true,
                      {u"exists M"_qs, u"write M"_qs, u"attributes M 6"_qs, u"exists M"_qs,
                       u"start "_qs + kRestartLine, u"exit 0"_qs}},
        BootstrapCase{"FoundManifestIsDeletedWithoutRestart",
                      {6, 2},
                      true,
                      true,
                      true,
                      kProgramsCall,
                      false,
                      true,
                      false,
                      {u"exists M"_qs, u"attributes M 0"_qs, u"delete M"_qs}},
        BootstrapCase{"FoundManifestIsKeptWithoutRemoveFound",
                      {6, 2},
                      true,
                      true,
                      true,
                      {false, false, false},
                      false,
                      true,
                      true,
                      {u"exists M"_qs}},
        BootstrapCase{"RewriteFoundWritesItAnew",
                      {6, 2},
                      true,
                      true,
                      true,
                      {false, false, true},
                      false,
                      false,
                      true,
                      {u"exists M"_qs, u"attributes M 0"_qs, u"delete M"_qs, u"write M"_qs,
                       u"attributes M 6"_qs}},
        BootstrapCase{"RemoveFoundTurnsRewriteFoundOff",
                      {6, 2},
                      true,
                      true,
                      true,
                      {false, true, true},
                      false,
                      true,
                      false,
                      {u"exists M"_qs, u"attributes M 0"_qs, u"delete M"_qs}},
        BootstrapCase{"RestartAfterWriteTurnsRewriteFoundOff",
                      {6, 2},
                      true,
                      true,
                      true,
                      {true, false, true},
                      false,
                      true,
                      true,
                      {u"exists M"_qs}},
        BootstrapCase{"NoManifestWrittenWithoutRestart",
                      {6, 2},
                      true,
                      true,
                      false,
                      {false, false, false},
                      false,
                      false,
                      true,
                      {u"exists M"_qs, u"write M"_qs, u"attributes M 6"_qs}},
        BootstrapCase{"AManifestThatCannotBeWrittenNeverRestarts",
                      {6, 2},
                      true,
                      true,
                      false,
                      kProgramsCall,
                      true,
                      false,
                      false,
                      {u"exists M"_qs, u"write M"_qs, u"attributes M 6"_qs}}),
    [](const ::testing::TestParamInfo<BootstrapCase>& row) { return row.param.name; });

// The exit follows the start whether or not the start succeeds, and the call still returns false.
TEST(Bootstrap, EndsTheFirstCopyEvenWhenTheSecondCannotStart) {
    FakeOsServices os;
    os.startFails = true;
    EXPECT_FALSE(EnsureStyleManifest(kProgramsCall, os, kVersion));
    ASSERT_GE(os.log.size(), 2);
    EXPECT_EQ(os.log.last(), u"exit 0"_qs);
    EXPECT_TRUE(os.log[os.log.size() - 2].startsWith(u"start "_qs));
    EXPECT_EQ(os.files.count(kManifest), 1u);  // left for the next start-up to delete
}

TEST(Bootstrap, TwoCopiesMakeOneRestartAndLeaveNoManifest) {
    // The first copy writes and restarts; the second, on the same system,
    // finds the manifest, deletes it and runs on.
    FakeOsServices os;
    os.arguments = u"\"a b\" c"_qs;
    EXPECT_FALSE(EnsureStyleManifest(kProgramsCall, os, kVersion));
    EXPECT_EQ(os.log.filter(u"start "_qs),
              QStringList{u"start C:\\Tools\\KOB-DELV.exe \"a b\" c"_qs});
    // Clearing the log keeps the files, so the second call finds the manifest the first one wrote.
    os.log.clear();
    EXPECT_TRUE(EnsureStyleManifest(kProgramsCall, os, kVersion));
    EXPECT_TRUE(os.log.filter(u"start "_qs).isEmpty());
    EXPECT_TRUE(os.log.filter(u"exit "_qs).isEmpty());
    // With removal on, the second call deletes that manifest and leaves the map empty.
    EXPECT_TRUE(os.files.empty());
}

// The .exe is taken off the file name before the manifest name is built, while the command line
// adds its backslash even after D:\.
TEST(Bootstrap, ADriveRootGetsOneSeparatorInThePathAndTwoInTheCommandLine) {
    FakeOsServices os;
    os.folder = u"D:\\"_qs;
    os.fileName = u"KOB-DELV.exe"_qs;
    EnsureStyleManifest(kProgramsCall, os, kVersion);
    EXPECT_EQ(os.files.count(u"D:\\KOB-DELV.exe.manifest"_qs), 1u);
    EXPECT_TRUE(os.log.contains(u"start D:\\\\KOB-DELV.exe "_qs));
}

}  // namespace
}  // namespace kob::styles
