#pragma once
// The control's file list: the names of the files of one folder that match
// a pattern, hidden and system files included, in name order ignoring case.
//
// The names are filtered only when they are first asked for after a change,
// so a list that follows the folder list through a walk costs nothing for
// the folders whose files are never read. Counts and indices are 32-bit.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "folder_reader.h"
#include "platform/com/com_types.h"
#include "platform/name_pattern.h"

namespace kob::finder {

class FileList {
public:
    explicit FileList(FolderReader& reader) : reader_(reader) {}

    // The folder listed; a root reads "C:\", any other folder without a
    // trailing backslash. Setting it reads the folder (see FolderList::setPath
    // for the text taken and the failures) and highlights nothing.
    const QString& path() const { return path_; }
    com::HRESULT setPath(const QString& text);
    com::HRESULT setPath(QStringView text) { return setPath(text.toString()); }

    // Lists a folder whose contents were just read by the folder list it
    // follows, without reading it again.
    void follow(const QString& path, std::shared_ptr<const FolderContents> contents);

    // "*.*" at first. Setting it reads the folder again and highlights
    // nothing; the pattern is kept even when the folder cannot be read (the
    // list is then empty and the failure returned).
    const QString& pattern() const { return pattern_; }
    com::HRESULT setPattern(const QString& pattern);

    std::int32_t listCount() const;
    // The name at index; nothing outside 0 .. listCount() - 1.
    std::optional<QString> list(std::int32_t index) const;
    // All the names, in order.
    const QStringList& names() const;
    // Calls visit with each name in order, as names() holds them, until it
    // returns false (then false), without making the list: a walk reads each
    // folder's names once.
    bool visitNames(const std::function<bool(QStringView)>& visit) const;

    // -1 when no file is highlighted. kInvalidPropertyValue outside
    // -1 .. listCount() - 1.
    std::int32_t listIndex() const { return listIndex_; }
    com::HRESULT setListIndex(std::int32_t index);

    // The highlighted file's name; empty when none is. Setting a listed name
    // highlights it (ignoring case, as file names compare); any other text,
    // the empty string included, highlights nothing. It never fails.
    QString fileName() const;
    void setFileName(QStringView name);

private:
    FolderReader& reader_;
    QString path_;
    QString pattern_ = QStringLiteral("*.*");
    platform::NamePattern matcher_{u"*.*"};
    bool matchesEverything_ = true;
    std::shared_ptr<const FolderContents> contents_ = std::make_shared<FolderContents>();
    mutable std::optional<QStringList> names_;  // filtered on first use
    std::int32_t listIndex_ = -1;
};

}  // namespace kob::finder
