// The name mapping round trip: every POSIX name maps to a Windows name that
// holds no separator or line break and maps back to exactly the same bytes,
// so a file is always opened under the name it was listed with.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/name_mapping.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray name(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString windows = kob::platform::windowsNameFromPosix(name);
    if (windows.contains(u'\\') || windows.contains(u'\n') || windows.contains(u'\r')) {
        std::fprintf(stderr, "a Windows name holds a separator or a line break\n");
        std::abort();
    }
    if (kob::platform::posixNameFromWindows(windows) != name) {
        std::fprintf(stderr, "the name does not map back to its own bytes\n");
        std::abort();
    }
    // Any text, mapped to POSIX bytes and back, must not crash either.
    (void)kob::platform::windowsNameFromPosix(
        kob::platform::posixNameFromWindows(QString::fromUtf8(name)));
    return 0;
}
