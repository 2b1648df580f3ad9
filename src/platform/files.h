#pragma once
// Files and folders by path (see paths.h for the forms a path may take).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <system_error>

#include "file_backend.h"
#include "name_pattern.h"
#include "platform_export.h"

namespace kob::platform {

// A file (or a symbolic link, which counts as a file), not a folder.
KOB_PLATFORM_EXPORT bool fileExists(QStringView path);
KOB_PLATFORM_EXPORT bool folderExists(QStringView path);

// The whole of a file read from outside the program (a volume, the settings,
// the registry), read at once and safely (FileBackend::readFile): only a
// regular file (or a link to one) is read, opening it never blocks, at most
// the size it had when opened is read, and one above maxBytes is refused with
// std::errc::file_too_large. bytes' storage is reused when big enough.
[[nodiscard]] KOB_PLATFORM_EXPORT std::error_code readWholeFile(
    QStringView path, QByteArray& bytes, std::uint64_t maxBytes = kNoReadLimit);

// Gives the file exactly these bytes, creating it where it does not exist.
// The bytes go to a temporary file in the same folder first (a hidden name
// ending in ".tmp"), which gets the attributes (when given) and the former
// file's permissions (newFileMode, less the umask, for a new file), and then
// replaces the file in one step; the folder is flushed after the rename, so
// a power cut cannot bring the former file back. A failure at any point
// leaves the former file as it was and no temporary file behind. The writer
// holds a lock on its temporary file; a temporary file that a writer killed
// before its rename left behind is removed by the next write into the folder
// (never one a live writer holds). The folder must exist.
[[nodiscard]] KOB_PLATFORM_EXPORT std::error_code replaceFile(
    QStringView path, QByteArrayView bytes, std::optional<std::uint32_t> attributes = {},
    mode_t newFileMode = 0666);

[[nodiscard]] KOB_PLATFORM_EXPORT std::error_code deleteFile(QStringView path);

// Creates one folder with the mode (less the umask); its parent must exist.
[[nodiscard]] KOB_PLATFORM_EXPORT std::error_code createFolder(QStringView path,
                                                               mode_t mode = 0777);

// Whether a folder could be listed now: it exists, is a folder, and opens
// for listing. What listFolder() would find out before it reads a name, at
// a cost that does not grow with the folder.
[[nodiscard]] KOB_PLATFORM_EXPORT std::error_code checkFolderListable(QStringView folder);

struct ListingOptions {
    bool files = true;              // files, read-only and archive ones included
    bool onlyRegularFiles = false;  // of the files, only regular ones and links to them
                                    // (no FIFO, device or socket, nor a link to one)
    bool folders = false;           // subfolders; never mount points of other filesystems
    bool includeHidden = false;     // hidden entries (by attribute or leading period)
    bool includeSystem = false;     // system entries
};

// The names (Windows form, without their folder) of a folder's own entries
// that match the pattern, in name order ignoring case.
[[nodiscard]] KOB_PLATFORM_EXPORT std::error_code listFolder(QStringView folder,
                                                             const NamePattern& pattern,
                                                             const ListingOptions& options,
                                                             QStringList& names);

}  // namespace kob::platform
