#pragma once
// Strict UTF-8 decoding one character at a time, and a fast validity check.
// Internal to the platform layer, but for the one-character decoding, which
// the command-line tool uses to filter what it writes to a terminal.

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>

#include "platform_export.h"

namespace kob::platform {

struct Utf8Step {
    char32_t codePoint = 0;
    int length = 0;  // 0: the first byte does not start a valid sequence
};

// Decodes the sequence at the start of bytes (size > 0). Overlong forms,
// surrogates and code points above U+10FFFF are invalid.
KOB_PLATFORM_EXPORT Utf8Step decodeUtf8Step(const unsigned char* bytes, qsizetype size);

void appendUtf8(QByteArray& out, char32_t codePoint);

bool isValidUtf8(QByteArrayView bytes);

}  // namespace kob::platform
