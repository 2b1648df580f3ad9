#pragma once
// A System made of fixtures: a fresh temporary folder tree, drives and a
// catalogue home inside it, and a file backend that fails where a test says.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "platform/file_backend.h"
#include "platform/system.h"
#include "platform/system_source.h"

namespace kob::testing {

class FakeSystemSource : public platform::SystemSource {
public:
    std::map<QByteArray, QByteArray> environmentValues;
    QString mountTable;
    QByteArray executable;
    QByteArray workingFolder;
    // Media by folder; a folder not named here is probed as the system would.
    std::map<QByteArray, platform::MediumProbe> media;

    std::optional<QByteArray> environment(const char* name) const override;
    QString mountTablePath() const override { return mountTable; }
    std::optional<QString> filesystemLabel(const QByteArray&) const override { return {}; }
    QStringList opticalDevices() const override { return {}; }
    platform::MediumProbe probeMedium(const QByteArray& folder) const override;
    QByteArray workingDirectory() const override { return workingFolder; }
    QByteArray executablePath() const override { return executable; }
};

enum class Operation { Status, Read, Create, Rename, Remove, SetMode, ReadFolder, SetXattr };

// The real POSIX backend, with failures on chosen paths and extended
// attributes kept in memory (or refused), whatever the test folder's
// filesystem supports.
class FaultyFileBackend : public platform::FileBackend {
public:
    enum class Xattrs { InMemory, Unsupported };

    // Makes every operation of this kind on a path containing `pathPart` fail.
    void failOn(Operation operation, QByteArray pathPart, std::errc error) {
        faults_.push_back({operation, std::move(pathPart), error});
    }
    void clearFaults() { faults_.clear(); }
    Xattrs xattrs = Xattrs::InMemory;
    // Paths for which canEnterFolder() answers no.
    std::set<QByteArray> unenterable;
    // Runs before a folder is opened or listed, with its path: where a test
    // changes the tree in the middle of a walk.
    std::function<void(const QByteArray& path)> beforeFolderRead;
    // Whether the reading calls may come from several threads (a walk reading
    // folders ahead, a search reading volumes side by side): the faults are
    // set before, so they are safe there. Only when a test says so, as a
    // walk reading ahead may see a change a test makes to the tree mid-walk
    // earlier or later than a walk alone; and a hook must be safe on any
    // thread too.
    bool anyThread = false;
    bool hookRunsOnAnyThread = false;
    bool servesAnyThread() const override {
        return anyThread && (!beforeFolderRead || hookRunsOnAnyThread);
    }
    // Added to the mount number every folder's changeProof() gives: a test
    // mounts the drives again by raising it.
    std::uint64_t remounts = 0;
    std::optional<ChangeProof> changeProof(const platform::Descriptor& folder,
                                           const platform::NodeStatus& status) const override {
        std::optional<ChangeProof> proof = FileBackend::changeProof(folder, status);
        if (proof) {
            proof->mount += remounts;
        }
        return proof;
    }
    // Runs before each rename, with its two paths.
    std::function<void(const QByteArray& from, const QByteArray& to)> beforeRename;
    // The folders syncFolder() flushed, in order.
    QList<QByteArray> syncedFolders;

    std::error_code status(const QByteArray& path, platform::NodeStatus& out) const override;
    std::error_code readFile(const QByteArray& path, QByteArray& out,
                             std::uint64_t maxBytes) const override;
    std::error_code createFile(const QByteArray& path, QByteArrayView data, mode_t mode,
                               platform::Descriptor& held) override;
    std::error_code rename(const QByteArray& from, const QByteArray& to) override;
    std::error_code syncFolder(const QByteArray& path) override;
    std::error_code remove(const QByteArray& path) override;
    std::error_code setMode(const QByteArray& path, mode_t mode) override;
    std::error_code readFolder(const QByteArray& path,
                               std::vector<platform::FolderEntry>& out) const override;
    // The walk by descriptor fails and changes chosen paths as readFolder() does.
    std::error_code openFolder(const QByteArray& path, platform::Descriptor& out) const override;
    std::error_code openSubfolder(const platform::Descriptor& folder, QByteArrayView name,
                                  const QByteArray& path, platform::Descriptor& out) const override;
    std::error_code readOpenFolder(const platform::Descriptor& folder, const QByteArray& path,
                                   std::vector<platform::FolderEntry>& out) const override;
    bool canEnterFolder(const QByteArray& path) const override;
    std::error_code getExtendedAttribute(const QByteArray& path, const char* name,
                                         QByteArray& out) const override;
    std::error_code setExtendedAttribute(const QByteArray& path, const char* name,
                                         QByteArrayView value) override;
    std::error_code removeExtendedAttribute(const QByteArray& path, const char* name) override;

private:
    struct Fault {
        Operation operation;
        QByteArray pathPart;
        std::errc error;
    };
    std::error_code faultFor(Operation operation, const QByteArray& path) const;

    std::vector<Fault> faults_;
    std::map<std::pair<QByteArray, QByteArray>, QByteArray> storedXattrs_;
};

// Installs a System over a fresh temporary tree for the test's lifetime:
//   <root>/c       drive C:
//   <root>/d       drive D:
//   <root>/program the program folder (holds the program file)
//   <root>/home    the catalogue home (KOB_DELV_HOME), with Volumes/ inside
//   <root>/machine/registry  the machine-wide registry (KOB_DELV_MACHINE_REGISTRY)
class TestSystem {
public:
    TestSystem();

    QByteArray root() const { return root_; }
    QByteArray posix(const QByteArray& relative) const { return root_ + '/' + relative; }
    // The catalogue home as the file functions take it.
    QString home() const;

    FakeSystemSource& source() { return *source_; }
    FaultyFileBackend& files() { return *files_; }
    platform::System& system() { return scoped_->get(); }

    // Writes a file below the root (folders made as needed).
    void writeFile(const QByteArray& relative, const QByteArray& bytes) const;
    QByteArray readFile(const QByteArray& relative) const;
    // Uses exactly these drives ("C=<root>/c;..."), read afresh.
    void setDrives(const QByteArray& spec);

private:
    QTemporaryDir folder_;
    QByteArray root_;
    FakeSystemSource* source_;
    FaultyFileBackend* files_;
    std::optional<platform::ScopedSystem> scoped_;
};

}  // namespace kob::testing
