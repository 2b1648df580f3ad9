#pragma once
// The manifest that binds the program to the system's visual styles: its
// path beside the program, its text, and the command line that starts the
// program again once it lies there. Plain text work, no system calls.

#include <QString>
#include <QStringView>

#include "styles/version_info.h"

namespace kob::styles {

// The 22-line template, each line ended by carriage return and line feed,
// with the placeholders EXENAME, EXEVERSION, EXEDESCRIPTION and COMPANYNAME.
QStringView manifestTemplate();

// The program file's name without its extension. Programs here carry none,
// so only an ending ".exe" (any case) is taken off.
QString programBaseName(QStringView fileName);

// The folder with blanks trimmed from both ends and a backslash added, unless
// the trimmed folder already ends in one.
QString AddPathSeparator(QStringView folder);

// AddPathSeparator(folder), the base name, ".exe.manifest".
QString manifestPath(QStringView folder, QStringView baseName);

// The template with its placeholders replaced, in this order and each
// wherever it occurs: EXENAME (base name and ".exe"), EXEVERSION
// ("major.minor.revision.0"), EXEDESCRIPTION, COMPANYNAME. A description
// that holds "COMPANYNAME" thus gets the company name there too.
QString manifestText(const VersionInfo& version, QStringView baseName);

// The folder, one backslash (whatever the folder ends in), the base name,
// ".exe", one blank, the argument text as it stands.
QString restartCommandLine(QStringView folder, QStringView baseName, QStringView argumentText);

}  // namespace kob::styles
