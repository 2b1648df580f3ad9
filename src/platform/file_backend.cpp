#include "file_backend.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

namespace kob::platform {
namespace {

std::error_code lastError() {
    return {errno, std::generic_category()};
}

// Closes a descriptor on every path out of a scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and reports the error close() gives (write-back failures show here).
    std::error_code close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? std::error_code{} : lastError();
    }

private:
    int fd_;
};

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

}  // namespace

FileBackend::~FileBackend() = default;

std::error_code FileBackend::status(const QByteArray& path, NodeStatus& out) const {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
        return lastError();
    }
    out.type = typeOf(st.st_mode);
    out.isSymlink = S_ISLNK(st.st_mode);
    out.device = st.st_dev;
    out.size = static_cast<std::uint64_t>(st.st_size);
    out.mode = st.st_mode;
    return {};
}

std::error_code FileBackend::readFile(const QByteArray& path, QByteArray& out) const {
    Descriptor fd(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return lastError();
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        return lastError();
    }
    if (S_ISDIR(st.st_mode)) {
        return std::make_error_code(std::errc::is_a_directory);
    }
    // The size is only a hint: the file may change while it is read.
    QByteArray data;
    qsizetype capacity = st.st_size > 0 ? static_cast<qsizetype>(st.st_size) + 1 : 4096;
    data.resize(capacity);
    qsizetype used = 0;
    for (;;) {
        if (used == data.size()) {
            data.resize(data.size() * 2);
        }
        const ssize_t got =
            ::read(fd.get(), data.data() + used, static_cast<std::size_t>(data.size() - used));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return lastError();
        }
        if (got == 0) {
            break;
        }
        used += got;
    }
    data.truncate(used);
    out = std::move(data);
    return {};
}

std::error_code FileBackend::createFile(const QByteArray& path, QByteArrayView data, mode_t mode) {
    Descriptor fd(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!fd.valid()) {
        return lastError();
    }
    std::error_code error;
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
    const std::error_code closeError = fd.close();
    if (!error) {
        error = closeError;
    }
    if (error) {
        ::unlink(path.constData());
    }
    return error;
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
    // The folder itself, never a link's target; getdents64 straight on the
    // descriptor spares the status and flag checks of fdopendir and its buffer.
    Descriptor fd(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        return lastError();
    }
    out.clear();
    alignas(dirent64) char buffer[32768];
    for (;;) {
        const ssize_t got = ::getdents64(fd.get(), buffer, sizeof buffer);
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
            appendEntry(fd.get(), entry->d_name, entry->d_type, out);
        }
    }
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
