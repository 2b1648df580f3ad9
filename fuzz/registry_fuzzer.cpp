// The registry reader: any text either gives a registry or is refused with a
// message, and a registry read back from its own text is the same registry.

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/com/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView text(data, static_cast<qsizetype>(size));
    kob::com::Registry registry;
    if (kob::com::Registry::fromText(text, QStringLiteral("fuzz"), registry).failed()) {
        return 0;
    }
    kob::com::Registry again;
    if (kob::com::Registry::fromText(registry.toText(), QStringLiteral("again"), again).failed() ||
        !(again == registry)) {
        std::fprintf(stderr, "a registry does not read back from its own text\n");
        std::abort();
    }
    return 0;
}
