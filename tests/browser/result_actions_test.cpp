// The result list's actions without the window: where a hit line came from,
// Copy and Copy Path, Open with the medium connected, absent or unknown, the
// hits Save Results writes, and the rows a selection holds.
#include "browser/result_actions.h"

#include <gtest/gtest.h>

#include "browser/row_selection.h"
#include "catalog/volume_details.h"
#include "platform/system.h"
#include "support/test_system.h"

namespace kob::browser {
namespace {

using kob::testing::TestSystem;

// A catalogue with two volumes: "Stick, 1" indexed from a medium with a UUID,
// and "Old" without details. The result list as a search of both shows it.
class ResultActionsTest : public ::testing::Test {
protected:
    // Drive E is the stick labelled STICK. The catalogued line holds U+F00A where the real file
    // name on the medium has a newline.
    void SetUp() override {
        test_.setDrives("C=" + test_.posix("c") + ";E=" + test_.posix("media/stick") + "|STICK");
        test_.writeFile("media/stick/Fotos/line\nbreak.jpg", "x");
        // The medium is probed by its mount point, and its UUID "u-42" is what the locator matches
        // on.
        test_.source().media[test_.posix("media/stick")] =
            platform::MediumProbe{u"u-42"_qs, u"vfat"_qs, 1000, 10};
        ASSERT_FALSE(catalog::writeVolume(u"Stick, 1", catalog::VolumeKind::Open,
                                          "E:\\Fotos\\line\xEF\x80\x8A"
                                          "break.jpg\r\n"));
        ASSERT_FALSE(catalog::writeVolumeDetails(
            u"Stick, 1", catalog::VolumeKind::Open,
            catalog::describeIndexedDrive(*platform::system().drive(u'E'), 1,
                                          QDateTime::currentDateTimeUtc())));
        ASSERT_FALSE(catalog::writeVolume(u"Old", catalog::VolumeKind::Open, "D:\\a.txt\r\n"));

        lines_ = {u"[Stick, 1]:\\Fotos\\line\uF00Abreak.jpg"_qs, u"[Old]:\\a.txt"_qs};
        // One origin per result row, in row order, giving the volume's file, its title and the
        // drive letter its paths were catalogued under.
        origins_.append(u"Stick, 1.kobt"_qs, u"Stick, 1"_qs, u"E");
        origins_.append(u"Old.kobt"_qs, u"Old"_qs, u"D");
    }

    HitLine line() {
        return [this](int row) { return lines_[row]; };
    }
    // The medium moves to another letter and mount point.
    void moveMedium() {
        // The same UUID now sits at a new mount point under the letter G, so finding the medium
        // cannot rest on its old letter.
        test_.writeFile("media/again/Fotos/line\nbreak.jpg", "x");
        test_.source().media[test_.posix("media/again")] =
            platform::MediumProbe{u"u-42"_qs, u"vfat"_qs, 1000, 10};
        test_.setDrives("C=" + test_.posix("c") + ";G=" + test_.posix("media/again") + "|STICK");
    }
    void unplugMedium() { test_.setDrives("C=" + test_.posix("c")); }

    TestSystem test_;
    QStringList lines_;
    ResultOrigins origins_;
};

// The catalogued path is rebuilt from a hit line by putting the drive letter back in place of
// "[title]". Rows outside the appended range, and every row after clear(), give no origin.
TEST_F(ResultActionsTest, EachLineKnowsItsVolumeAndCataloguedPath) {
    const auto first = origins_.origin(0, lines_[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->volumeFile, u"Stick, 1.kobt"_qs);
    EXPECT_EQ(first->title, u"Stick, 1"_qs);
    EXPECT_EQ(first->cataloguedPath, u"E:\\Fotos\\line\uF00Abreak.jpg"_qs);
    EXPECT_EQ(origins_.origin(1, lines_[1])->cataloguedPath, u"D:\\a.txt"_qs);
    EXPECT_FALSE(origins_.origin(2, u"[x]:\\y"));
    EXPECT_FALSE(origins_.origin(-1, lines_[0]));
    origins_.clear();
    EXPECT_FALSE(origins_.origin(0, lines_[0]));
}

TEST_F(ResultActionsTest, CopyTakesTheLinesAsShown) {
    // Lines are joined with "\n" and no trailing newline, keeping U+F00A as shown.
    EXPECT_EQ(copiedLines({0, 1}, line()),
              u"[Stick, 1]:\\Fotos\\line\uF00Abreak.jpg\n[Old]:\\a.txt"_qs);
    EXPECT_EQ(copiedLines({1}, line()), u"[Old]:\\a.txt"_qs);
}

// Each phase uses a new locator. "Old" has no details, so its path stays as catalogued even while
// the stick is connected.
TEST_F(ResultActionsTest, CopyPathGivesThePosixPathOnlyWhileTheMediumIsConnected) {
    {
        catalog::MediumLocator locator;
        EXPECT_EQ(
            copiedPaths({0, 1}, line(), origins_, locator),
            QString::fromUtf8(test_.posix("media/stick/Fotos/line\nbreak.jpg")) + u"\nD:\\a.txt");
    }
    moveMedium();
    {
        catalog::MediumLocator locator;
        EXPECT_EQ(copiedPaths({0}, line(), origins_, locator),
                  QString::fromUtf8(test_.posix("media/again/Fotos/line\nbreak.jpg")));
    }
    unplugMedium();
    catalog::MediumLocator locator;
    // Once the medium is unplugged, the catalogued path with U+F00A is copied instead of a POSIX
    // path.
    EXPECT_EQ(copiedPaths({0}, line(), origins_, locator), u"E:\\Fotos\\line\uF00Abreak.jpg"_qs);
}

TEST_F(ResultActionsTest, OpenFindsTheFileOrSaysWhichDiskToConnect) {
    const ResultOrigin stick = *origins_.origin(0, lines_[0]);
    {
        catalog::MediumLocator locator;
        const OpenTarget file = openTarget(stick, locator, false);
        EXPECT_EQ(file.posixPath, test_.posix("media/stick/Fotos/line\nbreak.jpg"));
        EXPECT_TRUE(file.refusal.isEmpty());
        // With the folder flag set, the target is the folder holding the file rather than the file
        // itself.
        EXPECT_EQ(openTarget(stick, locator, true).posixPath, test_.posix("media/stick/Fotos"));
    }
    moveMedium();
    {
        catalog::MediumLocator locator;
        EXPECT_EQ(openTarget(stick, locator, true).posixPath, test_.posix("media/again/Fotos"));
    }
    unplugMedium();
    catalog::MediumLocator locator;
    // Both the file and the folder are refused in the same way: the missing medium is named by its
    // label and volume, and an unknown medium asks for re-indexing.
    for (const bool folder : {false, true}) {
        const OpenTarget absent = openTarget(stick, locator, folder);
        EXPECT_FALSE(absent.posixPath);
        EXPECT_EQ(absent.refusal,
                  u"Connect the disk labelled STICK (volume Stick, 1) and try again."_qs);
        const OpenTarget unknown = openTarget(*origins_.origin(1, lines_[1]), locator, folder);
        EXPECT_FALSE(unknown.posixPath);
        EXPECT_EQ(unknown.refusal,
                  u"The disk of volume Old is not known: index it again to open its files."_qs);
    }
}

TEST_F(ResultActionsTest, SavedHitsCarryVolumePathAndPosixPath) {
    catalog::MediumLocator locator;
    // Exports the first two rows. A posixPath is given only for the volume whose medium was found.
    const auto hits = exportedHits(2, line(), origins_, locator);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].volume, u"Stick, 1"_qs);
    EXPECT_EQ(hits[0].line, lines_[0]);
    EXPECT_EQ(hits[0].path, u"E:\\Fotos\\line\uF00Abreak.jpg"_qs);
    EXPECT_EQ(hits[0].posixPath, test_.posix("media/stick/Fotos/line\nbreak.jpg"));
    EXPECT_EQ(hits[1].path, u"D:\\a.txt"_qs);
    EXPECT_EQ(hits[1].posixPath, std::nullopt);
    // The extension check ignores case, and the second argument chooses CSV for a name without an
    // extension.
    EXPECT_EQ(saveFormatFor(u"/x/r.CSV", false), catalog::ResultFormat::Csv);
    EXPECT_EQ(saveFormatFor(u"/x/r", true), catalog::ResultFormat::Csv);
    EXPECT_EQ(saveFormatFor(u"/x/r.txt", false), catalog::ResultFormat::Lines);
}

TEST(RowSelection, ClicksShiftAndCtrl) {
    RowSelection selection;
    EXPECT_TRUE(selection.isEmpty());
    selection.selectOnly(5);
    EXPECT_EQ(selection.rows(), (std::vector<int>{5}));
    selection.extendTo(2);
    EXPECT_EQ(selection.rows(), (std::vector<int>{2, 3, 4, 5}));
    // Shift-extending replaces the range from the same anchor 5, so 2 to 4 drop out.
    selection.extendTo(7);  // from the same anchor
    EXPECT_EQ(selection.rows(), (std::vector<int>{5, 6, 7}));
    selection.toggle(6);
    EXPECT_EQ(selection.rows(), (std::vector<int>{5, 7}));
    selection.toggle(9);
    selection.toggle(8);
    EXPECT_EQ(selection.rows(), (std::vector<int>{5, 7, 8, 9}));
    EXPECT_TRUE(selection.contains(8));
    EXPECT_FALSE(selection.contains(6));
    selection.extendTo(10);  // the anchor is the last row toggled
    EXPECT_EQ(selection.rows(), (std::vector<int>{8, 9, 10}));
    // truncate(9) keeps only the rows below 9.
    selection.truncate(9);
    EXPECT_EQ(selection.rows(), (std::vector<int>{8}));
    selection.truncate(0);
    EXPECT_TRUE(selection.isEmpty());
    selection.selectOnly(1);
    EXPECT_EQ(selection.rows(), (std::vector<int>{1}));
}

// Selecting 0 to 999,999 covers 1,000,000 rows, and toggling row 500,000 off leaves 999,999 while
// its neighbours stay selected.
TEST(RowSelection, AShiftRangeOverAMillionRowsIsTwoNumbers) {
    RowSelection selection;
    selection.selectOnly(0);
    selection.extendTo(999'999);
    EXPECT_TRUE(selection.contains(500'000));
    selection.toggle(500'000);
    EXPECT_FALSE(selection.contains(500'000));
    EXPECT_TRUE(selection.contains(499'999));
    EXPECT_TRUE(selection.contains(500'001));
    EXPECT_EQ(selection.rows().size(), 999'999u);
}

}  // namespace
}  // namespace kob::browser
