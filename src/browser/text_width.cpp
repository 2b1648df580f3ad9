#include "text_width.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace kob::browser {
namespace {

// Kerning and ligatures change a line's width by far less than this share of
// it (a few per cent in text fonts); the slack keeps the bound safe.
constexpr double kLayoutSlack = 0.15;
constexpr double kLayoutSlackPixels = 4;
// How far the part of a line that is drawn reaches beyond the visible edges,
// for the estimate's error over the part.
constexpr double kPartMarginPixels = 64;

bool isContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The code point at `at` in valid UTF-8, and where the next one starts.
char32_t decodeAt(QByteArrayView utf8, qsizetype& at) {
    const auto lead = static_cast<unsigned char>(utf8[at++]);
    if (lead < 0x80) {
        return lead;
    }
    const int more = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t c = lead & (0x3F >> more);
    for (int i = 0; i < more && at < utf8.size(); ++i) {
        c = c << 6 | (static_cast<unsigned char>(utf8[at++]) & 0x3Fu);
    }
    return c;
}

}  // namespace

// Kept for each character once measured; only the first use of a character
// goes to the font.
inline double TextWidth::advance(char32_t c) const {
    if (c < 0x10000) {
        const float known = advances_[c];
        if (known >= 0) {
            return static_cast<double>(known);
        }
    }
    return measuredAdvance(c);
}

double TextWidth::measuredAdvance(char32_t c) const {
    if (c >= 0x10000) {
        return 2 * advance(0xD800);  // as its two halves in a QString
    }
    // Half a surrogate pair has no advance of its own: take the widest.
    const QChar unit(static_cast<char16_t>(c));
    const auto measured = static_cast<float>(unit.isSurrogate() ? metrics_.maxWidth()
                                                                : metrics_.horizontalAdvance(unit));
    advances_[c] = measured;
    return static_cast<double>(measured);
}

TextWidth::TextWidth(const QFont& font) : metrics_(font), advances_(0x10000, -1.0F) {
    for (std::size_t c = 0; c < asciiAdvances_.size(); ++c) {
        asciiAdvances_[c] = static_cast<float>(advance(char32_t(c)));
        widestAsciiAdvance_ = std::max(widestAsciiAdvance_, double(asciiAdvances_[c]));
    }
}

double TextWidth::estimateBound(QByteArrayView utf8) const {
    constexpr std::uint64_t kHighBits = 0x8080808080808080U;
    const char* const data = utf8.data();
    const qsizetype size = utf8.size();
    qsizetype otherBytes = 0;
    double others = 0;
    for (qsizetype at = 0; at < size;) {
        // ASCII eight bytes at a time, up to the first other byte.
        while (at + 8 <= size) {
            std::uint64_t word = 0;
            std::memcpy(&word, data + at, sizeof word);
            const std::uint64_t high = word & kHighBits;
            if (high == 0) {
                at += 8;
                continue;
            }
            if constexpr (std::endian::native == std::endian::little) {
                at += std::countr_zero(high) / 8;
            } else {
                at += std::countl_zero(high) / 8;
            }
            break;
        }
        if (at == size) {
            break;
        }
        if (static_cast<unsigned char>(data[at]) < 0x80) {
            ++at;  // one of the last few bytes
            continue;
        }
        const qsizetype from = at;
        others += advance(decodeAt(utf8, at));
        otherBytes += at - from;
    }
    return double(size - otherBytes) * widestAsciiAdvance_ + others;
}

double TextWidth::exact(const QString& text) const {
    return metrics_.horizontalAdvance(text);
}

double TextWidth::estimate(const QString& text) const {
    double width = 0;
    for (const QChar c : text) {
        width += advance(c.unicode());
    }
    return width;
}

double TextWidth::upperBound(const QString& text) const {
    return upperBoundOf(estimate(text));
}

double TextWidth::estimateUtf8(QByteArrayView utf8) const {
    double width = 0;
    for (qsizetype at = 0; at < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[at]);
        if (byte < 0x80) {
            width += static_cast<double>(asciiAdvances_[byte]);
            ++at;
        } else {
            width += advance(decodeAt(utf8, at));
        }
    }
    return width;
}

double TextWidth::upperBoundOf(double estimate) {
    return estimate * (1 + kLayoutSlack) + kLayoutSlackPixels;
}

double TextWidth::lowerBoundOf(double estimate) {
    return std::max(0.0, (estimate - kLayoutSlackPixels) / (1 + kLayoutSlack));
}

double TextWidth::exactUtf8(QByteArrayView utf8) const {
    double width = 0;
    for (qsizetype start = 0; start < utf8.size();) {
        qsizetype end = std::min(utf8.size(), start + kPieceBytes);
        while (end < utf8.size() && isContinuation(utf8[end])) {
            --end;
        }
        width += metrics_.horizontalAdvance(QString::fromUtf8(utf8.sliced(start, end - start)));
        start = end;
    }
    return width;
}

TextWidth::Part TextWidth::visiblePart(QByteArrayView utf8, double left, double right) const {
    Part part;
    const double from = left - kPartMarginPixels;
    const double to = right + kPartMarginPixels;
    qsizetype at = 0;
    double x = 0;
    // Up to the first character that ends after `from`.
    while (at < utf8.size()) {
        qsizetype next = at;
        const double width = advance(decodeAt(utf8, next));
        if (x + width > from) {
            break;
        }
        x += width;
        at = next;
    }
    part.start = at;
    part.x = x;
    while (at < utf8.size() && x < to) {
        x += advance(decodeAt(utf8, at));
    }
    part.end = at;
    return part;
}

}  // namespace kob::browser
