// Files that come from outside the program, as a hostile user or an odd disk
// would present them: devices, FIFOs, files that change while they are read,
// and writers that die half way.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "platform/file_backend.h"
#include "platform/files.h"
#include "support/test_system.h"

namespace kob::platform {
namespace {

using kob::testing::TestSystem;

QStringList everyEntryOf(const TestSystem& test, const QByteArray& folder) {
    return QDir(QFile::decodeName(test.posix(folder)))
        .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

void makeLink(const QByteArray& target, const QByteArray& link) {
    ASSERT_EQ(::symlink(target.constData(), link.constData()), 0) << link.constData();
}

void makeFifo(const QByteArray& path) {
    ASSERT_EQ(::mkfifo(path.constData(), 0600), 0) << path.constData();
}

// Every kind of thing that is not a regular file is refused at once: nothing
// blocks (a FIFO without a writer) and nothing endless is read (/dev/zero).
TEST(OutsideInput, OnlyRegularFilesAreRead) {
    TestSystem test;
    test.writeFile("d/plain.txt", "plain");
    makeLink(test.posix("d/plain.txt"), test.posix("d/to-plain.txt"));
    makeLink("/dev/zero", test.posix("d/zero.txt"));
    makeLink("/dev/urandom", test.posix("d/random.txt"));
    makeFifo(test.posix("d/fifo.txt"));
    makeLink(test.posix("d/fifo.txt"), test.posix("d/to-fifo.txt"));
    makeLink(test.posix("d/nowhere"), test.posix("d/dangling.txt"));
    ::mkdir(test.posix("d/folder.txt").constData(), 0700);

    const auto notRegular = make_error_code(FileRefusal::NotRegularFile);
    struct Case {
        const char16_t* path;
        std::error_code error;
        QByteArray bytes;
    };
    const Case cases[] = {
        {u"D:\\plain.txt", {}, "plain"},
        {u"D:\\to-plain.txt", {}, "plain"},
        {u"D:\\zero.txt", notRegular, {}},
        {u"D:\\random.txt", notRegular, {}},
        {u"D:\\fifo.txt", notRegular, {}},
        {u"D:\\to-fifo.txt", notRegular, {}},
        {u"D:\\dangling.txt", std::make_error_code(std::errc::no_such_file_or_directory), {}},
        {u"D:\\folder.txt", std::make_error_code(std::errc::is_a_directory), {}},
    };
    for (const Case& c : cases) {
        QByteArray bytes;
        EXPECT_EQ(readWholeFile(QStringView(c.path), bytes), c.error)
            << QStringView(c.path).toString().toStdString();
        if (!c.error) {
            EXPECT_EQ(bytes, c.bytes);
        }
    }
}

TEST(OutsideInput, AFileAboveTheBoundIsRefused) {
    TestSystem test;
    test.writeFile("d/small", QByteArray(100, 'x'));
    QByteArray bytes;
    EXPECT_FALSE(readWholeFile(u"D:\\small", bytes, 100));
    EXPECT_EQ(bytes.size(), 100);
    EXPECT_EQ(readWholeFile(u"D:\\small", bytes, 99), std::errc::file_too_large);
}

TEST(OutsideInput, AReadReusesTheBuffersStorage) {
    TestSystem test;
    test.writeFile("d/big", QByteArray(4096, 'b'));
    test.writeFile("d/small", QByteArray(10, 's'));
    QByteArray bytes;
    ASSERT_FALSE(readWholeFile(u"D:\\big", bytes));
    const char* storage = bytes.constData();
    ASSERT_FALSE(readWholeFile(u"D:\\small", bytes));
    EXPECT_EQ(bytes, QByteArray(10, 's'));
    EXPECT_EQ(bytes.constData(), storage);
}

// ---- Writers that die: temporary files ------------------------------------------

// A temporary file as a writer killed before its rename leaves it.
void leaveStaleTemporary(const TestSystem& test, const QByteArray& name) {
    test.writeFile("d/" + name, "half a volume");
}

TEST(OutsideInput, TheNextWriteRemovesTemporaryFilesNoOneHolds) {
    TestSystem test;
    leaveStaleTemporary(test, ".kob-delv-1234abcd.tmp");
    leaveStaleTemporary(test, ".kob-delv-99.tmp");
    test.writeFile("d/.kob-delv-notes.txt", "not ours");  // not a temporary name
    test.writeFile("d/other.tmp", "not ours");
    ASSERT_FALSE(replaceFile(u"D:\\v.txt", "new\r\n"));
    EXPECT_EQ(everyEntryOf(test, "d"),
              (QStringList{u".kob-delv-notes.txt"_qs, u"other.tmp"_qs, u"v.txt"_qs}));
}

TEST(OutsideInput, ALiveWritersTemporaryFileIsLeftAlone) {
    TestSystem test;
    leaveStaleTemporary(test, ".kob-delv-live.tmp");
    // Another writer, still at work, holds its lock.
    const int fd = ::open(test.posix("d/.kob-delv-live.tmp").constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    ASSERT_FALSE(replaceFile(u"D:\\v.txt", "new\r\n"));
    EXPECT_EQ(everyEntryOf(test, "d"), (QStringList{u".kob-delv-live.tmp"_qs, u"v.txt"_qs}));
    ::close(fd);
}

// The writer holds its lock from before the first byte until after the rename,
// so no cleaning writer can take its file in between.
TEST(OutsideInput, AWriterHoldsALockOnItsTemporaryFileUntilTheRename) {
    TestSystem test;
    int lockedChecks = 0;
    test.files().beforeRename = [&](const QByteArray& from, const QByteArray&) {
        const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the temporary file is not locked";
        ::close(fd);
        ++lockedChecks;
    };
    ASSERT_FALSE(replaceFile(u"D:\\v.txt", "new\r\n"));
    EXPECT_EQ(lockedChecks, 1);
    EXPECT_EQ(test.files().syncedFolders, QList<QByteArray>{test.posix("d/")});
}

TEST(OutsideInput, NewFilesAndFoldersGetTheModeAskedForAndReplacedFilesKeepTheirs) {
    TestSystem test;
    const mode_t mask = ::umask(022);
    ASSERT_FALSE(replaceFile(u"D:\\new.txt", "x", {}, 0600));
    ASSERT_FALSE(createFolder(u"D:\\Folder", 0700));
    test.writeFile("d/old.txt", "old");
    ::chmod(test.posix("d/old.txt").constData(), 0644);
    ASSERT_FALSE(replaceFile(u"D:\\old.txt", "x", {}, 0600));
    ::umask(mask);

    struct stat st {};
    ASSERT_EQ(::stat(test.posix("d/new.txt").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(test.posix("d/Folder").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(test.posix("d/old.txt").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

}  // namespace
}  // namespace kob::platform
