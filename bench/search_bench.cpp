// The catalogue search engine on one thread, volumes in memory: two million
// generated entries (about 170 MB) in 20 volumes, searched volume by volume as
// the main window and the kob tool do, telling each volume's encoding first.
//
//   build/tests/program/search_bench
//
// Bytes per second count every byte of every volume searched.

#include <benchmark/benchmark.h>

#include <QString>
#include <algorithm>
#include <cstring>
#include <vector>

#include "browser/search_engine.h"
#include "catalogue_generator.h"
#include "platform/codepage.h"

namespace {

using kob::bench::GeneratedVolume;
namespace browser = kob::browser;

const std::vector<GeneratedVolume>& catalogue() {
    static const std::vector<GeneratedVolume> volumes = kob::bench::generateCatalogue();
    return volumes;
}

qint64 catalogueBytes() {
    qint64 bytes = 0;
    for (const GeneratedVolume& volume : catalogue()) {
        bytes += volume.content.size();
    }
    return bytes;
}

// The first volume in Windows-1252, as an older system wrote it: its
// characters outside the code page become question marks.
const QByteArray& windows1252Volume() {
    static const QByteArray bytes = [] {
        QByteArray encoded;
        for (const QChar c : QString::fromUtf8(catalogue().front().content)) {
            const int code = kob::platform::windows1252Code(c);
            encoded.append(static_cast<char>(code < 0 ? '?' : code));
        }
        return encoded;
    }();
    return bytes;
}

// Every volume to its end, `batch` hits at a time.
void searchCatalogue(benchmark::State& state, QStringView text, int batch) {
    const qint64 bytes = catalogueBytes();  // made before the clock runs
    const browser::SearchText search(text);
    std::vector<browser::HitSpan> hits;  // reused, as the callers do
    qint64 found = 0;
    for (auto _ : state) {
        found = 0;
        for (const GeneratedVolume& volume : catalogue()) {
            browser::VolumeScan scan(volume.content);
            for (;;) {
                hits.clear();
                const int got = scan.next(search, batch, hits);
                found += got;
                benchmark::DoNotOptimize(hits.data());
                if (got < batch) {
                    break;
                }
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["hits"] = double(found);
}

constexpr int kWholeVolume = 1 << 30;
// The window's batches (its first yield comes after 100 hits, then every 99).
constexpr int kWindowBatch = 99;

void RareText(benchmark::State& state) {
    searchCatalogue(state, kob::bench::kRareText, kWholeVolume);
}
void CommonText(benchmark::State& state) {
    searchCatalogue(state, kob::bench::kCommonText, kWholeVolume);
}
void AccentedText(benchmark::State& state) {
    searchCatalogue(state, kob::bench::kAccentedText, kWholeVolume);
}
void CommonTextInWindowBatches(benchmark::State& state) {
    searchCatalogue(state, kob::bench::kCommonText, kWindowBatch);
}
void CyrillicText(benchmark::State& state) {
    searchCatalogue(state, u"\u0434\u043E\u043A\u0443\u043C\u0435\u043D\u0442", kWholeVolume);
}
void ShortText(benchmark::State& state) {
    searchCatalogue(state, u"e", kWholeVolume);
}
// Three characters in about 37 % of the entries: the line bookkeeping of
// many hits.
void ThreeCharacterText(benchmark::State& state) {
    searchCatalogue(state, u"jpg", kWholeVolume);
}
void EveryEntry(benchmark::State& state) {
    searchCatalogue(state, u"", kWholeVolume);
}
BENCHMARK(RareText)->Unit(benchmark::kMillisecond);
BENCHMARK(CommonText)->Unit(benchmark::kMillisecond);
BENCHMARK(AccentedText)->Unit(benchmark::kMillisecond);
BENCHMARK(CommonTextInWindowBatches)->Unit(benchmark::kMillisecond);
BENCHMARK(CyrillicText)->Unit(benchmark::kMillisecond);
BENCHMARK(ShortText)->Unit(benchmark::kMillisecond);
BENCHMARK(ThreeCharacterText)->Unit(benchmark::kMillisecond);
BENCHMARK(EveryEntry)->Unit(benchmark::kMillisecond);

// Telling the encoding alone: one validity pass over every volume.
void TellEncoding(benchmark::State& state) {
    const qint64 bytes = catalogueBytes();
    for (auto _ : state) {
        for (const GeneratedVolume& volume : catalogue()) {
            benchmark::DoNotOptimize(kob::platform::isValidUtf8Text(volume.content));
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(TellEncoding)->Unit(benchmark::kMillisecond);

// The machine's yardstick, in the same run: each volume copied with memcpy.
// The engine's targets were set where this gave 10 to 12 GB/s; on a machine
// that shares its memory with others, both move together.
void CopyEveryVolume(benchmark::State& state) {
    const qint64 bytes = catalogueBytes();
    qsizetype largest = 0;
    for (const GeneratedVolume& volume : catalogue()) {
        largest = std::max(largest, volume.content.size());
    }
    std::vector<char> copy(static_cast<std::size_t>(largest));
    for (auto _ : state) {
        for (const GeneratedVolume& volume : catalogue()) {
            std::memcpy(copy.data(), volume.content.constData(),
                        static_cast<std::size_t>(volume.content.size()));
            benchmark::DoNotOptimize(copy.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(CopyEveryVolume)->Unit(benchmark::kMillisecond);

void Windows1252Volume(benchmark::State& state) {
    const QByteArray& volume = windows1252Volume();
    const browser::SearchText search(kob::bench::kAccentedText);
    std::vector<browser::HitSpan> hits;
    for (auto _ : state) {
        browser::VolumeScan scan(volume);
        hits.clear();
        scan.next(search, kWholeVolume, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    state.SetBytesProcessed(state.iterations() * volume.size());
    state.counters["hits"] = double(hits.size());
}
BENCHMARK(Windows1252Volume)->Unit(benchmark::kMillisecond);

// The plain way, for scale: each line decoded, folded and searched.
void DecodeAndFoldEveryLine(benchmark::State& state) {
    const QByteArray& volume = catalogue().front().content;
    const QString text = QString::fromUtf16(kob::bench::kCommonText).toCaseFolded();
    qint64 found = 0;
    for (auto _ : state) {
        found = 0;
        for (QByteArrayView rest(volume); !rest.isEmpty();) {
            const qsizetype end = rest.indexOf('\r');
            found += QString::fromUtf8(rest.first(end)).toCaseFolded().contains(text);
            rest = rest.sliced(end + 2);
        }
    }
    state.SetBytesProcessed(state.iterations() * volume.size());
    state.counters["hits"] = double(found);
}
BENCHMARK(DecodeAndFoldEveryLine)->Unit(benchmark::kMillisecond);

}  // namespace
