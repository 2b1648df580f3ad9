#pragma once
// Measuring text in a font, fast enough for a million lines: an estimate from
// each character's advance (kept once per character), and the exact width
// from the font's full layout (kerning, ligatures) where it matters.

#include <QFont>
#include <QFontMetricsF>
#include <QString>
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

private:
    QFontMetricsF metrics_;
    mutable std::vector<float> advances_;  // per UTF-16 unit, filled on first use; < 0: not yet
};

}  // namespace kob::browser
