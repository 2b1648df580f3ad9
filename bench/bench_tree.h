#pragma once
// Fixture trees for the walk benchmarks, built at run time, and timing.

#include <QByteArray>
#include <functional>

namespace kob::bench {

// Each builder makes root, which must not exist yet, and the tree in it.

// 200,000 files in 20,000 folders: 100 folders of 200 folders of 10 files.
void buildWideAndDeep(const QByteArray& root);
inline constexpr int kWideAndDeepFiles = 200000;

// One folder with 20,000 subfolders, each holding one file.
void buildOneWideFolder(const QByteArray& root);
inline constexpr int kOneWideFolderFiles = 20000;

// 1,000,000 files in 50,000 folders: 50 folders of 1,000 folders of 20 files.
void buildMillion(const QByteArray& root);
inline constexpr int kMillionFiles = 1000000;

// The best of `rounds` timed runs, after one to warm the cache. run returns
// the seconds it took, so that it can leave its setting up out of the time.
double bestSeconds(const std::function<double()>& run, int rounds = 5);
// The seconds work takes.
double secondsOf(const std::function<void()>& work);

}  // namespace kob::bench
