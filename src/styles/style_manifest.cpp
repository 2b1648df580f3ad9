/*
 * Builds the text pieces of the visual-styles manifest as plain strings. The template is held as
 * one UTF-16 literal, and manifestText fills its placeholders from a VersionInfo. The manifest
 * path and the restart command line are joined from a folder and the program's base name, but not
 * in the same way: manifestPath runs the folder through AddPathSeparator, which trims it and adds
 * a backslash only when needed, while restartCommandLine uses the folder exactly as given. None of
 * these functions touches the file system.
 */
#include "styles/style_manifest.h"

namespace kob::styles {
namespace {

// Lines 1 to 22; the blanks at the ends of lines 1 to 3 and 5 to 6 belong to them.
constexpr char16_t kTemplate[] =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?> \r\n"
    u"<assembly \r\n"
    u"   xmlns=\"urn:schemas-microsoft-com:asm.v1\" \r\n"
    u"   manifestVersion=\"1.0\">\r\n"
    u"<assemblyIdentity \r\n"
    u"    processorArchitecture=\"x86\" \r\n"
    u"    version=\"EXEVERSION\"\r\n"
    u"    type=\"win32\"\r\n"
    u"    name=\"COMPANYNAME.EXENAME\"/>\r\n"
    u"    <description>EXEDESCRIPTION</description>\r\n"
    u"    <dependency>\r\n"
    u"    <dependentAssembly>\r\n"
    u"    <assemblyIdentity\r\n"
    u"         type=\"win32\"\r\n"
    u"         name=\"Microsoft.Windows.Common-Controls\"\r\n"
    u"         version=\"6.0.0.0\"\r\n"
    u"         publicKeyToken=\"6595b64144ccf1df\"\r\n"
    u"         language=\"*\"\r\n"
    u"         processorArchitecture=\"x86\"/>\r\n"
    u"    </dependentAssembly>\r\n"
    u"    </dependency>\r\n"
    u"</assembly>\r\n";

}  // namespace

QStringView manifestTemplate() {
    // The view refers to the static array, so callers may keep it for the whole run; its length
    // stops before the terminating null.
    return QStringView(kTemplate);
}

QString programBaseName(QStringView fileName) {
    // A name that is exactly ".exe" (size 4) is returned whole instead of becoming empty;
    // "Kob.EXE" gives "Kob", while "kob.exe.bak" is returned unchanged.
    if (fileName.size() > 4 && fileName.endsWith(u".exe", Qt::CaseInsensitive)) {
        return fileName.chopped(4).toString();
    }
    return fileName.toString();
}

QString AddPathSeparator(QStringView folder) {
    qsizetype first = 0;
    qsizetype last = folder.size();
    // Only blank characters are trimmed, not tabs; "  C:\Prog  " becomes "C:\Prog\", and an empty
    // or all-blank folder gives just "\".
    while (first < last && folder[first] == u' ') {
        ++first;
    }
    while (last > first && folder[last - 1] == u' ') {
        --last;
    }
    const QStringView trimmed = folder.sliced(first, last - first);
    if (trimmed.endsWith(u'\\')) {
        return trimmed.toString();
    }
    return trimmed.toString() + u'\\';
}

QString manifestPath(QStringView folder, QStringView baseName) {
    return AddPathSeparator(folder) + baseName + u".exe.manifest";
}

QString manifestText(const VersionInfo& version, QStringView baseName) {
    QString text = manifestTemplate().toString();
    text.replace(QStringLiteral("EXENAME"), QString(baseName + u".exe"));
    text.replace(QStringLiteral("EXEVERSION"), QString::number(version.major) + u'.' +
                                                   QString::number(version.minor) + u'.' +
                                                   QString::number(version.revision) + u".0");
    text.replace(QStringLiteral("EXEDESCRIPTION"), version.fileDescription);
    text.replace(QStringLiteral("COMPANYNAME"), version.companyName);
    return text;
}

QString restartCommandLine(QStringView folder, QStringView baseName, QStringView argumentText) {
    // Unlike manifestPath, the folder is neither trimmed nor checked for a trailing backslash, so
    // "C:\Prog\" yields a doubled backslash; an empty argument text still leaves the trailing
    // blank.
    return folder + u'\\' + baseName + u".exe " + argumentText;
}

}  // namespace kob::styles
