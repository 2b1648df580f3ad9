#include "file_backend.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    DIR* dir = ::opendir(path.constData());
    if (dir == nullptr) {
        return lastError();
    }
    const int dirFd = ::dirfd(dir);
    out.clear();
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        FolderEntry item;
        item.name = QByteArray(name);
        unsigned char kind = entry->d_type;
        struct stat st {};
        if (kind == DT_UNKNOWN || kind == DT_DIR) {
            // Folders need their device, to tell mount points; unknown kinds need a look.
            if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;  // vanished meanwhile
            }
            kind = S_ISDIR(st.st_mode) ? DT_DIR : (S_ISLNK(st.st_mode) ? DT_LNK : DT_REG);
            item.device = st.st_dev;
        }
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
        out.push_back(std::move(item));
        errno = 0;
    }
    const std::error_code error = errno != 0 ? lastError() : std::error_code{};
    ::closedir(dir);
    return error;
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
