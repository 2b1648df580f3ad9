#pragma once
// Renaming and removing a volume together with its details file. The
// program itself never renames or removes a volume; the `kob` tool does.
//
// Either step changes both files or neither: when the second file cannot
// follow the first, the first is put back, and the error of the failing
// step is returned.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <system_error>

#include "catalog/volumes.h"

namespace kob::catalog {

// The kind a volume file's extension tells (".kobd" in any case: protected).
VolumeKind kindOfVolumeFile(QStringView fileName);

// The size in bytes of a volume file of the catalogue folder.
std::optional<std::uint64_t> volumeFileSize(QStringView fileName);

// Whether the catalogue folder holds another volume file of this kind whose
// display title is the title, ignoring case.
bool volumeTitleTaken(QStringView title, VolumeKind kind, QStringView exceptFileName = {});

// Gives the volume file (and its details) the new title, keeping its kind and
// extension. Fails with invalid_argument when the title is not one a volume
// may have, and with file_exists when another volume of that kind holds it.
[[nodiscard]] std::error_code renameVolume(QStringView fileName, QStringView newTitle);

// Removes the volume file and its details.
[[nodiscard]] std::error_code removeVolume(QStringView fileName);

}  // namespace kob::catalog
