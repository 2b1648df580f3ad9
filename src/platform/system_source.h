#pragma once
// What the platform layer reads of the running system, behind one seam:
// environment, mount table, filesystem labels, working directory and the
// program's own location. Tests feed fixtures through a subclass.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "platform_export.h"

namespace kob::platform {

// What tells a medium apart from others, whatever its mount point, and its space.
struct MediumProbe {
    QString uuid;    // the filesystem's UUID; empty when it has none (or it cannot be read)
    QString fsType;  // "ext4", "vfat", ...; empty when unknown
    std::optional<std::uint64_t> totalBytes;
    std::optional<std::uint64_t> freeBytes;  // what an ordinary user may still fill
};

class KOB_PLATFORM_EXPORT SystemSource {
public:
    virtual ~SystemSource();

    virtual std::optional<QByteArray> environment(const char* name) const;
    // The mount table in the kernel's mountinfo format.
    virtual QString mountTablePath() const;
    // The label of the filesystem on a block device ("/dev/sdb1"), if it has one.
    virtual std::optional<QString> filesystemLabel(const QByteArray& device) const;
    // The filesystem a folder is on: its UUID and type (libblkid, for the
    // block device the mount table names), its total and free space (statvfs).
    virtual MediumProbe probeMedium(const QByteArray& folder) const;
    // Optical drive devices ("/dev/sr0", ...), mounted or not.
    virtual QStringList opticalDevices() const;
    // The process's POSIX working directory; empty when it cannot be told.
    virtual QByteArray workingDirectory() const;
    // The program file's absolute POSIX path.
    virtual QByteArray executablePath() const;
};

}  // namespace kob::platform
