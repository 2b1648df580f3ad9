/*
 * Implements the first-run dialog. The constructor lays out an intro naming the catalogue folder,
 * two masked password fields and an OK/Cancel box. runOk checks the pair through protection,
 * creates the catalogue through catalog, and accepts only when both succeed. Every failure is told
 * in a message box and leaves the dialog open.
 */
#include "launcher/first_run_window.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "catalog/catalogue_creation.h"
#include "catalog/volumes.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/ui/artwork.h"
#include "protection/password_check.h"

namespace kob::launcher {
namespace {

// A path as the user knows it: the POSIX form.
QString shown(QStringView path) {
    QByteArray posix;
    // When the conversion fails, the path is shown as given.
    return platform::posixPathOf(path, posix) ? path.toString() : QString::fromUtf8(posix);
}

QLineEdit* passwordField(QWidget* parent, const char* name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1StringView(name));
    field->setEchoMode(QLineEdit::Password);
    return field;
}

}  // namespace

FirstRunWindow::FirstRunWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("KOB DELV"));
    setWindowIcon(platform::programWindowIcon());

    auto* intro = new QLabel(
        u"Welcome to KOB DELV. Choose the master password that opens your protected "
        u"volumes (1 to 10 characters). Your catalogue will be kept in\n" +
            shown(catalog::catalogueFolder()),
        this);
    intro->setWordWrap(true);
    // The folder in the intro can be selected with the mouse.
    intro->setTextInteractionFlags(Qt::TextSelectableByMouse);

    first_ = passwordField(this, "firstPassword");
    second_ = passwordField(this, "secondPassword");
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("&Master password:"), first_);
    fields->addRow(QStringLiteral("&Re-enter:"), second_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("okButton"));
    // As the default button, OK answers Enter from either field.
    ok->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &FirstRunWindow::runOk);
    // Cancel and QDialog's own Escape handling both end in reject(), so nothing is created.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    setMinimumWidth(380);
    first_->setFocus();
}

void FirstRunWindow::runOk() {
    // A refusal carries its own message and title. The two fields are emptied only when the
    // refusal asks for it; otherwise the typed text stays for correction.
    if (const auto refusal = protection::newPasswordRefusal(first_->text(), second_->text())) {
        platform::messageBox(this, refusal->text, refusal->title);
        if (refusal->emptyNewPasswordFields) {
            first_->clear();
            second_->clear();
        }
        first_->setFocus();
        return;
    }
    // createCatalogue returns a failure with the path it stopped at and an error code, shown here
    // in POSIX form.
    if (const auto failure = catalog::createCatalogue(first_->text())) {
        platform::messageBox(this,
                             u"The catalogue could not be created: " + shown(failure->path) +
                                 u": " + QString::fromStdString(failure->error.message()) + u'.',
                             QStringLiteral("Error"), platform::MessageBoxIcon::Critical);
        // The dialog stays open, so the user can try OK again.
        return;
    }
    accept();
}

}  // namespace kob::launcher
