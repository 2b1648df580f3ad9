/*
 * Works out POSIX paths for a volume file in the catalogue folder and for its details file, then
 * checks, renames or deletes them through the platform file backend. Each operation converts every
 * path it needs before touching the disk, so a path that cannot be mapped fails with nothing
 * changed. Title checks go through the catalogue listing and display titles, so they compare
 * titles ignoring case as the listing shows them. Existence checks go straight to the backend and
 * also see files the listing leaves out.
 */
#include "volume_management.h"

#include "catalog/volume_details.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "platform/text_compare.h"

namespace kob::catalog {

namespace platform = kob::platform;

namespace {

std::error_code posixOf(const QString& path, QByteArray& posix) {
    return platform::posixPathOf(path, posix);
}

QString volumePathOf(QStringView fileName) {
    return catalogueFolder() + u'\\' + fileName;
}

// A zero error code from status means something is there, whatever kind of node it is. Any
// failure, a missing path included, reads as absent.
bool exists(const QByteArray& posix) {
    platform::NodeStatus status;
    return !platform::system().files().status(posix, status);
}

}  // namespace

VolumeKind kindOfVolumeFile(QStringView fileName) {
    return fileName.endsWith(kProtectedVolumeExtension, Qt::CaseInsensitive) ? VolumeKind::Protected
                                                                             : VolumeKind::Open;
}

std::optional<std::uint64_t> volumeFileSize(QStringView fileName) {
    QByteArray posix;
    platform::NodeStatus status;
    // A path that cannot be mapped, a failed status, or a node that is not a regular file (such as
    // a folder of that name) gives no size rather than an error.
    if (posixOf(volumePathOf(fileName), posix) ||
        platform::system().files().status(posix, status) ||
        status.type != platform::NodeType::File) {
        return std::nullopt;
    }
    return status.size;
}

// exceptFileName is compared exactly, while titles are compared ignoring case. A rename can
// therefore skip the volume itself, so changing only the letter case of its own title ("disk1" to
// "Disk1") is not counted as taken.
bool volumeTitleTaken(QStringView title, VolumeKind kind, QStringView exceptFileName) {
    const QStringView pattern =
        kind == VolumeKind::Protected ? QStringView(u"*.kobd") : kOpenVolumesPattern;
    for (const QString& file : listVolumeFiles(pattern)) {
        if (file != exceptFileName && platform::equalIgnoringCase(displayTitle(file), title)) {
            return true;
        }
    }
    return false;
}

std::error_code renameVolume(QStringView fileName, QStringView newTitle) {
    if (!isValidVolumeTitle(newTitle)) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    const VolumeKind kind = kindOfVolumeFile(fileName);
    if (volumeTitleTaken(newTitle, kind, fileName)) {
        return std::make_error_code(std::errc::file_exists);
    }
    // The extension stays as it was written ("X.KOBT" becomes "Y.KOBT").
    const QString newFileName = newTitle + fileName.right(kOpenVolumeExtension.size());
    QByteArray oldVolume;
    QByteArray newVolume;
    QByteArray oldDetails;
    QByteArray newDetails;
    if (auto error = posixOf(volumePathOf(fileName), oldVolume)) {
        return error;
    }
    if (auto error = posixOf(volumePathOf(newFileName), newVolume)) {
        return error;
    }
    if (auto error = posixOf(detailsFilePath(fileName), oldDetails)) {
        return error;
    }
    if (auto error = posixOf(detailsFilePath(newFileName), newDetails)) {
        return error;
    }
    platform::FileBackend& files = platform::system().files();
    if (!exists(oldVolume)) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    // Only an identical name is a no-op success. A change of letter case alone gives a different
    // path and goes on to the rename.
    if (oldVolume == newVolume) {
        return {};
    }
    // Another file under the new name (one the listing does not show) would
    // be replaced without a word: refuse instead.
    if (exists(newVolume)) {
        return std::make_error_code(std::errc::file_exists);
    }
    const bool hasDetails = exists(oldDetails);
    // Details left behind by a volume of the new title that is gone must not
    // be taken for this volume's.
    if (!hasDetails && exists(newDetails)) {
        if (auto error = files.remove(newDetails)) {
            return error;
        }
    }
    // The volume moves first. If the details then cannot follow, the volume is moved back and the
    // details' error is returned; the result of that move back is not checked.
    if (auto error = files.rename(oldVolume, newVolume)) {
        return error;
    }
    if (hasDetails) {
        if (auto error = files.rename(oldDetails, newDetails)) {
            (void)files.rename(newVolume, oldVolume);
            return error;
        }
    }
    return {};
}

std::error_code removeVolume(QStringView fileName) {
    QByteArray volume;
    QByteArray details;
    if (auto error = posixOf(volumePathOf(fileName), volume)) {
        return error;
    }
    if (auto error = posixOf(detailsFilePath(fileName), details)) {
        return error;
    }
    platform::FileBackend& files = platform::system().files();
    platform::NodeStatus status;
    // Unlike renameVolume, a missing volume returns the backend's own status error. Any node other
    // than a regular file is refused with is_a_directory.
    if (auto error = files.status(volume, status)) {
        return error;
    }
    if (status.type != platform::NodeType::File) {
        return std::make_error_code(std::errc::is_a_directory);
    }
    // The details step aside first, so that they can come back when the
    // volume cannot be removed.
    const QByteArray setAside = details + ".removing";
    const bool hasDetails = exists(details);
    if (hasDetails) {
        if (auto error = files.rename(details, setAside)) {
            return error;
        }
    }
    // When the volume stays, the set-aside details are renamed back so the pair is as it was.
    if (auto error = files.remove(volume)) {
        if (hasDetails) {
            (void)files.rename(setAside, details);
        }
        return error;
    }
    if (hasDetails) {
        (void)files.remove(setAside);  // a leftover is never read: no volume file is named so
    }
    return {};
}

}  // namespace kob::catalog
