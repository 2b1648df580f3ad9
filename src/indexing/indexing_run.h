#pragma once
// The Index Volume window's one way through an index, without widgets: its
// load routine, the drive box's click, ReSet, the Begin/Stop handler with its
// passes over the drive, the two timers, and the save sequence (save dialog,
// overwrite question, volume writing; see docs/volume-format.md). It works on
// the window through IndexWindow and on the control through DriveWalk.
//
// Everything runs on the user-interface thread. The walk yields to the event
// loop once per folder, and there the timers tick and a click on Stop runs
// the Begin/Stop handler a second time, nested inside the running one; the
// pair haltAnswer/haltToggle is how the outer run learns it was stopped. It is
// form-level state: the run is created and destroyed with its window.
//
// A failed step of ReSet is told ("Could not change to drive. ...") and the
// rest still run; a failed walk or write is told as "Error writing volume
// file." and the handler ends with the window open.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "indexing/drive_walk.h"
#include "platform/message_box.h"

namespace kob::indexing {

// The parts of the Index Volume window the run works on.
class IndexWindow {
public:
    virtual ~IndexWindow() = default;

    // The drive box. Filling and choosing do not run the click handler.
    virtual void setDriveEntries(const QStringList& entries) = 0;
    virtual int driveCount() const = 0;
    virtual void chooseDrive(int index) = 0;
    // The chosen entry's text; nothing when no entry is chosen.
    virtual std::optional<QString> chosenDrive() const = 0;

    // The Begin/Stop button.
    virtual QString beginCaption() const = 0;
    virtual void setBeginCaption(const QString& caption) = 0;
    virtual void setBeginEnabled(bool enabled) = 0;

    // The pattern the walk lists files by (a hidden field holding "*.*").
    virtual QString namePattern() const = 0;

    // The file list.
    virtual QStringList entries() const = 0;
    virtual int entryCount() const = 0;
    virtual void showEntries(QStringList entries) = 0;
    virtual void clearEntries() = 0;

    // The hidden total (lblTotalFiles) and the count below the list.
    virtual void setTotalFiles(const QString& text) = 0;
    virtual void setFileCountCaption(const QString& text) = 0;
    // The folder label: the folder being walked, fitted to its width, or the
    // list's caption.
    virtual void showWalkedFolder(const QString& folder) = 0;
    virtual void showListCaption(const QString& caption) = 0;

    // The folder timer shows the walk's folder; the clear timer empties the
    // list once after a Stop.
    virtual void startFolderTimer() = 0;
    virtual void stopFolderTimer() = 0;
    virtual void startClearTimer() = 0;
    virtual void stopClearTimer() = 0;

    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgress(int value) = 0;

    // Runs the save dialog modally; its answer is the pending volume
    // (pending_volume.h).
    virtual void askVolumeTitle() = 0;
    // Lets pending window events run once (a Stop click, the timers, a close).
    virtual void serviceWindow() = 0;
    // Closes the window (its work done or cancelled).
    virtual void unload() = 0;
    // Shows a message box over the window, which gets the focus back when it
    // closes; returns the box's answer. Unless overridden, a box of no window.
    virtual int showMessage(const QString& text, const QString& title,
                            platform::MessageBoxIcon icon, platform::MessageBoxButtons buttons);
};

inline constexpr auto kBeginCaption = u"Begin";
inline constexpr auto kStopCaption = u"&Stop";
inline constexpr auto kFileListCaption = u"File List:";

class IndexingRun {
public:
    IndexingRun(IndexWindow& window, DriveWalk& walk) : window_(window), walk_(walk) {}
    IndexingRun(const IndexingRun&) = delete;
    IndexingRun& operator=(const IndexingRun&) = delete;

    // The load routine: fills the drive box and chooses its second entry (the
    // only one when there is one), testing that the drive is ready.
    void load();
    // The user chose a drive: a drive that is not ready is told and the box
    // filled again.
    void driveChosen();
    // Forgets any walk and puts the control at the root of the chosen drive.
    void reset();
    // The Begin/Stop button.
    void beginOrStop();
    void folderTimerTick();
    void clearTimerTick();
    // The window is being closed: a running handler stops its walk and ends
    // without touching the window again.
    void windowClosing();

    std::int16_t haltAnswer() const { return haltAnswer_; }
    std::int16_t haltToggle() const { return haltToggle_; }

private:
    // One pass over the drive; false when the handler must end (a failure,
    // told, or the window closed).
    bool runPass();
    void runStop();
    void runSaveSequence();
    QByteArray buildVolumeText(const QStringList& entries);
    // Tells a failure of the Begin/Stop handler ("Error writing volume file.").
    void handlerFailed();
    int tell(const QString& text, const QString& title,
             platform::MessageBoxIcon icon = platform::MessageBoxIcon::Information,
             platform::MessageBoxButtons buttons = platform::MessageBoxButtons::Ok) {
        return window_.showMessage(text, title, icon, buttons);
    }

    IndexWindow& window_;
    DriveWalk& walk_;
    // Form-level state of the Begin/Stop handler.
    std::int16_t haltAnswer_ = 0;
    std::int16_t haltToggle_ = 0;
    int handlerRuns_ = 0;   // runs of the Begin/Stop handler under way
    bool closing_ = false;  // closed while the handler ran
};

}  // namespace kob::indexing
