#pragma once
// A volume's details: what identifies the medium it was indexed from, and
// when and how it was indexed. One small JSON file per volume file, in the
// hidden folder "Volumes\.details", which the catalogue listing never shows
// (it lists only the files directly inside Volumes). docs/volume-details.md
// describes the format.
//
// Details are a help, never a condition: a volume without them (older, made
// by hand, or whose details file is missing, unreadable or damaged) works as
// before; only the actions that need its medium say that it is not known.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <system_error>

#include "catalog/volumes.h"
#include "platform/drives.h"

namespace kob::catalog {

struct VolumeDetails {
    QString label;       // the drive's label; empty when it had none
    QString uuid;        // the filesystem's UUID; empty when it had none
    QString fsType;      // "ext4", "vfat", ...; empty when unknown
    QString mountPoint;  // the POSIX folder the drive's root was
    QChar driveLetter;   // the letter the drive had; null when unknown
    std::optional<std::uint64_t> totalBytes;
    std::optional<std::uint64_t> freeBytes;
    QDateTime indexedAt;  // UTC
    qint64 entryCount = 0;
    QString programVersion;

    friend bool operator==(const VolumeDetails&, const VolumeDetails&) = default;
};

// The folder of the details files: "Volumes\.details" in the catalogue home.
QString detailsFolder();
// The details file of a volume file ("Backup.kobt" -> "...\.details\Backup.kobt.json").
QString detailsFilePath(QStringView volumeFileName);
// The volume file name of a title and kind ("Backup" + protected -> "Backup.kobd").
QString volumeFileName(QStringView title, VolumeKind kind);

// The details as the file holds them (UTF-8 JSON, one object).
QByteArray detailsToJson(const VolumeDetails& details);
// Nothing when the bytes are no JSON object of details. Members of the wrong
// type count as missing.
std::optional<VolumeDetails> detailsFromJson(const QByteArray& json);

// The details of a volume file; nothing when there are none or they cannot
// be read.
std::optional<VolumeDetails> readVolumeDetails(QStringView volumeFileName);

// Writes a volume's details in one step (as a volume is written). The details
// of a protected volume are hidden and get the permissions of the volume
// file. The details folder is made (owner only) when missing; the catalogue
// folder must exist.
[[nodiscard]] std::error_code writeVolumeDetails(QStringView title, VolumeKind kind,
                                                 const VolumeDetails& details);

// The details of an indexing of a drive that found entryCount files: what the
// system tells of the drive's medium now, with the program's version.
VolumeDetails describeIndexedDrive(const platform::Drive& drive, qint64 entryCount,
                                   const QDateTime& indexedAt);

// After a volume was written from a drive: records its details, as the drive
// (by letter, in the drive table as it is now) tells them. Fails with
// no_such_device when the letter names no ready drive. A volume whose details
// could not be written is still whole; it is only not known on its medium.
[[nodiscard]] std::error_code recordIndexedDrive(QStringView title, VolumeKind kind,
                                                 QChar driveLetter, qint64 entryCount);

// What writing an indexed volume did: the volume's own write, and then, only
// when that succeeded, its details'.
struct IndexedVolumeWrite {
    std::error_code volume;
    std::error_code details;
};

// The one way an indexing (the Index Volume window and `kob index`) stores
// its result: the volume (writeVolume), then its details from the drive it
// walked (recordIndexedDrive).
[[nodiscard]] IndexedVolumeWrite writeIndexedVolume(QStringView title, VolumeKind kind,
                                                    QByteArrayView content, QChar driveLetter,
                                                    qint64 entryCount);

// "1.0.0"
QString programVersion();

}  // namespace kob::catalog
