#pragma once
// The walk of a drive through the Ferret control, without widgets: the one
// way the program reaches the control's drive list, drive, walk and entries.
// The Index Volume window (through IndexingRun) and the kob tool's "drives"
// and "index" use it alike; neither names a dispatch identifier.
//
// A walk yields to the event loop once per folder it enters
// (platform/event_loop.h); there a caller may read folderBeingWalked() and
// call stop(), which ends the walk at the next folder.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "indexing/ferret_client.h"
#include "platform/com/outcome.h"

namespace kob::indexing {

class DriveWalk {
public:
    // The control as the Index Volume window holds it: created from its
    // registration with the properties of the window's stored description.
    // A failure's message names the cause and how to put it right.
    [[nodiscard]] static Reading<std::unique_ptr<DriveWalk>> forIndexWindow();
    // The control with its default properties.
    [[nodiscard]] static Reading<std::unique_ptr<DriveWalk>> withDefaults();

    // The drive list's entries ("c:", "d: [LABEL]"), in order.
    Reading<QStringList> driveEntries();

    // Selecting a drive is three steps, each of which may fail on its own:
    // forget any walk; choose the drive of a drive-list entry; start at that
    // drive's root folder. A caller either tells a failed step and goes on
    // (the window) or stops at the first (kob).
    [[nodiscard]] com::Outcome forgetWalk();
    [[nodiscard]] com::Outcome chooseDrive(const QString& driveEntry);
    // The drive the control is on, as it reads it back (choosing a drive it
    // cannot change to reports no failure: it stays where it was).
    Reading<QString> chosenDrive();
    // Starts the next walk at the root folder of `drive` (a drive entry).
    [[nodiscard]] com::Outcome startAtRootOf(const QString& drive);

    // Walks from the start folder, listing the files whose names match
    // `pattern`; returns once the walk has ended or was stopped.
    [[nodiscard]] com::Outcome walk(const QString& pattern);
    // The files the last walk listed, as full paths.
    Reading<QStringList> entries();
    // The same, each handed to `take` as it is read (the count, then each
    // entry by index, in order) and not kept here; the count handed.
    Reading<std::int32_t> readEntries(const std::function<void(const QString&)>& take);
    // Whether a walk is under way, and the folder it is in.
    bool walking();
    std::optional<QString> folderBeingWalked();
    // How many files the walk under way (or the last one) has listed so far.
    std::optional<int> entryCountSoFar();
    // Ends a walk under way at the next folder it enters; forgets a finished
    // walk's entries.
    [[nodiscard]] com::Outcome stop() { return forgetWalk(); }

private:
    explicit DriveWalk(std::unique_ptr<FerretClient> ferret) : ferret_(std::move(ferret)) {}
    std::unique_ptr<FerretClient> ferret_;
};

// kob's way through an index: the whole drive of `letter` walked with
// "*.*", stopping at the first failure.
struct WholeDriveWalk {
    enum class Status {
        Walked,       // volumeText holds the files found (maybe none)
        NotReady,     // the drive is unknown, not ready, or the control stayed elsewhere
        Failed,       // a step of the control failed: outcome says which
        WalkReported  // the walk told of a problem (a message box) while it ran
    };
    Status status = Status::Walked;
    com::Outcome outcome;
    // The files found, as a volume's text (catalog::appendVolumeLine), built
    // while they are read from the control: the entries are never held as
    // strings of their own.
    QByteArray volumeText;
    std::int32_t entryCount = 0;
};

// What the caller watches while the walk runs: folderEntered is called at
// every folder the walk enters (may be empty); problemsReported counts the
// problems told so far (message boxes shown), read before and after the walk.
struct WalkWatch {
    std::function<void()> folderEntered;
    std::function<int()> problemsReported;
};

[[nodiscard]] WholeDriveWalk walkWholeDrive(DriveWalk& walk, QChar letter, const WalkWatch& watch);

}  // namespace kob::indexing
