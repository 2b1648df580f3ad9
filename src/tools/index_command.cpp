#include "index_command.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>

#include "catalog/volume_details.h"
#include "catalog/volumes.h"
#include "indexing/drive_readiness.h"
#include "indexing/drive_walk.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "tools/command_support.h"
#include "tools/drives_command.h"
#include "tools/kob_command.h"
#include "tools/status_line.h"

namespace kob::tools {
namespace {

namespace catalog = kob::catalog;
namespace platform = kob::platform;
using indexing::DriveWalk;
using indexing::WholeDriveWalk;

const QString kNotReady = QStringLiteral("Please place a disk in the drive and close the door.");

int fail(Console& console, const QString& message, int status = kExitError) {
    return reportError(console, message, status);
}

// The control's message boxes, on standard error below the status line;
// counted, since a box during the walk means the walk failed.
class ConsoleMessageBoxes final : public platform::MessageBoxService {
public:
    ConsoleMessageBoxes(Console& console, StatusLine& status)
        : console_(console), status_(status), scoped_(*this) {}
    int show(const QString& text, const QString& title, platform::MessageBoxIcon,
             platform::MessageBoxButtons buttons) override {
        ++shown;
        status_.clear();
        reportError(console_, title + u": " + text);
        return buttons == platform::MessageBoxButtons::YesNo ||
                       buttons == platform::MessageBoxButtons::YesNoCancel
                   ? platform::IDNO
                   : platform::IDOK;
    }
    int shown = 0;

private:
    Console& console_;
    StatusLine& status_;
    platform::ScopedMessageBoxService scoped_;
};

bool isDriveLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The drive letter DRIVE names: "d", "d:" or a drive entry "d: [LABEL]".
std::optional<QChar> driveLetterOf(const QString& drive) {
    if (drive.isEmpty() || !isDriveLetter(drive[0])) {
        return std::nullopt;
    }
    if (drive.size() == 1 || (drive[1] == u':' && (drive.size() == 2 || drive[2] == u' '))) {
        return drive[0].toLower();
    }
    return std::nullopt;
}

struct IndexRequest {
    QChar letter;
    QString title;
    catalog::VolumeKind kind = catalog::VolumeKind::Open;
    bool quiet = false;
};

// Why the catalogue folder cannot take a new volume file; none when it can.
std::optional<QString> catalogueFolderUnwritable() {
    QByteArray posix;
    if (platform::posixPathOf(catalog::catalogueFolder(), posix)) {
        return std::nullopt;  // told by the write, should it fail
    }
    if (::access(posix.constData(), W_OK | X_OK) == 0) {
        return std::nullopt;
    }
    return u"cannot write to the catalogue folder " + QString::fromUtf8(posix) + u": " +
           QString::fromLocal8Bit(std::strerror(errno)) + u"; no volume can be added.";
}

// The drive list's entry for the letter, after telling why there is none
// usable: a drive the control does not list, or one that is not ready.
std::optional<QString> usableDriveEntry(Console& console, DriveWalk& walk, QChar letter) {
    const indexing::Reading<QStringList> entries = walk.driveEntries();
    if (entries.failed()) {
        fail(console, entries.outcome.message);
        return std::nullopt;
    }
    const auto entry = std::find_if(
        entries.value.begin(), entries.value.end(),
        [letter](const QString& text) { return !text.isEmpty() && text[0].toLower() == letter; });
    if (entry == entries.value.end()) {
        QStringList letters;
        for (const QString& listed : entries.value) {
            letters << listed.left(2);
        }
        fail(console, u"no drive " + letter.toUpper() + u":; kob drives lists " +
                          (letters.isEmpty() ? QStringLiteral("none") : letters.join(u", ")));
        return std::nullopt;
    }
    if (!indexing::driveIsReady(*entry)) {
        fail(console, kNotReady);
        return std::nullopt;
    }
    return *entry;
}

// The walk of the whole drive; the volume text of the entries found and
// their count, or the exit status of a failure (which is told).
int walkDrive(Console& console, const IndexRequest& request, QByteArray& found,
              std::int32_t& count) {
    // The control as the Index Volume window creates it.
    indexing::Reading<std::unique_ptr<DriveWalk>> walk = DriveWalk::forIndexWindow();
    if (walk.failed()) {
        return fail(console, walk.outcome.message);
    }
    if (!usableDriveEntry(console, *walk.value, request.letter)) {
        return kExitError;
    }
    WholeDriveWalk walked;
    {
        StatusLine status(console, request.quiet);
        ConsoleMessageBoxes boxes(console, status);
        const QString lead = u"Indexing " + request.letter.toUpper() + u": ";
        const auto showProgress = [&] {
            if (!status.due()) {
                return;
            }
            // Before the walk enters its first folder there is nothing to show.
            const QString folder = walk.value->folderBeingWalked().value_or(QString());
            if (folder.isEmpty()) {
                return;
            }
            const int soFar = walk.value->entryCountSoFar().value_or(0);
            status.show(lead + QString::number(soFar) +
                            (soFar == 1 ? QStringLiteral(" entry so far")
                                        : QStringLiteral(" entries so far")),
                        shownPath(folder));
        };
        walked = indexing::walkWholeDrive(*walk.value, request.letter,
                                          {showProgress, [&boxes] { return boxes.shown; }});
    }
    switch (walked.status) {
        case WholeDriveWalk::Status::Walked:
            found = std::move(walked.volumeText);
            count = walked.entryCount;
            return kExitSuccess;
        case WholeDriveWalk::Status::NotReady:
            return fail(console, kNotReady);
        case WholeDriveWalk::Status::Failed:
            return fail(console, walked.outcome.message);
        case WholeDriveWalk::Status::WalkReported:
            return fail(console,
                        QStringLiteral("the walk of the drive failed; nothing was written."));
    }
    return kExitError;
}

}  // namespace

int runIndex(const IndexOptions& options, Console& console) {
    const std::optional<QChar> letter = driveLetterOf(options.drive);
    if (!letter) {
        return fail(console, u"\"" + options.drive +
                                 u"\" names no drive: give a letter (d), a letter and a colon "
                                 u"(d:) or a line of \"kob drives\".");
    }
    if (!catalog::isValidVolumeTitle(options.title)) {
        return fail(console, u"the title \"" + options.title +
                                 u"\" cannot name a volume: it must not be empty or hold "
                                 u"* \\ / : ? < > |, a double quote or a control character.");
    }
    if (!catalogueIsThere(console)) {
        return kExitError;
    }
    if (const std::optional<QString> problem = catalogueFolderUnwritable()) {
        return fail(console, *problem);
    }
    IndexRequest request;
    request.letter = *letter;
    request.kind =
        options.protectedVolume ? catalog::VolumeKind::Protected : catalog::VolumeKind::Open;
    request.quiet = options.quiet;
    // A volume whose title differs only in case is the same volume: the
    // listing shows one of them only, and "--volume" names both.
    const std::optional<QString> existing =
        catalog::existingVolumeTitle(options.title, request.kind);
    request.title = existing.value_or(options.title);
    const QString volumePath = catalog::volumeFilePath(request.title, request.kind);
    if (!options.overwrite && (existing || platform::fileExists(volumePath))) {
        return fail(console, u"a volume titled \"" + request.title + u"\" exists already (" +
                                 shownPath(volumePath) + u"); -f (--overwrite) replaces it.");
    }

    QByteArray content;
    std::int32_t count = 0;
    if (const int status = walkDrive(console, request, content, count); status != kExitSuccess) {
        return status;
    }
    if (count == 0) {
        return fail(console, QStringLiteral("the drive holds no files; no volume was written."),
                    kExitNotFound);
    }
    const catalog::IndexedVolumeWrite written =
        catalog::writeIndexedVolume(request.title, request.kind, content, request.letter, count);
    if (const std::error_code error = written.volume) {
        // Only a missing folder is a catalogue that may not exist (it was
        // there before the walk); a full disk or a refused permission is told
        // as it is.
        const bool noFolder = error == std::errc::no_such_file_or_directory &&
                              !platform::folderExists(catalog::catalogueFolder());
        return fail(
            console,
            u"cannot write " + shownPath(volumePath) + u": " +
                QString::fromStdString(error.message()) +
                (noFolder ? QStringLiteral(" (does the catalogue exist? \"kob init\" creates it).")
                          : QStringLiteral(".")));
    }
    if (written.details) {
        // The volume is whole; only opening its files from search results
        // needs the details.
        console.err() << "kob: note: the volume's details (docs/volume-details.md) could not be "
                         "written: "
                      << written.details.message() << ".\n";
    }
    if (!options.quiet) {
        console.out() << "The volume has been indexed successfully.\n"
                      << count << (count == 1 ? " entry" : " entries") << " written to "
                      << shownPath(volumePath).toStdString() << ".\n";
    }
    return kExitSuccess;
}

int runIndexCommand(const QStringList& arguments, Console& console) {
    return runKobCommand(QStringList{QStringLiteral("index")} + arguments, console);
}

}  // namespace kob::tools
