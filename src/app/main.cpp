// KOB-DELV: the program. Starts only with its settings file.
#include <QApplication>

#include "catalog/settings.h"

int main(int argc, char* argv[]) {
    namespace catalog = kob::catalog;
    constexpr catalog::WindowSize kDesignSize = catalog::kMainWindowDesignSize;

    catalog::Settings settings;
    catalog::WindowSize size = kDesignSize;
    if (settings.LoadSettings(catalog::LoadStage::StartUp, kDesignSize, size) ==
        catalog::LoadResult::EndProgram) {
        return 0;  // no settings file or no password in it: end without a word
    }
    const QApplication application(argc, argv);
    return 0;
}
