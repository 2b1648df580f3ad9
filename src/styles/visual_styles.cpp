#include "styles/visual_styles.h"

#include "platform/file_attributes.h"
#include "styles/style_manifest.h"

namespace kob::styles {

namespace FileAttribute = platform::FileAttribute;

bool IsWindowsXPOrLater(platform::SystemVersion version) {
    // In hundredths: whole numbers, whatever the locale's decimal separator.
    return version.major * 100 + version.minor >= 501;
}

bool IsWindowsXPOrLater(const platform::OsServices& os) {
    return IsWindowsXPOrLater(os.version());
}

bool IsThemeLibraryPresent(const platform::OsServices& os) {
    return os.loadLibrary(u"uxtheme.dll");
}

bool EnsureStyleManifest(const ManifestFlags& flags, platform::OsServices& os,
                         const VersionInfo& version) {
    if (!IsWindowsXPOrLater(os) || !IsThemeLibraryPresent(os)) {
        return false;
    }
    if (!os.isThemeActive()) {
        return false;
    }
    // From here on a failing step is skipped and the next one runs.
    const bool rewriteFound = flags.rewriteFound && !flags.restartAfterWrite && !flags.removeFound;
    const QString folder = os.programFolder();
    const QString baseName = programBaseName(os.programFileName());
    const QString path = manifestPath(folder, baseName);
    const bool found = os.fileExists(path);
    if (found && !rewriteFound) {
        if (flags.removeFound) {
            os.setFileAttributes(path, 0);
            os.deleteFile(path);
        }
        return true;
    }
    const QByteArray text = manifestText(version, baseName).toUtf8();
    if (found) {
        os.setFileAttributes(path, 0);
        os.deleteFile(path);
    }
    const bool written = os.writeFile(path, text);
    os.setFileAttributes(path, FileAttribute::Hidden | FileAttribute::System);
    // Only a manifest that is there now lets the second copy find it and run
    // on; without it the second copy would restart in turn.
    if (flags.restartAfterWrite && written && os.fileExists(path)) {
        // The first copy ends even when the second cannot be started: the
        // manifest then stays for the next start-up to delete.
        os.startProcess(restartCommandLine(folder, baseName, os.argumentText()));
        os.exitProcess(0);
    }
    return false;
}

bool EnsureStyleManifest(bool RestartAfterWrite, bool RemoveFound, bool RewriteFound) {
    return EnsureStyleManifest({RestartAfterWrite, RemoveFound, RewriteFound},
                               platform::osServices(), buildVersionInfo());
}

}  // namespace kob::styles
