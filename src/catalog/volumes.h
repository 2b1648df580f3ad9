#pragma once
// The catalogue: the folder "Volumes" in the catalogue home, and its volume
// files, one per indexed drive. docs/volume-format.md describes the files.

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <system_error>

namespace kob::catalog {

enum class VolumeKind { Open, Protected };

inline constexpr QStringView kOpenVolumeExtension = u".kobt";
inline constexpr QStringView kProtectedVolumeExtension = u".kobd";
inline constexpr QStringView kOpenVolumesPattern = u"*.kobt";
inline constexpr QStringView kAllVolumesPattern = u"*.kobt;*.kobd";

// The catalogue folder: the catalogue home, then "\Volumes".
QString catalogueFolder();

// The volume files of the catalogue folder (names without folder) that match
// the pattern, hidden and system ones included, in name order ignoring case.
// A missing or unreadable folder lists nothing.
QStringList listVolumeFiles(QStringView pattern);

// The name a volume file is listed under: its name less the extension.
QString displayTitle(QStringView fileName);

// The whole volume file, read at once.
std::error_code readVolume(QStringView fileName, QByteArray& bytes);

// A volume file's bytes in place, mapped from the system's file cache rather
// than copied into memory: what a search through many large volumes wants.
// When a file cannot be mapped it is read (readVolume) instead. A volume is
// replaced by renaming a new file over it, so the mapped bytes stay as they
// were until the next open.
class VolumeBytes {
public:
    VolumeBytes() = default;
    VolumeBytes(const VolumeBytes&) = delete;
    VolumeBytes& operator=(const VolumeBytes&) = delete;

    // Opens a volume file of the catalogue folder; the one opened before is
    // let go, and bytes() taken from it are no longer valid.
    std::error_code open(QStringView fileName);
    QByteArrayView bytes() const { return bytes_; }

private:
    QFile file_;
    QByteArray read_;  // the volume when it could not be mapped
    QByteArrayView bytes_;
};

// A title the user may give a volume: one character or more, none of
// * \ / : ? < > | or the double quote, and no control character. Anything
// else could name a file outside the catalogue folder or act as a pattern.
bool isValidVolumeTitle(QStringView title);

// The path of a volume's file: the catalogue home, "\", "Volumes\", the title
// and the kind's extension.
QString volumeFilePath(QStringView title, VolumeKind kind);

// A volume's content: each entry followed by carriage return and line feed.
QByteArray volumeContent(const QStringList& entries);
// Appends one entry's line to a volume's content.
void appendVolumeLine(QByteArray& content, QStringView entry);

// Writes a volume file whole, replacing any former one of the same title and
// kind in one step; a protected volume is hidden. A failure leaves the former
// file as it was. The catalogue folder is never created.
std::error_code writeVolume(QStringView title, VolumeKind kind, QByteArrayView content);

}  // namespace kob::catalog
