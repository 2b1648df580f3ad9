// Volume details: written beside a volume and read back, ignored when
// damaged, and the medium they describe recognised wherever it is mounted now.
#include "catalog/volume_details.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "catalog/connected_medium.h"
#include "platform/file_attributes.h"
#include "platform/system.h"
#include "support/test_system.h"

namespace kob::catalog {
namespace {

using kob::testing::Operation;
using kob::testing::TestSystem;

// Every field is set, including a non-ASCII label and the optional sizes, so a round trip through
// JSON compares all of them.
VolumeDetails sampleDetails() {
    VolumeDetails details;
    details.label = u"BACKUP \u00C9t\u00E9"_qs;
    details.uuid = u"2f4c-11aa"_qs;
    details.fsType = u"vfat"_qs;
    details.mountPoint = u"/media/me/BACKUP"_qs;
    details.driveLetter = u'D';
    // 64 shifted left by 30 is 68719476736, the total_bytes value checked below.
    details.totalBytes = std::uint64_t{64} << 30;
    details.freeBytes = 12345;
    details.indexedAt = QDateTime(QDate(2026, 12, 13), QTime(7, 5, 9), Qt::UTC);
    details.entryCount = 3;
    details.programVersion = u"1.0.0"_qs;
    return details;
}

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits, so results compare with plain modes such as 0600.
mode_t modeOf(const QByteArray& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.constData(), &status), 0) << path.constData();
    return status.st_mode & 07777;
}

TEST(VolumeDetailsFile, OpenVolumeDetailsAreWrittenAndReadBack) {
    TestSystem test;
    // Details are written beside an existing volume, so the volume is written first; a false
    // result means no error.
    ASSERT_FALSE(writeVolume(u"Games 1", VolumeKind::Open, "D:\\a\r\n"));
    const VolumeDetails details = sampleDetails();
    ASSERT_FALSE(writeVolumeDetails(u"Games 1", VolumeKind::Open, details));

    // The details of volume file "Games 1.kobt" are stored as "Games 1.kobt.json" in the .details
    // folder next to the volumes.
    const QByteArray json = test.readFile("home/Volumes/.details/Games 1.kobt.json");
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    // indexed_at is stored in UTC as ISO 8601 text with a Z suffix and whole seconds.
    EXPECT_EQ(object.value(u"indexed_at").toString(), u"2026-12-13T07:05:09Z"_qs);
    EXPECT_EQ(object.value(u"uuid").toString(), u"2f4c-11aa"_qs);
    // total_bytes is a JSON number. 2 to the 36th is exact as a double, so the comparison is
    // exact.
    EXPECT_EQ(object.value(u"total_bytes").toDouble(), 68719476736.0);
    EXPECT_EQ(readVolumeDetails(u"Games 1.kobt"), details);

    std::uint32_t attributes = 0;
    ASSERT_FALSE(platform::getFileAttributes(detailsFilePath(u"Games 1.kobt"), attributes));
    EXPECT_EQ(attributes & platform::FileAttribute::Hidden, 0u);
    // The catalogue listing never shows the details.
    EXPECT_EQ(listVolumeFiles(kAllVolumesPattern), QStringList{u"Games 1.kobt"_qs});
    // The details folder is created with mode 0700.
    EXPECT_EQ(modeOf(test.posix("home/Volumes/.details")), 0700u);
    // New details are the owner's alone, as the volume is.
    EXPECT_EQ(modeOf(test.posix("home/Volumes/.details/Games 1.kobt.json")), 0600u);
}

TEST(VolumeDetailsFile, ProtectedVolumeDetailsAreHiddenWithTheVolumesPermissions) {
    TestSystem test;
    ASSERT_FALSE(writeVolume(u"Secret", VolumeKind::Protected, "D:\\a\r\n"));
    // The volume is narrowed to 0600 before its details are written, so the details' mode can be
    // checked against it.
    ASSERT_EQ(::chmod(test.posix("home/Volumes/Secret.kobd").constData(), 0600), 0);
    ASSERT_FALSE(writeVolumeDetails(u"Secret", VolumeKind::Protected, sampleDetails()));

    std::uint32_t attributes = 0;
    ASSERT_FALSE(platform::getFileAttributes(detailsFilePath(u"Secret.kobd"), attributes));
    // Protected details carry exactly the Hidden attribute, while the open ones in the previous
    // test do not.
    EXPECT_EQ(attributes, platform::FileAttribute::Hidden);
    EXPECT_EQ(modeOf(test.posix("home/Volumes/.details/Secret.kobd.json")), 0600u);
    EXPECT_EQ(readVolumeDetails(u"Secret.kobd"), sampleDetails());
    // The open volume of the same title has details of its own.
    EXPECT_EQ(readVolumeDetails(u"Secret.kobt"), std::nullopt);
}

TEST(VolumeDetailsFile, MissingOrDamagedDetailsAreNone) {
    TestSystem test;
    // No details file at all also reads as none.
    EXPECT_EQ(readVolumeDetails(u"Nothing.kobt"), std::nullopt);
    // The damaged forms are: empty, cut off, not an object, an unknown format number, and bytes
    // that are not JSON text. The last needs its explicit length because it contains a NUL.
    const struct {
        const char* name;
        QByteArray bytes;
    } damaged[] = {
        {"empty", ""},
        {"cut short", "{\"format\": 1, \"label\": \"A"},
        {"an array", "[1, 2]"},
        {"another format", "{\"format\": 2, \"label\": \"A\"}"},
        {"binary", QByteArray("\x00\xff\xfe{", 4)},
    };
    // Each damaged form is written to the same path in turn, replacing the one before.
    for (const auto& item : damaged) {
        test.writeFile("home/Volumes/.details/V.kobt.json", item.bytes);
        EXPECT_EQ(readVolumeDetails(u"V.kobt"), std::nullopt) << item.name;
    }
    test.writeFile("home/Volumes/.details/V.kobt.json", detailsToJson(sampleDetails()));
    // A valid file that cannot be read is also none, not an error.
    test.files().failOn(Operation::Read, ".details/V.kobt.json", std::errc::permission_denied);
    EXPECT_EQ(readVolumeDetails(u"V.kobt"), std::nullopt);
}

// Members of the wrong type fall back to their empty values without rejecting the object, unlike
// an unknown format.
TEST(VolumeDetailsFile, MembersOfTheWrongTypeCountAsMissing) {
    const auto details = detailsFromJson(
        R"({"format": 1, "label": 7, "uuid": "u", "total_bytes": "big", "free_bytes": -1,
            "entries": 2.5, "indexed_at": "yesterday", "drive": "DD"})");
    ASSERT_TRUE(details);
    EXPECT_EQ(details->label, QString());
    EXPECT_EQ(details->uuid, u"u"_qs);
    EXPECT_EQ(details->totalBytes, std::nullopt);
    // A negative free_bytes is treated as unknown, not wrapped into a huge unsigned value.
    EXPECT_EQ(details->freeBytes, std::nullopt);
    // 2.5 is not a whole count, so entries reads as 0.
    EXPECT_EQ(details->entryCount, 0);
    EXPECT_FALSE(details->indexedAt.isValid());
    // A drive value longer than one letter leaves the letter null.
    EXPECT_TRUE(details->driveLetter.isNull());
}

TEST(VolumeDetailsFile, AFailedWriteLeavesTheFormerDetails) {
    TestSystem test;
    ASSERT_FALSE(writeVolume(u"V", VolumeKind::Open, "D:\\a\r\n"));
    ASSERT_FALSE(writeVolumeDetails(u"V", VolumeKind::Open, sampleDetails()));
    // Only creation in the details folder fails, so the second write cannot put its content in
    // place and returns the fault.
    test.files().failOn(Operation::Create, "/.details/", std::errc::no_space_on_device);
    VolumeDetails later = sampleDetails();
    later.entryCount = 99;
    EXPECT_EQ(writeVolumeDetails(u"V", VolumeKind::Open, later), std::errc::no_space_on_device);
    // The former details, with three entries rather than 99, are still read back.
    EXPECT_EQ(readVolumeDetails(u"V.kobt"), sampleDetails());
}

TEST(VolumeDetailsFile, AnIndexedDriveIsDescribedByItsMedium) {
    TestSystem test;
    // Drive D is mounted at the test folder d and labelled STICK. Its probe result is given per
    // mount point through source().media.
    test.setDrives("C=" + test.posix("c") + ";D=" + test.posix("d") + "|STICK");
    test.source().media[test.posix("d")] =
        platform::MediumProbe{u"abcd-0001"_qs, u"exfat"_qs, 1000, 400};
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    // The drive is looked up by a lower-case letter and described with an upper-case one. The
    // label comes from the drive; the UUID, filesystem type and sizes come from the probe; the
    // count and time come from the caller.
    const VolumeDetails details = describeIndexedDrive(*platform::system().drive(u'd'), 42, when);
    EXPECT_EQ(details.label, u"STICK"_qs);
    EXPECT_EQ(details.uuid, u"abcd-0001"_qs);
    EXPECT_EQ(details.fsType, u"exfat"_qs);
    EXPECT_EQ(details.mountPoint, QString::fromUtf8(test.posix("d")));
    EXPECT_EQ(details.driveLetter, u'D');
    EXPECT_EQ(details.totalBytes, 1000u);
    EXPECT_EQ(details.freeBytes, 400u);
    EXPECT_EQ(details.indexedAt, when);
    EXPECT_EQ(details.entryCount, 42);
    EXPECT_EQ(details.programVersion, programVersion());
}

TEST(VolumeDetailsFile, AnIndexingRecordsTheDriveItRanOn) {
    TestSystem test;
    test.setDrives("C=" + test.posix("c") + ";D=" + test.posix("d") +
                   "|DISK;E=" + test.posix("absent") + "|GONE");
    ASSERT_FALSE(writeVolume(u"V", VolumeKind::Open, "D:\\a\r\n"));
    // One second earlier, since the stored time keeps only whole seconds and may read back below
    // the moment before the call.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    ASSERT_FALSE(recordIndexedDrive(u"V", VolumeKind::Open, u'd', 1));
    const auto details = readVolumeDetails(u"V.kobt");
    ASSERT_TRUE(details);
    EXPECT_EQ(details->label, u"DISK"_qs);
    EXPECT_EQ(details->entryCount, 1);
    EXPECT_GE(details->indexedAt, before);
    EXPECT_EQ(details->indexedAt.timeSpec(), Qt::UTC);
    // Drive E is listed but its mount point does not exist, and drive Q is not listed; both give
    // no_such_device.
    EXPECT_EQ(recordIndexedDrive(u"V", VolumeKind::Open, u'e', 1), std::errc::no_such_device);
    EXPECT_EQ(recordIndexedDrive(u"V", VolumeKind::Open, u'q', 1), std::errc::no_such_device);
}

TEST(VolumeDetailsFile, TheSystemProbeTellsSpaceAndTheMountTablesType) {
    TestSystem test;
    // A mount table whose one entry is the test folder's own filesystem.
    struct stat status {};
    ASSERT_EQ(::stat(test.posix("d").constData(), &status), 0);
    // A mountinfo line holds, in order: mount ID, parent ID, the device's major:minor from stat,
    // root, mount point, options, the separator, then filesystem type, source and super options.
    const QByteArray table = "36 1 " + QByteArray::number(major(status.st_dev)) + ':' +
                             QByteArray::number(minor(status.st_dev)) + " / " + test.posix("d") +
                             " rw - kobtestfs none rw\n";
    test.writeFile("mountinfo", table);
    test.source().mountTable = QString::fromUtf8(test.posix("mountinfo"));
    const platform::MediumProbe probe =
        test.source().platform::SystemSource::probeMedium(test.posix("d"));
    EXPECT_EQ(probe.fsType, u"kobtestfs"_qs);
    EXPECT_EQ(probe.uuid, QString());  // not a block device: nothing to ask blkid
    // The sizes come from the real filesystem, so only their presence and order are checked.
    ASSERT_TRUE(probe.totalBytes && probe.freeBytes);
    EXPECT_GT(*probe.totalBytes, 0u);
    EXPECT_LE(*probe.freeBytes, *probe.totalBytes);
}

// --- recognising the medium ---------------------------------------------

struct MediumCase {
    // The details members hold what was recorded at indexing; the drive members hold what the
    // connected drive reports now.
    const char* name;
    QString detailsUuid;
    QString detailsLabel;
    std::optional<std::uint64_t> detailsTotal;
    QString driveUuid;
    QString driveLabel;
    std::uint64_t driveTotal;
    bool recognised;
};

// Matching UUIDs decide regardless of case, label or size, while differing UUIDs on both sides
// rule a match out. When either side lacks a UUID, label and total size must both be equal, the
// label must be non-empty, and the recorded size must be known.
TEST(ConnectedMedium, IsRecognisedByUuidElseByLabelAndTotalSize) {
    const MediumCase cases[] = {
        {"same UUID", u"u-1"_qs, u"A"_qs, 10, u"U-1"_qs, u"renamed"_qs, 99, true},
        {"other UUID, same label and size", u"u-1"_qs, u"A"_qs, 10, u"u-2"_qs, u"A"_qs, 10, false},
        {"no UUID now: label and size", u"u-1"_qs, u"A"_qs, 10, {}, u"A"_qs, 10, true},
        {"no UUID then: label and size", {}, u"A"_qs, 10, u"u-2"_qs, u"A"_qs, 10, true},
        {"same label, other size", {}, u"A"_qs, 10, {}, u"A"_qs, 11, false},
        {"other label, same size", {}, u"A"_qs, 10, {}, u"B"_qs, 10, false},
        {"no label: never by size alone", {}, {}, 10, {}, {}, 10, false},
        {"size unknown then", {}, u"A"_qs, std::nullopt, {}, u"A"_qs, 10, false},
    };
    for (const MediumCase& item : cases) {
        VolumeDetails details;
        details.uuid = item.detailsUuid;
        details.label = item.detailsLabel;
        details.totalBytes = item.detailsTotal;
        const platform::Drive drive{u'E', "/media/e", item.driveLabel, true};
        const platform::MediumProbe probe{item.driveUuid, {}, item.driveTotal, 0};
        EXPECT_EQ(isSameMedium(details, drive, probe), item.recognised) << item.name;
        // In every case, the same drive marked not ready fails to match.
        platform::Drive notReady = drive;
        notReady.ready = false;
        EXPECT_FALSE(isSameMedium(details, notReady, probe)) << item.name;
    }
}

TEST(ConnectedMedium, IsFoundAfterItsMountPointMoved) {
    TestSystem test;
    test.writeFile("media/old/DOCS/x", "");
    test.setDrives("C=" + test.posix("c") + ";D=" + test.posix("media/old") + "|BACKUP");
    test.source().media[test.posix("media/old")] = platform::MediumProbe{u"uuid-7"_qs, {}, 500, 1};
    // The volume is indexed on D at media/old. The same medium is later offered only as F at
    // media/new, with the same UUID.
    ASSERT_FALSE(writeVolume(u"B", VolumeKind::Open, "D:\\DOCS\\x\r\n"));
    ASSERT_FALSE(writeVolumeDetails(
        u"B", VolumeKind::Open,
        describeIndexedDrive(*platform::system().drive(u'D'), 1, QDateTime::currentDateTimeUtc())));

    // The same medium comes back under another letter and mount point.
    test.writeFile("media/new/DOCS/x", "");
    // The old probe entry is cleared, so only the new mount point reports the UUID.
    test.source().media.clear();
    test.source().media[test.posix("media/new")] = platform::MediumProbe{u"uuid-7"_qs, {}, 500, 1};
    test.setDrives("C=" + test.posix("c") + ";F=" + test.posix("media/new") + "|BACKUP");
    MediumLocator locator;
    const auto drive = locator.connectedDrive(u"B.kobt"_qs);
    ASSERT_TRUE(drive);
    EXPECT_EQ(drive->letter, u'F');
    // The catalogued D: path is rebuilt on the mount point where the medium is now.
    EXPECT_EQ(locator.posixPath(u"B.kobt"_qs, u"D:\\DOCS\\x"), test.posix("media/new/DOCS/x"));

    // Gone again: not connected; a volume without details is not known.
    test.setDrives("C=" + test.posix("c"));
    // With the drive gone the locator finds no drive, but the recorded details are still read. A
    // volume with no details file gives none.
    MediumLocator later;
    EXPECT_EQ(later.connectedDrive(u"B.kobt"_qs), std::nullopt);
    EXPECT_TRUE(later.details(u"B.kobt"_qs));
    EXPECT_FALSE(later.details(u"Other.kobt"_qs));
}

TEST(ConnectedMedium, TwoVolumesOfOneMediumBothFindIt) {
    TestSystem test;
    test.source().media[test.posix("d")] = platform::MediumProbe{u"same"_qs, {}, 5, 1};
    // Both volumes record the same UUID for D, and each finds the drive on its own.
    for (const char16_t* title : {u"First", u"Second"}) {
        ASSERT_FALSE(writeVolume(title, VolumeKind::Open, "D:\\a\r\n"));
        ASSERT_FALSE(writeVolumeDetails(title, VolumeKind::Open,
                                        describeIndexedDrive(*platform::system().drive(u'D'), 1,
                                                             QDateTime::currentDateTimeUtc())));
    }
    MediumLocator locator;
    EXPECT_EQ(locator.connectedDrive(u"First.kobt"_qs)->letter, u'D');
    EXPECT_EQ(locator.connectedDrive(u"Second.kobt"_qs)->letter, u'D');
}

// The pairs show mapped characters turning back into the exact bytes they stand for, including a
// line break and a backslash inside a name. Real non-ASCII text becomes UTF-8, and real
// backslashes separate folders.
TEST(ConnectedMedium, CataloguedPathsMapBackToTheirExactPosixNames) {
    const struct {
        const char16_t* catalogued;
        std::optional<QByteArray> posix;
    } cases[] = {
        {u"D:\\DOCS\\MANUAL.TXT", QByteArray("/m/DOCS/MANUAL.TXT")},
        {u"D:\\line\uF00Abreak", QByteArray("/m/line\nbreak")},
        {u"D:\\caf\uF0E9\\a\uF05Cb", QByteArray("/m/caf\xE9/a\\b")},
        {u"D:\\\u00E9t\u00E9, \"q\"", QByteArray("/m/\xC3\xA9t\xC3\xA9, \"q\"")},
        {u"not a drive path", std::nullopt},
        {u"D:", std::nullopt},
    };
    // A path without a drive letter and colon, or one that names only the drive, maps to nothing.
    for (const auto& item : cases) {
        EXPECT_EQ(posixPathOnMedium("/m/", item.catalogued), item.posix)
            << QString::fromUtf16(item.catalogued).toStdString();
    }
    // A root mount point of "/" is joined without doubling the slash, and a C: path maps the same
    // way as a D: path.
    EXPECT_EQ(posixPathOnMedium("/", u"C:\\etc\\x"), QByteArray("/etc/x"));
}

}  // namespace
}  // namespace kob::catalog
