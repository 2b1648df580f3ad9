#include "files.h"

#include <sys/stat.h>

#include <QRandomGenerator>
#include <algorithm>

#include "file_attributes.h"
#include "file_attributes_posix.h"
#include "name_mapping.h"
#include "paths.h"
#include "system.h"
#include "text_compare.h"

namespace kob::platform {
namespace {

std::optional<NodeStatus> statusOf(QStringView path) {
    QByteArray posix;
    if (posixPathOf(path, posix)) {
        return std::nullopt;
    }
    NodeStatus status;
    if (system().files().status(posix, status)) {
        return std::nullopt;
    }
    return status;
}

// The POSIX path and status of the folder at a Windows path: not_a_directory
// when something else stands there (a link is never followed).
[[nodiscard]] std::error_code folderAt(QStringView folder, QByteArray& posix, NodeStatus& self) {
    if (const auto error = posixPathOf(folder, posix)) {
        return error;
    }
    if (const auto error = system().files().status(posix, self)) {
        return error;
    }
    if (self.type != NodeType::Folder) {
        return std::make_error_code(std::errc::not_a_directory);
    }
    return {};
}

// The device of a listed entry; none when it vanished meanwhile.
std::optional<dev_t> deviceOf(const FileBackend& files, const QByteArray& folderPrefix,
                              const FolderEntry& entry) {
    if (entry.device) {
        return entry.device;
    }
    NodeStatus status;
    if (files.status(folderPrefix + QByteArrayView(entry.name), status)) {
        return std::nullopt;
    }
    return status.device;
}

constexpr QByteArrayView kTemporaryPrefix = ".kob-delv-";
constexpr QByteArrayView kTemporarySuffix = ".tmp";

// The folder part of a POSIX path, with its closing slash.
QByteArray folderOf(const QByteArray& target) {
    return target.left(target.lastIndexOf('/') + 1);
}

// A name beside the target that no volume pattern matches and listings hide.
QByteArray temporarySibling(const QByteArray& target) {
    const quint64 token = QRandomGenerator::global()->generate64();
    return folderOf(target) + kTemporaryPrefix + QByteArray::number(token, 16) + kTemporarySuffix;
}

// Removes the temporary files of writers that ended before their rename
// (killed, or the power went). A live writer holds a lock on its own, so it
// is passed over; whatever fails here only leaves a stray file for later.
void removeStaleTemporaries(FileBackend& files, const QByteArray& folder) {
    std::vector<FolderEntry> entries;
    if (files.readFolder(folder.isEmpty() ? QByteArray("/") : folder, entries)) {
        return;
    }
    for (const FolderEntry& entry : entries) {
        const QByteArrayView name(entry.name);
        if (entry.type == NodeType::File && name.startsWith(kTemporaryPrefix) &&
            name.endsWith(kTemporarySuffix)) {
            (void)files.removeUnlockedFile(folder + name);
        }
    }
}

// Whether a listed file is a regular file, or a link to one.
bool isRegularFile(const FileBackend& files, const QByteArray& path, const FolderEntry& entry) {
    if (entry.type != NodeType::File) {
        return false;
    }
    NodeStatus status;
    if (files.status(path, status)) {
        return false;
    }
    if (!status.isSymlink) {
        return S_ISREG(status.mode);
    }
    struct stat target {};
    return ::stat(path.constData(), &target) == 0 && S_ISREG(target.st_mode);
}

}  // namespace

bool fileExists(QStringView path) {
    const auto status = statusOf(path);
    return status && status->type != NodeType::Folder;
}

bool folderExists(QStringView path) {
    const auto status = statusOf(path);
    return status && status->type == NodeType::Folder;
}

std::error_code readWholeFile(QStringView path, QByteArray& bytes, std::uint64_t maxBytes) {
    QByteArray posix;
    if (const auto error = posixPathOf(path, posix)) {
        return error;
    }
    return system().files().readFile(posix, bytes, maxBytes);
}

std::error_code replaceFile(QStringView path, QByteArrayView bytes,
                            std::optional<std::uint32_t> attributes, mode_t newFileMode) {
    QByteArray target;
    if (const auto error = posixPathOf(path, target)) {
        return error;
    }
    FileBackend& files = system().files();
    NodeStatus former;
    const bool replacing = !files.status(target, former);
    if (replacing && former.type == NodeType::Folder) {
        return std::make_error_code(std::errc::is_a_directory);
    }

    const QByteArray folder = folderOf(target);
    removeStaleTemporaries(files, folder);

    // Locked from its creation until after the rename, when this goes.
    Descriptor held;
    QByteArray temporary;
    std::error_code error;
    for (int attempt = 0; attempt < 8; ++attempt) {
        temporary = temporarySibling(target);
        error = files.createFile(temporary, bytes, newFileMode, held);
        if (error != std::errc::file_exists) {
            break;
        }
    }
    if (error) {
        return error;
    }
    if (replacing && !former.isSymlink) {
        error = files.setMode(temporary, former.mode & 07777);
    }
    if (!error && attributes) {
        error = setAttributesOfPosixPath(files, temporary, *attributes);
    }
    if (!error) {
        error = files.rename(temporary, target);
    }
    if (error) {
        (void)files.remove(temporary);
        return error;
    }
    // The new file is in place; a folder that cannot be flushed only loses
    // the guarantee against a power cut, which is no reason to report a failure.
    (void)files.syncFolder(folder.isEmpty() ? QByteArray("/") : folder);
    return {};
}

std::error_code deleteFile(QStringView path) {
    QByteArray posix;
    if (const auto error = posixPathOf(path, posix)) {
        return error;
    }
    return system().files().remove(posix);
}

std::error_code createFolder(QStringView path, mode_t mode) {
    QByteArray posix;
    if (const auto error = posixPathOf(path, posix)) {
        return error;
    }
    return system().files().createFolder(posix, mode);
}

std::error_code checkFolderListable(QStringView folder) {
    QByteArray posix;
    NodeStatus self;
    if (const auto error = folderAt(folder, posix, self)) {
        return error;
    }
    Descriptor opened;
    return system().files().openFolder(posix, opened);
}

std::error_code listFolder(QStringView folder, const NamePattern& pattern,
                           const ListingOptions& options, QStringList& names) {
    QByteArray posix;
    NodeStatus self;
    if (const auto error = folderAt(folder, posix, self)) {
        return error;
    }
    FileBackend& files = system().files();
    std::vector<FolderEntry> entries;
    if (const auto error = files.readFolder(posix, entries)) {
        return error;
    }
    const bool filterAttributes = !options.includeHidden || !options.includeSystem;
    const QByteArray prefix = posix.endsWith('/') ? posix : posix + '/';

    QStringList found;
    for (const FolderEntry& entry : entries) {
        const bool isFolder = entry.type == NodeType::Folder;
        if (isFolder ? !options.folders : !options.files) {
            continue;
        }
        if (isFolder && deviceOf(files, prefix, entry) != self.device) {
            continue;  // another filesystem mounted here (a drive of its own), or vanished
        }
        if (!isFolder && options.onlyRegularFiles &&
            !isRegularFile(files, prefix + QByteArrayView(entry.name), entry)) {
            continue;
        }
        const QString name = windowsNameFromPosix(entry.name);
        if (!pattern.matches(name)) {
            continue;
        }
        if (filterAttributes) {
            std::uint32_t attributes = 0;
            if (attributesOfPosixPath(files, prefix + QByteArrayView(entry.name), attributes)) {
                continue;  // vanished meanwhile
            }
            if ((!options.includeHidden && (attributes & FileAttribute::Hidden) != 0) ||
                (!options.includeSystem && (attributes & FileAttribute::System) != 0)) {
                continue;
            }
        }
        found.append(name);
    }
    std::sort(found.begin(), found.end(),
              [](const QString& a, const QString& b) { return nameLessIgnoringCase(a, b); });
    names = std::move(found);
    return {};
}

}  // namespace kob::platform
