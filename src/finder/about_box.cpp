#include "about_box.h"

#include <dlfcn.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>

#include "about_module.h"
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
    const QByteArray file =
        QFile::encodeName(library->first(library->lastIndexOf(u'/') + 1)) + about_module::kFileName;
    void* const handle = ::dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) {
        failure =
            QFile::exists(QFile::decodeName(file)) ? com::CO_E_ERRORINDLL : com::CO_E_DLLNOTFOUND;
        return nullptr;
    }
    const auto show =
        reinterpret_cast<about_module::ShowFunction>(::dlsym(handle, about_module::kShowEntry));
    if (show == nullptr) {
        failure = com::CO_E_ERRORINDLL;
    }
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
