/*
 * System owns its source and file backend, reads the drive table on first use and keeps it until
 * refreshDrives, and holds the current drive and each drive's current folder. system() returns the
 * installed System, creating the default one the first time it is needed. ScopedSystem owns a
 * replacement while it lives and then restores the previous pointer.
 */
#include "system.h"

#include "paths.h"

namespace kob::platform {
namespace {

System* installedSystem = nullptr;

}  // namespace

System::System(std::unique_ptr<SystemSource> source, std::unique_ptr<FileBackend> files)
    : source_(std::move(source)), files_(std::move(files)) {}

System::~System() = default;

std::unique_ptr<System> System::createDefault() {
    return std::make_unique<System>(std::make_unique<SystemSource>(),
                                    std::make_unique<FileBackend>());
}

const DriveTable& System::drives() {
    if (!drives_) {
        return refreshDrives();
    }
    return *drives_;
}

const DriveTable& System::refreshDrives() {
    drives_ = readDriveTable(*source_, *files_);
    return *drives_;
}

// The letter is compared in upper case, and the drive is returned as a copy.
std::optional<Drive> System::drive(QChar letter) {
    const QChar upper = letter.toUpper();
    for (const Drive& drive : drives()) {
        if (drive.letter == upper) {
            return drive;
        }
    }
    return std::nullopt;
}

QString System::currentFolderOf(QChar driveLetter) {
    const QChar upper = driveLetter.toUpper();
    const auto found = currentFolders_.find(upper);
    // A drive with no folder set has its root as current folder, "D:\" for D.
    return found != currentFolders_.end() ? found->second : driveRoot(upper);
}

void System::setCurrentFolderOf(QChar driveLetter, const QString& windowsPath) {
    currentFolders_[driveLetter.toUpper()] = windowsPath;
}

QChar System::currentDrive() {
    if (!currentDrive_) {
        currentDrive_ = u'C';
        // The current drive is C unless the working directory lies on a ready drive; try_emplace
        // keeps a folder already set for that drive.
        if (const auto cwd = windowsPathOf(drives(), source_->workingDirectory())) {
            currentDrive_ = (*cwd)[0];
            currentFolders_.try_emplace(*currentDrive_, *cwd);
        }
    }
    return *currentDrive_;
}

void System::setCurrentDrive(QChar driveLetter) {
    currentDrive_ = driveLetter.toUpper();
}

System& system() {
    if (installedSystem == nullptr) {
        // The real system lives as long as the process.
        static const std::unique_ptr<System> real = System::createDefault();
        // If a ScopedSystem restores a null pointer, the next call installs the same default
        // again.
        installedSystem = real.get();
    }
    return *installedSystem;
}

ScopedSystem::ScopedSystem(std::unique_ptr<System> replacement)
    : installed_(std::move(replacement)), previous_(installedSystem) {
    installedSystem = installed_.get();
}

ScopedSystem::~ScopedSystem() {
    installedSystem = previous_;
}

}  // namespace kob::platform
