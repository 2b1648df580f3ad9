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

constexpr float kDesignClientWidth = 7815;
constexpr float kDesignClientHeight = 5685;

using platform::addAutoSizedLabel;
using platform::addButton;
using platform::addLabel;
using platform::placeControl;
using platform::twipsRect;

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
    frame_ = new platform::WindowFrame(*this);
    createControls();
    resize(platform::twipsToPixelsX(kDesignClientWidth),
           platform::twipsToPixelsY(kDesignClientHeight));
    keepMinimumSize();
}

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

void MainWindow::createControls() {
    image1_ = platform::addPicture(this, "Image1", twipsRect(3960, 0, 3765, 1020),
                                   platform::bannerPicture());
    connect(image1_, &platform::PictureBox::clicked, this, [this] { showAboutWindow(this); });
    platform::describePicture(*image1_, QStringLiteral("KOB DELV banner"),
                              QStringLiteral("Opens the About window; F1 does too."),
                              /*pressable=*/true);
    // F1 opens the About window from the keyboard; the banner takes no focus.
    auto* const help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { showAboutWindow(this); });

    label1_ = addLabel(this, "Label1", QStringLiteral("KOB DELV"), twipsRect(3960, 1020, 3735, 255),
                       Qt::AlignHCenter | Qt::AlignTop);
    label1_->setFont(platform::systemFont(u"MS Sans Serif", 8.25, true));

    label2_ =
        addLabel(this, "Label2",
                 QStringLiteral("         Kob Offline Catalogue -          Delve Every Volume"),
                 twipsRect(3960, 1320, 2775, 495), Qt::AlignHCenter | Qt::AlignTop);
    label2_->setWordWrap(true);

    label3_ = addAutoSizedLabel(this, "Label3", QStringLiteral("Search Text:"),
                                twipsRect(3960, 1900, 0, 0));
    text1_ = platform::addTextBox(this, "Text1", twipsRect(3960, 2130, 2295, 285));
    text1_->installEventFilter(this);
    platform::nameAfterLabel(*text1_, *label3_);

    command1_ =
        addButton(this, "Command1", QStringLiteral("Go Delving"), twipsRect(6360, 1920, 1335, 495));
    connect(command1_, &QPushButton::clicked, this, &MainWindow::goDelving);
    command5_ =
        addButton(this, "Command5", QStringLiteral("Stop"), twipsRect(6360, 1920, 1335, 495));
    command5_->hide();
    connect(command5_, &QPushButton::clicked, this, &MainWindow::requestStop);
    command3_ =
        addButton(this, "Command3", QStringLiteral("Add Volume"), twipsRect(6840, 1125, 855, 615));
    command3_->setEnabled(false);
    connect(command3_, &QPushButton::clicked, this, [this] {
        if (addVolume_) {
            addVolume_();
            Form_Load();
        }
    });

    label4_ = addAutoSizedLabel(this, "Label4", QStringLiteral("Available Volumes:"),
                                twipsRect(120, 90, 0, 0));
    command4_ = addButton(this, "Command4", QStringLiteral("Invert Selection"),
                          twipsRect(765, 30, 1485, 300));
    connect(command4_, &QPushButton::clicked, this, &MainWindow::invertSelection);
    command2_ = addButton(this, "Command2", QStringLiteral("View Protected"),
                          twipsRect(2355, 30, 1485, 300));
    command2_->setEnabled(false);
    connect(command2_, &QPushButton::clicked, this, [this] {
        if (viewProtected_) {
            viewProtected_();
            text1_->setFocus();
        }
    });

    volumes_ = new QStandardItemModel(this);
    list1_ = placeControl(new ExtentListView(this), "List1", twipsRect(120, 330, 3735, 2085));
    list1_->setModel(volumes_);
    platform::nameAfterLabel(*list1_, *label4_);

    label7_ = addAutoSizedLabel(this, "Label7", QStringLiteral("Found Files:"),
                                twipsRect(120, 2460, 0, 0));
    results_ = new ResultListModel(font(), platform::twipsPerPixelX(), this);
    list2_ = placeControl(new ResultListView(this), "List2", twipsRect(120, 2700, 7575, 1890));
    list2_->setModel(results_);
    resultMenu_ = new ResultMenu(this, *list2_, *results_, origins_);
    platform::nameAfterLabel(*list2_, *label7_);

    label6_ =
        addAutoSizedLabel(this, "Label6", QStringLiteral("Total:"), twipsRect(120, 4635, 0, 0));
    progressBar1_ =
        placeControl(new QProgressBar(this), "ProgressBar1", twipsRect(120, 4860, 7575, 240));
    label5_ =
        addAutoSizedLabel(this, "Label5", QStringLiteral("Volume:"), twipsRect(120, 5115, 0, 0));
    progressBar2_ =
        placeControl(new QProgressBar(this), "ProgressBar2", twipsRect(120, 5340, 7575, 240));
    for (QProgressBar* bar : {progressBar1_, progressBar2_}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
    }
    platform::nameAfterLabel(*progressBar1_, *label6_);
    platform::nameAfterLabel(*progressBar2_, *label5_);

    widthDefiner_ = placeControl(new QPushButton(this), "WidthDefiner", twipsRect(0, 0, 135, 150));
    widthDefiner_->hide();
    platform::hideFromAssistiveTechnology(*widthDefiner_);

    for (QWidget* label : {static_cast<QWidget*>(label1_), static_cast<QWidget*>(label2_),
                           static_cast<QWidget*>(label3_), static_cast<QWidget*>(label4_),
                           static_cast<QWidget*>(label5_), static_cast<QWidget*>(label6_),
                           static_cast<QWidget*>(label7_)}) {
        label->setAttribute(Qt::WA_TranslucentBackground);
    }
    QWidget::setTabOrder(list1_, command1_);
    QWidget::setTabOrder(command1_, text1_);
    QWidget::setTabOrder(text1_, list2_);
    QWidget::setTabOrder(list2_, command2_);
    QWidget::setTabOrder(command2_, command3_);
    QWidget::setTabOrder(command3_, command5_);
    QWidget::setTabOrder(command5_, command4_);
}

void MainWindow::setAddVolumeAction(std::function<void()> action) {
    addVolume_ = std::move(action);
    command3_->setEnabled(static_cast<bool>(addVolume_));
}

void MainWindow::setViewProtectedAction(std::function<void()> action) {
    viewProtected_ = std::move(action);
    command2_->setEnabled(static_cast<bool>(viewProtected_));
}

float MainWindow::layoutUnit() const {
    return widthTwips(widthDefiner_);
}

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

void MainWindow::Form_Load() {
    catalog::WindowSize size = outerSizeTwips();
    const QSize frame = frame_->normalFrame();
    const catalog::WindowSize design{
        kDesignClientWidth + static_cast<float>(platform::pixelsToTwipsX(frame.width())),
        kDesignClientHeight + static_cast<float>(platform::pixelsToTwipsY(frame.height()))};
    const catalog::LoadStage stage =
        isVisible() ? catalog::LoadStage::Reload : catalog::LoadStage::StartUp;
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
        if (screen != nullptr && frame_->outerSize().width() > screen->geometry().width()) {
            setWindowState(windowState() | Qt::WindowMaximized);
        }
    }

    const bool listProtected = settings_.MasterPassword().verify(passwordField_());
    const QStringView pattern =
        listProtected ? catalog::kAllVolumesPattern : catalog::kOpenVolumesPattern;
    setFoundLabel(QStringLiteral("Found Files:"));
    text1_->clear();

    fileList_ = catalog::listVolumeFiles(pattern);
    ++listGeneration_;
    volumes_->clear();
    origins_.clear();
    results_->clear();
    widestVolume_ = 0;
    for (const QString& file : fileList_) {
        const QString title = catalog::displayTitle(file);
        auto* item = new QStandardItem(title);
        item->setCheckable(true);
        item->setCheckState(Qt::Checked);
        item->setEditable(false);
        volumes_->appendRow(item);
        widestVolume_ = std::max(widestVolume_, measureTwips(title));
    }
    label4_->setText(QString::number(volumes_->rowCount()) + u" Available Volumes:");
    label4_->adjustSize();
    platform::nameAfterLabel(*list1_, *label4_);
    AddHorizontalScrollToLB(*list1_);
    list1_->scrollToTop();
    if (!isVisible()) {
        frame_->centreOnScreen();
    }
    show();
    platform::yieldToEventLoop();
    // After a window over this one closed, the window manager may have left
    // no window active: take the activation back with the focus.
    if (!isActiveWindow()) {
        activateWindow();
    }
    text1_->setFocus();
}

void MainWindow::AddHorizontalScrollToLB(const QAbstractScrollArea& list) {
    const bool volumeList = &list == list1_;
    const bool hasItems = volumeList ? volumes_->rowCount() > 0 : results_->count() > 0;
    const float widest = volumeList ? widestVolume_ : results_->widestWidth();
    const int extent =
        horizontalExtent(hasItems, widest, measureTwips(QStringLiteral(" ")), widthTwips(&list),
                         layoutUnit(), platform::twipsPerPixelX());
    if (volumeList) {
        list1_->setHorizontalExtent(extent);
    } else {
        list2_->setHorizontalExtent(extent);
    }
}

void MainWindow::runLayout() {
    if (laying_ || isMinimized()) {
        return;
    }
    laying_ = true;
    keepMinimumSize();
    const float u = layoutUnit();
    catalog::WindowSize outer = outerSizeTwips();
    LayoutInput in;
    in.width = std::max(outer.width, minimumOuterWidth(u));
    in.height = std::max(outer.height, minimumOuterHeight(u));
    in.unit = u;
    in.image1Width = widthTwips(image1_);
    in.label1Width = widthTwips(label1_);
    in.command1Width = widthTwips(command1_);
    in.command2Width = widthTwips(command2_);
    in.command3Width = widthTwips(command3_);
    in.command4Width = widthTwips(command4_);
    in.command5Width = widthTwips(command5_);
    in.text1Width = widthTwips(text1_);
    in.list1Left = leftTwips(list1_);
    in.list1Height = heightTwips(list1_);
    in.progressBar1Height = heightTwips(progressBar1_);
    in.progressBar2Height = heightTwips(progressBar2_);
    const LayoutResult out = layMainWindow(in);

    setLeftTwips(image1_, out.image1Left);
    setLeftTwips(label1_, out.label1Left);
    setLeftTwips(command3_, out.command3Left);
    setLeftTwips(command1_, out.command1Left);
    setLeftTwips(command5_, out.command5Left);
    setLeftTwips(text1_, out.text1Left);
    setLeftTwips(label3_, out.label3Left);
    setLeftTwips(label2_, out.label2Left);
    setWidthTwips(list1_, out.list1Width);
    setLeftTwips(command2_, out.command2Left);
    setLeftTwips(command4_, out.command4Left);
    setWidthTwips(list2_, out.list2Width);
    setWidthTwips(progressBar1_, out.progressBar1Width);
    setWidthTwips(progressBar2_, out.progressBar2Width);
    setTopTwips(progressBar2_, out.progressBar2Top);
    setTopTwips(label5_, out.label5Top);
    setTopTwips(progressBar1_, out.progressBar1Top);
    setTopTwips(label6_, out.label6Top);
    AddHorizontalScrollToLB(*list1_);
    AddHorizontalScrollToLB(*list2_);
    setHeightTwips(list2_, out.list2Height);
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
    settings_.SaveSettingsKeepPassword(outerSizeTwips());
    closing_ = true;
    event->accept();
    QCoreApplication::quit();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text1_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        QChar typed;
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
        switch (searchKeyAction(typed, command1_->isEnabled())) {
            case SearchKeyAction::StartSearch:
                goDelving();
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
    if (command1_->isEnabled()) {
        runCatalogueSearch(*this);
    }
}

void MainWindow::invertSelection() {
    for (int row = 0; row < volumes_->rowCount(); ++row) {
        QStandardItem* item = volumes_->item(row);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    if (volumes_->rowCount() > 0) {
        list1_->setCurrentIndex(volumes_->index(0, 0));
    }
    text1_->setFocus();
}

void MainWindow::requestStop() {
    stopRequested_ = true;
    command1_->setEnabled(false);
    command5_->setEnabled(false);
    text1_->setFocus();
}

int MainWindow::volumeCount() const {
    return volumes_->rowCount();
}

bool MainWindow::isVolumeTicked(int index) const {
    return volumes_->item(index)->checkState() == Qt::Checked;
}

QString MainWindow::volumeTitle(int index) const {
    return volumes_->item(index)->text();
}

QString MainWindow::volumeFileName(int index) const {
    return fileList_.value(index);
}

QString MainWindow::searchText() const {
    return text1_->text();
}

void MainWindow::setGoEnabled(bool enabled) {
    command1_->setEnabled(enabled);
}
void MainWindow::setGoVisible(bool visible) {
    command1_->setVisible(visible);
}
void MainWindow::setStopEnabled(bool enabled) {
    command5_->setEnabled(enabled);
}
void MainWindow::setStopVisible(bool visible) {
    command5_->setVisible(visible);
}

void MainWindow::setFoundLabel(const QString& text) {
    label7_->setText(text);
    label7_->adjustSize();
    platform::nameAfterLabel(*list2_, *label7_);
}

void MainWindow::showMessage(const QString& text, const QString& title) {
    // The parts a search leaves unpainted show their final state behind the box.
    setLiveParts(true);
    repaint();
    platform::messageBox(this, text, title);
}

void MainWindow::focusSearchText() {
    text1_->setFocus();
}
void MainWindow::clearResults() {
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
    AddHorizontalScrollToLB(*list2_);
}

namespace {

// A progress bar repaints at once on every visible change; between two yields
// nobody can see it, so the new value is only drawn when the window is next
// serviced.
void setProgress(QProgressBar& bar, int maximum, int value) {
    const bool painting = bar.updatesEnabled();
    bar.setUpdatesEnabled(false);
    bar.setRange(0, std::max(maximum, 1));
    bar.setValue(value);
    bar.setUpdatesEnabled(painting);
}

// While a search runs, the parts it changes are drawn at most this often: the
// window is serviced after every 99 hits, far more often than anyone can see.
constexpr qint64 kSearchRepaintMilliseconds = 40;

}  // namespace

void MainWindow::setLiveParts(bool painting) {
    for (QWidget* part : {static_cast<QWidget*>(list2_), static_cast<QWidget*>(progressBar1_),
                          static_cast<QWidget*>(progressBar2_), static_cast<QWidget*>(label7_)}) {
        part->setUpdatesEnabled(painting);
    }
}

void MainWindow::serviceWindow() {
    const bool paint = !lastPaint_.isValid() || lastPaint_.elapsed() >= kSearchRepaintMilliseconds;
    if (paint) {
        setLiveParts(true);
        lastPaint_.start();
    }
    platform::yieldToEventLoop();
    setLiveParts(false);
}

void MainWindow::searchEnded() {
    lastPaint_.invalidate();
    setLiveParts(true);
}

void MainWindow::setOverallProgress(int maximum, int value) {
    setProgress(*progressBar1_, maximum, value);
}

void MainWindow::setVolumeProgress(qint64 maximum, qint64 value) {
    // The bar counts in ints: scale a large volume down to permille steps.
    constexpr qint64 kSteps = 1000;
    const qint64 scaled = maximum > 0 ? value * kSteps / maximum : 0;
    setProgress(*progressBar2_, static_cast<int>(kSteps), static_cast<int>(scaled));
}

}  // namespace kob::browser
