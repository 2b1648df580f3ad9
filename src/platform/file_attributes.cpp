/*
 * Maps POSIX status to attribute bits. Directory comes from the node type and ReadOnly from the
 * absence of every write bit. Hidden, System and Archive come from a decimal extended attribute,
 * and Hidden also from a leading period. Setting changes only the permission bits and that
 * attribute. The public pair first turns the path into a POSIX one.
 */
#include "file_attributes.h"

#include <sys/stat.h>

#include "file_attributes_posix.h"
#include "paths.h"
#include "system.h"

namespace kob::platform {
namespace {

// Only these bits go into the extended attribute; ReadOnly and Directory never do.
constexpr std::uint32_t kStoredBits =
    FileAttribute::Hidden | FileAttribute::System | FileAttribute::Archive;
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

// ENOTSUP and EOPNOTSUPP are one value on Linux.
bool isUnsupported(const std::error_code& error) {
    return error == std::errc::not_supported;
}

bool nameStartsWithPeriod(const QByteArray& posixPath) {
    const qsizetype slash = posixPath.lastIndexOf('/');
    // Without a slash lastIndexOf gives -1, so the whole path is the name.
    const QByteArrayView name = QByteArrayView(posixPath).sliced(slash + 1);
    return name.startsWith('.') && name != "." && name != "..";
}

}  // namespace

std::error_code attributesOfPosixPath(FileBackend& files, const QByteArray& posix,
                                      std::uint32_t& attributes) {
    NodeStatus status;
    if (const auto error = files.status(posix, status)) {
        return error;
    }
    std::uint32_t result = 0;
    if (status.type == NodeType::Folder) {
        result |= FileAttribute::Directory;
    }
    // ReadOnly only when nobody may write: mode 0444 is read-only, 0644 is not.
    if ((status.mode & kWriteBits) == 0) {
        result |= FileAttribute::ReadOnly;
    }
    QByteArray stored;
    // A missing attribute leaves these bits clear; text that is no number reads as 0.
    if (!files.getExtendedAttribute(posix, kAttributesXattr, stored)) {
        result |= stored.trimmed().toUInt() & kStoredBits;
    }
    if (nameStartsWithPeriod(posix)) {
        result |= FileAttribute::Hidden;
    }
    // A writable plain file gets Normal (0x80); a hidden folder gets 0x12.
    attributes = result == 0 ? FileAttribute::Normal : result;
    return {};
}

std::error_code setAttributesOfPosixPath(FileBackend& files, const QByteArray& posix,
                                         std::uint32_t attributes) {
    NodeStatus status;
    if (const auto error = files.status(posix, status)) {
        return error;
    }
    if (!status.isSymlink) {
        const mode_t permissions = status.mode & 07777;
        // Clearing ReadOnly adds only the owner's write bit (0444 becomes 0644); setting it strips
        // all three (0664 becomes 0444).
        const mode_t wanted = (attributes & FileAttribute::ReadOnly) != 0
                                  ? permissions & ~kWriteBits
                                  : permissions | S_IWUSR;
        if (wanted != permissions) {
            if (const auto error = files.setMode(posix, wanted)) {
                return error;
            }
        }
    }
    const std::uint32_t stored = attributes & kStoredBits;
    std::error_code error;
    if (stored == 0) {
        error = files.removeExtendedAttribute(posix, kAttributesXattr);
        // Removing an attribute that was never set is no failure.
        if (error == std::errc::no_message_available) {
            error.clear();
        }
    } else {
        error = files.setExtendedAttribute(posix, kAttributesXattr, QByteArray::number(stored));
    }
    // Where the filesystem keeps no extended attributes, the stored bits are dropped and the call
    // still succeeds.
    return isUnsupported(error) ? std::error_code{} : error;
}

}  // namespace kob::platform

namespace kob::platform {

std::error_code getFileAttributes(QStringView path, std::uint32_t& attributes) {
    QByteArray posix;
    if (const auto error = posixPathOf(path, posix)) {
        return error;
    }
    return attributesOfPosixPath(system().files(), posix, attributes);
}

std::error_code setFileAttributes(QStringView path, std::uint32_t attributes) {
    QByteArray posix;
    if (const auto error = posixPathOf(path, posix)) {
        return error;
    }
    return setAttributesOfPosixPath(system().files(), posix, attributes);
}

}  // namespace kob::platform
