#include "index_command.h"

#include <unistd.h>

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <algorithm>
#include <optional>
#include <ostream>

#include "catalog/volume_details.h"
#include "catalog/volumes.h"
#include "indexing/drive_walk.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "tools/drives_command.h"
#include "tools/kob_command.h"

namespace kob::tools {
namespace {

namespace catalog = kob::catalog;
namespace platform = kob::platform;
using indexing::DriveWalk;
using indexing::WholeDriveWalk;

const QString kNotReady = QStringLiteral("Please place a disk in the drive and close the door.");

std::ostream& operator<<(std::ostream& stream, const QString& text) {
    return stream << text.toStdString();
}

int fail(Console& console, const QString& message, int status = kExitError) {
    console.err() << "kob: " << message << '\n';
    return status;
}

// The control's message boxes, on standard error; counted, since a box
// during the walk means the walk failed.
class ConsoleMessageBoxes final : public platform::MessageBoxService {
public:
    explicit ConsoleMessageBoxes(Console& console) : console_(console), scoped_(*this) {}
    int show(const QString& text, const QString& title, platform::MessageBoxIcon,
             platform::MessageBoxButtons buttons) override {
        ++shown;
        console_.err() << title << ": " << text << '\n';
        return buttons == platform::MessageBoxButtons::YesNo ||
                       buttons == platform::MessageBoxButtons::YesNoCancel
                   ? platform::IDNO
                   : platform::IDOK;
    }
    int shown = 0;

private:
    Console& console_;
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

// Shows the folder the walk enters, on one line of a terminal, at most
// every tenth of a second.
class Progress {
public:
    Progress(Console& console, DriveWalk& walk)
        : console_(console),
          walk_(walk),
          shown_(dynamic_cast<ProcessConsole*>(&console) != nullptr && ::isatty(STDERR_FILENO)) {
        timer_.start();
    }
    ~Progress() {
        if (shown_ && drawn_) {
            console_.err() << "\r\033[K" << std::flush;
        }
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void tick() {
        if (!shown_ || (drawn_ && timer_.elapsed() < 100)) {
            return;
        }
        timer_.restart();
        if (const std::optional<QString> folder = walk_.folderBeingWalked()) {
            console_.err() << "\r\033[KIndexing " << folder->left(100) << std::flush;
            drawn_ = true;
        }
    }

private:
    Console& console_;
    DriveWalk& walk_;
    const bool shown_;
    bool drawn_ = false;
    QElapsedTimer timer_;
};

struct IndexRequest {
    QChar letter;
    QString title;
    catalog::VolumeKind kind = catalog::VolumeKind::Open;
    bool overwrite = false;
};

// The walk of the whole drive; the volume text of the entries found and
// their count, or the exit status of a failure (which is told).
int walkDrive(Console& console, const IndexRequest& request, QByteArray& found,
              std::int32_t& count) {
    // The control as the Index Volume window creates it.
    indexing::Reading<std::unique_ptr<DriveWalk>> walk = DriveWalk::forIndexWindow();
    if (walk.failed()) {
        return fail(console, walk.outcome.message);
    }
    ConsoleMessageBoxes boxes(console);
    WholeDriveWalk walked;
    {
        Progress progress(console, *walk.value);
        walked = indexing::walkWholeDrive(
            *walk.value, request.letter,
            {[&progress] { progress.tick(); }, [&boxes] { return boxes.shown; }});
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

int indexDrive(Console& console, const IndexRequest& request) {
    const QString volumePath = catalog::volumeFilePath(request.title, request.kind);
    if (!request.overwrite && platform::fileExists(volumePath)) {
        return fail(console, u"a volume titled \"" + request.title + u"\" exists already (" +
                                 shownPath(volumePath) + u"); --overwrite replaces it.");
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
        // Only a missing folder is a catalogue that may not exist; a full disk
        // or a refused permission is told as it is.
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
    console.out() << "The volume has been indexed successfully.\n"
                  << count << (count == 1 ? " entry" : " entries") << " written to "
                  << shownPath(volumePath) << ".\n";
    return kExitSuccess;
}

}  // namespace

int runIndexCommand(const QStringList& arguments, Console& console) {
    QCommandLineParser parser;
    const QCommandLineOption protectedOption(QStringList{u"p"_qs, u"protected"_qs});
    const QCommandLineOption overwriteOption(QStringList{u"f"_qs, u"overwrite"_qs});
    parser.addOption(protectedOption);
    parser.addOption(overwriteOption);
    if (!parser.parse(QStringList{QStringLiteral("kob")} + arguments)) {
        return fail(console, parser.errorText());
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2) {
        return fail(console, QStringLiteral("\"index\" takes a drive and a title (quote a title "
                                            "that holds spaces); see \"kob --help\"."));
    }
    const std::optional<QChar> letter = driveLetterOf(positional[0]);
    if (!letter) {
        return fail(console, u"\"" + positional[0] +
                                 u"\" names no drive: give a letter (d), a letter and a colon "
                                 u"(d:) or a line of \"kob drives\".");
    }
    IndexRequest request;
    request.letter = *letter;
    request.title = positional[1];
    request.kind =
        parser.isSet(protectedOption) ? catalog::VolumeKind::Protected : catalog::VolumeKind::Open;
    request.overwrite = parser.isSet(overwriteOption);
    if (!catalog::isValidVolumeTitle(request.title)) {
        return fail(console, u"the title \"" + request.title +
                                 u"\" cannot name a volume: it must not be empty or hold "
                                 u"* \\ / : ? < > |, a double quote or a control character.");
    }
    return indexDrive(console, request);
}

}  // namespace kob::tools
