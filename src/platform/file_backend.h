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

enum class NodeType { File, Folder, Other };

struct NodeStatus {
    NodeType type = NodeType::Other;  // a symbolic link is reported as a File, never followed
    bool isSymlink = false;
    dev_t device = 0;
    std::uint64_t size = 0;
    mode_t mode = 0;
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
    virtual std::error_code status(const QByteArray& path, NodeStatus& out) const;
    // The whole file in one read; fails on folders.
    virtual std::error_code readFile(const QByteArray& path, QByteArray& out) const;
    // Creates a file that must not exist yet (O_EXCL), writes all of data,
    // flushes it to the device and closes it. On failure nothing is left behind.
    virtual std::error_code createFile(const QByteArray& path, QByteArrayView data, mode_t mode);
    virtual std::error_code rename(const QByteArray& from, const QByteArray& to);
    virtual std::error_code remove(const QByteArray& path);
    virtual std::error_code setMode(const QByteArray& path, mode_t mode);
    virtual std::error_code createFolder(const QByteArray& path, mode_t mode);
    // The entries of a folder in the order the filesystem gives them. The
    // folder is never reached through a symbolic link in its last component
    // (callers that name a link get an error, as status() shows it as a File).
    virtual std::error_code readFolder(const QByteArray& path, std::vector<FolderEntry>& out) const;
    // Whether the folder can be listed and entered (read and search permission).
    virtual bool canEnterFolder(const QByteArray& path) const;
    // One extended attribute of the file itself (not of a link's target).
    // std::errc::no_message_available (ENODATA) when the attribute is not set;
    // std::errc::not_supported when the filesystem keeps no extended attributes.
    virtual std::error_code getExtendedAttribute(const QByteArray& path, const char* name,
                                                 QByteArray& out) const;
    virtual std::error_code setExtendedAttribute(const QByteArray& path, const char* name,
                                                 QByteArrayView value);
    virtual std::error_code removeExtendedAttribute(const QByteArray& path, const char* name);
};

}  // namespace kob::platform
