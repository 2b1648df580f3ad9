#pragma once
// The save dialog's answer and what the save sequence makes of it.
//
// PendingVolumePath is the new volume file's path relative to the catalogue
// home: "Volumes\", the title as typed, then ".kobd" for a protected volume
// or ".kobt" for an open one; empty when the dialog was cancelled. Only the
// save dialog writes it; it keeps its value between two uses of the dialog.

#include <QChar>
#include <QString>
#include <QStringView>
#include <optional>

#include "catalog/volumes.h"

namespace kob::indexing {

extern QString PendingVolumePath;

// The PendingVolumePath for a title.
QString pendingVolumePathFor(QStringView title, bool passwordProtected);

struct VolumeTarget {
    QString title;
    catalog::VolumeKind kind = catalog::VolumeKind::Open;
};

// The volume a PendingVolumePath names: protected when its last character is
// "d" in either case. Nothing when it names no volume of the catalogue
// folder, above all when the title is not one a volume may have (a pasted
// title that would reach outside the folder or act as a pattern).
std::optional<VolumeTarget> volumeTargetOf(QStringView pendingVolumePath);

// Keys the title field refuses when they are typed: those of the characters
// a title may not hold that a keyboard types. Pasting is not filtered.
bool isRefusedTitleKey(QChar key);

}  // namespace kob::indexing
