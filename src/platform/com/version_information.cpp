/*
 * Reads a library file whole and checks that it is an ELF file of this process's word size and
 * byte order. It then walks the notes of each PT_NOTE segment for the note with the version type
 * and owner, and splits that note's descriptor into name and value entries. A read error gives
 * CO_E_DLLNOTFOUND; every other failure gives E_FAIL with a sentence naming the library and the
 * reason.
 */
#include "version_information.h"

#include <elf.h>
#include <link.h>

#include <QFile>
#include <QSysInfo>
#include <cstring>

#include "platform/files.h"
#include "platform/paths.h"

namespace kob::com {
namespace {

// Reads a T at `offset` of the file, if the file holds it whole.
template <typename T>
[[nodiscard]] bool readAt(const QByteArray& file, std::uint64_t offset, T& out) {
    // The offset is checked before it is subtracted, so neither the subtraction nor an offset near
    // the 64-bit limit can wrap. memcpy then copies without any alignment requirement.
    if (offset > static_cast<std::uint64_t>(file.size()) ||
        sizeof(T) > static_cast<std::uint64_t>(file.size()) - offset) {
        return false;
    }
    std::memcpy(&out, file.constData() + offset, sizeof(T));
    return true;
}

// Rounds up to the 4-byte boundary of note fields: 0 stays 0, 4 stays 4, 5 becomes 8.
std::uint64_t padded(std::uint64_t size) {
    return (size + 3) / 4 * 4;
}

// The strings of a descriptor: each ends with a NUL, names and values alternate.
bool parseEntries(QByteArrayView descriptor, std::vector<VersionEntry>& out) {
    // A final NUL guarantees that indexOf always finds one, so end is never -1. An empty string
    // between two NULs is a valid name or value.
    if (descriptor.isEmpty() || descriptor.back() != '\0') {
        return false;
    }
    std::vector<QString> strings;
    for (qsizetype start = 0; start < descriptor.size();) {
        const qsizetype end = descriptor.indexOf('\0', start);
        strings.push_back(QString::fromUtf8(descriptor.sliced(start, end - start)));
        start = end + 1;
    }
    // An odd count leaves a name without a value. out is cleared only after this check, so a
    // failure leaves it untouched.
    if (strings.size() % 2 != 0) {
        return false;
    }
    out.clear();
    for (std::size_t index = 0; index < strings.size(); index += 2) {
        out.push_back({strings[index], strings[index + 1]});
    }
    return true;
}

}  // namespace

Outcome readVersionInformation(const QString& libraryPath, std::vector<VersionEntry>& out) {
    const auto failure = [&](const QString& why) {
        return Outcome::failure(E_FAIL, u"The version information of " + libraryPath +
                                            u" cannot be read: " + why + u'.');
    };
    QByteArray file;
    if (const auto error = platform::readWholeFile(
            platform::pathFromPosix(QFile::encodeName(libraryPath)), file)) {
        return Outcome::failure(CO_E_DLLNOTFOUND,
                                u"The library " + libraryPath + u" cannot be read: " +
                                    QString::fromLocal8Bit(error.message()) + u'.');
    }
    ElfW(Ehdr) header{};
    if (!readAt(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        return failure(QStringLiteral("it is not an ELF file"));
    }
    const unsigned char ownClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    const unsigned char ownByteOrder =
        QSysInfo::ByteOrder == QSysInfo::LittleEndian ? ELFDATA2LSB : ELFDATA2MSB;
    // Only a file matching this build in class, byte order and program header entry size can be
    // read through the native ElfW structures.
    if (header.e_ident[EI_CLASS] != ownClass || header.e_ident[EI_DATA] != ownByteOrder ||
        header.e_phentsize != sizeof(ElfW(Phdr))) {
        return failure(QStringLiteral("it is not a library for this kind of machine"));
    }
    const auto size = static_cast<std::uint64_t>(file.size());
    // e_phnum is 16-bit, so the table size cannot overflow. Once the table fits, every readAt in
    // the loop below succeeds.
    if (header.e_phoff > size || header.e_phnum * sizeof(ElfW(Phdr)) > size - header.e_phoff) {
        return failure(QStringLiteral("its program headers lie beyond its end"));
    }
    for (std::uint64_t index = 0; index < header.e_phnum; ++index) {
        ElfW(Phdr) segment{};
        if (!readAt(file, header.e_phoff + index * sizeof(segment), segment) ||
            segment.p_type != PT_NOTE) {
            continue;
        }
        // Same wrap-free pattern as readAt: offset first, then size against what remains.
        if (segment.p_offset > size || segment.p_filesz > size - segment.p_offset) {
            return failure(QStringLiteral("a note segment lies beyond its end"));
        }
        const std::uint64_t end = segment.p_offset + segment.p_filesz;
        for (std::uint64_t at = segment.p_offset; at < end;) {
            ElfW(Nhdr) note{};
            if (end - at < sizeof(note) || !readAt(file, at, note)) {
                return failure(QStringLiteral("a note is cut off"));
            }
            // A note is a 12-byte header, then its owner name, then its descriptor, each padded to
            // 4 bytes. With n_namesz 5 and n_descsz 10, the descriptor starts 12 + 8 bytes in and
            // the next note 12 + 8 + 12 bytes in.
            const std::uint64_t owner = at + sizeof(note);
            const std::uint64_t descriptor = owner + padded(note.n_namesz);
            const std::uint64_t next = descriptor + padded(note.n_descsz);
            // A damaged note in any note segment ends the whole read, even if a later segment
            // holds the version note.
            if (next > end) {
                return failure(QStringLiteral("a note is longer than its segment"));
            }
            const QByteArrayView ownerName(file.constData() + owner,
                                           static_cast<qsizetype>(note.n_namesz));
            // The type and the owner must both match. The owner is compared over sizeof the
            // constant, so n_namesz must equal that size. The first match decides the outcome, and
            // later notes are never read.
            if (note.n_type == detail::kVersionNoteType &&
                ownerName ==
                    QByteArrayView(detail::kVersionNoteOwner, sizeof(detail::kVersionNoteOwner))) {
                if (!parseEntries(QByteArrayView(file.constData() + descriptor,
                                                 static_cast<qsizetype>(note.n_descsz)),
                                  out)) {
                    return failure(QStringLiteral("its note is not pairs of strings"));
                }
                return Outcome::success();
            }
            at = next;
        }
    }
    // Reached when no segment is a note segment or none of their notes matches; out is unchanged.
    return failure(QStringLiteral("it carries none"));
}

}  // namespace kob::com
