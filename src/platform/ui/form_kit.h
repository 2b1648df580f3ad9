#pragma once
// The form kit: a window's controls created and placed as its design says.
// Each control gets its design name as its object name (tests and
// screenshots find it by that name) and its design rectangle in pixels
// (twipsRect() converts a design's twips; a control library that keeps its
// own twips-per-pixel converts with that).
//
// Labels show their caption as plain text ("&" is itself: they have no
// access keys), aligned left and top unless told otherwise.

#include <QRect>
#include <QString>

#include "platform/ui/command_button.h"
#include "platform/ui/design_placement.h"
#include "platform/ui/picture_box.h"
#include "platform_ui_export.h"

class QLabel;
class QLineEdit;
class QPixmap;

namespace kob::platform {

KOB_PLATFORM_UI_EXPORT QLabel* addLabel(QWidget* parent, const char* name, const QString& caption,
                                        QRect place,
                                        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);

// A label that sizes itself to its caption, keeping the top left corner of
// its design rectangle.
KOB_PLATFORM_UI_EXPORT QLabel* addAutoSizedLabel(QWidget* parent, const char* name,
                                                 const QString& caption, QRect place);
// A new caption for an auto-sized label; it sizes itself again.
KOB_PLATFORM_UI_EXPORT void setAutoSizedCaption(QLabel& label, const QString& caption);

KOB_PLATFORM_UI_EXPORT CommandButton* addButton(QWidget* parent, const char* name,
                                                const QString& caption, QRect place);
// A button Enter never clicks (for default-less dialogs).
KOB_PLATFORM_UI_EXPORT CommandButton* addButtonWithoutDefault(QWidget* parent, const char* name,
                                                              const QString& caption, QRect place);

KOB_PLATFORM_UI_EXPORT QLineEdit* addTextBox(QWidget* parent, const char* name, QRect place,
                                             const QString& text = QString());

// A picture stretched to its rectangle.
KOB_PLATFORM_UI_EXPORT PictureBox* addPicture(QWidget* parent, const char* name, QRect place,
                                              const QPixmap& picture);

}  // namespace kob::platform
