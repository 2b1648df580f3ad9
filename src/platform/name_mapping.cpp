#include "name_mapping.h"

#include <QList>

#include "utf8.h"

namespace kob::platform {
namespace {

constexpr char32_t kMappedBase = 0xF000;

bool needsMapping(char32_t c) {
    switch (c) {
        case U'\\':
        case U':':
        case U'*':
        case U'?':
        case U'"':
        case U'<':
        case U'>':
        case U'|':
            return true;
        default:
            return c >= 1 && c <= 31;
    }
}

// The characters the reverse mapping turns into single bytes.
bool isMappedCharacter(char32_t c) {
    return c > kMappedBase && c <= kMappedBase + 0xFF;
}

void appendCodePoint(QString& out, char32_t c) {
    if (QChar::requiresSurrogates(c)) {
        out.append(QChar(QChar::highSurrogate(c)));
        out.append(QChar(QChar::lowSurrogate(c)));
    } else {
        out.append(QChar(static_cast<char16_t>(c)));
    }
}

}  // namespace

QString windowsNameFromPosix(QByteArrayView posixName) {
    QString out;
    out.reserve(posixName.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(posixName.data());
    const qsizetype size = posixName.size();
    qsizetype at = 0;
    while (at < size) {
        const Utf8Step step = decodeUtf8Step(bytes + at, size - at);
        if (step.length == 0) {
            // A byte outside valid UTF-8 (always 0x80 or above).
            appendCodePoint(out, kMappedBase + bytes[at]);
            ++at;
            continue;
        }
        if (isMappedCharacter(step.codePoint)) {
            // Already one of the mapping's own characters: shown byte by byte,
            // each byte as a mapped one, so the reverse mapping gives back
            // exactly these bytes and not the character it stands for.
            for (qsizetype byte = 0; byte < step.length; ++byte) {
                appendCodePoint(out, kMappedBase + bytes[at + byte]);
            }
        } else {
            appendCodePoint(
                out, needsMapping(step.codePoint) ? kMappedBase + step.codePoint : step.codePoint);
        }
        at += step.length;
    }
    return out;
}

QByteArray posixNameFromWindows(QStringView windowsName) {
    QByteArray out;
    out.reserve(windowsName.size());
    const QList<uint> codePoints = windowsName.toUcs4();
    for (const uint c : codePoints) {
        if (isMappedCharacter(c)) {
            const char32_t code = c - kMappedBase;
            if (code >= 0x80) {
                out.append(static_cast<char>(code));
                continue;
            }
            if (needsMapping(code)) {
                out.append(static_cast<char>(code));
                continue;
            }
        }
        appendUtf8(out, c);
    }
    return out;
}

}  // namespace kob::platform
