// The four list components and the change rules that chain them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <functional>
#include <utility>
#include <vector>

#include "finder/drive_list.h"
#include "finder/errors.h"
#include "finder/file_list.h"
#include "finder/finder_model.h"
#include "finder/folder_list.h"
#include "finder/folder_reader.h"
#include "finder/result_list.h"
#include "finder_fixture.h"
#include "platform/file_backend.h"
#include "platform/system.h"

namespace kob::finder {
namespace {

using kob::testing::Operation;
using testing::FinderTest;

// reader is declared before folders, so it is constructed first and can be handed to the list.
// Tests can then query the reader's counters directly.
class FolderListTest : public FinderTest {
protected:
    FolderReader reader;
    FolderList folders{reader};
};

// standardTree gives C: the root folders A, b and C, with sub inside b, as the listings below
// show. A hidden folder is added to check that it is not filtered out.
TEST_F(FolderListTest, ListsSubfoldersInNameOrderAndParentsBelowMinusOne) {
    standardTree();
    folder("c/b/.hidden");
    ASSERT_EQ(folders.setPath(u"C:\\b\\sub"), com::S_OK);
    EXPECT_EQ(folders.path(), u"C:\\b\\sub");
    EXPECT_EQ(folders.listCount(), 0);
    // Negative indices walk up from the open folder: -1 is the folder itself, -2 its parent, -3
    // the root. One step past the root gives nullopt.
    EXPECT_EQ(folders.list(-1), u"C:\\b\\sub"_qs);
    EXPECT_EQ(folders.list(-2), u"C:\\b"_qs);
    EXPECT_EQ(folders.list(-3), u"C:\\"_qs);
    EXPECT_EQ(folders.list(-4), std::nullopt);

    // A lower-case drive letter is accepted and stored upper-case.
    ASSERT_EQ(folders.setPath(u"c:\\"), com::S_OK);
    EXPECT_EQ(folders.path(), u"C:\\");
    ASSERT_EQ(folders.listCount(), 3);
    // Subfolders sort without regard to case, giving A, b, C.
    EXPECT_EQ(folders.list(0), u"C:\\A"_qs);
    EXPECT_EQ(folders.list(1), u"C:\\b"_qs);
    EXPECT_EQ(folders.list(2), u"C:\\C"_qs);
    EXPECT_EQ(folders.list(3), std::nullopt);
    // At the root only -1 exists, so -2 already gives nullopt.
    EXPECT_EQ(folders.list(-2), std::nullopt);

    ASSERT_EQ(folders.setPath(u"C:\\b"), com::S_OK);
    EXPECT_EQ(folders.list(0), u"C:\\b\\.hidden"_qs);  // hidden folders are listed
}

TEST_F(FolderListTest, RefusesMissingFoldersAndDrivesThatAreNotReady) {
    standardTree();
    // setDrives maps letters to host folders. E points at a folder that does not exist, so drive E
    // is not ready.
    test.setDrives("C=" + test.posix("c") + ";E=" + test.posix("no-such-folder"));
    ASSERT_EQ(folders.setPath(u"C:\\A"), com::S_OK);
    struct Case {
        const char16_t* text;
        com::HRESULT expected;
    };
    // A file is refused like a missing folder, an unready drive gets its own code, and the empty
    // text counts as not found. Every refusal leaves the open folder as it was.
    for (const Case& refused :
         {Case{u"C:\\missing", kPathNotFound}, Case{u"C:\\r1.txt", kPathNotFound},
          Case{u"E:\\", kDeviceUnavailable}, Case{u"", kPathNotFound}}) {
        EXPECT_EQ(folders.setPath(QString::fromUtf16(refused.text)), refused.expected)
            << QString::fromUtf16(refused.text).toStdString();
        EXPECT_EQ(folders.path(), u"C:\\A");
    }
}

TEST_F(FolderListTest, ADriveEntryOpensThatDrivesCurrentFolder) {
    standardTree();
    // The system keeps a current folder for each drive, and opening a bare drive entry goes there,
    // not to the root.
    test.system().setCurrentFolderOf(u'C', u"C:\\b"_qs);
    // The letter's case and any bracketed label after it do not matter.
    for (const char16_t* entry : {u"c:", u"C:", u"c: [SYSTEM]"}) {
        ASSERT_EQ(folders.setPath(QString::fromUtf16(entry)), com::S_OK);
        EXPECT_EQ(folders.path(), u"C:\\b");
    }
}

TEST_F(FolderListTest, HighlightingOpensNothingAndOpeningHighlightsTheFolder) {
    standardTree();
    int changes = 0;
    folders.setChangeHandler([&] { ++changes; });
    ASSERT_EQ(folders.setPath(u"C:\\"), com::S_OK);
    // Only a successful open calls the handler.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(folders.listIndex(), -1);
    // Highlighting an entry does not open it: the path and the change count stay put.
    ASSERT_EQ(folders.setListIndex(1), com::S_OK);
    EXPECT_EQ(folders.path(), u"C:\\");
    EXPECT_EQ(changes, 1);
    // Valid indices run from -1 to listCount() - 1, and a refused index keeps the current
    // highlight.
    EXPECT_EQ(folders.setListIndex(3), kInvalidPropertyValue);
    EXPECT_EQ(folders.setListIndex(-2), kInvalidPropertyValue);
    EXPECT_EQ(folders.listIndex(), 1);
    ASSERT_EQ(folders.setPath(u"C:\\A"), com::S_OK);
    // Opening a folder clears the highlight back to -1.
    EXPECT_EQ(folders.listIndex(), -1);
    EXPECT_EQ(changes, 2);
    // A failed open changes nothing and fires no handler.
    EXPECT_EQ(folders.setPath(u"C:\\missing"), kPathNotFound);
    EXPECT_EQ(changes, 2);
}

TEST_F(FolderListTest, NeverShowsASymbolicLinkAsAFolder) {
    standardTree();
    // C:\link points to folder A, yet the count stays at the three real folders and opening the
    // link fails.
    ASSERT_EQ(::symlink(test.posix("c/A").constData(), test.posix("c/link").constData()), 0);
    ASSERT_EQ(folders.setPath(u"C:\\"), com::S_OK);
    EXPECT_EQ(folders.listCount(), 3);
    EXPECT_EQ(folders.setPath(u"C:\\link"), kPathNotFound);
}

TEST_F(FolderListTest, KeepsListingASubfolderThatWentAfterTheFolderWasRead) {
    standardTree();
    ASSERT_EQ(folders.setPath(u"C:\\"), com::S_OK);
    // Folder C is removed after the read. The list keeps its snapshot, but opening the stale entry
    // now fails.
    ASSERT_EQ(::rmdir(test.posix("c/C").constData()), 0);
    EXPECT_EQ(folders.listCount(), 3);  // as the folder was when it was read
    EXPECT_EQ(folders.list(2), u"C:\\C"_qs);
    EXPECT_EQ(folders.setPath(*folders.list(2)), kPathNotFound);
}

TEST_F(FolderListTest, ReadsEachFolderOnceWhileAReuseScopeLasts) {
    standardTree();
    // diskReads counts real folder reads, so differences from before measure what the scope saved.
    const long before = reader.diskReads();
    {
        const FolderReader::ReuseScope reuse(reader);
        for (int round = 0; round < 3; ++round) {
            ASSERT_EQ(folders.setPath(u"C:\\"), com::S_OK);
            ASSERT_EQ(folders.setPath(u"C:\\b"), com::S_OK);
        }
        // Three rounds over two folders read each folder from disk only once.
        EXPECT_EQ(reader.diskReads() - before, 2);
        // A file and a folder appear in C:\b during the scope. The reused read sees neither,
        // leaving the one subfolder, sub.
        test.writeFile("c/b/late", QByteArray());
        folder("c/b/later");
        ASSERT_EQ(folders.setPath(u"C:\\b"), com::S_OK);
        EXPECT_EQ(folders.listCount(), 1);  // what was read in this scope
    }
    ASSERT_EQ(folders.setPath(u"C:\\b"), com::S_OK);
    // Outside the scope, the fresh read counts sub and later; the file late is not a folder.
    EXPECT_EQ(folders.listCount(), 2);  // read afresh once the scope is over
    EXPECT_EQ(reader.diskReads() - before, 3);
}

// A folder's time of last change, and setting it (to the nanosecond).
timespec changeTimeOf(const QByteArray& posix) {
    struct stat st {};
    EXPECT_EQ(::stat(posix.constData(), &st), 0);
    return st.st_mtim;
}
void setChangeTime(const QByteArray& posix, timespec modified) {
    // UTIME_OMIT leaves the access time alone, so only the modification time is set.
    const timespec times[2] = {{0, UTIME_OMIT}, modified};
    EXPECT_EQ(::utimensat(AT_FDCWD, posix.constData(), times, 0), 0);
}

// Without a change time that can prove a folder unchanged, no listing can be reused, so the test
// is skipped on such file systems.
TEST_F(FolderListTest, AFolderReadByPathAgainIsListedAgainUnlessItIsTheSameAndUnchanged) {
    {
        platform::Descriptor root;
        platform::NodeStatus status;
        const platform::FileBackend& files = platform::system().files();
        ASSERT_FALSE(files.openFolder(test.posix(""), root));
        ASSERT_FALSE(files.statusOfOpen(root, test.posix(""), status));
        if (!files.changeProof(root, status)) {
            GTEST_SKIP()
                << "the test folder's filesystem keeps no time that proves a folder unchanged";
        }
    }
    // An hour ago, with a fraction of a second as fine-grained times have.
    const timespec longAgo{::time(nullptr) - 3600, 123'456'789};
    // Each case reads a folder, applies its change, and reads again. It then states whether the
    // second read reused the first listing and which files it must show.
    struct Case {
        const char* name;
        bool changedLongAgo;  // else just now, before the first read
        std::function<void(const QByteArray& folder, timespec firstSeen)> change;
        bool reused;
        QStringList files;
    };
    // Other folders the host may look at in between: settled ones are kept
    // too, but only the last few.
    for (const char* other : {"c/other1/x", "c/other2/x", "c/other3/x", "c/other4/x"}) {
        makeFiles({other});
        // The four folders are set an hour back, so they count as settled and their listings can
        // be kept.
        setChangeTime(test.posix(QByteArray(other).chopped(2)), longAgo);
    }
    // Reads the root first, which was changed just now by the folders made under it, then the
    // first count settled folders. The cases below require three in between to leave the case's
    // listing reused and four to push it out.
    const auto readOthers = [&](int count) {
        std::shared_ptr<const FolderContents> other;
        ASSERT_EQ(reader.read(u"C:\\"_qs, other), com::S_OK);  // changed just now
        for (int n = 1; n <= count; ++n) {
            ASSERT_EQ(reader.read(u"C:\\other"_qs + QString::number(n), other), com::S_OK);
        }
    };
    const std::vector<Case> cases = {
        {"unchanged", true, [](const QByteArray&, timespec) {}, true, {u"one"_qs}},
        {"unchanged, three other folders read in between",
         true,
         [&](const QByteArray&, timespec) { readOthers(3); },
         true,
         {u"one"_qs}},
        {"unchanged, but four other folders read since",
         true,
         [&](const QByteArray&, timespec) { readOthers(4); },
         false,
         {u"one"_qs}},
        {"unchanged, but the drive mounted again",
         true,
         [&](const QByteArray&, timespec) { ++test.files().remounts; },
         false,
         {u"one"_qs}},
        {"a file added",
         true,
         [&](const QByteArray& folder, timespec) {
             QFile(QFile::decodeName(folder + "/late")).open(QIODevice::WriteOnly);
         },
         false,
         {u"late"_qs, u"one"_qs}},
        {"another folder in its place, with its time",
         true,
         [&](const QByteArray& folder, timespec firstSeen) {
             // The folder is renamed away and a new one made in its place, with the first time set
             // back. The time alone cannot tell them apart, yet the listing must not be reused.
             ASSERT_EQ(::rename(folder.constData(), QByteArray(folder + "-old").constData()), 0);
             ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
             QFile(QFile::decodeName(folder + "/other")).open(QIODevice::WriteOnly);
             setChangeTime(folder, firstSeen);
         },
         false,
         {u"other"_qs}},
        // Changed again so soon after the change before the first read that
        // the time did not move: the first listing proves nothing.
        {"changed just before and again",
         false,
         [&](const QByteArray& folder, timespec firstSeen) {
             QFile(QFile::decodeName(folder + "/late")).open(QIODevice::WriteOnly);
             // Setting the time back to firstSeen hides the new file from the time. That time was
             // recent at the first read, so the listing is read afresh.
             setChangeTime(folder, firstSeen);
         },
         false,
         {u"late"_qs, u"one"_qs}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own folder caseN, so earlier cases cannot leave listings or changes
        // behind.
        const QByteArray name = "case" + QByteArray::number(++number);
        makeFiles({QByteArray("c/" + name + "/one").constData()});
        const QByteArray folder = test.posix("c/" + name);
        if (c.changedLongAgo) {
            setChangeTime(folder, longAgo);
        }
        // firstSeen is the time the first read will see; some cases set it back after changing the
        // folder.
        const timespec firstSeen = changeTimeOf(folder);
        const QString path = u"C:\\"_qs + QString::fromLatin1(name);
        std::shared_ptr<const FolderContents> first;
        ASSERT_EQ(reader.read(path, first), com::S_OK);
        ASSERT_EQ(first->files(), QStringList{u"one"_qs});
        c.change(folder, firstSeen);
        // listingsReused counts reads answered from a kept listing.
        const long reusedBefore = reader.listingsReused();
        std::shared_ptr<const FolderContents> again;
        ASSERT_EQ(reader.read(path, again), com::S_OK);
        EXPECT_EQ(reader.listingsReused() - reusedBefore, c.reused ? 1 : 0);
        EXPECT_EQ(again->files(), c.files);
        EXPECT_NE(again, first);  // a copy of its own, holding its own descriptor
    }
}

// As above, reader is declared first so that it exists before files is built from it.
class FileListTest : public FinderTest {
protected:
    FolderReader reader;
    FileList files{reader};
};

TEST_F(FileListTest, ListsMatchingFilesInNameOrderHiddenOnesIncluded) {
    // Hidden files count but folders never do, not even folder.txt, which matches the pattern.
    makeFiles({"c/x/beta.TXT", "c/x/Alpha.txt", "c/x/.hidden.txt", "c/x/gamma.doc"});
    folder("c/x/folder.txt");
    ASSERT_EQ(files.setPath(u"C:\\x"), com::S_OK);
    EXPECT_EQ(files.pattern(), u"*.*");
    // The default pattern is *.*. Names sort without regard to case, with the leading dot first.
    EXPECT_EQ(files.names(),
              (QStringList{u".hidden.txt"_qs, u"Alpha.txt"_qs, u"beta.TXT"_qs, u"gamma.doc"_qs}));
    // The extension in the pattern matches without case, so beta.TXT stays.
    ASSERT_EQ(files.setPattern(u"*.txt"_qs), com::S_OK);
    EXPECT_EQ(files.names(), (QStringList{u".hidden.txt"_qs, u"Alpha.txt"_qs, u"beta.TXT"_qs}));
    EXPECT_EQ(files.listCount(), 3);
    EXPECT_EQ(files.list(2), u"beta.TXT"_qs);
    EXPECT_EQ(files.list(3), std::nullopt);
    // Unlike the folder list, a negative index gives nullopt here.
    EXPECT_EQ(files.list(-1), std::nullopt);
}

TEST_F(FileListTest, FileNameHighlightsListedNamesOnly) {
    makeFiles({"c/x/one", "c/x/two"});
    ASSERT_EQ(files.setPath(u"C:\\x"), com::S_OK);
    EXPECT_EQ(files.fileName(), QString());
    // A name given in another case highlights the listed file, and fileName returns its listed
    // spelling.
    files.setFileName(u"TWO");
    EXPECT_EQ(files.listIndex(), 1);
    EXPECT_EQ(files.fileName(), u"two");
    // Any name not in the list, the empty one included, clears the highlight.
    for (const char16_t* other : {u"", u"0", u"three"}) {
        files.setFileName(QString::fromUtf16(other));
        EXPECT_EQ(files.listIndex(), -1);
        EXPECT_EQ(files.fileName(), QString());
    }
    // Index 2 is past the two files.
    EXPECT_EQ(files.setListIndex(2), kInvalidPropertyValue);
    ASSERT_EQ(files.setListIndex(0), com::S_OK);
    EXPECT_EQ(files.fileName(), u"one");
}

TEST_F(FileListTest, KeepsItsPatternWhenTheFolderCannotBeRead) {
    makeFiles({"c/x/one.txt"});
    ASSERT_EQ(files.setPath(u"C:\\x"), com::S_OK);
    // Reads of the folder now fail, so the pattern change cannot refresh the list.
    test.files().failOn(Operation::ReadFolder, "/c/x", std::errc::permission_denied);
    // The pattern is stored even though the read fails, and the list is left empty.
    EXPECT_EQ(files.setPattern(u"*.txt"_qs), kPathNotFound);
    EXPECT_EQ(files.pattern(), u"*.txt");
    EXPECT_EQ(files.listCount(), 0);
}

// The list keeps entries as what they share with the one before plus the
// rest; whatever the order they are read in, and after one is replaced, each
// reads back exactly as appended.
TEST(ResultListTest, HandsBackEveryEntryExactlyInAnyOrder) {
    QStringList appended;
    const QString lone = QString(QChar(0xD800));  // a lone surrogate
    // Seven folders each give 37 files and four awkward entries, 287 in all. A lone surrogate sits
    // in every path and must come back unchanged.
    for (int folder = 0; folder < 7; ++folder) {
        const QString path = u"D:\\part" + QString::number(folder) + u"\\f\u00e9" + lone;
        for (int file = 0; file < 37; ++file) {
            appended.append(path + u"\\doc" + QString::number(file) + u".txt");
        }
        appended.append(path);              // a prefix of the one before
        appended.append(path);              // equal to the one before
        appended.append(QString());         // empty
        appended.append(u"\U0001F600"_qs);  // shorter than everything before it
    }
    ResultList results;
    for (const QString& entry : appended) {
        // append returns true while the list takes the entry.
        ASSERT_TRUE(results.append(entry));
    }
    ASSERT_EQ(results.listCount(), appended.size());
    EXPECT_EQ(results.entries(), appended);

    // In order while holding every string handed out, then backwards, then
    // jumping about.
    QStringList held;
    for (std::int32_t index = 0; index < results.listCount(); ++index) {
        held.append(results.list(index));
    }
    EXPECT_EQ(held, appended);
    for (std::int32_t index = results.listCount() - 1; index >= 0; --index) {
        ASSERT_EQ(results.list(index), appended[index]) << index;
    }
    // Stepping to (index * 31 + 17) mod 287 visits entries out of order: 0, then 17, then 544 -
    // 287 = 257, and so on.
    for (std::int32_t step = 0, index = 0; step < 500; ++step, index = (index * 31 + 17) % 287) {
        ASSERT_EQ(results.list(index), appended[index]) << index;
    }

    // Replacing an entry in the middle leaves the others as they were.
    for (const std::int32_t index : {0, 63, 64, 100, 286}) {
        const QString replacement = u"C:\\other\\" + QString::number(index);
        results.setList(index, replacement);
        appended[index] = replacement;
        ASSERT_EQ(results.entries(), appended) << index;
    }
    EXPECT_EQ(results.list(286), appended[286]);
    EXPECT_EQ(results.list(0), appended[0]);
}

// A folder's files appended as a batch read back exactly as the same paths
// appended one by one: whatever the folder shares with the entry before it
// (all of it, part of it, more than it), names sharing starts, empty names,
// batches that cross the entries kept whole, and plain appends in between.
TEST(ResultListTest, AFolderBatchGivesWhatAppendingEachPathGives) {
    // A lone low surrogate is used in the folder and in the names of the fifth case.
    const QString lone = QString(QChar(0xDC00));
    const std::vector<std::pair<QString, QStringList>> folders = {
        {u"D:\\a\\"_qs, {u"x"_qs, u"xy"_qs, u"xyz"_qs, u"x"_qs, QString(), u"b\u00e9"_qs}},
        {u"D:\\a\\"_qs, {u"x"_qs, u"x"_qs}},             // the same folder again
        {u"D:\\a\\x\\"_qs, {u"one"_qs, u"onerous"_qs}},  // extends the last entry
        {u"D:\\"_qs, {u"a"_qs, u"a\\x\\one"_qs}},        // a prefix of it
        {u"D:\\b" + lone + u"\\"_qs, {lone, lone + lone, u"q"_qs}},
        {QString(), {u"plain"_qs, u"plainer"_qs}},  // no folder part
        {u"E:\\"_qs, {}},                           // no files
    };
    ResultList batched;
    ResultList oneByOne;
    QStringList expected;
    // Each round appends 17 batched names and 7 plain entries, 24 in all, so nine rounds give 216.
    for (int round = 0; round < 9; ++round) {  // 216 entries: three entries kept whole
        for (const auto& [folder, names] : folders) {
            {
                // The batch appends each name after folder, and the checks run after the batch has
                // gone out of scope.
                ResultList::FolderBatch batch(batched, folder);
                for (const QString& name : names) {
                    const QString path = folder + name;
                    ASSERT_TRUE(batch.append(name));
                    ASSERT_TRUE(oneByOne.append(path));
                    expected.append(path);
                }
            }
            // This plain append between batches shares the start D:\a\x with earlier entries.
            const QString between = u"D:\\a\\x" + QString::number(round);
            ASSERT_TRUE(batched.append(between));
            ASSERT_TRUE(oneByOne.append(between));
            expected.append(between);
        }
    }
    EXPECT_EQ(oneByOne.entries(), expected);
    EXPECT_EQ(batched.entries(), expected);
    for (std::int32_t index = batched.listCount() - 1; index >= 0; --index) {
        ASSERT_EQ(batched.list(index), expected[index]) << index;
    }

    // A full list takes no more from a batch, and keeps what it took.
    ResultList limited;
    // With a limit of two, the batch's third append returns false.
    limited.setLimit(2);
    {
        ResultList::FolderBatch batch(limited, u"C:\\f\\");
        EXPECT_TRUE(batch.append(u"1"));
        EXPECT_TRUE(batch.append(u"2"));
        EXPECT_FALSE(batch.append(u"3"));
    }
    // The two entries taken stay after the batch ends.
    EXPECT_EQ(limited.entries(), (QStringList{u"C:\\f\\1"_qs, u"C:\\f\\2"_qs}));
}

TEST(ResultListTest, KeepsOrderAndNeverFailsOnEntriesItDoesNotHave) {
    ResultList results;
    // Nothing sorts the list: it reads back in append order, and sorted() is false.
    EXPECT_FALSE(results.sorted());
    ASSERT_TRUE(results.append(u"C:\\b"_qs));
    ASSERT_TRUE(results.append(u"C:\\a"_qs));
    EXPECT_EQ(results.entries(), (QStringList{u"C:\\b"_qs, u"C:\\a"_qs}));
    // An out-of-range read gives an empty string, not nullopt as the folder and file lists do.
    EXPECT_EQ(results.list(2), QString());
    EXPECT_EQ(results.list(-1), QString());
    results.setList(1, u"C:\\c"_qs);
    // A write beyond the end is ignored, not appended.
    results.setList(5, u"ignored"_qs);
    EXPECT_EQ(results.entries(), (QStringList{u"C:\\b"_qs, u"C:\\c"_qs}));
    EXPECT_EQ(results.setListIndex(2), kInvalidPropertyValue);
    ASSERT_EQ(results.setListIndex(1), com::S_OK);
    results.clear();
    EXPECT_EQ(results.listCount(), 0);
    // clear also drops the highlight.
    EXPECT_EQ(results.listIndex(), -1);
    results.setList(0, u"0"_qs);  // a saved form restoring entry 0 into an empty list
    EXPECT_EQ(results.listCount(), 0);
    results.setLimit(1);
    // With a limit of one, the second append is refused and returns false.
    EXPECT_TRUE(results.append(u"one"_qs));
    EXPECT_FALSE(results.append(u"two"_qs));
    EXPECT_EQ(results.listCount(), 1);
}

class DriveListTest : public FinderTest {};

TEST_F(DriveListTest, EntriesAreLowerCaseLettersWithLabelsInBrackets) {
    // A label follows | in the drive map. G's folder is missing, yet drive G is still listed.
    test.setDrives("C=" + test.posix("c") + ";E=" + test.posix("d") +
                   "|BACKUP 3;G=" + test.posix("missing"));
    DriveList drives;
    ASSERT_EQ(drives.listCount(), 3);
    EXPECT_EQ(drives.list(0), u"c:"_qs);
    EXPECT_EQ(drives.list(1), u"e: [BACKUP 3]"_qs);
    EXPECT_EQ(drives.list(2), u"g:"_qs);
    EXPECT_EQ(drives.list(3), std::nullopt);
    EXPECT_EQ(drives.listIndex(), 0);  // the current drive

    int changes = 0;
    drives.setChangeHandler([&] { ++changes; });
    // Only the first character counts, in either case.
    for (const char16_t* text : {u"E", u"e:", u"e: [anything]", u"Exotic"}) {
        ASSERT_EQ(drives.setDrive(QString::fromUtf16(text)), com::S_OK);
        QString selected;
        // drive() then gives the full entry, label included.
        ASSERT_EQ(drives.drive(selected), com::S_OK);
        EXPECT_EQ(selected, u"e: [BACKUP 3]");
    }
    EXPECT_EQ(changes, 1);  // selecting the selected drive again is no change
    // A letter with no drive, or no letter at all, is refused as unavailable.
    EXPECT_EQ(drives.setDrive(u"q:"), kDeviceUnavailable);
    EXPECT_EQ(drives.setDrive(u""), kDeviceUnavailable);
    EXPECT_EQ(drives.setListIndex(3), kInvalidPropertyValue);
    // The refused index keeps E highlighted.
    EXPECT_EQ(drives.listIndex(), 1);
    ASSERT_EQ(drives.setListIndex(0), com::S_OK);
    // Index 0 moves the selection to C, which is a real change.
    EXPECT_EQ(changes, 2);
}

class FinderModelTest : public FinderTest {};

TEST_F(FinderModelTest, StartsOnTheCurrentFolderAndChainsDriveToFolderToFile) {
    standardTree();
    makeFiles({"d/DOCS/manual.txt", "d/top.txt"});
    test.system().setCurrentFolderOf(u'D', u"D:\\DOCS"_qs);
    FinderModel model;
    EXPECT_EQ(model.folders().path(), u"C:\\");
    EXPECT_EQ(model.files().path(), u"C:\\");
    EXPECT_EQ(model.files().names(), (QStringList{u"r1.txt"_qs, u"R2.TXT"_qs}));

    // Selecting D by its entry text opens D's current folder, and the file list follows.
    ASSERT_EQ(model.drives().setDrive(u"d: [DATA]"), com::S_OK);
    EXPECT_EQ(model.folders().path(), u"D:\\DOCS");  // the drive's current folder
    EXPECT_EQ(model.files().names(), QStringList{u"manual.txt"_qs});

    // The links run one way: another drive's folder leaves the drive list be.
    ASSERT_EQ(model.folders().setPath(u"C:\\b"), com::S_OK);
    EXPECT_EQ(model.files().path(), u"C:\\b");
    QString drive;
    ASSERT_EQ(model.drives().drive(drive), com::S_OK);
    // The drive list still shows d: although the folder list is on C:.
    EXPECT_EQ(drive, u"d:");
}

TEST_F(FinderModelTest, ADriveThatIsNotReadyLeavesTheDriveListOnTheFolderListsDrive) {
    standardTree();
    test.setDrives("C=" + test.posix("c") + ";E=" + test.posix("no-such-folder"));
    FinderModel model;
    ASSERT_EQ(model.folders().setPath(u"C:\\b"), com::S_OK);
    // Index 1 is drive E, whose folder is missing, while the folder list had C:\b open.
    ASSERT_EQ(model.drives().setListIndex(1), com::S_OK);  // the list takes it...
    QString drive;
    ASSERT_EQ(model.drives().drive(drive), com::S_OK);
    EXPECT_EQ(drive, u"c:");  // ...and the rule puts it back
    EXPECT_EQ(model.drives().listIndex(), 0);
    EXPECT_EQ(model.folders().path(), u"C:\\");  // on C's current folder
}

TEST(DriveLatterOnlyTest, TakesTheFirstTwoCharactersAndABackslash) {
    struct Case {
        const char16_t* text;
        const char16_t* expected;
    };
    // The method takes the first two characters, whatever they are, and appends a backslash. Empty
    // text gives a lone backslash, and shorter text gives what there is.
    for (const Case& c : {Case{u"d: [BACKUP]", u"d:\\"}, Case{u"C:", u"C:\\"}, Case{u"x", u"x\\"},
                          Case{u"", u"\\"}, Case{u"hello world", u"he\\"}}) {
        EXPECT_EQ(FinderModel::driveLatterOnly(QString::fromUtf16(c.text)),
                  QString::fromUtf16(c.expected));
    }
}

}  // namespace
}  // namespace kob::finder
