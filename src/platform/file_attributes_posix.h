#pragma once
// File attributes of POSIX paths, for the platform layer's own use.

#include <QByteArray>
#include <cstdint>
#include <system_error>

#include "file_backend.h"

namespace kob::platform {

[[nodiscard]] std::error_code attributesOfPosixPath(FileBackend& files, const QByteArray& posix,
                                                    std::uint32_t& attributes);
[[nodiscard]] std::error_code setAttributesOfPosixPath(FileBackend& files, const QByteArray& posix,
                                                       std::uint32_t attributes);

}  // namespace kob::platform
