#include <QCoreApplication>
#include <csignal>

#include "tools/kob_command.h"

int main(int argc, char* argv[]) {
    // A reader that goes away (head, a closed pager) ends the tool quietly,
    // even when it was started with the signal ignored.
    std::signal(SIGPIPE, SIG_DFL);
    const QCoreApplication application(argc, argv);
    kob::tools::ProcessConsole console;
    return kob::tools::runKobCommand(QCoreApplication::arguments().mid(1), console);
}
