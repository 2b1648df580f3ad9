/*
 * Reads folders from the disk, and while a reuse scope is alive hands each one out again instead
 * of reading it twice. read() starts from a path: it opens the folder and takes a kept listing
 * when the backend proves the folder unchanged, otherwise lists it afresh; it then holds the
 * descriptor and tells the read-ahead. readSubfolder() first takes what the read-ahead read of the
 * entry, and otherwise opens the entry relative to the parent and lists it. Every held descriptor
 * is counted in one shared atomic: holdDescriptor raises it and ~FolderContents lowers it. Only
 * the outermost ReuseScope numbers the scope and makes the read-ahead, and only the last to end
 * drops it.
 */
#include "folder_reader.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <new>
#include <string_view>
#include <system_error>

#include "errors.h"
#include "folder_listing.h"
#include "folder_path.h"
#include "folder_read_ahead.h"
#include "platform/file_backend.h"
#include "platform/paths.h"
#include "platform/system.h"

namespace kob::finder {

// Built from the spans into names_ on the first call and kept, so later calls return the same list
// without copying names again.
const QStringList& FolderContents::files() const {
    if (!filesList_) {
        QStringList list;
        list.reserve(fileCount());
        for (qsizetype index = 0; index < fileCount(); ++index) {
            list.append(file(index).toString());
        }
        filesList_ = std::move(list);
    }
    return *filesList_;
}

// Calls isSubfolder for each entry, so the first call may look at every not-yet-known entry on the
// disk; addFolderEntry drops the kept list so a later entry is not missed.
const QStringList& FolderContents::folders() const {
    if (!folders_) {
        QStringList subfolders;
        for (qsizetype index = 0; index < folderEntryCount(); ++index) {
            if (isSubfolder(index)) {
                subfolders.append(folderEntry(index).toString());
            }
        }
        folders_ = std::move(subfolders);
    }
    return *folders_;
}

// Lowers the count only when a descriptor was stored. holdDescriptor raises it only in that case,
// so a folder without entries, or one reached through an anchor, leaves the count alone.
FolderContents::~FolderContents() {
    if (descriptor_.valid() && held_) {
        --*held_;
    }
}

// An Unknown kind is settled once and stored in the mutable field. MountPoint is stored only when
// lookUpSubfolder says false, which is for a folder on another device.
bool FolderContents::isSubfolder(qsizetype index) const {
    const Entry& entry = entries_.at(toSize(index));
    if (entry.kind == Kind::Unknown) {
        entry.kind = lookUpSubfolder(index) ? Kind::Subfolder : Kind::MountPoint;
    }
    return entry.kind == Kind::Subfolder;
}

// The listing's own knowledge wins. Otherwise the result is false only for a folder whose device
// differs from this folder's. An error, or an entry that is no longer a folder, counts as a
// subfolder, which then fails when it is opened.
bool FolderContents::lookUpSubfolder(qsizetype index) const {
    const Entry& entry = entries_.at(toSize(index));
    if (entry.listed != Kind::Unknown) {
        return entry.listed == Kind::Subfolder;
    }
    const platform::FileBackend& files = platform::system().files();
    platform::NodeStatus status;
    // Relative to this folder while it is held: no path to resolve, and none
    // too long to be resolved.
    const std::error_code error =
        descriptor_.valid()
            ? files.statusInFolder(descriptor_, entryPosixName(entry), entry.posixPath, status)
            : files.status(entry.posixPath, status);
    return error || status.type != platform::NodeType::Folder || status.device == device;
}

// Skips the folder's path and its separator. For posixPath "/mnt/a" and entry "/mnt/a/b", start is
// 6 + 1 = 7, giving "b". For the root "/" and "/b", start is 1 + 0 = 1.
QByteArrayView FolderContents::entryPosixName(const Entry& entry) const {
    const qsizetype start = posixPath.size() + (posixPath.endsWith('/') ? 0 : 1);
    return QByteArrayView(entry.posixPath).sliced(start);
}

// Each kind is reset to what the listing knew, so no look-up made on this folder carries over. The
// copy keeps the default scope, descriptor and anchor.
std::shared_ptr<FolderContents> FolderContents::listingCopy() const {
    auto copy = std::make_shared<FolderContents>();
    copy->posixPath = posixPath;
    copy->device = device;
    copy->inode = inode;
    copy->names_ = names_;
    copy->files_ = files_;
    copy->entries_.reserve(entries_.size());
    for (const Entry& entry : entries_) {
        Entry& copied = copy->entries_.emplace_back();
        copied.name = entry.name;
        copied.posixPath = entry.posixPath;
        copied.listed = entry.listed;
        copied.kind = entry.listed;
    }
    return copy;
}

void FolderContents::holdDescriptor(platform::Descriptor descriptor,
                                    std::shared_ptr<std::atomic<int>> held) {
    // The descriptor is not stored, so the count is not raised, and ~FolderContents must not lower
    // it.
    if (entries_.empty()) {
        // Nothing below it to open: closed now, where it was read. Most
        // folders of a drive are such, and closing a folder that was listed
        // frees what the kernel built to list it, best on the same core.
        return;
    }
    descriptor_ = std::move(descriptor);
    held_ = std::move(held);
    ++*held_;
}

// shared_from_this needs parent to be owned by a shared_ptr. If parent holds a descriptor, it
// becomes the anchor. Otherwise the parent's anchor is kept and the names grow: for an anchor
// reached through "/x" and the name "y", fromAnchor_ becomes "/x/y".
void FolderContents::reachThrough(const FolderContents& parent, QByteArrayView name) {
    if (parent.descriptor_.valid()) {
        anchor_ = parent.shared_from_this();
        fromAnchor_ = '/' + name.toByteArray();
    } else {
        anchor_ = parent.anchor_;
        fromAnchor_ = parent.fromAnchor_ + '/' + name;
    }
}

std::error_code FolderContents::reopen(platform::Descriptor& out) const {
    if (!anchor_ || !anchor_->descriptor_.valid()) {
        return std::make_error_code(std::errc::bad_file_descriptor);
    }
    const platform::FileBackend& files = platform::system().files();
    // Name by name, each relative to the one above and never through a link.
    const QByteArrayView names(fromAnchor_);
    const platform::Descriptor* from = &anchor_->descriptor_;
    platform::Descriptor opened;
    // Starts past the leading '/'. For "/x/y": end is 2 and "x" is opened, then at is 3. No '/'
    // follows, so end is 4 and "y" is opened. Then at is 5, which is past the size 4, and the loop
    // ends.
    qsizetype at = 1;
    while (at <= names.size()) {
        qsizetype end = names.indexOf('/', at);
        if (end < 0) {
            end = names.size();
        }
        platform::Descriptor next;
        const QByteArray path = anchor_->posixPath + names.first(end);
        if (const std::error_code error =
                files.openSubfolder(*from, names.sliced(at, end - at), path, next)) {
            return error;
        }
        opened = std::move(next);
        // Each name is opened from the descriptor just opened, which replaces the one before it.
        from = &opened;
        at = end + 1;
    }
    // Folders may have been moved about since: only the very folder that was
    // read will do.
    platform::NodeStatus status;
    if (const std::error_code error = files.statusOfOpen(opened, posixPath, status)) {
        return error;
    }
    // Compares against the device and inode recorded when the folder was read; readSubfolder
    // records the inode for every folder it does not hold.
    if (status.device != device || status.inode != inode) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    out = std::move(opened);
    return {};
}

// The reopened descriptor of this folder lives only for this call and goes once the entry is
// opened.
std::error_code FolderContents::openFolderEntry(qsizetype index, platform::Descriptor& out) const {
    const Entry& entry = entries_.at(toSize(index));
    const platform::FileBackend& files = platform::system().files();
    if (descriptor_.valid()) {
        return files.openSubfolder(descriptor_, entryPosixName(entry), entry.posixPath, out);
    }
    platform::Descriptor self;
    if (const std::error_code error = reopen(self)) {
        return error;
    }
    return files.openSubfolder(self, entryPosixName(entry), entry.posixPath, out);
}

void FolderContents::addFolderEntry(Span name, QByteArray entryPath,
                                    std::optional<dev_t> entryDevice) {
    Entry& entry = entries_.emplace_back();
    entry.name = name;
    entry.posixPath = std::move(entryPath);
    if (entryDevice) {
        // When the listing knows the device, the kind is settled now and isSubfolder never looks
        // at the disk for this entry.
        entry.listed = *entryDevice == device ? Kind::Subfolder : Kind::MountPoint;
        entry.kind = entry.listed;
    }
    folders_.reset();
}

FolderReader::FolderReader() : listing_(std::make_unique<FolderListing>()) {}

FolderReader::~FolderReader() = default;

// folder is set only on success, so a failure leaves the caller's value as it was.
com::HRESULT FolderReader::readNamed(const QString& text, QString& folder,
                                     std::shared_ptr<const FolderContents>& out) {
    std::optional<QString> path = folderPathOf(text);
    if (!path) {
        return kPathNotFound;
    }
    if (const com::HRESULT result = read(*path, out); com::FAILED(result)) {
        return result;
    }
    folder = std::move(*path);
    return com::S_OK;
}

com::HRESULT FolderReader::read(const QString& path, std::shared_ptr<const FolderContents>& out) {
    if (auto found = reused(path)) {
        out = std::move(found);
        return com::S_OK;
    }
    // Counted even when a kept listing then serves the read; listingsReused_ counts those.
    ++diskReads_;
    QByteArray posix;
    if (const std::error_code error = platform::posixPathOf(path, posix)) {
        return error == std::errc::no_such_device ? kDeviceUnavailable : kPathNotFound;
    }
    const platform::FileBackend& files = platform::system().files();
    // Taken before the folder is looked at, so that what is listed is the
    // folder as it was at this moment or later.
    const std::int64_t listedAt = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count();
    // The folder itself: missing, or a file or link standing where a folder
    // was named, is no folder.
    platform::Descriptor folder;
    platform::NodeStatus self;
    // A failed open or a failed status both give kPathNotFound.
    if (files.openFolder(posix, folder) || files.statusOfOpen(folder, posix, self)) {
        return kPathNotFound;
    }
    // Without a proof the folder is always listed afresh, and keepListing keeps nothing.
    const std::optional<platform::FileBackend::ChangeProof> proof = files.changeProof(folder, self);
    std::shared_ptr<FolderContents> contents =
        proof ? unchangedListing(posix, self, *proof) : nullptr;
    if (contents) {
        ++listingsReused_;
    } else {
        contents = std::make_shared<FolderContents>();
        contents->inode = self.inode;
        if (const com::HRESULT result = listing_->read(folder, posix, self.device, *contents);
            com::FAILED(result)) {
            return result;
        }
        keepListing(*contents, self, proof, listedAt);
    }
    // Set here for both branches, since listingCopy leaves scope at 0.
    contents->scope = scope_;
    // A folder read by its path is where a walk starts: it always holds its
    // descriptor, so every folder below can be reached from it.
    contents->holdDescriptor(std::move(folder), heldDescriptors_);
    keep(path, contents);
    // readAhead_ exists only while a scope is alive; scope_ is checked as well.
    if (readAhead_ && scope_ != 0) {
        readAhead_->expect(contents);
    }
    out = std::move(contents);
    return com::S_OK;
}

com::HRESULT FolderReader::readSubfolder(const FolderContents& parent, qsizetype index,
                                         const QString& path,
                                         std::shared_ptr<const FolderContents>& out) {
    if (index < 0 || index >= parent.folderEntryCount()) {
        return kPathNotFound;
    }
    const bool inScope = scope_ != 0 && parent.scope == scope_;
    if (inScope && readAhead_) {
        // Nothing is returned when the entry was not read ahead, and the walk reads it below.
        // NotSubfolder returns before diskReads_ is counted, as the direct path below does when
        // isSubfolder is false.
        if (std::optional<FolderReadAhead::Taken> taken = readAhead_->take(parent, index)) {
            if (taken->outcome == FolderReadAhead::Outcome::NotSubfolder) {
                return kPathNotFound;
            }
            ++diskReads_;
            if (taken->outcome == FolderReadAhead::Outcome::Failed) {
                return kPathNotFound;
            }
            keep(path, taken->contents);
            readAhead_->expect(taken->contents);
            out = std::move(taken->contents);
            return com::S_OK;
        }
    }
    // May look at the entry on the disk; the result is kept in parent.
    if (!parent.isSubfolder(index)) {
        return kPathNotFound;
    }
    // Outside the scope it was read in, what the parent knows may be stale:
    // a drive may have moved since.
    if (!inScope) {
        return read(path, out);
    }
    if (auto found = reused(path)) {
        out = std::move(found);
        return com::S_OK;
    }
    ++diskReads_;
    // A reference into parent's entry; parent outlives this call.
    const QByteArray& posix = parent.entryPosixPath(index);
    platform::Descriptor folder;
    if (parent.openFolderEntry(index, folder)) {
        return kPathNotFound;  // gone, or no folder any more (a link put in its place)
    }
    auto contents = std::make_shared<FolderContents>();
    contents->scope = scope_;
    // Reads the shared count, which the read-ahead's thread may raise meanwhile. At
    // kMaxHeldDescriptors or more, this folder is reached through an anchor instead.
    const bool hold = *heldDescriptors_ < kMaxHeldDescriptors;
    if (!hold) {
        // Reached again from above when its entries are opened: it must then
        // prove to be this very folder.
        platform::NodeStatus self;
        // The inode is needed later, when reopen() checks that the folder reached again is this
        // very one.
        if (platform::system().files().statusOfOpen(folder, posix, self)) {
            return kPathNotFound;
        }
        contents->inode = self.inode;
    }
    // Not a mount point, so on the parent's device.
    if (const com::HRESULT result = listing_->read(folder, posix, parent.device, *contents);
        com::FAILED(result)) {
        return result;
    }
    if (hold) {
        contents->holdDescriptor(std::move(folder), heldDescriptors_);
    } else {
        // The same slice entryPosixName takes, e.g. "b" from "/mnt/a/b".
        const QByteArrayView name = QByteArrayView(posix).sliced(
            parent.posixPath.size() + (parent.posixPath.endsWith('/') ? 0 : 1));
        contents->reachThrough(parent, name);
    }
    keep(path, contents);
    if (readAhead_) {
        readAhead_->expect(contents);  // only one that holds its descriptor is read from
    }
    out = std::move(contents);
    return com::S_OK;
}

std::shared_ptr<FolderContents> FolderReader::unchangedListing(
    const QByteArray& posix, const platform::NodeStatus& self,
    const platform::FileBackend::ChangeProof& proof) {
    // Only the path is matched here; whether the folder is still unchanged is checked just below.
    const auto kept =
        std::find_if(lastListings_.begin(), lastListings_.end(), [&](const LastListing& last) {
            return last.listing != nullptr && last.posixPath == posix;
        });
    if (kept == lastListings_.end()) {
        return nullptr;
    }
    const FolderContents& last = *kept->listing;
    // All four must match the kept values, or the folder is listed afresh.
    if (proof.mount != kept->mount || self.device != last.device || self.inode != last.inode ||
        self.modified != kept->modified) {
        return nullptr;
    }
    // A fresh copy is handed out, so the kept listing never gets a descriptor or scope.
    auto copy = last.listingCopy();
    // Moves the match to the front and keeps the others' order: [a,b,c,d] with c found becomes
    // [c,a,b,d].
    std::rotate(lastListings_.begin(), kept, kept + 1);  // now the most recent
    return copy;
}

void FolderReader::keepListing(const FolderContents& contents, const platform::NodeStatus& self,
                               const std::optional<platform::FileBackend::ChangeProof>& proof,
                               std::int64_t listedAt) {
    // The path's old listing is dropped first, so it cannot serve again even when the new one is
    // not kept.
    for (LastListing& last : lastListings_) {
        if (last.posixPath == contents.posixPath) {
            last = LastListing{};
        }
    }
    // Kept only if modified <= listedAt - settlesAfter. With settlesAfter 2, listedAt 10 and
    // modified 9: 9 > 8, so nothing is kept.
    if (!proof || self.modified > listedAt - proof->settlesAfter) {
        return;
    }
    // A free place, else the oldest, comes first; the others keep their order.
    auto room = std::find_if(lastListings_.begin(), lastListings_.end(),
                             [](const LastListing& last) { return last.listing == nullptr; });
    if (room == lastListings_.end()) {
        // When all places are taken, the last one, which is the oldest, is used.
        room = lastListings_.end() - 1;
    }
    // With all taken, [a,b,c,d] becomes [d,a,b,c], and the front is then overwritten.
    std::rotate(lastListings_.begin(), room, room + 1);
    lastListings_.front() =
        LastListing{contents.posixPath, contents.listingCopy(), proof->mount, self.modified};
}

// Only the hash is custom; keys are still compared with QString's own equality.
std::size_t FolderReader::PathHash::operator()(const QString& path) const noexcept {
    const QStringView units(path);
    return std::hash<std::u16string_view>()(
        std::u16string_view(units.utf16(), static_cast<std::size_t>(units.size())));
}

// Nothing is found outside a scope, even if reused_ still held something.
std::shared_ptr<const FolderContents> FolderReader::reused(const QString& path) const {
    if (scopes_ == 0) {
        return nullptr;
    }
    const auto found = reused_.find(path);
    return found != reused_.end() ? found->second : nullptr;
}

void FolderReader::keep(const QString& path,
                        const std::shared_ptr<const FolderContents>& contents) {
    if (scopes_ > 0) {
        // emplace leaves an entry already kept for path unchanged.
        reused_.emplace(path, contents);
    }
}

void FolderReader::forget(const QString& path) {
    const auto found = reused_.find(path);
    if (found == reused_.end()) {
        return;
    }
    // Told before the erase, while the map's shared_ptr still keeps the folder alive for the
    // read-ahead's forget.
    if (readAhead_) {
        readAhead_->forget(*found->second);
    }
    reused_.erase(found);
}

FolderReader::ReuseScope::ReuseScope(FolderReader& reader) : reader_(reader) {
    // Only the outermost scope starts afresh and takes a new number; nested scopes share it.
    if (reader_.scopes_++ == 0) {
        reader_.reused_.clear();
        reader_.scope_ = ++reader_.scopesBegun_;
        if (platform::system().files().servesAnyThread()) {
            try {
                // Half the descriptors at most: the rest are the walk's own.
                reader_.readAhead_ = std::make_unique<FolderReadAhead>(
                    reader_.scope_, reader_.heldDescriptors_, kMaxHeldDescriptors / 2);
            } catch (const std::bad_alloc&) {
                // The walk reads alone.
            }
        }
    }
}

// readAhead_ goes first, so its thread stops and is joined while reused_ and the descriptor count
// it uses are still intact.
FolderReader::ReuseScope::~ReuseScope() {
    if (--reader_.scopes_ == 0) {
        reader_.readAhead_.reset();
        reader_.reused_.clear();
        reader_.scope_ = 0;
        reader_.listing_ = std::make_unique<FolderListing>();  // as small again as before the walk
    }
}

}  // namespace kob::finder
