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

#include "name_pattern.h"
#include "platform_export.h"

namespace kob::platform {

// A file (or a symbolic link, which counts as a file), not a folder.
KOB_PLATFORM_EXPORT bool fileExists(QStringView path);
KOB_PLATFORM_EXPORT bool folderExists(QStringView path);

// The whole file, read at once.
KOB_PLATFORM_EXPORT std::error_code readWholeFile(QStringView path, QByteArray& bytes);

// Gives the file exactly these bytes, creating it where it does not exist.
// The bytes go to a temporary file in the same folder first (a hidden name
// ending in ".tmp"), which gets the attributes (when given) and the former
// file's permissions, and then replaces the file in one step. A failure at
// any point leaves the former file as it was and no temporary file behind.
// The folder must exist.
KOB_PLATFORM_EXPORT std::error_code replaceFile(QStringView path, QByteArrayView bytes,
                                                std::optional<std::uint32_t> attributes = {});

KOB_PLATFORM_EXPORT std::error_code deleteFile(QStringView path);

// Creates one folder; its parent must exist.
KOB_PLATFORM_EXPORT std::error_code createFolder(QStringView path);

struct ListingOptions {
    bool files = true;           // files, read-only and archive ones included
    bool folders = false;        // subfolders; never mount points of other filesystems
    bool includeHidden = false;  // hidden entries (by attribute or leading period)
    bool includeSystem = false;  // system entries
};

// The names (Windows form, without their folder) of a folder's own entries
// that match the pattern, in name order ignoring case.
KOB_PLATFORM_EXPORT std::error_code listFolder(QStringView folder, const NamePattern& pattern,
                                               const ListingOptions& options, QStringList& names);

}  // namespace kob::platform
