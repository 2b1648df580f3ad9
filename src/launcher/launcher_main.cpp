// kob-delv: what the menu entry runs. A user without a settings file is asked
// for the first master password, and the catalogue is created as "kob init"
// creates it; then, as on every later run, the program KOB-DELV beside this
// launcher takes over this process with the same arguments. Cancel ends the
// launcher with status 1 and creates nothing.
#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "launcher/first_run.h"
#include "launcher/first_run_window.h"
#include "platform/message_box.h"
#include "platform/ui/display.h"
#include "platform/ui/qt_message_boxes.h"

namespace {

// Asks for the first master password; whether a catalogue was created.
bool runFirstRun(int& argc, char** argv) {
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("kob-delv"));
    kob::platform::installMessageBoxService(std::make_unique<kob::platform::QtMessageBoxes>());
    kob::launcher::FirstRunWindow window;
    return window.exec() == QDialog::Accepted;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!kob::platform::displayAvailable()) {
        std::fputs(
            "kob-delv needs a display (X11 or Wayland); without one, use the command-line "
            "tool \"kob\" (kob --help).\n",
            stderr);
        return 1;
    }
    if (kob::launcher::needsFirstRun() && !runFirstRun(argc, argv)) {
        return 1;
    }
    const QByteArray program = kob::launcher::programFile();
    std::vector<char*> arguments{const_cast<char*>(program.constData())};
    for (int index = 1; index < argc; ++index) {
        arguments.push_back(argv[index]);
    }
    arguments.push_back(nullptr);
    ::execv(program.constData(), arguments.data());
    std::fprintf(stderr, "kob-delv: cannot start %s: %s\n", program.constData(),
                 std::strerror(errno));
    return 1;
}
