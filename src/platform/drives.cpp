#include "drives.h"

#include <libmount/libmount.h>

#include <QFile>
#include <QLatin1StringView>
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>

#include "file_backend.h"
#include "name_mapping.h"
#include "system_source.h"

namespace kob::platform {
namespace {

constexpr char16_t kFirstLetter = u'C';
constexpr char16_t kLastLetter = u'Z';
constexpr std::size_t kMaxDrives = kLastLetter - kFirstLetter + 1;

struct TableDeleter {
    void operator()(libmnt_table* table) const { mnt_unref_table(table); }
};
struct IteratorDeleter {
    void operator()(libmnt_iter* iterator) const { mnt_free_iter(iterator); }
};
using TablePtr = std::unique_ptr<libmnt_table, TableDeleter>;
using IteratorPtr = std::unique_ptr<libmnt_iter, IteratorDeleter>;

// libmount hands out null for fields a line does not have.
QByteArray bytesOf(const char* text) {
    return text != nullptr ? QByteArray(text) : QByteArray();
}

bool hasOption(const char* options, const char* name) {
    if (options == nullptr) {
        return false;
    }
    char* value = nullptr;
    std::size_t valueSize = 0;
    return mnt_optstr_get_option(options, name, &value, &valueSize) == 0;
}

// Filesystems that hold no files of the user's: kernel interfaces and memory.
// Listed by name so the answer does not depend on the libmount version.
constexpr std::array kNotDriveTypes = {
    QLatin1StringView("autofs"),    QLatin1StringView("binfmt_misc"),
    QLatin1StringView("bpf"),       QLatin1StringView("cgroup"),
    QLatin1StringView("cgroup2"),   QLatin1StringView("configfs"),
    QLatin1StringView("debugfs"),   QLatin1StringView("devpts"),
    QLatin1StringView("devtmpfs"),  QLatin1StringView("fusectl"),
    QLatin1StringView("hugetlbfs"), QLatin1StringView("mqueue"),
    QLatin1StringView("proc"),      QLatin1StringView("pstore"),
    QLatin1StringView("ramfs"),     QLatin1StringView("securityfs"),
    QLatin1StringView("sysfs"),     QLatin1StringView("tmpfs"),
    QLatin1StringView("tracefs"),
};

bool isDriveFilesystem(const MountEntry& entry) {
    const QString& type = entry.fsType;
    if (std::find(kNotDriveTypes.begin(), kNotDriveTypes.end(), type) != kNotDriveTypes.end()) {
        return false;
    }
    const QByteArray typeName = type.toUtf8();
    // Network filesystems (nfs, cifs, sshfs, 9p, ...) hold real files.
    if (mnt_fstype_is_netfs(typeName.constData()) != 0) {
        return true;
    }
    // libmount counts the shared folders of virtual machines as pseudo
    // filesystems, but they hold the user's files like a network share.
    if (type == u"virtiofs" || type == u"vboxsf") {
        return true;
    }
    // The rest of libmount's pseudo filesystems: nsfs, efivarfs, overlay (away
    // from "/" these are container layers), gvfs, ...
    if (mnt_fstype_is_pseudofs(typeName.constData()) != 0) {
        return false;
    }
    // Read-only images of packages (snaps), mounted by the kernel or by FUSE.
    if (entry.readOnly && (type == u"squashfs" || type == u"fuse.squashfuse")) {
        return false;
    }
    return true;
}

bool isAtOrBelow(const QByteArray& path, QByteArrayView folder) {
    return path == folder ||
           (path.startsWith(folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

// The kernel's and the session's own folders; removable media that udisks
// mounts under /run/media are the user's.
bool isInSystemFolder(const QByteArray& mountPoint) {
    if (isAtOrBelow(mountPoint, "/run/media")) {
        return false;
    }
    return isAtOrBelow(mountPoint, "/proc") || isAtOrBelow(mountPoint, "/sys") ||
           isAtOrBelow(mountPoint, "/dev") || isAtOrBelow(mountPoint, "/run");
}

QString lastName(const QByteArray& path) {
    return windowsNameFromPosix(QByteArrayView(path).sliced(path.lastIndexOf('/') + 1));
}

QString probedLabel(const DriveProbes& probes, const MountEntry& entry) {
    if (!probes.label) {
        return {};
    }
    return probes.label(entry).value_or(QString());
}

QChar letterAt(std::size_t index) {
    return QChar(static_cast<char16_t>(kFirstLetter + static_cast<char16_t>(index)));
}

}  // namespace

std::vector<MountEntry> readMountTable(const QString& mountInfoPath, std::error_code& error) {
    error.clear();
    const TablePtr table(mnt_new_table());
    const IteratorPtr iterator(mnt_new_iter(MNT_ITER_FORWARD));
    if (!table || !iterator) {
        error = std::make_error_code(std::errc::not_enough_memory);
        return {};
    }
    // libmount skips lines it cannot parse, so one odd line does not cost the
    // whole table; only a file that cannot be read is an error.
    const QByteArray path = QFile::encodeName(mountInfoPath);
    if (const int rc = mnt_table_parse_file(table.get(), path.constData()); rc < 0) {
        error = std::error_code(-rc, std::generic_category());
        return {};
    }

    std::vector<MountEntry> entries;
    libmnt_fs* fs = nullptr;
    int rc = 0;
    while ((rc = mnt_table_next_fs(table.get(), iterator.get(), &fs)) == 0) {
        MountEntry entry;
        entry.id = mnt_fs_get_id(fs);
        entry.parentId = mnt_fs_get_parent_id(fs);
        // libmount has already turned the kernel's octal escapes ("\040") back
        // into the bytes they stand for.
        entry.mountPoint = bytesOf(mnt_fs_get_target(fs));
        entry.root = bytesOf(mnt_fs_get_root(fs));
        entry.fsType = QString::fromUtf8(bytesOf(mnt_fs_get_fstype(fs)));
        entry.source = bytesOf(mnt_fs_get_source(fs));
        entry.device = mnt_fs_get_devno(fs);
        // Read-only either for this mount or for the whole filesystem.
        entry.readOnly = hasOption(mnt_fs_get_vfs_options(fs), "ro") ||
                         hasOption(mnt_fs_get_fs_options(fs), "ro");
        entries.push_back(std::move(entry));
    }
    if (rc < 0) {
        error = std::error_code(-rc, std::generic_category());
        return {};
    }
    return entries;
}

DriveTable drivesFromMounts(const std::vector<MountEntry>& mounts, const DriveProbes& probes) {
    // What is visible at a mount point is the entry on top, which the kernel
    // lists after the ones it hides. The map also puts the mount points in
    // byte order, the order the letters follow.
    std::map<QByteArray, const MountEntry*> visible;
    for (const MountEntry& entry : mounts) {
        if (!entry.mountPoint.isEmpty()) {
            visible[entry.mountPoint] = &entry;
        }
    }

    DriveTable drives;
    // Filesystems that already have a letter. A filesystem is known by its
    // device number alone: a second mount of it, and a bind mount of one of
    // its folders, show files the first drive already reaches, so neither
    // becomes a drive of its own. Device 0 means "not known" and matches none.
    std::set<dev_t> lettered;

    // C: is whatever is mounted at "/" (overlay in a container, ...); the
    // process always has a root folder, so C: is there even when the table
    // lists none.
    Drive system{kFirstLetter, QByteArrayLiteral("/"), {}, true};
    if (const auto root = visible.find(QByteArrayLiteral("/")); root != visible.end()) {
        system.label = probedLabel(probes, *root->second);
        if (root->second->device != 0) {
            lettered.insert(root->second->device);
        }
        visible.erase(root);
    }
    drives.push_back(std::move(system));

    for (const auto& [mountPoint, entry] : visible) {
        if (drives.size() == kMaxDrives) {
            break;
        }
        if (!isDriveFilesystem(*entry) || isInSystemFolder(mountPoint)) {
            continue;
        }
        if (entry->device != 0 && lettered.contains(entry->device)) {
            continue;
        }
        // A root the user may not list (a root-only /boot/efi) would only
        // fail every scan. It claims no device, so a readable mount of the
        // same filesystem elsewhere still becomes the drive.
        if (probes.canEnter && !probes.canEnter(mountPoint)) {
            continue;
        }
        if (entry->device != 0) {
            lettered.insert(entry->device);
        }
        QString label = probedLabel(probes, *entry);
        if (label.isEmpty()) {
            label = lastName(mountPoint);
        }
        drives.push_back(Drive{letterAt(drives.size()), mountPoint, std::move(label), true});
    }

    // An optical drive whose device no mount comes from has no disc in it (or
    // one nobody mounted): the drive is there, but not ready.
    for (const QString& device : probes.opticalDevices) {
        if (drives.size() == kMaxDrives) {
            break;
        }
        const QByteArray path = device.toUtf8();
        const bool mounted = std::any_of(mounts.begin(), mounts.end(),
                                         [&](const MountEntry& m) { return m.source == path; });
        if (!mounted) {
            drives.push_back(Drive{letterAt(drives.size()), path, {}, false});
        }
    }
    return drives;
}

DriveTable drivesFromOverride(QStringView value, const FolderResolver& resolveFolder) {
    // Keyed by letter: the table comes out in letter order, and the first
    // entry for a letter keeps it.
    std::map<char16_t, Drive> byLetter;
    for (const QStringView rawEntry : value.split(u';')) {
        const QStringView entry = rawEntry.trimmed();
        if (entry.size() < 3 || entry[1] != u'=') {
            continue;
        }
        const char16_t letter = entry[0].toUpper().unicode();
        if (letter < kFirstLetter || letter > kLastLetter) {
            continue;
        }
        QStringView path = entry.mid(2);
        QStringView label;
        // The label follows the last '|': a POSIX folder name may hold '|',
        // a volume label may not.
        if (const qsizetype bar = path.lastIndexOf(u'|'); bar >= 0) {
            label = path.mid(bar + 1);
            path = path.left(bar);
        }
        // Only absolute folders: a relative one would move with the working
        // directory.
        if (!path.startsWith(u'/')) {
            continue;
        }
        while (path.size() > 1 && path.endsWith(u'/')) {
            path.chop(1);
        }
        if (byLetter.contains(letter)) {
            continue;
        }
        QByteArray root = path.toUtf8();
        const std::optional<QByteArray> folder =
            resolveFolder ? resolveFolder(root) : std::optional<QByteArray>();
        const bool ready = folder.has_value();
        byLetter.emplace(letter, Drive{QChar(letter), ready ? *folder : std::move(root),
                                       label.toString(), ready});
    }

    DriveTable drives;
    drives.reserve(byLetter.size());
    for (auto& [letter, drive] : byLetter) {
        drives.push_back(std::move(drive));
    }
    return drives;
}

DriveTable readDriveTable(const SystemSource& source, const FileBackend& files) {
    // Set but empty counts as not set, so "KOB_DELV_DRIVES=" in a shell
    // falls back to the mount table instead of leaving no drives at all.
    if (const auto drivesVariable = source.environment("KOB_DELV_DRIVES");
        drivesVariable && !drivesVariable->trimmed().isEmpty()) {
        // A drive root must be the folder itself: a symbolic link is a file
        // to everything that walks the drive, so a link named here is
        // followed once, now, and the drive is the folder it leads to.
        return drivesFromOverride(QString::fromUtf8(*drivesVariable),
                                  [&files](const QByteArray& path) -> std::optional<QByteArray> {
                                      NodeStatus status;
                                      if (files.status(path, status)) {
                                          return std::nullopt;
                                      }
                                      if (status.type == NodeType::Folder) {
                                          return path;
                                      }
                                      QByteArray target;
                                      if (!status.isSymlink || files.resolvePath(path, target) ||
                                          files.status(target, status) ||
                                          status.type != NodeType::Folder) {
                                          return std::nullopt;
                                      }
                                      return target;
                                  });
    }

    // Without a readable mount table the drives still get C: (and the optical
    // drives), so paths keep working.
    std::error_code error;
    const std::vector<MountEntry> mounts = readMountTable(source.mountTablePath(), error);

    DriveProbes probes;
    probes.label = [&source](const MountEntry& entry) -> std::optional<QString> {
        // Only block devices carry a label blkid can read; asking about
        // "server:/export" or "tmpfs" would only cost a lookup.
        if (!entry.source.startsWith("/dev/")) {
            return std::nullopt;
        }
        return source.filesystemLabel(entry.source);
    };
    probes.canEnter = [&files](const QByteArray& folder) { return files.canEnterFolder(folder); };
    probes.opticalDevices = source.opticalDevices();
    return drivesFromMounts(mounts, probes);
}

}  // namespace kob::platform
