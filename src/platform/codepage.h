#pragma once
// The system's 8-bit text: its ANSI code page is UTF-8. Files of the system
// (volumes, settings) are written in UTF-8 without a byte-order mark; a file
// that is not valid UTF-8 was written on an older system and reads as
// Windows-1252.

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

#include "platform_export.h"

namespace kob::platform {

// UTF-8 when the bytes are valid UTF-8, else Windows-1252.
KOB_PLATFORM_EXPORT QString decodeSystemText(QByteArrayView bytes);
// UTF-8, no byte-order mark.
KOB_PLATFORM_EXPORT QByteArray encodeSystemText(QStringView text);

KOB_PLATFORM_EXPORT bool isValidUtf8Text(QByteArrayView bytes);

// The ways isValidUtf8Text can check, plainest first; it takes the last one
// the processor can run. Each can be called directly, so tests cover them all.
enum class Utf8Check { Plain, Avx2, Avx512 };
KOB_PLATFORM_EXPORT bool canCheckUtf8With(Utf8Check check);
KOB_PLATFORM_EXPORT bool isValidUtf8TextWith(Utf8Check check, QByteArrayView bytes);

// Windows-1252, byte by byte. The five bytes the code page leaves undefined
// map to the C1 control characters of the same value, so every byte has a
// character and every such character its byte again.
KOB_PLATFORM_EXPORT QString decodeWindows1252(QByteArrayView bytes);
KOB_PLATFORM_EXPORT QChar windows1252Char(unsigned char code);
// The Windows-1252 code of a character, or -1 when the code page has none.
KOB_PLATFORM_EXPORT int windows1252Code(QChar c);

}  // namespace kob::platform
