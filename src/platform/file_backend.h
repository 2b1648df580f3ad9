#pragma once
// The POSIX file operations the platform layer is built on, behind one seam.
//
// Everything above this interface speaks Windows-form paths; everything below
// it speaks raw POSIX byte paths. Tests replace the backend (see system.h) to
// make a chosen path fail in a chosen way (unreadable, not ready, disk full,
// no extended attributes) without relying on permission bits, which do not
// apply to root.

#include <sys/types.h>

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform_export.h"

namespace kob::platform {
enum class FileRefusal;
}
template <>
struct std::is_error_code_enum<kob::platform::FileRefusal> : std::true_type {};

namespace kob::platform {

// Why a file was refused as outside input, beyond what errno can say.
enum class FileRefusal {
    NotRegularFile = 1,  // a folder, FIFO, device or socket where a file was expected
};
KOB_PLATFORM_EXPORT const std::error_category& fileRefusalCategory();
inline std::error_code make_error_code(FileRefusal refusal) {
    return {static_cast<int>(refusal), fileRefusalCategory()};
}

// Reads of outside input are bounded by this many bytes unless told otherwise.
inline constexpr std::uint64_t kNoReadLimit = ~std::uint64_t{0};

// An open file descriptor, closed when it goes.
class KOB_PLATFORM_EXPORT Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now and reports the error close() gives (write-back failures show here).
    [[nodiscard]] std::error_code close();

private:
    int fd_ = -1;
};

enum class NodeType { File, Folder, Other };

struct NodeStatus {
    NodeType type = NodeType::Other;  // a symbolic link is reported as a File, never followed
    bool isSymlink = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::uint64_t size = 0;
    mode_t mode = 0;
    // When its contents last changed (mtime), in nanoseconds since the epoch.
    std::int64_t modified = 0;
};

struct FolderEntry {
    // One POSIX name, never "." or "..". A std::string, as most names fit
    // in it without an allocation of their own, and a listing has many.
    std::string name;
    NodeType type = NodeType::File;  // symbolic links are Files
    // Filled only when the listing had to look at the entry itself to learn
    // its kind. Callers that tell mount points apart look up the others'
    // (status()) when they need them: a look costs most of a listing, and
    // costs least just before the folder is opened.
    std::optional<dev_t> device;
};

class KOB_PLATFORM_EXPORT FileBackend {
public:
    virtual ~FileBackend();

    // lstat(): a symbolic link is a File whatever it points at.
    [[nodiscard]] virtual std::error_code status(const QByteArray& path, NodeStatus& out) const;
    // The absolute path with every symbolic link, "." and ".." resolved (realpath).
    [[nodiscard]] virtual std::error_code resolvePath(const QByteArray& path,
                                                      QByteArray& out) const;
    // The whole of a file that comes from outside the program, safely: it is
    // opened without blocking (a FIFO never waits for a writer) and used only
    // when the open descriptor is a regular file (FileRefusal::NotRegularFile
    // otherwise: a folder, FIFO, device or a link to one); then at most the
    // size fstat gave is read, so a file that grows meanwhile gives what was
    // there and an endless one cannot exist. A file above maxBytes is refused
    // with std::errc::file_too_large. out's storage is reused when it is big
    // enough; nothing is mapped, so a file truncated meanwhile cannot fault.
    [[nodiscard]] virtual std::error_code readFile(const QByteArray& path, QByteArray& out,
                                                   std::uint64_t maxBytes) const;
    // Creates a file that must not exist yet (O_EXCL), holds an exclusive
    // flock on it, writes all of data and flushes it to the device. On
    // success held keeps the file open and locked (until it is closed), so
    // removeUnlockedFile() of another writer never takes it. On failure
    // nothing is left behind.
    [[nodiscard]] virtual std::error_code createFile(const QByteArray& path, QByteArrayView data,
                                                     mode_t mode, Descriptor& held);
    // Removes a regular file only when no one holds a lock on it: what a
    // writer that ended before it could rename its temporary file leaves.
    // std::errc::resource_unavailable_try_again when it is locked.
    [[nodiscard]] virtual std::error_code removeUnlockedFile(const QByteArray& path);
    // Flushes a folder's entries to the device, so a rename in it survives a
    // power cut.
    [[nodiscard]] virtual std::error_code syncFolder(const QByteArray& path);
    [[nodiscard]] virtual std::error_code rename(const QByteArray& from, const QByteArray& to);
    [[nodiscard]] virtual std::error_code remove(const QByteArray& path);
    [[nodiscard]] virtual std::error_code setMode(const QByteArray& path, mode_t mode);
    [[nodiscard]] virtual std::error_code createFolder(const QByteArray& path, mode_t mode);
    // The entries of a folder in the order the filesystem gives them. The
    // folder is never reached through a symbolic link in its last component
    // (callers that name a link get an error, as status() shows it as a File).
    [[nodiscard]] virtual std::error_code readFolder(const QByteArray& path,
                                                     std::vector<FolderEntry>& out) const;

    // A walk by descriptor. Each folder below the first is opened relative to
    // its parent's descriptor, so paths may grow beyond the system's limit,
    // and never through a symbolic link, so a folder swapped for a link while
    // the walk is inside it cannot lead it anywhere else. The path each of
    // these takes is the folder's full path, what it is known by; it is never
    // used to reach the folder (test backends fail or change chosen paths).

    // Opens a folder to list it and to open its subfolders: the folder itself,
    // never a symbolic link in its last component.
    [[nodiscard]] virtual std::error_code openFolder(const QByteArray& path, Descriptor& out) const;
    // Opens the entry name of an open folder when it is a folder and no
    // symbolic link (openat with O_DIRECTORY | O_NOFOLLOW).
    [[nodiscard]] virtual std::error_code openSubfolder(const Descriptor& folder,
                                                        QByteArrayView name, const QByteArray& path,
                                                        Descriptor& out) const;
    // The entries of an open folder, as readFolder() gives them.
    [[nodiscard]] virtual std::error_code readOpenFolder(const Descriptor& folder,
                                                         const QByteArray& path,
                                                         std::vector<FolderEntry>& out) const;
    // status() of an open folder (fstat).
    [[nodiscard]] virtual std::error_code statusOfOpen(const Descriptor& node,
                                                       const QByteArray& path,
                                                       NodeStatus& out) const;
    // status() of the entry name of an open folder (fstatat, a link not followed).
    [[nodiscard]] virtual std::error_code statusInFolder(const Descriptor& folder,
                                                         QByteArrayView name,
                                                         const QByteArray& path,
                                                         NodeStatus& out) const;

    // What shows an open folder unchanged since it was last seen: the same
    // mount (a new one each time a filesystem is mounted, so a medium
    // swapped or mounted again is never taken for the one seen before), and
    // its time of last change (status.modified, as statusOfOpen() gave it)
    // not moved. That time moves on a change only if the change is made
    // longer than settlesAfter nanoseconds after the one before:
    // filesystems keep it to a granularity (seconds on some) and take it
    // from a clock that lags by up to a tick. Nothing where the time proves
    // nothing: filesystems whose times may come from another machine's
    // clock (network and user-space ones), those of removable media (FAT
    // keeps no time for its root), kinds not known here, and systems that do
    // not tell the mount.
    struct ChangeProof {
        std::uint64_t mount = 0;
        std::int64_t settlesAfter = 0;
    };
    virtual std::optional<ChangeProof> changeProof(const Descriptor& folder,
                                                   const NodeStatus& status) const;

    // Whether the folder can be listed and entered (read and search permission).
    virtual bool canEnterFolder(const QByteArray& path) const;
    // Whether the reading calls (readFile, openSubfolder, readOpenFolder,
    // statusOfOpen, statusInFolder) may be made from several threads at
    // once: a walk reads folders ahead, and a search reads volumes, on
    // threads of their own. The system's own calls may; a backend derived
    // from this one may not unless it says so, as it may keep state between
    // calls.
    virtual bool servesAnyThread() const;
    // One extended attribute of the file itself (not of a link's target).
    // std::errc::no_message_available (ENODATA) when the attribute is not set;
    // std::errc::not_supported when the filesystem keeps no extended attributes.
    [[nodiscard]] virtual std::error_code getExtendedAttribute(const QByteArray& path,
                                                               const char* name,
                                                               QByteArray& out) const;
    [[nodiscard]] virtual std::error_code setExtendedAttribute(const QByteArray& path,
                                                               const char* name,
                                                               QByteArrayView value);
    [[nodiscard]] virtual std::error_code removeExtendedAttribute(const QByteArray& path,
                                                                  const char* name);
};

}  // namespace kob::platform
