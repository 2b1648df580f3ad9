#pragma once
// A component library's version information, which a host reads from the
// library file without loading it (no code of the library runs): named
// strings such as "FileVersion" = "1.00", and "OLESelfRegister" (empty) for a
// library that registers itself through DllRegisterServer.
//
// The library carries it as an ELF note in a loadable note segment: owner
// "KOB-DELV", type 1, a descriptor of NUL-terminated strings, alternately a
// name and its value (see docs/ferret.md). A library declares it once, in
// one of its source files:
//
//   KOB_DEFINE_VERSION_INFORMATION("OLESelfRegister\0" "\0"
//                                  "FileVersion\0" "1.00");
//
// (each name and value followed by "\0" but the last, whose end the string
// literal's own NUL marks).

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "com_export.h"
#include "outcome.h"

namespace kob::com {

struct VersionEntry {
    QString name;
    QString value;
    friend bool operator==(const VersionEntry&, const VersionEntry&) = default;
};

// Reads the version information of a library file of this machine's kind (a
// 64-bit or 32-bit ELF file as the process is). CO_E_DLLNOTFOUND when the
// file cannot be read, E_FAIL with the reason when it is no such ELF file,
// is damaged, or carries no version information.
KOB_COM_EXPORT Outcome readVersionInformation(const QString& libraryPath,
                                              std::vector<VersionEntry>& out);

namespace detail {

inline constexpr std::uint32_t kVersionNoteType = 1;
inline constexpr char kVersionNoteOwner[] = "KOB-DELV";

// One ELF note: its header, owner and descriptor, each padded to 4 bytes.
template <std::size_t DescriptorSize>
struct alignas(4) VersionNote {
    std::uint32_t ownerSize;
    std::uint32_t descriptorSize;
    std::uint32_t type;
    char owner[(sizeof(kVersionNoteOwner) + 3) / 4 * 4];
    char descriptor[(DescriptorSize + 3) / 4 * 4];
};

}  // namespace detail
}  // namespace kob::com

// The assembler gives a section whose name starts with ".note" the note type,
// and the linker puts an allocated note section into a PT_NOTE segment. The
// alignment is given so that the compiler does not raise it (as it does for
// larger objects), since notes follow one another at 4-byte steps.
// clang-format off
#define KOB_DEFINE_VERSION_INFORMATION(entries)                                     \
    [[gnu::used, gnu::aligned(4), gnu::section(".note.kob-delv.version")]]          \
    constexpr ::kob::com::detail::VersionNote<sizeof(entries)> kobVersionInformation{ \
        sizeof(::kob::com::detail::kVersionNoteOwner), sizeof(entries),             \
        ::kob::com::detail::kVersionNoteType, "KOB-DELV", entries}
// clang-format on
