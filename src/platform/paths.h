#pragma once
// Paths as the system speaks them, and where they lie on POSIX.
//
// The file functions take Windows-form paths ("D:\DOCS\MANUAL.TXT", "D:DOCS"
// relative to drive D's current folder, "\DOCS" on the current drive, "DOCS"
// relative to the current folder) and absolute POSIX paths ("/home/me/kob").
// In both, "\" and "/" separate components, so "/home/me/kob\Volumes" names
// the folder Volumes inside /home/me/kob. "." and ".." are resolved by the
// text alone, and ".." never climbs above a drive's root.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <system_error>

#include "drives.h"
#include "platform_export.h"

namespace kob::platform {

// A path with its drive (or none, for a POSIX path) and its components.
struct NormalPath {
    QChar drive;             // upper case; null for an absolute POSIX path
    QStringList components;  // Windows-form names, no empty ones, no "." or ".."

    // "D:\DOCS\MANUAL.TXT", "D:\" for a drive's root; "/home/me" for POSIX paths.
    QString toString() const;
};

// Resolves drive-relative and folder-relative forms against the current
// folders. Fails only for an empty path.
KOB_PLATFORM_EXPORT std::optional<NormalPath> normalisePath(QStringView path);

// The full Windows-form path, as the system would report it; empty for an empty path.
KOB_PLATFORM_EXPORT QString fullPathName(QStringView path);

// The POSIX path a path stands for. Fails with std::errc::no_such_device when
// its drive is not in the drive table or is not ready.
[[nodiscard]] KOB_PLATFORM_EXPORT std::error_code posixPathOf(QStringView path,
                                                              QByteArray& posixPath);
[[nodiscard]] KOB_PLATFORM_EXPORT std::error_code posixPathOf(const NormalPath& path,
                                                              QByteArray& posixPath);

// The Windows-form path of a POSIX path on one of the ready drives (the drive
// with the longest root that holds it), if there is one.
KOB_PLATFORM_EXPORT std::optional<QString> windowsPathOf(const QByteArray& posixPath);
KOB_PLATFORM_EXPORT std::optional<QString> windowsPathOf(const DriveTable& drives,
                                                         const QByteArray& posixPath);

// An absolute POSIX path in the form the file functions take, each name
// mapped so that posixPathOf() gives back exactly these bytes.
KOB_PLATFORM_EXPORT QString pathFromPosix(const QByteArray& posixPath);

// "D:\" for a drive letter.
KOB_PLATFORM_EXPORT QString driveRoot(QChar driveLetter);

}  // namespace kob::platform
