// The control's ten saved values: written with their defaults, read back
// in order, names in any letter case.

#include "finder/saved_properties.h"

#include <gtest/gtest.h>

#include "finder/recursive_search.h"
#include "finder_fixture.h"

namespace kob::finder {
namespace {

using com::PropertyBag;
using com::Variant;
using testing::FinderTest;

class SavedPropertiesTest : public FinderTest {};

// The save writes eight of the control's ten names, in this order; FilePattern and DriveListIndex
// are the two left out because a new control holds their defaults.
TEST_F(SavedPropertiesTest, ANewControlStoresEmptyTextsButNotTheDefaultPattern) {
    FinderModel model;
    PropertyBag bag;
    // saveProperties returns a COM status, so S_OK is checked before the bag is read.
    ASSERT_EQ(saveProperties(model, bag), com::S_OK);
    // names() is compared as an ordered list, so any change to the save order breaks this test
    // even when the values are unchanged.
    EXPECT_EQ(bag.names(), (QStringList{u"FileName"_qs, u"FileListIndex"_qs, u"FilePath"_qs,
                                        u"FolderListIndex"_qs, u"FolderPath"_qs, u"List0"_qs,
                                        u"ListIndex"_qs, u"Drive"_qs}));
    EXPECT_EQ(bag.value(u"FileName"), Variant::fromString(QString()));
    EXPECT_EQ(bag.value(u"List0"), Variant::fromString(QString()));
    // An unset file index is stored as a 32-bit -1, while the load test below feeds 16-bit values,
    // so the load accepts both widths.
    EXPECT_EQ(bag.value(u"FileListIndex"), Variant::fromInt32(-1));
    EXPECT_EQ(bag.value(u"FolderPath"), Variant::fromString(u"C:\\"_qs));
    // The drive is stored in lower case with a colon, while the folder path keeps the upper-case
    // form with a trailing backslash.
    EXPECT_EQ(bag.value(u"Drive"), Variant::fromString(u"c:"_qs));
    EXPECT_FALSE(bag.contains(u"FilePattern"));
    EXPECT_FALSE(bag.contains(u"DriveListIndex"));  // 0, its default
}

// The values are saved from one model and loaded into a second, fresh model, so nothing restored
// can come from shared state.
TEST_F(SavedPropertiesTest, ARoundTripRestoresEveryValue) {
    standardTree();
    makeFiles({"d/data/one.txt", "d/data/two.txt"});
    PropertyBag bag;
    {
        FinderModel model;
        ASSERT_EQ(model.drives().setDrive(u"d"), com::S_OK);
        ASSERT_EQ(model.folders().setPath(u"D:\\data"), com::S_OK);
        ASSERT_EQ(model.files().setPattern(u"*.txt"_qs), com::S_OK);
        // setFileName's result is not checked here, unlike the other setters.
        model.files().setFileName(u"two.txt");
        ASSERT_TRUE(model.results().append(u"D:\\data\\one.txt"_qs));
        ASSERT_EQ(model.results().setListIndex(0), com::S_OK);
        ASSERT_EQ(saveProperties(model, bag), com::S_OK);
    }
    // D:'s current folder is where the drive rule takes the folder list back to.
    test.system().setCurrentFolderOf(u'D', u"D:\\data"_qs);
    FinderModel restored;
    // The current folder of D: must be set before this load, because restoring the drive moves the
    // folder list to that folder.
    ASSERT_EQ(loadProperties(restored, bag), com::S_OK);
    QString drive;
    ASSERT_EQ(restored.drives().drive(drive), com::S_OK);
    EXPECT_EQ(drive, u"d:");
    // D: is the second drive after C:, so its index in the drive list is 1.
    EXPECT_EQ(restored.drives().listIndex(), 1);
    EXPECT_EQ(restored.folders().path(), u"D:\\data");
    EXPECT_EQ(restored.files().path(), u"D:\\data");
    EXPECT_EQ(restored.files().pattern(), u"*.txt");
    EXPECT_EQ(restored.results().listCount(), 0);  // entry 0 is not added to an empty list
    PropertyBag again;
    ASSERT_EQ(saveProperties(restored, again), com::S_OK);
    // Saving again now writes FilePattern, because "*.txt" differs from the default pattern.
    EXPECT_EQ(again.value(u"FilePattern"), Variant::fromString(u"*.txt"_qs));
    EXPECT_EQ(again.value(u"FolderPath"), Variant::fromString(u"D:\\data"_qs));
}

TEST_F(SavedPropertiesTest, TheIndexWindowsLowerCaseValuesRestore) {
    standardTree();
    // Adds a D: drive beside C:, which lets the saved drive index of 1 point at D: before the
    // Drive value moves back to C:.
    test.setDrives("C=" + test.posix("c") + ";D=" + test.posix("d") + "|DATA");
    PropertyBag bag;
    bag.write(u"filename", Variant::fromString(QString()));
    // Indexes are written as 16-bit integers here, against the 32-bit ones the save itself writes.
    bag.write(u"filelistindex", Variant::fromInt16(-1));
    bag.write(u"filepath", Variant::fromString(u"C:\\"_qs));
    bag.write(u"folderlistindex", Variant::fromInt16(-1));
    bag.write(u"folderpath", Variant::fromString(u"C:\\"_qs));
    bag.write(u"list0", Variant::fromString(QString()));
    bag.write(u"listindex", Variant::fromInt16(-1));
    bag.write(u"drivelistindex", Variant::fromInt16(1));
    // The drive is given with text after the letter, and the load still takes it as C:.
    bag.write(u"drive", Variant::fromString(u"c: [SYSTEM]"_qs));
    FinderModel model;
    // The folder is moved away from the root first, so the later check shows the load itself
    // brought it back to C:\.
    ASSERT_EQ(model.folders().setPath(u"C:\\b"), com::S_OK);
    ASSERT_EQ(loadProperties(model, bag), com::S_OK);
    // Row 9 chose D:, row 10 came back to C: and to its current folder.
    QString drive;
    ASSERT_EQ(model.drives().drive(drive), com::S_OK);
    EXPECT_EQ(drive, u"c:");
    EXPECT_EQ(model.folders().path(), u"C:\\");
    EXPECT_EQ(model.files().path(), u"C:\\");
    // The bag holds no FilePattern, so the pattern keeps its default of "*.*".
    EXPECT_EQ(model.files().pattern(), u"*.*");
    EXPECT_EQ(model.files().listIndex(), -1);
}

// The load goes on past a refused value and past a value of the wrong type, and returns the type
// error only once every value has been tried.
TEST_F(SavedPropertiesTest, RefusedValuesAreSkippedAndATypeMismatchIsReportedAfterTheRest) {
    standardTree();
    PropertyBag bag;
    // A folder that does not exist is refused without failing the load, so the folder stays at
    // C:\.
    bag.write(u"FolderPath", Variant::fromString(u"C:\\gone"_qs));
    // A string where a number is expected gives DISP_E_TYPEMISMATCH, and the load still applies
    // FilePattern and Drive after it.
    bag.write(u"FileListIndex", Variant::fromString(u"not a number"_qs));
    bag.write(u"FilePattern", Variant::fromString(u"*.TXT"_qs));
    bag.write(u"Drive", Variant::fromString(u"c:"_qs));
    FinderModel model;
    EXPECT_EQ(loadProperties(model, bag), com::DISP_E_TYPEMISMATCH);
    EXPECT_EQ(model.folders().path(), u"C:\\");
    // The pattern keeps its upper-case letters as written.
    EXPECT_EQ(model.files().pattern(), u"*.TXT");
}

}  // namespace
}  // namespace kob::finder
