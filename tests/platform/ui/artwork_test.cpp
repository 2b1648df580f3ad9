// The program's artwork: each picture and icon is drawn at its size, is not
// blank, is made once, and the About pictures keep their subject on the side
// away from the text. The pictures are written out as PNG files for a look:
// into KOB_SCREENSHOT_DIR when set, else into the test's temporary folder.

#include "platform/ui/artwork.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <cmath>
#include <unordered_set>

namespace kob::platform {
namespace {

// Folder for the saved PNG files: KOB_SCREENSHOT_DIR when it is set and not empty, else the folder
// gtest gives for temporary files.
QString outputFolder() {
    const QString folder = qEnvironmentVariable("KOB_SCREENSHOT_DIR");
    return folder.isEmpty() ? QString::fromStdString(::testing::TempDir()) : folder;
}

// Creates the folder on every call, and fails the running test without stopping it when the PNG
// cannot be written.
void save(const QPixmap& picture, const QString& name) {
    QDir().mkpath(outputFolder());
    const QString path = QDir(outputFolder()).filePath(name);
    EXPECT_TRUE(picture.save(path, "PNG")) << path.toStdString();
}

// Counts distinct ARGB values pixel by pixel; a flat fill gives a count of one, so a high count is
// the sign that real drawing took place.
std::size_t distinctColours(const QImage& image) {
    std::unordered_set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(image.pixel(x, y));
        }
    }
    return colours.size();
}

// True only when every pixel has alpha 255; stops at the first pixel that is not fully opaque.
bool opaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 255) {
                return false;
            }
        }
    }
    return true;
}

// How much is going on in a part of a picture: the spread of its lightness.
double busyness(const QImage& image, const QRect& area) {
    // Standard deviation of qGray lightness over the area, taken as the mean of squares minus the
    // square of the mean. An area half black and half white gives mean 127.5 and a spread of
    // 127.5, and a flat area gives 0. The area must hold at least one pixel, since count divides
    // both sums.
    double sum = 0;
    double squares = 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const double lightness = qGray(image.pixel(x, y));
            sum += lightness;
            squares += lightness * lightness;
            ++count;
        }
    }
    const double mean = sum / count;
    return std::sqrt(squares / count - mean * mean);
}

TEST(Artwork, PicturesAreDrawnAtTheirSizesOpaqueAndNotBlank) {
    const struct {
        QPixmap picture;
        QSize size;
        QString file;
    } pictures[] = {
        {bannerPicture(), kBannerPictureSize, QStringLiteral("banner.png")},
        {aboutPicture(), kAboutPictureSize, QStringLiteral("about.png")},
        {aboutPictureOtherWayRound(), kAboutPictureSize, QStringLiteral("about-other-way.png")},
    };
    // Each picture is saved before the checks, so a file exists for a look even when a check below
    // fails.
    for (const auto& [picture, size, file] : pictures) {
        SCOPED_TRACE(file.toStdString());
        save(picture, file);
        const QImage image = picture.toImage();
        EXPECT_EQ(image.size(), size);
        EXPECT_TRUE(opaque(image));
        EXPECT_GT(distinctColours(image), 500U);
    }
}

// Compares 160-pixel strips at each edge: the plain picture must be more than three times busier
// on the left, and the other-way-round one on the right.
TEST(Artwork, AboutPicturesKeepTheirSubjectAwayFromTheText) {
    const QImage first = aboutPicture().toImage();
    const QImage second = aboutPictureOtherWayRound().toImage();
    const QRect left(0, 0, 160, kAboutPictureSize.height());
    const QRect right(kAboutPictureSize.width() - 160, 0, 160, kAboutPictureSize.height());

    EXPECT_GT(busyness(first, left), 3 * busyness(first, right));
    EXPECT_GT(busyness(second, right), 3 * busyness(second, left));
}

// Equal cache keys across two calls show that each function hands back the same pixmap data
// instead of drawing again.
TEST(Artwork, EachPictureAndIconIsMadeOnce) {
    EXPECT_EQ(bannerPicture().cacheKey(), bannerPicture().cacheKey());
    EXPECT_EQ(aboutPicture().cacheKey(), aboutPicture().cacheKey());
    EXPECT_EQ(aboutPictureOtherWayRound().cacheKey(), aboutPictureOtherWayRound().cacheKey());
    EXPECT_EQ(programIcon().cacheKey(), programIcon().cacheKey());
    EXPECT_EQ(passwordIcon().cacheKey(), passwordIcon().cacheKey());
}

// availableSizes must equal the list exactly, in this order. Each size is saved and checked for
// its size, for more than 12 colours and for a clear corner.
TEST(Artwork, IconsComeInFourSizesAndDiffer) {
    const struct {
        QIcon icon;
        QString name;
    } icons[] = {
        {programIcon(), QStringLiteral("program")}, {aboutIcon(), QStringLiteral("about")},
        {indexIcon(), QStringLiteral("index")},     {passwordIcon(), QStringLiteral("password")},
        {saveIcon(), QStringLiteral("save")},
    };
    const QList<QSize> sizes = {QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(64, 64)};
    QList<QImage> drawn;
    for (const auto& [icon, name] : icons) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(icon.availableSizes(), sizes);
        for (const QSize& size : sizes) {
            const QPixmap pixmap = icon.pixmap(size);
            save(pixmap, QStringLiteral("icon-%1-%2.png").arg(name).arg(size.width()));
            const QImage image = pixmap.toImage();
            EXPECT_EQ(image.size(), size);
            EXPECT_GT(distinctColours(image), 12U);
            // Drawn on a transparent ground: the corners stay clear.
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        }
        // The 32-pixel image of each icon is compared with those of the icons before it, so no two
        // icons may be drawn alike.
        const QImage image = icon.pixmap(32).toImage();
        EXPECT_FALSE(drawn.contains(image)) << "drawn like another icon";
        drawn.append(image);
    }
}

}  // namespace
}  // namespace kob::platform
