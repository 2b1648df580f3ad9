/*
 * Runs the catalogue search over the volumes the window lists. runCatalogueSearch swaps Go for
 * Stop, passes each ticked volume to one SearchRun, and afterwards restores the buttons and shows
 * either the found count or the not-found message. SearchRun reads a volume file whole into a
 * reused buffer and asks a VolumeScan for hits in batches. It turns each batch into lines prefixed
 * with the UTF-8 "[title]" and reports the batch's origins before its lines. Control returns to
 * the window only through serviceWindow, after each volume and between batches. Afterwards the run
 * checks Stop, closing and the list generation, because a reload during the yield leaves the
 * indices it walks meaningless.
 */
#include "catalogue_search.h"

#include <optional>
#include <vector>

#include "browser/hit_origin.h"
#include "browser/search_engine.h"
#include "catalog/volumes.h"
#include "platform/message_box.h"

namespace kob::browser {
namespace {

namespace platform = kob::platform;

// Hits of a volume between two services of the window: the 100th, then every 99th.
constexpr int kFirstHitsBeforeYield = 100;
// searchVolume's batchLimit starts at the first constant and switches to this one after the first
// yield, so a volume yields at its hits 100, 199, 298 and so on.
constexpr int kHitsBetweenYields = 99;

// Stopped makes runCatalogueSearch break out at once, skipping the overall progress and the
// service of that volume; Done lets it go on to the next index.
enum class VolumeOutcome { Done, Stopped };

// One run per search: it keeps the buffers reused across volumes and batches, and whether any hit
// was found.
class SearchRun {
public:
    // The generation is taken here, after runCatalogueSearch has cleared the results, so any
    // reload from then on makes interrupted() true.
    explicit SearchRun(SearchWindow& window)
        : window_(window), generation_(window.volumeListGeneration()) {}

    bool found() const { return found_; }
    // The search must end at once: the window is closing, or its volume list
    // was loaded anew, so the items it walks are gone.
    bool interrupted() const {
        return window_.closing() || window_.volumeListGeneration() != generation_;
    }

    // Reads the volume, then loops over batches until the scan returns fewer hits than asked for
    // or the search is stopped or interrupted.
    VolumeOutcome searchVolume(int index) {
        if (window_.closing()) {
            return VolumeOutcome::Stopped;
        }
        const QString title = window_.volumeTitle(index);
        const QString fileName = window_.volumeFileName(index);
        // A true result means the file could not be read; the volume then adds no hits and shows
        // no message.
        if (kob::catalog::readVolume(fileName, volume_)) {
            return VolumeOutcome::Done;  // deleted or locked since it was listed: skipped
        }
        const qint64 size = volume_.size();
        window_.setVolumeProgress(size, 0);
        VolumeScan scan(volume_);
        // Built once per volume and put in front of every hit line of it.
        const QByteArray prefix = QString(u'[' + title + u']').toUtf8();
        int hitsSinceYield = 0;
        int batchLimit = kFirstHitsBeforeYield;
        for (;;) {
            // A Stop request ends the search right after the next hit.
            const int wanted = window_.stopRequested() ? 1 : batchLimit - hitsSinceYield;
            // Cleared before each call, so the loop below never sees spans of an earlier batch.
            hits_.clear();
            // The text is fetched again for every batch, so typing during a yield changes what the
            // rest of the volume is searched for.
            const int got = scan.next(currentText(), wanted, hits_);
            if (got > 0) {
                // The hit lines go to the list as UTF-8, whatever the volume's encoding.
                const bool utf8 = scan.encoding() == VolumeEncoding::Utf8;
                lines_.clear();
                QString firstCharacters;
                // One UTF-16 unit per hit, in the same order as the lines appended below, so
                // origin i belongs to line i of the batch.
                firstCharacters.reserve(got);
                for (const HitSpan& hit : hits_) {
                    firstCharacters.append(hitLineFirstUnit(volume_, hit, scan.encoding()));
                    if (utf8) {
                        lines_.append(prefix, scan.hitBytes(hit));
                    } else {
                        lines_.appendWindows1252(prefix, scan.hitBytes(hit));
                    }
                }
                // Origins go in before the lines because the window pairs them with the next
                // appendResults.
                window_.noteResultOrigins(fileName, title, firstCharacters);
                window_.appendResults(lines_);
                found_ = true;
                // The bar shows bytes consumed: a 1000-byte volume with 250 bytes left reads 750.
                window_.setVolumeProgress(size, size - scan.remainingBytes());
                hitsSinceYield += got;
                // got never exceeds wanted, so the count lands exactly on batchLimit rather than
                // passing it.
                if (hitsSinceYield == batchLimit) {
                    window_.serviceWindow();
                    hitsSinceYield = 0;
                    batchLimit = kHitsBetweenYields;
                }
                if (window_.stopRequested() || interrupted()) {
                    // requestStop disabled both buttons; they are enabled again here, and the
                    // caller then hides Stop and shows Go.
                    window_.clearStopRequest();
                    window_.setGoEnabled(true);
                    window_.setStopEnabled(true);
                    return VolumeOutcome::Stopped;
                }
            }
            // A short batch means the volume has no more hits. A full one loops again; wanted is
            // never zero, because the count is reset when it reaches the limit.
            if (got < wanted) {
                return VolumeOutcome::Done;
            }
        }
    }

private:
    // The search text as the window holds it now, prepared again only when it changed.
    const SearchText& currentText() {
        const QString text = window_.searchText();
        // text_ is empty before the first batch, so the first call always builds the SearchText.
        if (!text_ || text_->text() != text) {
            text_.emplace(text);
        }
        return *text_;
    }

    SearchWindow& window_;
    std::optional<SearchText> text_;
    const int generation_;
    // The hit spans are offsets into this buffer, so each batch's lines are built before the next
    // read replaces it.
    QByteArray volume_;  // reused from volume to volume
    std::vector<HitSpan> hits_;
    ResultLines lines_;  // reused from batch to batch
    bool found_ = false;
};

}  // namespace

// Shows a message box without the window as its parent; MainWindow overrides it to repaint first
// and own the box.
void SearchWindow::showMessage(const QString& text, const QString& title) {
    platform::messageBox(text, title);
}

QString foundLabel(int count) {
    return u"Found " + QString::number(count) + u" Files:";
}

// Holds the window in search mode until the loop ends, servicing it in between, then restores it
// unless it is closing.
void runCatalogueSearch(SearchWindow& window) {
    window.setGoEnabled(false);
    // Serviced once with Go disabled and again after the swap and the label reset, before the old
    // results go.
    window.serviceWindow();
    window.setStopEnabled(true);
    window.setStopVisible(true);
    window.setGoVisible(false);
    window.setFoundLabel(QStringLiteral("Found Files:"));
    window.serviceWindow();
    window.clearResults();

    const int count = window.volumeCount();
    window.setOverallProgress(count, 0);
    SearchRun run(window);
    bool cutShort = false;
    for (int index = 0; index < count && !cutShort; ++index) {
        window.setVolumeProgress(100, 0);
        // An unticked volume is skipped, but still advances the overall bar and gets its service.
        if (window.isVolumeTicked(index) && run.searchVolume(index) == VolumeOutcome::Stopped) {
            break;
        }
        window.setOverallProgress(count, index + 1);
        window.serviceWindow();
        // Checked after the yield: a reload or close during it ends the loop before the next index
        // is used.
        cutShort = run.interrupted();
    }
    if (window.closing()) {
        // A closing window gets only searchEnded, with no message and no restored buttons.
        window.searchEnded();
        return;
    }

    window.setOverallProgress(count, 0);
    window.setVolumeProgress(100, 0);
    // After a reload nothing is reported, since the results were already cleared. A Stop only
    // returns after a hit, so a stopped search has always found something.
    if (!run.found() && !run.interrupted()) {
        window.showMessage(QString::fromUtf16(kNotFoundMessage),
                           QString::fromUtf16(kNotFoundTitle));
    }
    window.setFoundLabel(foundLabel(window.resultCount()));
    window.updateResultExtent();
    window.setGoVisible(true);
    window.setStopVisible(false);
    window.setGoEnabled(true);
    // A Stop clicked during the last volume without a later hit is still set here and is cleared
    // now.
    window.clearStopRequest();
    window.focusSearchText();
    window.searchEnded();
}

}  // namespace kob::browser
