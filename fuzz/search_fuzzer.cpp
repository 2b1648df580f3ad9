// Volume bytes through the catalogue search, against a plain reference search
// written straight from the definition of a hit (search_engine.h): any input
// on which the two disagree is a finding.
//
// Input: one byte for the batch size, up to 8 bytes of search text (UTF-8 up
// to the first line feed), then the volume's bytes.

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "browser/search_engine.h"
#include "platform/codepage.h"

namespace {

using kob::browser::HitSpan;
using kob::browser::SearchText;
using kob::browser::VolumeEncoding;
using kob::browser::VolumeScan;

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isUtf8(QByteArrayView bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const unsigned lead = b[i];
        int length = 0;
        char32_t c = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > size) {
            return false;
        }
        for (int k = 1; k < length; ++k) {
            if ((b[i + k] & 0xC0) != 0x80) {
                return false;
            }
            c = c << 6 | (b[i + k] & 0x3Fu);
        }
        const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

QString decodeLine(QByteArrayView line, bool utf8) {
    if (!utf8) {
        return kob::platform::decodeWindows1252(line);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(line);
}

// Every line (split at line feeds, each up to its first carriage return) that
// is not empty and holds the folded text, less its first character.
QStringList referenceHits(QByteArrayView volume, const QString& text) {
    const bool utf8 = isUtf8(volume);
    const QString folded = text.toCaseFolded();
    QStringList hits;
    qsizetype start = 0;
    while (start < volume.size()) {
        qsizetype lineFeed = volume.indexOf('\n', start);
        if (lineFeed < 0) {
            lineFeed = volume.size();
        }
        QByteArrayView bytes = volume.sliced(start, lineFeed - start);
        if (const qsizetype carriageReturn = bytes.indexOf('\r'); carriageReturn >= 0) {
            bytes = bytes.first(carriageReturn);
        }
        const QString line = decodeLine(bytes, utf8);
        if (!line.isEmpty() && line.toCaseFolded().contains(folded)) {
            const qsizetype first =
                line.size() > 1 && line[0].isHighSurrogate() && line[1].isLowSurrogate() ? 2 : 1;
            hits << line.mid(first);
        }
        start = lineFeed + 1;
    }
    return hits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const int batch = 1 + data[0] % 7;
    const QByteArrayView rest(data + 1, static_cast<qsizetype>(size - 1));
    qsizetype textEnd = rest.indexOf('\n');
    if (textEnd < 0 || textEnd > 8) {
        textEnd = std::min<qsizetype>(rest.size(), 8);
    }
    const QString text = QString::fromUtf8(rest.first(textEnd));
    const QByteArrayView volume = rest.sliced(std::min(rest.size(), textEnd + 1));

    VolumeScan scan(volume);
    const SearchText search(text);
    std::vector<HitSpan> spans;
    QStringList found;
    for (;;) {
        spans.clear();
        const int got = scan.next(search, batch, spans);
        for (const HitSpan& span : spans) {
            found << scan.hitText(span);
        }
        if (got < batch) {
            break;
        }
    }
    const bool utf8 = scan.encoding() == VolumeEncoding::Utf8;
    if (utf8 != isUtf8(volume)) {
        std::fprintf(stderr, "encoding differs from the reference\n");
        std::abort();
    }
    const QStringList expected = referenceHits(volume, text);
    if (found != expected) {
        std::fprintf(stderr, "the search found %lld hits, the reference %lld\n",
                     static_cast<long long>(found.size()), static_cast<long long>(expected.size()));
        std::abort();
    }
    return 0;
}
