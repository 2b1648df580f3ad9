#pragma once
// The Index Volume window (form "Ferret"): the user picks a drive, "Begin"
// has the hosted Ferret control walk all of it, a timer shows the folder
// being walked, "Stop" abandons the walk, and a pass that found files goes on
// into the save sequence (save dialog, overwrite question, volume writing).
//
// Everything runs on the user-interface thread. The walk yields to the event
// loop once per folder, and there the timers tick and a click on Stop runs
// the Begin/Stop handler a second time, nested inside the running one; the
// pair HaltAnswer/HaltToggle is how the outer run learns it was stopped.
//
// The control (Ferret1) is created from its registration with the
// properties the window's stored description holds, and reached only
// through Invoke by dispatch identifier.
//
// Closing the window while the handler runs stops the walk first; the
// handler then ends without touching the window. A volume whose title the
// user has confirmed is still written when the window is closed while its
// text is being built. "Begin" is disabled while the save sequence runs and
// while there is no drive to choose.
//
// Controls keep their design names as object names (Combo1, CmdSearch,
// lblpath, List1, Label4, ProgressBar1, lblTotalFiles, ...).

#include <QDialog>
#include <QTimer>
#include <cstdint>
#include <memory>

#include "indexing/ferret_client.h"
#include "platform/com/outcome.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QStringListModel;

namespace kob::indexing {

class IndexVolumeWindow final : public QDialog {
    Q_OBJECT
public:
    // Creates the window with its control and runs its load routine. When
    // the control cannot be created there is no window, and the failure
    // names the cause and how to put it right.
    static com::Outcome create(QWidget* owner, std::unique_ptr<IndexVolumeWindow>& out);
    ~IndexVolumeWindow() override;
    IndexVolumeWindow(const IndexVolumeWindow&) = delete;
    IndexVolumeWindow& operator=(const IndexVolumeWindow&) = delete;

    // The window's routines and handlers, as a user's actions run them.
    void Form_Load();
    void driveBoxClicked();
    void beginOrStop();
    void ReSet();
    void MakeDirShorter(const QString& folderPath);

    // The entries of List1, in order.
    QStringList listEntries() const;
    std::int16_t haltAnswer() const { return HaltAnswer; }
    std::int16_t haltToggle() const { return HaltToggle; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    IndexVolumeWindow(QWidget* owner, std::unique_ptr<FerretClient> ferret);
    void createControls();
    void timer1Tick();
    void timer2Tick();
    // One pass over the drive; false when the handler must end (a failure,
    // told, or the window closed).
    bool runPass();
    void runStop();
    void runSaveSequence();
    QByteArray buildVolumeText(const QStringList& entries);
    void setListEntries(QStringList entries);
    void clearList();
    // Tells a failure of the Begin/Stop handler ("Error writing volume file.").
    void handlerFailed();
    void unload();

    std::unique_ptr<FerretClient> ferret_;
    // Form-level state of the Begin/Stop handler.
    std::int16_t HaltAnswer = 0;
    std::int16_t HaltToggle = 0;
    int handlerRuns_ = 0;   // runs of the Begin/Stop handler under way
    bool closing_ = false;  // closed while the handler ran

    QTimer timer1_;
    QTimer timer2_;
    // Children, owned by the window.
    QComboBox* combo1_ = nullptr;
    QLineEdit* txtSearch_ = nullptr;
    QPushButton* cmdSearch_ = nullptr;
    QLineEdit* txtshortpath_ = nullptr;
    QLabel* lblpath_ = nullptr;
    QListView* list1_ = nullptr;
    QStringListModel* list1Model_ = nullptr;
    QLabel* label4_ = nullptr;
    QProgressBar* progressBar1_ = nullptr;
    QLabel* lblTotalFiles_ = nullptr;
};

// Opens a new Index Volume window over `owner`, modally, and discards it
// once closed. When its control cannot be created, says why and how to put
// it right instead, and opens nothing.
void showIndexVolumeWindow(QWidget& owner);

}  // namespace kob::indexing
