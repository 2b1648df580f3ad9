#pragma once
// The catalogue search's plain reference, written straight from the
// definition of a hit (browser/search_engine.h): strict UTF-8 or else
// Windows-1252, lines split at line feeds and cut at their first carriage
// return, each decoded, case folded and searched whole. Slow and obvious, for
// the engine's tests and its fuzz target to compare against.

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QStringView>
#include <vector>

#include "platform/codepage.h"

namespace kob::testing {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
inline bool isStrictUtf8(QByteArrayView bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const unsigned lead = b[i];
        int length = 0;
        char32_t c = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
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

inline QString decodeLine(QByteArrayView line, bool utf8) {
    if (!utf8) {
        return kob::platform::decodeWindows1252(line);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(line);
}

// Lines split at line feeds, each up to its first carriage return.
inline std::vector<QByteArrayView> referenceLines(QByteArrayView volume) {
    std::vector<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < volume.size()) {
        qsizetype lineFeed = volume.indexOf('\n', start);
        if (lineFeed < 0) {
            lineFeed = volume.size();
        }
        const QByteArrayView piece = volume.sliced(start, lineFeed - start);
        const qsizetype carriageReturn = piece.indexOf('\r');
        lines.push_back(carriageReturn < 0 ? piece : piece.first(carriageReturn));
        start = lineFeed + 1;
    }
    return lines;
}

inline bool referenceHolds(const QString& line, QStringView text) {
    return !line.isEmpty() && line.toCaseFolded().contains(text.toString().toCaseFolded());
}

inline QString lessFirstCharacter(const QString& line) {
    const qsizetype first =
        line.size() > 1 && line[0].isHighSurrogate() && line[1].isLowSurrogate() ? 2 : 1;
    return line.mid(first);
}

// A volume's lines decoded and folded once, for searching it with many texts.
class Reference {
public:
    explicit Reference(QByteArrayView volume) {
        const bool utf8 = isStrictUtf8(volume);
        for (const QByteArrayView bytes : referenceLines(volume)) {
            lines_ << decodeLine(bytes, utf8);
            folded_ << lines_.back().toCaseFolded();
        }
    }

    QStringList hits(QStringView text) const {
        const QString folded = text.toString().toCaseFolded();
        QStringList hits;
        for (qsizetype i = 0; i < lines_.size(); ++i) {
            if (!lines_[i].isEmpty() && folded_[i].contains(folded)) {
                hits << lessFirstCharacter(lines_[i]);
            }
        }
        return hits;
    }

private:
    QStringList lines_;
    QStringList folded_;
};

inline QStringList referenceHits(QByteArrayView volume, QStringView text) {
    return Reference(volume).hits(text);
}

}  // namespace kob::testing
