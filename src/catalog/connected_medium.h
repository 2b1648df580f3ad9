#pragma once
// Finding the medium a volume was indexed from among the drives connected
// now, whatever letter or mount point it has today, and a catalogued path's
// POSIX path on it.
//
// A medium is recognised by its filesystem's UUID. Where either side has no
// UUID, by its label and total size together; a medium with neither a UUID nor
// a label is never recognised (total size alone says too little).

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>
#include <map>
#include <optional>

#include "catalog/volume_details.h"
#include "platform/drives.h"
#include "platform/system_source.h"

namespace kob::catalog {

using MediumProber = std::function<platform::MediumProbe(const QByteArray& folder)>;

// Whether a ready drive, probed, holds the medium the details describe.
bool isSameMedium(const VolumeDetails& details, const platform::Drive& drive,
                  const platform::MediumProbe& probe);

// The first ready drive of the table that holds the medium, if any.
std::optional<platform::Drive> findConnectedMedium(const VolumeDetails& details,
                                                   const platform::DriveTable& drives,
                                                   const MediumProber& probe);

// The POSIX path a catalogued path ("D:\DOCS\MANUAL.TXT") stands for on a
// medium whose root is now the folder root, each name mapped back to its exact
// POSIX bytes. Nothing for a line that is not a drive path ("X:\...").
std::optional<QByteArray> posixPathOnMedium(const QByteArray& root, QStringView cataloguedPath);

// What the actions on hits need of each volume: its details and where its
// medium is now. Reads each volume's details and probes each drive once, so
// one instance serves one action or one command, not a whole session (media
// come and go).
class MediumLocator {
public:
    // The system's drive table, read afresh, and its prober.
    MediumLocator();
    MediumLocator(platform::DriveTable drives, MediumProber probe);

    // The details of a volume file, read once.
    const std::optional<VolumeDetails>& details(const QString& volumeFileName);
    // The drive that holds the volume's medium now; nothing when the volume
    // has no details or its medium is not connected.
    std::optional<platform::Drive> connectedDrive(const QString& volumeFileName);
    // The POSIX path of a catalogued path of the volume when its medium is
    // connected.
    std::optional<QByteArray> posixPath(const QString& volumeFileName, QStringView cataloguedPath);

private:
    platform::DriveTable drives_;
    MediumProber probe_;
    std::map<QString, std::optional<VolumeDetails>> details_;
    std::map<QString, std::optional<platform::Drive>> connected_;
};

}  // namespace kob::catalog
