#pragma once
// File attributes as the system knows them.
//
// Read-only comes from the permission bits. Hidden, system and archive are
// kept in the extended attribute "user.kob-delv.attributes" (decimal text of
// those bits); a name that starts with a period also counts as hidden. Where
// the filesystem keeps no extended attributes, setting hidden, system or
// archive succeeds without effect: nothing of the system relies on them to
// tell a file's meaning (a volume's kind is told by its extension).

#include <QStringView>
#include <cstdint>
#include <system_error>

#include "platform_export.h"

namespace kob::platform {

namespace FileAttribute {
inline constexpr std::uint32_t ReadOnly = 0x01;
inline constexpr std::uint32_t Hidden = 0x02;
inline constexpr std::uint32_t System = 0x04;
inline constexpr std::uint32_t Directory = 0x10;
inline constexpr std::uint32_t Archive = 0x20;
inline constexpr std::uint32_t Normal = 0x80;  // only alone: no other attribute
}  // namespace FileAttribute

inline constexpr const char* kAttributesXattr = "user.kob-delv.attributes";

// The attributes of a file or folder; Normal when it has none.
[[nodiscard]] KOB_PLATFORM_EXPORT std::error_code getFileAttributes(QStringView path,
                                                                    std::uint32_t& attributes);

// Sets exactly these attributes (Normal or 0: none). Directory is ignored.
[[nodiscard]] KOB_PLATFORM_EXPORT std::error_code setFileAttributes(QStringView path,
                                                                    std::uint32_t attributes);

}  // namespace kob::platform
