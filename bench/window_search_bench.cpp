// The main window's search with big result lists, against the kob tool on
// the same volume, in one run:
//
//   build/tests/program/window_search_bench            (offscreen)
//   xvfb-run -a env QT_QPA_PLATFORM=xcb build/tests/program/window_search_bench
//   build/tests/program/window_search_bench --long-line
//
// The volume is generateVariedVolume(): a million paths of varied depth and
// width, half of them hits. Printed: the window's search (Go Delving to the
// end of the search, its yields servicing the window) and "kob search" to a
// file, best of three each, alternated; the process's memory after the
// window's search against the hit lines' UTF-8 bytes; a resize of the window
// while it lists a million lines.
//
// --long-line: a volume of one hit line of 100 MB instead. Printed: the
// search, then painting the list at its start and scrolled to its far end,
// and the process's peak memory against the line's size.

#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "browser/main_window.h"
#include "browser/result_list_model.h"
#include "browser/result_list_view.h"
#include "catalog/settings.h"
#include "catalogue_generator.h"
#include "platform/event_loop.h"
#include "support/scripted_message_boxes.h"

namespace {

namespace browser = kob::browser;

// A field of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double statusMegabytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qsizetype(std::strlen(field)) + 1)
                       .trimmed()
                       .split(' ')
                       .first()
                       .toDouble() /
                   1024;
        }
    }
    return -1;
}

double seconds(const std::function<void()>& run) {
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e9;
}

// Processor time of this process and of its waited-for children, in seconds:
// on a busy machine the fairer measure.
double processorSeconds() {
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// Wall and processor time of the fastest of three runs.
struct Timing {
    double wall = 1e9;
    double processor = 1e9;
    void run(const std::function<void()>& work) {
        const double before = processorSeconds();
        wall = std::min(wall, seconds(work));
        processor = std::min(processor, processorSeconds() - before);
    }
};

struct Window {
    Window() {
        if (kob::catalog::createSettingsFile(u"bench", kob::catalog::kMainWindowDesignSize)) {
            std::fprintf(stderr, "cannot write the settings file\n");
            std::exit(1);
        }
        window = std::make_unique<browser::MainWindow>(settings);
        window->Form_Load();
        QApplication::processEvents();
    }
    void search(QStringView text) {
        window->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(text.toString());
        window->goDelving();
    }
    const browser::ResultListModel& results() const {
        return *window->findChild<browser::ResultListModel*>();
    }
    browser::ResultListView& list() const { return *window->findChild<browser::ResultListView*>(); }

    kob::testing::ScriptedMessageBoxes boxes;
    kob::catalog::Settings settings;
    std::unique_ptr<browser::MainWindow> window;
};

int bigList(const QByteArray& home) {
    Window w;
    const QString output = QString::fromUtf8(home + "/kob-output.txt");
    const std::string kob = std::string(KOB_TOOL) + " search " +
                            QString::fromUtf16(kob::bench::kVariedText).toStdString() + " > '" +
                            output.toStdString() + "' 2>/dev/null";
    Timing tool;
    Timing window;
    for (int round = 0; round < 3; ++round) {
        tool.run([&] {
            if (std::system(kob.c_str()) != 0) {
                std::fprintf(stderr, "kob search failed\n");
                std::exit(1);
            }
        });
        window.run([&] { w.search(kob::bench::kVariedText); });
    }
    const double rss = statusMegabytes("VmRSS:");  // before reading kob's output
    Timing unserviced;
    {
        // What the search costs without its yields: the engine, the lines, their widths.
        const kob::platform::ScopedYieldHook noServicing([] {});
        for (int round = 0; round < 3; ++round) {
            unserviced.run([&] { w.search(kob::bench::kVariedText); });
        }
    }
    QFile printed(output);
    if (!printed.open(QIODevice::ReadOnly)) {
        return 1;
    }
    const QByteArray lines = printed.readAll();
    const qsizetype lineBytes = lines.size() - lines.count('\n');
    if (lines.count('\n') != w.results().count()) {
        std::fprintf(stderr, "kob printed %lld lines, the window lists %d\n", lines.count('\n'),
                     w.results().count());
        return 1;
    }
    std::printf("%d hits; hit lines %.1f MB of UTF-8\n", w.results().count(),
                double(lineBytes) / 1e6);
    std::printf("  kob search to a file       %.3f s (processor %.3f s)\n", tool.wall,
                tool.processor);
    std::printf("  window search              %.3f s (processor %.3f s)\n", window.wall,
                window.processor);
    std::printf("  ratio window / kob search: %.2f, by processor time %.2f (target: at most 4)\n",
                window.wall / tool.wall, window.processor / tool.processor);
    std::printf("  window search, yields doing nothing: %.3f s (processor %.3f s)\n",
                unserviced.wall, unserviced.processor);
    std::printf("  RSS after the search: %.1f MiB; 2 x lines + 60 MiB = %.1f MiB\n", rss,
                2 * double(lineBytes) / (1024 * 1024) + 60);

    // A million lines, then resizes.
    w.search(u"");
    const QSize base = w.window->size();
    std::vector<double> times;
    for (int step = 0; step < 20; ++step) {
        times.push_back(seconds([&] {
            w.window->resize(base + (step % 2 == 0 ? QSize(40, 30) : QSize(0, 0)));
            QApplication::processEvents();
        }));
    }
    std::sort(times.begin(), times.end());
    std::printf("  resize with %d lines: median %.1f ms, worst %.1f ms (target: under 50 ms)\n",
                w.results().count(), times[times.size() / 2] * 1e3, times.back() * 1e3);
    return 0;
}

int longLine() {
    // The peak so far is the volume's making: start counting afresh.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
        std::fprintf(stderr, "cannot reset the peak memory count\n");
    }
    clear.close();
    const double before = statusMegabytes("VmHWM:");
    Window w;
    QElapsedTimer timer;
    timer.start();
    w.search(u"needle");
    const double search = double(timer.nsecsElapsed()) / 1e9;
    const qsizetype bytes = w.results().lineUtf8(0).size();
    browser::ResultListView& list = w.list();
    const double paintStart = seconds([&] { list.viewport()->repaint(); });
    const double paintEnd = seconds([&] {
        list.horizontalScrollBar()->setValue(list.horizontalScrollBar()->maximum());
        list.viewport()->repaint();
    });
    const double resize = seconds([&] {
        w.window->resize(w.window->size() + QSize(40, 30));
        QApplication::processEvents();
    });
    std::printf("one hit line of %.1f MB; extent %d pixels\n", double(bytes) / 1e6,
                list.horizontalExtent());
    std::printf(
        "  search %.3f s; paint at the start %.3f s, at the far end %.3f s; resize %.3f s\n",
        search, paintStart, paintEnd, resize);
    std::printf("  peak memory %.0f MiB (before the window: %.0f MiB), %.1f x the line\n",
                statusMegabytes("VmHWM:"), before,
                (statusMegabytes("VmHWM:") - before) * 1024 * 1024 / double(bytes));
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const bool long_line = argc > 1 && std::string(argv[1]) == "--long-line";
    QTemporaryDir folder;
    const QByteArray home = QFile::encodeName(folder.path()) + "/home";
    QDir().mkpath(QFile::decodeName(home + "/Volumes"));
    kob::bench::GeneratedVolume volume;
    if (long_line) {
        volume.title = u"Long"_qs;
        volume.content = "L:\\" + QByteArray(100'000'000, 'w') + "needle\r\n";
    } else {
        volume = kob::bench::generateVariedVolume();
    }
    qputenv("KOB_DELV_DRIVES", "C=/");
    qputenv("KOB_DELV_HOME", home);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (const QString problem = kob::bench::writeCatalogue(QFile::decodeName(home), {volume});
        !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    volume = {};
    QApplication application(argc, argv);
    return long_line ? longLine() : bigList(home);
}
