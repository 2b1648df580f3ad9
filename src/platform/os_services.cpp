/*
 * Implements the real system behind OsServices by passing each call to the platform's path, file,
 * command-line and process helpers, and holds the pointer that osServices() returns. A visual
 * style exists only when the environment variable read through system().source() is exactly "1",
 * and "uxtheme.dll" is answered from that without being opened. The file operations return the
 * negation of what their helper returns. startProcess finds the program file while the command
 * line is split, then spawns it without waiting. ScopedOsServices swaps the pointer and restores
 * it, so nested scopes must end in reverse order.
 */
#include "os_services.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStringList>
#include <optional>
#include <vector>

#include "command_line.h"
#include "file_attributes.h"
#include "files.h"
#include "locations.h"
#include "name_mapping.h"
#include "paths.h"
#include "process.h"
#include "system.h"

extern char** environ;  // the process environment (POSIX)

namespace kob::platform {
namespace {

// The default services; installedServices points here until a ScopedOsServices replaces it.
OsServices realServices;
OsServices* installedServices = &realServices;

// Unset, empty or any value other than "1" means no visual style.
bool visualStylesEnabled() {
    const auto value = system().source().environment(kVisualStylesVariable);
    return value && *value == "1";
}

// stat follows links, and S_ISREG rejects folders; access checks execute permission for the real
// user.
bool isExecutableFile(const QByteArray& posixPath) {
    struct stat status {};
    return ::stat(posixPath.constData(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(posixPath.constData(), X_OK) == 0;
}

// The program file a program path names: the file itself, or for "NAME.exe"
// the file "NAME" when only that exists.
std::optional<QByteArray> programFileOf(const QString& program) {
    QByteArray posix;
    // An empty program, or one whose path cannot be converted, has no program file.
    if (program.isEmpty() || posixPathOf(program, posix)) {
        return std::nullopt;
    }
    if (isExecutableFile(posix)) {
        return posix;
    }
    constexpr QByteArrayView kExe = ".exe";
    // The ".exe" test ignores case, so "/opt/kob/Tool.EXE" falls back to "/opt/kob/Tool"; a name
    // longer than ".exe" is required.
    if (posix.size() > kExe.size() && posix.right(kExe.size()).toLower() == kExe.toByteArray()) {
        const QByteArray bare = posix.left(posix.size() - kExe.size());
        // Rejects "/dir/.exe", whose bare form "/dir/" would name the folder.
        if (!bare.endsWith('/') && isExecutableFile(bare)) {
            return bare;
        }
    }
    return std::nullopt;
}

}  // namespace

OsServices::~OsServices() = default;

SystemVersion OsServices::version() const {
    return kReportedSystemVersion;
}

bool OsServices::loadLibrary(QStringView name) const {
    if (name.compare(u"uxtheme.dll", Qt::CaseInsensitive) == 0) {
        return visualStylesEnabled();
    }
    const QByteArray file = name.toUtf8();
    // Loaded lazily and locally, then released at once, so only whether it loaded is kept.
    void* const handle = ::dlopen(file.constData(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
        return false;
    }
    ::dlclose(handle);
    return true;
}

bool OsServices::isThemeActive() const {
    return visualStylesEnabled();
}

QString OsServices::programFolder() const {
    return platform::programFolder();
}

QString OsServices::programFileName() const {
    const QByteArray executable = system().source().executablePath();
    // With no '/', lastIndexOf gives -1 and the whole path becomes the name.
    return windowsNameFromPosix(QByteArrayView(executable).sliced(executable.lastIndexOf('/') + 1));
}

QString OsServices::argumentText() const {
    // The arguments as the process received them, before any library took
    // its own options out of them.
    QFile file(QStringLiteral("/proc/self/cmdline"));
    // An unreadable file gives no bytes and so an empty argument text.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QStringList arguments;
    qsizetype start = 0;
    while (start < bytes.size()) {
        // Arguments are NUL-terminated; a missing final NUL is handled by taking the rest of the
        // bytes.
        qsizetype end = bytes.indexOf('\0', start);
        if (end < 0) {
            end = bytes.size();
        }
        arguments << argumentFromBytes(QByteArrayView(bytes).sliced(start, end - start));
        start = end + 1;
    }
    // The first argument is the program itself and is dropped.
    return joinArguments(arguments.mid(1));
}

bool OsServices::fileExists(QStringView path) const {
    return platform::fileExists(path);
}

bool OsServices::setFileAttributes(QStringView path, std::uint32_t attributes) {
    return !platform::setFileAttributes(path, attributes);
}

bool OsServices::deleteFile(QStringView path) {
    return !platform::deleteFile(path);
}

bool OsServices::writeFile(QStringView path, QByteArrayView bytes) {
    return !replaceFile(path, bytes);
}

bool OsServices::startProcess(QStringView commandLine) {
    std::optional<QByteArray> programFile;
    // programFile keeps the result for the last candidate the splitter offered; both the split and
    // that result must succeed.
    const auto parts = splitCommandLine(commandLine, [&programFile](const QString& candidate) {
        programFile = programFileOf(candidate);
        return programFile.has_value();
    });
    if (!parts || !programFile) {
        return false;
    }
    // argv[0] is the resolved POSIX file, not the program name as written.
    std::vector<QByteArray> argumentBytes{*programFile};
    for (const QString& argument : splitArguments(parts->argumentText)) {
        argumentBytes.push_back(argumentToBytes(argument));
    }
    // argv points into argumentBytes, which must stay alive until posix_spawn returns; the list
    // ends with a null pointer.
    std::vector<char*> argv;
    argv.reserve(argumentBytes.size() + 1);
    for (QByteArray& argument : argumentBytes) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    // The child inherits this process's environment; its pid is never waited on.
    return ::posix_spawn(&child, programFile->constData(), nullptr, nullptr, argv.data(),
                         environ) == 0;
}

void OsServices::exitProcess(int exitCode) {
    exitProcessNow(exitCode);
}

OsServices& osServices() {
    return *installedServices;
}

ScopedOsServices::ScopedOsServices(OsServices& services) : previous_(installedServices) {
    installedServices = &services;
}

ScopedOsServices::~ScopedOsServices() {
    installedServices = previous_;
}

}  // namespace kob::platform
