#pragma once
// A new user's catalogue: what "kob init" and the kob-delv launcher's
// first-run window create, the same way for both.

#include <QString>
#include <QStringView>
#include <optional>
#include <system_error>

namespace kob::catalog {

// Which path could not be made, and why.
struct CreationFailure {
    QString path;
    std::error_code error;
};

// Creates, in this order: the catalogue home and any missing folder above it
// (mode 0700, as the XDG base directory rules ask of a data folder made on
// the user's behalf), the catalogue folder Volumes in it where missing, and
// the settings file with the first master password (already checked by the
// caller: 1 to 10 characters) and the main window's design size.
// Refuses with std::errc::file_exists, changing nothing, when a settings file
// (or a folder of its name) exists.
[[nodiscard]] std::optional<CreationFailure> createCatalogue(QStringView password);

}  // namespace kob::catalog
