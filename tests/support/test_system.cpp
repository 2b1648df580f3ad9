/*
 * Implements the fixtures declared beside it: a system source that answers environment and medium
 * queries from maps, a file backend that wraps the real POSIX backend with faults injected by
 * path, test hooks and extended attributes kept in memory, and a TestSystem that builds a
 * temporary tree and installs a System over both. The installed System owns the two fakes, but
 * TestSystem keeps raw pointers to them so a test can change variables, faults and hooks after
 * construction. Faults match by operation and path substring. Extended attributes are keyed by
 * path and name, and follow renames and removals made through this backend.
 */
#include "test_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace kob::testing {

// A name not in the map gives nullopt, so the variable reads as unset; a name stored with an empty
// value reads as set.
std::optional<QByteArray> FakeSystemSource::environment(const char* name) const {
    const auto found = environmentValues.find(QByteArray(name));
    if (found == environmentValues.end()) {
        return std::nullopt;
    }
    return found->second;
}

// Only folders named in media are faked; any other folder falls through to the base probe.
platform::MediumProbe FakeSystemSource::probeMedium(const QByteArray& folder) const {
    const auto found = media.find(folder);
    return found != media.end() ? found->second : SystemSource::probeMedium(folder);
}

// Scans faults in the order failOn added them and returns the first whose operation matches and
// whose pathPart occurs anywhere in path. For example, a fault on "/d/DOCS" also hits
// "/d/DOCS/sub" and "/d/DOCSX". An empty error_code means no fault applies.
std::error_code FaultyFileBackend::faultFor(Operation operation, const QByteArray& path) const {
    for (const Fault& fault : faults_) {
        if (fault.operation == operation && path.contains(fault.pathPart)) {
            return std::make_error_code(fault.error);
        }
    }
    return {};
}

std::error_code FaultyFileBackend::status(const QByteArray& path, platform::NodeStatus& out) const {
    if (const auto error = faultFor(Operation::Status, path)) {
        return error;
    }
    return FileBackend::status(path, out);
}

std::error_code FaultyFileBackend::readFile(const QByteArray& path, QByteArray& out,
                                            std::uint64_t maxBytes) const {
    if (const auto error = faultFor(Operation::Read, path)) {
        return error;
    }
    return FileBackend::readFile(path, out, maxBytes);
}

std::error_code FaultyFileBackend::createFile(const QByteArray& path, QByteArrayView data,
                                              mode_t mode, platform::Descriptor& held) {
    if (const auto error = faultFor(Operation::Create, path)) {
        return error;
    }
    return FileBackend::createFile(path, data, mode, held);
}

// The folder is logged before the real sync runs, so it is recorded even if syncing fails; no
// fault can be injected here.
std::error_code FaultyFileBackend::syncFolder(const QByteArray& path) {
    syncedFolders.append(path);
    return FileBackend::syncFolder(path);
}

// The hook runs before the fault check, so a test sees every rename attempt, including those that
// then fail; the fault is matched against the destination, not the source.
std::error_code FaultyFileBackend::rename(const QByteArray& from, const QByteArray& to) {
    if (beforeRename) {
        beforeRename(from, to);
    }
    if (const auto error = faultFor(Operation::Rename, to)) {
        return error;
    }
    const auto error = FileBackend::rename(from, to);
    // Attributes move only after a successful rename, so a failed one leaves them on the source.
    if (!error) {
        // Extended attributes travel with the file.
        std::map<std::pair<QByteArray, QByteArray>, QByteArray> moved;
        // The destination's old attributes are dropped because the renamed file replaces it. The
        // source's attributes are collected in moved rather than inserted here, where the loop's
        // own check on to would erase them again.
        for (auto it = storedXattrs_.begin(); it != storedXattrs_.end();) {
            if (it->first.first == to) {
                it = storedXattrs_.erase(it);
            } else if (it->first.first == from) {
                moved[{to, it->first.second}] = it->second;
                it = storedXattrs_.erase(it);
            } else {
                ++it;
            }
        }
        // Every key under to was erased above, so merge moves all of moved without clashes.
        storedXattrs_.merge(moved);
    }
    return error;
}

std::error_code FaultyFileBackend::remove(const QByteArray& path) {
    if (const auto error = faultFor(Operation::Remove, path)) {
        return error;
    }
    const auto error = FileBackend::remove(path);
    // After a successful removal, every attribute stored for exactly this path is dropped.
    if (!error) {
        std::erase_if(storedXattrs_, [&](const auto& item) { return item.first.first == path; });
    }
    return error;
}

std::error_code FaultyFileBackend::setMode(const QByteArray& path, mode_t mode) {
    if (const auto error = faultFor(Operation::SetMode, path)) {
        return error;
    }
    return FileBackend::setMode(path, mode);
}

// As in the two opening calls below, the hook runs before the fault check, so a test can change
// the tree even for a folder it then makes fail.
std::error_code FaultyFileBackend::readFolder(const QByteArray& path,
                                              std::vector<platform::FolderEntry>& out) const {
    if (beforeFolderRead) {
        beforeFolderRead(path);
    }
    if (const auto error = faultFor(Operation::ReadFolder, path)) {
        return error;
    }
    return FileBackend::readFolder(path, out);
}

std::error_code FaultyFileBackend::openFolder(const QByteArray& path,
                                              platform::Descriptor& out) const {
    if (beforeFolderRead) {
        beforeFolderRead(path);
    }
    if (const auto error = faultFor(Operation::ReadFolder, path)) {
        return error;
    }
    return FileBackend::openFolder(path, out);
}

std::error_code FaultyFileBackend::openSubfolder(const platform::Descriptor& folder,
                                                 QByteArrayView name, const QByteArray& path,
                                                 platform::Descriptor& out) const {
    if (beforeFolderRead) {
        beforeFolderRead(path);
    }
    if (const auto error = faultFor(Operation::ReadFolder, path)) {
        return error;
    }
    return FileBackend::openSubfolder(folder, name, path, out);
}

// Unlike the opening calls, listing an already opened folder does not run beforeFolderRead;
// ReadFolder faults still apply to the path passed in.
std::error_code FaultyFileBackend::readOpenFolder(const platform::Descriptor& folder,
                                                  const QByteArray& path,
                                                  std::vector<platform::FolderEntry>& out) const {
    if (const auto error = faultFor(Operation::ReadFolder, path)) {
        return error;
    }
    return FileBackend::readOpenFolder(folder, path, out);
}

bool FaultyFileBackend::canEnterFolder(const QByteArray& path) const {
    // A path in unenterable is refused outright; any other path must still pass the real check.
    return !unenterable.contains(path) && FileBackend::canEnterFolder(path);
}

std::error_code FaultyFileBackend::getExtendedAttribute(const QByteArray& path, const char* name,
                                                        QByteArray& out) const {
    // Reads consult no injected faults, only the Unsupported mode and the in-memory store.
    if (xattrs == Xattrs::Unsupported) {
        return std::make_error_code(std::errc::not_supported);
    }
    const auto found = storedXattrs_.find({path, QByteArray(name)});
    if (found == storedXattrs_.end()) {
        // A missing attribute gives the errc that corresponds to ENODATA.
        return std::make_error_code(std::errc::no_message_available);
    }
    out = found->second;
    return {};
}

std::error_code FaultyFileBackend::setExtendedAttribute(const QByteArray& path, const char* name,
                                                        QByteArrayView value) {
    // An injected SetXattr fault is checked before the Unsupported mode, so it takes precedence
    // over not_supported.
    if (const auto error = faultFor(Operation::SetXattr, path)) {
        return error;
    }
    if (xattrs == Xattrs::Unsupported) {
        return std::make_error_code(std::errc::not_supported);
    }
    // Keeps a copy of the value and overwrites any earlier value with the same name.
    storedXattrs_[{path, QByteArray(name)}] = value.toByteArray();
    return {};
}

std::error_code FaultyFileBackend::removeExtendedAttribute(const QByteArray& path,
                                                           const char* name) {
    if (xattrs == Xattrs::Unsupported) {
        return std::make_error_code(std::errc::not_supported);
    }
    // For a map key, erase returns 1 or 0; 0 means no such attribute.
    return storedXattrs_.erase({path, QByteArray(name)}) != 0
               ? std::error_code{}
               : std::make_error_code(std::errc::no_message_available);
}

TestSystem::TestSystem() {
    // A temporary folder that cannot be made stops the test at construction.
    if (!folder_.isValid()) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    root_ = QFile::encodeName(folder_.path());
    // mkpath creates home and home/Volumes in one call; machine/registry is only named in the
    // environment, not created.
    for (const char* sub : {"c", "d", "program", "home/Volumes"}) {
        QDir().mkpath(QFile::decodeName(posix(sub)));
    }
    auto source = std::make_unique<FakeSystemSource>();
    auto files = std::make_unique<FaultyFileBackend>();
    // The raw pointers are taken before ownership moves into the System, so tests can still reach
    // both fakes.
    source_ = source.get();
    files_ = files.get();
    source_->environmentValues["KOB_DELV_HOME"] = posix("home");
    // The drive spec is letter=folder joined by ';', for example C=<root>/c;D=<root>/d.
    source_->environmentValues["KOB_DELV_DRIVES"] = "C=" + posix("c") + ";D=" + posix("d");
    // Never the machine's own registrations.
    source_->environmentValues["KOB_DELV_MACHINE_REGISTRY"] = posix("machine/registry");
    source_->executable = posix("program/KOB-DELV");
    source_->workingFolder = posix("c");
    // scoped_ is the last member, so the System is removed before folder_ deletes the tree.
    scoped_.emplace(std::make_unique<platform::System>(std::move(source), std::move(files)));
}

QString TestSystem::home() const {
    return QFile::decodeName(posix("home"));
}

// Raw POSIX calls: fixture names may hold any byte, which QFile would not keep.
void TestSystem::writeFile(const QByteArray& relative, const QByteArray& bytes) const {
    const QByteArray path = posix(relative);
    // Starts at the first slash past the root and its separator, so only folders below the root
    // are made, one prefix per slash. For example, a/b/x.txt makes <root>/a and then <root>/a/b.
    // mkdir errors such as an existing folder are ignored; a real failure surfaces when open
    // fails.
    for (qsizetype slash = path.indexOf('/', root_.size() + 1); slash > 0;
         slash = path.indexOf('/', slash + 1)) {
        ::mkdir(path.left(slash).constData(), 0777);
    }
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // A short write counts as a failure. The descriptor is closed whether or not the write
    // succeeded, before any throw.
    const bool written =
        fd >= 0 && ::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())) ==
                       static_cast<ssize_t>(bytes.size());
    if (fd >= 0) {
        ::close(fd);
    }
    if (!written) {
        throw std::runtime_error("cannot write a test file");
    }
}

QByteArray TestSystem::readFile(const QByteArray& relative) const {
    QByteArray bytes;
    // Uses a fresh plain backend rather than the installed faulty one, so injected faults never
    // stop a test from reading its results; any error throws.
    if (platform::FileBackend().readFile(posix(relative), bytes, platform::kNoReadLimit)) {
        throw std::runtime_error("cannot read a test file");
    }
    return bytes;
}

void TestSystem::setDrives(const QByteArray& spec) {
    // The new spec only affects drives when refreshDrives makes the installed System read it
    // again.
    source_->environmentValues["KOB_DELV_DRIVES"] = spec;
    scoped_->get().refreshDrives();
}

}  // namespace kob::testing
