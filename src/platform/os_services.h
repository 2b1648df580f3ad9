#pragma once
// The system services the start-up asks for, behind one seam: the version
// query, libraries by name, the visual-styles service, the program's own
// file and arguments, the few file operations it needs, starting a process
// from a command line and ending this one at once.
//
// The base class is the real system. Tests install a fake with
// ScopedOsServices.
//
// The visual-styles service: this system has no "uxtheme.dll" of its own, so
// by default loading that library fails and no visual style is active, and
// the program never binds itself to visual styles by a restart. The
// environment variable KOB_DELV_VISUAL_STYLES=1 makes the library load and a
// visual style count as active, so that the restart can be seen and tested.

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>

#include "platform_export.h"

namespace kob::platform {

struct SystemVersion {
    int major = 0;
    int minor = 0;
};

inline constexpr SystemVersion kReportedSystemVersion{6, 2};

// The environment variable that makes the visual-styles service present and active.
inline constexpr const char* kVisualStylesVariable = "KOB_DELV_VISUAL_STYLES";

class KOB_PLATFORM_EXPORT OsServices {
public:
    virtual ~OsServices();

    // The version the system reports for itself: 6.2.
    virtual SystemVersion version() const;
    // Loads a library by name and releases it again at once: whether it loaded.
    virtual bool loadLibrary(QStringView name) const;
    // Whether a visual style is active.
    virtual bool isThemeActive() const;

    // The folder that holds the program file, without a trailing separator.
    virtual QString programFolder() const;
    // The program file's name, as it lies in that folder.
    virtual QString programFileName() const;
    // The arguments this process was started with, as argument text (see
    // command_line.h).
    virtual QString argumentText() const;

    // Whether a file is there, hidden, system, read-only and archive ones included.
    virtual bool fileExists(QStringView path) const;
    // Sets exactly these attributes (see file_attributes.h; 0: none).
    virtual bool setFileAttributes(QStringView path, std::uint32_t attributes);
    virtual bool deleteFile(QStringView path);
    // Creates the file (or replaces it) with exactly these bytes.
    virtual bool writeFile(QStringView path, QByteArrayView bytes);

    // Starts the program a command line names, with its arguments, without
    // waiting for it. A program named "NAME.exe" is the program file "NAME"
    // where only that exists.
    virtual bool startProcess(QStringView commandLine);
    // Ends this process at once (see process.h). Only a fake returns.
    virtual void exitProcess(int exitCode);
};

// The services of this process: the real system unless a test installed others.
KOB_PLATFORM_EXPORT OsServices& osServices();

// Installs services for the lifetime of this object, then puts the previous ones back.
class KOB_PLATFORM_EXPORT ScopedOsServices {
public:
    explicit ScopedOsServices(OsServices& services);
    ~ScopedOsServices();
    ScopedOsServices(const ScopedOsServices&) = delete;
    ScopedOsServices& operator=(const ScopedOsServices&) = delete;

private:
    OsServices* previous_;
};

}  // namespace kob::platform
