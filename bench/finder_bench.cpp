// The Ferret control's walk against `find DIR -type f`, on two trees built
// at run time in a temporary folder, on a warm cache (each side runs once
// before it is timed, then the best of five runs counts):
//   (a) 200,000 files in 20,000 folders (100 folders of 200 folders of 10 files);
//   (b) one folder with 20,000 subfolders, each holding one file.
// Prints each side's time and the ratio walk / find (below 1: the walk is faster).
//
//   finder_bench [TEMPORARY-PARENT-FOLDER]

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench_tree.h"
#include "finder/finder_model.h"
#include "finder/recursive_search.h"
#include "platform/file_backend.h"
#include "platform/system.h"
#include "platform/system_source.h"

namespace {

using kob::bench::bestSeconds;
using kob::bench::secondsOf;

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
    std::printf("Building the trees in %s...\n", base.constData());
    std::fflush(stdout);
    kob::bench::buildWideAndDeep(wide);
    kob::bench::buildOneWideFolder(flat);
    compare("(a) 200,000 files in 20,000 folders", wide, kob::bench::kWideAndDeepFiles);
    compare("(b) one folder of 20,000 subfolders with one file each", flat,
            kob::bench::kOneWideFolderFiles);
    return 0;
}
