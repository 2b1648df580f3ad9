/*
 * Builds the volume commands on the catalogue: each one lists the volume files (the protected ones
 * only when withPassword is set), keeps those whose display title matches ignoring case and, if
 * asked, those of one kind, then prints or acts on them. runInfo prints every match, while rename
 * and remove go through oneVolumeFile, which insists on exactly one match and reports its own
 * errors. MediumLocator supplies each file's recorded details and its connected drive. When
 * details are missing, entryCount counts the file's lines instead. Text taken from file names or
 * details goes through oneLine before it is printed.
 */
#include "tools/volume_commands.h"

#include <QDateTime>
#include <algorithm>
#include <ostream>

#include "catalog/connected_medium.h"
#include "catalog/volume_details.h"
#include "catalog/volume_management.h"
#include "platform/text_compare.h"
#include "tools/command_support.h"
#include "tools/kob_command.h"

namespace kob::tools {
namespace {

namespace catalog = kob::catalog;
namespace platform = kob::platform;

// Lets QString values go straight into the std::ostream chains below, converted with toStdString
// (UTF-8).
std::ostream& operator<<(std::ostream& stream, const QString& text) {
    return stream << text.toStdString();
}

// A value on one line of output: control characters (a label may hold any,
// and so may the name of a volume file someone else put in the catalogue
// folder) would break the line or its columns, or drive the terminal.
QString oneLine(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        // Code units below 32 (C0 controls, including tab and newline) and 127 to 159 (DEL and the
        // C1 controls) become "?". For example, a label "a\tb" prints as "a?b", so it cannot add a
        // column to the tab-separated rows of runVolumesLong.
        if (c.unicode() < 32 || (c.unicode() >= 127 && c.unicode() <= 159)) {
            c = u'?';
        }
    }
    return out;
}

// An empty value prints as "-", so that a column or field never vanishes from the output.
QString orDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("-") : oneLine(text);
}

QString kindName(catalog::VolumeKind kind) {
    return kind == catalog::VolumeKind::Protected ? QStringLiteral("protected")
                                                  : QStringLiteral("open");
}

// An invalid date, meaning none was recorded, prints as "-". A valid one is converted to UTC
// first, so output does not depend on the local time zone.
QString dateText(const QDateTime& when) {
    return when.isValid() ? when.toUTC().toString(Qt::ISODate) : QStringLiteral("-");
}

// The listed volume files of a title (ignoring case), narrowed to a kind
// when one is asked for.
QStringList filesOfTitle(const QStringList& listed, const QString& title,
                         const std::optional<catalog::VolumeKind>& kind) {
    QStringList found;
    for (const QString& file : listed) {
        // The match uses the display title, so "Photos" finds a volume titled "photos". With no
        // kind given, an open and a protected volume of that title both match.
        if (platform::equalIgnoringCase(catalog::displayTitle(file), title) &&
            (!kind || catalog::kindOfVolumeFile(file) == *kind)) {
            found << file;
        }
    }
    return found;
}

QString notListed(const QString& title, const VolumeChoice& choice) {
    // Example: with kind Protected and withPassword false, this gives: the catalogue lists no
    // protected volume "X"; "kob volumes" lists them (the protected ones with --password-stdin).
    return u"the catalogue lists no " + (choice.kind ? kindName(*choice.kind) + u' ' : QString()) +
           u"volume \"" + title + u"\"; \"kob volumes\" lists them" +
           (choice.withPassword ? QString()
                                : QStringLiteral(" (the protected ones with "
                                                 "--password-stdin)")) +
           u'.';
}

// The one volume file a rename or remove acts on. Nothing after an error,
// which is told.
std::optional<QString> oneVolumeFile(Console& console, const QString& title,
                                     const VolumeChoice& choice) {
    const std::optional<QStringList> listed = listedVolumeFiles(console, choice.withPassword);
    // A failed listing returns nothing here, without adding a message of its own.
    if (!listed) {
        return std::nullopt;
    }
    const QStringList files = filesOfTitle(*listed, title, choice.kind);
    if (files.isEmpty()) {
        reportError(console, notListed(title, choice));
        return std::nullopt;
    }
    // When more than one file matches, the command refuses rather than pick one. The user must
    // narrow the match with --open or --protected.
    if (files.size() > 1) {
        reportError(console, u"\"" + title +
                                 u"\" names an open and a protected volume; add --open or "
                                 u"--protected to say which.");
        return std::nullopt;
    }
    return files.first();
}

// How many entries a volume holds: what its details say, else its lines.
qint64 entryCount(const QString& fileName, const std::optional<catalog::VolumeDetails>& details) {
    // The count recorded in the details is preferred over reading the volume file.
    if (details) {
        return details->entryCount;
    }
    catalog::VolumeBytes volume;
    // A true result from open means failure here. The -1 it yields is shown as "-" by
    // runVolumesLong.
    if (volume.open(fileName)) {
        return -1;
    }
    const QByteArrayView bytes = volume.bytes();
    // Counts newline bytes. For example, "a\nb" has one newline, and the unterminated last line
    // brings the count to 2.
    qint64 lines = std::count(bytes.begin(), bytes.end(), '\n');
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) {
        ++lines;  // a last line without its end, in a volume made by hand
    }
    return lines;
}

QString reasonOf(const std::error_code& error) {
    return QString::fromStdString(error.message());
}

}  // namespace

int runVolumesLong(Console& console, bool withPassword) {
    const std::optional<QStringList> files = listedVolumeFiles(console, withPassword);
    if (!files) {
        return kExitError;
    }
    // One locator serves every file of the listing.
    catalog::MediumLocator locator;
    for (const QString& file : *files) {
        const std::optional<catalog::VolumeDetails>& details = locator.details(file);
        const qint64 entries = entryCount(file, details);
        // Connection is only looked up when details exist. A volume without details is "unknown"
        // rather than "not connected".
        const QString connected = !details                       ? QStringLiteral("unknown")
                                  : locator.connectedDrive(file) ? QStringLiteral("connected")
                                                                 : QStringLiteral("not connected");
        console.out() << oneLine(catalog::displayTitle(file)) << '\t'
                      << kindName(catalog::kindOfVolumeFile(file)) << '\t'
                      << (entries < 0 ? QStringLiteral("-") : QString::number(entries)) << '\t'
                      << (details ? orDash(details->label) : QStringLiteral("-")) << '\t'
                      << (details ? dateText(details->indexedAt) : QStringLiteral("-")) << '\t'
                      << connected << '\n';
    }
    return kExitSuccess;
}

int runInfo(Console& console, const QString& title, const VolumeChoice& choice) {
    const std::optional<QStringList> listed = listedVolumeFiles(console, choice.withPassword);
    if (!listed) {
        return kExitError;
    }
    const QStringList files = filesOfTitle(*listed, title, choice.kind);
    if (files.isEmpty()) {
        return reportError(console, notListed(title, choice));
    }
    catalog::MediumLocator locator;
    // Separates the blocks of several matching volumes with a blank line, never putting one before
    // the first block.
    bool first = true;
    for (const QString& file : files) {
        if (!first) {
            console.out() << '\n';
        }
        first = false;
        const std::optional<catalog::VolumeDetails>& details = locator.details(file);
        // A size that cannot be read prints as "-".
        const auto size = catalog::volumeFileSize(file);
        std::ostream& out = console.out();
        out << "Title: " << oneLine(catalog::displayTitle(file)) << '\n'
            << "Kind: " << kindName(catalog::kindOfVolumeFile(file)) << '\n'
            << "File: " << shownPath(QString(catalog::catalogueFolder() + u'\\' + file)) << '\n'
            << "Size: " << (size ? QString::number(*size) + u" bytes" : QStringLiteral("-"))
            << '\n';
        // Without details, only the line count and an explanation follow, and the remaining fields
        // are skipped.
        if (!details) {
            out << "Entries: " << entryCount(file, details) << '\n'
                << "Details: none (indexed before details were kept, made by hand, or its "
                   "details file is damaged); index the drive again to record them\n";
            continue;
        }
        // Formats the optional byte counts of the details, with "-" where one is missing.
        const auto bytes = [](const std::optional<std::uint64_t>& count) {
            return count ? QString::number(*count) + u" bytes" : QStringLiteral("-");
        };
        const std::optional<platform::Drive> drive = locator.connectedDrive(file);
        out << "Entries: " << details->entryCount << '\n'
            << "Label: " << orDash(details->label) << '\n'
            << "UUID: " << orDash(details->uuid) << '\n'
            << "Filesystem: " << orDash(details->fsType) << '\n'
            << "Mount point: " << orDash(details->mountPoint) << '\n'
            << "Drive: "
            << (details->driveLetter.isNull() ? QStringLiteral("-")
                                              : QString(details->driveLetter) + u':')
            << '\n'
            << "Total space: " << bytes(details->totalBytes) << '\n'
            << "Free space: " << bytes(details->freeBytes) << '\n'
            << "Indexed: " << dateText(details->indexedAt) << '\n'
            << "Program version: " << orDash(details->programVersion) << '\n'
            << "Connected: "
            << (drive ? u"yes, as " + QString(drive->letter) + u": at " +
                            oneLine(QString::fromUtf8(drive->root))
                      : QStringLiteral("no"))
            << '\n';
    }
    return kExitSuccess;
}

int runRename(Console& console, const QString& oldTitle, const QString& newTitle,
              const VolumeChoice& choice) {
    // The new title is checked before the catalogue is listed, so an unusable title fails at once.
    if (!catalog::isValidVolumeTitle(newTitle)) {
        return reportError(console, u"the title \"" + oneLine(newTitle) +
                                        u"\" cannot name a volume: it must not be empty or hold "
                                        u"* \\ / : ? < > |, a double quote or a control "
                                        u"character.");
    }
    const std::optional<QString> file = oneVolumeFile(console, oldTitle, choice);
    if (!file) {
        return kExitError;
    }
    // The kind is taken from the old file name before renaming; *file still holds the old name
    // afterwards, which is why the success message can show the old title.
    const catalog::VolumeKind kind = catalog::kindOfVolumeFile(*file);
    if (const std::error_code error = catalog::renameVolume(*file, newTitle)) {
        // A name clash gets its own message. The article follows the kind: "an open" but "a
        // protected".
        if (error == std::errc::file_exists) {
            return reportError(console, (kind == catalog::VolumeKind::Open ? u"an " : u"a ") +
                                            kindName(kind) + u" volume titled \"" + newTitle +
                                            u"\" exists already; nothing was changed.");
        }
        // Any other failure reports the system's message for the error code.
        return reportError(console, u"cannot rename \"" + oneLine(catalog::displayTitle(*file)) +
                                        u"\": " + reasonOf(error) + u"; nothing was changed.");
    }
    console.out() << "Renamed the " << kindName(kind) << " volume \""
                  << oneLine(catalog::displayTitle(*file)) << "\" to \"" << newTitle << "\".\n";
    return kExitSuccess;
}

int runRemove(Console& console, const QString& title, const VolumeChoice& choice, bool assumeYes) {
    const std::optional<QString> file = oneVolumeFile(console, title, choice);
    if (!file) {
        return kExitError;
    }
    const QString shownTitle = oneLine(catalog::displayTitle(*file));
    const catalog::VolumeKind kind = catalog::kindOfVolumeFile(*file);
    // Without --yes the user is asked, but only on a terminal. Piped input is refused rather than
    // read as an answer.
    if (!assumeYes) {
        if (!console.inputIsTerminal()) {
            return reportError(console, u"not removing \"" + shownTitle +
                                            u"\" without a question: standard input is not a "
                                            u"terminal; add --yes to remove it.");
        }
        console.err() << "Remove the " << kindName(kind) << " volume \"" << shownTitle
                      << "\" and its details? [y/N] " << std::flush;
        const std::optional<QString> answer = console.readLine();
        // End of input gives an empty answer, which counts as no. Example: " YES " trims and
        // lowercases to "yes" and is accepted.
        const QString word = answer.value_or(QString()).trimmed().toLower();
        if (word != u"y" && word != u"yes") {
            console.err() << "Nothing was removed.\n";
            // Declining is reported as an error exit, so scripts can tell that nothing was
            // removed.
            return kExitError;
        }
    }
    // The file was resolved before the question was asked, so the removal acts on exactly the
    // volume that was named in it.
    if (const std::error_code error = catalog::removeVolume(*file)) {
        return reportError(console, u"cannot remove \"" + shownTitle + u"\": " + reasonOf(error) +
                                        u"; nothing was removed.");
    }
    console.out() << "Removed the " << kindName(kind) << " volume \"" << shownTitle << "\".\n";
    return kExitSuccess;
}

}  // namespace kob::tools
