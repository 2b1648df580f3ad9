#pragma once
// The start-up step that binds the program to the system's visual styles.
//
// Where visual styles are available and no manifest lies beside the program,
// EnsureStyleManifest writes one (hidden and system), starts the program
// again with the same arguments and ends this copy at once; the second copy
// finds the manifest, deletes it and runs on. Everything it asks of the
// system goes through platform::OsServices.
//
// When the manifest cannot be written, the program does not restart (a
// restart would find no manifest and restart again, without end) and runs on
// without visual styles.

#include "platform/os_services.h"
#include "styles/version_info.h"

namespace kob::styles {

struct ManifestFlags {
    // After writing a manifest, start the program again and end this copy.
    bool restartAfterWrite = false;
    // Delete a manifest that is found.
    bool removeFound = false;
    // Write the manifest anew even when one is found; counts only while both
    // other flags are off.
    bool rewriteFound = false;
};

// Whether major + minor / 100, to two decimals, is at least 5.01.
bool IsWindowsXPOrLater(platform::SystemVersion version);
bool IsWindowsXPOrLater(const platform::OsServices& os);

// Whether the library "uxtheme.dll" loads (it is released again at once).
bool IsThemeLibraryPresent(const platform::OsServices& os);

// True when a manifest was found and not rewritten (deleted or not); false in
// every other case that returns. With restartAfterWrite, a written manifest
// ends this process through os.exitProcess().
bool EnsureStyleManifest(const ManifestFlags& flags, platform::OsServices& os,
                         const VersionInfo& version);

// With this process's services and the build's version information.
bool EnsureStyleManifest(bool RestartAfterWrite, bool RemoveFound, bool RewriteFound);

}  // namespace kob::styles
