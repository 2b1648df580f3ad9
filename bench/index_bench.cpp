// "kob index" end to end (process start to volume written, fsync included)
// against `find DIR -type f > FILE`, on three trees built at run time in a
// temporary folder, on a warm cache (each side runs once before it is timed,
// then five times, the sides alternating; the best counts, and the medians
// are printed too, as a machine shared with other work makes single runs
// vary by a tenth or more):
//   (a) 200,000 files in 20,000 folders;
//   (b) one folder with 20,000 subfolders, each holding one file;
//   (c) 1,000,000 files in 50,000 folders.
// Prints the times, the ratio kob / find (target: at most 1) and the peak
// memory of the kob runs on the largest tree (target: at most 100 MB).
//
//   index_bench [TEMPORARY-PARENT-FOLDER [TREES]]
//
// TREES picks some of the trees by their letters ("b", "ac"); all by default.

#include <sys/resource.h>
#include <sys/wait.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_tree.h"

namespace {

constexpr int kRounds = 5;

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "%s failed\n", command.c_str());
        std::exit(1);
    }
}

void compare(const char* name, const QByteArray& drive, const QByteArray& base) {
    qputenv("KOB_DELV_DRIVES", "C=/;D=" + drive);
    const std::string kob = std::string(KOB_TOOL) + " index --overwrite D Bench > /dev/null";
    const std::string find =
        "find '" + drive.toStdString() + "' -type f > '" + base.toStdString() + "/find.txt'";
    run(kob);
    run(find);
    std::vector<double> kobTimes;
    std::vector<double> findTimes;
    for (int round = 0; round < kRounds; ++round) {
        kobTimes.push_back(kob::bench::secondsOf([&] { run(kob); }));
        findTimes.push_back(kob::bench::secondsOf([&] { run(find); }));
    }
    std::sort(kobTimes.begin(), kobTimes.end());
    std::sort(findTimes.begin(), findTimes.end());
    const double bestKob = kobTimes.front();
    const double bestFind = findTimes.front();
    const double medianKob = kobTimes[kRounds / 2];
    const double medianFind = findTimes[kRounds / 2];
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    std::printf("%s\n  kob index %.3f s, find %.3f s, ratio %.2f (target: at most 1)\n", name,
                bestKob, bestFind, bestKob / bestFind);
    std::printf("  medians: kob index %.3f s, find %.3f s, ratio %.2f\n", medianKob, medianFind,
                medianKob / medianFind);
    std::printf("  largest peak memory of a child so far: %.1f MB\n",
                double(children.ru_maxrss) / 1024);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const QString parent = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const std::string trees = argc > 2 ? argv[2] : "abc";
    const auto wanted = [&](char tree) { return trees.find(tree) != std::string::npos; };
    QTemporaryDir folder(parent.isEmpty() ? QString()
                                          : parent + QStringLiteral("/index-bench-XXXXXX"));
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    const QByteArray base = QFile::encodeName(folder.path());
    QDir().mkpath(QFile::decodeName(base + "/home/Volumes"));
    qputenv("KOB_DELV_HOME", base + "/home");
    qputenv("KOB_DELV_REGISTRY", KOB_FERRET_TEST_REGISTRY);
    std::printf("Building the trees in %s...\n", base.constData());
    std::fflush(stdout);
    if (wanted('a')) {
        kob::bench::buildWideAndDeep(base + "/a");
        compare("(a) 200,000 files in 20,000 folders", base + "/a", base);
    }
    if (wanted('b')) {
        kob::bench::buildOneWideFolder(base + "/b");
        compare("(b) one folder of 20,000 subfolders with one file each", base + "/b", base);
    }
    if (wanted('c')) {
        kob::bench::buildMillion(base + "/c");
        compare("(c) 1,000,000 files in 50,000 folders", base + "/c", base);
    }
    return 0;
}
