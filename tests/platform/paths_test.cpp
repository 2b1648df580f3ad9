/*
 * Checks path handling against a TestSystem. fullPathName turns any drive, relative or POSIX form
 * into a full path, and posixPathOf and windowsPathOf translate between drive paths and the
 * folders the drives are mapped to. The current drive and its folder come from the working
 * directory.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include "support/test_system.h"

namespace kob::platform {
namespace {

using kob::testing::TestSystem;

// D is made the current drive with D:\Work\Now as its folder, so "D:Sub", "\Top" and "Rel\File"
// resolve against it. ".." never climbs above the root, and a path that starts with "/" keeps its
// POSIX form with backslashes turned into slashes.
TEST(Paths, NormalisesEveryForm) {
    TestSystem test;
    test.system().setCurrentFolderOf(u'D', u"D:\\Work\\Now"_qs);
    test.system().setCurrentDrive(u'D');
    struct Case {
        QString path;
        QString full;
    };
    const Case cases[] = {
        {u"C:\\Docs\\Manual.txt"_qs, u"C:\\Docs\\Manual.txt"_qs},
        {u"c:/Docs//Manual.txt"_qs, u"C:\\Docs\\Manual.txt"_qs},
        {u"C:\\"_qs, u"C:\\"_qs},
        {u"C:\\A\\..\\..\\B\\.\\C"_qs, u"C:\\B\\C"_qs},
        {u"D:Sub"_qs, u"D:\\Work\\Now\\Sub"_qs},
        {u"D:"_qs, u"D:\\Work\\Now"_qs},
        {u"C:Sub"_qs, u"C:\\Sub"_qs},  // C's current folder is its root
        {u"\\Top"_qs, u"D:\\Top"_qs},
        {u"Rel\\File"_qs, u"D:\\Work\\Now\\Rel\\File"_qs},
        {u"/home/me/kob\\Volumes"_qs, u"/home/me/kob/Volumes"_qs},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fullPathName(c.path), c.full) << c.path.toStdString();
    }
}

TEST(Paths, MapsDrivesToTheirFolders) {
    TestSystem test;
    test.setDrives("C=" + test.posix("c") + ";D=" + test.posix("d") + ";E=" + test.posix("gone"));
    QByteArray posix;
    // The drive letter is read without regard to case, and U+F00A turns back into the newline
    // byte, as the name mapping does.
    ASSERT_FALSE(posixPathOf(u"d:\\Docs\\line\uF00Abreak", posix));
    EXPECT_EQ(posix, test.posix("d/Docs/line\nbreak"));
    ASSERT_FALSE(posixPathOf(u"C:\\", posix));
    EXPECT_EQ(posix, test.posix("c"));

    EXPECT_EQ(posixPathOf(u"E:\\x", posix), std::errc::no_such_device);  // not ready
    EXPECT_EQ(posixPathOf(u"F:\\x", posix), std::errc::no_such_device);  // no such drive
}

TEST(Paths, FindsTheDriveThatHoldsAPosixPath) {
    TestSystem test;
    test.setDrives("C=" + test.root() + ";D=" + test.posix("d"));
    // D's folder lies inside C's, so a path under d goes to D; "dx" only shares a prefix with "d"
    // and falls back to C.
    EXPECT_EQ(windowsPathOf(test.posix("d/Sub/caf\xE9")), u"D:\\Sub\\caf\uF0E9"_qs);
    EXPECT_EQ(windowsPathOf(test.posix("d")), u"D:\\"_qs);
    EXPECT_EQ(windowsPathOf(test.posix("dx/file")), u"C:\\dx\\file"_qs);
    EXPECT_EQ(windowsPathOf("/elsewhere"), std::nullopt);
}

TEST(Paths, CurrentDriveFollowsTheWorkingDirectory) {
    TestSystem test;
    test.source().workingFolder = test.posix("d/Projects");
    EXPECT_EQ(test.system().currentDrive(), u'D');
    EXPECT_EQ(test.system().currentFolderOf(u'D'), u"D:\\Projects"_qs);
    EXPECT_EQ(test.system().currentFolderOf(u'C'), u"C:\\"_qs);
}

TEST(Paths, CurrentDriveIsCOutsideEveryDrive) {
    TestSystem test;
    test.source().workingFolder = "/nowhere/at/all";
    EXPECT_EQ(test.system().currentDrive(), u'C');
}

}  // namespace
}  // namespace kob::platform
