/*
 * Maps design font names to installed families through the kMappings table. systemFont looks the
 * name up and takes the installed family when the font database has it, else the desktop's general
 * or fixed font, then sets style hint, size and weight.
 */
#include "fonts.h"

#include <QFontDatabase>
#include <QStringList>
#include <iterator>

namespace kob::platform {
namespace {

struct FontMapping {
    QStringView design;
    QStringView installed;
    QFont::StyleHint fallback;
};

// The last entry is also the default for names not in the table, so it must stay last.
constexpr FontMapping kMappings[] = {
    {u"Courier New", u"Liberation Mono", QFont::Monospace},
    {u"Small Fonts", u"Liberation Sans", QFont::SansSerif},
    {u"Verdana", u"DejaVu Sans", QFont::SansSerif},
    {u"MS Sans Serif", u"Liberation Sans", QFont::SansSerif},
};

}  // namespace

QFont systemFont(QStringView name, double pointSize, bool bold) {
    // Unknown names are drawn as "MS Sans Serif", the windows' own font.
    const FontMapping* mapping = &kMappings[std::size(kMappings) - 1];
    // An exact, case-sensitive match; the loop does not stop at a match, so a later duplicate name
    // would win.
    for (const FontMapping& candidate : kMappings) {
        if (candidate.design == name) {
            mapping = &candidate;
        }
    }
    QFont font;
    const QString family = mapping->installed.toString();
    if (QFontDatabase::hasFamily(family)) {
        font.setFamilies(QStringList{family});
    } else {
        font = QFontDatabase::systemFont(mapping->fallback == QFont::Monospace
                                             ? QFontDatabase::FixedFont
                                             : QFontDatabase::GeneralFont);
    }
    // The hint is set on both paths, so matching can still fall back by kind if the family later
    // proves unusable.
    font.setStyleHint(mapping->fallback);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

}  // namespace kob::platform
