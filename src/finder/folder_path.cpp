#include "folder_path.h"

#include <algorithm>

#include "platform/paths.h"
#include "platform/system.h"

namespace kob::finder {
namespace {

bool isDriveLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isRoot(QStringView path) {
    return path.size() == 3 && path[1] == u':' && path[2] == u'\\';
}

// Whether text is already a full path as folderPathOf gives it: "X:\" or
// "X:\NAME\NAME" with an upper-case letter, no empty, "." or ".." names and
// no "/". The walk hands such paths back and forth, so they skip the parse.
bool isNormalFolderPath(QStringView text) {
    if (text.size() < 3 || text[0] < u'A' || text[0] > u'Z' || text[1] != u':' ||
        text[2] != u'\\') {
        return false;
    }
    qsizetype nameStart = 3;
    for (qsizetype at = 3; at <= text.size(); ++at) {
        const bool end = at == text.size();
        const QChar c = end ? QChar(u'\\') : text[at];
        if (c == u'/') {
            return false;
        }
        if (c != u'\\') {
            continue;
        }
        const QStringView name = text.mid(nameStart, at - nameStart);
        if ((name.isEmpty() && !(end && at == 3)) || name == u"." || name == u"..") {
            return false;
        }
        nameStart = at + 1;
    }
    return true;
}

}  // namespace

std::optional<QString> folderPathOf(const QString& text) {
    if (isNormalFolderPath(text)) {
        return text;  // shared, not copied
    }
    if (text.size() >= 2 && isDriveLetter(text[0]) && text[1] == u':' &&
        (text.size() == 2 || text[2] == u' ')) {
        return platform::fullPathName(platform::system().currentFolderOf(text[0]));
    }
    const auto normal = platform::normalisePath(text);
    if (!normal) {
        return std::nullopt;
    }
    if (!normal->drive.isNull()) {
        return QString(platform::driveRoot(normal->drive) + normal->components.join(u'\\'));
    }
    QByteArray posix;
    if (platform::posixPathOf(*normal, posix)) {
        return std::nullopt;
    }
    return platform::windowsPathOf(posix);
}

std::optional<QString> parentFolderOf(QStringView path) {
    if (path.size() <= 3) {
        return std::nullopt;
    }
    const qsizetype slash = path.lastIndexOf(u'\\');
    if (slash < 2) {
        return std::nullopt;
    }
    return path.left(slash == 2 ? 3 : slash).toString();
}

QString childPath(QStringView folder, QStringView name) {
    // Written in place at its final size: a walk makes one for every file it finds.
    const bool separator = !isRoot(folder);
    QString path(folder.size() + (separator ? 1 : 0) + name.size(), Qt::Uninitialized);
    QChar* out = std::copy(folder.begin(), folder.end(), path.data());
    if (separator) {
        *out++ = u'\\';
    }
    std::copy(name.begin(), name.end(), out);
    return path;
}

QString processCurrentFolder() {
    platform::System& system = platform::system();
    return platform::fullPathName(system.currentFolderOf(system.currentDrive()));
}

}  // namespace kob::finder
