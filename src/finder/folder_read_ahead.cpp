#include "folder_read_ahead.h"

#include <algorithm>
#include <system_error>

#include "folder_listing.h"

namespace kob::finder {

FolderReadAhead::FolderReadAhead(std::uint64_t scope, std::shared_ptr<std::atomic<int>> held,
                                 int maxHeld)
    : scope_(scope),
      held_(std::move(held)),
      maxHeld_(maxHeld),
      walkListing_(std::make_unique<FolderListing>()) {
    // Never grown while reading: each of the two readers adds at most one
    // beyond the room it found.
    ready_.reserve(kAhead + 2);
}

FolderReadAhead::~FolderReadAhead() {
    if (thread_.joinable()) {
        thread_.request_stop();  // wakes the thread where it waits for work
        thread_.join();
    }
}

void FolderReadAhead::expect(std::shared_ptr<const FolderContents> folder) {
    if (!folder || !folder->holdsDescriptor() || folder->folderEntryCount() == 0) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        if (gaveUp_) {
            return;
        }
        const qsizetype last = folder->folderEntryCount() - 1;
        jobs_.push_back({std::move(folder), last});
    }
    if (!thread_.joinable()) {
        // Started with the first folder that has any: a walk of a folder
        // without subfolders needs no thread.
        try {
            thread_ = std::jthread([this](const std::stop_token& stop) { run(stop); });
        } catch (const std::system_error&) {
            // No thread to be had: the walk reads on by itself.
            const std::lock_guard lock(mutex_);
            gaveUp_ = true;
            jobs_.clear();
            return;
        }
    }
    work_.notify_one();
}

std::optional<FolderReadAhead::Taken> FolderReadAhead::take(const FolderContents& parent,
                                                            qsizetype index) {
    std::unique_lock lock(mutex_);
    for (;;) {
        const auto found = std::find_if(ready_.begin(), ready_.end(), [&](const Ready& ready) {
            return ready.parent == &parent && ready.index == index;
        });
        if (found != ready_.end()) {
            Taken taken = std::move(found->taken);
            const bool wasFull = ready_.size() >= kAhead;
            // The entries after it were passed by: the walk takes them no more.
            std::erase_if(ready_, [&](const Ready& ready) {
                return ready.parent == &parent && ready.index >= index;
            });
            lock.unlock();
            if (wasFull) {
                work_.notify_one();  // the thread may be waiting for room
            }
            return taken;
        }
        if (readingParent_ != &parent || readingIndex_ != index) {
            break;
        }
        // The thread is reading it. Rather than wait, the walk reads what the
        // thread would read next: listing is most of a walk's work, and so
        // both share it.
        if (!readNextInto(lock, *walkListing_)) {
            read_.wait(lock);
        }
    }
    // Not read ahead: the walk reads it now, so the thread goes on below it.
    if (Job* job = jobOf(parent)) {
        job->next = std::min(job->next, index - 1);
    }
    return std::nullopt;
}

void FolderReadAhead::forget(const FolderContents& folder) {
    const std::lock_guard lock(mutex_);
    std::erase_if(jobs_, [&](const Job& job) { return job.folder.get() == &folder; });
    std::erase_if(ready_, [&](const Ready& ready) { return ready.parent == &folder; });
}

FolderReadAhead::Job* FolderReadAhead::nextJob() {
    for (auto job = jobs_.rbegin(); job != jobs_.rend(); ++job) {
        if (job->next >= 0) {
            return &*job;
        }
    }
    return nullptr;
}

FolderReadAhead::Job* FolderReadAhead::jobOf(const FolderContents& folder) {
    // From the latest: the folder the walk asks about is mostly the one it
    // entered last.
    for (auto job = jobs_.rbegin(); job != jobs_.rend(); ++job) {
        if (job->folder.get() == &folder) {
            return &*job;
        }
    }
    return nullptr;
}

bool FolderReadAhead::readNextInto(std::unique_lock<std::mutex>& lock, FolderListing& listing) {
    const bool room = !gaveUp_ && ready_.size() < kAhead && held_->load() < maxHeld_;
    Job* job = room ? nextJob() : nullptr;
    if (job == nullptr) {
        return false;
    }
    // The job's folder stays alive while it is read from, whatever the walk
    // lets go of meanwhile.
    const std::shared_ptr<const FolderContents> parent = job->folder;
    const qsizetype index = job->next--;
    lock.unlock();
    std::optional<Taken> taken;
    try {
        taken = read(*parent, index, listing);
    } catch (...) {
        // Out of memory, most likely: the walk reads on by itself.
    }
    lock.lock();
    if (!taken) {
        gaveUp_ = true;
        jobs_.clear();
        return true;
    }
    // Kept only while the walk may still want it.
    if (jobOf(*parent) != nullptr) {
        ready_.push_back({parent.get(), index, std::move(*taken)});
    }
    return true;
}

void FolderReadAhead::run(const std::stop_token& stop) {
    FolderListing listing;
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested() && !gaveUp_) {
        const auto next = nextJob();
        if (next != nullptr) {
            // Marked, so that the walk waits for it rather than reading it too.
            readingParent_ = next->folder.get();
            readingIndex_ = next->next;
        }
        const bool read = readNextInto(lock, listing);
        readingParent_ = nullptr;
        readingIndex_ = -1;
        if (read) {
            read_.notify_all();
            continue;
        }
        // Woken by a folder entered, a folder taken or the end of the walk;
        // descriptors given back while waiting wake nobody, and the walk
        // reads on by itself meanwhile.
        work_.wait(lock, stop, [&] {
            return gaveUp_ ||
                   (ready_.size() < kAhead && held_->load() < maxHeld_ && nextJob() != nullptr);
        });
    }
    read_.notify_all();
}

FolderReadAhead::Taken FolderReadAhead::read(const FolderContents& parent, qsizetype index,
                                             FolderListing& listing) const {
    if (!parent.lookUpSubfolder(index)) {
        return {Outcome::NotSubfolder, nullptr};
    }
    platform::Descriptor folder;
    if (parent.openFolderEntry(index, folder)) {
        return {Outcome::Failed, nullptr};
    }
    auto contents = std::make_shared<FolderContents>();
    contents->scope = scope_;
    // Not a mount point, so on the parent's device.
    if (com::FAILED(listing.read(folder, parent.entryPosixPath(index), parent.device, *contents))) {
        return {Outcome::Failed, nullptr};
    }
    contents->holdDescriptor(std::move(folder), held_);
    return {Outcome::Read, std::move(contents)};
}

}  // namespace kob::finder
