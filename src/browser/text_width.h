#pragma once
// Measuring text in a font, fast enough for a million lines: an estimate from
// each character's advance (kept once per character), and the exact width
// from the font's full layout (kerning, ligatures) where it matters.

#include <QByteArrayView>
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <array>
#include <vector>

namespace kob::browser {

class TextWidth {
public:
    explicit TextWidth(const QFont& font);

    // In pixels, as the font lays the text out.
    double exact(const QString& text) const;
    // The sum of the characters' own advances: within a few per cent of exact.
    double estimate(const QString& text) const;

    // The estimate plus the most that kerning and ligatures can add to it.
    double upperBound(const QString& text) const;

    // The same for UTF-8 text. Text longer than kPieceBytes is laid out piece
    // by piece (cut between characters) and the pieces' widths added up: the
    // font's layout of a line of many megabytes takes seconds and gigabytes,
    // and the pieces differ from the whole by a pair's kerning at each cut.
    double exactUtf8(QByteArrayView utf8) const;
    double estimateUtf8(QByteArrayView utf8) const;
    // Cheaper than estimateUtf8, and never less: its ASCII characters
    // counted as wide as the widest ASCII advance (eight at a time), the
    // others by their own advance.
    double estimateBound(QByteArrayView utf8) const;
    static double upperBoundOf(double estimate);
    // The least that the exact width of text with this estimate can be.
    static double lowerBoundOf(double estimate);

    // The part of a UTF-8 line that shows between `left` and `right` pixels
    // from its start: bytes [start, end), whose first character starts about
    // `x` pixels from the line's start (by the estimate). It reaches a little
    // beyond both sides, so that no character at the edges is missing.
    struct Part {
        qsizetype start = 0;
        qsizetype end = 0;
        double x = 0;
    };
    Part visiblePart(QByteArrayView utf8, double left, double right) const;

    static constexpr qsizetype kPieceBytes = 64 * 1024;

private:
    double advance(char32_t c) const;
    double measuredAdvance(char32_t c) const;

    QFontMetricsF metrics_;
    std::array<float, 128> asciiAdvances_{};  // filled at once: most characters are ASCII
    double widestAsciiAdvance_ = 0;
    mutable std::vector<float> advances_;  // per UTF-16 unit, filled on first use; < 0: not yet
};

}  // namespace kob::browser
