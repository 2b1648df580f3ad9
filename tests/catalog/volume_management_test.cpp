// Renaming and removing a volume with its details, and failures that leave
// both files as they were.
#include "catalog/volume_management.h"

#include <gtest/gtest.h>

#include "catalog/volume_details.h"
#include "platform/file_attributes.h"
#include "platform/files.h"
#include "support/test_system.h"

namespace kob::catalog {
namespace {

using kob::testing::Operation;
using kob::testing::TestSystem;

// Only the label and entry count are set, so the count tells one volume's details from another's.
VolumeDetails detailsWith(qint64 entries) {
    VolumeDetails details;
    details.label = u"L"_qs;
    details.entryCount = entries;
    return details;
}

// The ASSERTs return from this helper only, so a failed setup still lets the calling test go on.
// The written content is six bytes, as the size test below relies on.
void makeVolume(QStringView title, VolumeKind kind, qint64 entries, bool withDetails = true) {
    ASSERT_FALSE(writeVolume(title, kind, "D:\\a\r\n"));
    if (withDetails) {
        ASSERT_FALSE(writeVolumeDetails(title, kind, detailsWith(entries)));
    }
}

TEST(VolumeManagement, RenameTakesTheDetailsAlong) {
    TestSystem test;
    makeVolume(u"Old", VolumeKind::Protected, 5);
    // A protected volume keeps its .kobd extension under the new title, and its content, details
    // and Hidden attribute move with it.
    ASSERT_FALSE(renameVolume(u"Old.kobd", u"New one"));
    EXPECT_EQ(listVolumeFiles(kAllVolumesPattern), QStringList{u"New one.kobd"_qs});
    EXPECT_EQ(test.readFile("home/Volumes/New one.kobd"), QByteArray("D:\\a\r\n"));
    EXPECT_EQ(readVolumeDetails(u"New one.kobd"), detailsWith(5));
    EXPECT_EQ(readVolumeDetails(u"Old.kobd"), std::nullopt);
    std::uint32_t attributes = 0;
    ASSERT_FALSE(
        platform::getFileAttributes(volumeFilePath(u"New one", VolumeKind::Protected), attributes));
    EXPECT_EQ(attributes, platform::FileAttribute::Hidden);
    ASSERT_FALSE(platform::getFileAttributes(detailsFilePath(u"New one.kobd"), attributes));
    EXPECT_EQ(attributes, platform::FileAttribute::Hidden);
}

TEST(VolumeManagement, RenameRefusesBadOrTakenTitles) {
    TestSystem test;
    makeVolume(u"A", VolumeKind::Open, 1);
    makeVolume(u"B", VolumeKind::Open, 2);
    makeVolume(u"P", VolumeKind::Protected, 3);
    // Empty titles, path separators, a drive colon, wildcards, redirection signs, a quote and a
    // control character are each refused.
    for (const char16_t* bad :
         {u"", u"a/b", u"a\\b", u"x:y", u"q?", u"*", u"<", u">", u"|", u"\"", u"tab\there"}) {
        EXPECT_EQ(renameVolume(u"A.kobt", bad), std::errc::invalid_argument)
            << QString::fromUtf16(bad).toStdString();
    }
    EXPECT_EQ(renameVolume(u"A.kobt", u"B"), std::errc::file_exists);
    // Title clashes are checked without regard to case, and only within one kind.
    EXPECT_EQ(renameVolume(u"A.kobt", u"b"), std::errc::file_exists);  // titles ignore case
    // A title of the other kind is free.
    EXPECT_FALSE(renameVolume(u"A.kobt", u"P"));
    EXPECT_EQ(readVolumeDetails(u"P.kobt"), detailsWith(1));
    EXPECT_EQ(readVolumeDetails(u"P.kobd"), detailsWith(3));
    // Only the case of the title changes.
    EXPECT_FALSE(renameVolume(u"B.kobt", u"b"));
    EXPECT_EQ(readVolumeDetails(u"b.kobt"), detailsWith(2));
    EXPECT_EQ(renameVolume(u"Gone.kobt", u"X"), std::errc::no_such_file_or_directory);
}

TEST(VolumeManagement, AFailedRenameLeavesBothFilesAsTheyWere) {
    TestSystem test;
    makeVolume(u"Old", VolumeKind::Open, 7);
    // The details cannot follow: the volume is put back.
    test.files().failOn(Operation::Rename, ".details/New.kobt.json",
                        std::errc::read_only_file_system);
    // The error returned is the one from the details' rename, and no details file is left under
    // the new title.
    EXPECT_EQ(renameVolume(u"Old.kobt", u"New"), std::errc::read_only_file_system);
    EXPECT_EQ(listVolumeFiles(kAllVolumesPattern), QStringList{u"Old.kobt"_qs});
    EXPECT_EQ(readVolumeDetails(u"Old.kobt"), detailsWith(7));
    EXPECT_EQ(readVolumeDetails(u"New.kobt"), std::nullopt);

    // The volume itself cannot be renamed: nothing moves.
    test.files().clearFaults();
    test.files().failOn(Operation::Rename, "Volumes/New.kobt", std::errc::permission_denied);
    EXPECT_EQ(renameVolume(u"Old.kobt", u"New"), std::errc::permission_denied);
    EXPECT_EQ(listVolumeFiles(kAllVolumesPattern), QStringList{u"Old.kobt"_qs});
    EXPECT_EQ(readVolumeDetails(u"Old.kobt"), detailsWith(7));
}

TEST(VolumeManagement, StaleDetailsOfTheNewTitleAreNotTakenOver) {
    TestSystem test;
    makeVolume(u"Old", VolumeKind::Open, 0, false);
    test.writeFile("home/Volumes/.details/New.kobt.json", detailsToJson(detailsWith(9)));
    // A details file already lying under the new title is not adopted: afterwards the renamed
    // volume has no details.
    ASSERT_FALSE(renameVolume(u"Old.kobt", u"New"));
    EXPECT_EQ(readVolumeDetails(u"New.kobt"), std::nullopt);
}

TEST(VolumeManagement, RemoveTakesTheDetailsAlong) {
    TestSystem test;
    makeVolume(u"Gone", VolumeKind::Open, 1);
    makeVolume(u"Gone", VolumeKind::Protected, 2);
    // Removing the open volume leaves the protected one of the same title, and its details, alone.
    ASSERT_FALSE(removeVolume(u"Gone.kobt"));
    EXPECT_EQ(listVolumeFiles(kAllVolumesPattern), QStringList{u"Gone.kobd"_qs});
    EXPECT_FALSE(platform::fileExists(detailsFilePath(u"Gone.kobt")));
    EXPECT_EQ(readVolumeDetails(u"Gone.kobd"), detailsWith(2));
    QStringList left;
    // The details folder then lists only the protected volume's details, so removal leaves no
    // other file behind there.
    ASSERT_FALSE(platform::listFolder(detailsFolder(), platform::NamePattern(u"*"),
                                      {true, false, true, true}, left));
    EXPECT_EQ(left, QStringList{u"Gone.kobd.json"_qs});
    // A volume without details goes too.
    makeVolume(u"Bare", VolumeKind::Open, 0, false);
    ASSERT_FALSE(removeVolume(u"Bare.kobt"));
    EXPECT_FALSE(platform::fileExists(volumeFilePath(u"Bare", VolumeKind::Open)));
}

TEST(VolumeManagement, AFailedRemoveLeavesBothFilesAsTheyWere) {
    TestSystem test;
    makeVolume(u"Kept", VolumeKind::Open, 4);
    test.files().failOn(Operation::Remove, "Volumes/Kept.kobt", std::errc::permission_denied);
    // Removing the volume file fails, so its details are kept too.
    EXPECT_EQ(removeVolume(u"Kept.kobt"), std::errc::permission_denied);
    EXPECT_EQ(listVolumeFiles(kAllVolumesPattern), QStringList{u"Kept.kobt"_qs});
    EXPECT_EQ(readVolumeDetails(u"Kept.kobt"), detailsWith(4));

    test.files().clearFaults();
    // Removal first moves the details aside under a .removing name. When that move fails, the
    // volume is not removed either.
    test.files().failOn(Operation::Rename, ".details/Kept.kobt.json.removing", std::errc::io_error);
    EXPECT_EQ(removeVolume(u"Kept.kobt"), std::errc::io_error);
    EXPECT_EQ(listVolumeFiles(kAllVolumesPattern), QStringList{u"Kept.kobt"_qs});
    EXPECT_EQ(readVolumeDetails(u"Kept.kobt"), detailsWith(4));
    // A volume that does not exist gives no_such_file_or_directory.
    EXPECT_EQ(removeVolume(u"Missing.kobt"), std::errc::no_such_file_or_directory);
}

TEST(VolumeManagement, VolumeFileSizeAndKind) {
    TestSystem test;
    makeVolume(u"S", VolumeKind::Open, 1);
    // The content written by makeVolume is D, colon, backslash, a, CR and LF: six bytes.
    EXPECT_EQ(volumeFileSize(u"S.kobt"), 6u);
    EXPECT_EQ(volumeFileSize(u"Nope.kobt"), std::nullopt);
    // The kind comes from the extension, whatever its case.
    EXPECT_EQ(kindOfVolumeFile(u"X.KOBD"), VolumeKind::Protected);
    EXPECT_EQ(kindOfVolumeFile(u"X.kobt"), VolumeKind::Open);
}

}  // namespace
}  // namespace kob::catalog
