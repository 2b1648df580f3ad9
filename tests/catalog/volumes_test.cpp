/*
 * Checks how the volume catalogue keeps lists of entries as files under home/Volumes of the test
 * system. The title names the file, with .kobt for an open volume and .kobd for a protected one.
 * volumeContent and appendVolumeLine turn entries into bytes, and writeVolume stores those bytes
 * as the whole file. listVolumeFiles, existingVolumeTitle, displayTitle and readVolume find and
 * read what is already there. writeVolume and readVolume return an error value that tests false on
 * success, so successes are asserted with ASSERT_FALSE and failures are compared with std::errc
 * values.
 */
#include "catalog/volumes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/codepage.h"
#include "platform/file_attributes.h"
#include "support/test_system.h"

namespace kob::catalog {
namespace {

using kob::testing::Operation;
using kob::testing::TestSystem;

// The é in the third entry comes out as the two bytes C3 A9, its UTF-8 form. Every entry, the last
// included, ends with CR LF, and the file is named by the title plus .kobt.
TEST(Volumes, AVolumeIsItsEntriesEachEndedByCarriageReturnAndLineFeed) {
    TestSystem test;
    const QStringList entries{u"D:\\SETUP.EXE"_qs, u"D:\\DOCS\\MANUAL.TXT"_qs,
                              u"D:\\Fotos\\\u00E9t\u00E9.jpg"_qs};
    ASSERT_FALSE(writeVolume(u"Games 1", VolumeKind::Open, volumeContent(entries)));
    EXPECT_EQ(test.readFile("home/Volumes/Games 1.kobt"),
              QByteArray(
                  "D:\\SETUP.EXE\r\nD:\\DOCS\\MANUAL.TXT\r\nD:\\Fotos\\\xC3\xA9t\xC3\xA9.jpg\r\n"));
}

// Entries of every kind, lone surrogates included, are each encoded as the
// system encodes text: the content is their encodings, each with CR LF.
TEST(Volumes, ContentIsEachEntryEncodedAsSystemText) {
    // These are the two halves of one surrogate pair, used below alone or in reversed order so
    // that no entry holds a valid pair.
    const QChar high(char16_t(0xD83D));
    const QChar low(char16_t(0xDE00));
    const QStringList entries{u""_qs,
                              u"C:\\a"_qs,
                              u"C:\\\u00E9\u0434\u5199\U0001F600"_qs,
                              u"C:\\end"_qs + high,
                              QString(low) + u"start"_qs,
                              u"C:\\"_qs + low + high + u"x"_qs,
                              QString(5000, u'w')};
    // The expectation is built with the same platform encoder. The test therefore pins that the
    // content matches it exactly, however that encoder treats lone surrogates, the empty entry and
    // the 5000-character one.
    QByteArray expected;
    for (const QString& entry : entries) {
        expected += platform::encodeSystemText(entry) + "\r\n";
    }
    EXPECT_EQ(volumeContent(entries), expected);
    // appendVolumeLine must add to bytes already there without touching them, giving the same
    // lines volumeContent gives.
    QByteArray appended = "kept\r\n";
    for (const QString& entry : entries) {
        appendVolumeLine(appended, entry);
    }
    EXPECT_EQ(appended, "kept\r\n" + expected);
}

TEST(Volumes, ProtectedVolumesAreHiddenAndListedOnlyByTheirPattern) {
    TestSystem test;
    // Open and protected volumes of one title are separate files, so the second write leaves the
    // first in place.
    ASSERT_FALSE(writeVolume(u"Backup", VolumeKind::Open, "C:\\a\r\n"));
    ASSERT_FALSE(writeVolume(u"Backup", VolumeKind::Protected, "C:\\b\r\n"));
    std::uint32_t attributes = 0;
    ASSERT_FALSE(
        platform::getFileAttributes(volumeFilePath(u"Backup", VolumeKind::Protected), attributes));
    // This is equality, not just a set bit: the protected file carries Hidden and no other
    // attribute.
    EXPECT_EQ(attributes, platform::FileAttribute::Hidden);
    ASSERT_FALSE(
        platform::getFileAttributes(volumeFilePath(u"Backup", VolumeKind::Open), attributes));
    EXPECT_EQ(attributes & platform::FileAttribute::Hidden, 0u);

    // The open pattern leaves the hidden .kobd file out.
    EXPECT_EQ(listVolumeFiles(kOpenVolumesPattern), QStringList{u"Backup.kobt"_qs});
    // Name order puts the protected one first.
    EXPECT_EQ(listVolumeFiles(kAllVolumesPattern),
              (QStringList{u"Backup.kobd"_qs, u"Backup.kobt"_qs}));
}

TEST(Volumes, AnExistingVolumeIsFoundWhateverTheCaseOfItsTitle) {
    TestSystem test;
    ASSERT_FALSE(writeVolume(u"Disk1", VolumeKind::Open, "C:\\a\r\n"));
    ASSERT_FALSE(writeVolume(u"\u00C9t\u00E9", VolumeKind::Open, "C:\\a\r\n"));
    ASSERT_FALSE(writeVolume(u"Secret", VolumeKind::Protected, "C:\\b\r\n"));
    // Each case gives a title and kind to look up, and the stored title expected back, or nullopt
    // when no file of that kind matches.
    const struct {
        const char16_t* title;
        VolumeKind kind;
        std::optional<QString> existing;
    } cases[] = {
        {u"Disk1", VolumeKind::Open, u"Disk1"_qs},
        {u"disk1", VolumeKind::Open, u"Disk1"_qs},
        {u"DISK1", VolumeKind::Open, u"Disk1"_qs},
        {u"\u00E9T\u00C9", VolumeKind::Open, u"\u00C9t\u00E9"_qs},
        {u"secret", VolumeKind::Protected, u"Secret"_qs},
        // The other kind is another file: an open and a protected volume
        // of one title live side by side.
        {u"disk1", VolumeKind::Protected, std::nullopt},
        {u"Secret", VolumeKind::Open, std::nullopt},
        {u"Disk", VolumeKind::Open, std::nullopt},
        {u"Disk1 ", VolumeKind::Open, std::nullopt},
    };
    // Matching ignores case, non-ASCII letters included, so éTÉ finds Été. Otherwise it is exact:
    // a shorter title or a trailing space finds nothing.
    for (const auto& c : cases) {
        EXPECT_EQ(existingVolumeTitle(c.title, c.kind), c.existing)
            << QStringView(c.title).toString().toStdString();
    }
    // With the whole folder gone, the lookup reports no volume rather than failing.
    QDir(QFile::decodeName(test.posix("home/Volumes"))).removeRecursively();
    EXPECT_EQ(existingVolumeTitle(u"Disk1", VolumeKind::Open), std::nullopt);
}

TEST(Volumes, WritingReplacesTheVolumeWhoseFileNameDiffersOnlyInCase) {
    TestSystem test;
    // The files are written directly, so their extensions' case differs from what writeVolume
    // itself would produce.
    test.writeFile("home/Volumes/Up.KOBT", "C:\\old\r\n");
    test.writeFile("home/Volumes/Up.kobd", "C:\\secret\r\n");
    ASSERT_FALSE(writeVolume(u"up", VolumeKind::Open, "C:\\new\r\n"));
    // The write reuses Up.KOBT under its existing spelling instead of adding up.kobt beside it, so
    // the folder still holds two files.
    EXPECT_EQ(listVolumeFiles(kAllVolumesPattern), (QStringList{u"Up.kobd"_qs, u"Up.KOBT"_qs}));
    EXPECT_EQ(test.readFile("home/Volumes/Up.KOBT"), QByteArray("C:\\new\r\n"));
    // The other kind stays another file.
    EXPECT_EQ(test.readFile("home/Volumes/Up.kobd"), QByteArray("C:\\secret\r\n"));
}

TEST(Volumes, ListsOnlyVolumeFilesOfTheFolderItself) {
    TestSystem test;
    // Only A.B.kobt and X.KOBT should match. The extension compares without case, notes.txt and
    // b.kobd are other kinds, Sub/Inner.kobt lies in a subfolder, and Folder.kobt is a folder, not
    // a file.
    for (const char* name : {"A.B.kobt", "X.KOBT", "notes.txt", "Sub/Inner.kobt", "b.kobd"}) {
        test.writeFile(QByteArray("home/Volumes/") + name, "C:\\x\r\n");
    }
    QDir().mkpath(QFile::decodeName(test.posix("home/Volumes/Folder.kobt")));
    const QStringList files = listVolumeFiles(kOpenVolumesPattern);
    EXPECT_EQ(files, (QStringList{u"A.B.kobt"_qs, u"X.KOBT"_qs}));
    QStringList titles;
    for (const QString& file : files) {
        // displayTitle strips only the last extension, so A.B.kobt keeps A.B.
        titles << displayTitle(file);
    }
    EXPECT_EQ(titles, (QStringList{u"A.B"_qs, u"X"_qs}));
}

TEST(Volumes, WritingAgainLeavesOnlyTheNewEntries) {
    TestSystem test;
    ASSERT_FALSE(writeVolume(u"V", VolumeKind::Protected, "C:\\one\r\nC:\\two\r\nC:\\three\r\n"));
    // The shorter second write must leave none of the longer first file's bytes behind.
    ASSERT_FALSE(writeVolume(u"V", VolumeKind::Protected, "C:\\new\r\n"));
    EXPECT_EQ(test.readFile("home/Volumes/V.kobd"), QByteArray("C:\\new\r\n"));
}

TEST(Volumes, AFailingWriteLeavesTheFormerVolume) {
    TestSystem test;
    ASSERT_FALSE(writeVolume(u"V", VolumeKind::Open, "C:\\former\r\n"));
    // Creating any file inside the Volumes folder now fails with no space on device, and
    // writeVolume hands that same error back.
    test.files().failOn(Operation::Create, "/Volumes/", std::errc::no_space_on_device);
    EXPECT_EQ(writeVolume(u"V", VolumeKind::Open, "C:\\new\r\n"), std::errc::no_space_on_device);
    // The failed write leaves V.kobt with its former bytes and no second file beside it, as the
    // listing shows.
    EXPECT_EQ(test.readFile("home/Volumes/V.kobt"), QByteArray("C:\\former\r\n"));
    EXPECT_EQ(listVolumeFiles(kAllVolumesPattern), QStringList{u"V.kobt"_qs});
}

TEST(Volumes, AMissingCatalogueFolderListsNothingAndIsNeverCreated) {
    TestSystem test;
    ASSERT_TRUE(QDir(QFile::decodeName(test.posix("home/Volumes"))).removeRecursively());
    EXPECT_TRUE(listVolumeFiles(kAllVolumesPattern).isEmpty());
    // The write returns a true error value and does not make the missing folder.
    EXPECT_TRUE(writeVolume(u"V", VolumeKind::Open, "C:\\x\r\n"));
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(test.posix("home/Volumes"))));
}

TEST(Volumes, TitlesThatCouldLeaveTheCatalogueAreRefused) {
    TestSystem test;
    // These are refused: the empty title, either separator, a drive-style colon, wildcard and
    // redirection characters, the quote, and control characters such as newline and tab.
    // writeVolume refuses each one with invalid_argument too.
    for (const char16_t* title : {u"", u"a/b", u"a\\b", u"..\\up", u"C:x", u"a*", u"a?", u"a<",
                                  u"a>", u"a|", u"a\"", u"line\nbreak", u"tab\there"}) {
        EXPECT_FALSE(isValidVolumeTitle(QStringView(title)));
        EXPECT_EQ(writeVolume(QStringView(title), VolumeKind::Open, "C:\\x\r\n"),
                  std::errc::invalid_argument);
    }
    // A lone .. holds no separator and is accepted, as are spaces, dots, brackets and non-ASCII
    // letters.
    for (const char16_t* title : {u"Backup 3", u"A.B", u"..", u"\u00E9t\u00E9 [2024]"}) {
        EXPECT_TRUE(isValidVolumeTitle(QStringView(title)));
    }
    // None of the refused writes left a file behind.
    EXPECT_TRUE(listVolumeFiles(kAllVolumesPattern).isEmpty());
}

TEST(Volumes, ReadsAVolumeWhole) {
    TestSystem test;
    // The byte E9 is not valid UTF-8 on its own, and readVolume must still return it unchanged,
    // without decoding.
    test.writeFile("home/Volumes/Old.kobt", "C:\\caf\xE9\r\n");
    QByteArray bytes;
    // readVolume takes the file name with its extension, in the form listVolumeFiles returns.
    ASSERT_FALSE(readVolume(u"Old.kobt", bytes));
    EXPECT_EQ(bytes, QByteArray("C:\\caf\xE9\r\n"));
    // A missing file gives a true error value.
    EXPECT_TRUE(readVolume(u"Missing.kobt", bytes));
}

}  // namespace
}  // namespace kob::catalog
