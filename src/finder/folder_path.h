#pragma once
// How the folder and file lists read the text they are given as a folder.

#include <QString>
#include <QStringView>
#include <optional>

namespace kob::finder {

// The full Windows-form path ("D:\" for a root, "D:\DOCS" otherwise, the
// drive letter in upper case) that text names as a folder:
// - a drive letter and a colon, alone or followed by a blank and anything
//   (a drive-list entry such as "d: [BACKUP]"): that drive's current folder;
// - any other Windows-form path, resolved against the current folders;
// - an absolute POSIX path on one of the ready drives.
// Nothing for empty text or a POSIX path outside every drive. Whether the
// folder exists is not looked at.
std::optional<QString> folderPathOf(const QString& text);

// The folder that holds a Windows-form path ("D:\DOCS" for "D:\DOCS\A"), the
// root for a name in the root; nothing for a root itself.
std::optional<QString> parentFolderOf(QStringView path);

// A folder's path joined with a name inside it: one backslash between them,
// none added after a root that already ends in one.
QString childPath(QStringView folder, QStringView name);

// The process's current folder, on its current drive.
QString processCurrentFolder();

}  // namespace kob::finder
