/*
 * Tests for createCatalogue, each run inside a TestSystem sandbox. A successful call returns
 * std::nullopt. It makes any missing home folders with mode 0700 and leaves existing parent
 * folders as they are. It writes a settings file that opens with the new password at the design
 * window size, and it keeps an existing volumes folder. A failure carries an error code and the
 * path it concerns, for example a settings file that already exists or a folder that could not be
 * made.
 */
#include "catalog/catalogue_creation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "catalog/settings.h"
#include "catalog/volumes.h"
#include "platform/files.h"
#include "support/test_system.h"

namespace kob::catalog {
namespace {

using kob::testing::TestSystem;

// Masking with 07777 drops the file-type bits, so a folder compares as 0700 rather than 040700.
// EXPECT is used instead of ASSERT because gtest's ASSERT macros only work in functions that
// return void.
mode_t modeOf(const QByteArray& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.constData(), &status), 0) << path.constData();
    return status.st_mode & 07777;
}

// A new catalogue only counts as opening if the start-up load succeeds, the password verifies and
// the stored window size is the design size.
bool opensWith(QStringView password) {
    Settings settings;
    WindowSize size;
    return settings.LoadSettings(LoadStage::StartUp, kMainWindowDesignSize, size) ==
               LoadResult::Loaded &&
           settings.MasterPassword().verify(password) && size == kMainWindowDesignSize;
}

TEST(CatalogueCreation, MakesTheMissingHomeFoldersPrivateThenVolumesAndSettings) {
    TestSystem test;
    test.writeFile("data/keep", "");  // an existing folder above the home keeps its mode
    ::chmod(test.posix("data").constData(), 0755);
    // The home lies two levels below "data", so both "share" and "kob-delv" are missing and must
    // be created.
    test.source().environmentValues["KOB_DELV_HOME"] = test.posix("data/share/kob-delv");

    ASSERT_EQ(createCatalogue(u"first"), std::nullopt);

    EXPECT_EQ(modeOf(test.posix("data")), 0755u);
    EXPECT_EQ(modeOf(test.posix("data/share")), 0700u);
    EXPECT_EQ(modeOf(test.posix("data/share/kob-delv")), 0700u);
    EXPECT_TRUE(platform::folderExists(catalogueFolder()));
    EXPECT_TRUE(opensWith(u"first"));
    EXPECT_TRUE(listVolumeFiles(kAllVolumesPattern).isEmpty());
}

TEST(CatalogueCreation, KeepsAnExistingCatalogueFolderAndItsVolumes) {
    TestSystem test;
    // Writing a volume first creates the home and Volumes folders, so createCatalogue finds an
    // existing catalogue folder.
    test.writeFile("home/Volumes/Backup.kobt", "C:\\a\r\n");
    ASSERT_EQ(createCatalogue(u"pw"), std::nullopt);
    EXPECT_EQ(listVolumeFiles(kOpenVolumesPattern), QStringList{u"Backup.kobt"_qs});
    EXPECT_TRUE(opensWith(u"pw"));
}

TEST(CatalogueCreation, RefusesWhenASettingsFileExistsAndChangesNothing) {
    TestSystem test;
    test.writeFile("home/Kob-Delv.ini", "old\r\n1\r\n2\r\n");
    const auto failure = createCatalogue(u"new");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->error, std::errc::file_exists);
    EXPECT_EQ(failure->path, settingsFilePath());
    EXPECT_EQ(test.readFile("home/Kob-Delv.ini"), "old\r\n1\r\n2\r\n");
}

TEST(CatalogueCreation, TellsWhichFolderCouldNotBeMade) {
    TestSystem test;
    // A regular file named "blocked" makes it impossible to create any folder beneath it.
    test.writeFile("blocked", "a file where a folder should be");
    test.source().environmentValues["KOB_DELV_HOME"] = test.posix("blocked/kob-delv");
    const auto failure = createCatalogue(u"pw");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->path, QString::fromUtf8(test.posix("blocked/kob-delv")));
    // The failed call must not have written a settings file.
    EXPECT_FALSE(platform::fileExists(settingsFilePath()));
}

}  // namespace
}  // namespace kob::catalog
