#include "about_box.h"

#include <QCoreApplication>
#include <QString>
#include <memory>

#include "about_module.h"
#include "platform/com/library_loader.h"
#include "platform/com/server.h"

namespace kob::finder {
namespace {

// The module's entry point, loaded once and kept for the life of the
// process: the box's classes stay registered with Qt once made.
about_module::ShowFunction loadModule(com::HRESULT& failure) {
    const std::optional<QString> library = com::loadedFileOf(&showAboutBox);
    if (!library) {
        failure = com::CO_E_DLLNOTFOUND;
        return nullptr;
    }
    const QString file =
        library->first(library->lastIndexOf(u'/') + 1) + QLatin1StringView(about_module::kFileName);
    std::unique_ptr<com::Library> module;
    about_module::ShowFunction show = nullptr;
    com::Outcome outcome = com::Library::load(file, module);
    if (outcome.succeeded()) {
        outcome = module->entryPoint(about_module::kShowEntry, show);
    }
    if (outcome.failed()) {
        failure = outcome.result;
        return nullptr;
    }
    module->pin();
    return show;
}

}  // namespace

com::HRESULT showAboutBox() {
    // Asked before the module is loaded: a process without windows never
    // loads the widgets.
    const QCoreApplication* const application = QCoreApplication::instance();
    if (application == nullptr || !application->inherits("QApplication")) {
        return com::E_UNEXPECTED;
    }
    static com::HRESULT failure = com::S_OK;
    static const about_module::ShowFunction show = loadModule(failure);
    return show != nullptr ? show() : failure;
}

}  // namespace kob::finder
