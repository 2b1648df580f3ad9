#pragma once
// The main window (Form2): the volume list with a tick per volume, the search
// over the ticked volumes, and the commands that open the other windows.
//
// Controls keep their design names as object names (List1, Text1, Command1,
// ...), design positions are in twips, and the handlers call the plain
// routines of this library (the search run, the layout arithmetic), so tests
// drive the real window offscreen.

#include <QElapsedTimer>
#include <QWidget>
#include <functional>

#include "browser/catalogue_search.h"
#include "browser/main_window_layout.h"
#include "browser/result_actions.h"
#include "catalog/settings.h"

class QAbstractScrollArea;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStandardItemModel;

namespace kob::platform {
class PictureBox;
class WindowFrame;
}  // namespace kob::platform

namespace kob::browser {

class ExtentListView;
class ResultListView;
class ResultListModel;
class ResultMenu;

class MainWindow final : public QWidget, private SearchWindow {
    Q_OBJECT
public:
    explicit MainWindow(kob::catalog::Settings& settings, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Loads the window: settings and size, the volume list with every volume
    // ticked, empty search text and results; shows it. Ends the program (see
    // setProgramEnder) when the settings file holds no password. Runs at
    // start-up and again whenever another window asks for a reload.
    void Form_Load();

    // Sets the horizontal extent of List1 or List2 from its widest item.
    void AddHorizontalScrollToLB(const QAbstractScrollArea& list);

    // What ends the program at once; tests replace it.
    void setProgramEnder(std::function<void()> ender) { endProgram_ = std::move(ender); }
    // The text of the password dialog's password field while that dialog is
    // open (empty otherwise): a reload lists protected volumes only when it
    // is the master password.
    void setPasswordFieldSource(std::function<QString()> source) {
        passwordField_ = std::move(source);
    }
    // What "Add Volume" and "View Protected" open; until set, those buttons stay disabled.
    void setAddVolumeAction(std::function<void()> action);
    void setViewProtectedAction(std::function<void()> action);

    // The outer size in twips, as the settings file stores it.
    kob::catalog::WindowSize outerSizeTwips() const;

    // The result list's context menu (Copy, Copy Path, Open, Save Results...).
    ResultMenu& resultMenu() { return *resultMenu_; }

    // Commands, as their buttons run them.
    void goDelving();
    void invertSelection();
    void requestStop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void runLayout();
    void keepMinimumSize();
    float layoutUnit() const;
    float measureTwips(const QString& text) const;

    // SearchWindow
    int volumeCount() const override;
    bool isVolumeTicked(int index) const override;
    QString volumeTitle(int index) const override;
    QString volumeFileName(int index) const override;
    int volumeListGeneration() const override { return listGeneration_; }
    QString searchText() const override;
    void setGoEnabled(bool enabled) override;
    void setGoVisible(bool visible) override;
    void setStopEnabled(bool enabled) override;
    void setStopVisible(bool visible) override;
    void setFoundLabel(const QString& text) override;
    void focusSearchText() override;
    void clearResults() override;
    void noteResultOrigins(const QString& volumeFile, const QString& title,
                           QStringView firstCharacters) override;
    void appendResults(const ResultLines& lines) override;
    int resultCount() const override;
    void updateResultExtent() override;
    void setOverallProgress(int maximum, int value) override;
    void setVolumeProgress(qint64 maximum, qint64 value) override;
    bool stopRequested() const override { return stopRequested_; }
    void clearStopRequest() override { stopRequested_ = false; }
    bool closing() const override { return closing_; }
    void serviceWindow() override;
    void searchEnded() override;
    void showMessage(const QString& text, const QString& title) override;
    void setLiveParts(bool painting);

    kob::catalog::Settings& settings_;
    platform::WindowFrame* frame_ = nullptr;  // a child: the outer size against the real frame
    std::function<void()> endProgram_;
    std::function<QString()> passwordField_;
    std::function<void()> addVolume_;
    std::function<void()> viewProtected_;

    // Children, owned by the window; their design names are their object
    // names (Image1, Label1, Label2, Label3, Text1, Command1, Command5,
    // Command3, Label4, Command4, Command2, List1, Label7, List2, Label6,
    // ProgressBar1, Label5, ProgressBar2), in this order.
    platform::PictureBox* bannerPicture_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* subtitleLabel_ = nullptr;
    QLabel* searchTextLabel_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QPushButton* goButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* addVolumeButton_ = nullptr;
    QLabel* volumeCountLabel_ = nullptr;
    QPushButton* invertSelectionButton_ = nullptr;
    QPushButton* viewProtectedButton_ = nullptr;
    ExtentListView* volumeList_ = nullptr;
    QLabel* foundLabel_ = nullptr;
    ResultListView* resultList_ = nullptr;
    QLabel* totalLabel_ = nullptr;
    QProgressBar* overallProgress_ = nullptr;
    QLabel* volumeLabel_ = nullptr;
    QProgressBar* volumeProgress_ = nullptr;
    QPushButton* widthDefiner_ = nullptr;

    QStandardItemModel* volumes_ = nullptr;
    ResultListModel* results_ = nullptr;
    ResultOrigins origins_;  // where each line of results_ came from
    ResultMenu* resultMenu_ = nullptr;
    QStringList fileList_;  // the volume files, in the order of List1
    float widestVolume_ = 0;

    QElapsedTimer lastPaint_;  // while a search runs
    bool stopRequested_ = false;
    bool closing_ = false;
    bool laying_ = false;
    int listGeneration_ = 0;
};

// What the search box does with a typed character: start the search (Enter,
// when the search may start), drop it, or let it in.
enum class SearchKeyAction { StartSearch, Discard, Insert };
SearchKeyAction searchKeyAction(QChar typed, bool searchEnabled);

}  // namespace kob::browser
