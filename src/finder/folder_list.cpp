/*
 * Opens folders through the reader, either from text or from one of the open folder's entries;
 * both paths end in open(), which swaps in the new path and contents, clears the highlight and
 * then runs the change handler. A failed read returns its result before open() is reached, so the
 * old folder stays open. Negative list indices are found by climbing parents from the open folder.
 */
#include "folder_list.h"

#include "errors.h"
#include "folder_path.h"

namespace kob::finder {

com::HRESULT FolderList::setPath(const QString& text) {
    QString folder;
    std::shared_ptr<const FolderContents> contents;
    if (const com::HRESULT result = reader_.readNamed(text, folder, contents);
        com::FAILED(result)) {
        return result;
    }
    open(folder, std::move(contents));
    return com::S_OK;
}

std::int32_t FolderList::folderEntryCount() const {
    return static_cast<std::int32_t>(contents_->folderEntryCount());
}

com::HRESULT FolderList::openFolderEntry(std::int32_t index) {
    // An empty path means no folder has been opened yet, so there is no entry to open.
    if (path_.isEmpty() || index < 0 || index >= folderEntryCount()) {
        return kPathNotFound;
    }
    const QString folder = childPath(path_, contents_->folderEntry(index));
    std::shared_ptr<const FolderContents> contents;
    if (const com::HRESULT result = reader_.readSubfolder(*contents_, index, folder, contents);
        com::FAILED(result)) {
        return result;
    }
    open(folder, std::move(contents));
    return com::S_OK;
}

void FolderList::open(const QString& folder, std::shared_ptr<const FolderContents> contents) {
    path_ = folder;
    contents_ = std::move(contents);
    // Reset before the handler runs, so the handler sees entry -1 highlighted.
    listIndex_ = -1;
    if (changed_) {
        changed_();
    }
}

std::int32_t FolderList::listCount() const {
    return static_cast<std::int32_t>(contents_->folders().size());
}

std::int32_t FolderList::parentCount() const {
    // One backslash per level below the root, which itself ends in one.
    const auto separators = static_cast<std::int32_t>(path_.count(u'\\'));
    // For "C:\DOCS\A" there are two backslashes, giving parents -2 "C:\DOCS" and -3 "C:\"; a root
    // or empty path has none.
    return path_.size() <= 3 ? 0 : separators;
}

std::optional<QString> FolderList::list(std::int32_t index) const {
    if (path_.isEmpty()) {
        return std::nullopt;
    }
    if (index >= 0) {
        if (index >= listCount()) {
            return std::nullopt;
        }
        return childPath(path_, contents_->folders().at(index));
    }
    if (index < -1 - parentCount()) {
        return std::nullopt;
    }
    QString entry = path_;
    // Climbs (-1 - index) times: index -3 climbs twice; value_or holds the entry at a root.
    for (std::int32_t level = -1; level > index; --level) {
        entry = parentFolderOf(entry).value_or(entry);
    }
    return entry;
}

com::HRESULT FolderList::setListIndex(std::int32_t index) {
    // The range checked here is exactly the one list() accepts, including the parent entries.
    if (!list(index)) {
        return kInvalidPropertyValue;
    }
    listIndex_ = index;
    return com::S_OK;
}

}  // namespace kob::finder
