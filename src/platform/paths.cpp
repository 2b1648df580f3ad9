/*
 * Converts between Windows-form paths and POSIX bytes. normalisePath turns text into a drive and
 * components, filling relative forms from the current drive and folders kept by system() and
 * resolving "." and ".." by text. posixPathOf then replaces the drive with its root from the drive
 * table and maps each component through posixNameFromWindows. windowsPathOf goes back by finding
 * the ready drive with the longest root that holds the POSIX path and mapping each name through
 * windowsNameFromPosix.
 */
#include "paths.h"

#include "name_mapping.h"
#include "system.h"

namespace kob::platform {
namespace {

bool isSeparator(QChar c) {
    return c == u'\\' || c == u'/';
}

bool isDriveLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Appends the components of text to out, resolving "." and "..".
void appendComponents(QStringList& out, QStringView text) {
    // The loop runs one past the end so that the last component is emitted; empty parts from
    // doubled separators are skipped, and ".." at the root is dropped, so "a\..\..\b" gives [b].
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isSeparator(text[i])) {
            continue;
        }
        const QStringView part = text.mid(start, i - start);
        start = i + 1;
        if (part.isEmpty() || part == u".") {
            continue;
        }
        if (part == u"..") {
            if (!out.isEmpty()) {
                out.removeLast();
            }
            continue;
        }
        out.append(part.toString());
    }
}

}  // namespace

QString NormalPath::toString() const {
    if (drive.isNull()) {
        // With no components this is "/".
        return u'/' + components.join(u'/');
    }
    return driveRoot(drive) + components.join(u'\\');
}

// Empty names from repeated or trailing "/" are dropped: "//a//b/" gives "/a/b".
QString pathFromPosix(const QByteArray& posixPath) {
    QStringList names;
    for (const QByteArray& name : posixPath.split('/')) {
        if (!name.isEmpty()) {
            names.append(windowsNameFromPosix(name));
        }
    }
    return u'/' + names.join(u'/');
}

QString driveRoot(QChar driveLetter) {
    return QString(driveLetter.toUpper()) + u":\\";
}

std::optional<NormalPath> normalisePath(QStringView path) {
    if (path.isEmpty()) {
        return std::nullopt;
    }
    NormalPath result;
    // Only a leading "/" marks a POSIX path; a leading "\" means the root of the current drive.
    if (path.startsWith(u'/')) {
        appendComponents(result.components, path);
        return result;
    }
    System& sys = system();
    QStringView rest = path;
    // The first character must be a letter, so "1:X" is read as a relative name.
    if (path.size() >= 2 && path[1] == u':' && isDriveLetter(path[0])) {
        result.drive = path[0].toUpper();
        rest = path.mid(2);
        if (rest.isEmpty() || !isSeparator(rest[0])) {
            // "D:DOCS" is relative to drive D's current folder.
            if (const auto base = normalisePath(sys.currentFolderOf(result.drive))) {
                result.components = base->components;
            }
        }
    } else {
        result.drive = sys.currentDrive();
        // rest is the whole non-empty path here, so rest[0] exists.
        if (!isSeparator(rest[0])) {
            if (const auto base = normalisePath(sys.currentFolderOf(result.drive))) {
                result.components = base->components;
            }
        }
    }
    // The path's own components follow the base, so ".." in them can climb out of the current
    // folder.
    appendComponents(result.components, rest);
    return result;
}

QString fullPathName(QStringView path) {
    const auto normal = normalisePath(path);
    return normal ? normal->toString() : QString();
}

std::error_code posixPathOf(const NormalPath& path, QByteArray& posixPath) {
    QByteArray out;
    if (!path.drive.isNull()) {
        const auto drive = system().drive(path.drive);
        if (!drive || !drive->ready) {
            return std::make_error_code(std::errc::no_such_device);
        }
        // A trailing "/" is dropped so that root "/mnt/d/" and [DOCS] give "/mnt/d/DOCS" and root
        // "/" gives no "//".
        out = drive->root;
        if (out.endsWith('/')) {
            out.chop(1);
        }
    }
    for (const QString& component : path.components) {
        out.append('/');
        out.append(posixNameFromWindows(component));
    }
    // No drive root and no components, as for "/" or a drive rooted at "/", gives "/".
    if (out.isEmpty()) {
        out = "/";
    }
    // posixPath is written only on success.
    posixPath = std::move(out);
    return {};
}

std::error_code posixPathOf(QStringView path, QByteArray& posixPath) {
    const auto normal = normalisePath(path);
    if (!normal) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    return posixPathOf(*normal, posixPath);
}

std::optional<QString> windowsPathOf(const QByteArray& posixPath) {
    return windowsPathOf(system().drives(), posixPath);
}

std::optional<QString> windowsPathOf(const DriveTable& drives, const QByteArray& posixPath) {
    const Drive* best = nullptr;
    // Starting at -1 lets root "/", chopped to length 0, hold every absolute path; among equal
    // lengths the first drive wins.
    qsizetype bestLength = -1;
    for (const Drive& drive : drives) {
        if (!drive.ready) {
            continue;
        }
        QByteArray root = drive.root;
        if (root.endsWith('/')) {
            root.chop(1);
        }
        // The byte after the root must be '/', so "/mnt/data" does not lie under root "/mnt/d".
        const bool holds =
            posixPath == root || (posixPath.startsWith(root) && posixPath.size() > root.size() &&
                                  posixPath[root.size()] == '/');
        if (holds && root.size() > bestLength) {
            best = &drive;
            bestLength = root.size();
        }
    }
    if (best == nullptr) {
        return std::nullopt;
    }
    QString out = driveRoot(best->letter);
    bool first = true;
    for (const QByteArray& name : posixPath.mid(bestLength).split('/')) {
        if (name.isEmpty()) {
            continue;
        }
        if (!first) {
            out.append(u'\\');
        }
        out.append(windowsNameFromPosix(name));
        first = false;
    }
    return out;
}

}  // namespace kob::platform
