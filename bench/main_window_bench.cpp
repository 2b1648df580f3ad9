// The main window offscreen over the generated benchmark catalogue (two
// million entries in 20 volumes): a search with about 200,000 hits, and a
// resize of the window while it lists them.
//
//   build/tests/program/main_window_bench
// Compare the search with `kob search photos` over the same catalogue
// (bench/search_vs_rg.sh writes it and times the tool).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <memory>

#include "browser/main_window.h"
#include "browser/result_list_model.h"
#include "catalog/settings.h"
#include "catalogue_generator.h"
#include "platform/event_loop.h"
#include "support/scripted_message_boxes.h"
#include "support/test_system.h"

namespace {

namespace catalog = kob::catalog;

// One catalogue and one window for all runs: writing two million entries and
// hashing a password are not what is measured.
struct Fixture {
    Fixture() {
        const QString error =
            kob::bench::writeCatalogue(system.home(), kob::bench::generateCatalogue());
        if (!error.isEmpty()) {
            qFatal("%s", qPrintable(error));
        }
        if (catalog::createSettingsFile(u"bench", catalog::kMainWindowDesignSize)) {
            qFatal("the settings file could not be written");
        }
        window = std::make_unique<kob::browser::MainWindow>(settings);
        window->Form_Load();
    }
    kob::testing::TestSystem system;
    kob::testing::ScriptedMessageBoxes boxes;
    catalog::Settings settings;
    std::unique_ptr<kob::browser::MainWindow> window;
};

// Made on first use, gone before the application object.
std::unique_ptr<Fixture> sharedFixture;

Fixture& fixture() {
    if (!sharedFixture) {
        sharedFixture = std::make_unique<Fixture>();
    }
    return *sharedFixture;
}

void SearchWithManyHits(benchmark::State& state) {
    Fixture& f = fixture();
    f.window->findChild<QLineEdit*>(QStringLiteral("Text1"))
        ->setText(QString::fromUtf16(kob::bench::kCommonText));
    for (auto _ : state) {
        f.window->goDelving();
    }
    state.counters["hits"] = f.window->findChild<kob::browser::ResultListModel*>()->count();
}
BENCHMARK(SearchWithManyHits)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same search with the yields doing nothing: what is left is the engine,
// the hit lines and their measuring, without repainting the window.
void SearchWithoutServicingTheWindow(benchmark::State& state) {
    Fixture& f = fixture();
    f.window->findChild<QLineEdit*>(QStringLiteral("Text1"))
        ->setText(QString::fromUtf16(kob::bench::kCommonText));
    const kob::platform::ScopedYieldHook noServicing([] {});
    for (auto _ : state) {
        f.window->goDelving();
    }
}
BENCHMARK(SearchWithoutServicingTheWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

void ResizeWithManyResults(benchmark::State& state) {
    Fixture& f = fixture();
    f.window->findChild<QLineEdit*>(QStringLiteral("Text1"))
        ->setText(QString::fromUtf16(kob::bench::kCommonText));
    f.window->goDelving();
    const QSize base = f.window->size();
    int step = 0;
    for (auto _ : state) {
        f.window->resize(base + QSize(step % 2 == 0 ? 40 : 0, step % 2 == 0 ? 30 : 0));
        QApplication::processEvents();
        ++step;
    }
}
BENCHMARK(ResizeWithManyResults)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sharedFixture.reset();
    return 0;
}
