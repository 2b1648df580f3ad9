#include "file_backend.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <typeinfo>

namespace kob::platform {
namespace {

std::error_code lastError() {
    return {errno, std::generic_category()};
}

NodeType typeOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return NodeType::Folder;
    }
    if (S_ISREG(mode) || S_ISLNK(mode)) {
        return NodeType::File;
    }
    return NodeType::Other;
}

// One entry of a listing; "." and "..", and names that vanished before
// they could be looked at, are left out. Only an entry whose kind the
// listing did not give costs a look of its own.
void appendEntry(int folderFd, const char* name, unsigned char kind,
                 std::vector<FolderEntry>& out) {
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
        return;
    }
    std::optional<dev_t> device;
    if (kind == DT_UNKNOWN) {
        struct stat st {};
        if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            return;
        }
        kind = S_ISDIR(st.st_mode) ? DT_DIR : (S_ISLNK(st.st_mode) ? DT_LNK : DT_REG);
        device = st.st_dev;
    }
    FolderEntry& item = out.emplace_back();
    item.name = name;
    item.device = device;
    switch (kind) {
        case DT_DIR:
            item.type = NodeType::Folder;
            break;
        case DT_REG:
        case DT_LNK:
            item.type = NodeType::File;
            break;
        default:
            item.type = NodeType::Other;
            break;
    }
}

// Asks for huge pages under a big buffer a file is about to be read into (a
// volume of a search): copying it in and searching it then walk far fewer
// page tables. Only whole huge pages inside the buffer are asked for, before
// they are first touched; where the system has none to give, or gives them
// to every process anyway, nothing changes.
void adviseHugePages(char* data, std::size_t size) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    if (size < 2 * kHugePage) {
        return;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (start + size) & ~(kHugePage - 1);
    if (last > first) {
        (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
}

NodeStatus statusOf(const struct stat& st) {
    NodeStatus status;
    status.type = typeOf(st.st_mode);
    status.isSymlink = S_ISLNK(st.st_mode);
    status.device = st.st_dev;
    status.inode = st.st_ino;
    status.size = static_cast<std::uint64_t>(st.st_size);
    status.mode = st.st_mode;
    status.modified = std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
    return status;
}

// The entries of an open folder; getdents64 straight on the descriptor spares
// the status and flag checks of fdopendir and its buffer.
std::error_code listOpenFolder(int fd, std::vector<FolderEntry>& out) {
    out.clear();
    alignas(dirent64) char buffer[32768];
    for (;;) {
        const ssize_t got = ::getdents64(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return lastError();
        }
        if (got == 0) {
            return {};
        }
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            appendEntry(fd, entry->d_name, entry->d_type, out);
        }
    }
}

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

class FileRefusalCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "kob.file"; }
    std::string message(int value) const override {
        switch (static_cast<FileRefusal>(value)) {
            case FileRefusal::NotRegularFile:
                return "Not a regular file";
        }
        return "Unknown file refusal";
    }
};

}  // namespace

const std::error_category& fileRefusalCategory() {
    static const FileRefusalCategory category;
    return category;
}

Descriptor::~Descriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = other.release();
    }
    return *this;
}

std::error_code Descriptor::close() {
    const int fd = release();
    return fd < 0 || ::close(fd) == 0 ? std::error_code{} : lastError();
}

FileBackend::~FileBackend() = default;

std::error_code FileBackend::status(const QByteArray& path, NodeStatus& out) const {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
        return lastError();
    }
    out = statusOf(st);
    return {};
}

std::error_code FileBackend::resolvePath(const QByteArray& path, QByteArray& out) const {
    char* const resolved = ::realpath(path.constData(), nullptr);
    if (resolved == nullptr) {
        return lastError();
    }
    out = QByteArray(resolved);
    ::free(resolved);
    return {};
}

std::error_code FileBackend::readFile(const QByteArray& path, QByteArray& out,
                                      std::uint64_t maxBytes) const {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const Descriptor fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) {
        return lastError();
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        return lastError();
    }
    if (!S_ISREG(st.st_mode)) {
        return S_ISDIR(st.st_mode) ? std::make_error_code(std::errc::is_a_directory)
                                   : make_error_code(FileRefusal::NotRegularFile);
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > maxBytes ||
        size > static_cast<std::uint64_t>(std::numeric_limits<qsizetype>::max())) {
        return std::make_error_code(std::errc::file_too_large);
    }
    // What fstat saw is what is read: a file that grows meanwhile gives what
    // was there, one that shrinks gives what is left.
    try {
        out.resize(static_cast<qsizetype>(size));
    } catch (const std::bad_alloc&) {
        out.clear();
        return std::make_error_code(std::errc::not_enough_memory);
    }
    adviseHugePages(out.data(), static_cast<std::size_t>(size));
    qsizetype used = 0;
    while (used < out.size()) {
        const ssize_t got =
            ::read(fd.get(), out.data() + used, static_cast<std::size_t>(out.size() - used));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            const std::error_code error = lastError();
            out.clear();
            return error;
        }
        if (got == 0) {
            break;
        }
        used += got;
    }
    out.truncate(used);
    return {};
}

std::error_code FileBackend::createFile(const QByteArray& path, QByteArrayView data, mode_t mode,
                                        Descriptor& held) {
    Descriptor fd(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!fd.valid()) {
        return lastError();
    }
    std::error_code error;
    // Locked before anything is written. Between the create and the lock a
    // removeUnlockedFile() may have taken the new name: then the file has no
    // link left, and the caller tries another name.
    struct stat st {};
    if (::flock(fd.get(), LOCK_EX) != 0 || ::fstat(fd.get(), &st) != 0) {
        error = lastError();
    } else if (st.st_nlink == 0) {
        return std::make_error_code(std::errc::file_exists);
    }
    const char* next = data.data();
    qsizetype left = data.size();
    while (left > 0 && !error) {
        const ssize_t put = ::write(fd.get(), next, static_cast<std::size_t>(left));
        if (put < 0) {
            if (errno != EINTR) {
                error = lastError();
            }
            continue;
        }
        next += put;
        left -= put;
    }
    if (!error && ::fsync(fd.get()) != 0 && errno != EINVAL) {
        error = lastError();
    }
    if (error) {
        ::unlink(path.constData());
        return error;
    }
    held = std::move(fd);
    return {};
}

std::error_code FileBackend::removeUnlockedFile(const QByteArray& path) {
    const Descriptor fd(
        ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) {
        return lastError();
    }
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0) {
        return lastError();
    }
    if (!S_ISREG(opened.st_mode)) {
        return make_error_code(FileRefusal::NotRegularFile);
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        return lastError();  // EWOULDBLOCK: a live writer holds it
    }
    // The name must still be the file that was locked: its writer may have
    // renamed it into place just before it let go of the lock.
    struct stat named {};
    if (::lstat(path.constData(), &named) != 0) {
        return lastError();
    }
    if (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    return ::unlink(path.constData()) == 0 ? std::error_code{} : lastError();
}

std::error_code FileBackend::syncFolder(const QByteArray& path) {
    const Descriptor fd(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        return lastError();
    }
    // Some filesystems cannot flush a folder; that is no failure of the write.
    if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != EROFS) {
        return lastError();
    }
    return {};
}

std::error_code FileBackend::rename(const QByteArray& from, const QByteArray& to) {
    return ::rename(from.constData(), to.constData()) == 0 ? std::error_code{} : lastError();
}

std::error_code FileBackend::remove(const QByteArray& path) {
    return ::unlink(path.constData()) == 0 ? std::error_code{} : lastError();
}

std::error_code FileBackend::setMode(const QByteArray& path, mode_t mode) {
    return ::chmod(path.constData(), mode) == 0 ? std::error_code{} : lastError();
}

std::error_code FileBackend::createFolder(const QByteArray& path, mode_t mode) {
    return ::mkdir(path.constData(), mode) == 0 ? std::error_code{} : lastError();
}

std::error_code FileBackend::readFolder(const QByteArray& path,
                                        std::vector<FolderEntry>& out) const {
    // The folder itself, never a link's target.
    const Descriptor fd(::open(path.constData(), kFolderFlags));
    if (!fd.valid()) {
        return lastError();
    }
    return listOpenFolder(fd.get(), out);
}

std::error_code FileBackend::openFolder(const QByteArray& path, Descriptor& out) const {
    Descriptor fd(::open(path.constData(), kFolderFlags));
    if (!fd.valid()) {
        return lastError();
    }
    out = std::move(fd);
    return {};
}

std::error_code FileBackend::openSubfolder(const Descriptor& folder, QByteArrayView name,
                                           const QByteArray& /*path*/, Descriptor& out) const {
    // A name is short, but not NUL-terminated in a view.
    const std::string entry(name.data(), static_cast<std::size_t>(name.size()));
    Descriptor fd(::openat(folder.get(), entry.c_str(), kFolderFlags));
    if (!fd.valid()) {
        return lastError();
    }
    out = std::move(fd);
    return {};
}

std::error_code FileBackend::readOpenFolder(const Descriptor& folder, const QByteArray& /*path*/,
                                            std::vector<FolderEntry>& out) const {
    return listOpenFolder(folder.get(), out);
}

std::error_code FileBackend::statusOfOpen(const Descriptor& node, const QByteArray& /*path*/,
                                          NodeStatus& out) const {
    struct stat st {};
    if (::fstat(node.get(), &st) != 0) {
        return lastError();
    }
    out = statusOf(st);
    return {};
}

std::error_code FileBackend::statusInFolder(const Descriptor& folder, QByteArrayView name,
                                            const QByteArray& /*path*/, NodeStatus& out) const {
    const std::string entry(name.data(), static_cast<std::size_t>(name.size()));
    struct stat st {};
    if (::fstatat(folder.get(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return lastError();
    }
    out = statusOf(st);
    return {};
}

std::optional<FileBackend::ChangeProof> FileBackend::changeProof(const Descriptor& folder,
                                                                 const NodeStatus& status) const {
    struct statfs filesystem {};
    if (::fstatfs(folder.get(), &filesystem) != 0) {
        return std::nullopt;
    }
    // Filesystems of fixed disks and of memory, whose times come from this
    // machine's clock.
    switch (static_cast<std::uint32_t>(filesystem.f_type)) {
        case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case F2FS_SUPER_MAGIC:
        case TMPFS_MAGIC:
        case OVERLAYFS_SUPER_MAGIC:
            break;
        default:
            return std::nullopt;
    }
    struct statx mount {};
    if (::statx(folder.get(), "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_MNT_ID, &mount) !=
            0 ||
        (mount.stx_mask & STATX_MNT_ID) == 0) {
        return std::nullopt;
    }
    // A time with a fraction of a second was kept finer than a second (the
    // clock's tick is at most 10 ms); a whole second may be all the
    // filesystem keeps.
    constexpr std::int64_t kSecond = 1'000'000'000;
    return ChangeProof{mount.stx_mnt_id,
                       status.modified % kSecond != 0 ? kSecond / 10 : 2 * kSecond};
}

bool FileBackend::servesAnyThread() const {
    return typeid(*this) == typeid(FileBackend);
}

bool FileBackend::canEnterFolder(const QByteArray& path) const {
    return ::access(path.constData(), R_OK | X_OK) == 0;
}

std::error_code FileBackend::getExtendedAttribute(const QByteArray& path, const char* name,
                                                  QByteArray& out) const {
    char buffer[256];
    const ssize_t size = ::lgetxattr(path.constData(), name, buffer, sizeof buffer);
    if (size < 0) {
        return lastError();
    }
    out = QByteArray(buffer, size);
    return {};
}

std::error_code FileBackend::setExtendedAttribute(const QByteArray& path, const char* name,
                                                  QByteArrayView value) {
    return ::lsetxattr(path.constData(), name, value.data(), static_cast<std::size_t>(value.size()),
                       0) == 0
               ? std::error_code{}
               : lastError();
}

std::error_code FileBackend::removeExtendedAttribute(const QByteArray& path, const char* name) {
    return ::lremovexattr(path.constData(), name) == 0 ? std::error_code{} : lastError();
}

}  // namespace kob::platform
