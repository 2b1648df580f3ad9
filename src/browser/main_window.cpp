/*
 * MainWindow is the browser's main form. It builds its controls at fixed twip rectangles, lays
 * them out again through layMainWindow on every resize, and fills the volume list in Form_Load,
 * which serves both start-up and reload. It also implements SearchWindow, so runCatalogueSearch
 * drives its buttons, lists and progress bars. During a search the result list, both bars and the
 * found label have painting turned off; serviceWindow turns it back on at most every 40 ms while
 * it yields to the event loop. Each reload bumps listGeneration_, and origins_ and results_ are
 * always cleared together, so the origins and the result lines stay in step.
 */
#include "main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStandardItemModel>
#include <cmath>

#include "browser/about_window.h"
#include "browser/extent_list_view.h"
#include "browser/result_list_model.h"
#include "browser/result_list_view.h"
#include "browser/result_menu.h"
#include "catalog/volumes.h"
#include "platform/event_loop.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/ui/accessibility.h"
#include "platform/ui/artwork.h"
#include "platform/ui/fonts.h"
#include "platform/ui/form_kit.h"
#include "platform/ui/twips.h"
#include "platform/ui/window_size.h"

namespace kob::browser {

namespace catalog = kob::catalog;
namespace platform = kob::platform;

namespace {

// The client size in twips: the constructor resizes to it, and Form_Load adds the normal frame to
// make the outer design size passed to the settings.
constexpr float kDesignClientWidth = 7815;
constexpr float kDesignClientHeight = 5685;

using platform::addAutoSizedLabel;
using platform::addButton;
using platform::addLabel;
using platform::placeControl;
using platform::twipsRect;

// These move or resize one axis in twips and keep the other axis's pixels; sizes below zero become
// zero.
void setLeftTwips(QWidget* widget, float left) {
    widget->move(platform::twipsToPixelsX(left), widget->y());
}
void setTopTwips(QWidget* widget, float top) {
    widget->move(widget->x(), platform::twipsToPixelsY(top));
}
void setWidthTwips(QWidget* widget, float width) {
    widget->resize(std::max(0, platform::twipsToPixelsX(width)), widget->height());
}
void setHeightTwips(QWidget* widget, float height) {
    widget->resize(widget->width(), std::max(0, platform::twipsToPixelsY(height)));
}
// The readers turn the current pixel geometry back into twips for the layout input.
float widthTwips(const QWidget* widget) {
    return static_cast<float>(platform::pixelsToTwipsX(widget->width()));
}
float heightTwips(const QWidget* widget) {
    return static_cast<float>(platform::pixelsToTwipsY(widget->height()));
}
float leftTwips(const QWidget* widget) {
    return static_cast<float>(platform::pixelsToTwipsX(widget->x()));
}

}  // namespace

// Enter starts a search only while Go is enabled. Otherwise '\r' falls into the discard list, so
// Enter during a search inserts nothing. Characters not allowed in file names, and tab and line
// feed, are discarded too.
SearchKeyAction searchKeyAction(QChar typed, bool searchEnabled) {
    if (typed == u'\r' && searchEnabled) {
        return SearchKeyAction::StartSearch;
    }
    if (QStringView(u"*\\/:?<>|\"\t\n\r").contains(typed)) {
        return SearchKeyAction::Discard;
    }
    return SearchKeyAction::Insert;
}

MainWindow::MainWindow(catalog::Settings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window),
      settings_(settings),
      endProgram_([] { platform::exitProcessNow(0); }),
      passwordField_([] { return QString(); }) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("KOB DELV"));
    setWindowIcon(platform::programWindowIcon());
    setFont(platform::systemFont(u"MS Sans Serif", 8.25));
    platform::setAccessibleRole(*this, QAccessible::Window);
    // Created before createControls and the resize, because keepMinimumSize reads the frame and
    // the hidden width definer.
    frame_ = new platform::WindowFrame(*this);
    createControls();
    // Opens at the design client size; Form_Load may then resize it from the settings.
    resize(platform::twipsToPixelsX(kDesignClientWidth),
           platform::twipsToPixelsY(kDesignClientHeight));
    keepMinimumSize();
}

// The minimum outer size follows the layout unit, and the client minimum is that less the normal
// frame. The width goes through twipsToPixelsX, while the height is floored to whole pixels.
void MainWindow::keepMinimumSize() {
    // 35.7u is no whole number of pixels: the window keeps the pixel below it.
    const float u = layoutUnit();
    const QSize minimumOuter(
        platform::twipsToPixelsX(minimumOuterWidth(u)),
        static_cast<int>(
            std::floor(static_cast<double>(minimumOuterHeight(u)) / platform::twipsPerPixelY())));
    if (isMaximized()) {
        return;  // a new minimum could make the window manager undo the maximise
    }
    const QSize minimumClient = minimumOuter - frame_->normalFrame();
    if (minimumSize() != minimumClient) {
        setMinimumSize(minimumClient);
    }
}

MainWindow::~MainWindow() = default;

// Each control gets its name and design rectangle. Stop shares Go's rectangle and starts hidden,
// and the search swaps the two.
void MainWindow::createControls() {
    bannerPicture_ = platform::addPicture(this, "Image1", twipsRect(3960, 0, 3765, 1020),
                                          platform::bannerPicture());
    connect(bannerPicture_, &platform::PictureBox::clicked, this,
            [this] { showAboutWindow(this); });
    platform::describePicture(*bannerPicture_, QStringLiteral("KOB DELV banner"),
                              QStringLiteral("Opens the About window; F1 does too."),
                              /*pressable=*/true);
    // F1 opens the About window from the keyboard; the banner takes no focus.
    auto* const help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { showAboutWindow(this); });

    titleLabel_ = addLabel(this, "Label1", QStringLiteral("KOB DELV"),
                           twipsRect(3960, 1020, 3735, 255), Qt::AlignHCenter | Qt::AlignTop);
    titleLabel_->setFont(platform::systemFont(u"MS Sans Serif", 8.25, true));

    subtitleLabel_ =
        addLabel(this, "Label2",
                 QStringLiteral("         Kob Offline Catalogue -          Delve Every Volume"),
                 twipsRect(3960, 1320, 2775, 495), Qt::AlignHCenter | Qt::AlignTop);
    subtitleLabel_->setWordWrap(true);

    searchTextLabel_ = addAutoSizedLabel(this, "Label3", QStringLiteral("Search Text:"),
                                         twipsRect(3960, 1900, 0, 0));
    searchField_ = platform::addTextBox(this, "Text1", twipsRect(3960, 2130, 2295, 285));
    // Keys typed into the search field pass through eventFilter first.
    searchField_->installEventFilter(this);
    platform::nameAfterLabel(*searchField_, *searchTextLabel_);

    goButton_ =
        addButton(this, "Command1", QStringLiteral("Go Delving"), twipsRect(6360, 1920, 1335, 495));
    connect(goButton_, &QPushButton::clicked, this, &MainWindow::goDelving);
    stopButton_ =
        addButton(this, "Command5", QStringLiteral("Stop"), twipsRect(6360, 1920, 1335, 495));
    stopButton_->hide();
    connect(stopButton_, &QPushButton::clicked, this, &MainWindow::requestStop);
    addVolumeButton_ =
        addButton(this, "Command3", QStringLiteral("Add Volume"), twipsRect(6840, 1125, 855, 615));
    // Stays disabled until setAddVolumeAction supplies an action.
    addVolumeButton_->setEnabled(false);
    connect(addVolumeButton_, &QPushButton::clicked, this, [this] {
        if (addVolume_) {
            addVolume_();
            // The window is visible by now, so this runs Form_Load as a reload, which may add the
            // new volume to the list.
            Form_Load();
        }
    });

    volumeCountLabel_ = addAutoSizedLabel(this, "Label4", QStringLiteral("Available Volumes:"),
                                          twipsRect(120, 90, 0, 0));
    invertSelectionButton_ = addButton(this, "Command4", QStringLiteral("Invert Selection"),
                                       twipsRect(765, 30, 1485, 300));
    connect(invertSelectionButton_, &QPushButton::clicked, this, &MainWindow::invertSelection);
    viewProtectedButton_ = addButton(this, "Command2", QStringLiteral("View Protected"),
                                     twipsRect(2355, 30, 1485, 300));
    viewProtectedButton_->setEnabled(false);
    connect(viewProtectedButton_, &QPushButton::clicked, this, [this] {
        if (viewProtected_) {
            viewProtected_();
            searchField_->setFocus();
        }
    });

    volumes_ = new QStandardItemModel(this);
    volumeList_ = placeControl(new ExtentListView(this), "List1", twipsRect(120, 330, 3735, 2085));
    volumeList_->setModel(volumes_);
    platform::nameAfterLabel(*volumeList_, *volumeCountLabel_);

    foundLabel_ = addAutoSizedLabel(this, "Label7", QStringLiteral("Found Files:"),
                                    twipsRect(120, 2460, 0, 0));
    // The model is given the font and twips per pixel so it can measure its widest line for the
    // horizontal extent.
    results_ = new ResultListModel(font(), platform::twipsPerPixelX(), this);
    resultList_ = placeControl(new ResultListView(this), "List2", twipsRect(120, 2700, 7575, 1890));
    resultList_->setModel(results_);
    // The menu shares origins_ with noteResultOrigins, which fills it during a search.
    resultMenu_ = new ResultMenu(this, *resultList_, *results_, origins_);
    platform::nameAfterLabel(*resultList_, *foundLabel_);

    totalLabel_ =
        addAutoSizedLabel(this, "Label6", QStringLiteral("Total:"), twipsRect(120, 4635, 0, 0));
    overallProgress_ =
        placeControl(new QProgressBar(this), "ProgressBar1", twipsRect(120, 4860, 7575, 240));
    volumeLabel_ =
        addAutoSizedLabel(this, "Label5", QStringLiteral("Volume:"), twipsRect(120, 5115, 0, 0));
    volumeProgress_ =
        placeControl(new QProgressBar(this), "ProgressBar2", twipsRect(120, 5340, 7575, 240));
    for (QProgressBar* bar : {overallProgress_, volumeProgress_}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
    }
    platform::nameAfterLabel(*overallProgress_, *totalLabel_);
    platform::nameAfterLabel(*volumeProgress_, *volumeLabel_);

    // Never shown; its width in twips is the layout unit that the minimum size and layMainWindow
    // use.
    widthDefiner_ = placeControl(new QPushButton(this), "WidthDefiner", twipsRect(0, 0, 135, 150));
    widthDefiner_->hide();
    platform::hideFromAssistiveTechnology(*widthDefiner_);

    for (QWidget* label :
         {static_cast<QWidget*>(titleLabel_), static_cast<QWidget*>(subtitleLabel_),
          static_cast<QWidget*>(searchTextLabel_), static_cast<QWidget*>(volumeCountLabel_),
          static_cast<QWidget*>(volumeLabel_), static_cast<QWidget*>(totalLabel_),
          static_cast<QWidget*>(foundLabel_)}) {
        label->setAttribute(Qt::WA_TranslucentBackground);
    }
    // A fixed tab chain starting at the volume list; the hidden Stop keeps its place between Add
    // Volume and Invert Selection.
    QWidget::setTabOrder(volumeList_, goButton_);
    QWidget::setTabOrder(goButton_, searchField_);
    QWidget::setTabOrder(searchField_, resultList_);
    QWidget::setTabOrder(resultList_, viewProtectedButton_);
    QWidget::setTabOrder(viewProtectedButton_, addVolumeButton_);
    QWidget::setTabOrder(addVolumeButton_, stopButton_);
    QWidget::setTabOrder(stopButton_, invertSelectionButton_);
}

void MainWindow::setAddVolumeAction(std::function<void()> action) {
    addVolume_ = std::move(action);
    // An empty function leaves the button disabled, so the lambda above never calls an empty
    // action.
    addVolumeButton_->setEnabled(static_cast<bool>(addVolume_));
}

void MainWindow::setViewProtectedAction(std::function<void()> action) {
    viewProtected_ = std::move(action);
    viewProtectedButton_->setEnabled(static_cast<bool>(viewProtected_));
}

float MainWindow::layoutUnit() const {
    return widthTwips(widthDefiner_);
}

// A pixel width times twips per pixel gives the text's width in twips.
float MainWindow::measureTwips(const QString& text) const {
    // The window's font, "&" shown as itself: plain text measuring.
    return static_cast<float>(QFontMetricsF(font()).horizontalAdvance(text) *
                              platform::twipsPerPixelX());
}

catalog::WindowSize MainWindow::outerSizeTwips() const {
    const QSize outer = frame_->outerSize();
    return {static_cast<float>(platform::pixelsToTwipsX(outer.width())),
            static_cast<float>(platform::pixelsToTwipsY(outer.height()))};
}

// Serves as start-up while the window is hidden and as reload once shown, and re-reads the
// settings, the password and the volume files.
void MainWindow::Form_Load() {
    catalog::WindowSize size = outerSizeTwips();
    const QSize frame = frame_->normalFrame();
    const catalog::WindowSize design{
        kDesignClientWidth + static_cast<float>(platform::pixelsToTwipsX(frame.width())),
        kDesignClientHeight + static_cast<float>(platform::pixelsToTwipsY(frame.height()))};
    const catalog::LoadStage stage =
        isVisible() ? catalog::LoadStage::Reload : catalog::LoadStage::StartUp;
    // LoadSettings may change size; only a Loaded result applies it to the window.
    const catalog::LoadResult loaded = settings_.LoadSettings(stage, design, size);
    if (loaded == catalog::LoadResult::EndProgram) {
        endProgram_();
        return;
    }
    if (loaded == catalog::LoadResult::Loaded) {
        // Width first, then height, each running the layout.
        frame_->setOuterSize({platform::twipsToPixelsX(size.width), frame_->outerSize().height()});
        runLayout();
        frame_->setOuterSize({frame_->outerSize().width(), platform::twipsToPixelsY(size.height)});
        runLayout();
        const QScreen* screen = this->screen();
        // A saved width larger than the screen is shown maximised.
        if (screen != nullptr && frame_->outerSize().width() > screen->geometry().width()) {
            setWindowState(windowState() | Qt::WindowMaximized);
        }
    }

    // A password that verifies lists the protected volumes as well as the open ones.
    const bool listProtected = settings_.MasterPassword().verify(passwordField_());
    const QStringView pattern =
        listProtected ? catalog::kAllVolumesPattern : catalog::kOpenVolumesPattern;
    setFoundLabel(QStringLiteral("Found Files:"));
    searchField_->clear();

    fileList_ = catalog::listVolumeFiles(pattern);
    // Bumped before anything is cleared, so a search that resumes from a yield in this reload sees
    // interrupted() and stops.
    ++listGeneration_;
    volumes_->clear();
    origins_.clear();
    results_->clear();
    // The model is emptied first, so the spare it releases is no longer needed.
    results_->releaseSpare();
    widestVolume_ = 0;
    for (const QString& file : fileList_) {
        const QString title = catalog::displayTitle(file);
        auto* item = new QStandardItem(title);
        item->setCheckable(true);
        // Every volume starts ticked, and the widest title sets the list's extent.
        item->setCheckState(Qt::Checked);
        item->setEditable(false);
        volumes_->appendRow(item);
        widestVolume_ = std::max(widestVolume_, measureTwips(title));
    }
    volumeCountLabel_->setText(QString::number(volumes_->rowCount()) + u" Available Volumes:");
    volumeCountLabel_->adjustSize();
    platform::nameAfterLabel(*volumeList_, *volumeCountLabel_);
    AddHorizontalScrollToLB(*volumeList_);
    volumeList_->scrollToTop();
    if (!isVisible()) {
        // Centred only at start-up; a reload leaves the window where the user put it.
        frame_->centreOnScreen();
    }
    show();
    // Lets the show take effect before the active-window check below.
    platform::yieldToEventLoop();
    // After a window over this one closed, the window manager may have left
    // no window active: take the activation back with the focus.
    if (!isActiveWindow()) {
        activateWindow();
    }
    searchField_->setFocus();
}

// The list is identified by its address; any list but the volume list is treated as the result
// list.
void MainWindow::AddHorizontalScrollToLB(const QAbstractScrollArea& list) {
    const bool volumeList = &list == volumeList_;
    const bool hasItems = volumeList ? volumes_->rowCount() > 0 : results_->count() > 0;
    const float widest = volumeList ? widestVolume_ : results_->widestWidth();
    const int extent =
        horizontalExtent(hasItems, widest, measureTwips(QStringLiteral(" ")), widthTwips(&list),
                         layoutUnit(), platform::twipsPerPixelX());
    if (volumeList) {
        volumeList_->setHorizontalExtent(extent);
    } else {
        resultList_->setHorizontalExtent(extent);
    }
}

void MainWindow::runLayout() {
    // laying_ stops the moves and resizes below from running the layout again; a minimised window
    // keeps its layout until restored.
    if (laying_ || isMinimized()) {
        return;
    }
    laying_ = true;
    keepMinimumSize();
    const float u = layoutUnit();
    catalog::WindowSize outer = outerSizeTwips();
    LayoutInput in;
    // A window smaller than the minimum is laid out as if it had the minimum size.
    in.width = std::max(outer.width, minimumOuterWidth(u));
    in.height = std::max(outer.height, minimumOuterHeight(u));
    in.unit = u;
    in.image1Width = widthTwips(bannerPicture_);
    in.label1Width = widthTwips(titleLabel_);
    in.command1Width = widthTwips(goButton_);
    in.command2Width = widthTwips(viewProtectedButton_);
    in.command3Width = widthTwips(addVolumeButton_);
    in.command4Width = widthTwips(invertSelectionButton_);
    in.command5Width = widthTwips(stopButton_);
    in.text1Width = widthTwips(searchField_);
    in.list1Left = leftTwips(volumeList_);
    in.list1Height = heightTwips(volumeList_);
    in.progressBar1Height = heightTwips(overallProgress_);
    in.progressBar2Height = heightTwips(volumeProgress_);
    const LayoutResult out = layMainWindow(in);

    setLeftTwips(bannerPicture_, out.image1Left);
    setLeftTwips(titleLabel_, out.label1Left);
    setLeftTwips(addVolumeButton_, out.command3Left);
    setLeftTwips(goButton_, out.command1Left);
    setLeftTwips(stopButton_, out.command5Left);
    setLeftTwips(searchField_, out.text1Left);
    setLeftTwips(searchTextLabel_, out.label3Left);
    setLeftTwips(subtitleLabel_, out.label2Left);
    setWidthTwips(volumeList_, out.list1Width);
    setLeftTwips(viewProtectedButton_, out.command2Left);
    setLeftTwips(invertSelectionButton_, out.command4Left);
    setWidthTwips(resultList_, out.list2Width);
    setWidthTwips(overallProgress_, out.progressBar1Width);
    setWidthTwips(volumeProgress_, out.progressBar2Width);
    setTopTwips(volumeProgress_, out.progressBar2Top);
    setTopTwips(volumeLabel_, out.label5Top);
    setTopTwips(overallProgress_, out.progressBar1Top);
    setTopTwips(totalLabel_, out.label6Top);
    // The extents follow the new list widths, and the result list's height is applied last.
    AddHorizontalScrollToLB(*volumeList_);
    AddHorizontalScrollToLB(*resultList_);
    setHeightTwips(resultList_, out.list2Height);
    laying_ = false;
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    runLayout();
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        runLayout();  // restoring a minimised window lays it out again
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The size is saved before closing_ is set, and closing_ ends a search that resumes from its
    // yield.
    settings_.SaveSettingsKeepPassword(outerSizeTwips());
    closing_ = true;
    event->accept();
    QCoreApplication::quit();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == searchField_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        QChar typed;
        // Return and Enter both map to '\r'. Keys whose text is not exactly one character are left
        // to the field.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            typed = u'\r';
        } else if (key->key() == Qt::Key_Tab) {
            return false;  // moves the focus; never reaches the text
        } else if (key->text().size() == 1) {
            typed = key->text().front();
        }
        if (typed.isNull()) {
            return false;
        }
        switch (searchKeyAction(typed, goButton_->isEnabled())) {
            case SearchKeyAction::StartSearch:
                goDelving();
                // Handled keys return true so the field never receives them.
                return true;
            case SearchKeyAction::Discard:
                return true;
            case SearchKeyAction::Insert:
                return false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::goDelving() {
    // Reached both from the button and from Enter, so a search cannot start while one runs.
    if (goButton_->isEnabled()) {
        runCatalogueSearch(*this);
    }
}

void MainWindow::invertSelection() {
    for (int row = 0; row < volumes_->rowCount(); ++row) {
        QStandardItem* item = volumes_->item(row);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    if (volumes_->rowCount() > 0) {
        // Selects the first row after the change.
        volumeList_->setCurrentIndex(volumes_->index(0, 0));
    }
    searchField_->setFocus();
}

void MainWindow::requestStop() {
    stopRequested_ = true;
    // Both buttons stay disabled until the search takes the request and enables them again.
    goButton_->setEnabled(false);
    stopButton_->setEnabled(false);
    searchField_->setFocus();
}

int MainWindow::volumeCount() const {
    return volumes_->rowCount();
}

bool MainWindow::isVolumeTicked(int index) const {
    // The index must name an existing row; item() is dereferenced unchecked.
    return volumes_->item(index)->checkState() == Qt::Checked;
}

QString MainWindow::volumeTitle(int index) const {
    return volumes_->item(index)->text();
}

QString MainWindow::volumeFileName(int index) const {
    // value() gives an empty string for an index beyond fileList_.
    return fileList_.value(index);
}

QString MainWindow::searchText() const {
    return searchField_->text();
}

void MainWindow::setGoEnabled(bool enabled) {
    goButton_->setEnabled(enabled);
}
void MainWindow::setGoVisible(bool visible) {
    goButton_->setVisible(visible);
}
void MainWindow::setStopEnabled(bool enabled) {
    stopButton_->setEnabled(enabled);
}
void MainWindow::setStopVisible(bool visible) {
    stopButton_->setVisible(visible);
}

void MainWindow::setFoundLabel(const QString& text) {
    foundLabel_->setText(text);
    foundLabel_->adjustSize();
    platform::nameAfterLabel(*resultList_, *foundLabel_);
}

void MainWindow::showMessage(const QString& text, const QString& title) {
    // The parts a search leaves unpainted show their final state behind the box.
    setLiveParts(true);
    repaint();
    platform::messageBox(this, text, title);
}

void MainWindow::focusSearchText() {
    searchField_->setFocus();
}
void MainWindow::clearResults() {
    // Cleared together with the results, so no origin outlives its line.
    origins_.clear();
    results_->clear();
}
void MainWindow::noteResultOrigins(const QString& volumeFile, const QString& title,
                                   QStringView firstCharacters) {
    origins_.append(volumeFile, title, firstCharacters);
}

void MainWindow::appendResults(const ResultLines& lines) {
    results_->append(lines);
}
int MainWindow::resultCount() const {
    return results_->count();
}
void MainWindow::updateResultExtent() {
    AddHorizontalScrollToLB(*resultList_);
}

namespace {

// A progress bar repaints at once on every visible change; between two yields
// nobody can see it, so the new value is only drawn when the window is next
// serviced.
void setProgress(QProgressBar& bar, int maximum, int value) {
    const bool painting = bar.updatesEnabled();
    bar.setUpdatesEnabled(false);
    // A maximum below 1 becomes 1: with no volumes, the range is 0 to 1 and the bar stays empty.
    bar.setRange(0, std::max(maximum, 1));
    bar.setValue(value);
    bar.setUpdatesEnabled(painting);
}

// While a search runs, the parts it changes are drawn at most this often: the
// window is serviced after every 99 hits, far more often than anyone can see.
constexpr qint64 kSearchRepaintMilliseconds = 40;

}  // namespace

void MainWindow::setLiveParts(bool painting) {
    for (QWidget* part :
         {static_cast<QWidget*>(resultList_), static_cast<QWidget*>(overallProgress_),
          static_cast<QWidget*>(volumeProgress_), static_cast<QWidget*>(foundLabel_)}) {
        part->setUpdatesEnabled(painting);
    }
}

void MainWindow::serviceWindow() {
    // Painting is allowed on the first service and whenever 40 ms have passed. Services at 0, 15,
    // 30 and 45 ms paint at 0 and 45 only.
    const bool paint = !lastPaint_.isValid() || lastPaint_.elapsed() >= kSearchRepaintMilliseconds;
    if (paint) {
        setLiveParts(true);
        lastPaint_.start();
    }
    platform::yieldToEventLoop();
    // Painting is off again after every yield, so changes between yields are not drawn.
    setLiveParts(false);
}

void MainWindow::searchEnded() {
    results_->releaseSpare();
    // Invalidated so the next search paints on its first service.
    lastPaint_.invalidate();
    setLiveParts(true);
}

void MainWindow::setOverallProgress(int maximum, int value) {
    setProgress(*overallProgress_, maximum, value);
}

void MainWindow::setVolumeProgress(qint64 maximum, qint64 value) {
    // The bar counts in ints: scale a large volume down to permille steps.
    constexpr qint64 kSteps = 1000;
    // Scaled to permille. 500,000 bytes read of 2,000,000 gives 250; a zero maximum gives 0.
    const qint64 scaled = maximum > 0 ? value * kSteps / maximum : 0;
    setProgress(*volumeProgress_, static_cast<int>(kSteps), static_cast<int>(scaled));
}

}  // namespace kob::browser
