#pragma once
// The settings file "Kob-Delv.ini" in the catalogue home: three lines, each
// ended by carriage return and line feed (docs/settings-format.md):
//   1. the master password's stored form (a hash, or an old shifted password)
//   2. the main window's outer width in twips
//   3. the main window's outer height in twips
//
// The program never creates the file; installation does (kob init). Both
// writers replace it whole in one step, so a failure leaves it as it was.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <system_error>

#include "catalog/password.h"

namespace kob::catalog {

struct WindowSize {
    float width = 0;  // twips, outer size
    float height = 0;

    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The main window's design size: what a new installation starts with, and
// what a settings file without a size line gives.
inline constexpr WindowSize kMainWindowDesignSize{7815, 5685};

// "Kob-Delv.ini" in the catalogue home.
QString settingsFilePath();

// A settings file above this size is no settings file (three short lines): it
// is refused as unreadable.
inline constexpr std::uint64_t kMaxSettingsFileSize = 64 * 1024;

// Number text as the file stores it: at most seven significant digits, a
// period as decimal point, a fraction only where there is one.
QByteArray formatNumberText(float value);
// The number at the start of the text, blanks skipped; 0 where there is none.
float parseNumberText(QByteArrayView text);

// The whole settings file's content.
QByteArray settingsContent(QByteArrayView passwordLine, WindowSize size);

// Creates the first settings file of an installation, with the hash of the
// first master password. Fails with std::errc::file_exists when there is one.
[[nodiscard]] std::error_code createSettingsFile(QStringView password, WindowSize size);

enum class LoadResult {
    Loaded,      // MasterPassword and the size come from the file
    KeptHeld,    // a later reload could not read the file: password and size stay
    EndProgram,  // no password to start with, or an empty first line: end at once
};

enum class LoadStage { StartUp, Reload };

// The settings and the master password the program holds while it runs.
class Settings {
public:
    // Reads the file. On Loaded, size is the stored size, with the design size
    // for a line the file lacks; otherwise size is left as it was.
    LoadResult LoadSettings(LoadStage stage, WindowSize designSize, WindowSize& size);

    // Rewrites the file with its first line carried over byte for byte and the
    // given size. Does nothing (and fails) when the file cannot be read, so an
    // unreadable file is never replaced by one without its password.
    bool SaveSettingsKeepPassword(WindowSize size);

    // Makes the password the master password and stores its hash with the size.
    bool SaveSettingsNewPassword(QStringView password, WindowSize size);

    const PasswordVerifier& MasterPassword() const { return masterPassword_; }

private:
    PasswordVerifier masterPassword_;
};

}  // namespace kob::catalog
