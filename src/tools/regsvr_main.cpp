// regsvr: registers a component library (calls its DllRegisterServer) or,
// with -u, unregisters it (calls its DllUnregisterServer).
//
//   regsvr [--machine] [-u] LIBRARY
//   regsvr --version-info LIBRARY
//
// --version-info prints the library's version information, NAME=VALUE a
// line, read from the file without loading the library.
// --machine changes the machine-wide registry (for every user, see
// docs/registry-format.md) instead of the user's. Exit status 0 on success,
// 2 on any failure. A relative LIBRARY is taken from the working folder,
// because the registry holds absolute paths.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/com/component_server.h"
#include "platform/com/library_loader.h"
#include "platform/com/registry.h"
#include "platform/com/server.h"
#include "platform/com/version_information.h"
#include "platform/system.h"

namespace {

using namespace kob::com;

constexpr int kSuccess = 0;
constexpr int kFailure = 2;

int fail(const QString& message) {
    QTextStream(stderr) << "regsvr: " << message << '\n';
    return kFailure;
}

QString absolute(const QString& path) {
    if (path.startsWith(u'/')) {
        return QDir::cleanPath(path);
    }
    const QString folder = QFile::decodeName(kob::platform::system().source().workingDirectory());
    return QDir::cleanPath(folder + u'/' + path);
}

int printVersionInformation(const QString& library) {
    std::vector<VersionEntry> entries;
    if (Outcome read = readVersionInformation(library, entries); read.failed()) {
        return fail(read.message);
    }
    QTextStream out(stdout);
    for (const VersionEntry& entry : entries) {
        out << entry.name << '=' << entry.value << '\n';
    }
    return kSuccess;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--version-info") == 0 && argv[2][0] != '\0') {
        return printVersionInformation(absolute(QFile::decodeName(argv[2])));
    }
    bool unregister = false;
    bool machine = false;
    QString library;
    for (int index = 1; index < argc; ++index) {
        const QString argument = QFile::decodeName(argv[index]);
        if (argument == u"-u" && !unregister) {
            unregister = true;
        } else if (argument == u"--machine" && !machine) {
            machine = true;
        } else if (library.isEmpty() && !argument.isEmpty() && !argument.startsWith(u'-')) {
            library = argument;
        } else {
            library.clear();
            break;
        }
    }
    if (library.isEmpty()) {
        return fail(
            QStringLiteral("usage: regsvr [--machine] [-u] LIBRARY\n"
                           "       regsvr --version-info LIBRARY\n"
                           "Registers the component library, or with -u unregisters it; "
                           "with --machine for every user of the machine. --version-info "
                           "prints its version information without loading it."));
    }
    if (machine) {
        setRegistrationLayer(RegistryLayer::Machine);
    }
    library = absolute(library);

    std::shared_ptr<Library> loaded;
    if (Outcome outcome = LoadedLibraries::instance().acquire(library, loaded); outcome.failed()) {
        return fail(outcome.message);
    }
    const char* const entryName = unregister ? kDllUnregisterServer : kDllRegisterServer;
    DllRegisterServerFunction entry = nullptr;
    if (Outcome found = loaded->entryPoint(entryName, entry); found.failed()) {
        return fail(found.message);
    }
    const HRESULT result = entry();
    const QString name = QLatin1StringView(entryName);
    if (FAILED(result)) {
        QString message = name + u" in " + library + u" failed: " + describeResult(result) +
                          u" (0x" + QString::number(static_cast<quint32>(result), 16).toUpper() +
                          u").";
        if (const QString detail = lastServerMessage(); !detail.isEmpty()) {
            message += u' ' + detail;
        }
        return fail(message);
    }
    QTextStream(stdout) << name << " in " << library << " succeeded.\n";
    return kSuccess;
}
