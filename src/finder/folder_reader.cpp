#include "folder_reader.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>
#include <system_error>
#include <vector>

#include "errors.h"
#include "folder_path.h"
#include "platform/file_backend.h"
#include "platform/name_mapping.h"
#include "platform/paths.h"
#include "platform/system.h"

namespace kob::finder {
namespace {

constexpr char16_t foldedAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// For each byte of a POSIX name: 0 unless it is printable ASCII that the name
// mapping leaves as it is (a plain byte), else the byte with case folded.
constexpr std::array<unsigned char, 256> kPlainFolded = [] {
    std::array<unsigned char, 256> table{};
    for (unsigned char c = 0x20; c <= 0x7e; ++c) {
        table[c] = static_cast<unsigned char>(foldedAscii(c));
    }
    for (const char mapped : {'\\', ':', '*', '?', '"', '<', '>', '|'}) {
        table[static_cast<unsigned char>(mapped)] = 0;
    }
    return table;
}();

// Where a listed name goes in name order. A plain name (plain bytes only)
// compares without Qt's case folding tables: first by its first eight
// characters folded, packed into one number (the first one highest, zeros
// after a shorter name, which sorts first as no plain byte is zero). Small,
// as sorting moves it about.
struct SortKey {
    std::uint64_t prefix = 0;
    std::uint32_t entry = 0;  // its place in the listing
    bool plain = false;
};

// Appends the Windows form of a listed name to names, giving where it lies
// there, and gives its sort key.
SortKey keyOf(std::string_view posixName, std::uint32_t entry, QString& names,
              FolderContents::Span& name) {
    SortKey key;
    key.entry = entry;
    key.plain = true;
    for (std::size_t at = 0; at < posixName.size(); ++at) {
        const unsigned char folded = kPlainFolded[static_cast<unsigned char>(posixName[at])];
        key.plain = key.plain && folded != 0;
        if (at < 8) {
            key.prefix |= std::uint64_t{folded} << (56 - 8 * at);
        }
    }
    name.offset = names.size();
    // A plain name maps to itself, so the general mapping's decoding is spared.
    if (key.plain) {
        names.append(QLatin1StringView(posixName.data(), static_cast<qsizetype>(posixName.size())));
    } else {
        names.append(platform::windowsNameFromPosix(posixName));
    }
    name.size = names.size() - name.offset;
    return key;
}

// QString::compare(Qt::CaseInsensitive) for two ASCII strings: case folding
// turns only A to Z into a to z there.
int compareAsciiIgnoringCase(QStringView a, QStringView b) {
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype at = 0; at < common; ++at) {
        const char16_t foldedA = foldedAscii(a[at].unicode());
        const char16_t foldedB = foldedAscii(b[at].unicode());
        if (foldedA != foldedB) {
            return foldedA < foldedB ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Name order ignoring case, and names that differ only in case in their
// exact order, so that the order never depends on the listing's.
class NameOrder {
public:
    NameOrder(const QString& names, const std::vector<FolderContents::Span>& spans)
        : names_(names), spans_(spans) {}

    bool operator()(const SortKey& a, const SortKey& b) const {
        const bool plain = a.plain && b.plain;
        if (plain && a.prefix != b.prefix) {
            return a.prefix < b.prefix;
        }
        const QStringView nameA = nameOf(a);
        const QStringView nameB = nameOf(b);
        const int folded = plain ? compareAsciiIgnoringCase(nameA, nameB)
                                 : nameA.compare(nameB, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : nameA.compare(nameB, Qt::CaseSensitive) < 0;
    }

private:
    QStringView nameOf(const SortKey& key) const {
        const FolderContents::Span span = spans_[key.entry];
        return names_.sliced(span.offset, span.size);
    }

    QStringView names_;
    const std::vector<FolderContents::Span>& spans_;
};

QByteArray childPosixPath(const QByteArray& folder, QByteArrayView name) {
    const bool separator = !folder.endsWith('/');
    QByteArray path(folder.size() + (separator ? 1 : 0) + name.size(), Qt::Uninitialized);
    char* out = std::copy(folder.begin(), folder.end(), path.data());
    if (separator) {
        *out++ = '/';
    }
    std::copy(name.begin(), name.end(), out);
    return path;
}

}  // namespace

struct FolderReader::ListingRoom {
    std::vector<platform::FolderEntry> entries;
    std::vector<FolderContents::Span> names;  // each entry's, in the order of entries
    std::vector<SortKey> folders;
    std::vector<SortKey> files;

    // Reads the open folder at a POSIX path whose device is known into out.
    com::HRESULT read(const platform::Descriptor& open, const QByteArray& posix, dev_t device,
                      FolderContents& out);
};

com::HRESULT FolderReader::ListingRoom::read(const platform::Descriptor& open,
                                             const QByteArray& posix, dev_t device,
                                             FolderContents& out) {
    if (platform::system().files().readOpenFolder(open, posix, entries)) {
        return kPathNotFound;
    }
    // No name has more UTF-16 units than bytes.
    std::size_t bytes = 0;
    for (const platform::FolderEntry& entry : entries) {
        bytes += entry.name.size();
    }
    QString windowsNames;
    if (bytes > 0) {
        windowsNames.reserve(static_cast<qsizetype>(bytes));
    }
    names.resize(entries.size());
    folders.clear();
    files.clear();
    for (std::uint32_t index = 0; index < entries.size(); ++index) {
        const platform::FolderEntry& entry = entries[index];
        const SortKey key = keyOf(entry.name, index, windowsNames, names[index]);
        (entry.type == platform::NodeType::Folder ? folders : files).push_back(key);
    }
    const NameOrder order(windowsNames, names);
    std::sort(folders.begin(), folders.end(), order);
    std::sort(files.begin(), files.end(), order);

    out.posixPath = posix;
    out.device = device;
    out.setNames(std::move(windowsNames));
    for (const SortKey& file : files) {
        out.addFile(names[file.entry]);
    }
    for (const SortKey& folder : folders) {
        const platform::FolderEntry& entry = entries[folder.entry];
        out.addFolderEntry(names[folder.entry], childPosixPath(posix, entry.name), entry.device);
    }
    return com::S_OK;
}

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

FolderContents::~FolderContents() {
    if (descriptor_.valid() && held_) {
        --*held_;
    }
}

bool FolderContents::isSubfolder(qsizetype index) const {
    const Entry& entry = entries_.at(toSize(index));
    if (entry.kind == Kind::Unknown) {
        const platform::FileBackend& files = platform::system().files();
        platform::NodeStatus status;
        // Relative to this folder while it is held: no path to resolve, and
        // none too long to be resolved.
        const std::error_code error =
            descriptor_.valid()
                ? files.statusInFolder(descriptor_, entryPosixName(entry), entry.posixPath, status)
                : files.status(entry.posixPath, status);
        const bool mounted =
            !error && status.type == platform::NodeType::Folder && status.device != device;
        entry.kind = mounted ? Kind::MountPoint : Kind::Subfolder;
    }
    return entry.kind == Kind::Subfolder;
}

QByteArrayView FolderContents::entryPosixName(const Entry& entry) const {
    const qsizetype start = posixPath.size() + (posixPath.endsWith('/') ? 0 : 1);
    return QByteArrayView(entry.posixPath).sliced(start);
}

void FolderContents::holdDescriptor(platform::Descriptor descriptor, std::shared_ptr<int> held) {
    descriptor_ = std::move(descriptor);
    held_ = std::move(held);
    ++*held_;
}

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
        from = &opened;
        at = end + 1;
    }
    // Folders may have been moved about since: only the very folder that was
    // read will do.
    platform::NodeStatus status;
    if (const std::error_code error = files.statusOfOpen(opened, posixPath, status)) {
        return error;
    }
    if (status.device != device || status.inode != inode) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    out = std::move(opened);
    return {};
}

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
        entry.kind = *entryDevice == device ? Kind::Subfolder : Kind::MountPoint;
    }
    folders_.reset();
}

FolderReader::FolderReader() : room_(std::make_unique<ListingRoom>()) {}

FolderReader::~FolderReader() = default;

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
    ++diskReads_;
    QByteArray posix;
    if (const std::error_code error = platform::posixPathOf(path, posix)) {
        return error == std::errc::no_such_device ? kDeviceUnavailable : kPathNotFound;
    }
    const platform::FileBackend& files = platform::system().files();
    // The folder itself: missing, or a file or link standing where a folder
    // was named, is no folder.
    platform::Descriptor folder;
    platform::NodeStatus self;
    if (files.openFolder(posix, folder) || files.statusOfOpen(folder, posix, self)) {
        return kPathNotFound;
    }
    auto contents = std::make_shared<FolderContents>();
    contents->scope = scope_;
    contents->inode = self.inode;
    if (const com::HRESULT result = room_->read(folder, posix, self.device, *contents);
        com::FAILED(result)) {
        return result;
    }
    // A folder read by its path is where a walk starts: it always holds its
    // descriptor, so every folder below can be reached from it.
    contents->holdDescriptor(std::move(folder), heldDescriptors_);
    keep(path, contents);
    out = std::move(contents);
    return com::S_OK;
}

com::HRESULT FolderReader::readSubfolder(const FolderContents& parent, qsizetype index,
                                         const QString& path,
                                         std::shared_ptr<const FolderContents>& out) {
    if (index < 0 || index >= parent.folderEntryCount() || !parent.isSubfolder(index)) {
        return kPathNotFound;
    }
    // Outside the scope it was read in, what the parent knows may be stale:
    // a drive may have moved since.
    if (scope_ == 0 || parent.scope != scope_) {
        return read(path, out);
    }
    if (auto found = reused(path)) {
        out = std::move(found);
        return com::S_OK;
    }
    ++diskReads_;
    const QByteArray& posix = parent.entryPosixPath(index);
    platform::Descriptor folder;
    if (parent.openFolderEntry(index, folder)) {
        return kPathNotFound;  // gone, or no folder any more (a link put in its place)
    }
    auto contents = std::make_shared<FolderContents>();
    contents->scope = scope_;
    const bool hold = *heldDescriptors_ < kMaxHeldDescriptors;
    if (!hold) {
        // Reached again from above when its entries are opened: it must then
        // prove to be this very folder.
        platform::NodeStatus self;
        if (platform::system().files().statusOfOpen(folder, posix, self)) {
            return kPathNotFound;
        }
        contents->inode = self.inode;
    }
    // Not a mount point, so on the parent's device.
    if (const com::HRESULT result = room_->read(folder, posix, parent.device, *contents);
        com::FAILED(result)) {
        return result;
    }
    if (hold) {
        contents->holdDescriptor(std::move(folder), heldDescriptors_);
    } else {
        const QByteArrayView name = QByteArrayView(posix).sliced(
            parent.posixPath.size() + (parent.posixPath.endsWith('/') ? 0 : 1));
        contents->reachThrough(parent, name);
    }
    keep(path, contents);
    out = std::move(contents);
    return com::S_OK;
}

std::size_t FolderReader::PathHash::operator()(const QString& path) const noexcept {
    const QStringView units(path);
    return std::hash<std::u16string_view>()(
        std::u16string_view(units.utf16(), static_cast<std::size_t>(units.size())));
}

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
        reused_.emplace(path, contents);
    }
}

FolderReader::ReuseScope::ReuseScope(FolderReader& reader) : reader_(reader) {
    if (reader_.scopes_++ == 0) {
        reader_.reused_.clear();
        reader_.scope_ = ++reader_.scopesBegun_;
    }
}

FolderReader::ReuseScope::~ReuseScope() {
    if (--reader_.scopes_ == 0) {
        reader_.reused_.clear();
        reader_.scope_ = 0;
        reader_.room_ = std::make_unique<ListingRoom>();  // as small again as before the walk
    }
}

}  // namespace kob::finder
