#pragma once
// The control's folder list: the open folder, its chain of parents and its
// subfolders, as a folder box shows them.
//
// Entries by index: -1 is the open folder, -2 its parent and so on down to
// the drive root; 0 to listCount() - 1 are the open folder's subfolders in
// name order ignoring case. Every entry is a full path; a root reads "C:\",
// any other folder without a trailing backslash. Counts and indices are
// 32-bit.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "folder_reader.h"
#include "platform/com/com_types.h"

namespace kob::finder {

class FolderList {
public:
    explicit FolderList(FolderReader& reader) : reader_(reader) {}

    const QString& path() const { return path_; }
    // Opens a folder (any text folderPathOf takes; a drive-list entry opens
    // that drive's current folder), highlights entry -1 and then calls the
    // change handler, also when the folder is the one already open (which
    // reads it again). A folder that does not exist or cannot be read, or a
    // drive that is not ready, is a failure that changes nothing.
    com::HRESULT setPath(const QString& text);
    com::HRESULT setPath(QStringView text) { return setPath(text.toString()); }

    // For a walk, which must not look at every subfolder before it enters
    // the first (see FolderContents): the open folder's folder entries, its
    // subfolders among them in the same order. Opening one opens it as
    // setPath does, reading it through what the open folder's reading found
    // of it; an entry that is not a subfolder (a mount point), or an index
    // without an entry, is kPathNotFound and changes nothing.
    std::int32_t folderEntryCount() const;
    com::HRESULT openFolderEntry(std::int32_t index);

    std::int32_t listCount() const;
    // The entry at index; nothing outside -depth .. listCount() - 1.
    std::optional<QString> list(std::int32_t index) const;
    // The highlighted entry; setting it opens nothing. kInvalidPropertyValue
    // for an index without an entry.
    std::int32_t listIndex() const { return listIndex_; }
    com::HRESULT setListIndex(std::int32_t index);

    // What was read of the open folder (shared with the file list that follows it).
    const std::shared_ptr<const FolderContents>& contents() const { return contents_; }

    // Called after every successful setPath.
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

private:
    // Makes folder, whose contents were just read, the open one.
    void open(const QString& folder, std::shared_ptr<const FolderContents> contents);
    // The number of parent entries (-2 and below) of the open folder.
    std::int32_t parentCount() const;

    FolderReader& reader_;
    QString path_;
    std::shared_ptr<const FolderContents> contents_ = std::make_shared<FolderContents>();
    std::int32_t listIndex_ = -1;
    std::function<void()> changed_;
};

}  // namespace kob::finder
