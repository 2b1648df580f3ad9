#pragma once
// The drive table: which POSIX folder each drive letter stands for.
//
// By default it comes from the mount table: C: is the root filesystem and every
// further real filesystem gets the next letter from D: in order of mount point;
// pseudo and memory filesystems, read-only squashfs images, anything below
// /proc, /sys, /dev or /run (other than /run/media) and filesystems whose root
// the user cannot read are not drives. Optical drives without a disc follow as
// drives that are not ready. The environment variable KOB_DELV_DRIVES replaces
// the table: "C=/;D=/media/me/BACKUP|BACKUP" (an entry whose folder does not
// exist is a drive that is not ready). Letters end at Z:.

#include <sys/types.h>

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>
#include <system_error>
#include <vector>

#include "platform_export.h"

namespace kob::platform {

struct Drive {
    QChar letter;        // 'C' to 'Z', upper case
    QByteArray root;     // the POSIX folder of the drive's root; a device path when not ready
    QString label;       // empty when the drive has none
    bool ready = false;  // false: no medium, no such folder or device

    friend bool operator==(const Drive&, const Drive&) = default;
};

using DriveTable = std::vector<Drive>;

// One line of the mount table.
struct MountEntry {
    int id = 0;
    int parentId = 0;
    QByteArray mountPoint;  // where it is mounted
    QByteArray root;        // the folder of the filesystem mounted there ("/" for the whole)
    QString fsType;
    QByteArray source;      // device or source name
    dev_t device = 0;       // major:minor of the filesystem
    bool readOnly = false;  // for this mount or for the whole filesystem
};

// Reads a mount table in the kernel's mountinfo format, in its own order.
// Lines that cannot be parsed are skipped; a file that cannot be read sets
// error and gives no entries.
KOB_PLATFORM_EXPORT std::vector<MountEntry> readMountTable(const QString& mountInfoPath,
                                                           std::error_code& error);

// What choosing drives from the mounts needs to ask of the system.
struct DriveProbes {
    std::function<std::optional<QString>(const MountEntry&)> label;
    std::function<bool(const QByteArray& folder)> canEnter;
    QStringList opticalDevices;  // all of them; those not mounted become drives that are not ready
};

// Chooses the drives from a mount table:
// - Where several entries share a mount point, the later one (on top) is what
//   the folder shows.
// - C: is whatever is mounted at "/", whatever its type; it is there even when
//   the table has no entry for "/". The others follow from D: in byte order of
//   their mount points.
// - A filesystem is known by its device number: a mount whose device already
//   has a letter (a second mount, or a bind mount of one of its folders) is no
//   drive of its own, since the first drive reaches the same files.
// - The label is the filesystem's label, else the mount folder's last name
//   (none for C:).
// - Optical devices that no mount comes from follow as drives that are not
//   ready, their root the device path.
KOB_PLATFORM_EXPORT DriveTable drivesFromMounts(const std::vector<MountEntry>& mounts,
                                                const DriveProbes& probes);

// Parses a KOB_DELV_DRIVES value: entries "L=PATH" or "L=PATH|LABEL" separated
// by ';', the letter C to Z in either case, PATH absolute (trailing slashes are
// dropped), the label after the last '|'. Blanks around an entry are ignored.
// Malformed entries are skipped and the first entry for a letter wins. Each
// path is resolved once, here, by resolveFolder: its root is the folder that
// gives (a symbolic link's target), and a drive for whose path it gives
// nothing (no such folder) is not ready, its root the path as written.
// Sorted by letter.
using FolderResolver = std::function<std::optional<QByteArray>(const QByteArray& path)>;
KOB_PLATFORM_EXPORT DriveTable drivesFromOverride(QStringView value,
                                                  const FolderResolver& resolveFolder);

class SystemSource;
class FileBackend;

// Reads the drive table afresh: the KOB_DELV_DRIVES override where it is set
// to anything but blanks (then it is the whole table, even when no entry in it
// is well formed), else the mount table. A mount table that cannot be read
// leaves C: as "/" and the optical drives.
KOB_PLATFORM_EXPORT DriveTable readDriveTable(const SystemSource& source, const FileBackend& files);

}  // namespace kob::platform
