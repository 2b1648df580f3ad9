#include "folder_reader.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "errors.h"
#include "platform/file_backend.h"
#include "platform/name_mapping.h"
#include "platform/paths.h"
#include "platform/system.h"

namespace kob::finder {
namespace {

void sortByName(QStringList& names) {
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.compare(b, Qt::CaseSensitive) < 0;
    });
}

com::HRESULT readFromDisk(const QString& path, FolderContents& out) {
    QByteArray posix;
    if (const std::error_code error = platform::posixPathOf(path, posix)) {
        return error == std::errc::no_such_device ? kDeviceUnavailable : kPathNotFound;
    }
    platform::FileBackend& files = platform::system().files();
    platform::NodeStatus self;
    if (files.status(posix, self) || self.type != platform::NodeType::Folder) {
        return kPathNotFound;  // missing, or a file or link standing where a folder was named
    }
    std::vector<platform::FolderEntry> entries;
    if (files.readFolder(posix, entries)) {
        return kPathNotFound;
    }
    for (const platform::FolderEntry& entry : entries) {
        if (entry.type != platform::NodeType::Folder) {
            out.files.append(platform::windowsNameFromPosix(entry.name));
        } else if (entry.device == self.device) {
            out.folders.append(platform::windowsNameFromPosix(entry.name));
        }
    }
    sortByName(out.folders);
    sortByName(out.files);
    return com::S_OK;
}

}  // namespace

com::HRESULT FolderReader::read(const QString& path, std::shared_ptr<const FolderContents>& out) {
    if (scopes_ > 0) {
        if (const auto found = reused_.find(path); found != reused_.end()) {
            out = found->second;
            return com::S_OK;
        }
    }
    auto contents = std::make_shared<FolderContents>();
    ++diskReads_;
    if (const com::HRESULT result = readFromDisk(path, *contents); com::FAILED(result)) {
        return result;
    }
    if (scopes_ > 0) {
        reused_.emplace(path, contents);
    }
    out = std::move(contents);
    return com::S_OK;
}

FolderReader::ReuseScope::ReuseScope(FolderReader& reader) : reader_(reader) {
    if (reader_.scopes_++ == 0) {
        reader_.reused_.clear();
    }
}

FolderReader::ReuseScope::~ReuseScope() {
    if (--reader_.scopes_ == 0) {
        reader_.reused_.clear();
    }
}

}  // namespace kob::finder
