#pragma once
// The catalogue: the folder "Volumes" in the catalogue home, and its volume
// files, one per indexed drive. docs/volume-format.md describes the files.

#include <sys/types.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <system_error>

namespace kob::catalog {

enum class VolumeKind { Open, Protected };

inline constexpr QStringView kOpenVolumeExtension = u".kobt";
inline constexpr QStringView kProtectedVolumeExtension = u".kobd";
inline constexpr QStringView kOpenVolumesPattern = u"*.kobt";
inline constexpr QStringView kProtectedVolumesPattern = u"*.kobd";
inline constexpr QStringView kAllVolumesPattern = u"*.kobt;*.kobd";

// What the program and kob create in the catalogue is its owner's alone: a
// protected volume, and the settings file with the password's hash, must not
// be readable by other users. A file that is replaced keeps its permissions.
inline constexpr mode_t kCatalogueFileMode = 0600;
inline constexpr mode_t kCatalogueFolderMode = 0700;

// The catalogue folder: the catalogue home, then "\Volumes".
QString catalogueFolder();

// The volume files of the catalogue folder (names without folder) that match
// the pattern, hidden and system ones included, in name order ignoring case.
// Only regular files and links to them count: a FIFO, a device or a link to
// one is never a volume. A missing or unreadable folder lists nothing.
QStringList listVolumeFiles(QStringView pattern);

// The name a volume file is listed under: its name less the extension.
QString displayTitle(QStringView fileName);

// The whole volume file, read at once as outside input (platform::readWholeFile):
// only a regular file is read, never blocking, and at most the size it had
// when opened. bytes' storage is reused when big enough.
[[nodiscard]] std::error_code readVolume(QStringView fileName, QByteArray& bytes);

// The volume files of a search, one after the other, each read whole into one
// buffer that is kept from volume to volume. The bytes are a copy, never a
// mapping: a volume truncated or replaced while it is searched cannot fault.
class VolumeBytes {
public:
    VolumeBytes() = default;
    VolumeBytes(const VolumeBytes&) = delete;
    VolumeBytes& operator=(const VolumeBytes&) = delete;

    // Reads a volume file of the catalogue folder; bytes() taken from the one
    // read before are no longer valid. On failure bytes() is empty.
    [[nodiscard]] std::error_code open(QStringView fileName);
    // The same in two steps, so that volumes may be read side by side: where
    // the file lies on the disk (the platform's path mapping, made for one
    // thread at a time), then reading it there (on any thread, when the file
    // backend serves any: FileBackend::servesAnyThread).
    [[nodiscard]] static std::error_code locate(QStringView fileName, QByteArray& posixPath);
    [[nodiscard]] std::error_code read(const QByteArray& posixPath);
    QByteArrayView bytes() const { return buffer_; }

private:
    QByteArray buffer_;
};

// A title the user may give a volume: one character or more, none of
// * \ / : ? < > | or the double quote, and no control character. Anything
// else could name a file outside the catalogue folder or act as a pattern.
bool isValidVolumeTitle(QStringView title);

// The title under which a volume of this kind titled `title` exists already:
// that of the listed volume whose title equals it ignoring case, as the
// catalogue's listing compares names (so "disk1" finds "Disk1"); none when
// there is none. A new volume of that title replaces this one, keeping its
// file's name.
std::optional<QString> existingVolumeTitle(QStringView title, VolumeKind kind);

// The path of a volume's file: the catalogue home, "\", "Volumes\", the title
// and the kind's extension.
QString volumeFilePath(QStringView title, VolumeKind kind);

// A volume's content: each entry followed by carriage return and line feed.
QByteArray volumeContent(const QStringList& entries);
// Appends one entry's line to a volume's content.
void appendVolumeLine(QByteArray& content, QStringView entry);

// The file writeVolume writes: the volume file of that kind whose name
// differs from the title's only in letter case (the listing and the search
// ignore case, so it is the same volume), else the title's own.
QString volumeFileToWrite(QStringView title, VolumeKind kind);

// Writes a volume file whole, replacing any former one of the same title and
// kind (whatever the letter case of its file name) in one step, under the
// former file's name; a protected volume is hidden. A failure leaves the former
// file as it was. The catalogue folder is never created.
[[nodiscard]] std::error_code writeVolume(QStringView title, VolumeKind kind,
                                          QByteArrayView content);

}  // namespace kob::catalog
