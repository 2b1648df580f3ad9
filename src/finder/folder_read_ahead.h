#pragma once
// Reads, on a thread of its own, the subfolders a walk is about to enter, so
// that listing the disk (open, list, look at each entry, sort, convert the
// names) goes on while the walk's own thread puts the last folder's files in
// its results, and a walk of a big drive keeps both cores busy.
//
// The walk enters a folder's entries from the last to the first and goes
// into each before the next, so the reading follows the same order: when the
// walk enters a folder, its entries are read next, last first, ahead of
// everything read for the folders above it. At most kAhead folders are kept
// read and not yet taken, so the memory and the descriptors it holds stay
// small whatever the drive.
//
// The walk takes what was read of an entry, or reads the entry itself when
// it was not read ahead (the thread was behind, or gave up). When it finds
// the thread reading the very entry it wants, it reads the thread's next
// entry meanwhile rather than wait: listing is most of a walk's work, and so
// both threads share it. Either way each folder is read from the disk once,
// by the same steps: opened relative to its parent's descriptor, never
// through a symbolic link, and never when it is the mount point of another
// filesystem. What the walk takes is what it
// would have read itself a moment earlier or later, as a walk's listing
// always is of a drive that may change under it.
//
// Only for a file backend whose folder calls may come from any thread (see
// FileBackend::servesAnyThread).

#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "folder_reader.h"

namespace kob::finder {

class FolderListing;

class FolderReadAhead {
public:
    // Folders read and not yet taken, at most.
    static constexpr std::size_t kAhead = 32;

    // Reads folders for the reuse scope numbered scope; those with folder
    // entries hold their descriptor, counted in held, and no folder is read
    // while held counts maxHeld or more (a very deep tree is then read by
    // the walk alone).
    FolderReadAhead(std::uint64_t scope, std::shared_ptr<std::atomic<int>> held, int maxHeld);
    // Stops the thread and waits for it; what was read and not taken is let go.
    ~FolderReadAhead();
    FolderReadAhead(const FolderReadAhead&) = delete;
    FolderReadAhead& operator=(const FolderReadAhead&) = delete;

    enum class Outcome {
        Read,          // contents holds the folder
        NotSubfolder,  // the entry is the mount point of another filesystem
        Failed,        // the entry is gone, or is no folder any more
    };
    struct Taken {
        Outcome outcome = Outcome::Failed;
        std::shared_ptr<const FolderContents> contents;
    };

    // The walk entered folder, which holds its descriptor: its folder
    // entries are read next, the last first.
    void expect(std::shared_ptr<const FolderContents> folder);
    // What was read of parent's folder entry at index, waiting while it is
    // being read. Nothing when it was not read ahead: the caller reads it,
    // and it is never read here. What was read of parent's later entries
    // (the walk passed them by) is let go.
    std::optional<Taken> take(const FolderContents& parent, qsizetype index);
    // The walk is done with folder: nothing more of it is read, and what was
    // read of its entries and not taken is let go.
    void forget(const FolderContents& folder);

private:
    struct Job {
        std::shared_ptr<const FolderContents> folder;
        qsizetype next = -1;  // the entry to read next; below 0 when all are
    };
    struct Ready {
        const FolderContents* parent = nullptr;
        qsizetype index = 0;
        Taken taken;
    };

    void run(const std::stop_token& stop);
    // Reads the next entry the jobs have, into ready_, with the lock let go
    // meanwhile; false when there is none to read or no room for it.
    bool readNextInto(std::unique_lock<std::mutex>& lock, FolderListing& listing);
    // The job to read from next: the latest with entries left. Null when none.
    Job* nextJob();
    Job* jobOf(const FolderContents& folder);
    Taken read(const FolderContents& parent, qsizetype index, FolderListing& listing) const;

    const std::uint64_t scope_;
    const std::shared_ptr<std::atomic<int>> held_;
    const int maxHeld_;

    std::mutex mutex_;
    std::condition_variable_any work_;  // the thread waits here for work or room
    std::condition_variable read_;      // the walk waits here for the entry being read
    std::vector<Job> jobs_;             // in the order the walk entered the folders
    std::vector<Ready> ready_;
    const FolderContents* readingParent_ = nullptr;  // the entry being read now, if any
    qsizetype readingIndex_ = -1;
    bool gaveUp_ = false;  // a read met a failure of its own: nothing more is read ahead
    std::unique_ptr<FolderListing> walkListing_;  // for what the walk reads for the thread

    std::jthread thread_;  // last: stopped and joined before the rest goes
};

}  // namespace kob::finder
