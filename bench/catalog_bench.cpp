// Volume storage on a big drive: building, writing and reading back a volume
// of a million entries, and telling its encoding.
//
//   build/tests/program/catalog_bench

#include <benchmark/benchmark.h>

#include <QRandomGenerator>
#include <QStringList>

#include "catalog/volumes.h"
#include "platform/codepage.h"
#include "support/test_system.h"

namespace {

using kob::testing::TestSystem;
namespace catalog = kob::catalog;

// Makes count Windows-style paths on drive D:, the same list on every run because the generator is
// seeded with 7; the trailing file_<i>.dat makes every path distinct.
QStringList drivePaths(int count) {
    QRandomGenerator random(7);
    const QStringList folders{u"Photos"_qs,
                              u"Documents"_qs,
                              u"Musik"_qs,
                              u"\u00C9t\u00E9 2019"_qs,
                              u"Projects"_qs,
                              u"src"_qs,
                              u"\u0414\u043E\u043A\u0443\u043C\u0435\u043D\u0442\u044B"_qs};
    QStringList paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString path = u"D:"_qs;
        // bounded(8) gives 0 to 7, so each path has 3 to 10 folder names.
        const int depth = 3 + random.bounded(8);
        for (int level = 0; level < depth; ++level) {
            path += u'\\' + folders[static_cast<int>(random.bounded(folders.size()))];
        }
        paths << path + u"\\file_" + QString::number(i) + u".dat";
    }
    return paths;
}

void WriteVolume(benchmark::State& state) {
    TestSystem test;
    // range(0) is the Arg given below, one million entries.
    const QStringList entries = drivePaths(static_cast<int>(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        // The content is rebuilt on every iteration, so the timed loop covers encoding as well as
        // writing; a true result from writeVolume is taken as failure.
        const QByteArray content = catalog::volumeContent(entries);
        if (catalog::writeVolume(u"Big", catalog::VolumeKind::Open, content)) {
            state.SkipWithError("write failed");
        }
        bytes += content.size();
    }
    // Lets the library report throughput from the bytes summed over all iterations.
    state.SetBytesProcessed(bytes);
}
BENCHMARK(WriteVolume)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void ReadVolume(benchmark::State& state) {
    TestSystem test;
    // The volume is written once before the loop, so only readVolume is timed.
    const QByteArray content = catalog::volumeContent(drivePaths(static_cast<int>(state.range(0))));
    if (catalog::writeVolume(u"Big", catalog::VolumeKind::Open, content)) {
        state.SkipWithError("write failed");
        return;
    }
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray read;
        if (catalog::readVolume(u"Big.kobt", read)) {
            state.SkipWithError("read failed");
        }
        benchmark::DoNotOptimize(read.data());
        bytes += read.size();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(ReadVolume)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void TellUtf8(benchmark::State& state) {
    // A fixed 200,000 paths, as this benchmark takes no Arg; the content is built before the loop,
    // so only the UTF-8 check is timed.
    const QByteArray content = catalog::volumeContent(drivePaths(200'000));
    qint64 bytes = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kob::platform::isValidUtf8Text(content));
        bytes += content.size();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(TellUtf8)->Unit(benchmark::kMillisecond);

}  // namespace
