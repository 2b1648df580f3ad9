#pragma once
// The save dialog's answer and what the save sequence makes of it.
//
// PendingVolumePath is the new volume file's path relative to the catalogue
// home: "Volumes\", the title as typed, then ".kobd" for a protected volume
// or ".kobt" for an open one; empty when the dialog was cancelled. It keeps
// its value between two uses of the dialog. The save dialog writes it only
// through choosePendingVolume() and cancelPendingVolume(); the save sequence
// reads it only through pendingVolume().

#include <QChar>
#include <QString>
#include <QStringView>
#include <optional>

#include "catalog/volumes.h"

namespace kob::indexing {

extern QString PendingVolumePath;

// The dialog's OK with a title: the volume of that title and kind (an empty
// title leaves no volume pending).
void choosePendingVolume(QStringView title, bool passwordProtected);
// The dialog's Cancel.
void cancelPendingVolume();

struct VolumeTarget {
    QString title;
    catalog::VolumeKind kind = catalog::VolumeKind::Open;
    QString filePath;  // the volume file in the catalogue folder
};

struct PendingVolume {
    enum class State {
        Cancelled,  // nothing is pending
        Refused,    // the path names no volume of the catalogue folder
        Chosen
    };
    State state = State::Cancelled;
    VolumeTarget target;  // when Chosen
};

// What PendingVolumePath names now.
[[nodiscard]] PendingVolume pendingVolume();

// The PendingVolumePath for a title.
[[nodiscard]] QString pendingVolumePathFor(QStringView title, bool passwordProtected);

// The volume a PendingVolumePath names: protected when its last character is
// "d" in either case. Nothing when it names no volume of the catalogue
// folder, above all when the title is not one a volume may have (a pasted
// title that would reach outside the folder or act as a pattern).
[[nodiscard]] std::optional<VolumeTarget> volumeTargetOf(QStringView pendingVolumePath);

// Keys the title field refuses when they are typed: those of the characters
// a title may not hold that a keyboard types. Pasting is not filtered.
[[nodiscard]] bool isRefusedTitleKey(QChar key);

}  // namespace kob::indexing
