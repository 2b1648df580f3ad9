/*
 * Turns the save dialog's answer into a volume and back. The dialog's OK and Cancel write the
 * global path through choosePendingVolume and cancelPendingVolume. pendingVolume then parses it
 * with volumeTargetOf into Cancelled, Refused or Chosen. The parse strips the folder prefix and
 * the extension and checks the title with the catalogue's own rule.
 */
#include "indexing/pending_volume.h"

namespace kob::indexing {

QString PendingVolumePath;

namespace {
constexpr QStringView kFolderPrefix = u"Volumes\\";
// Both extensions are five characters, so one right() and one chopped() serve either kind.
constexpr qsizetype kExtensionLength = 5;  // ".kobt", ".kobd"
}  // namespace

QString pendingVolumePathFor(QStringView title, bool passwordProtected) {
    return kFolderPrefix + title +
           (passwordProtected ? catalog::kProtectedVolumeExtension : catalog::kOpenVolumeExtension);
}

std::optional<VolumeTarget> volumeTargetOf(QStringView pendingVolumePath) {
    // The size test keeps chopped() within the string: "Volumes\a.kobt" is 14 characters, 8 of
    // prefix and 5 of extension, leaving the title "a".
    if (!pendingVolumePath.startsWith(kFolderPrefix) ||
        pendingVolumePath.size() < kFolderPrefix.size() + kExtensionLength) {
        return std::nullopt;
    }
    const QStringView extension = pendingVolumePath.right(kExtensionLength);
    VolumeTarget target;
    // Case is ignored, so ".KOBD" reads as a protected volume.
    if (extension.compare(catalog::kOpenVolumeExtension, Qt::CaseInsensitive) == 0) {
        target.kind = catalog::VolumeKind::Open;
    } else if (extension.compare(catalog::kProtectedVolumeExtension, Qt::CaseInsensitive) == 0) {
        target.kind = catalog::VolumeKind::Protected;
    } else {
        return std::nullopt;
    }
    target.title = pendingVolumePath.mid(kFolderPrefix.size()).chopped(kExtensionLength).toString();
    if (!catalog::isValidVolumeTitle(target.title)) {
        return std::nullopt;
    }
    target.filePath = catalog::volumeFilePath(target.title, target.kind);
    return target;
}

void choosePendingVolume(QStringView title, bool passwordProtected) {
    // An empty title clears the path, the same as a Cancel.
    PendingVolumePath =
        title.isEmpty() ? QString() : pendingVolumePathFor(title, passwordProtected);
}

void cancelPendingVolume() {
    PendingVolumePath.clear();
}

PendingVolume pendingVolume() {
    if (PendingVolumePath.isEmpty()) {
        return {};
    }
    std::optional<VolumeTarget> target = volumeTargetOf(PendingVolumePath);
    if (!target) {
        // A path that is set but fails to parse is Refused, not Cancelled, so the caller can tell
        // it apart from a cancel.
        return {PendingVolume::State::Refused, {}};
    }
    return {PendingVolume::State::Chosen, std::move(*target)};
}

bool isRefusedTitleKey(QChar key) {
    // Tab, newline and carriage return are in the set along with the printable characters.
    return QStringView(u"*/:?<>|\"\\\t\n\r").contains(key);
}

}  // namespace kob::indexing
