#include "hit_origin.h"

#include "platform/codepage.h"

namespace kob::browser {

namespace {

QString decoded(QByteArrayView bytes, VolumeEncoding encoding) {
    if (encoding == VolumeEncoding::Utf8) {
        return QString::fromUtf8(bytes);
    }
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        text.append(platform::windows1252Char(static_cast<unsigned char>(byte)));
    }
    return text;
}

}  // namespace

QString hitLineText(QByteArrayView volume, HitSpan hit, VolumeEncoding encoding) {
    return decoded(volume.sliced(hit.start, hit.length), encoding);
}

QString hitLineFirstCharacter(QByteArrayView volume, HitSpan hit, VolumeEncoding encoding) {
    // The character ends where the hit starts and begins just after the line
    // feed before it; a UTF-8 character has at most four bytes.
    qsizetype start = hit.start;
    while (start > 0 && volume[start - 1] != '\n' && hit.start - start < 4) {
        --start;
    }
    return decoded(volume.sliced(start, hit.start - start), encoding);
}

QChar hitLineFirstUnit(QByteArrayView volume, HitSpan hit, VolumeEncoding encoding) {
    const qsizetype at = hit.start - 1;
    // One ASCII byte right after a line feed (or the start) is the character
    // in either encoding.
    if (at >= 0 && static_cast<unsigned char>(volume[at]) < 0x80 && volume[at] != '\n' &&
        (at == 0 || volume[at - 1] == '\n')) {
        return QChar(static_cast<char16_t>(volume[at]));
    }
    const QString first = hitLineFirstCharacter(volume, hit, encoding);
    return first.size() == 1 ? first[0] : QChar(u'\uFFFD');
}

}  // namespace kob::browser
