// The type-library reader: any bytes either give a library or are refused,
// and a library read back from its own serialised form is the same library.

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/com/type_library.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    QString error;
    const auto library = kob::com::TypeLibrary::fromBytes(bytes, &error);
    if (!library) {
        return 0;
    }
    const auto again = kob::com::TypeLibrary::fromBytes(library->toBytes());
    if (!again || !(*again == *library)) {
        std::fprintf(stderr, "a library does not read back from its own bytes\n");
        std::abort();
    }
    return 0;
}
