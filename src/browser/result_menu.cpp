/*
 * Builds the result list's context menu and runs its five actions against the list's selection,
 * its current row and the model's lines. The constructor creates the actions and connects them,
 * along with the list's context-menu and copy signals, to the methods here. showAt enables each
 * action for the state at that moment, then runs the menu. The action methods fetch line text from
 * the model and origins from ResultOrigins, pass them to free helpers, and report failures in
 * message boxes titled kTitle.
 */
#include "result_menu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QUrl>

#include "browser/result_actions.h"
#include "browser/result_list_model.h"
#include "browser/result_list_view.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"

namespace kob::browser {

namespace catalog = kob::catalog;
namespace platform = kob::platform;

namespace {

const QString kTitle = QStringLiteral("KOB DELV");
const QString kTextFilter = QStringLiteral("Text files (*.txt)");
const QString kCsvFilter = QStringLiteral("CSV files (*.csv)");

// The object name is a fixed identifier that does not change with the shown text or its &
// mnemonic.
QAction* addAction(QMenu& menu, const QString& text, const char* name) {
    QAction* action = menu.addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

}  // namespace

// The window parents both this object and menu_, so Qt deletes them with it; the defaulted
// destructor frees neither.
ResultMenu::ResultMenu(QWidget* window, ResultListView& list, const ResultListModel& lines,
                       const ResultOrigins& origins)
    : QObject(window),
      window_(window),
      list_(list),
      lines_(lines),
      origins_(origins),
      menu_(new QMenu(window)) {
    menu_->setObjectName(QStringLiteral("ResultMenu"));
    copy_ = addAction(*menu_, QStringLiteral("&Copy"), "CopyAction");
    // Shown in the menu; the list itself answers the keys.
    copy_->setShortcut(QKeySequence::Copy);
    // With WidgetShortcut the action fires only while the menu has focus, so it never competes
    // with the list's Ctrl+C, which arrives through copyRequested instead.
    copy_->setShortcutContext(Qt::WidgetShortcut);
    copyPath_ = addAction(*menu_, QStringLiteral("Copy &Path"), "CopyPathAction");
    menu_->addSeparator();
    open_ = addAction(*menu_, QStringLiteral("&Open"), "OpenAction");
    openFolder_ =
        addAction(*menu_, QStringLiteral("Open Containing &Folder"), "OpenContainingFolderAction");
    menu_->addSeparator();
    save_ = addAction(*menu_, QStringLiteral("&Save Results\u2026"), "SaveResultsAction");

    connect(copy_, &QAction::triggered, this, &ResultMenu::copyLines);
    connect(copyPath_, &QAction::triggered, this, &ResultMenu::copyPaths);
    // Both open actions share one method; false opens the file itself, true its containing folder.
    connect(open_, &QAction::triggered, this, [this] { open(false); });
    connect(openFolder_, &QAction::triggered, this, [this] { open(true); });
    connect(save_, &QAction::triggered, this, &ResultMenu::saveResults);
    connect(&list_, &ResultListView::contextMenuRequested, this, &ResultMenu::showAt);
    connect(&list_, &ResultListView::copyRequested, this, &ResultMenu::copyLines);
}

ResultMenu::~ResultMenu() = default;

// Enabled states are recomputed each time the menu opens. Copy and Copy Path need a selected row,
// the open actions need a current row in 0..count-1, and Save Results needs at least one line.
void ResultMenu::showAt(const QPoint& globalPosition) {
    const bool selected = !list_.selectedRows().empty();
    const bool current = list_.currentRow() >= 0 && list_.currentRow() < lines_.count();
    copy_->setEnabled(selected);
    copyPath_->setEnabled(selected);
    open_->setEnabled(current);
    openFolder_->setEnabled(current);
    save_->setEnabled(lines_.count() > 0);
    menu_->exec(globalPosition);
}

// The list's copyRequested signal also reaches this method while the action may be disabled, so it
// checks the selection itself. An empty selection leaves the clipboard untouched.
void ResultMenu::copyLines() {
    const std::vector<int> rows = list_.selectedRows();
    if (rows.empty()) {
        return;
    }
    QApplication::clipboard()->setText(
        copiedLines(rows, [this](int row) { return lines_.line(row); }));
}

void ResultMenu::copyPaths() {
    const std::vector<int> rows = list_.selectedRows();
    if (rows.empty()) {
        return;
    }
    catalog::MediumLocator locator;
    QApplication::clipboard()->setText(copiedPaths(
        rows, [this](int row) { return lines_.line(row); }, origins_, locator));
}

// Acts on the current row, not the selection. A missing row or origin stops it quietly. A refusal
// from openTarget, a vanished file or a failed desktop handler is reported instead.
void ResultMenu::open(bool containingFolder) {
    const int row = list_.currentRow();
    if (row < 0 || row >= lines_.count()) {
        return;
    }
    const std::optional<ResultOrigin> origin = origins_.origin(row, lines_.line(row));
    if (!origin) {
        return;
    }
    catalog::MediumLocator locator;
    const OpenTarget target = openTarget(*origin, locator, containingFolder);
    if (!target.posixPath) {
        platform::messageBox(window_, target.refusal, kTitle);
        return;
    }
    // The target path is bytes; decodeName turns them into a QString for the existence check and
    // the file URL.
    const QString path = QFile::decodeName(*target.posixPath);
    if (!QFile::exists(path)) {
        platform::messageBox(window_,
                             path + u" is no longer on the disk of volume " + origin->title + u'.',
                             kTitle, platform::MessageBoxIcon::Exclamation);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        platform::messageBox(window_, u"No program could open " + path + u'.', kTitle,
                             platform::MessageBoxIcon::Exclamation);
    }
}

std::optional<ResultMenu::SaveTarget> ResultMenu::askForFile() {
    if (saveDialog_) {
        return saveDialog_();
    }
    // getSaveFileName writes the chosen filter into filter. CSV is reported only when that filter
    // equals kCsvFilter exactly, and an empty path means the dialog was cancelled.
    QString filter = kTextFilter;
    const QString path =
        QFileDialog::getSaveFileName(window_, QStringLiteral("Save Results"), QString(),
                                     kTextFilter + u";;" + kCsvFilter, &filter);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return SaveTarget{path, filter == kCsvFilter};
}

// Exports every line of the model, not only the selected ones. saveFormatFor picks the format from
// both the file name and the chosen filter.
void ResultMenu::saveResults() {
    const std::optional<SaveTarget> target = askForFile();
    if (!target) {
        return;
    }
    catalog::MediumLocator locator;
    const catalog::ResultFormat format = saveFormatFor(target->posixPath, target->csvChosen);
    const QByteArray bytes = catalog::exportResults(
        format,
        exportedHits(
            lines_.count(), [this](int row) { return lines_.line(row); }, origins_, locator));
    const QString path = platform::pathFromPosix(QFile::encodeName(target->posixPath));
    // A nonzero error_code is reported with its message and the path as the user chose it.
    if (const std::error_code error = platform::replaceFile(path, bytes)) {
        platform::messageBox(window_,
                             u"The results could not be saved to " + target->posixPath + u": " +
                                 QString::fromStdString(error.message()) + u'.',
                             kTitle, platform::MessageBoxIcon::Critical);
    }
}

}  // namespace kob::browser
