#include "system_source.h"

#include <blkid/blkid.h>
#include <unistd.h>

#include <QDir>
#include <cstdlib>
#include <memory>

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
