#pragma once
// The result list's context menu: Copy (also Ctrl+C), Copy Path, Open, Open
// Containing Folder and Save Results... It opens on a right click, the Menu
// key or Shift+F10. What each action does is decided in result_actions.h;
// this class shows the menu, the messages and the save dialog, and hands
// files to the desktop's handler (QDesktopServices).

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace kob::browser {

class ResultListModel;
class ResultListView;
class ResultOrigins;

class ResultMenu final : public QObject {
    Q_OBJECT
public:
    // The list, its lines and their origins must outlive the menu.
    ResultMenu(QWidget* window, ResultListView& list, const ResultListModel& lines,
               const ResultOrigins& origins);
    ~ResultMenu() override;

    QMenu& menu() { return *menu_; }

    // The actions, as the menu runs them.
    void copyLines();
    void copyPaths();
    void open(bool containingFolder);
    void saveResults();

    // The file Save Results writes, and whether the CSV filter was chosen;
    // nothing when the user cancels. A standard save dialog until replaced.
    struct SaveTarget {
        QString posixPath;
        bool csvChosen = false;
    };
    void setSaveDialog(std::function<std::optional<SaveTarget>()> dialog) {
        saveDialog_ = std::move(dialog);
    }

private:
    void showAt(const QPoint& globalPosition);
    std::optional<SaveTarget> askForFile();

    QWidget* window_;
    ResultListView& list_;
    const ResultListModel& lines_;
    const ResultOrigins& origins_;
    QMenu* menu_;
    QAction* copy_;
    QAction* copyPath_;
    QAction* open_;
    QAction* openFolder_;
    QAction* save_;
    std::function<std::optional<SaveTarget>()> saveDialog_;
};

}  // namespace kob::browser
