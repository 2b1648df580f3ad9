// The walk with its folders read ahead on a second thread against the walk
// alone, on trees whose shape decides how far ahead the reading gets.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>

#include "finder/finder_model.h"
#include "finder/folder_reader.h"
#include "finder/recursive_search.h"
#include "finder_fixture.h"
#include "platform/event_loop.h"
#include "support/scripted_message_boxes.h"

namespace kob::finder {
namespace {

using kob::testing::ScriptedMessageBoxes;
using testing::FinderTest;

struct Walked {
    QStringList found;
    QStringList entered;  // SearchingInDir at each yield
    long diskReads = 0;
};

class ReadAheadTest : public FinderTest {
protected:
    Walked walk(bool readAhead, const std::function<void(FinderModel&, int)>& atYield = {}) {
        test.files().anyThread = readAhead;
        FinderModel model;
        Walked walked;
        const platform::ScopedYieldHook hook([&] {
            walked.entered.append(model.searchingInDir);
            if (atYield) {
                atYield(model, static_cast<int>(walked.entered.size()));
            }
        });
        EXPECT_EQ(resetSearch(model), com::S_OK);
        EXPECT_EQ(model.folders().setPath(u"C:\\"_qs), com::S_OK);
        const long before = model.reader().diskReads();
        EXPECT_EQ(search(model, u"*.*"_qs), QString());
        walked.diskReads = model.reader().diskReads() - before;
        walked.found = model.results().entries();
        return walked;
    }

    // Folder, then "/file" and "/other" in it.
    void folderWithFiles(const QByteArray& folder) const {
        test.writeFile(folder + "/file", QByteArray());
        test.writeFile(folder + "/Other.TXT", QByteArray());
    }

    ScriptedMessageBoxes boxes;
};

// Every shape gives the same hits in the same order, the same folders
// entered at the same yields, and each folder read once.
TEST_F(ReadAheadTest, FindsWhatTheWalkAloneFindsInTheSameOrder) {
    const struct {
        const char* name;
        std::function<void()> make;
    } shapes[] = {
        // More subfolders than are kept read ahead, some empty, some with
        // folders only, names differing in case only.
        {"wide",
         [this] {
             for (int index = 0; index < 150; ++index) {
                 const QByteArray name = "c/wide/f" + QByteArray::number(index);
                 if (index % 7 == 0) {
                     folder(name.constData());
                 } else if (index % 11 == 0) {
                     folderWithFiles(name + "/only/below");
                 } else {
                     folderWithFiles(name);
                 }
             }
             folderWithFiles("c/wide/CASE");
             folderWithFiles("c/wide/case");
         }},
        // Deeper than the descriptors the reading ahead may hold: the walk
        // reads the depths alone.
        {"deep",
         [this] {
             QByteArray path = "c";
             for (int level = 0; level < FolderReader::kMaxHeldDescriptors + 10; ++level) {
                 path += "/d" + QByteArray::number(level % 10);
                 folderWithFiles(path);
             }
         }},
        // Wide at every level.
        {"bushy",
         [this] {
             for (int a = 0; a < 6; ++a) {
                 for (int b = 0; b < 6; ++b) {
                     for (int c = 0; c < 6; ++c) {
                         folderWithFiles("c/" + QByteArray::number(a) + "/" +
                                         QByteArray::number(b) + "/" + QByteArray::number(c));
                     }
                 }
             }
         }},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        QDir(QFile::decodeName(test.posix("c"))).removeRecursively();
        folder("c");
        shape.make();
        const Walked alone = walk(false);
        const Walked ahead = walk(true);
        ASSERT_FALSE(alone.found.isEmpty());
        EXPECT_TRUE(ahead.found == alone.found);
        EXPECT_TRUE(ahead.entered == alone.entered);
        EXPECT_EQ(ahead.diskReads, alone.diskReads);
    }
}

// A walk stopped while folders are read ahead of it ends with no folder left
// open and what it found so far.
TEST_F(ReadAheadTest, AStoppedWalkLeavesNoFolderOpen) {
    for (int index = 0; index < 300; ++index) {
        folderWithFiles("c/f" + QByteArray::number(index));
    }
    const qsizetype before = testing::openDescriptorCount();
    const Walked walked = walk(true, [](FinderModel& model, int yield) {
        if (yield == 40) {
            model.searchFlag = 0;
        }
    });
    EXPECT_EQ(walked.entered.size(), 40);
    EXPECT_EQ(walked.found.size(), 2 * 38);  // the 38 folders walked before the stop
    EXPECT_EQ(testing::openDescriptorCount(), before);
}

}  // namespace
}  // namespace kob::finder
