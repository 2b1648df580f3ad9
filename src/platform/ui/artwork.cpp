#include "platform/ui/artwork.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <functional>

#include "platform/ui/fonts.h"

namespace kob::platform {
namespace {

// One palette for every picture and icon, so that they read as one family.
const QColor kInk(0x1b, 0x2f, 0x4d);  // outlines and lettering
const QColor kNavy(0x2c, 0x4c, 0x7c);
const QColor kTeal(0x24, 0x7c, 0x86);
const QColor kSteel(0x4a, 0x78, 0xa6);
const QColor kMetal(0xb8, 0xc4, 0xd0);
const QColor kPaperTop(0xfc, 0xfd, 0xff);
const QColor kPaperBottom(0xd9, 0xe6, 0xf1);
const QColor kGlow(0xbf, 0xe2, 0xe6);
const QColor kAmber(0xd4, 0x8a, 0x35);
const QColor kCard(0xfb, 0xfc, 0xfd);

QColor withAlpha(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

// Part way from one colour to another: tints that stay soft where lighter()
// would turn a saturated colour garish.
QColor mix(const QColor& from, const QColor& to, qreal amount) {
    const auto channel = [amount](int a, int b) {
        return static_cast<int>(std::lround(a + (b - a) * amount));
    };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

int rounded(qreal value) {
    return static_cast<int>(std::lround(value));
}

// Every picture is painted into an image of its own, so that the result does
// not depend on the screen's pixel ratio.
QImage canvas(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void smooth(QPainter& painter) {
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
}

QRectF ellipseRect(QPointF centre, qreal rx, qreal ry) {
    return {centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry};
}

// A disk seen from above and a little from the front: a flat cylinder.
struct Platter {
    QPointF centre;  // of the top face
    qreal rx;
    qreal ry;
    qreal thickness;
    QColor colour;
};

// `detail`: tracks, glint and hub, which only blur an icon-sized disk.
// `line`: the outline's width in the painter's units.
void drawPlatter(QPainter& painter, const Platter& platter, bool detail, qreal line) {
    const QRectF top = ellipseRect(platter.centre, platter.rx, platter.ry);
    const QRectF bottom = top.translated(0, platter.thickness);

    QPainterPath side;
    side.moveTo(top.left(), platter.centre.y());
    side.arcTo(bottom, 180, 180);
    side.lineTo(top.right(), platter.centre.y());
    side.arcTo(top, 0, -180);
    side.closeSubpath();

    // The light comes from the upper left in every picture, whichever way
    // round the scene is laid out.
    QLinearGradient sideShade(top.left(), 0, top.right(), 0);
    sideShade.setColorAt(0, platter.colour.darker(130));
    sideShade.setColorAt(0.3, mix(platter.colour, Qt::white, 0.15));
    sideShade.setColorAt(1, platter.colour.darker(175));
    painter.setPen(Qt::NoPen);
    painter.setBrush(sideShade);
    painter.drawPath(side);

    QLinearGradient face(top.topLeft(), top.bottomRight());
    face.setColorAt(0, mix(platter.colour, Qt::white, 0.5));
    face.setColorAt(0.55, mix(platter.colour, Qt::white, 0.18));
    face.setColorAt(1, platter.colour);
    painter.setBrush(face);
    painter.drawEllipse(top);

    const auto ring = [&platter](qreal scale) {
        return ellipseRect(platter.centre, platter.rx * scale, platter.ry * scale);
    };
    if (detail) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withAlpha(Qt::white, 80), line * 0.7));
        for (const qreal scale : {0.86, 0.72, 0.58}) {
            painter.drawEllipse(ring(scale));
        }
        painter.setPen(
            QPen(withAlpha(Qt::white, 190), platter.ry * 0.16, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(ring(0.8), 100 * 16, 55 * 16);
        painter.setPen(QPen(withAlpha(kInk, 120), line * 0.7));
        painter.setBrush(platter.colour.darker(110));
        painter.drawEllipse(ring(0.24));
        painter.setBrush(kMetal);
        painter.drawEllipse(ring(0.1));
    }

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(kInk, 170), line));
    painter.drawPath(side);
    painter.drawEllipse(top);
}

// The shaft between two platters of a stack.
void drawSpindle(QPainter& painter, const Platter& lower, const Platter& upper) {
    const qreal half = lower.rx * 0.09;
    const QRectF shaft(upper.centre.x() - half, upper.centre.y(), 2 * half,
                       lower.centre.y() - upper.centre.y());
    QLinearGradient metal(shaft.left(), 0, shaft.right(), 0);
    metal.setColorAt(0, kMetal.darker(125));
    metal.setColorAt(0.35, kMetal.lighter(118));
    metal.setColorAt(1, kMetal.darker(165));
    painter.setPen(Qt::NoPen);
    painter.setBrush(metal);
    painter.drawRect(shaft);
}

// A soft elliptical shadow on the ground.
void drawShadow(QPainter& painter, QPointF centre, qreal rx, qreal ry, int strength) {
    painter.save();
    painter.translate(centre);
    painter.scale(1, ry / rx);
    QRadialGradient shade(QPointF(0, 0), rx);
    shade.setColorAt(0, withAlpha(kInk, strength));
    shade.setColorAt(0.6, withAlpha(kInk, strength / 3));
    shade.setColorAt(1, withAlpha(kInk, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawEllipse(QPointF(0, 0), rx, rx);
    painter.restore();
}

using DiskStack = std::array<Platter, 3>;

// Three volumes on one spindle, bottom first; `scale` 1 is the About
// window's size.
DiskStack diskStack(QPointF topCentre, qreal scale) {
    const qreal rx = 52 * scale;
    const qreal ry = 15 * scale;
    const qreal thickness = 7 * scale;
    const qreal gap = 22 * scale;
    return {{
        {topCentre + QPointF(0, 2 * gap), rx, ry, thickness, kNavy},
        {topCentre + QPointF(0, gap), rx, ry, thickness, kTeal},
        {topCentre, rx, ry, thickness, kSteel},
    }};
}

void drawStack(QPainter& painter, const DiskStack& platters, bool detail, qreal line) {
    const Platter& base = platters.front();
    drawShadow(painter, base.centre + QPointF(base.rx * 0.1, base.thickness + base.ry * 0.55),
               base.rx * 1.2, base.ry * 1.25, 80);
    for (std::size_t i = 0; i < platters.size(); ++i) {
        drawPlatter(painter, platters.at(i), detail, line);
        if (i + 1 < platters.size()) {
            drawSpindle(painter, platters.at(i), platters.at(i + 1));
        }
    }
}

struct Lens {
    QPointF centre;
    qreal radius;
    QPointF handle;  // unit vector from the centre along the handle
};

// A magnifying glass; `scene` paints what lies under it, which the glass
// shows enlarged.
void drawMagnifier(QPainter& painter, const Lens& lens, const std::function<void(QPainter&)>& scene,
                   qreal magnification, qreal line) {
    const QPointF c = lens.centre;
    const qreal r = lens.radius;
    const QPointF d = lens.handle;
    const qreal rim = r * 0.2;
    const QPointF collarStart = c + d * (r + rim * 0.4);
    const QPointF gripStart = c + d * (r * 1.5);
    const QPointF gripEnd = c + d * (r * 2.35);

    // Shadow, cast down and to the right.
    painter.save();
    painter.translate(r * 0.14, r * 0.2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(kInk, 45), rim * 1.2));
    painter.drawEllipse(c, r, r);
    painter.setPen(QPen(withAlpha(kInk, 45), r * 0.36, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(collarStart, gripEnd);
    painter.restore();

    // The handle: a metal collar, then a grip, each outlined.
    const auto bar = [&](QPointF from, QPointF to, qreal width, const QColor& colour,
                         Qt::PenCapStyle cap) {
        painter.setPen(QPen(withAlpha(kInk, 200), width + 2 * line, Qt::SolidLine, cap));
        painter.drawLine(from, to);
        painter.setPen(QPen(colour, width, Qt::SolidLine, cap));
        painter.drawLine(from, to);
    };
    bar(gripStart, gripEnd, r * 0.34, kAmber, Qt::RoundCap);
    bar(collarStart, gripStart, r * 0.26, kMetal, Qt::FlatCap);
    // A highlight along the side of the grip that faces the light.
    const QPointF across =
        d.x() > 0 ? QPointF(d.y(), -d.x()) : QPointF(-d.y(), d.x());  // points upward
    painter.setPen(QPen(kAmber.lighter(140), r * 0.08, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(gripStart + d * (r * 0.1) + across * (r * 0.08),
                     gripEnd - d * (r * 0.05) + across * (r * 0.08));

    // What the glass shows.
    QPainterPath glass;
    glass.addEllipse(c, r, r);
    painter.save();
    painter.setClipPath(glass, Qt::IntersectClip);
    painter.translate(c);
    painter.scale(magnification, magnification);
    painter.translate(-c);
    scene(painter);
    painter.restore();

    QRadialGradient tint(c - QPointF(r * 0.35, r * 0.35), r * 1.4);
    tint.setColorAt(0, withAlpha(Qt::white, 50));
    tint.setColorAt(1, withAlpha(kTeal, 70));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawEllipse(c, r, r);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(Qt::white, 210), r * 0.09, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ellipseRect(c, r * 0.72, r * 0.72), 105 * 16, 50 * 16);

    QLinearGradient rimShade(c - QPointF(r, r), c + QPointF(r, r));
    rimShade.setColorAt(0, kSteel.lighter(150));
    rimShade.setColorAt(1, kInk);
    painter.setPen(QPen(QBrush(rimShade), rim));
    painter.drawEllipse(c, r, r);
    painter.setPen(QPen(withAlpha(kInk, 200), line));
    painter.drawEllipse(c, r + rim / 2, r + rim / 2);
    painter.setPen(QPen(withAlpha(kInk, 120), line * 0.7));
    painter.drawEllipse(c, r - rim / 2, r - rim / 2);
}

// The light ground of the pictures, with a glow behind the subject.
void drawPaper(QPainter& painter, const QRectF& area, QPointF focus, qreal glowRadius) {
    QLinearGradient paper(0, area.top(), 0, area.bottom());
    paper.setColorAt(0, kPaperTop);
    paper.setColorAt(1, kPaperBottom);
    painter.fillRect(area, paper);
    QRadialGradient glow(focus, glowRadius);
    glow.setColorAt(0, withAlpha(kGlow, 220));
    glow.setColorAt(0.55, withAlpha(kGlow, 80));
    glow.setColorAt(1, withAlpha(kGlow, 0));
    painter.fillRect(area, glow);
}

// Faint grooves spreading out from the disks, as on one large platter: they
// give the calm side a little movement without competing with text over it.
void drawTracks(QPainter& painter, QPointF centre, qreal aspect, qreal from, qreal step, int count,
                int strongest) {
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < count; ++i) {
        const qreal fade = 1.0 - static_cast<qreal>(i) / count;
        const qreal rx = from + step * i;
        painter.setPen(QPen(withAlpha(kSteel, rounded(strongest * fade * fade)), 1.0));
        painter.drawEllipse(centre, rx, rx * aspect);
    }
}

// The About window's scene. `calmOnRight` says where the text goes; the
// subject stands on the other side, and the light still comes from the left.
QPixmap drawAboutPicture(bool calmOnRight) {
    QImage image = canvas(kAboutPictureSize);
    const QRectF area = image.rect();
    const qreal width = area.width();
    // A distance from the subject's side of the picture.
    const auto x = [&](qreal fromSubjectSide) {
        return calmOnRight ? fromSubjectSide : width - fromSubjectSide;
    };

    const DiskStack platters = diskStack(QPointF(x(80), 44), 1.0);
    const QPointF groovesCentre = platters.at(1).centre;
    const auto scene = [&](QPainter& painter) {
        drawPaper(painter, area, QPointF(x(86), 76), 200);
        drawTracks(painter, groovesCentre, 15.0 / 52.0, 78, 30, 14, 55);
        drawStack(painter, platters, true, 1.0);
    };

    QPainter painter(&image);
    smooth(painter);
    scene(painter);
    const Lens lens{QPointF(x(119), 47), 24, QPointF(calmOnRight ? 0.6 : -0.6, 0.8)};
    drawMagnifier(painter, lens, scene, 1.6, 1.0);
    painter.end();
    return QPixmap::fromImage(image);
}

QPixmap drawBannerPicture() {
    QImage image = canvas(kBannerPictureSize);
    const QRectF area = image.rect();
    const DiskStack platters = diskStack(QPointF(37, 20), 0.56);
    const auto scene = [&](QPainter& painter) {
        drawPaper(painter, area, QPointF(40, 38), 80);
        drawTracks(painter, platters.at(1).centre, 15.0 / 52.0, 44, 18, 12, 55);
        drawStack(painter, platters, true, 1.0);
    };

    QPainter painter(&image);
    smooth(painter);
    scene(painter);
    drawMagnifier(painter, {QPointF(62, 22), 13.5, QPointF(0.6, 0.8)}, scene, 1.6, 1.0);

    // The name stays quiet: the main window shows its own title under the banner.
    QFont title = platform::systemFont(u"Verdana", 14);
    title.setPixelSize(19);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 5);
    painter.setFont(title);
    painter.setPen(kNavy);
    painter.drawText(QPointF(101, 34), QStringLiteral("KOB DELV"));
    painter.setPen(QPen(withAlpha(kTeal, 140), 1.0));
    painter.drawLine(QPointF(102, 41.5), QPointF(236, 41.5));
    QFont motto = platform::systemFont(u"Verdana", 7);
    motto.setPixelSize(10);
    motto.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    painter.setFont(motto);
    painter.setPen(kSteel);
    painter.drawText(QPointF(102, 54), QStringLiteral("Delve Every Volume"));
    painter.end();
    return QPixmap::fromImage(image);
}

// Icons are drawn on a 64-unit square; `line` keeps outlines about one pixel
// wide at every size, and `detail` leaves out what would blur at 16 pixels.
using IconDrawing = void (*)(QPainter& painter, bool detail, qreal line);

QImage drawIconImage(IconDrawing drawing, int side) {
    QImage image = canvas(QSize(side, side));
    QPainter painter(&image);
    smooth(painter);
    const qreal scale = side / 64.0;
    painter.scale(scale, scale);
    drawing(painter, side >= 32, std::max(1.5, 1.0 / scale));
    painter.end();
    return image;
}

QIcon drawIcon(IconDrawing drawing) {
    QIcon icon;
    for (const int side : {16, 32, 48, 64}) {
        icon.addPixmap(QPixmap::fromImage(drawIconImage(drawing, side)));
    }
    return icon;
}

void drawProgramIcon(QPainter& painter, bool detail, qreal line) {
    if (detail) {
        const DiskStack platters = diskStack(QPointF(24, 25), 0.44);
        const auto scene = [&](QPainter& p) { drawStack(p, platters, true, line); };
        scene(painter);
        drawMagnifier(painter, {QPointF(40, 24), 14, QPointF(0.6, 0.8)}, scene, 1.5, line);
        return;
    }
    // At 16 pixels three platters run together: two, and a larger glass.
    const Platter top{QPointF(24, 30), 23, 8, 6, kSteel};
    const Platter bottom{QPointF(24, 46), 23, 8, 6, kNavy};
    drawPlatter(painter, bottom, false, line);
    drawPlatter(painter, top, false, line);
    // A clear glass: a disk seen through it would blur into the disks around it.
    const auto clearGlass = [](QPainter& p) { p.fillRect(QRectF(0, 0, 64, 64), kCard); };
    drawMagnifier(painter, {QPointF(40, 21), 14, QPointF(0.6, 0.8)}, clearGlass, 1, line);
}

void drawAboutIcon(QPainter& painter, bool detail, qreal line) {
    const QPointF centre(32, 32);
    const qreal r = 27;
    drawShadow(painter, centre + QPointF(2, 4), r + 3, r + 3, 50);
    QRadialGradient body(centre - QPointF(10, 12), r * 1.6);
    body.setColorAt(0, mix(kTeal, Qt::white, 0.45));
    body.setColorAt(0.6, kTeal);
    body.setColorAt(1, kNavy);
    painter.setPen(QPen(withAlpha(kInk, 200), line));
    painter.setBrush(body);
    painter.drawEllipse(centre, r, r);
    if (detail) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withAlpha(Qt::white, 150), 3, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(ellipseRect(centre, r - 5, r - 5), 100 * 16, 60 * 16);
    }
    // The letter i, drawn rather than typed so it looks the same everywhere.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(32, 18.5), 5, 5);
    painter.drawRoundedRect(QRectF(27, 27, 10, 24), 3, 3);
}

void drawIndexIcon(QPainter& painter, bool detail, qreal line) {
    // A catalogue card standing behind the volume it lists.
    const QRectF card(29, 5, 29, 36);
    QPainterPath sheet;
    sheet.moveTo(card.topLeft());
    sheet.lineTo(card.right() - 8, card.top());
    sheet.lineTo(card.right(), card.top() + 8);
    sheet.lineTo(card.bottomRight());
    sheet.lineTo(card.bottomLeft());
    sheet.closeSubpath();
    drawShadow(painter, card.center() + QPointF(3, 4), 18, 20, 40);
    painter.setPen(QPen(withAlpha(kInk, 200), line));
    painter.setBrush(kCard);
    painter.drawPath(sheet);
    painter.setBrush(kMetal.lighter(110));
    painter.drawPolygon(
        QPolygonF({QPointF(card.right() - 8, card.top()), QPointF(card.right() - 8, card.top() + 8),
                   QPointF(card.right(), card.top() + 8)}));
    const qreal rowLine = detail ? 2.5 : 4.5;
    painter.setPen(QPen(kSteel, rowLine, Qt::SolidLine, Qt::FlatCap));
    const int rows = detail ? 4 : 2;
    for (int row = 0; row < rows; ++row) {
        const qreal y = card.top() + 14 + row * (detail ? 6.0 : 9.0);
        painter.drawLine(QPointF(card.left() + 5, y),
                         QPointF(card.right() - (row % 2 == 0 ? 5 : 10), y));
    }
    const Platter volume{QPointF(25, 44), 22, 8, 7, kTeal};
    drawShadow(painter, volume.centre + QPointF(2, 10), 25, 7, 70);
    drawPlatter(painter, volume, detail, line);
}

void drawPasswordIcon(QPainter& painter, bool detail, qreal line) {
    const QRectF body(12, 28, 40, 30);
    drawShadow(painter, body.center() + QPointF(3, 6), 26, 18, 50);
    // The shackle: a metal loop with an outline.
    QPainterPath shackle;
    shackle.moveTo(20, 30);
    shackle.lineTo(20, 20);
    shackle.arcTo(QRectF(20, 8, 24, 24), 180, -180);
    shackle.lineTo(44, 30);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(kInk, 210), 7 + 2 * line, Qt::SolidLine, Qt::FlatCap));
    painter.drawPath(shackle);
    painter.setPen(QPen(kMetal, 7, Qt::SolidLine, Qt::FlatCap));
    painter.drawPath(shackle);

    QLinearGradient face(body.topLeft(), body.bottomRight());
    face.setColorAt(0, mix(kTeal, Qt::white, 0.45));
    face.setColorAt(0.5, kTeal);
    face.setColorAt(1, kNavy);
    painter.setPen(QPen(withAlpha(kInk, 210), line));
    painter.setBrush(face);
    painter.drawRoundedRect(body, 5, 5);
    if (detail) {
        painter.setPen(QPen(withAlpha(Qt::white, 140), 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(body.left() + 5, body.top() + 4),
                         QPointF(body.right() - 5, body.top() + 4));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    painter.drawEllipse(QPointF(32, 40), 4.5, 4.5);
    painter.drawPolygon(
        QPolygonF({QPointF(29.5, 41), QPointF(34.5, 41), QPointF(36, 51), QPointF(28, 51)}));
}

// A volume platter with an arrow coming down into it: the list being written.
void drawSaveIcon(QPainter& painter, bool detail, qreal line) {
    const Platter volume{QPointF(32, 46), 24, 9, 8, kTeal};
    drawShadow(painter, volume.centre + QPointF(2, 10), 27, 8, 70);
    drawPlatter(painter, volume, detail, line);
    QPainterPath arrow;
    arrow.moveTo(26, 6);
    arrow.lineTo(38, 6);
    arrow.lineTo(38, 24);
    arrow.lineTo(47, 24);
    arrow.lineTo(32, 40);
    arrow.lineTo(17, 24);
    arrow.lineTo(26, 24);
    arrow.closeSubpath();
    QLinearGradient fill(QPointF(0, 6), QPointF(0, 40));
    fill.setColorAt(0, mix(kAmber, Qt::white, 0.35));
    fill.setColorAt(1, kAmber);
    painter.setPen(QPen(withAlpha(kInk, 220), line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(fill);
    painter.drawPath(arrow);
}

}  // namespace

QPixmap bannerPicture() {
    static const QPixmap picture = drawBannerPicture();
    return picture;
}

QPixmap aboutPicture() {
    static const QPixmap picture = drawAboutPicture(true);
    return picture;
}

QPixmap aboutPictureOtherWayRound() {
    static const QPixmap picture = drawAboutPicture(false);
    return picture;
}

QIcon programIcon() {
    static const QIcon icon = drawIcon(drawProgramIcon);
    return icon;
}

QIcon programWindowIcon() {
    return QIcon::fromTheme(kProgramIconName.toString(), programIcon());
}

QImage programIconImage(int side) {
    return drawIconImage(drawProgramIcon, side);
}

QIcon aboutIcon() {
    static const QIcon icon = drawIcon(drawAboutIcon);
    return icon;
}

QIcon indexIcon() {
    static const QIcon icon = drawIcon(drawIndexIcon);
    return icon;
}

QIcon passwordIcon() {
    static const QIcon icon = drawIcon(drawPasswordIcon);
    return icon;
}

QIcon saveIcon() {
    static const QIcon icon = drawIcon(drawSaveIcon);
    return icon;
}

}  // namespace kob::platform
