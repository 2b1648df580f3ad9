#include "indexing/index_volume_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalBlocker>
#include <QStringListModel>

#include "browser/artwork.h"
#include "browser/picture_box.h"
#include "finder/ferret_identity.h"
#include "indexing/drive_readiness.h"
#include "indexing/index_window_description.h"
#include "platform/event_loop.h"
#include "platform/message_box.h"
#include "platform/ui/command_button.h"
#include "platform/ui/design_placement.h"
#include "platform/ui/fonts.h"
#include "platform/ui/path_compaction.h"
#include "platform/ui/twips.h"

namespace kob::indexing {
namespace {

namespace dispid = kob::finder::ferret::dispid;
using com::Variant;

const QString kBegin = QStringLiteral("Begin");
const QString kStop = QStringLiteral("&Stop");
const QString kFileList = QStringLiteral("File List:");

// The hidden text box whose width the folder label is fitted to, in twips.
constexpr double kShortPathWidth = 5370;
// MakeDirShorter works in a buffer of this many characters: a longer path
// loses its end before it is shortened.
constexpr qsizetype kPathBufferLength = 260;

using platform::placeControl;

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* const label = placeControl(new QLabel(caption, parent), name, geometry);
    // "&" is shown as itself; the labels have no access keys.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// A label that sizes itself to its text, keeping its place.
QLabel* makeAutoSizedLabel(QWidget* parent, const char* name, const QString& caption,
                           QRect geometry) {
    auto* const label = makeLabel(parent, name, caption, geometry);
    label->adjustSize();
    return label;
}

void setAutoSizedText(QLabel& label, const QString& text) {
    label.setText(text);
    label.adjustSize();
}

}  // namespace

com::Outcome IndexVolumeWindow::create(QWidget* owner, std::unique_ptr<IndexVolumeWindow>& out) {
    com::ControlDescription ferret1;
    if (com::Outcome described = indexWindowFerret(ferret1); described.failed()) {
        return described;
    }
    std::unique_ptr<FerretClient> ferret;
    if (com::Outcome created = FerretClient::create(ferret1.progId, &ferret1.properties, ferret);
        created.failed()) {
        return created;
    }
    out.reset(new IndexVolumeWindow(owner, std::move(ferret)));
    out->Form_Load();
    return com::Outcome::success();
}

IndexVolumeWindow::IndexVolumeWindow(QWidget* owner, std::unique_ptr<FerretClient> ferret)
    // A fixed border with a close box, no minimise or maximise button.
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ferret_(std::move(ferret)) {
    setObjectName(QStringLiteral("Ferret"));
    setWindowTitle(QStringLiteral("Index Volume"));
    setWindowIcon(browser::indexIcon());
    setFont(platform::systemFont(u"MS Sans Serif", 8.25));
    setFixedSize(platform::twipsToPixelsX(5535), platform::twipsToPixelsY(3270));
    setModal(true);
    createControls();
    if (const QScreen* const screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }

    timer1_.setInterval(1);
    connect(&timer1_, &QTimer::timeout, this, &IndexVolumeWindow::timer1Tick);
    timer1_.start();
    timer2_.setInterval(200);
    connect(&timer2_, &QTimer::timeout, this, &IndexVolumeWindow::timer2Tick);
}

IndexVolumeWindow::~IndexVolumeWindow() = default;

void IndexVolumeWindow::createControls() {
    using platform::twipsRect;

    makeAutoSizedLabel(this, "Label2", QStringLiteral("Index Drive:"),
                       twipsRect(120, 120, 855, 195));
    combo1_ = placeControl(new QComboBox(this), "Combo1", twipsRect(120, 360, 1455, 315));
    combo1_->setEditable(true);
    combo1_->setInsertPolicy(QComboBox::NoInsert);
    // A user's choice only: choices made in code run the handler themselves.
    connect(combo1_, &QComboBox::activated, this, [this] { driveBoxClicked(); });

    makeAutoSizedLabel(this, "Label1", QStringLiteral("Enter File Name To Search:"),
                       twipsRect(1365, 45, 1965, 195))
        ->hide();
    txtSearch_ = placeControl(new QLineEdit(QStringLiteral("*.*"), this), "txtSearch",
                              twipsRect(1440, 285, 495, 285));
    txtSearch_->hide();
    placeControl(new browser::PictureBox(this), "Image1", twipsRect(1800, 195, 480, 480))
        ->setPixmap(browser::indexIcon().pixmap(32, 32));
    makeLabel(this, "Label3", QStringLiteral("Tip: This may take several minutes."),
              twipsRect(2400, 240, 1470, 450))
        ->setWordWrap(true);
    cmdSearch_ = placeControl(new platform::CommandButton(kBegin, this), "CmdSearch",
                              twipsRect(4320, 165, 1095, 495));
    connect(cmdSearch_, &QPushButton::clicked, this, &IndexVolumeWindow::beginOrStop);

    txtshortpath_ = placeControl(new QLineEdit(QStringLiteral("txtshortpath"), this),
                                 "txtshortpath", twipsRect(120, 615, 5370, 195));
    txtshortpath_->setFrame(false);
    txtshortpath_->hide();
    lblpath_ = makeLabel(this, "lblpath", kFileList, twipsRect(120, 735, 5370, 240));
    lblpath_->setFont(platform::systemFont(u"Verdana", 8.25));
    connect(txtshortpath_, &QLineEdit::textChanged, lblpath_, &QLabel::setText);

    list1Model_ = new QStringListModel(this);
    list1_ = placeControl(new QListView(this), "List1", twipsRect(120, 960, 5295, 1620));
    list1_->setModel(list1Model_);
    list1_->setUniformItemSizes(true);
    list1_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    label4_ = makeAutoSizedLabel(this, "Label4", QStringLiteral("Total Number Of File(s):"),
                                 twipsRect(120, 2670, 1665, 195));
    progressBar1_ =
        placeControl(new QProgressBar(this), "ProgressBar1", twipsRect(120, 2895, 5295, 255));
    progressBar1_->setRange(0, 100);
    progressBar1_->setValue(0);
    progressBar1_->setTextVisible(false);
    // Below the client area: never seen.
    lblTotalFiles_ =
        makeAutoSizedLabel(this, "lblTotalFiles", QString(), twipsRect(1920, 4080, 45, 195));

    QWidget::setTabOrder(combo1_, cmdSearch_);
    QWidget::setTabOrder(cmdSearch_, list1_);
}

void IndexVolumeWindow::Form_Load() {
    {
        const QSignalBlocker quiet(combo1_);
        combo1_->clear();
        QStringList entries;
        // A control that cannot list its drives leaves the box empty.
        if (ferret_->driveEntries(entries).succeeded()) {
            combo1_->addItems(entries);
        }
        combo1_->setCurrentIndex(-1);
    }
    // The second entry; the only one when there is one; none without drives.
    const int count = combo1_->count();
    cmdSearch_->setEnabled(count > 0);
    if (count > 0) {
        {
            const QSignalBlocker quiet(combo1_);
            combo1_->setCurrentIndex(count >= 2 ? 1 : 0);
        }
        driveBoxClicked();
    }
    ReSet();
}

void IndexVolumeWindow::driveBoxClicked() {
    if (driveIsReady(combo1_->itemText(combo1_->currentIndex()))) {
        ReSet();
        return;
    }
    platform::messageBox(QStringLiteral("Please place a disk in the drive and close the door."),
                         QStringLiteral("Error..."));
    Form_Load();
}

void IndexVolumeWindow::ReSet() {
    const auto changeFailed = [] {
        platform::messageBox(QStringLiteral("Could not change to drive. Insure that the disk is "
                                            "in the drive and that the door is closed."),
                             QStringLiteral("Error!"));
    };
    if (ferret_->call(dispid::kResetSearch).failed()) {
        changeFailed();
    }
    const int selected = combo1_->currentIndex();
    if (selected < 0 ||
        ferret_->put(dispid::kDrive, Variant::fromString(combo1_->itemText(selected))).failed()) {
        changeFailed();
    }
    Variant drive;
    Variant root;
    com::Outcome step = ferret_->get(dispid::kDrive, drive);
    if (step.succeeded()) {
        std::vector<Variant> argument{drive};
        step = ferret_->call(dispid::kDriveLatterOnly, argument, &root);
    }
    if (step.succeeded()) {
        step = ferret_->put(dispid::kFolderPath, root);
    }
    if (step.failed()) {
        changeFailed();
    }
    cmdSearch_->setText(kBegin);
}

void IndexVolumeWindow::beginOrStop() {
    ++handlerRuns_;
    const auto ended = qScopeGuard([this] { --handlerRuns_; });
    for (;;) {
        clearList();
        platform::yieldToEventLoop();
        if (closing_) {
            return;
        }
        const QString caption = cmdSearch_->text();
        if (caption == kBegin) {
            if (!runPass()) {
                return;
            }
        } else if (caption == kStop) {
            runStop();
        }
        if (HaltAnswer == 1) {
            // The first run to end after a Stop marks it; the second clears it.
            if (HaltToggle == 1) {
                HaltAnswer = 0;
                HaltToggle = 0;
            } else {
                HaltToggle = 1;
            }
            return;
        }
        // A pass that found no file: walk the drive again until one appears
        // or the user stops.
        if (list1Model_->rowCount() > 0) {
            break;
        }
    }
    runSaveSequence();
}

bool IndexVolumeWindow::runPass() {
    setAutoSizedText(*lblTotalFiles_, QStringLiteral("0"));
    cmdSearch_->setText(kStop);
    timer1_.start();
    std::vector<Variant> pattern{Variant::fromString(txtSearch_->text())};
    const com::Outcome searched = ferret_->call(dispid::kSearch, pattern);
    if (closing_) {
        return false;
    }
    Variant count;
    if (searched.failed() || ferret_->get(dispid::kListCount, count).failed()) {
        handlerFailed();
        return false;
    }
    const std::int32_t total = numberOf(count);
    QStringList entries;
    entries.reserve(total);
    for (std::int32_t index = 0; index < total; ++index) {
        Variant entry;
        if (ferret_->get(dispid::kList, index, entry).failed()) {
            handlerFailed();
            return false;
        }
        entries.append(textOf(entry));
    }
    setListEntries(std::move(entries));
    setAutoSizedText(*lblTotalFiles_, QString::number(total - 1));
    ReSet();
    return true;
}

void IndexVolumeWindow::runStop() {
    HaltAnswer = static_cast<std::int16_t>(
        platform::messageBox(QStringLiteral("Indexing halted."), QStringLiteral("Notice")));
    if (HaltAnswer == 1) {
        timer2_.start();
        clearList();
        ReSet();  // its ResetSearch stops the walk at the next folder
    }
}

void IndexVolumeWindow::timer1Tick() {
    Variant flag;
    if (ferret_->get(dispid::kSearchFlag, flag).succeeded() && numberOf(flag) != 0) {
        Variant folder;
        if (ferret_->get(dispid::kSearchingInDir, folder).succeeded()) {
            MakeDirShorter(textOf(folder));
        }
        return;
    }
    lblpath_->setText(kFileList);
    timer1_.stop();
    setAutoSizedText(*label4_,
                     u"Total Number Of File(s): " + QString::number(list1Model_->rowCount()));
}

void IndexVolumeWindow::timer2Tick() {
    clearList();
    timer2_.stop();
}

void IndexVolumeWindow::MakeDirShorter(const QString& folderPath) {
    const QString buffer = folderPath.left(kPathBufferLength);
    const int width = platform::twipsToPixelsX(kShortPathWidth);
    std::optional<QString> shown =
        platform::compactPath(buffer, width, QFontMetrics(lblpath_->font()));
    if (!shown) {
        // The first character, an ellipsis and the last component.
        shown = folderPath.left(1) + u"...\\" + folderPath.mid(folderPath.lastIndexOf(u'\\') + 1);
    }
    txtshortpath_->setText(*shown);
}

QStringList IndexVolumeWindow::listEntries() const {
    return list1Model_->stringList();
}

void IndexVolumeWindow::setListEntries(QStringList entries) {
    list1Model_->setStringList(std::move(entries));
}

void IndexVolumeWindow::clearList() {
    if (list1Model_->rowCount() > 0) {
        list1Model_->setStringList({});
    }
}

void IndexVolumeWindow::handlerFailed() {
    platform::messageBox(QStringLiteral("Error writing volume file."), QStringLiteral("Error..."));
    cmdSearch_->setEnabled(combo1_->count() > 0);
}

void IndexVolumeWindow::unload() {
    timer1_.stop();
    timer2_.stop();
    accept();
}

void IndexVolumeWindow::closeEvent(QCloseEvent* event) {
    if (handlerRuns_ > 0 && !closing_) {
        closing_ = true;
        // The walk stops at the next folder it enters; the handler then ends.
        static_cast<void>(ferret_->call(dispid::kResetSearch));
    }
    timer1_.stop();
    timer2_.stop();
    QDialog::closeEvent(event);
}

void IndexVolumeWindow::keyPressEvent(QKeyEvent* event) {
    // The window has no cancel button: Escape does nothing.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void showIndexVolumeWindow(QWidget& owner) {
    std::unique_ptr<IndexVolumeWindow> window;
    if (const com::Outcome created = IndexVolumeWindow::create(&owner, window); created.failed()) {
        platform::messageBox(
            u"The Index Volume window cannot open: its file finder, the Ferret control, could "
            u"not be started.\n\n" +
                created.message,
            QStringLiteral("Error..."), platform::MessageBoxIcon::Critical);
        return;
    }
    window->exec();
}

}  // namespace kob::indexing
