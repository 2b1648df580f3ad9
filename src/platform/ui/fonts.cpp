#include "fonts.h"

#include <QFontDatabase>

namespace kob::platform {

QFont systemFont(QStringView name, double pointSize, bool bold) {
    QFont font;
    if (name == u"Courier New") {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    } else if (name == u"Small Fonts") {
        font = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
        font.setStyleHint(QFont::SansSerif);
    } else if (name == u"Verdana") {
        font = QFont(QFontDatabase::hasFamily(QStringLiteral("Verdana"))
                         ? QStringLiteral("Verdana")
                         : QStringLiteral("DejaVu Sans"));
    } else if (QFontDatabase::hasFamily(QStringLiteral("Liberation Sans"))) {
        // Its widths match the compact sans-serif the windows were designed in.
        font = QFont(QStringLiteral("Liberation Sans"));
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setStyleHint(QFont::SansSerif);
    }
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

}  // namespace kob::platform
