/*
 * Loads component libraries with dlopen by absolute path and keeps one process-wide map from path
 * to a shared Library, so each path is opened once. acquire loads a library on its first request
 * and pins it unless it declares itself unloadable. releaseUnused later erases the entries that
 * are unpinned, held only by the map and whose DllCanUnloadNow answers S_OK; erasing drops the
 * last reference, whose destructor closes the handle. Every access to the map happens under one
 * mutex, and isLibraryInProcess asks the system loader directly without loading anything.
 */
#include "library_loader.h"

#include <dlfcn.h>

#include <QFile>
#include <map>
#include <mutex>

#include "component_server.h"
#include "platform/file_backend.h"
#include "platform/system.h"

namespace kob::com {
namespace {

// dlerror hands back the text of the last loader failure; it gives null when none was recorded,
// hence the fallback wording.
QString loaderError() {
    const char* text = ::dlerror();
    return text != nullptr ? QString::fromLocal8Bit(text) : QStringLiteral("unknown reason");
}

}  // namespace

// ---- One library -----------------------------------------------------------------

Outcome Library::load(const QString& absolutePath, std::unique_ptr<Library>& out) {
    // A name without a slash would be looked up through the loader's search path rather than
    // opened as the given file.
    if (!absolutePath.startsWith(u'/')) {
        return Outcome::failure(
            E_INVALIDARG, u"The library path \"" + absolutePath + u"\" is not an absolute path.");
    }
    const QByteArray file = QFile::encodeName(absolutePath);
    platform::NodeStatus status;
    // A failing status lookup and a node that is not a regular file (a folder, say) both count as
    // missing, kept apart from a file that exists but will not load.
    if (platform::system().files().status(file, status) ||
        status.type != platform::NodeType::File) {
        return Outcome::failure(CO_E_DLLNOTFOUND, u"The library " + absolutePath + u" is missing.");
    }
    // RTLD_NOW makes an unresolved symbol fail here, with the loader's reason, instead of at its
    // first call.
    void* const handle = ::dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return Outcome::failure(CO_E_ERRORINDLL, u"The library " + absolutePath +
                                                     u" cannot be loaded: " + loaderError() + u'.');
    }
    // The constructor is private, so make_unique cannot reach it.
    out.reset(new Library(absolutePath, handle));
    return Outcome::success();
}

Library::~Library() {
    // A pinned library's handle is never closed, so the library stays mapped until the process
    // ends.
    if (!pinned_) {
        ::dlclose(handle_);
    }
}

void* Library::symbol(const char* name) const {
    return ::dlsym(handle_, name);
}

Outcome Library::missingEntryPoint(const char* name) const {
    return Outcome::failure(CO_E_ERRORINDLL, u"The library " + path_ + u" has no entry point " +
                                                 QLatin1StringView(name) +
                                                 u"; it is not a component library or it is "
                                                 u"damaged.");
}

// A library without the symbol counts as not unloadable; the missing-entry-point failure is
// discarded, and only a present function answering true counts.
bool Library::declaresUnloadable() const {
    KobLibraryMayUnloadFunction mayUnload = nullptr;
    return entryPoint(kMayUnloadSymbol, mayUnload).succeeded() && mayUnload();
}

// ---- The process's list ----------------------------------------------------------

struct LoadedLibraries::State {
    mutable std::mutex mutex;
    // Keyed by the exact path text, so two spellings of one file would be two entries and two
    // loads.
    std::map<QString, std::shared_ptr<Library>> libraries;
};

LoadedLibraries::LoadedLibraries() : state_(std::make_unique<State>()) {}
LoadedLibraries::~LoadedLibraries() = default;

// A function-local static is initialised once, even when several threads call this together.
LoadedLibraries& LoadedLibraries::instance() {
    // Deliberately never destroyed (see the header).
    static LoadedLibraries* const libraries = new LoadedLibraries();
    return *libraries;
}

Outcome LoadedLibraries::acquire(const QString& absolutePath, std::shared_ptr<Library>& out) {
    // The lock covers the whole load, so two threads asking for the same new path cannot both open
    // it.
    const std::scoped_lock lock(state_->mutex);
    if (const auto found = state_->libraries.find(absolutePath); found != state_->libraries.end()) {
        out = found->second;
        return Outcome::success();
    }
    std::unique_ptr<Library> loaded;
    if (Outcome outcome = Library::load(absolutePath, loaded); outcome.failed()) {
        return outcome;
    }
    // Pinning is decided once, at load; it is never undone.
    if (!loaded->declaresUnloadable()) {
        loaded->pin();
    }
    out = std::move(loaded);
    // The map keeps its own reference beside the caller's, so use_count stays above 1 while any
    // control holds the library.
    state_->libraries.emplace(absolutePath, out);
    return Outcome::success();
}

int LoadedLibraries::releaseUnused() {
    const std::scoped_lock lock(state_->mutex);
    int released = 0;
    for (auto it = state_->libraries.begin(); it != state_->libraries.end();) {
        const Library& library = *it->second;
        DllCanUnloadNowFunction canUnloadNow = nullptr;
        // use_count of 1 means the map is the only holder. The conditions short-circuit in order,
        // so DllCanUnloadNow is called only for an unpinned library nobody else holds; a library
        // lacking DllCanUnloadNow stays listed.
        const bool unload = !library.pinned() && it->second.use_count() == 1 &&
                            library.entryPoint(kDllCanUnloadNow, canUnloadNow).succeeded() &&
                            canUnloadNow() == S_OK;
        if (unload) {
            // Erasing destroys the last shared_ptr, and the Library destructor then closes the
            // handle.
            it = state_->libraries.erase(it);
            ++released;
        } else {
            ++it;
        }
    }
    return released;
}

bool LoadedLibraries::contains(const QString& absolutePath) const {
    const std::scoped_lock lock(state_->mutex);
    return state_->libraries.contains(absolutePath);
}

bool isLibraryInProcess(const QString& absolutePath) {
    // RTLD_NOLOAD returns a handle only when the file is already loaded, and that handle counts as
    // a reference, which the dlclose below gives back.
    void* const handle =
        ::dlopen(QFile::encodeName(absolutePath).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    ::dlclose(handle);
    return true;
}

}  // namespace kob::com
