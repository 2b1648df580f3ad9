// The Ferret control's walk against `find DIR -type f`, on two trees built
// at run time in a temporary folder, on a warm cache (each side runs once
// before it is timed, then the best of five runs counts):
//   (a) 200,000 files in 20,000 folders (100 folders of 200 folders of 10 files);
//   (b) one folder with 20,000 subfolders, each holding one file.
// Prints each side's time and the ratio walk / find (below 1: the walk is faster).
//
//   finder_bench [TEMPORARY-PARENT-FOLDER]

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "finder/finder_model.h"
#include "finder/recursive_search.h"
#include "platform/file_backend.h"
#include "platform/system.h"
#include "platform/system_source.h"

namespace {

// The real system, with drive C: standing for the benchmark's tree.
class TreeSource final : public kob::platform::SystemSource {
public:
    explicit TreeSource(QByteArray root) : root_(std::move(root)) {}
    std::optional<QByteArray> environment(const char* name) const override {
        if (QByteArray(name) == "KOB_DELV_DRIVES") {
            return "C=" + root_;
        }
        return SystemSource::environment(name);
    }
    QByteArray workingDirectory() const override { return root_; }

private:
    QByteArray root_;
};

void makeFolder(const QByteArray& path) {
    if (::mkdir(path.constData(), 0777) != 0) {
        std::perror(path.constData());
        std::exit(1);
    }
}

void makeFile(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        std::perror(path.constData());
        std::exit(1);
    }
    ::close(fd);
}

void buildWideAndDeep(const QByteArray& root) {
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
    for (int sub = 0; sub < 20000; ++sub) {
        const QByteArray folder = root + "/sub" + QByteArray::number(sub);
        makeFolder(folder);
        makeFile(folder + "/only.dat");
    }
}

// The best of five timed runs, after one to warm the cache. run returns the
// seconds it took, so that it can leave its setting up out of the time.
double bestSeconds(const std::function<double()>& run) {
    run();
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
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

void compare(const char* name, const QByteArray& root, int expectedFiles) {
    kob::platform::ScopedSystem scoped(std::make_unique<kob::platform::System>(
        std::make_unique<TreeSource>(root), std::make_unique<kob::platform::FileBackend>()));
    int found = 0;
    // As the Index Volume window does: ResetSearch and FolderPath, then the
    // timed Search("*.*"), which walks the drive and fills the result list.
    const double walk = bestSeconds([&] {
        kob::finder::FinderModel model;
        kob::finder::resetSearch(model);
        model.folders().setPath(u"C:\\");
        const double seconds =
            secondsOf([&] { kob::finder::search(model, QStringLiteral("*.*")); });
        found = model.results().listCount();
        return seconds;
    });
    const std::string command = "find '" + root.toStdString() + "' -type f > /dev/null";
    const double find = bestSeconds([&] {
        return secondsOf([&] {
            if (std::system(command.c_str()) != 0) {
                std::fprintf(stderr, "%s failed\n", command.c_str());
                std::exit(1);
            }
        });
    });
    std::printf("%s: %d files (expected %d)\n", name, found, expectedFiles);
    std::printf("  walk (Search \"*.*\" from C:\\)  %.3f s  %.0f files/s\n", walk, found / walk);
    std::printf("  %s  %.3f s  %.0f files/s\n", command.c_str(), find, found / find);
    std::printf("  ratio walk / find: %.2f\n", walk / find);
}

}  // namespace

int main(int argc, char** argv) {
    const QString parent = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QTemporaryDir folder(parent.isEmpty() ? QString()
                                          : parent + QStringLiteral("/finder-bench-XXXXXX"));
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    const QByteArray base = QFile::encodeName(folder.path());
    const QByteArray wide = base + "/a";
    const QByteArray flat = base + "/b";
    makeFolder(wide);
    makeFolder(flat);
    std::printf("Building the trees in %s...\n", base.constData());
    std::fflush(stdout);
    buildWideAndDeep(wide);
    buildOneWideFolder(flat);
    compare("(a) 200,000 files in 20,000 folders", wide, 200000);
    compare("(b) one folder of 20,000 subfolders with one file each", flat, 20000);
    return 0;
}
