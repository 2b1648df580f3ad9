/*
 * Stores each volume's details as one JSON object and reads them back. detailsToJson and
 * detailsFromJson are a pair: empty text and missing counts are written as null and read back as
 * empty, and a read refuses any object whose "format" is not 1. writeVolumeDetails makes the
 * details folder when it is missing and replaces the file in one call; for a protected volume it
 * then copies the volume file's permission bits onto the file. writeIndexedVolume first calls
 * writeVolume, then recordIndexedDrive, which looks the drive up by letter and fills the details
 * through describeIndexedDrive.
 */
#include "volume_details.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include "build_info.h"
#include "platform/file_attributes.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system.h"

namespace kob::catalog {

namespace platform = kob::platform;

namespace {

// This number is written into every file, and a read requires it.
constexpr int kFormat = 1;

QString textMember(const QJsonObject& object, QStringView key) {
    const QJsonValue value = object.value(key);
    // A member that is absent, null or not a string reads as empty text, so a null written by
    // textValue comes back empty.
    return value.isString() ? value.toString() : QString();
}

// A whole number of bytes or entries; JSON numbers are doubles, exact up to 2^53.
std::optional<std::uint64_t> countMember(const QJsonObject& object, QStringView key) {
    const QJsonValue value = object.value(key);
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    // The range is checked before the cast, because converting an out-of-range double such as
    // 1e300 or -1 to uint64 is undefined. A value like 3.5 fails the round-trip test, while 2^53
    // itself is accepted.
    if (number < 0 || number > 9007199254740992.0 ||
        number != static_cast<double>(static_cast<std::uint64_t>(number))) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(number);
}

QJsonValue countValue(const std::optional<std::uint64_t>& count) {
    // A missing count is written as null, and countMember reads null back as missing.
    return count ? QJsonValue(static_cast<qint64>(*count)) : QJsonValue(QJsonValue::Null);
}

QJsonValue textValue(const QString& text) {
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

}  // namespace

QString detailsFolder() {
    return catalogueFolder() + u"\\.details";
}

QString detailsFilePath(QStringView volumeFileName) {
    return detailsFolder() + u'\\' + volumeFileName + u".json";
}

QString volumeFileName(QStringView title, VolumeKind kind) {
    return title +
           (kind == VolumeKind::Protected ? kProtectedVolumeExtension : kOpenVolumeExtension);
}

QByteArray detailsToJson(const VolumeDetails& details) {
    QJsonObject object;
    object.insert(u"format", kFormat);
    object.insert(u"label", textValue(details.label));
    object.insert(u"uuid", textValue(details.uuid));
    object.insert(u"filesystem", textValue(details.fsType));
    object.insert(u"mount_point", textValue(details.mountPoint));
    // A null letter is written as null; any other letter becomes a one-character string.
    object.insert(u"drive", details.driveLetter.isNull()
                                ? QJsonValue(QJsonValue::Null)
                                : QJsonValue(QString(details.driveLetter)));
    object.insert(u"total_bytes", countValue(details.totalBytes));
    object.insert(u"free_bytes", countValue(details.freeBytes));
    // The time is written as ISO 8601 in UTC, and a time that was never set is written as null.
    object.insert(u"indexed_at", details.indexedAt.isValid()
                                     ? QJsonValue(details.indexedAt.toUTC().toString(Qt::ISODate))
                                     : QJsonValue(QJsonValue::Null));
    // The entry count is always written as a number, never as null.
    object.insert(u"entries", details.entryCount);
    object.insert(u"program_version", textValue(details.programVersion));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<VolumeDetails> detailsFromJson(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    // A later format may mean something else by the same members.
    if (countMember(object, u"format") != std::uint64_t{kFormat}) {
        return std::nullopt;
    }
    VolumeDetails details;
    details.label = textMember(object, u"label");
    details.uuid = textMember(object, u"uuid");
    details.fsType = textMember(object, u"filesystem");
    details.mountPoint = textMember(object, u"mount_point");
    if (const QString letter = textMember(object, u"drive");
        letter.size() == 1 && letter[0] >= u'A' && letter[0] <= u'Z') {
        details.driveLetter = letter[0];
    }
    details.totalBytes = countMember(object, u"total_bytes");
    details.freeBytes = countMember(object, u"free_bytes");
    // A missing or unparsable time gives an invalid QDateTime, so indexedAt stays unset.
    const QDateTime indexedAt =
        QDateTime::fromString(textMember(object, u"indexed_at"), Qt::ISODate);
    if (indexedAt.isValid()) {
        details.indexedAt = indexedAt.toUTC();
    }
    // An entry count that is missing, negative or fractional reads as 0.
    details.entryCount = static_cast<qint64>(countMember(object, u"entries").value_or(0));
    details.programVersion = textMember(object, u"program_version");
    return details;
}

std::optional<VolumeDetails> readVolumeDetails(QStringView volumeFileName) {
    QByteArray bytes;
    // A failed read gives nothing, exactly as a damaged file does.
    if (platform::readWholeFile(detailsFilePath(volumeFileName), bytes)) {
        return std::nullopt;
    }
    return detailsFromJson(bytes);
}

std::error_code writeVolumeDetails(QStringView title, VolumeKind kind,
                                   const VolumeDetails& details) {
    // The title is checked first, so an invalid title creates no folder.
    if (!isValidVolumeTitle(title)) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    if (!platform::folderExists(detailsFolder())) {
        QByteArray folder;
        if (const auto error = platform::posixPathOf(detailsFolder(), folder)) {
            return error;
        }
        // Owner only: the details of protected volumes are kept here too.
        if (const auto error = platform::system().files().createFolder(folder, 0700);
            error && error != std::errc::file_exists) {
            return error;
        }
    }
    const QString fileName = volumeFileName(title, kind);
    const QString path = detailsFilePath(fileName);
    // For an open volume, the details file is given normal attributes and the catalogue file mode
    // in the same call.
    if (kind == VolumeKind::Open) {
        // New details are the owner's alone, as a new volume is.
        return platform::replaceFile(path, detailsToJson(details), platform::FileAttribute::Normal,
                                     kCatalogueFileMode);
    }
    QByteArray volume;
    QByteArray posix;
    platform::NodeStatus status;
    // For a protected volume, the volume file's status is read before anything is written, so its
    // details are not written when that file cannot be found.
    if (const auto error = platform::posixPathOf(volumeFilePath(title, kind), volume)) {
        return error;
    }
    if (const auto error = platform::system().files().status(volume, status)) {
        return error;
    }
    if (const auto error =
            platform::replaceFile(path, detailsToJson(details), platform::FileAttribute::Hidden)) {
        return error;
    }
    if (const auto error = platform::posixPathOf(path, posix)) {
        return error;
    }
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file-type bits;
    // for example, mode 0100600 becomes 0600.
    return platform::system().files().setMode(posix, status.mode & 07777);
}

VolumeDetails describeIndexedDrive(const platform::Drive& drive, qint64 entryCount,
                                   const QDateTime& indexedAt) {
    // The medium is probed now, at recording time, so its free bytes are those after the indexing.
    const platform::MediumProbe probe = platform::system().source().probeMedium(drive.root);
    VolumeDetails details;
    details.label = drive.label;
    details.uuid = probe.uuid;
    details.fsType = probe.fsType;
    details.mountPoint = QString::fromUtf8(drive.root);
    details.driveLetter = drive.letter.toUpper();
    details.totalBytes = probe.totalBytes;
    details.freeBytes = probe.freeBytes;
    details.indexedAt = indexedAt.toUTC();
    details.entryCount = entryCount;
    details.programVersion = programVersion();
    return details;
}

std::error_code recordIndexedDrive(QStringView title, VolumeKind kind, QChar driveLetter,
                                   qint64 entryCount) {
    const std::optional<platform::Drive> drive = platform::system().drive(driveLetter);
    // A letter that names no drive, or a drive that is not ready, writes no details.
    if (!drive || !drive->ready) {
        return std::make_error_code(std::errc::no_such_device);
    }
    return writeVolumeDetails(
        title, kind, describeIndexedDrive(*drive, entryCount, QDateTime::currentDateTimeUtc()));
}

IndexedVolumeWrite writeIndexedVolume(QStringView title, VolumeKind kind, QByteArrayView content,
                                      QChar driveLetter, qint64 entryCount) {
    IndexedVolumeWrite result;
    result.volume = writeVolume(title, kind, content);
    // Details are recorded only after the volume was written; otherwise result.details stays a
    // default error_code that holds no error.
    if (!result.volume) {
        result.details = recordIndexedDrive(title, kind, driveLetter, entryCount);
    }
    return result;
}

QString programVersion() {
    // For example, version numbers 1, 0 and 0 give "1.0.0".
    return QString::number(kob::build::kVersionMajor) + u'.' +
           QString::number(kob::build::kVersionMinor) + u'.' +
           QString::number(kob::build::kVersionRevision);
}

}  // namespace kob::catalog
