// kob_icon_files: writes the program icon as the icon theme's PNG files,
//   DIR/hicolor/NxN/apps/kob-delv.png for each size N given,
// drawn by the same code as the program's window icon. Run at build time
// (offscreen) for the package.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <cstdio>

#include "platform/ui/artwork.h"

int main(int argc, char* argv[]) {
    const QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        std::fputs("usage: kob_icon_files DIR SIZE...\n", stderr);
        return 2;
    }
    for (const QString& sizeText : arguments.mid(2)) {
        bool isNumber = false;
        const int side = sizeText.toInt(&isNumber);
        if (!isNumber || side < 16 || side > 1024) {
            std::fprintf(stderr, "kob_icon_files: not a size: %s\n", qPrintable(sizeText));
            return 2;
        }
        const QString folder =
            arguments.at(1) + u"/hicolor/" + sizeText + u'x' + sizeText + u"/apps";
        const QString file = folder + u'/' + kob::platform::kProgramIconName + u".png";
        if (!QDir().mkpath(folder) || !kob::platform::programIconImage(side).save(file, "PNG")) {
            std::fprintf(stderr, "kob_icon_files: cannot write %s\n", qPrintable(file));
            return 2;
        }
    }
    return 0;
}
