// The save sequence of the Index Volume window: the continuation of its
// Begin/Stop handler once a pass has listed files. It asks for the title in
// the save dialog, asks before replacing a volume, turns List1 into the
// volume's text and writes it (see docs/volume-format.md).

#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>

#include "catalog/volumes.h"
#include "indexing/index_volume_window.h"
#include "indexing/pending_volume.h"
#include "indexing/save_dialog.h"
#include "platform/event_loop.h"
#include "platform/files.h"
#include "platform/message_box.h"

namespace kob::indexing {
namespace {

// Building the text yields to the event loop once this many milliseconds
// have passed since the last yield, not once per entry: the window stays
// painted and the progress bar moves, and a million entries do not cost a
// million passes through the event loop.
constexpr qint64 kYieldIntervalMs = 15;

}  // namespace

void IndexVolumeWindow::runSaveSequence() {
    // A click on "Begin" during the sequence's yields would start a pass
    // inside it.
    cmdSearch_->setEnabled(false);
    std::optional<VolumeTarget> target;
    for (;;) {
        {
            SaveDialog dialog(this);
            dialog.exec();
        }
        if (PendingVolumePath.isEmpty()) {
            unload();  // cancelled: the list is discarded
            return;
        }
        // A pasted title that names no volume of the catalogue folder is
        // refused before anything is looked up or written.
        target = volumeTargetOf(PendingVolumePath);
        if (!target) {
            handlerFailed();
            return;
        }
        if (!platform::fileExists(catalog::volumeFilePath(target->title, target->kind))) {
            break;
        }
        if (platform::messageBox(
                QStringLiteral("This volume already exists. Would you like to overwrite it?"),
                QStringLiteral("Error..."), platform::MessageBoxIcon::Question,
                platform::MessageBoxButtons::YesNo) == platform::IDYES) {
            break;
        }
    }

    const QStringList entries = listEntries();
    progressBar1_->setMaximum(static_cast<int>(entries.size()));
    const QByteArray content = buildVolumeText(entries);
    if (catalog::writeVolume(target->title, target->kind, content)) {
        if (!closing_) {
            handlerFailed();
        }
        return;
    }
    platform::messageBox(QStringLiteral("The volume has been indexed successfully."),
                         QStringLiteral("Success"));
    if (closing_) {
        return;
    }
    progressBar1_->setValue(0);
    unload();
}

QByteArray IndexVolumeWindow::buildVolumeText(const QStringList& entries) {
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
                progressBar1_->setValue(static_cast<int>(index + 1));
            }
            platform::yieldToEventLoop();
            sinceYield.restart();
        }
    }
    if (!closing_) {
        progressBar1_->setValue(static_cast<int>(entries.size()));
    }
    return content;
}

}  // namespace kob::indexing
