/*
 * Converts between bytes and text with Windows-1252 as the fallback. windows1252Char maps one
 * byte, using a table for 0x80 to 0x9F and Latin-1 for every other byte. windows1252Code inverts
 * that mapping. System text is decoded as UTF-8 when valid, and is always encoded as UTF-8.
 */
#include "codepage.h"

#include <array>

#include "utf8.h"

namespace kob::platform {
namespace {

// Bytes 0x80 to 0x9F; every other byte is the Latin-1 character of its value.
constexpr std::array<char16_t, 32> kHighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

QChar windows1252Char(unsigned char code) {
    if (code >= 0x80 && code <= 0x9F) {
        return QChar(kHighControlRange[code - 0x80u]);
    }
    return QChar(static_cast<char16_t>(code));
}

int windows1252Code(QChar c) {
    const char16_t u = c.unicode();
    // ASCII and 0xA0 to 0xFF map to themselves, so U+00E9 gives 0xE9. Anything else is searched
    // for in the table, and the result is -1 when it is absent.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
        return u;
    }
    for (std::size_t i = 0; i < kHighControlRange.size(); ++i) {
        if (kHighControlRange[i] == u) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

QString decodeWindows1252(QByteArrayView bytes) {
    // One character per byte, so the uninitialized buffer is filled completely.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* target = out.data();
    for (const char byte : bytes) {
        *target++ = windows1252Char(static_cast<unsigned char>(byte));
    }
    return out;
}

bool isValidUtf8Text(QByteArrayView bytes) {
    return isValidUtf8(bytes);
}

QString decodeSystemText(QByteArrayView bytes) {
    // Bytes that are not valid UTF-8 are read as Windows-1252 instead.
    return isValidUtf8(bytes) ? QString::fromUtf8(bytes) : decodeWindows1252(bytes);
}

QByteArray encodeSystemText(QStringView text) {
    return text.toUtf8();
}

}  // namespace kob::platform
