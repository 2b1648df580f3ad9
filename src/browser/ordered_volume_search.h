#pragma once
// Volumes of the catalogue searched side by side on a few threads, their hits
// handed out strictly in order: volume after volume as the file names are
// given, each volume's hits in the order of its lines, exactly as one thread
// searching them one after another would find them.
//
// Memory stays bounded however slowly the hits are taken: the threads search
// only a few volumes beyond the one being handed out, and a volume holds a
// fixed number of hits at most until they are taken; a thread that would hold
// more waits.
//
// With one thread no thread is started: next() searches on the caller's
// thread, one batch at a time, as a plain loop over the volumes would.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "browser/search_engine.h"

namespace kob::catalog {
class VolumeBytes;
}

namespace kob::browser {

// One batch of a volume's hits.
struct VolumeHits {
    int volume = -1;  // the index of its file name
    // The volume's bytes, which the hits are spans of, and their encoding.
    QByteArrayView bytes;
    VolumeEncoding encoding = VolumeEncoding::Utf8;
    std::vector<HitSpan> hits;  // never empty
};

class OrderedVolumeSearch {
public:
    struct Limits {
        int threads = 1;
        // At most this many hits in a batch.
        int batchHits = 4096;
        // Batches a volume holds at most before they are taken.
        int heldBatchesPerVolume = 16;
    };

    // Volume files of the catalogue folder, searched for the text.
    OrderedVolumeSearch(QStringList fileNames, const SearchText& text, Limits limits);
    // Stops the threads, even in the middle of a volume.
    ~OrderedVolumeSearch();
    OrderedVolumeSearch(const OrderedVolumeSearch&) = delete;
    OrderedVolumeSearch& operator=(const OrderedVolumeSearch&) = delete;

    // The next batch, in order; false once every volume is done. A volume
    // that cannot be opened (deleted or unreadable since it was listed) or
    // holds no hit gives no batch. The batch's bytes stay valid until the
    // next call.
    [[nodiscard]] bool next(VolumeHits& batch);

    // The most hits held at once, waiting to be taken: at most
    // 2 × threads × heldBatchesPerVolume × batchHits.
    qsizetype peakHeldHits() const;

    // The number of threads used when none is asked for: the processor's cores.
    static int defaultThreads();

private:
    struct Slot;

    std::unique_ptr<Slot> newSlot();
    void release(std::unique_ptr<Slot>& slot);
    void work();
    void searchVolume(int volume, Slot& slot);
    bool nextOnThisThread(VolumeHits& batch);

    const QStringList fileNames_;
    const SearchText text_;
    const Limits limits_;
    // Volumes searched ahead of the one being handed out, that one included.
    const int window_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<Slot>> slots_;  // per volume, while it is in the window
    // The buffers of volumes that are done, for the next ones to read into.
    std::vector<std::unique_ptr<catalog::VolumeBytes>> spareFiles_;
    int head_ = 0;        // the volume being handed out
    int nextVolume_ = 0;  // the next volume a thread takes up
    bool stopping_ = false;
    qsizetype heldHits_ = 0;
    qsizetype peakHeldHits_ = 0;
    // Finding a volume's file goes through the platform's path mapping, made
    // for one thread: one volume at a time. Reading it (whole, into its
    // buffer) too, unless the file backend serves any thread.
    std::mutex openMutex_;
    const bool readsSideBySide_;
    // With one thread: the volume being searched on the caller's thread.
    std::optional<VolumeScan> scan_;
    std::vector<std::thread> threads_;
};

}  // namespace kob::browser
