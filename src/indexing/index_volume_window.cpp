/*
 * Builds the Index Volume dialog and acts as the IndexWindow that IndexingRun drives. create opens
 * the drive walk first, builds the window around it and runs the load routine. Each setter and
 * getter below maps one request from the run onto a single control. Controls are laid out in
 * twips, two timers forward their ticks to the run, and the close event tells the run before the
 * timers stop. showIndexVolumeWindow opens the window modally, or explains why it cannot.
 */
#include "indexing/index_volume_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QStringListModel>

#include "indexing/save_dialog.h"
#include "platform/event_loop.h"
#include "platform/message_box.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/artwork.h"
#include "platform/ui/fonts.h"
#include "platform/ui/form_kit.h"
#include "platform/ui/path_compaction.h"
#include "platform/ui/twips.h"

namespace kob::indexing {
namespace {

// The hidden text box whose width the folder label is fitted to, in twips.
constexpr double kShortPathWidth = 5370;
// MakeDirShorter works in a buffer of this many characters: a longer path
// loses its end before it is shortened.
constexpr qsizetype kPathBufferLength = 260;

using platform::addAutoSizedLabel;
using platform::addLabel;
using platform::placeControl;
using platform::setAutoSizedCaption;

}  // namespace

// The control is created before the window, so a failure returns its outcome with a null window
// and no widget is ever built.
Reading<std::unique_ptr<IndexVolumeWindow>> IndexVolumeWindow::create(QWidget* owner) {
    Reading<std::unique_ptr<DriveWalk>> walk = DriveWalk::forIndexWindow();
    if (walk.failed()) {
        return {std::move(walk.outcome), nullptr};
    }
    std::unique_ptr<IndexVolumeWindow> window(new IndexVolumeWindow(owner, std::move(walk.value)));
    // Form_Load runs only after construction, because load fills the drive box and chooses a drive
    // through controls that createControls makes.
    window->Form_Load();
    return {com::Outcome::success(), std::move(window)};
}

// run_ keeps references to this window and to *walk_, so walk_ must be declared before run_, as it
// is; in the other order run_ would be handed an empty pointer.
IndexVolumeWindow::IndexVolumeWindow(QWidget* owner, std::unique_ptr<DriveWalk> walk)
    // A fixed border with a close box, no minimise or maximise button.
    : DialogWithoutDefault(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      walk_(std::move(walk)),
      run_(*this, *walk_) {
    setObjectName(QStringLiteral("Ferret"));
    setWindowTitle(QStringLiteral("Index Volume"));
    setWindowIcon(platform::indexIcon());
    platform::setAccessibleRole(*this, QAccessible::Dialog);
    setFont(platform::systemFont(u"MS Sans Serif", 8.25));
    setFixedSize(platform::twipsToPixelsX(5535), platform::twipsToPixelsY(3270));
    setModal(true);
    createControls();
    // Centred on the available area of its screen; with no screen the window keeps its default
    // position.
    if (const QScreen* const screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }

    // Started at once with a 1 ms interval: while no walk is under way, the first tick sets the
    // list caption and file count and stops the timer, and runPass starts it again for each walk.
    folderTimer_.setInterval(1);
    connect(&folderTimer_, &QTimer::timeout, this, [this] { run_.folderTimerTick(); });
    folderTimer_.start();
    // Not started here: runStop starts it, and its tick clears the list and stops it, so it fires
    // once 200 ms after a Stop.
    clearTimer_.setInterval(200);
    connect(&clearTimer_, &QTimer::timeout, this, [this] { run_.clearTimerTick(); });
}

IndexVolumeWindow::~IndexVolumeWindow() = default;

void IndexVolumeWindow::createControls() {
    using platform::twipsRect;

    auto* const label2 = addAutoSizedLabel(this, "Label2", QStringLiteral("Index Drive:"),
                                           twipsRect(120, 120, 855, 195));
    driveBox_ = placeControl(new QComboBox(this), "Combo1", twipsRect(120, 360, 1455, 315));
    // Typed text is never added as an item, and chosenDrive reads only the current index.
    driveBox_->setEditable(true);
    driveBox_->setInsertPolicy(QComboBox::NoInsert);
    platform::nameAfterLabel(*driveBox_, *label2);
    // A user's choice only: choices made in code run the handler themselves.
    connect(driveBox_, &QComboBox::activated, this, [this] { driveBoxClicked(); });

    auto* const label1 =
        addAutoSizedLabel(this, "Label1", QStringLiteral("Enter File Name To Search:"),
                          twipsRect(1365, 45, 1965, 195));
    // Hidden along with its field, so the pattern handed to every walk is the "*.*" set here.
    label1->hide();
    patternField_ = platform::addTextBox(this, "txtSearch", twipsRect(1440, 285, 495, 285),
                                         QStringLiteral("*.*"));
    patternField_->hide();
    auto* const image1 = platform::addPicture(this, "Image1", twipsRect(1800, 195, 480, 480),
                                              platform::indexIcon().pixmap(32, 32));
    platform::describePicture(*image1, QStringLiteral("Index Volume"),
                              QStringLiteral("The Index Volume window's picture"));
    addLabel(this, "Label3", QStringLiteral("Tip: This may take several minutes."),
             twipsRect(2400, 240, 1470, 450))
        ->setWordWrap(true);
    beginButton_ = platform::addButton(this, "CmdSearch", QString::fromUtf16(kBeginCaption),
                                       twipsRect(4320, 165, 1095, 495));
    connect(beginButton_, &QPushButton::clicked, this, [this] { beginOrStop(); });

    // Hidden; MakeDirShorter writes the fitted folder here, and the connection made below passes
    // the text on to lblpath, which is the label the user sees.
    fittedFolderField_ = platform::addTextBox(this, "txtshortpath", twipsRect(120, 615, 5370, 195),
                                              QStringLiteral("txtshortpath"));
    fittedFolderField_->setFrame(false);
    fittedFolderField_->hide();
    // These helpers are never shown, so they are also kept out of what assistive technology reads.
    for (QWidget* helper : {static_cast<QWidget*>(label1), static_cast<QWidget*>(patternField_),
                            static_cast<QWidget*>(fittedFolderField_)}) {
        platform::hideFromAssistiveTechnology(*helper);
    }
    folderLabel_ = addLabel(this, "lblpath", QString::fromUtf16(kFileListCaption),
                            twipsRect(120, 735, 5370, 240));
    folderLabel_->setFont(platform::systemFont(u"Verdana", 8.25));
    connect(fittedFolderField_, &QLineEdit::textChanged, folderLabel_, &QLabel::setText);

    fileListModel_ = new QStringListModel(this);
    fileList_ = placeControl(new QListView(this), "List1", twipsRect(120, 960, 5295, 1620));
    fileList_->setModel(fileListModel_);
    fileList_->setUniformItemSizes(true);
    fileList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Named for what it holds, whatever lblpath shows during a walk.
    fileList_->setAccessibleName(QString::fromUtf16(kFileListCaption).chopped(1));

    fileCountLabel_ = addAutoSizedLabel(this, "Label4", QStringLiteral("Total Number Of File(s):"),
                                        twipsRect(120, 2670, 1665, 195));
    progressBar_ =
        placeControl(new QProgressBar(this), "ProgressBar1", twipsRect(120, 2895, 5295, 255));
    // The maximum is later set to the number of entries, so progress counts entries written.
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    progressBar_->setAccessibleName(QStringLiteral("Progress"));
    // Below the client area: never seen.
    totalFilesLabel_ =
        addAutoSizedLabel(this, "lblTotalFiles", QString(), twipsRect(1920, 4080, 45, 195));
    platform::hideFromAssistiveTechnology(*totalFilesLabel_);

    QWidget::setTabOrder(driveBox_, beginButton_);
    QWidget::setTabOrder(beginButton_, fileList_);
}

// Cuts the path to the 260-character buffer and compacts it to the hidden field's width in
// lblpath's font; when compactPath gives nothing, the fallback is built from the full path. For
// example "C:\Data\Music\Albums" becomes "C...\Albums", and a path with no backslash keeps the
// whole path after the ellipsis.
void IndexVolumeWindow::MakeDirShorter(const QString& folderPath) {
    const QString buffer = folderPath.left(kPathBufferLength);
    const int width = platform::twipsToPixelsX(kShortPathWidth);
    std::optional<QString> shown =
        platform::compactPath(buffer, width, QFontMetrics(folderLabel_->font()));
    if (!shown) {
        // The first character, an ellipsis and the last component.
        shown = folderPath.left(1) + u"...\\" + folderPath.mid(folderPath.lastIndexOf(u'\\') + 1);
    }
    fittedFolderField_->setText(*shown);
}

QStringList IndexVolumeWindow::listEntries() const {
    return fileListModel_->stringList();
}

// Signals are blocked while the box is refilled, and no entry is left current; load then picks one
// and runs the handler itself.
void IndexVolumeWindow::setDriveEntries(const QStringList& entries) {
    const QSignalBlocker quiet(driveBox_);
    driveBox_->clear();
    driveBox_->addItems(entries);
    driveBox_->setCurrentIndex(-1);
}

int IndexVolumeWindow::driveCount() const {
    return driveBox_->count();
}

// Chosen quietly, because the run calls driveChosen itself after choosing.
void IndexVolumeWindow::chooseDrive(int index) {
    const QSignalBlocker quiet(driveBox_);
    driveBox_->setCurrentIndex(index);
}

// No current index, as with an empty box, gives no drive.
std::optional<QString> IndexVolumeWindow::chosenDrive() const {
    const int chosen = driveBox_->currentIndex();
    if (chosen < 0) {
        return std::nullopt;
    }
    return driveBox_->itemText(chosen);
}

QString IndexVolumeWindow::beginCaption() const {
    return beginButton_->text();
}

void IndexVolumeWindow::setBeginCaption(const QString& caption) {
    beginButton_->setText(caption);
}

void IndexVolumeWindow::setBeginEnabled(bool enabled) {
    beginButton_->setEnabled(enabled);
}

QString IndexVolumeWindow::namePattern() const {
    return patternField_->text();
}

int IndexVolumeWindow::entryCount() const {
    return fileListModel_->rowCount();
}

void IndexVolumeWindow::showEntries(QStringList entries) {
    fileListModel_->setStringList(std::move(entries));
}

// An already empty model is not reset; beginOrStop clears the list before every pass.
void IndexVolumeWindow::clearEntries() {
    if (fileListModel_->rowCount() > 0) {
        fileListModel_->setStringList({});
    }
}

void IndexVolumeWindow::setTotalFiles(const QString& text) {
    setAutoSizedCaption(*totalFilesLabel_, text);
}

void IndexVolumeWindow::setFileCountCaption(const QString& text) {
    setAutoSizedCaption(*fileCountLabel_, text);
}

void IndexVolumeWindow::showListCaption(const QString& caption) {
    folderLabel_->setText(caption);
}

void IndexVolumeWindow::setProgressMaximum(int maximum) {
    progressBar_->setMaximum(maximum);
}

void IndexVolumeWindow::setProgress(int value) {
    progressBar_->setValue(value);
}

// The dialog's answer is not returned here: the run reads pendingVolume once the dialog closes.
void IndexVolumeWindow::askVolumeTitle() {
    SaveDialog dialog(this);
    dialog.exec();
}

// User input, timer ticks and a close of the window can all run inside this yield, which is why
// the run checks closing_ after it.
void IndexVolumeWindow::serviceWindow() {
    platform::yieldToEventLoop();
}

// Both timers are stopped before accept, so no tick reaches the run after the window is dismissed.
void IndexVolumeWindow::unload() {
    folderTimer_.stop();
    clearTimer_.stop();
    accept();
}

// The run hears of the close first, so a walk under way is stopped and the running handler sees
// closing_ before any more window calls.
void IndexVolumeWindow::closeEvent(QCloseEvent* event) {
    run_.windowClosing();
    folderTimer_.stop();
    clearTimer_.stop();
    QDialog::closeEvent(event);
}
int IndexVolumeWindow::showMessage(const QString& text, const QString& title,
                                   platform::MessageBoxIcon icon,
                                   platform::MessageBoxButtons buttons) {
    return platform::messageBox(this, text, title, icon, buttons);
}

// The window lives only for this call: exec runs it modally, and the unique_ptr destroys it on
// return.
void showIndexVolumeWindow(QWidget& owner) {
    const Reading<std::unique_ptr<IndexVolumeWindow>> created = IndexVolumeWindow::create(&owner);
    if (created.failed()) {
        platform::messageBox(
            &owner,
            u"The Index Volume window cannot open: its file finder, the Ferret control, could "
            u"not be started.\n\n" +
                created.outcome.message,
            QStringLiteral("Error..."), platform::MessageBoxIcon::Critical);
        return;
    }
    created.value->exec();
}

}  // namespace kob::indexing
