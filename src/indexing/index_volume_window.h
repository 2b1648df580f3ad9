#pragma once
// The Index Volume window (form "Ferret"): the user picks a drive, "Begin"
// has the hosted Ferret control walk all of it, a timer shows the folder
// being walked, "Stop" abandons the walk, and a pass that found files goes on
// into the save sequence (save dialog, overwrite question, volume writing).
//
// The window holds the controls; what they do is the indexing run's
// (indexing_run.h), which reaches the control (Ferret1) through the drive
// walk (drive_walk.h).
//
// Closing the window while the handler runs stops the walk first; the
// handler then ends without touching the window. A volume whose title the
// user has confirmed is still written when the window is closed while its
// text is being built. "Begin" is disabled while the save sequence runs and
// while there is no drive to choose.
//
// The window has no default and no cancel button: Enter and Escape do
// nothing by themselves; Enter clicks the button that has the focus. Its
// message boxes are shown over it.
//
// Controls keep their design names as object names (Combo1, CmdSearch,
// lblpath, List1, Label4, ProgressBar1, lblTotalFiles, ...).

#include <QTimer>
#include <cstdint>
#include <memory>

#include "indexing/drive_walk.h"
#include "indexing/indexing_run.h"
#include "platform/com/outcome.h"
#include "platform/ui/dialog_without_default.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QStringListModel;

namespace kob::indexing {

class IndexVolumeWindow final : public platform::DialogWithoutDefault, private IndexWindow {
    Q_OBJECT
public:
    // Creates the window with its control and runs its load routine. When
    // the control cannot be created there is no window, and the failure
    // names the cause and how to put it right.
    [[nodiscard]] static Reading<std::unique_ptr<IndexVolumeWindow>> create(QWidget* owner);
    ~IndexVolumeWindow() override;
    IndexVolumeWindow(const IndexVolumeWindow&) = delete;
    IndexVolumeWindow& operator=(const IndexVolumeWindow&) = delete;

    // The window's routines and handlers, as a user's actions run them.
    void Form_Load() { run_.load(); }
    void driveBoxClicked() { run_.driveChosen(); }
    void beginOrStop() { run_.beginOrStop(); }
    void ReSet() { run_.reset(); }
    void MakeDirShorter(const QString& folderPath);

    // The entries of List1, in order.
    QStringList listEntries() const;
    std::int16_t haltAnswer() const { return run_.haltAnswer(); }
    std::int16_t haltToggle() const { return run_.haltToggle(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    IndexVolumeWindow(QWidget* owner, std::unique_ptr<DriveWalk> walk);
    void createControls();

    // IndexWindow
    void setDriveEntries(const QStringList& entries) override;
    int driveCount() const override;
    void chooseDrive(int index) override;
    std::optional<QString> chosenDrive() const override;
    QString beginCaption() const override;
    void setBeginCaption(const QString& caption) override;
    void setBeginEnabled(bool enabled) override;
    QString namePattern() const override;
    QStringList entries() const override { return listEntries(); }
    int entryCount() const override;
    void showEntries(QStringList entries) override;
    void clearEntries() override;
    void setTotalFiles(const QString& text) override;
    void setFileCountCaption(const QString& text) override;
    void showWalkedFolder(const QString& folder) override { MakeDirShorter(folder); }
    void showListCaption(const QString& caption) override;
    void startFolderTimer() override { folderTimer_.start(); }
    void stopFolderTimer() override { folderTimer_.stop(); }
    void startClearTimer() override { clearTimer_.start(); }
    void stopClearTimer() override { clearTimer_.stop(); }
    void setProgressMaximum(int maximum) override;
    void setProgress(int value) override;
    void askVolumeTitle() override;
    void serviceWindow() override;
    void unload() override;
    int showMessage(const QString& text, const QString& title, platform::MessageBoxIcon icon,
                    platform::MessageBoxButtons buttons) override;

    std::unique_ptr<DriveWalk> walk_;
    IndexingRun run_;

    QTimer folderTimer_;  // Timer1
    QTimer clearTimer_;   // Timer2
    // Children, owned by the window.
    QComboBox* driveBox_ = nullptr;
    QLineEdit* patternField_ = nullptr;
    QPushButton* beginButton_ = nullptr;
    QLineEdit* fittedFolderField_ = nullptr;
    QLabel* folderLabel_ = nullptr;
    QListView* fileList_ = nullptr;
    QStringListModel* fileListModel_ = nullptr;
    QLabel* fileCountLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* totalFilesLabel_ = nullptr;
};

// Opens a new Index Volume window over `owner`, modally, and discards it
// once closed. When its control cannot be created, says why and how to put
// it right instead, and opens nothing.
void showIndexVolumeWindow(QWidget& owner);

}  // namespace kob::indexing
