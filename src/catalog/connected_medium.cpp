/*
 * Recognises a catalogued volume's medium among today's drives and rebuilds its paths there.
 * findConnectedMedium probes ready drives in table order and keeps the first one that isSameMedium
 * accepts. posixPathOnMedium then joins that drive's root with the catalogued path's names.
 * MediumLocator wraps both with caches keyed by volume file name and by probed folder, and it
 * keeps empty results too, so asking again costs no further reads or probes.
 */
#include "connected_medium.h"

#include <QStringList>

#include "platform/name_mapping.h"
#include "platform/system.h"

namespace kob::catalog {

namespace platform = kob::platform;

bool isSameMedium(const VolumeDetails& details, const platform::Drive& drive,
                  const platform::MediumProbe& probe) {
    if (!drive.ready) {
        return false;
    }
    // When both sides have a UUID it alone decides: differing UUIDs mean a different medium,
    // whatever the label and size.
    if (!details.uuid.isEmpty() && !probe.uuid.isEmpty()) {
        return details.uuid.compare(probe.uuid, Qt::CaseInsensitive) == 0;
    }
    // A total size of zero never matches, so two zero sizes with the same label are not taken as
    // one medium.
    return !details.label.isEmpty() && details.label == drive.label && details.totalBytes &&
           details.totalBytes == probe.totalBytes;
}

std::optional<platform::Drive> findConnectedMedium(const VolumeDetails& details,
                                                   const platform::DriveTable& drives,
                                                   const MediumProber& probe) {
    for (const platform::Drive& drive : drives) {
        if (drive.ready && isSameMedium(details, drive, probe(drive.root))) {
            return drive;
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> posixPathOnMedium(const QByteArray& root, QStringView cataloguedPath) {
    if (cataloguedPath.size() < 3 || cataloguedPath[1] != u':' || cataloguedPath[2] != u'\\') {
        return std::nullopt;
    }
    QByteArray path = root;
    // Trailing slashes are dropped so that names join with one slash: root "/media/u/DISK/" and
    // "D:\DOCS\MANUAL.TXT" give "/media/u/DISK/DOCS/MANUAL.TXT", with each name passed through
    // posixNameFromWindows.
    while (path.endsWith('/')) {
        path.chop(1);
    }
    for (const QStringView name : cataloguedPath.mid(3).split(u'\\', Qt::SkipEmptyParts)) {
        path.append('/');
        path.append(platform::posixNameFromWindows(name));
    }
    // A root of "/" chops to empty, and with "D:\" there is no name to add, so the root itself is
    // put back.
    if (path.isEmpty()) {
        path = "/";
    }
    return path;
}

MediumLocator::MediumLocator()
    : MediumLocator(platform::system().refreshDrives(), [](const QByteArray& folder) {
          return platform::system().source().probeMedium(folder);
      }) {}

MediumLocator::MediumLocator(platform::DriveTable drives, MediumProber probe)
    : drives_(std::move(drives)) {
    // Each drive is probed at most once, however many volumes ask.
    probe_ = [probe = std::move(probe),
              cache = std::make_shared<std::map<QByteArray, platform::MediumProbe>>()](
                 const QByteArray& folder) {
        // The cache sits behind a shared pointer, so copies of probe_ share it; each folder's
        // first result, whatever it is, is kept.
        const auto found = cache->find(folder);
        if (found != cache->end()) {
            return found->second;
        }
        return cache->emplace(folder, probe(folder)).first->second;
    };
}

// std::map keeps each entry in place, so the returned reference stays valid as other volumes are
// added; an unreadable volume's empty result is kept too.
const std::optional<VolumeDetails>& MediumLocator::details(const QString& volumeFileName) {
    auto found = details_.find(volumeFileName);
    if (found == details_.end()) {
        found = details_.emplace(volumeFileName, readVolumeDetails(volumeFileName)).first;
    }
    return found->second;
}

std::optional<platform::Drive> MediumLocator::connectedDrive(const QString& volumeFileName) {
    auto found = connected_.find(volumeFileName);
    if (found == connected_.end()) {
        const std::optional<VolumeDetails>& known = details(volumeFileName);
        found = connected_
                    .emplace(volumeFileName,
                             known ? findConnectedMedium(*known, drives_, probe_) : std::nullopt)
                    .first;
    }
    return found->second;
}

std::optional<QByteArray> MediumLocator::posixPath(const QString& volumeFileName,
                                                   QStringView cataloguedPath) {
    const std::optional<platform::Drive> drive = connectedDrive(volumeFileName);
    if (!drive) {
        return std::nullopt;
    }
    return posixPathOnMedium(drive->root, cataloguedPath);
}

}  // namespace kob::catalog
