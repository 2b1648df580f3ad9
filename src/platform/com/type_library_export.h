#pragma once
// How a component library carries its type library inside the library file.
//
// The library exports one C-linkage function,
//
//     extern "C" int DllGetTypeLibrary(const char** data, std::size_t* size);
//
// which points *data at the serialised type library (TypeLibrary::toBytes)
// and sets *size to its length, returning S_OK, or E_POINTER when data or
// size is null. The bytes belong to the component library and stay valid
// while it stays loaded; a host copies or parses them (TypeLibrary::fromBytes)
// before it unloads the library.
//
// A component library defines the function with
//
//     KOB_DEFINE_TYPE_LIBRARY_EXPORT(makeFerretTypeLibrary);
//
// where the argument is a function (or any callable) returning its
// TypeLibrary; it runs once, on the first call.

#include <QByteArray>
#include <QtGlobal>
#include <cstddef>

#include "com_types.h"
#include "type_library.h"

// The exported function, with default visibility even in libraries built
// with hidden visibility.
extern "C" Q_DECL_EXPORT int DllGetTypeLibrary(const char** data, std::size_t* size);

namespace kob::com {

// The name to look the function up by, and its type.
inline constexpr char kDllGetTypeLibraryName[] = "DllGetTypeLibrary";
using DllGetTypeLibraryFunction = int (*)(const char** data, std::size_t* size);

// The body of DllGetTypeLibrary: hands out bytes, which outlive the call.
inline int serveTypeLibrary(const QByteArray& bytes, const char** data, std::size_t* size) {
    if (data == nullptr || size == nullptr) {
        return E_POINTER;
    }
    *data = bytes.constData();
    *size = static_cast<std::size_t>(bytes.size());
    return S_OK;
}

}  // namespace kob::com

// Defines DllGetTypeLibrary; used once, at namespace scope, followed by ';'.
#define KOB_DEFINE_TYPE_LIBRARY_EXPORT(makeLibrary)                                        \
    extern "C" Q_DECL_EXPORT int DllGetTypeLibrary(const char** data, std::size_t* size) { \
        static const QByteArray bytes = (makeLibrary)().toBytes();                         \
        return ::kob::com::serveTypeLibrary(bytes, data, size);                            \
    }                                                                                      \
    static_assert(true, "")
