#include "indexing/indexing_run.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include "catalog/volume_details.h"
#include "catalog/volumes.h"
#include "indexing/drive_readiness.h"
#include "indexing/pending_volume.h"
#include "platform/files.h"
#include "platform/message_box.h"

namespace kob::indexing {

int IndexWindow::showMessage(const QString& text, const QString& title,
                             platform::MessageBoxIcon icon, platform::MessageBoxButtons buttons) {
    return platform::messageBox(text, title, icon, buttons);
}
namespace {

// Building the text yields to the event loop once this many milliseconds
// have passed since the last yield, not once per entry: the window stays
// painted and the progress bar moves, and a million entries do not cost a
// million passes through the event loop.
constexpr qint64 kYieldIntervalMs = 15;

}  // namespace

void IndexingRun::load() {
    // A control that cannot list its drives leaves the box empty.
    const Reading<QStringList> drives = walk_.driveEntries();
    window_.setDriveEntries(drives.succeeded() ? drives.value : QStringList());
    // The second entry; the only one when there is one; none without drives.
    const int count = window_.driveCount();
    window_.setBeginEnabled(count > 0);
    if (count > 0) {
        window_.chooseDrive(count >= 2 ? 1 : 0);
        driveChosen();
    }
    reset();
}

void IndexingRun::driveChosen() {
    if (driveIsReady(window_.chosenDrive().value_or(QString()))) {
        reset();
        return;
    }
    tell(QStringLiteral("Please place a disk in the drive and close the door."),
         QStringLiteral("Error..."));
    load();
}

void IndexingRun::reset() {
    const auto changeFailed = [this] {
        tell(QStringLiteral("Could not change to drive. Insure that the disk is "
                            "in the drive and that the door is closed."),
             QStringLiteral("Error!"));
    };
    if (walk_.forgetWalk().failed()) {
        changeFailed();
    }
    const std::optional<QString> entry = window_.chosenDrive();
    if (!entry || walk_.chooseDrive(*entry).failed()) {
        changeFailed();
    }
    const Reading<QString> drive = walk_.chosenDrive();
    if (drive.failed() || walk_.startAtRootOf(drive.value).failed()) {
        changeFailed();
    }
    window_.setBeginCaption(QString::fromUtf16(kBeginCaption));
}

void IndexingRun::beginOrStop() {
    ++handlerRuns_;
    const auto ended = qScopeGuard([this] { --handlerRuns_; });
    for (;;) {
        window_.clearEntries();
        window_.serviceWindow();
        if (closing_) {
            return;
        }
        const QString caption = window_.beginCaption();
        if (caption == kBeginCaption) {
            if (!runPass()) {
                return;
            }
        } else if (caption == kStopCaption) {
            runStop();
        }
        if (haltAnswer_ == 1) {
            // The first run to end after a Stop marks it; the second clears it.
            if (haltToggle_ == 1) {
                haltAnswer_ = 0;
                haltToggle_ = 0;
            } else {
                haltToggle_ = 1;
            }
            return;
        }
        // A pass that found no file: walk the drive again until one appears
        // or the user stops.
        if (window_.entryCount() > 0) {
            break;
        }
    }
    runSaveSequence();
}

bool IndexingRun::runPass() {
    window_.setTotalFiles(QStringLiteral("0"));
    window_.setBeginCaption(QString::fromUtf16(kStopCaption));
    window_.startFolderTimer();
    const com::Outcome walked = walk_.walk(window_.namePattern());
    if (closing_) {
        return false;
    }
    if (walked.failed()) {
        handlerFailed();
        return false;
    }
    Reading<QStringList> found = walk_.entries();
    if (found.failed()) {
        handlerFailed();
        return false;
    }
    const qsizetype total = found.value.size();
    window_.showEntries(std::move(found.value));
    window_.setTotalFiles(QString::number(total - 1));
    reset();
    return true;
}

void IndexingRun::runStop() {
    haltAnswer_ = static_cast<std::int16_t>(
        tell(QStringLiteral("Indexing halted."), QStringLiteral("Notice")));
    if (haltAnswer_ == 1) {
        window_.startClearTimer();
        window_.clearEntries();
        reset();  // its forgetting the walk stops it at the next folder
    }
}

void IndexingRun::folderTimerTick() {
    if (walk_.walking()) {
        if (const std::optional<QString> folder = walk_.folderBeingWalked()) {
            window_.showWalkedFolder(*folder);
        }
        return;
    }
    window_.showListCaption(QString::fromUtf16(kFileListCaption));
    window_.stopFolderTimer();
    window_.setFileCountCaption(u"Total Number Of File(s): " +
                                QString::number(window_.entryCount()));
}

void IndexingRun::clearTimerTick() {
    window_.clearEntries();
    window_.stopClearTimer();
}

void IndexingRun::windowClosing() {
    if (handlerRuns_ > 0 && !closing_) {
        closing_ = true;
        // The walk stops at the next folder it enters; the handler then ends.
        static_cast<void>(walk_.stop());
    }
}

void IndexingRun::runSaveSequence() {
    // A click on "Begin" during the sequence's yields would start a pass
    // inside it.
    window_.setBeginEnabled(false);
    VolumeTarget target;
    for (;;) {
        window_.askVolumeTitle();
        PendingVolume pending = pendingVolume();
        if (pending.state == PendingVolume::State::Cancelled) {
            window_.unload();  // the list is discarded
            return;
        }
        // A pasted title that names no volume of the catalogue folder is
        // refused before anything is looked up or written.
        if (pending.state == PendingVolume::State::Refused) {
            handlerFailed();
            return;
        }
        target = std::move(pending.target);
        // A volume whose title differs only in case is this volume: the
        // catalogue lists and selects titles ignoring case. Asked about like
        // any other, it is replaced under its own file name.
        if (const std::optional<QString> existing =
                catalog::existingVolumeTitle(target.title, target.kind)) {
            target.title = *existing;
            target.filePath = catalog::volumeFilePath(*existing, target.kind);
        }
        if (!platform::fileExists(target.filePath)) {
            break;
        }
        if (tell(QStringLiteral("This volume already exists. Would you like to overwrite it?"),
                 QStringLiteral("Error..."), platform::MessageBoxIcon::Question,
                 platform::MessageBoxButtons::YesNo) == platform::IDYES) {
            break;
        }
    }

    const QStringList entries = window_.entries();
    window_.setProgressMaximum(static_cast<int>(entries.size()));
    const QByteArray content = buildVolumeText(entries);
    // The details of the drive walked go beside the volume; a volume whose
    // details could not be written is whole all the same, so only the
    // volume's own write can fail the handler.
    const QString walkedDrive = window_.chosenDrive().value_or(QString());
    const catalog::IndexedVolumeWrite written = catalog::writeIndexedVolume(
        target.title, target.kind, content, walkedDrive.isEmpty() ? QChar() : walkedDrive[0],
        entries.size());
    if (written.volume) {
        if (!closing_) {
            handlerFailed();
        }
        return;
    }
    tell(QStringLiteral("The volume has been indexed successfully."), QStringLiteral("Success"));
    if (closing_) {
        return;
    }
    window_.setProgress(0);
    window_.unload();
}

QByteArray IndexingRun::buildVolumeText(const QStringList& entries) {
    QByteArray content;
    qsizetype size = 0;
    for (const QString& entry : entries) {
        size += entry.size() + 2;
    }
    content.reserve(size + size / 8);
    QElapsedTimer sinceYield;
    sinceYield.start();
    for (qsizetype index = 0; index < entries.size(); ++index) {
        catalog::appendVolumeLine(content, entries[index]);
        if (sinceYield.elapsed() >= kYieldIntervalMs) {
            // The user may close the window here; the volume the user asked
            // for is still written, but the window is left alone.
            if (!closing_) {
                window_.setProgress(static_cast<int>(index + 1));
            }
            window_.serviceWindow();
            sinceYield.restart();
        }
    }
    if (!closing_) {
        window_.setProgress(static_cast<int>(entries.size()));
    }
    return content;
}

void IndexingRun::handlerFailed() {
    tell(QStringLiteral("Error writing volume file."), QStringLiteral("Error..."));
    window_.setBeginEnabled(window_.driveCount() > 0);
}

}  // namespace kob::indexing
