/*
 * Searches the volume files on worker threads while the caller takes the hits strictly in volume
 * order through next(). Workers claim volumes by advancing nextVolume_, but only within window_
 * volumes of head_, the volume next() is handing out. Each worker fills that volume's Slot with
 * batches and waits while the slot is full. next() takes batches from the head slot, then releases
 * the slot's buffer to spareFiles_ and advances head_, which lets workers claim more volumes. All
 * of this state is guarded by mutex_, and every change is announced on changed_.
 */
#include "ordered_volume_search.h"

#include <algorithm>
#include <deque>

#include "catalog/volumes.h"
#include "platform/file_backend.h"
#include "platform/system.h"

namespace kob::browser {

struct OrderedVolumeSearch::Slot {
    std::unique_ptr<catalog::VolumeBytes> file;
    VolumeEncoding encoding = VolumeEncoding::Utf8;
    std::deque<std::vector<HitSpan>> batches;
    bool done = false;
};

int OrderedVolumeSearch::defaultThreads() {
    // hardware_concurrency may report 0, so at least one thread is used.
    return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

// Limits below 1 are raised to 1. window_ is twice the thread count, so with 4 threads the workers
// run at most 8 volumes ahead, the head included.
OrderedVolumeSearch::OrderedVolumeSearch(QStringList fileNames, const SearchText& text,
                                         Limits limits)
    : fileNames_(std::move(fileNames)),
      text_(text),
      limits_{std::max(1, limits.threads), std::max(1, limits.batchHits),
              std::max(1, limits.heldBatchesPerVolume)},
      window_(2 * limits_.threads),
      slots_(std::size_t(fileNames_.size())),
      readsSideBySide_(platform::system().files().servesAnyThread()) {
    if (limits_.threads == 1) {
        return;
    }
    // No more workers start than there are volumes: 8 threads and 3 files start 3. With no files
    // none start, and next() takes the single-thread path, which returns false at once.
    const auto started = int(std::min<qsizetype>(limits_.threads, fileNames_.size()));
    threads_.reserve(std::size_t(started));
    for (int i = 0; i < started; ++i) {
        threads_.emplace_back([this] { work(); });
    }
}

OrderedVolumeSearch::~OrderedVolumeSearch() {
    {
        // stopping_ is set under mutex_, so no worker can test its wait condition between the set
        // and the notify and miss it.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

qsizetype OrderedVolumeSearch::peakHeldHits() const {
    const std::lock_guard lock(mutex_);
    return peakHeldHits_;
}

void OrderedVolumeSearch::work() {
    for (;;) {
        int volume = 0;
        Slot* slot = nullptr;
        {
            std::unique_lock lock(mutex_);
            // A worker wakes to claim a volume only while that volume falls within the window. It
            // also wakes to leave, when stopping or once every volume is claimed.
            changed_.wait(lock, [&] {
                return stopping_ || nextVolume_ >= fileNames_.size() ||
                       nextVolume_ < head_ + window_;
            });
            if (stopping_ || nextVolume_ >= fileNames_.size()) {
                return;
            }
            volume = nextVolume_++;
            // The slot exists before the search begins, so a null slot at head_ tells next() that
            // the volume is not yet claimed.
            slots_[std::size_t(volume)] = newSlot();
            slot = slots_[std::size_t(volume)].get();
        }
        searchVolume(volume, *slot);
    }
}

// Searches one volume into its slot, batch by batch, waiting while the slot
// holds as many batches as it may.
void OrderedVolumeSearch::searchVolume(int volume, Slot& slot) {
    QByteArray posixPath;
    bool opened = false;
    {
        std::unique_lock openLock(openMutex_);
        // locate and read report failure as true. So opened holds only when both succeed, and read
        // is skipped once locate has failed.
        opened = !catalog::VolumeBytes::locate(fileNames_[volume], posixPath);
        if (readsSideBySide_) {
            // Reading is most of a rare text's search: the threads read side by side.
            openLock.unlock();
        }
        opened = opened && !slot.file->read(posixPath);
    }
    // A volume that cannot be found or read is marked done with no batches, so next() releases it
    // and hands out nothing for it.
    if (!opened) {
        const std::lock_guard lock(mutex_);
        slot.done = true;
        changed_.notify_all();
        return;
    }
    VolumeScan scan(slot.file->bytes());
    for (;;) {
        std::vector<HitSpan> hits;
        // The scan runs outside mutex_; only handing its batch over takes the lock.
        const int got = scan.next(text_, limits_.batchHits, hits);
        const VolumeEncoding encoding = scan.encoding();
        std::unique_lock lock(mutex_);
        slot.encoding = encoding;
        if (got > 0) {
            slot.batches.push_back(std::move(hits));
            heldHits_ += got;
            peakHeldHits_ = std::max(peakHeldHits_, heldHits_);
        }
        // A batch short of batchHits means the scan reached the volume's end. With 4096, a last
        // batch of 100 ends the volume, and 8192 hits end with a third call that finds none.
        if (got < limits_.batchHits) {
            slot.done = true;
            changed_.notify_all();
            return;
        }
        changed_.notify_all();
        // next() notifies each time it takes a batch, which wakes this wait.
        changed_.wait(lock, [&] {
            return stopping_ || std::ssize(slot.batches) < limits_.heldBatchesPerVolume;
        });
        if (stopping_) {
            return;
        }
    }
}

// A slot for the next volume, with the buffer of one that is done when there
// is one: reading a volume into memory that was used before costs no page
// faults, and the buffers are never more than the volumes in the window.
// Called under mutex_ when there are threads.
std::unique_ptr<OrderedVolumeSearch::Slot> OrderedVolumeSearch::newSlot() {
    auto slot = std::make_unique<Slot>();
    if (spareFiles_.empty()) {
        slot->file = std::make_unique<catalog::VolumeBytes>();
    } else {
        slot->file = std::move(spareFiles_.back());
        spareFiles_.pop_back();
    }
    return slot;
}

void OrderedVolumeSearch::release(std::unique_ptr<Slot>& slot) {
    // The buffer goes to spareFiles_ for reuse; the slot's entry is left null.
    if (slot != nullptr && slot->file != nullptr) {
        spareFiles_.push_back(std::move(slot->file));
    }
    slot.reset();
}

bool OrderedVolumeSearch::next(VolumeHits& batch) {
    if (threads_.empty()) {
        return nextOnThisThread(batch);
    }
    std::unique_lock lock(mutex_);
    for (;;) {
        if (head_ >= fileNames_.size()) {
            return false;
        }
        Slot* slot = slots_[std::size_t(head_)].get();
        // batch.bytes points into the slot's buffer, which is released no earlier than a later
        // call.
        if (slot != nullptr && !slot->batches.empty()) {
            batch.volume = head_;
            batch.bytes = slot->file->bytes();
            batch.encoding = slot->encoding;
            batch.hits = std::move(slot->batches.front());
            slot->batches.pop_front();
            // The notify wakes a worker waiting for its slot to hold fewer batches.
            heldHits_ -= std::ssize(batch.hits);
            changed_.notify_all();
            return true;
        }
        if (slot != nullptr && slot->done) {
            // The batch handed out before is taken: the volume can go.
            release(slots_[std::size_t(head_)]);
            ++head_;
            // Advancing head_ widens the window, so a woken worker may claim another volume.
            changed_.notify_all();
            continue;
        }
        // The head volume is unclaimed, or its worker has produced nothing yet.
        changed_.wait(lock);
    }
}

bool OrderedVolumeSearch::nextOnThisThread(VolumeHits& batch) {
    for (;;) {
        if (!scan_) {
            // The volume whose last batch was handed out before goes now.
            if (head_ < fileNames_.size() && slots_[std::size_t(head_)] != nullptr) {
                release(slots_[std::size_t(head_)]);
                ++head_;
            }
            if (head_ >= fileNames_.size()) {
                return false;
            }
            auto& slot = slots_[std::size_t(head_)];
            slot = newSlot();
            // open reports failure as true. The failed slot stays set, so the next pass releases
            // it and moves head_ on.
            if (slot->file->open(fileNames_[head_])) {
                continue;  // skipped: let go above
            }
            scan_.emplace(slot->file->bytes());
        }
        batch.hits.clear();
        const int got = scan_->next(text_, limits_.batchHits, batch.hits);
        if (got > 0) {
            batch.volume = head_;
            batch.bytes = slots_[std::size_t(head_)]->file->bytes();
            batch.encoding = scan_->encoding();
            // Only one batch is held at a time here, so the peak is the largest batch.
            peakHeldHits_ = std::max<qsizetype>(peakHeldHits_, got);
        }
        if (got < limits_.batchHits) {
            scan_.reset();
        }
        // A final call that finds nothing moves on to the next volume rather than returning an
        // empty batch.
        if (got > 0) {
            return true;
        }
    }
}

}  // namespace kob::browser
