// The drive table: which filesystems become drives and under which letters,
// read from mount tables written at test time, with the system's answers
// (labels, readable folders, optical drives) given by fakes.

#include "platform/drives.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

#include "platform/file_backend.h"
#include "platform/system_source.h"

namespace kob::platform {

// Readable failure messages. Static: other tests in the same program may print
// these types their own way.
static void PrintTo(const Drive& drive, std::ostream* out) {
    *out << drive.letter.toLatin1() << ": \"" << drive.root.toStdString() << "\" label \""
         << drive.label.toStdString() << '"' << (drive.ready ? "" : " not ready");
}

// Prints every field that sameEntry compares, with the device as major:minor, so a failed
// EXPECT_PRED2 shows both entries in full.
static void PrintTo(const MountEntry& entry, std::ostream* out) {
    *out << entry.id << ' ' << entry.parentId << ' ' << major(entry.device) << ':'
         << minor(entry.device) << " \"" << entry.root.toStdString() << "\" \""
         << entry.mountPoint.toStdString() << "\" " << entry.fsType.toStdString() << " \""
         << entry.source.toStdString() << '"' << (entry.readOnly ? " ro" : " rw");
}

namespace {

using namespace Qt::StringLiterals;

// Builds an entry from the fields the drive rules look at. id and parentId keep their defaults.
// root defaults to "/", meaning the mount shows its whole filesystem rather than one folder of it,
// as a bind mount does.
MountEntry mount(const char* mountPoint, const char* fsType, dev_t device, const char* source,
                 bool readOnly = false, const char* root = "/") {
    MountEntry entry;
    entry.mountPoint = mountPoint;
    entry.root = root;
    entry.fsType = QString::fromLatin1(fsType);
    entry.source = source;
    entry.device = device;
    entry.readOnly = readOnly;
    return entry;
}

// A ready drive; an empty label is passed as {}.
Drive drive(char16_t letter, const char* root, QString label) {
    return Drive{QChar(letter), root, std::move(label), true};
}

// A drive that is not ready and has no label; in these tests its root is a device path.
Drive notReady(char16_t letter, const char* root) {
    return Drive{QChar(letter), root, {}, false};
}

// ---------------------------------------------------------------------------
// Choosing drives from mounts

struct MountsCase {
    // Case name, also used as the generated test's name.
    const char* name;
    std::vector<MountEntry> mounts;
    // Drives in letter order, C first.
    DriveTable expected;
    std::map<QByteArray, QString> labels = {};  // filesystem labels by source
    std::set<QByteArray> unreadable = {};       // mount points the user cannot enter
    // Optical device paths. Those with no mount among the entries become not-ready drives after
    // all the mounted ones.
    QStringList optical = {};
};

void PrintTo(const MountsCase& c, std::ostream* out) {
    *out << c.name;
}

// Builds the probes from a case. label finds the entry's source in labels and gives no label when
// the source is absent. canEnter refuses the listed mount points, and opticalDevices is copied.
// Both lambdas capture c by reference, so the probes are valid only while the case lives, as
// within one drivesFromMounts call.
DriveProbes probesFor(const MountsCase& c) {
    DriveProbes probes;
    probes.label = [&c](const MountEntry& entry) -> std::optional<QString> {
        const auto found = c.labels.find(entry.source);
        if (found == c.labels.end()) {
            return std::nullopt;
        }
        return found->second;
    };
    probes.canEnter = [&c](const QByteArray& folder) { return !c.unreadable.contains(folder); };
    probes.opticalDevices = c.optical;
    return probes;
}

// Each case gives mounts in mount table order and the table that must come out. C is always the
// root folder, whatever filesystem it is on and even with no mounts at all. The other drives take
// D onward in the byte order of their mount points, not in table order. A label comes from the
// filesystem's label, or from the last folder name of the mount point when that label is absent or
// empty. The root keeps an empty label unless its filesystem has one.
std::vector<MountsCase> mountsCases() {
    const auto root = mount("/", "ext4", makedev(8, 2), "/dev/sda2");
    // Folders are matched whole, so /procdata becomes a drive while /run/mediaserver, under /run
    // but not /run/media, does not. Only one mount of a device becomes a drive, the first in byte
    // order, as /media/backup before /mnt/backup. A bind mount of a folder on a device that
    // already has a drive adds none. When the upper of two mounts on one point is no drive, as the
    // tmpfs on /mnt/hidden, that point gives no drive.
    return {
        {
            .name = "RootOnly",
            .mounts = {root},
            .expected = {drive(u'C', "/", {})},
        },
        {
            .name = "PseudoFilesystemsAndSystemFoldersAreNoDrives",
            .mounts =
                {
                    root,
                    mount("/proc", "proc", makedev(0, 21), "proc"),
                    mount("/sys", "sysfs", makedev(0, 22), "sysfs"),
                    mount("/dev", "devtmpfs", makedev(0, 5), "udev"),
                    mount("/dev/shm", "tmpfs", makedev(0, 24), "tmpfs"),
                    mount("/run", "tmpfs", makedev(0, 25), "tmpfs"),
                    mount("/run/user/1000/doc", "fuse.portal", makedev(0, 40), "portal"),
                    mount("/run/media/me/STICK", "vfat", makedev(8, 17), "/dev/sdb1"),
                    mount("/run/mediaserver", "ext4", makedev(8, 49), "/dev/sdd1"),
                    mount("/sys/fs/cgroup", "cgroup2", makedev(0, 26), "cgroup2"),
                    mount("/tmp", "tmpfs", makedev(0, 30), "tmpfs"),
                    mount("/snap/core22/1033", "squashfs", makedev(7, 1), "/dev/loop1", true),
                    mount("/var/lib/docker/overlay2/f00/merged", "overlay", makedev(0, 50),
                          "overlay"),
                    mount("/mnt/ns", "nsfs", makedev(0, 4), "nsfs"),
                    mount("/procdata", "ext4", makedev(8, 33), "/dev/sdc1"),
                    mount("/net/archive", "nfs4", makedev(0, 60), "nas:/archive"),
                    mount("/mnt/host", "virtiofs", makedev(0, 61), "share"),
                },
            .expected =
                {
                    drive(u'C', "/", {}),
                    drive(u'D', "/mnt/host", u"host"_s),
                    drive(u'E', "/net/archive", u"archive"_s),
                    drive(u'F', "/procdata", u"procdata"_s),
                    drive(u'G', "/run/media/me/STICK", u"STICK"_s),
                },
        },
        {
            // Byte order: upper case before lower case, ' ' and '-' before '/'.
            .name = "LettersFollowMountPointByteOrder",
            .mounts =
                {
                    root,
                    mount("/srv", "ext4", makedev(8, 81), "/dev/sdf1"),
                    mount("/mnt/a/b", "ext4", makedev(8, 17), "/dev/sdb1"),
                    mount("/media/me/a", "ext4", makedev(8, 33), "/dev/sdc1"),
                    mount("/mnt/a-b", "ext4", makedev(8, 49), "/dev/sdd1"),
                    mount("/mnt/a", "ext4", makedev(8, 65), "/dev/sde1"),
                    mount("/media/me/B", "ext4", makedev(8, 97), "/dev/sdg1"),
                    mount("/mnt/a b", "ext4", makedev(8, 113), "/dev/sdh1"),
                },
            .expected =
                {
                    drive(u'C', "/", {}),
                    drive(u'D', "/media/me/B", u"B"_s),
                    drive(u'E', "/media/me/a", u"a"_s),
                    drive(u'F', "/mnt/a", u"a"_s),
                    drive(u'G', "/mnt/a b", u"a b"_s),
                    drive(u'H', "/mnt/a-b", u"a-b"_s),
                    drive(u'I', "/mnt/a/b", u"b"_s),
                    drive(u'J', "/srv", u"srv"_s),
                },
        },
        {
            .name = "LabelsFromFilesystemElseFolderName",
            .mounts =
                {
                    root,
                    mount("/media/me/disk", "ext4", makedev(8, 17), "/dev/sdb1"),
                    mount("/media/me/Photos", "ext4", makedev(8, 33), "/dev/sdc1"),
                    mount("/media/me/stick", "vfat", makedev(8, 49), "/dev/sdd1"),
                    mount("/media/me/x:y", "ext4", makedev(8, 65), "/dev/sde1"),
                },
            // The folder name is shown as paths show it: ':' is mapped.
            .expected =
                {
                    drive(u'C', "/", {}),
                    drive(u'D', "/media/me/Photos", u"Photos"_s),
                    drive(u'E', "/media/me/disk", u"BACKUP"_s),
                    drive(u'F', "/media/me/stick", u"stick"_s),
                    drive(u'G', "/media/me/x:y", u"x\uF03Ay"_s),
                },
            .labels = {{"/dev/sdb1", u"BACKUP"_s}, {"/dev/sdd1", QString()}},
        },
        {
            .name = "RootLabelFromFilesystem",
            .mounts = {root, mount("/home", "ext4", makedev(8, 3), "/dev/sda3")},
            .expected = {drive(u'C', "/", u"System"_s), drive(u'D', "/home", u"home"_s)},
            .labels = {{"/dev/sda2", u"System"_s}},
        },
        {
            // A second mount and bind mounts of folders reach files an earlier
            // drive already reaches.
            .name = "SameFilesystemIsOneDrive",
            .mounts =
                {
                    root,
                    mount("/mnt/backup", "ext4", makedev(8, 17), "/dev/sdb1"),
                    mount("/media/backup", "ext4", makedev(8, 17), "/dev/sdb1"),
                    mount("/srv/www", "ext4", makedev(8, 2), "/dev/sda2", false, "/home/me/www"),
                    mount("/data", "ext4", makedev(8, 33), "/dev/sdc1"),
                    mount("/export/data", "ext4", makedev(8, 33), "/dev/sdc1", false, "/projects"),
                },
            .expected =
                {
                    drive(u'C', "/", {}),
                    drive(u'D', "/data", u"data"_s),
                    drive(u'E', "/media/backup", u"backup"_s),
                },
        },
        {
            // The later entry at a mount point lies on top of the earlier one.
            .name = "OverMountShowsWhatIsOnTop",
            .mounts =
                {
                    root,
                    mount("/mnt/disk", "ext4", makedev(8, 17), "/dev/sdb1"),
                    mount("/mnt/hidden", "ext4", makedev(8, 49), "/dev/sdd1"),
                    mount("/mnt/disk", "vfat", makedev(8, 33), "/dev/sdc1"),
                    mount("/mnt/hidden", "tmpfs", makedev(0, 40), "tmpfs"),
                },
            .expected = {drive(u'C', "/", {}), drive(u'D', "/mnt/disk", u"CARD"_s)},
            .labels = {{"/dev/sdb1", u"DATA"_s}, {"/dev/sdc1", u"CARD"_s}},
        },
        {
            .name = "ContainerOverlayRootIsC",
            .mounts =
                {
                    mount("/", "overlay", makedev(0, 45), "overlay"),
                    mount("/proc", "proc", makedev(0, 46), "proc"),
                    mount("/data", "ext4", makedev(8, 1), "/dev/sda1", false,
                          "/var/lib/volumes/data"),
                    mount("/etc/hosts", "ext4", makedev(8, 1), "/dev/sda1", false,
                          "/var/lib/containers/hosts"),
                },
            .expected = {drive(u'C', "/", {}), drive(u'D', "/data", u"data"_s)},
        },
        {
            // An unreadable mount claims no filesystem: a readable mount of the
            // same one still becomes its drive.
            .name = "UnreadableRootIsNoDrive",
            .mounts =
                {
                    root,
                    mount("/boot", "ext4", makedev(8, 1), "/dev/sda1"),
                    mount("/boot/efi", "vfat", makedev(8, 3), "/dev/sda3"),
                    mount("/mnt/a-private", "ext4", makedev(8, 33), "/dev/sdc1"),
                    mount("/mnt/b-public", "ext4", makedev(8, 33), "/dev/sdc1"),
                },
            .expected =
                {
                    drive(u'C', "/", {}),
                    drive(u'D', "/boot", u"boot"_s),
                    drive(u'E', "/mnt/b-public", u"b-public"_s),
                },
            .unreadable = {"/boot/efi", "/mnt/a-private"},
        },
        {
            .name = "OpticalDriveWithoutDiscIsNotReady",
            .mounts =
                {
                    root,
                    mount("/media/me/DVD", "iso9660", makedev(11, 1), "/dev/sr1", true),
                    mount("/data", "ext4", makedev(8, 17), "/dev/sdb1"),
                },
            .expected =
                {
                    drive(u'C', "/", {}),
                    drive(u'D', "/data", u"data"_s),
                    drive(u'E', "/media/me/DVD", u"DVD"_s),
                    notReady(u'F', "/dev/sr0"),
                },
            .optical = {u"/dev/sr0"_s, u"/dev/sr1"_s},
        },
        {
            .name = "NoRootEntryStillHasC",
            .mounts = {},
            .expected = {drive(u'C', "/", {}), notReady(u'D', "/dev/sr0")},
            .optical = {u"/dev/sr0"_s},
        },
    };
}

// Runs drivesFromMounts on each case from mountsCases.
class DrivesFromMountsTest : public ::testing::TestWithParam<MountsCase> {};

TEST_P(DrivesFromMountsTest, ChoosesDrives) {
    const MountsCase& c = GetParam();
    EXPECT_EQ(drivesFromMounts(c.mounts, probesFor(c)), c.expected);
}

// The name lambda gives each generated test its case name, which gtest accepts only as letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DrivesFromMountsTest, ::testing::ValuesIn(mountsCases()),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Fills the table past its last letter. Each mount point from /mnt/d00 onward gets its own device,
// followed by two optical devices with no mount.
TEST(DrivesFromMounts, LettersEndAtZ) {
    // Mounted filesystems come first; optical drives take what letters remain.
    const auto withMounts = [](int count) {
        MountsCase c{
            .name = "", .mounts = {mount("/", "ext4", makedev(8, 2), "/dev/sda2")}, .expected = {}};
        for (int i = 0; i < count; ++i) {
            // Two-digit names make byte order agree with number order, so d00 takes D, d01 takes
            // E, and so on.
            const QByteArray point = "/mnt/d" + QByteArray::number(i).rightJustified(2, '0');
            c.mounts.push_back(
                mount(point.constData(), "ext4", makedev(9, static_cast<unsigned>(i)), "/dev/md"));
        }
        c.optical = {u"/dev/sr0"_s, u"/dev/sr1"_s};
        return drivesFromMounts(c.mounts, probesFor(c));
    };

    // C plus the 23 letters D to Z makes 24 drives. d00 to d22 take all those letters, and d23 to
    // d29 and both optical devices get none.
    const DriveTable full = withMounts(30);
    ASSERT_EQ(full.size(), 24u);
    EXPECT_EQ(full.back(), drive(u'Z', "/mnt/d22", u"d22"_s));

    // 22 mounts take D to Y, so Z goes to the first optical device, /dev/sr0, and the second gets
    // no letter.
    const DriveTable nearlyFull = withMounts(22);
    ASSERT_EQ(nearlyFull.size(), 24u);
    EXPECT_EQ(nearlyFull[22], drive(u'Y', "/mnt/d21", u"d21"_s));
    EXPECT_EQ(nearlyFull[23], notReady(u'Z', "/dev/sr0"));
}

// ---------------------------------------------------------------------------
// The KOB_DELV_DRIVES value

struct OverrideCase {
    const char* name;
    // The variable's text: entries of letter=folder, optionally followed by |label, separated by
    // semicolons.
    const char16_t* value;
    DriveTable expected;
    std::set<QByteArray> missing = {};  // folders that do not exist
};

void PrintTo(const OverrideCase& c, std::ostream* out) {
    *out << c.name;
}

// The table comes out in letter order whatever the order of entries, a letter counts the same in
// either case, and the first entry for a letter wins. An entry is skipped when it has no '=', no
// letter, two letters, a digit, the letter A, an empty or relative folder, or nothing before its
// bar. Blanks around an entry and trailing slashes are dropped. The label is what follows the last
// bar, so /a|b|Label keeps /a|b as its folder, and an empty label means no label. A folder the
// resolver cannot find gives a drive that is not ready but keeps its label.
std::vector<OverrideCase> overrideCases() {
    return {
        {
            .name = "EntriesWithAndWithoutLabelsInLetterOrder",
            .value = u"e=/mnt/e|Extra;C=/;D=/media/me/BACKUP|BACKUP",
            .expected =
                {
                    drive(u'C', "/", {}),
                    drive(u'D', "/media/me/BACKUP", u"BACKUP"_s),
                    drive(u'E', "/mnt/e", u"Extra"_s),
                },
        },
        {
            .name = "MissingFolderIsNotReady",
            .value = u"C=/;D=/media/me/GONE|GONE",
            .expected = {drive(u'C', "/", {}), Drive{u'D', "/media/me/GONE", u"GONE"_s, false}},
            .missing = {"/media/me/GONE"},
        },
        {
            .name = "FirstEntryForALetterWins",
            .value = u"D=/one;d=/two",
            .expected = {drive(u'D', "/one", {})},
        },
        {
            .name = "MalformedEntriesAreSkipped",
            .value = u"D;=/x;DD=/x;1=/x;E=;F=relative;A=/floppy;G=|label;;H:/x;I=/ok",
            .expected = {drive(u'I', "/ok", {})},
        },
        {
            .name = "BlanksBarsAndTrailingSlashes",
            .value = u" C=/ ; D=/media/x//|X ;E=/a|b|Label;F=/f|",
            .expected =
                {
                    drive(u'C', "/", {}),
                    drive(u'D', "/media/x", u"X"_s),
                    drive(u'E', "/a|b", u"Label"_s),
                    drive(u'F', "/f", {}),
                },
        },
    };
}

class DrivesFromOverrideTest : public ::testing::TestWithParam<OverrideCase> {};

TEST_P(DrivesFromOverrideTest, ParsesEntries) {
    const OverrideCase& c = GetParam();
    // Stands in for the folder resolver: listed folders are missing and every other folder
    // resolves to itself.
    const auto resolve = [&c](const QByteArray& folder) -> std::optional<QByteArray> {
        if (c.missing.contains(folder)) {
            return std::nullopt;
        }
        return folder;
    };
    EXPECT_EQ(drivesFromOverride(c.value, resolve), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DrivesFromOverrideTest, ::testing::ValuesIn(overrideCases()),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---------------------------------------------------------------------------
// Reading the system: mount tables in files, the rest from fakes

// A desktop: disks, a stick with a blank in its name, a bind mount, a snap,
// a network share, a filesystem mounted read-only, one the kernel made
// read-only after errors, the kernel's own.
constexpr const char* kDesktopMountInfo =
    R"(22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro
23 22 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw
24 22 0:22 / /sys rw,nosuid,nodev,noexec,relatime shared:2 - sysfs sysfs rw
25 22 0:5 / /dev rw,nosuid,relatime shared:8 - devtmpfs udev rw,size=8000000k,mode=755
26 22 0:25 / /run rw,nosuid,nodev,noexec,relatime shared:5 - tmpfs tmpfs rw,mode=755
27 22 8:1 / /boot/efi rw,relatime shared:30 - vfat /dev/sda1 rw,fmask=0077,dmask=0077
28 22 8:3 / /home rw,relatime shared:31 - ext4 /dev/sda3 rw
29 22 7:1 / /snap/core22/1033 ro,nodev,relatime shared:40 - squashfs /dev/loop1 ro
30 26 8:17 / /run/media/me/MY\040STICK rw,nosuid,nodev,relatime shared:50 - vfat /dev/sdb1 rw
31 22 8:3 /me/src /srv/src rw,relatime shared:31 - ext4 /dev/sda3 rw
32 22 0:48 / /mnt/archive rw,relatime shared:60 - nfs4 nas:/archive rw,vers=4.2
33 22 8:33 / /mnt/old ro,relatime shared:61 - ext4 /dev/sdc1 rw
34 26 0:52 / /run/user/1000 rw,nosuid,nodev,relatime shared:70 - tmpfs tmpfs rw,mode=700
35 22 8:49 / /media/failing rw,relatime shared:62 - ext4 /dev/sdd1 ro,errors=remount-ro
)";

// A SystemSource whose answers are all set by the test: the drives variable, the path of the mount
// table file, filesystem labels by device path, and the optical devices.
class FakeSource : public SystemSource {
public:
    std::optional<QByteArray> drivesVariable;
    QString mountTable;
    std::map<QByteArray, QString> labels;
    QStringList optical;

    // Only KOB_DELV_DRIVES can be present; any other variable reads as unset.
    std::optional<QByteArray> environment(const char* name) const override {
        return std::string_view(name) == "KOB_DELV_DRIVES" ? drivesVariable : std::nullopt;
    }
    QString mountTablePath() const override { return mountTable; }
    std::optional<QString> filesystemLabel(const QByteArray& device) const override {
        const auto found = labels.find(device);
        return found != labels.end() ? std::optional(found->second) : std::nullopt;
    }
    QStringList opticalDevices() const override { return optical; }
};

// A FileBackend over sets of paths, where each path is a folder, a symbolic link or absent;
// nothing is read from disk.
class FakeFiles : public FileBackend {
public:
    std::set<QByteArray> folders;                  // everything else does not exist
    std::set<QByteArray> links;                    // symbolic links (to folders or not)
    std::map<QByteArray, QByteArray> linkTargets;  // where links lead, resolved
    std::set<QByteArray> unreadable;               // folders the user cannot enter

    // Only paths in linkTargets resolve. Any other path, whether a folder or a dangling link,
    // fails as not found.
    std::error_code resolvePath(const QByteArray& path, QByteArray& out) const override {
        const auto found = linkTargets.find(path);
        if (found == linkTargets.end()) {
            return std::make_error_code(std::errc::no_such_file_or_directory);
        }
        out = found->second;
        return {};
    }

    // A link is reported as a file marked as a symlink whatever it points to, so only resolvePath
    // tells where it leads.
    std::error_code status(const QByteArray& path, NodeStatus& out) const override {
        if (folders.contains(path)) {
            out = NodeStatus{.type = NodeType::Folder};
            return {};
        }
        if (links.contains(path)) {
            out = NodeStatus{.type = NodeType::File, .isSymlink = true};
            return {};
        }
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    // Every path can be entered unless it is listed, whether or not it is known as a folder.
    bool canEnterFolder(const QByteArray& path) const override {
        return !unreadable.contains(path);
    }
};

// Fixture that gives each test a fresh temporary folder for its mount table files. SetUp stops the
// test if the folder could not be made.
class DriveTableTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // Writes the text to a file in the folder and returns its path. The QFile closes when it goes
    // out of scope, so the text is on disk before the caller reads the path. A failed open is
    // reported, but the path is still returned.
    QString write(const QString& name, const char* text) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    QTemporaryDir dir_;
};

// Finds an entry by its mount id, or returns null, so expected entries can be checked without
// depending on their position.
const MountEntry* byId(const std::vector<MountEntry>& entries, int id) {
    for (const MountEntry& entry : entries) {
        if (entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

// Compares every field of two entries. It is used through EXPECT_PRED2, so a mismatch prints both
// entries with PrintTo.
bool sameEntry(const MountEntry& a, const MountEntry& b) {
    return a.id == b.id && a.parentId == b.parentId && a.mountPoint == b.mountPoint &&
           a.root == b.root && a.fsType == b.fsType && a.source == b.source &&
           a.device == b.device && a.readOnly == b.readOnly;
}

// The error starts as io_error, so the check shows that a successful read clears it. All 14 lines
// parse, kept in file order. readOnly is true when either the mount options before the dash or the
// filesystem options at the line's end say ro.
TEST_F(DriveTableTest, ReadMountTableReadsEveryField) {
    std::error_code error = std::make_error_code(std::errc::io_error);
    const auto entries = readMountTable(write(u"mountinfo"_s, kDesktopMountInfo), error);
    EXPECT_FALSE(error);
    ASSERT_EQ(entries.size(), 14u);
    EXPECT_EQ(entries.front().id, 22);
    EXPECT_EQ(entries.back().id, 35);

    const auto entry = [](int id, int parent, const char* root, const char* point, const char* type,
                          dev_t device, const char* source, bool readOnly) {
        MountEntry e = mount(point, type, device, source, readOnly, root);
        e.id = id;
        e.parentId = parent;
        return e;
    };
    const std::vector<MountEntry> expected = {
        entry(22, 1, "/", "/", "ext4", makedev(8, 2), "/dev/sda2", false),
        // Read-only as a filesystem and as a mount.
        entry(29, 22, "/", "/snap/core22/1033", "squashfs", makedev(7, 1), "/dev/loop1", true),
        // "\040" is the kernel's escape for a blank.
        entry(30, 26, "/", "/run/media/me/MY STICK", "vfat", makedev(8, 17), "/dev/sdb1", false),
        // A bind mount of a folder.
        entry(31, 22, "/me/src", "/srv/src", "ext4", makedev(8, 3), "/dev/sda3", false),
        entry(32, 22, "/", "/mnt/archive", "nfs4", makedev(0, 48), "nas:/archive", false),
        // Read-only as a mount only.
        entry(33, 22, "/", "/mnt/old", "ext4", makedev(8, 33), "/dev/sdc1", true),
        // Read-only as a filesystem only.
        entry(35, 22, "/", "/media/failing", "ext4", makedev(8, 49), "/dev/sdd1", true),
    };
    for (const MountEntry& want : expected) {
        const MountEntry* got = byId(entries, want.id);
        ASSERT_NE(got, nullptr) << want.id;
        EXPECT_PRED2(sameEntry, *got, want);
    }
}

// A line that does not parse is dropped without setting the error, and the lines around it still
// come through in order.
TEST_F(DriveTableTest, ReadMountTableSkipsALineItCannotParse) {
    std::error_code error;
    const auto entries = readMountTable(write(u"mountinfo"_s,
                                              "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                                              "not a mount\n"
                                              "28 22 8:3 / /home rw - ext4 /dev/sda3 rw\n"),
                                        error);
    EXPECT_FALSE(error);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].mountPoint, "/home");
}

// A missing file sets no_such_file_or_directory and gives no entries.
TEST_F(DriveTableTest, ReadMountTableReportsAMissingFile) {
    std::error_code error;
    const auto entries = readMountTable(dir_.filePath(u"missing"_s), error);
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    EXPECT_TRUE(entries.empty());
}

// With no drives variable, the table comes from the mount table file, with labels from the source
// by device and readability from the file backend. The result follows the rules of the
// drivesFromMounts cases. /boot/efi is unreadable, and /srv/src is a folder of the filesystem
// already at /home. The read-only squashfs mount, /run/user/1000 and the kernel filesystems give
// no drive. /dev/sr0, with no mount, comes last as I.
TEST_F(DriveTableTest, FromMountTable) {
    FakeSource source;
    source.mountTable = write(u"mountinfo"_s, kDesktopMountInfo);
    source.labels = {{"/dev/sdc1", u"OLD"_s}};
    source.optical = {u"/dev/sr0"_s};
    FakeFiles files;
    files.unreadable = {"/boot/efi"};

    const DriveTable expected = {
        drive(u'C', "/", {}),
        drive(u'D', "/home", u"home"_s),
        drive(u'E', "/media/failing", u"failing"_s),
        drive(u'F', "/mnt/archive", u"archive"_s),
        drive(u'G', "/mnt/old", u"OLD"_s),
        drive(u'H', "/run/media/me/MY STICK", u"MY STICK"_s),
        notReady(u'I', "/dev/sr0"),
    };
    EXPECT_EQ(readDriveTable(source, files), expected);
}

// A set variable replaces the mount table, so no /dev/sr0 drive appears although an optical device
// is given, and the lower-case c still gives C. Each folder is checked through the file backend,
// so /gone, which the backend does not know, gives a drive that is not ready.
TEST_F(DriveTableTest, DrivesVariableReplacesMountTable) {
    FakeSource source;
    source.mountTable = write(u"mountinfo"_s, kDesktopMountInfo);
    source.optical = {u"/dev/sr0"_s};
    source.drivesVariable =
        "c=/;D=/media/me/BACKUP|BACKUP;E=/gone;F=/home/me/link;G=/home/me/dangling;"
        "H=/home/me/to-file";
    FakeFiles files;
    files.folders = {"/", "/media/me/BACKUP", "/srv/data"};
    // A link to a folder is followed once, here: the drive is the folder.
    // A link that leads nowhere, or to no folder, is a drive that is not ready.
    files.links = {"/home/me/link", "/home/me/dangling", "/home/me/to-file", "/srv/file"};
    files.linkTargets = {{"/home/me/link", "/srv/data"}, {"/home/me/to-file", "/srv/file"}};

    const DriveTable expected = {
        drive(u'C', "/", {}),
        drive(u'D', "/media/me/BACKUP", u"BACKUP"_s),
        notReady(u'E', "/gone"),
        drive(u'F', "/srv/data", {}),
        notReady(u'G', "/home/me/dangling"),
        notReady(u'H', "/home/me/to-file"),
    };
    EXPECT_EQ(readDriveTable(source, files), expected);
}

// Text of only blanks counts as no variable, so the mount table is used. Both drives are ready
// although the default FakeFiles knows no folder.
TEST_F(DriveTableTest, EmptyDrivesVariableLeavesMountTable) {
    FakeSource source;
    source.mountTable = write(u"mountinfo"_s,
                              "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                              "28 22 8:3 / /home rw - ext4 /dev/sda3 rw\n");
    source.drivesVariable = " ";
    const FakeFiles files;

    const DriveTable expected = {drive(u'C', "/", {}), drive(u'D', "/home", u"home"_s)};
    EXPECT_EQ(readDriveTable(source, files), expected);
}

// An unreadable mount table does not fail the read. The table still has C at / and the unmounted
// optical device, not ready, at D.
TEST_F(DriveTableTest, UnreadableMountTableLeavesCAndOpticalDrives) {
    FakeSource source;
    source.mountTable = dir_.filePath(u"missing"_s);
    source.optical = {u"/dev/sr0"_s};
    const FakeFiles files;

    const DriveTable expected = {drive(u'C', "/", {}), notReady(u'D', "/dev/sr0")};
    EXPECT_EQ(readDriveTable(source, files), expected);
}

}  // namespace
}  // namespace kob::platform
