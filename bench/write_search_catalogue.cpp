// Writes the search benchmarks' catalogue into a folder, so that the kob tool
// can be timed on it, and tells how often each benchmark text is found:
//
//   write_search_catalogue FOLDER [VOLUMES]   (or KOB_BENCH_CATALOGUE=FOLDER)
//   KOB_DELV_HOME=FOLDER kob search photos
//
// VOLUMES (default 20) volumes of 100,000 entries each: 100 make the ten
// million paths (about 850 MB) that the all-cores comparison searches.

#include <QString>
#include <algorithm>
#include <cstdio>

#include "browser/search_engine.h"
#include "catalogue_generator.h"

namespace {

using kob::bench::GeneratedVolume;

qint64 countHits(const std::vector<GeneratedVolume>& volumes, QStringView text) {
    const kob::browser::SearchText search(text);
    std::vector<kob::browser::HitSpan> hits;
    qint64 count = 0;
    for (const GeneratedVolume& volume : volumes) {
        kob::browser::VolumeScan scan(volume.content);
        hits.clear();
        count += scan.next(search, 1 << 30, hits);
    }
    return count;
}

}  // namespace

int main(int argc, char* argv[]) {
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("KOB_BENCH_CATALOGUE");
    if (folder.isEmpty()) {
        std::fprintf(stderr,
                     "Usage: write_search_catalogue FOLDER [VOLUMES] (or KOB_BENCH_CATALOGUE)\n");
        return 2;
    }
    kob::bench::CatalogueShape shape;
    if (argc > 2) {
        shape.volumes = std::max(1, QString::fromLocal8Bit(argv[2]).toInt());
    }
    const std::vector<GeneratedVolume> volumes = kob::bench::generateCatalogue(shape);
    if (const QString problem = kob::bench::writeCatalogue(folder, volumes); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 2;
    }
    qint64 bytes = 0;
    qint64 lines = 0;
    qint64 beyondAscii = 0;
    for (const GeneratedVolume& volume : volumes) {
        bytes += volume.content.size();
        for (QByteArrayView rest(volume.content); !rest.isEmpty();) {
            const qsizetype end = rest.indexOf('\n');
            const QByteArrayView line = rest.first(end + 1);
            ++lines;
            beyondAscii += std::any_of(line.begin(), line.end(), [](char c) { return c < 0; });
            rest = rest.sliced(end + 1);
        }
    }
    std::printf("%lld bytes, %lld entries (%.1f%% beyond ASCII) in %zu volumes in %s/Volumes\n",
                bytes, lines, 100.0 * double(beyondAscii) / double(lines), volumes.size(),
                qPrintable(folder));
    for (const char16_t* text :
         {kob::bench::kRareText, kob::bench::kCommonText, kob::bench::kAccentedText}) {
        const qint64 hits = countHits(volumes, QStringView(text));
        std::printf("\"%s\": %lld entries (%.2f%%)\n", qPrintable(QString::fromUtf16(text)), hits,
                    100.0 * double(hits) / double(lines));
    }
    return 0;
}
