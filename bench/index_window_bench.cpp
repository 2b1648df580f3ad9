// Indexing a drive through the Index Volume window against "kob index" on
// the same drive: 200,000 files in 20,000 folders, built at run time in a
// temporary folder, on a warm cache (each side runs once before it is timed,
// then the best of three counts).
//
// The window side runs offscreen unless QT_QPA_PLATFORM names another
// platform (under an X server: xvfb-run -a env QT_QPA_PLATFORM=xcb
// index_window_bench), from "Begin" to the written volume: the
// walk, the copy into the window's list, the save dialog (answered as soon
// as it opens), the overwrite question (answered Yes) and the writing. The
// kob side runs the kob tool as a process: "kob index --overwrite D TITLE".
// Both volumes must come out byte for byte the same. Also printed: the
// window from "Begin" to its save dialog's opening (the walk and the copy
// into the window's list), the measure the target was set in.
//
//   index_window_bench [TEMPORARY-PARENT-FOLDER]

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench_tree.h"
#include "catalog/volumes.h"
#include "indexing/index_volume_window.h"
#include "indexing/save_dialog.h"
#include "support/modal_script.h"
#include "support/scripted_message_boxes.h"

namespace {

using kob::bench::bestSeconds;
using kob::bench::secondsOf;

// From "Begin" to the save dialog's opening, in the last window run.
double untilSaveDialog = 0;

double indexThroughTheWindow() {
    auto created = kob::indexing::IndexVolumeWindow::create(nullptr);
    if (created.failed()) {
        std::fprintf(stderr, "%s\n", created.outcome.message.toLocal8Bit().constData());
        std::exit(1);
    }
    const std::unique_ptr<kob::indexing::IndexVolumeWindow> window = std::move(created.value);
    kob::testing::ScriptedMessageBoxes boxes;
    boxes.answers = {kob::platform::IDYES};  // replace the former run's volume
    kob::testing::ModalScript script;
    QElapsedTimer sinceBegin;
    script.then<kob::indexing::SaveDialog>([&](kob::indexing::SaveDialog& dialog) {
        untilSaveDialog = double(sinceBegin.nsecsElapsed()) / 1e9;
        dialog.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("Window"));
        dialog.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    });
    window->show();
    sinceBegin.start();
    const double seconds = secondsOf([&] { window->beginOrStop(); });
    if (boxes.shown.empty() ||
        boxes.shown.back().text != u"The volume has been indexed successfully.") {
        std::fprintf(stderr, "the window did not index the drive\n");
        std::exit(1);
    }
    return seconds;
}

double indexWithKob(const std::string& command) {
    return secondsOf([&] {
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "%s failed\n", command.c_str());
            std::exit(1);
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QString parent = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QTemporaryDir folder(parent.isEmpty() ? QString()
                                          : parent + QStringLiteral("/index-window-bench-XXXXXX"));
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    const QByteArray base = QFile::encodeName(folder.path());
    const QByteArray drive = base + "/drive";
    const QByteArray home = base + "/home";
    QDir().mkpath(QFile::decodeName(home + "/Volumes"));
    std::printf("Building 200,000 files in 20,000 folders in %s...\n", drive.constData());
    std::fflush(stdout);
    kob::bench::buildWideAndDeep(drive);

    // Both sides read these; the process's platform layer is created after.
    qputenv("KOB_DELV_DRIVES", "C=/;D=" + drive);
    qputenv("KOB_DELV_HOME", home);
    qputenv("KOB_DELV_REGISTRY", KOB_FERRET_TEST_REGISTRY);
    QApplication application(argc, argv);

    const std::string kob = std::string(KOB_TOOL) + " index --overwrite D Tool > /dev/null";
    const double tool = bestSeconds([&] { return indexWithKob(kob); }, 3);
    double bestUntilDialog = 1e9;
    const double window = bestSeconds(
        [&] {
            const double seconds = indexThroughTheWindow();
            bestUntilDialog = std::min(bestUntilDialog, untilSaveDialog);
            return seconds;
        },
        3);

    QByteArray fromTool;
    QByteArray fromWindow;
    if (kob::catalog::readVolume(u"Tool.kobt", fromTool) ||
        kob::catalog::readVolume(u"Window.kobt", fromWindow) || fromTool != fromWindow ||
        fromTool.count('\n') != kob::bench::kWideAndDeepFiles) {
        std::fprintf(stderr, "the two volumes differ or are incomplete\n");
        return 1;
    }
    std::printf("200,000 files in 20,000 folders, volume of %s bytes\n",
                QByteArray::number(fromTool.size()).constData());
    std::printf("  kob index                          %.3f s\n", tool);
    std::printf("  Index Volume window, Begin to file %.3f s\n", window);
    std::printf("  ratio window / kob index: %.2f (target: at most 1.5)\n", window / tool);
    std::printf("  Index Volume window, Begin to the save dialog %.3f s, ratio %.2f\n",
                bestUntilDialog, bestUntilDialog / tool);
    return 0;
}
