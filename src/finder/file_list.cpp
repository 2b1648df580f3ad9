/*
 * Keeps a folder's file names filtered by a name pattern, together with a selected index. setPath
 * and follow change the folder, and setPattern changes the filter. Each of them drops the cached
 * filtered names and clears the selection. names() rebuilds the cache on the next read, and every
 * count, entry and selection goes through it; visitNames walks the same filter without building
 * the cache.
 */
#include "file_list.h"

#include "errors.h"

namespace kob::finder {
namespace {

// Patterns that every name matches: the list is then the folder's own.
bool matchesEveryName(QStringView pattern) {
    const QStringView trimmed = pattern.trimmed();
    return trimmed.isEmpty() || trimmed == u"*" || trimmed == u"*.*";
}

}  // namespace

// The folder is read before anything changes. On failure, the path, contents, cache and selection
// all stay as they were.
com::HRESULT FileList::setPath(const QString& text) {
    QString folder;
    std::shared_ptr<const FolderContents> contents;
    if (const com::HRESULT result = reader_.readNamed(text, folder, contents);
        com::FAILED(result)) {
        return result;
    }
    path_ = std::move(folder);
    contents_ = std::move(contents);
    names_.reset();
    listIndex_ = -1;
    return com::S_OK;
}

// Takes contents that were already read, without checking them, so it cannot fail.
void FileList::follow(const QString& path, std::shared_ptr<const FolderContents> contents) {
    path_ = path;
    contents_ = std::move(contents);
    names_.reset();
    listIndex_ = -1;
}

com::HRESULT FileList::setPattern(const QString& pattern) {
    pattern_ = pattern;
    matcher_ = platform::NamePattern(pattern);
    matchesEverything_ = matchesEveryName(pattern);
    names_.reset();
    listIndex_ = -1;
    // With no folder yet, nothing is read and the new pattern simply waits for a path.
    if (path_.isEmpty()) {
        return com::S_OK;
    }
    std::shared_ptr<const FolderContents> contents;
    const com::HRESULT result = reader_.read(path_, contents);
    // The pattern stays set even when rereading fails. The list is then empty while path_ is kept,
    // and the failure is returned.
    contents_ = com::SUCCEEDED(result) ? std::move(contents) : std::make_shared<FolderContents>();
    return result;
}

const QStringList& FileList::names() const {
    if (!names_) {
        if (matchesEverything_) {
            names_ = contents_->files();  // shared, not copied
        } else {
            QStringList matching;
            visitNames([&matching](QStringView name) {
                matching.append(name.toString());
                return true;
            });
            names_ = std::move(matching);
        }
    }
    return *names_;
}

bool FileList::visitNames(const std::function<bool(QStringView)>& visit) const {
    const FolderContents& contents = *contents_;
    for (qsizetype index = 0; index < contents.fileCount(); ++index) {
        const QStringView name = contents.file(index);
        // A visitor that returns false stops the walk, and visitNames then returns false.
        if ((matchesEverything_ || matcher_.matches(name)) && !visit(name)) {
            return false;
        }
    }
    return true;
}

std::int32_t FileList::listCount() const {
    return static_cast<std::int32_t>(names().size());
}

std::optional<QString> FileList::list(std::int32_t index) const {
    if (index < 0 || index >= listCount()) {
        return std::nullopt;
    }
    return names().at(index);
}

com::HRESULT FileList::setListIndex(std::int32_t index) {
    // -1 is accepted and clears the selection; 0 .. listCount() - 1 select an entry.
    if (index < -1 || index >= listCount()) {
        return kInvalidPropertyValue;
    }
    listIndex_ = index;
    return com::S_OK;
}

// With no selection, list(-1) has no entry, so this returns QString().
QString FileList::fileName() const {
    return list(listIndex_).value_or(QString());
}

void FileList::setFileName(QStringView name) {
    // Builds names() first, so the match is made against the current filter. The first
    // case-insensitive match wins, and no match leaves the selection at -1.
    const QStringList& all = names();
    listIndex_ = -1;
    for (qsizetype index = 0; index < all.size(); ++index) {
        if (all.at(index).compare(name, Qt::CaseInsensitive) == 0) {
            listIndex_ = static_cast<std::int32_t>(index);
            return;
        }
    }
}

}  // namespace kob::finder
