// A catalogue that someone else has put odd things into: device links, FIFOs,
// huge settings files, volumes that change while they are searched, names
// that hold the name mapping's own characters.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "catalog/settings.h"
#include "catalog/volumes.h"
#include "support/test_system.h"

namespace kob::catalog {
namespace {

using kob::testing::TestSystem;

void makeLink(const QByteArray& target, const QByteArray& link) {
    ASSERT_EQ(::symlink(target.constData(), link.constData()), 0) << link.constData();
}

TEST(HostileCatalogue, OnlyRegularFilesAndLinksToThemAreVolumes) {
    TestSystem test;
    test.writeFile("home/Volumes/Real.kobt", "C:\\a\r\n");
    test.writeFile("elsewhere/Kept.kobt", "C:\\b\r\n");
    makeLink(test.posix("elsewhere/Kept.kobt"), test.posix("home/Volumes/Linked.kobt"));
    makeLink("/dev/zero", test.posix("home/Volumes/Zero.kobt"));
    makeLink(test.posix("home/Volumes/Gone.kobt.target"), test.posix("home/Volumes/Gone.kobt"));
    ASSERT_EQ(::mkfifo(test.posix("home/Volumes/Fifo.kobt").constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(test.posix("elsewhere/Fifo.kobd").constData(), 0600), 0);
    makeLink(test.posix("elsewhere/Fifo.kobd"), test.posix("home/Volumes/ToFifo.kobd"));

    EXPECT_EQ(listVolumeFiles(kAllVolumesPattern),
              (QStringList{u"Linked.kobt"_qs, u"Real.kobt"_qs}));
}

// Each of these used to hang (a FIFO without a writer blocks open()) or eat
// memory without end (/dev/zero), and still could when one is swapped in after
// the listing: a read of them ends at once with an error, as for a missing file.
TEST(HostileCatalogue, ReadingADeviceOrFifoVolumeFailsAtOnce) {
    TestSystem test;
    makeLink("/dev/zero", test.posix("home/Volumes/Zero.kobt"));
    ASSERT_EQ(::mkfifo(test.posix("home/Volumes/Fifo.kobt").constData(), 0600), 0);
    for (const char16_t* name : {u"Zero.kobt", u"Fifo.kobt"}) {
        QByteArray bytes;
        EXPECT_TRUE(readVolume(QStringView(name), bytes));
        VolumeBytes volume;
        EXPECT_TRUE(volume.open(QStringView(name)));
        EXPECT_TRUE(volume.bytes().isEmpty());
    }
}

// A volume truncated while it is searched: the bytes are a copy, so the search
// goes on with what was read (a mapped file would fault with SIGBUS here).
TEST(HostileCatalogue, AVolumeTruncatedWhileItIsSearchedKeepsWhatWasRead) {
    TestSystem test;
    QByteArray content;
    for (int i = 0; i < 20000; ++i) {
        content += "C:\\folder\\file" + QByteArray::number(i) + ".txt\r\n";
    }
    test.writeFile("home/Volumes/Shrinks.kobt", content);
    VolumeBytes volume;
    ASSERT_FALSE(volume.open(u"Shrinks.kobt"));
    ASSERT_EQ(::truncate(test.posix("home/Volumes/Shrinks.kobt").constData(), 0), 0);
    const QByteArrayView bytes = volume.bytes();
    ASSERT_EQ(bytes.size(), content.size());
    EXPECT_EQ(bytes.count('\n'), 20000);
    EXPECT_EQ(bytes, content);
}

TEST(HostileCatalogue, AVolumeReadIsReusingOneBuffer) {
    TestSystem test;
    test.writeFile("home/Volumes/A.kobt", QByteArray(8192, 'a'));
    test.writeFile("home/Volumes/B.kobt", QByteArray(100, 'b'));
    VolumeBytes volume;
    ASSERT_FALSE(volume.open(u"A.kobt"));
    const char* storage = volume.bytes().data();
    ASSERT_FALSE(volume.open(u"B.kobt"));
    EXPECT_EQ(volume.bytes(), QByteArray(100, 'b'));
    EXPECT_EQ(volume.bytes().data(), storage);
}

// A name that already holds one of the mapping's private-use characters
// (U+F022 stands for '"') is listed under a name that opens that very file.
TEST(HostileCatalogue, AVolumeIsOpenedUnderTheNameItIsListedWith) {
    TestSystem test;
    test.writeFile("home/Volumes/Odd\xEF\x80\xA2.kobt", "C:\\odd\r\n");
    test.writeFile("home/Volumes/Odd\".kobt", "C:\\plain quote\r\n");
    const QStringList listed = listVolumeFiles(kAllVolumesPattern);
    ASSERT_EQ(listed.size(), 2);
    QStringList contents;
    for (const QString& name : listed) {
        VolumeBytes volume;
        ASSERT_FALSE(volume.open(name)) << name.toStdString();
        contents << QString::fromUtf8(volume.bytes());
    }
    contents.sort();
    EXPECT_EQ(contents, (QStringList{u"C:\\odd\r\n"_qs, u"C:\\plain quote\r\n"_qs}));
}

TEST(HostileCatalogue, NewCatalogueFilesAreTheOwnersAloneAndReplacedOnesKeepTheirMode) {
    TestSystem test;
    const mode_t mask = ::umask(022);
    ASSERT_FALSE(writeVolume(u"Secret", VolumeKind::Protected, "C:\\a\r\n"));
    ASSERT_FALSE(createSettingsFile(u"pw", kMainWindowDesignSize));
    test.writeFile("home/Volumes/Shared.kobt", "C:\\old\r\n");
    ::chmod(test.posix("home/Volumes/Shared.kobt").constData(), 0644);
    ASSERT_FALSE(writeVolume(u"Shared", VolumeKind::Open, "C:\\new\r\n"));
    ::umask(mask);

    struct Case {
        const char* path;
        mode_t mode;
    };
    for (const Case& c : {Case{"home/Volumes/Secret.kobd", 0600}, Case{"home/Kob-Delv.ini", 0600},
                          Case{"home/Volumes/Shared.kobt", 0644}}) {
        struct stat st {};
        ASSERT_EQ(::stat(test.posix(c.path).constData(), &st), 0) << c.path;
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.path;
    }
}

// A settings file that is a device link, a FIFO or far too big is treated as
// one that cannot be read: at start-up the program ends, later it keeps what
// it holds, and nothing is ever written over it.
TEST(HostileCatalogue, ASettingsFileThatIsNoSmallRegularFileIsUnreadable) {
    const QByteArray good = "line\r\n100\r\n200\r\n";
    struct Case {
        const char* name;
        std::function<void(const TestSystem&)> make;
        bool loads;
    };
    const Case cases[] = {
        {"at the bound",
         [&](const TestSystem& t) {
             t.writeFile("home/Kob-Delv.ini",
                         good + QByteArray(qsizetype(kMaxSettingsFileSize) - good.size(), ' '));
         },
         true},
        {"above the bound",
         [&](const TestSystem& t) {
             t.writeFile("home/Kob-Delv.ini",
                         good + QByteArray(qsizetype(kMaxSettingsFileSize) - good.size() + 1, ' '));
         },
         false},
        {"link to /dev/zero",
         [](const TestSystem& t) { makeLink("/dev/zero", t.posix("home/Kob-Delv.ini")); }, false},
        {"FIFO",
         [](const TestSystem& t) {
             ASSERT_EQ(::mkfifo(t.posix("home/Kob-Delv.ini").constData(), 0600), 0);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSystem test;
        c.make(test);
        Settings settings;
        WindowSize size{1, 2};
        EXPECT_EQ(settings.LoadSettings(LoadStage::StartUp, kMainWindowDesignSize, size),
                  c.loads ? LoadResult::Loaded : LoadResult::EndProgram);
        EXPECT_EQ(settings.LoadSettings(LoadStage::Reload, kMainWindowDesignSize, size),
                  c.loads ? LoadResult::Loaded : LoadResult::KeptHeld);
        EXPECT_EQ(settings.SaveSettingsKeepPassword({3, 4}), c.loads);
        if (!c.loads) {
            struct stat st {};
            ASSERT_EQ(::lstat(test.posix("home/Kob-Delv.ini").constData(), &st), 0);
            EXPECT_FALSE(S_ISREG(st.st_mode) && st.st_size < qint64(kMaxSettingsFileSize))
                << "the settings file was replaced";
        }
    }
}

}  // namespace
}  // namespace kob::catalog
