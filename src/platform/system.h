#pragma once
// The process-wide state of the platform layer: where it reads the system
// (SystemSource), how it touches files (FileBackend), the drive table last
// read, and the current folder of each drive and of the process.
//
// It stands in for the operating system, so there is one per process, but it
// is never a fixed singleton: tests install their own with ScopedSystem.

#include <QChar>
#include <QString>
#include <map>
#include <memory>
#include <optional>

#include "drives.h"
#include "file_backend.h"
#include "platform_export.h"
#include "system_source.h"

namespace kob::platform {

class KOB_PLATFORM_EXPORT System {
public:
    System(std::unique_ptr<SystemSource> source, std::unique_ptr<FileBackend> files);
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // The real system: /proc, getenv, POSIX calls.
    static std::unique_ptr<System> createDefault();

    const SystemSource& source() const { return *source_; }
    FileBackend& files() { return *files_; }

    // The drive table as last read; read on first use.
    const DriveTable& drives();
    // Reads the drive table afresh, so a stick plugged in meanwhile appears.
    const DriveTable& refreshDrives();
    // The drive of a letter (either case) in the table, if there is one.
    std::optional<Drive> drive(QChar letter);

    // Each drive's current folder, a Windows-form path ("D:\DOCS"); its root
    // until changed.
    QString currentFolderOf(QChar driveLetter);
    void setCurrentFolderOf(QChar driveLetter, const QString& windowsPath);

    // The process's current drive letter (upper case): the drive that holds the
    // POSIX working directory, else C.
    QChar currentDrive();
    void setCurrentDrive(QChar driveLetter);

private:
    std::unique_ptr<SystemSource> source_;
    std::unique_ptr<FileBackend> files_;
    std::optional<DriveTable> drives_;
    std::map<QChar, QString> currentFolders_;
    std::optional<QChar> currentDrive_;
};

// The System of this process; created from the real system on first use.
KOB_PLATFORM_EXPORT System& system();

// Installs a System for the lifetime of this object, then puts the previous one back.
class KOB_PLATFORM_EXPORT ScopedSystem {
public:
    explicit ScopedSystem(std::unique_ptr<System> replacement);
    ~ScopedSystem();
    ScopedSystem(const ScopedSystem&) = delete;
    ScopedSystem& operator=(const ScopedSystem&) = delete;

    System& get() { return *installed_; }

private:
    std::unique_ptr<System> installed_;
    System* previous_;
};

}  // namespace kob::platform
