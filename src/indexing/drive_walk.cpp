/*
 * Walks one whole drive by driving a Ferret control through its dispatch members and gathers every
 * path it finds into volume text. A DriveWalk owns one FerretClient, made from the Index Volume
 * window's description or with no properties, and each of its methods is a single get, put or call
 * on that client. walkWholeDrive calls them in a fixed order: read the drive entries, match the
 * letter and check readiness, reset the control, choose the drive, read the choice back, set the
 * folder path to the drive's root, search "*.*", hand each list entry to the volume text, and
 * reset again. Any failing step ends the walk with its outcome and no text.
 */
#include "indexing/drive_walk.h"

#include <algorithm>

#include "catalog/volumes.h"
#include "finder/ferret_identity.h"
#include "indexing/drive_readiness.h"
#include "indexing/index_window_description.h"
#include "platform/event_loop.h"

namespace kob::indexing {
namespace {

namespace dispid = kob::finder::ferret::dispid;
using com::Variant;

// The outcome comes with a null walk.
Reading<std::unique_ptr<DriveWalk>> failedWith(com::Outcome outcome) {
    return {std::move(outcome), nullptr};
}

// The entries of a list property: its count, then each item by index.
Reading<QStringList> listOf(FerretClient& ferret, com::DISPID countMember, com::DISPID itemMember) {
    // The count is read once, and items 0 to count - 1 are then read by index. A failing item read
    // discards every item read so far.
    const Reading<Variant> count = ferret.get(countMember);
    if (count.failed()) {
        return {count.outcome, {}};
    }
    const std::int32_t total = numberOf(count.value);
    QStringList items;
    items.reserve(total);
    for (std::int32_t index = 0; index < total; ++index) {
        const Reading<Variant> item = ferret.get(itemMember, index);
        if (item.failed()) {
            return {item.outcome, {}};
        }
        items.append(textOf(item.value));
    }
    return {com::Outcome::success(), std::move(items)};
}

}  // namespace

Reading<std::unique_ptr<DriveWalk>> DriveWalk::forIndexWindow() {
    // The description's properties are passed by pointer; they live in ferret1, which outlasts the
    // create call.
    const Reading<com::ControlDescription> ferret1 = indexWindowFerret();
    if (ferret1.failed()) {
        return failedWith(ferret1.outcome);
    }
    Reading<std::unique_ptr<FerretClient>> created =
        FerretClient::create(ferret1.value.progId, &ferret1.value.properties);
    if (created.failed()) {
        return failedWith(std::move(created.outcome));
    }
    return {com::Outcome::success(),
            std::unique_ptr<DriveWalk>(new DriveWalk(std::move(created.value)))};
}

// With no properties the control keeps its own defaults.
Reading<std::unique_ptr<DriveWalk>> DriveWalk::withDefaults() {
    Reading<std::unique_ptr<FerretClient>> created =
        FerretClient::create(QString::fromUtf16(finder::ferret::kProgId), nullptr);
    if (created.failed()) {
        return failedWith(std::move(created.outcome));
    }
    return {com::Outcome::success(),
            std::unique_ptr<DriveWalk>(new DriveWalk(std::move(created.value)))};
}

Reading<QStringList> DriveWalk::driveEntries() {
    return listOf(*ferret_, dispid::kDriveListCount, dispid::kDriveList);
}

// Only the call's outcome is kept; any value it returns is dropped.
com::Outcome DriveWalk::forgetWalk() {
    return ferret_->call(dispid::kResetSearch).outcome;
}

com::Outcome DriveWalk::chooseDrive(const QString& driveEntry) {
    return ferret_->put(dispid::kDrive, Variant::fromString(driveEntry));
}

Reading<QString> DriveWalk::chosenDrive() {
    const Reading<Variant> drive = ferret_->get(dispid::kDrive);
    return {drive.outcome, textOf(drive.value)};
}

// The entry is passed as chosen (for example "d: [DATA]"), and the call's result is put into
// FolderPath as it came.
com::Outcome DriveWalk::startAtRootOf(const QString& drive) {
    const Reading<Variant> root =
        ferret_->call(dispid::kDriveLatterOnly, {Variant::fromString(drive)});
    if (root.failed()) {
        return root.outcome;
    }
    return ferret_->put(dispid::kFolderPath, root.value);
}

com::Outcome DriveWalk::walk(const QString& pattern) {
    return ferret_->call(dispid::kSearch, {Variant::fromString(pattern)}).outcome;
}

Reading<QStringList> DriveWalk::entries() {
    return listOf(*ferret_, dispid::kListCount, dispid::kList);
}

// Like entries(), but each path goes to take as soon as it is read, so no list is held. If an item
// read fails, take has already seen the earlier items, and the count returned is 0.
Reading<std::int32_t> DriveWalk::readEntries(const std::function<void(const QString&)>& take) {
    const Reading<Variant> count = ferret_->get(dispid::kListCount);
    if (count.failed()) {
        return {count.outcome, 0};
    }
    const std::int32_t total = numberOf(count.value);
    for (std::int32_t index = 0; index < total; ++index) {
        const Reading<Variant> item = ferret_->get(dispid::kList, index);
        if (item.failed()) {
            return {item.outcome, 0};
        }
        take(textOf(item.value));
    }
    return {com::Outcome::success(), total};
}

// A failing read counts as not walking.
bool DriveWalk::walking() {
    const Reading<Variant> flag = ferret_->get(dispid::kSearchFlag);
    return flag.succeeded() && numberOf(flag.value) != 0;
}

std::optional<QString> DriveWalk::folderBeingWalked() {
    const Reading<Variant> folder = ferret_->get(dispid::kSearchingInDir);
    if (folder.failed()) {
        return std::nullopt;
    }
    return textOf(folder.value);
}

// nullopt tells a failed read apart from an empty list.
std::optional<int> DriveWalk::entryCountSoFar() {
    const Reading<Variant> count = ferret_->get(dispid::kListCount);
    if (count.failed()) {
        return std::nullopt;
    }
    return numberOf(count.value);
}

WholeDriveWalk walkWholeDrive(DriveWalk& walk, QChar letter, const WalkWatch& watch) {
    using Status = WholeDriveWalk::Status;
    const auto failed = [](Status status, com::Outcome outcome = {}) {
        return WholeDriveWalk{status, std::move(outcome), {}, 0};
    };
    const Reading<QStringList> drives = walk.driveEntries();
    if (drives.failed()) {
        return failed(Status::Failed, drives.outcome);
    }
    // The letter is matched case-insensitively against the first character of each entry, and the
    // first match wins: 'D' finds "d: [DATA]".
    const QChar wanted = letter.toLower();
    const auto entry = std::find_if(
        drives.value.begin(), drives.value.end(),
        [&](const QString& text) { return !text.isEmpty() && text[0].toLower() == wanted; });
    // A missing entry or a drive that is not ready gives NotReady with an empty outcome.
    if (entry == drives.value.end() || !driveIsReady(*entry)) {
        return failed(Status::NotReady);
    }
    // Resets before choosing, so entries from an earlier walk are not read back with this one.
    if (com::Outcome step = walk.forgetWalk(); step.failed()) {
        return failed(Status::Failed, std::move(step));
    }
    if (com::Outcome step = walk.chooseDrive(*entry); step.failed()) {
        return failed(Status::Failed, std::move(step));
    }
    const Reading<QString> chosen = walk.chosenDrive();
    if (chosen.failed()) {
        return failed(Status::Failed, chosen.outcome);
    }
    // When the control did not take the entry (the read-back is empty or starts with another
    // letter), the result is NotReady, not Failed.
    if (chosen.value.isEmpty() || chosen.value[0].toLower() != wanted) {
        return failed(Status::NotReady);
    }
    if (com::Outcome step = walk.startAtRootOf(chosen.value); step.failed()) {
        return failed(Status::Failed, std::move(step));
    }

    // Snapshot of the problem count, compared after the search; any increase gives WalkReported
    // even when the search call succeeded.
    const int problemsBefore = watch.problemsReported ? watch.problemsReported() : 0;
    com::Outcome walked;
    {
        // folderEntered is the yield hook only while the search call runs. Without one an empty
        // function is installed, so a hook is always in place.
        const platform::ScopedYieldHook folders(watch.folderEntered ? watch.folderEntered
                                                                    : std::function<void()>([] {}));
        walked = walk.walk(QStringLiteral("*.*"));
    }
    if (walked.failed()) {
        return failed(Status::Failed, std::move(walked));
    }
    if (watch.problemsReported && watch.problemsReported() > problemsBefore) {
        return failed(Status::WalkReported);
    }
    QByteArray volumeText;
    // Each path is appended to volumeText in list order, one call per entry.
    const Reading<std::int32_t> found = walk.readEntries(
        [&volumeText](const QString& path) { catalog::appendVolumeLine(volumeText, path); });
    if (found.failed()) {
        return failed(Status::Failed, found.outcome);
    }
    // Forgetting the walk frees the control's list before the text is written.
    if (com::Outcome step = walk.forgetWalk(); step.failed()) {
        return failed(Status::Failed, std::move(step));
    }
    // The count is the ListCount read before the entries, which is also how many paths went into
    // volumeText.
    return {Status::Walked, com::Outcome::success(), std::move(volumeText), found.value};
}

}  // namespace kob::indexing
