#include "folder_listing.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "errors.h"
#include "platform/name_mapping.h"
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

using SortKey = FolderListing::SortKey;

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

com::HRESULT FolderListing::read(const platform::Descriptor& open, const QByteArray& posix,
                                 dev_t device, FolderContents& out) {
    if (platform::system().files().readOpenFolder(open, posix, entries_)) {
        return kPathNotFound;
    }
    // No name has more UTF-16 units than bytes.
    std::size_t bytes = 0;
    for (const platform::FolderEntry& entry : entries_) {
        bytes += entry.name.size();
    }
    QString windowsNames;
    if (bytes > 0) {
        windowsNames.reserve(static_cast<qsizetype>(bytes));
    }
    names_.resize(entries_.size());
    folders_.clear();
    files_.clear();
    for (std::uint32_t index = 0; index < entries_.size(); ++index) {
        const platform::FolderEntry& entry = entries_[index];
        const SortKey key = keyOf(entry.name, index, windowsNames, names_[index]);
        (entry.type == platform::NodeType::Folder ? folders_ : files_).push_back(key);
    }
    const NameOrder order(windowsNames, names_);
    std::sort(folders_.begin(), folders_.end(), order);
    std::sort(files_.begin(), files_.end(), order);

    out.posixPath = posix;
    out.device = device;
    out.setNames(std::move(windowsNames));
    for (const SortKey& file : files_) {
        out.addFile(names_[file.entry]);
    }
    for (const SortKey& folder : folders_) {
        const platform::FolderEntry& entry = entries_[folder.entry];
        out.addFolderEntry(names_[folder.entry], childPosixPath(posix, entry.name), entry.device);
    }
    return com::S_OK;
}

}  // namespace kob::finder
