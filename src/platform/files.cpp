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

// A name beside the target that no volume pattern matches and listings hide.
QByteArray temporarySibling(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = target.left(slash + 1);
    const quint64 token = QRandomGenerator::global()->generate64();
    return folder + ".kob-delv-" + QByteArray::number(token, 16) + ".tmp";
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

std::error_code readWholeFile(QStringView path, QByteArray& bytes) {
    QByteArray posix;
    if (const auto error = posixPathOf(path, posix)) {
        return error;
    }
    return system().files().readFile(posix, bytes);
}

std::error_code replaceFile(QStringView path, QByteArrayView bytes,
                            std::optional<std::uint32_t> attributes) {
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

    QByteArray temporary;
    std::error_code error;
    for (int attempt = 0; attempt < 8; ++attempt) {
        temporary = temporarySibling(target);
        error = files.createFile(temporary, bytes, 0666);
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
        files.remove(temporary);
    }
    return error;
}

std::error_code deleteFile(QStringView path) {
    QByteArray posix;
    if (const auto error = posixPathOf(path, posix)) {
        return error;
    }
    return system().files().remove(posix);
}

std::error_code createFolder(QStringView path) {
    QByteArray posix;
    if (const auto error = posixPathOf(path, posix)) {
        return error;
    }
    return system().files().createFolder(posix, 0777);
}

std::error_code listFolder(QStringView folder, const NamePattern& pattern,
                           const ListingOptions& options, QStringList& names) {
    QByteArray posix;
    if (const auto error = posixPathOf(folder, posix)) {
        return error;
    }
    FileBackend& files = system().files();
    NodeStatus self;
    if (const auto error = files.status(posix, self)) {
        return error;
    }
    if (self.type != NodeType::Folder) {
        return std::make_error_code(std::errc::not_a_directory);
    }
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
