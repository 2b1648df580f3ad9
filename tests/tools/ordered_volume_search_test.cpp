/*
 * Tests OrderedVolumeSearch, which searches a list of volume files on worker threads and hands out
 * hits through next() in batches, in file order. searchAll drains one search into (volume index,
 * hit line) pairs and records the peak number of held hits. The fixture writes twelve volumes of
 * uneven sizes and lists one missing file among them. Runs on several threads, with a slow reader,
 * must match the one-thread run exactly, and held hits must stay bounded.
 */
#include "browser/ordered_volume_search.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>

#include "catalog/volumes.h"
#include "support/test_system.h"

namespace kob::browser {
namespace {

using Limits = OrderedVolumeSearch::Limits;
// Each hit as (volume, line), in the order handed out.
using Hits = std::vector<std::pair<int, QByteArray>>;

struct Outcome {
    Hits hits;
    qsizetype peakHeld = 0;
};

Outcome searchAll(const QStringList& files, QStringView text, Limits limits,
                  std::chrono::microseconds pausePerBatch = {}) {
    OrderedVolumeSearch search(files, SearchText(text), limits);
    Outcome outcome;
    // next() fills the batch and returns false once the search is done; every batch handed out
    // must be non-empty and no larger than batchHits.
    for (VolumeHits batch; search.next(batch);) {
        EXPECT_FALSE(batch.hits.empty());
        EXPECT_LE(std::ssize(batch.hits), limits.batchHits);
        for (const HitSpan hit : batch.hits) {
            // Each hit is a start and length into batch.bytes, and that slice is copied into the
            // outcome.
            outcome.hits.emplace_back(batch.volume,
                                      batch.bytes.sliced(hit.start, hit.length).toByteArray());
        }
        // The pause makes workers finish ahead of the reader, so the limits on held batches come
        // into play.
        std::this_thread::sleep_for(pausePerBatch);  // a slow reader
    }
    outcome.peakHeld = search.peakHeldHits();
    return outcome;
}

class OrderedVolumeSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Volumes of different sizes, so that later ones are done before
        // earlier ones; every third line a hit.
        for (int v = 0; v < 12; ++v) {
            QByteArray content;
            // Every volume with v % 3 == 0 gets 600 lines, and the rest get 40 * v lines: 40 for v
            // = 1, 440 for v = 11.
            for (int i = 0; i < (v % 3 == 0 ? 600 : 40 * v); ++i) {
                content += "C:\\v" + QByteArray::number(v) + (i % 3 == 0 ? "\\HIT " : "\\miss ") +
                           QByteArray::number(i) + "\r\n";
            }
            const QString title = u"Volume " + QString::number(v).rightJustified(2, u'0');
            ASSERT_FALSE(catalog::writeVolume(title, catalog::VolumeKind::Open, content));
            files_ << title + u".kobt";
        }
        // Inserted at index 4, so indexes from 4 on are one above v: Volume 11 is index 12.
        files_.insert(4, u"Missing.kobt"_qs);  // listed, but gone: skipped
    }

    kob::testing::TestSystem test_;
    QStringList files_;
};

TEST_F(OrderedVolumeSearchTest, HandsOutHitsInOrderWithBoundedMemory) {
    const Outcome alone = searchAll(files_, u"hit", {.threads = 1, .batchHits = 8});
    std::size_t expected = 0;
    for (int v = 0; v < 12; ++v) {
        // (lines + 2) / 3 counts the lines with i % 3 == 0: 600 lines give 200 hits, and 440 give
        // 147, the last being HIT 438.
        expected += std::size_t(((v % 3 == 0 ? 600 : 40 * v) + 2) / 3);
    }
    ASSERT_EQ(alone.hits.size(), expected);
    // Hits begin at ':', because the drive letter is not part of the hit.
    EXPECT_EQ(alone.hits.front(), std::make_pair(0, QByteArray(":\\v0\\HIT 0")));
    EXPECT_EQ(alone.hits.back(), std::make_pair(12, QByteArray(":\\v11\\HIT 438")));
    for (const int threads : {2, 3, 5}) {
        const Limits limits{.threads = threads, .batchHits = 8, .heldBatchesPerVolume = 2};
        const Outcome slow = searchAll(files_, u"hit", limits, std::chrono::microseconds(300));
        EXPECT_EQ(slow.hits, alone.hits) << threads << " threads";
        EXPECT_GT(slow.peakHeld, 0);
        // For 3 threads the bound is 2 × 3 × 2 × 8 = 96 hits.
        EXPECT_LE(slow.peakHeld, 2 * threads * limits.heldBatchesPerVolume * limits.batchHits);
        // Default limits must also give the same hits in the same order.
        EXPECT_EQ(searchAll(files_, u"hit", {.threads = threads}).hits, alone.hits);
    }
}

TEST_F(OrderedVolumeSearchTest, StopsWhenLeftEarly) {
    OrderedVolumeSearch search(files_, SearchText(u"hit"),
                               {.threads = 4, .batchHits = 4, .heldBatchesPerVolume = 1});
    VolumeHits batch;
    // Only the first batch is taken, and the search is then destroyed while its workers still run
    // or wait; the test passes only if that destruction returns.
    ASSERT_TRUE(search.next(batch));
    EXPECT_EQ(batch.volume, 0);
    // Leaving now joins threads that wait for room and threads that search.
}

}  // namespace
}  // namespace kob::browser
