#pragma once
// The program's pictures and icons. They are drawn with QPainter the first
// time they are asked for, then kept: no image files ship with the program,
// and this code is the source of the artwork. Needs a QGuiApplication.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QStringView>

#include "platform_ui_export.h"

namespace kob::platform {

inline constexpr QSize kBannerPictureSize{251, 68};
inline constexpr QSize kAboutPictureSize{531, 144};

// The main window's banner: a stack of disks under a magnifying glass.
KOB_PLATFORM_UI_EXPORT QPixmap bannerPicture();

// The About window's pictures. The first keeps its right-hand side calm for
// the title and notice laid over it; the second is the same scene composed
// the other way round, calm on the left.
KOB_PLATFORM_UI_EXPORT QPixmap aboutPicture();
KOB_PLATFORM_UI_EXPORT QPixmap aboutPictureOtherWayRound();

// One family of window icons, each at 16, 32, 48 and 64 pixels.
KOB_PLATFORM_UI_EXPORT QIcon programIcon();
// The program icon's name in the desktop's icon theme (hicolor), where the
// installed package puts it; the menu entry names it too.
inline constexpr QStringView kProgramIconName = u"kob-delv";
// The main window's icon: the icon theme's, so that window, menu entry and
// task bar show one picture; programIcon() where the theme has none (a
// per-user install). Asked afresh each time, as the theme may change.
KOB_PLATFORM_UI_EXPORT QIcon programWindowIcon();
// The program icon drawn square at any size, for the icon theme's files.
KOB_PLATFORM_UI_EXPORT QImage programIconImage(int side);
KOB_PLATFORM_UI_EXPORT QIcon aboutIcon();
KOB_PLATFORM_UI_EXPORT QIcon indexIcon();
KOB_PLATFORM_UI_EXPORT QIcon passwordIcon();
KOB_PLATFORM_UI_EXPORT QIcon saveIcon();

}  // namespace kob::platform
