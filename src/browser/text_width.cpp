#include "text_width.h"

namespace kob::browser {
namespace {

// Kerning and ligatures change a line's width by far less than this share of
// it (a few per cent in text fonts); the slack keeps the bound safe.
constexpr double kLayoutSlack = 0.15;
constexpr double kLayoutSlackPixels = 4;

}  // namespace

TextWidth::TextWidth(const QFont& font) : metrics_(font), advances_(0x10000, -1.0F) {}

double TextWidth::exact(const QString& text) const {
    return metrics_.horizontalAdvance(text);
}

double TextWidth::estimate(const QString& text) const {
    double width = 0;
    for (const QChar c : text) {
        float& advance = advances_[c.unicode()];
        if (advance < 0) {
            // Half a surrogate pair has no advance of its own: take the widest.
            advance = static_cast<float>(c.isSurrogate() ? metrics_.maxWidth()
                                                         : metrics_.horizontalAdvance(c));
        }
        width += static_cast<double>(advance);
    }
    return width;
}

double TextWidth::upperBound(const QString& text) const {
    return estimate(text) * (1 + kLayoutSlack) + kLayoutSlackPixels;
}

}  // namespace kob::browser
