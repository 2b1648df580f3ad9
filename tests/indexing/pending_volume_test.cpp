#include "indexing/pending_volume.h"

#include <gtest/gtest.h>

namespace kob::indexing {
namespace {

using catalog::VolumeKind;

TEST(PendingVolume, NamesTheVolumeOfATitleAndKind) {
    // The title is kept as given, spaces included. Reading back matches the extension without
    // regard to case, so .KOBD still gives Protected.
    EXPECT_EQ(pendingVolumePathFor(u" Games 1 ", false), u"Volumes\\ Games 1 .kobt");
    EXPECT_EQ(pendingVolumePathFor(u"Games 1", true), u"Volumes\\Games 1.kobd");

    const auto open = volumeTargetOf(u"Volumes\\ Games 1 .kobt");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->title, u" Games 1 ");
    EXPECT_EQ(open->kind, VolumeKind::Open);
    const auto secret = volumeTargetOf(u"Volumes\\Secret.KOBD");
    ASSERT_TRUE(secret);
    EXPECT_EQ(secret->title, u"Secret");
    EXPECT_EQ(secret->kind, VolumeKind::Protected);
}

TEST(PendingVolume, RefusesWhatNamesNoVolumeOfTheCatalogueFolder) {
    // Each path here is refused: an empty path, an empty title, a wrong extension, another folder,
    // a parent step, a slash, wildcards, a tab and a drive prefix.
    for (const char16_t* path :
         {u"", u"Volumes\\.kobt", u"Volumes\\a.txt", u"Other\\a.kobt", u"Volumes\\..\\a.kobt",
          u"Volumes\\a/b.kobt", u"Volumes\\*.kobt", u"Volumes\\a?.kobd", u"Volumes\\a\tb.kobt",
          u"Volumes\\C:x.kobt"}) {
        EXPECT_FALSE(volumeTargetOf(path)) << QString::fromUtf16(path).toStdString();
    }
}

TEST(PendingVolume, TheDialogsAnswerIsReadBackAsChosenCancelledOrRefused) {
    choosePendingVolume(u"Games 1", true);
    EXPECT_EQ(PendingVolumePath, u"Volumes\\Games 1.kobd");
    PendingVolume pending = pendingVolume();
    ASSERT_EQ(pending.state, PendingVolume::State::Chosen);
    EXPECT_EQ(pending.target.title, u"Games 1");
    EXPECT_EQ(pending.target.kind, VolumeKind::Protected);
    EXPECT_EQ(pending.target.filePath, catalog::volumeFilePath(u"Games 1", VolumeKind::Protected));

    choosePendingVolume(u"", false);  // OK on an empty title leaves nothing pending
    EXPECT_EQ(pendingVolume().state, PendingVolume::State::Cancelled);

    choosePendingVolume(u"..\\x", false);  // a pasted title
    EXPECT_EQ(pendingVolume().state, PendingVolume::State::Refused);

    cancelPendingVolume();
    EXPECT_TRUE(PendingVolumePath.isEmpty());
    EXPECT_EQ(pendingVolume().state, PendingVolume::State::Cancelled);
}

TEST(PendingVolume, TheTitleFieldRefusesTheKeysOfCharactersNoTitleHolds) {
    // Iterating a string literal also visits its terminating zero, which is skipped.
    for (const char16_t key : u"*/:?<>|\"\\\t\n\r") {
        if (key != 0) {
            EXPECT_TRUE(isRefusedTitleKey(QChar(key))) << int(key);
        }
    }
    for (const char16_t key : u"aZ0 .-_&'()[]é") {
        if (key != 0) {
            EXPECT_FALSE(isRefusedTitleKey(QChar(key))) << int(key);
        }
    }
}

}  // namespace
}  // namespace kob::indexing
