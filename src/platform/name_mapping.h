#pragma once
// Mapping between POSIX file names (bytes) and the names a Windows-form path
// can carry (Unicode text).
//
// A POSIX name may hold bytes that a Windows name cannot: the control
// characters 1 to 31, the characters \ : * ? " < > |, and bytes that are not
// valid UTF-8. Each such character maps to the private-use character
// U+F000 + its code, and each byte 0x80 to 0xFF outside valid UTF-8 maps to
// U+F000 + the byte. The reverse mapping restores the exact POSIX name, so a
// catalogue line never holds a line break or a backslash that is not a
// separator. (The same convention is used by other POSIX systems that serve
// Windows clients.)
//
// A POSIX name that already holds one of the characters U+F001 to U+F0FF that
// the mapping produces is shown byte by byte: each byte of such a character's
// UTF-8 form maps to U+F000 + the byte. So every POSIX name maps back to
// exactly its own bytes (posixNameFromWindows(windowsNameFromPosix(n)) == n),
// and a file is opened under the very name it was listed with.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include "platform_export.h"

namespace kob::platform {

KOB_PLATFORM_EXPORT QString windowsNameFromPosix(QByteArrayView posixName);
KOB_PLATFORM_EXPORT QByteArray posixNameFromWindows(QStringView windowsName);

}  // namespace kob::platform
