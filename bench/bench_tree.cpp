/*
 * Builds benchmark fixture trees of empty files on disk with POSIX mkdir and open, and times work.
 * All three builders share makeFolder and makeFile. These print the failing path through perror
 * and end the process, so a tree is either built whole or the run stops. bestSeconds runs a
 * caller's closure several times and keeps the fastest result, and the closure usually wraps
 * secondsOf.
 */
#include "bench_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QStringBuilder>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kob::bench {
namespace {

// mkdir fails when the path already exists, which is why each builder needs a root that is new;
// the 0777 mode is still narrowed by the process umask.
void makeFolder(const QByteArray& path) {
    if (::mkdir(path.constData(), 0777) != 0) {
        std::perror(path.constData());
        std::exit(1);
    }
}

void makeFile(const QByteArray& path) {
    // Only creates the file and leaves it empty; without O_EXCL or O_TRUNC, an existing file would
    // be opened and left as it is.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        std::perror(path.constData());
        std::exit(1);
    }
    ::close(fd);
}

}  // namespace

void buildWideAndDeep(const QByteArray& root) {
    makeFolder(root);
    // 100 top folders of 200 subfolders of 10 files each gives 100 × 200 × 10 = 200,000 files,
    // matching kWideAndDeepFiles.
    for (int top = 0; top < 100; ++top) {
        const QByteArray upper = root + "/folder" + QByteArray::number(top);
        makeFolder(upper);
        for (int sub = 0; sub < 200; ++sub) {
            const QByteArray folder = upper + "/sub" + QByteArray::number(sub);
            makeFolder(folder);
            for (int file = 0; file < 10; ++file) {
                makeFile(folder + "/file" + QByteArray::number(file) + ".dat");
            }
        }
    }
}

void buildOneWideFolder(const QByteArray& root) {
    makeFolder(root);
    for (int sub = 0; sub < kOneWideFolderFiles; ++sub) {
        const QByteArray folder = root + "/sub" + QByteArray::number(sub);
        makeFolder(folder);
        makeFile(folder + "/only.dat");
    }
}

void buildMillion(const QByteArray& root) {
    makeFolder(root);
    for (int top = 0; top < 50; ++top) {
        const QByteArray upper = root + "/part" + QByteArray::number(top);
        makeFolder(upper);
        for (int sub = 0; sub < 1000; ++sub) {
            const QByteArray folder = upper + "/folder" + QByteArray::number(sub);
            makeFolder(folder);
            for (int file = 0; file < 20; ++file) {
                makeFile(folder + "/document" + QByteArray::number(file) + ".txt");
            }
        }
    }
}

double bestSeconds(const std::function<double()>& run, int rounds) {
    run();
    // The warm-up result is dropped; with rounds of zero, the starting 1e9 comes back.
    double best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        best = std::min(best, run());
    }
    return best;
}

double secondsOf(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

}  // namespace kob::bench
