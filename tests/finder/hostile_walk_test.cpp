// The walk on trees a hostile user or an odd disk makes: paths longer than the
// system's path limit, and folders swapped for symbolic links while the walk
// is inside them.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "finder/finder_model.h"
#include "finder/recursive_search.h"
#include "finder_fixture.h"
#include "platform/event_loop.h"
#include "platform/file_backend.h"
#include "support/scripted_message_boxes.h"

namespace kob::finder {
namespace {

using kob::testing::ScriptedMessageBoxes;
using testing::FinderTest;

class HostileWalkTest : public FinderTest {
protected:
    QStringList walk(const QString& folder) {
        FinderModel model;
        EXPECT_EQ(resetSearch(model), com::S_OK);
        EXPECT_EQ(model.folders().setPath(folder), com::S_OK);
        EXPECT_EQ(search(model, u"*.*"_qs), QString());
        return model.results().entries();
    }

    ScriptedMessageBoxes boxes;
};

// Creates the folders one below the other, each relative to the one above,
// as no single path to the deepest may be handed to the system; then a file
// in each. Gives the Windows path of each level below C:\.
QStringList makeDeepTree(const QByteArray& root, int levels, int nameLength) {
    QStringList windowsPaths;
    QString windows = u"C:"_qs;
    int fd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < levels; ++level) {
        QByteArray name = QByteArray::number(level).rightJustified(nameLength, 'd');
        EXPECT_EQ(::mkdirat(fd, name.constData(), 0700), 0);
        const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        const int file = ::openat(fd, "file.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ::close(file);
        windows += u'\\' + QString::fromLatin1(name);
        windowsPaths.append(windows + u"\\file.txt");
    }
    ::close(fd);
    return windowsPaths;
}

// Removes the entry name of an open folder and everything below it, by
// descriptor, as the tree's paths are too long to name whole.
void removeTreeAt(int folder, const char* name) {
    const int fd = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        DIR* const listing = ::fdopendir(fd);
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(listing)) {
            const std::string entryName = entry->d_name;
            if (entryName != "." && entryName != "..") {
                names.push_back(entryName);
            }
        }
        for (const std::string& entryName : names) {
            if (::unlinkat(::dirfd(listing), entryName.c_str(), 0) != 0) {
                removeTreeAt(::dirfd(listing), entryName.c_str());
            }
        }
        ::closedir(listing);
    }
    ::unlinkat(folder, name, AT_REMOVEDIR);
}

void removeDeepTree(const QByteArray& parent, const QByteArray& name) {
    const int fd = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    removeTreeAt(fd, name.constData());
    ::close(fd);
}

TEST_F(HostileWalkTest, PathsLongerThanTheSystemLimitAreWalkedWhole) {
    // 24 levels of 250-byte names: the deepest file lies 6,000 bytes down.
    const QStringList files = makeDeepTree(test.posix("c"), 24, 250);
    // The temporary folder's own removal cannot reach that deep.
    const struct Remover {
        QByteArray parent;
        QByteArray name;
        ~Remover() { removeDeepTree(parent, name); }
    } remover{test.posix("c"), QByteArray("0").rightJustified(250, 'd')};
    ASSERT_GT(files.last().size(), 6000);
    const QStringList found = walk(u"C:\\"_qs);
    // Depth first: the deepest folder's file comes first, the top one's last.
    QStringList expected = files;
    std::reverse(expected.begin(), expected.end());
    // Compared by size and then whole: the paths are too long to print.
    EXPECT_EQ(found.size(), expected.size());
    EXPECT_TRUE(found == expected);
    EXPECT_TRUE(boxes.shown.empty());
}

// Deeper than the reader holds descriptors for: the folders below are reached
// name by name from the deepest one held, and the process never holds more
// descriptors than the reader's bound, however deep the tree.
TEST_F(HostileWalkTest, ATreeDeeperThanTheHeldDescriptorsIsWalkedWhole) {
    const int levels = FolderReader::kMaxHeldDescriptors * 2 + 10;
    const QStringList files = makeDeepTree(test.posix("c"), levels, 3);
    const struct Remover {
        QByteArray parent;
        QByteArray name;
        ~Remover() { removeDeepTree(parent, name); }
    } remover{test.posix("c"), QByteArray("0").rightJustified(3, 'd')};
    const qsizetype before = testing::openDescriptorCount();
    qsizetype most = before;
    const platform::ScopedYieldHook hook(
        [&] { most = std::max(most, testing::openDescriptorCount()); });
    const QStringList found = walk(u"C:\\"_qs);
    QStringList expected = files;
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(found.size(), expected.size());
    EXPECT_TRUE(found == expected);
    EXPECT_LE(most - before, FolderReader::kMaxHeldDescriptors + 4);
}

// While the walk is inside C:\a, C:\a is renamed and a symbolic link to a
// folder outside the drive is put in its place. The walk goes on in the folder
// it was in, by descriptor, and never lists a file from outside.
TEST_F(HostileWalkTest, AFolderSwappedForALinkMidWalkNeverLeadsOutOfTheDrive) {
    struct Case {
        const char* swapBefore;  // the folder whose reading triggers the swap
        bool readAhead;          // read on the second thread, where the swap then happens
    };
    for (const Case& c : {Case{"/c/a/b", false}, Case{"/c/a/b/deeper", false}, Case{"/c/a/b", true},
                          Case{"/c/a/b/deeper", true}}) {
        SCOPED_TRACE(::testing::Message() << c.swapBefore << c.readAhead);
        QDir(QFile::decodeName(test.posix("c"))).removeRecursively();
        QDir(QFile::decodeName(test.posix("outside"))).removeRecursively();
        makeFiles({"c/a/b/inside.txt", "c/a/b/deeper/deep.txt", "outside/a/b/secret.txt",
                   "outside/a/b/deeper/secret-deeper.txt"});
        std::atomic<bool> swapped = false;
        test.files().anyThread = c.readAhead;
        test.files().hookRunsOnAnyThread = c.readAhead;
        test.files().beforeFolderRead = [&](const QByteArray& path) {
            if (path.endsWith(c.swapBefore) && !swapped.exchange(true)) {
                ASSERT_EQ(
                    ::rename(test.posix("c/a").constData(), test.posix("c/a-moved").constData()),
                    0);
                ASSERT_EQ(
                    ::symlink(test.posix("outside/a").constData(), test.posix("c/a").constData()),
                    0);
            }
        };
        const QStringList found = walk(u"C:\\"_qs);
        test.files().beforeFolderRead = nullptr;
        EXPECT_TRUE(swapped);
        EXPECT_EQ(found.join(u'|').toStdString(),
                  "C:\\a\\b\\deeper\\deep.txt|C:\\a\\b\\inside.txt");
    }
}

}  // namespace
}  // namespace kob::finder
