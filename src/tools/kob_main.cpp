#include <QCoreApplication>

#include "tools/kob_command.h"

int main(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    kob::tools::ProcessConsole console;
    return kob::tools::runKobCommand(QCoreApplication::arguments().mid(1), console);
}
