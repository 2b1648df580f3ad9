#pragma once
// Reads what a folder holds, for the folder and file lists.
//
// The walk of a search sets the folder list back to a folder after each of
// its subfolders, and the file list follows it; re-reading the folder each
// time would make a walk quadratic in the number of subfolders. So while a
// ReuseScope is alive (one walk) each folder is read from the disk once and
// then handed out again; outside one, and across walks, every read goes to
// the disk, so a file that appears between two walks is seen (a folder read
// by its path may take the last such read's listing, but only when the disk
// shows that the folder has not changed since: see read()).

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/com/com_types.h"
#include "platform/file_backend.h"

namespace kob::finder {

class FolderListing;
class FolderReadAhead;

// One folder's entries, each list in name order ignoring case, as Windows
// names. Hidden and system entries are included; symbolic links are files
// (never followed), and folders where another filesystem is mounted are left
// out of the subfolders, so a walk stays on its drive and always ends.
//
// A folder read holds its open descriptor (up to a number of them at once,
// see FolderReader), and its subfolders are looked at and opened relative to
// it, never through a symbolic link: a walk's paths may grow beyond the
// system's path limit, and a folder swapped for a link while the walk is
// inside it cannot lead the walk off its drive.
//
// A walk reads every name of every folder once, so the names are kept in one
// string and handed out as views; the lists of them are made only when first
// asked for. And which folders are mount points is not looked up while the
// folder is read but when first asked, as a look at a subfolder costs about
// as much as listing it, and least just before the subfolder is opened: a
// walk asks about one folder entry at a time, just before it enters it.
class FolderContents : public std::enable_shared_from_this<FolderContents> {
public:
    FolderContents() = default;
    ~FolderContents();
    FolderContents(const FolderContents&) = delete;
    FolderContents& operator=(const FolderContents&) = delete;

    // The files.
    qsizetype fileCount() const { return static_cast<qsizetype>(files_.size()); }
    QStringView file(qsizetype index) const { return nameAt(files_.at(toSize(index))); }
    const QStringList& files() const;

    // The subfolders: the folder entries that are subfolders.
    const QStringList& folders() const;

    // The folder entries: the subfolders, and the folders where another
    // filesystem is mounted, not yet told apart.
    qsizetype folderEntryCount() const { return static_cast<qsizetype>(entries_.size()); }
    QStringView folderEntry(qsizetype index) const {
        return nameAt(entries_.at(toSize(index)).name);
    }
    // Whether a folder entry is a subfolder, not a folder on another device.
    // Looked up on the first ask and kept; an entry that is gone by then, or
    // is no folder any more, stays a subfolder as the folder was read with
    // it (and then fails to open).
    bool isSubfolder(qsizetype index) const;
    // The same, looked up afresh and not kept: the read-ahead's thread asks
    // this while the walk's own thread may be asking isSubfolder().
    bool lookUpSubfolder(qsizetype index) const;
    // Where a folder entry lies on the disk.
    const QByteArray& entryPosixPath(qsizetype index) const {
        return entries_.at(toSize(index)).posixPath;
    }

    // Opens a folder entry relative to this folder (see FolderReader).
    [[nodiscard]] std::error_code openFolderEntry(qsizetype index, platform::Descriptor& out) const;

    // Where the folder lies on the disk, its device and inode, and the reuse
    // scope it was read in (0: none).
    QByteArray posixPath;
    dev_t device = 0;
    ino_t inode = 0;
    std::uint64_t scope = 0;

    // How the folder is reached again to open its entries: its own open
    // descriptor, counted in held (the reader's count of descriptors held);
    // or, once the reader holds as many as it may, the nearest folder above
    // with one and the names from there down, each opened in turn. A folder
    // without folder entries holds none: it has nothing to open.
    void holdDescriptor(platform::Descriptor descriptor, std::shared_ptr<std::atomic<int>> held);
    void reachThrough(const FolderContents& parent, QByteArrayView name);
    bool holdsDescriptor() const { return descriptor_.valid(); }

    // As the folder is read: every name, one after the other, and then the
    // files and the folder entries in name order, each by where its name
    // lies in names; a folder entry with its device when the listing
    // already knew it.
    struct Span {
        qsizetype offset = 0;
        qsizetype size = 0;
    };
    void setNames(QString names) { names_ = std::move(names); }
    // What was listed (path, device, inode and every name), without anything
    // learnt or held since: no descriptor, no scope, kinds not looked up.
    [[nodiscard]] std::shared_ptr<FolderContents> listingCopy() const;
    void addFile(Span name) { files_.push_back(name); }
    void addFolderEntry(Span name, QByteArray entryPath, std::optional<dev_t> entryDevice);

private:
    enum class Kind : std::uint8_t { Unknown, Subfolder, MountPoint };
    struct Entry {
        Span name;
        QByteArray posixPath;
        Kind listed = Kind::Unknown;        // as the listing knew it; never changes
        mutable Kind kind = Kind::Unknown;  // looked up on demand, by one thread
    };

    static std::size_t toSize(qsizetype index) { return static_cast<std::size_t>(index); }
    QStringView nameAt(Span span) const {
        return QStringView(names_).sliced(span.offset, span.size);
    }

    QString names_;
    std::vector<Span> files_;
    std::vector<Entry> entries_;
    // The entry's name as the disk has it: the end of its path.
    QByteArrayView entryPosixName(const Entry& entry) const;
    // This folder opened again from its anchor, checked to be the very folder
    // that was read.
    [[nodiscard]] std::error_code reopen(platform::Descriptor& out) const;

    platform::Descriptor descriptor_;
    std::shared_ptr<std::atomic<int>> held_;
    std::shared_ptr<const FolderContents> anchor_;
    QByteArray fromAnchor_;  // names below anchor_, each after a '/'

    // Made on demand: the contents are const to their holders, which all
    // share them on one thread (the read-ahead's reads none of these).
    mutable std::optional<QStringList> filesList_;
    mutable std::optional<QStringList> folders_;
};

class FolderReader {
public:
    FolderReader();
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // The contents of the folder at a full Windows-form path (see
    // folderPathOf). kDeviceUnavailable for a drive that is not ready,
    // kPathNotFound for a folder that does not exist or cannot be read.
    //
    // A folder read by its path (where a walk starts, and what the lists
    // show) is usually read again a moment later: the lists follow each
    // other to it, and a walk starts from the folder the host has just
    // shown, and the host may look at another folder in between. So the
    // listings of the last few reads by path are kept, and each serves the
    // next read of its path while the folder is the very same and unchanged: the same
    // device and inode, and the same time of last change. As that time may
    // not move for a change made soon after another (see
    // FileBackend::changeProof), a listing is kept only if the folder
    // had not changed for that long when it was listed.
    com::HRESULT read(const QString& path, std::shared_ptr<const FolderContents>& out);
    // The same for any text folderPathOf takes (a relative path, a drive-list
    // entry, ...); folder is the full path it names. kPathNotFound for text
    // that names no folder.
    com::HRESULT readNamed(const QString& text, QString& folder,
                           std::shared_ptr<const FolderContents>& out);

    // The contents of parent's folder entry at index, whose full path is
    // path: kPathNotFound, without reading it, when the entry is not a
    // subfolder (see FolderContents) or there is no such entry; otherwise
    // what read(path) gives, found through what parent's listing holds of it
    // when parent was read in the scope now alive.
    com::HRESULT readSubfolder(const FolderContents& parent, qsizetype index, const QString& path,
                               std::shared_ptr<const FolderContents>& out);

    // While alive, each folder is read once; the first scope starts afresh
    // and the end of the last one forgets everything read. Scopes nest.
    // While one is alive, and the file backend allows it, the subfolders a
    // walk enters are read ahead of it on a second thread (see
    // folder_read_ahead.h); readSubfolder() gives the same either way.
    class ReuseScope {
    public:
        explicit ReuseScope(FolderReader& reader);
        ~ReuseScope();
        ReuseScope(const ReuseScope&) = delete;
        ReuseScope& operator=(const ReuseScope&) = delete;

    private:
        FolderReader& reader_;
    };

    // Lets go of what was read of a folder in this scope: the walk is done
    // with it, so what the walk holds stays as small as the path it is on.
    void forget(const QString& path);

    // How many folders' descriptors are held open at once at most; those
    // read beyond are reached through the deepest one held above them. A
    // walk holds one for each folder on its path, so only a tree deeper
    // than this pays for it.
    static constexpr int kMaxHeldDescriptors = 128;

    // How many folders were read from the disk so far (for tests of reuse).
    long diskReads() const { return diskReads_; }
    // How many of those reads were reads by path that took the last such
    // read's listing (see read()).
    long listingsReused() const { return listingsReused_; }

private:
    // What this scope already read of path, if anything.
    std::shared_ptr<const FolderContents> reused(const QString& path) const;
    // Keeps what was read of path for the rest of the scope, if one is alive.
    void keep(const QString& path, const std::shared_ptr<const FolderContents>& contents);
    // The listing kept of the folder at posix, as a fresh copy, when it
    // still holds for the folder now open with this status and proof (see
    // read()); it is then the most recent one kept.
    std::shared_ptr<FolderContents> unchangedListing(
        const QByteArray& posix, const platform::NodeStatus& self,
        const platform::FileBackend::ChangeProof& proof);
    // Keeps what a read by path listed at listedAt, in place of what was
    // kept of that path, if the proof holds and the folder had settled by
    // then; in the place of the oldest when all kListingsKept are taken.
    void keepListing(const FolderContents& contents, const platform::NodeStatus& self,
                     const std::optional<platform::FileBackend::ChangeProof>& proof,
                     std::int64_t listedAt);

    struct LastListing {
        QByteArray posixPath;
        std::shared_ptr<const FolderContents> listing;  // holds no descriptor
        std::uint64_t mount = 0;
        std::int64_t modified = 0;
    };
    static constexpr std::size_t kListingsKept = 4;
    // The most recent first; a place without a listing is free.
    std::array<LastListing, kListingsKept> lastListings_;

    int scopes_ = 0;
    std::uint64_t scope_ = 0;        // the outermost scope alive; 0 when none is
    std::uint64_t scopesBegun_ = 0;  // so that no two scopes share a number
    long diskReads_ = 0;
    long listingsReused_ = 0;
    // Paths hash by their UTF-16 units: cheaper than Qt's seeded hash, and
    // the keys are the disk's own names, chosen by no one to collide.
    struct PathHash {
        std::size_t operator()(const QString& path) const noexcept;
    };
    std::unordered_map<QString, std::shared_ptr<const FolderContents>, PathHash> reused_;
    // How many descriptors the contents read hold now.
    std::shared_ptr<std::atomic<int>> heldDescriptors_ = std::make_shared<std::atomic<int>>(0);
    // Room to list a folder in, kept from one folder to the next.
    std::unique_ptr<FolderListing> listing_;
    // While a scope is alive, when the file backend allows it.
    std::unique_ptr<FolderReadAhead> readAhead_;
};

}  // namespace kob::finder
