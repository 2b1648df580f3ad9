#pragma once
// Component libraries loaded into the process by absolute path.
//
// A library is loaded with every symbol resolved at once and its symbols kept
// to itself (RTLD_NOW | RTLD_LOCAL), so two control libraries may export the
// same entry point names. The process keeps one list of the libraries it has
// loaded, so a control created twice loads its library once.
//
// Unloading: a library that links Qt registers types (meta types, plugins,
// static objects with destructors) that must outlive it, and most libraries
// cannot tell whether some object or callback of theirs is still reachable.
// So a library stays until the process ends, unless it declares itself safe
// to unload by exporting `extern "C" bool KobLibraryMayUnload()` answering
// true: it promises that once its DllCanUnloadNow answers S_OK, nothing it
// made or registered is left anywhere in the process. Such a library must
// also be built without GNU unique symbols (GCC's -fno-gnu-unique): the
// system loader never unloads a library that defines one, and GCC makes one
// of every default-visibility inline variable and static of an inline
// function.

#include <QString>
#include <memory>

#include "com_export.h"
#include "outcome.h"

namespace kob::com {

// The signature of the unloading declaration a library may export.
extern "C" {
using KobLibraryMayUnloadFunction = bool (*)();
}
inline constexpr const char* kMayUnloadSymbol = "KobLibraryMayUnload";

// One loaded library file. Unloads it when destroyed, unless pinned.
class KOB_COM_EXPORT Library {
public:
    // Loads the library at an absolute POSIX path. Fails with E_INVALIDARG
    // for a relative path, CO_E_DLLNOTFOUND when there is no such file and
    // CO_E_ERRORINDLL when the file cannot be loaded (the message then holds
    // the loader's explanation).
    static Outcome load(const QString& absolutePath, std::unique_ptr<Library>& out);

    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    const QString& path() const { return path_; }

    // The address of a symbol exported with C linkage; null when missing.
    void* symbol(const char* name) const;
    // A function exported with C linkage, or CO_E_ERRORINDLL naming the
    // missing entry point and the library.
    template <typename Function>
    Outcome entryPoint(const char* name, Function& out) const {
        void* const address = symbol(name);
        if (address == nullptr) {
            return missingEntryPoint(name);
        }
        out = reinterpret_cast<Function>(address);
        return Outcome::success();
    }

    // Whether the library exports KobLibraryMayUnload and it answers true.
    bool declaresUnloadable() const;

    // Keeps the library in the process until it ends, whatever becomes of
    // this handle.
    void pin() { pinned_ = true; }
    bool pinned() const { return pinned_; }

private:
    Library(QString path, void* handle) : path_(std::move(path)), handle_(handle) {}
    Outcome missingEntryPoint(const char* name) const;

    QString path_;
    void* handle_;
    bool pinned_ = false;
};

// The libraries this process has loaded for its components, each loaded once.
// Safe to use from several threads.
class KOB_COM_EXPORT LoadedLibraries {
public:
    // The list of this process. It is never destroyed: libraries that must
    // outlive everything else stay loaded until the process ends.
    static LoadedLibraries& instance();

    // The library at this path, loaded now or already; the same object for
    // the same path. A library that does not declare itself unloadable is
    // pinned as soon as it is loaded.
    Outcome acquire(const QString& absolutePath, std::shared_ptr<Library>& out);

    // Unloads each listed library that declares itself unloadable, is held by
    // nobody but this list, and whose DllCanUnloadNow answers S_OK. Returns how
    // many were unloaded.
    int releaseUnused();

    // Whether the library at this path is in the list.
    bool contains(const QString& absolutePath) const;

    LoadedLibraries(const LoadedLibraries&) = delete;
    LoadedLibraries& operator=(const LoadedLibraries&) = delete;

private:
    LoadedLibraries();
    ~LoadedLibraries();
    struct State;
    std::unique_ptr<State> state_;
};

// Whether the file at this absolute POSIX path is loaded in the process now
// (by anyone), without loading it.
KOB_COM_EXPORT bool isLibraryInProcess(const QString& absolutePath);

}  // namespace kob::com
