#include "system_source.h"

#include <blkid/blkid.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <cstdlib>
#include <memory>
#include <vector>

#include "drives.h"

namespace kob::platform {

SystemSource::~SystemSource() = default;

std::optional<QByteArray> SystemSource::environment(const char* name) const {
    if (const char* value = std::getenv(name)) {
        return QByteArray(value);
    }
    return std::nullopt;
}

QString SystemSource::mountTablePath() const {
    return QStringLiteral("/proc/self/mountinfo");
}

std::optional<QString> SystemSource::filesystemLabel(const QByteArray& device) const {
    // libblkid answers from its cache where it may not read the device itself.
    const std::unique_ptr<char, decltype(&std::free)> label(
        blkid_get_tag_value(nullptr, "LABEL", device.constData()), &std::free);
    if (!label || *label == '\0') {
        return std::nullopt;
    }
    return QString::fromUtf8(label.get());
}

namespace {

std::optional<QString> blkidTag(const char* tag, const QByteArray& device) {
    const std::unique_ptr<char, decltype(&std::free)> value(
        blkid_get_tag_value(nullptr, tag, device.constData()), &std::free);
    if (!value || *value == '\0') {
        return std::nullopt;
    }
    return QString::fromUtf8(value.get());
}

}  // namespace

MediumProbe SystemSource::probeMedium(const QByteArray& folder) const {
    MediumProbe probe;
    struct statvfs space {};
    if (::statvfs(folder.constData(), &space) == 0) {
        probe.totalBytes = std::uint64_t{space.f_blocks} * space.f_frsize;
        probe.freeBytes = std::uint64_t{space.f_bavail} * space.f_frsize;
    }
    struct stat self {};
    if (::stat(folder.constData(), &self) != 0) {
        return probe;
    }
    // The mount of this filesystem; the one mounted at the folder itself when
    // the filesystem is mounted more than once.
    std::error_code error;
    const std::vector<MountEntry> mounts = readMountTable(mountTablePath(), error);
    const MountEntry* mount = nullptr;
    for (const MountEntry& entry : mounts) {
        if (entry.device != self.st_dev) {
            continue;
        }
        if (mount == nullptr || entry.mountPoint == folder) {
            mount = &entry;
        }
    }
    if (mount == nullptr) {
        return probe;
    }
    probe.fsType = mount->fsType;
    // A filesystem's UUID names the medium only at its mount point: folders
    // inside one filesystem (as KOB_DELV_DRIVES may give) would all share it
    // and each pass for the others.
    if (mount->source.startsWith("/dev/")) {
        if (mount->mountPoint == folder) {
            probe.uuid = blkidTag("UUID", mount->source).value_or(QString());
        }
        if (const auto type = blkidTag("TYPE", mount->source)) {
            probe.fsType = *type;
        }
    }
    return probe;
}

QStringList SystemSource::opticalDevices() const {
    QStringList devices;
    const QDir dev(QStringLiteral("/dev"));
    const QStringList names =
        dev.entryList({QStringLiteral("sr[0-9]*")}, QDir::System | QDir::Files, QDir::Name);
    for (const QString& name : names) {
        devices << dev.filePath(name);
    }
    return devices;
}

QByteArray SystemSource::workingDirectory() const {
    const std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    return cwd ? QByteArray(cwd.get()) : QByteArray();
}

QByteArray SystemSource::executablePath() const {
    char buffer[4096];
    const ssize_t size = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    return size > 0 ? QByteArray(buffer, size) : QByteArray();
}

}  // namespace kob::platform
