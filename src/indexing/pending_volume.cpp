#include "indexing/pending_volume.h"

namespace kob::indexing {

QString PendingVolumePath;

namespace {
constexpr QStringView kFolderPrefix = u"Volumes\\";
constexpr qsizetype kExtensionLength = 5;  // ".kobt", ".kobd"
}  // namespace

QString pendingVolumePathFor(QStringView title, bool passwordProtected) {
    return kFolderPrefix + title +
           (passwordProtected ? catalog::kProtectedVolumeExtension : catalog::kOpenVolumeExtension);
}

std::optional<VolumeTarget> volumeTargetOf(QStringView pendingVolumePath) {
    if (!pendingVolumePath.startsWith(kFolderPrefix) ||
        pendingVolumePath.size() < kFolderPrefix.size() + kExtensionLength) {
        return std::nullopt;
    }
    const QStringView extension = pendingVolumePath.right(kExtensionLength);
    VolumeTarget target;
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
    return target;
}

bool isRefusedTitleKey(QChar key) {
    return QStringView(u"*/:?<>|\"\\\t\n\r").contains(key);
}

}  // namespace kob::indexing
