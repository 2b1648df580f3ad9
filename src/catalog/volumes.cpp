/*
 * Maps volume titles and kinds to file names and paths in the catalogue folder, lists and reads
 * those files, and encodes a volume's entries as lines. Paths are built from the catalogue home
 * plus "\Volumes" with backslash separators, and the platform layer maps them to POSIX paths.
 * Titles are matched against listed names ignoring case, so existingVolumeTitle and
 * volumeFileToWrite find a volume whose file name differs only in letter case, and a write
 * replaces that file under its existing name. VolumeBytes holds one reusable buffer that open, or
 * locate then read, fills for each volume in turn.
 */
#include "volumes.h"

#include "platform/codepage.h"
#include "platform/file_attributes.h"
#include "platform/file_backend.h"
#include "platform/files.h"
#include "platform/locations.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "platform/text_compare.h"

namespace kob::catalog {

namespace platform = kob::platform;

QString catalogueFolder() {
    return platform::catalogueHome() + u"\\Volumes";
}

// Any error from listFolder becomes an empty list, so a caller cannot tell a missing folder from
// an empty one.
QStringList listVolumeFiles(QStringView pattern) {
    platform::ListingOptions options;
    options.includeHidden = true;
    options.includeSystem = true;
    options.onlyRegularFiles = true;
    QStringList names;
    if (platform::listFolder(catalogueFolder(), platform::NamePattern(pattern), options, names)) {
        return {};
    }
    return names;
}

// Drops as many trailing characters as an extension has (both are five), or the whole name if it
// is shorter: "Disk1.kobt" gives "Disk1".
QString displayTitle(QStringView fileName) {
    return fileName.chopped(std::min<qsizetype>(kOpenVolumeExtension.size(), fileName.size()))
        .toString();
}

std::error_code readVolume(QStringView fileName, QByteArray& bytes) {
    return platform::readWholeFile(QString(catalogueFolder() + u'\\' + fileName), bytes);
}

std::error_code VolumeBytes::open(QStringView fileName) {
    if (const auto error = readVolume(fileName, buffer_)) {
        buffer_.truncate(0);  // keeps its storage for the next volume
        return error;
    }
    return {};
}

std::error_code VolumeBytes::locate(QStringView fileName, QByteArray& posixPath) {
    return platform::posixPathOf(QString(catalogueFolder() + u'\\' + fileName), posixPath);
}

std::error_code VolumeBytes::read(const QByteArray& posixPath) {
    if (const auto error =
            platform::system().files().readFile(posixPath, buffer_, platform::kNoReadLimit)) {
        buffer_.truncate(0);  // keeps its storage for the next volume
        return error;
    }
    return {};
}

// Works on UTF-16 code units. Units below 32 and 127 are refused along with the listed
// punctuation; everything else passes, spaces and non-ASCII letters included, so "Disk 1" is valid
// and "a/b" is not.
bool isValidVolumeTitle(QStringView title) {
    if (title.isEmpty()) {
        return false;
    }
    for (const QChar c : title) {
        if (c.unicode() < 32 || c.unicode() == 127 || QStringView(u"*\\/:?<>|\"").contains(c)) {
            return false;
        }
    }
    return true;
}

// The first listed match wins, in the listing's spelling, so asking for "disk1" returns "Disk1".
std::optional<QString> existingVolumeTitle(QStringView title, VolumeKind kind) {
    const QStringView pattern =
        kind == VolumeKind::Protected ? kProtectedVolumesPattern : kOpenVolumesPattern;
    for (const QString& fileName : listVolumeFiles(pattern)) {
        QString existing = displayTitle(fileName);
        if (platform::equalIgnoringCase(existing, title)) {
            return existing;
        }
    }
    return std::nullopt;
}

QString volumeFileToWrite(QStringView title, VolumeKind kind) {
    const QStringView pattern =
        kind == VolumeKind::Protected ? kProtectedVolumesPattern : kOpenVolumesPattern;
    const QStringView extension =
        kind == VolumeKind::Protected ? kProtectedVolumeExtension : kOpenVolumeExtension;
    const QString fileName = title + extension;
    for (const QString& existing : listVolumeFiles(pattern)) {
        // Whole file names are compared, extension included. The returned path keeps the existing
        // file's own spelling, so the write lands on that file rather than beside it.
        if (platform::equalIgnoringCase(existing, fileName)) {
            return catalogueFolder() + u'\\' + existing;
        }
    }
    return volumeFilePath(title, kind);
}

QString volumeFilePath(QStringView title, VolumeKind kind) {
    const QStringView extension =
        kind == VolumeKind::Protected ? kProtectedVolumeExtension : kOpenVolumeExtension;
    // The folder is built here by its own concatenation, matching what catalogueFolder() returns.
    return platform::catalogueHome() + u'\\' + u"Volumes\\" + title + extension;
}

QByteArray volumeContent(const QStringList& entries) {
    QByteArray content;
    qsizetype size = 0;
    for (const QString& entry : entries) {
        size += entry.size() + 2;
    }
    // Reserves the characters plus CRLF of every entry, and an eighth more for multi-byte
    // characters. For example, "ab" and "cd" give 8, so 9 is reserved. appendVolumeLine resizes
    // for itself, so entries needing more still fit.
    content.reserve(size + size / 8);
    for (const QString& entry : entries) {
        appendVolumeLine(content, entry);
    }
    return content;
}

// Encoded straight into the content, in one pass and without a string of its
// own: a million entries make a million lines. The same bytes as
// encodeSystemText gives (UTF-8, a lone surrogate as "?").
void appendVolumeLine(QByteArray& content, QStringView entry) {
    const qsizetype start = content.size();
    // Each UTF-16 unit yields at most three bytes (a surrogate pair yields four for two units),
    // plus two for CRLF. For "é", 5 bytes are made room for and 4 are used.
    content.resize(start + 3 * entry.size() + 2);  // the most; grows geometrically
    auto* out = reinterpret_cast<unsigned char*>(content.data() + start);
    const char16_t* in = entry.utf16();
    const qsizetype size = entry.size();
    for (qsizetype i = 0; i < size; ++i) {
        // Runs of ASCII, most of a path, four characters at a time.
        while (i + 4 <= size && (in[i] | in[i + 1] | in[i + 2] | in[i + 3]) < 0x80) {
            out[0] = static_cast<unsigned char>(in[i]);
            out[1] = static_cast<unsigned char>(in[i + 1]);
            out[2] = static_cast<unsigned char>(in[i + 2]);
            out[3] = static_cast<unsigned char>(in[i + 3]);
            out += 4;
            i += 4;
        }
        // The ASCII run may have used up the entry; without this break in[size] would be read.
        if (i == size) {
            break;
        }
        const char16_t c = in[i];
        if (c < 0x80) {
            *out++ = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(in[i + 1])) {
            // A high surrogate followed by a low one becomes one four-byte sequence and consumes
            // both units: D83D DE00 (U+1F600) gives F0 9F 98 80.
            const char32_t code = QChar::surrogateToUcs4(c, in[++i]);
            *out++ = static_cast<unsigned char>(0xF0 | (code >> 18));
            *out++ = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            *out++ = '?';
        } else {
            *out++ = static_cast<unsigned char>(0xE0 | (c >> 12));
            *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
    }
    *out++ = '\r';
    *out++ = '\n';
    // Cuts the array back to the bytes written, dropping the room reserved but not used.
    content.truncate(reinterpret_cast<char*>(out) - content.constData());
}

std::error_code writeVolume(QStringView title, VolumeKind kind, QByteArrayView content) {
    // The title is checked first because volumeFileToWrite puts it straight into a path.
    if (!isValidVolumeTitle(title)) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    // Only a protected volume is written hidden; an open one gets normal attributes.
    const std::uint32_t attributes = kind == VolumeKind::Protected
                                         ? platform::FileAttribute::Hidden
                                         : platform::FileAttribute::Normal;
    // A new volume is the owner's alone (a protected one above all); one that
    // replaces another keeps the permissions it had.
    return platform::replaceFile(volumeFileToWrite(title, kind), content, attributes,
                                 kCatalogueFileMode);
}

}  // namespace kob::catalog
