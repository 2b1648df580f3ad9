// KOB-DELV: the program. It starts only with its settings file (made by
// "kob init"), lists the catalogue, searches it and indexes drives into it.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "browser/main_window.h"
#include "catalog/settings.h"
#include "indexing/index_volume_window.h"
#include "platform/message_box.h"
#include "platform/ui/display.h"
#include "platform/ui/qt_message_boxes.h"
#include "protection/password_dialog.h"
#include "styles/visual_styles.h"

namespace {

// The main window as the password dialog sees it.
class MainWindowAsPasswordOwner final : public kob::protection::PasswordDialogOwner {
public:
    explicit MainWindowAsPasswordOwner(kob::browser::MainWindow& window) : window_(window) {}
    QWidget& window() override { return window_; }
    void reloadVolumeList() override { window_.Form_Load(); }
    kob::catalog::WindowSize outerSizeTwips() const override { return window_.outerSizeTwips(); }
    void setPasswordFieldSource(std::function<QString()> source) override {
        window_.setPasswordFieldSource(std::move(source));
    }

private:
    kob::browser::MainWindow& window_;
};

}  // namespace

int main(int argc, char* argv[]) {
    if (!kob::platform::displayAvailable()) {
        std::fputs(
            "KOB-DELV needs a display (X11 or Wayland); without one, use the command-line "
            "tool \"kob\" beside it (kob --help).\n",
            stderr);
        return 1;
    }
    QApplication application(argc, argv);
    // Ties the windows to the menu entry kob-delv.desktop (its icon, on Wayland too).
    QGuiApplication::setDesktopFileName(QStringLiteral("kob-delv"));
    kob::platform::installMessageBoxService(std::make_unique<kob::platform::QtMessageBoxes>());

    // The main window's creation begins with the visual-styles start-up,
    // which may start the program again and end this copy here.
    kob::styles::EnsureStyleManifest(/*RestartAfterWrite=*/true, /*RemoveFound=*/true,
                                     /*RewriteFound=*/false);
    kob::catalog::Settings settings;
    kob::browser::MainWindow window(settings);
    window.setAddVolumeAction([&window] { kob::indexing::showIndexVolumeWindow(window); });
    MainWindowAsPasswordOwner passwordOwner(window);
    window.setViewProtectedAction([&settings, &passwordOwner] {
        kob::protection::showPasswordDialog(settings, passwordOwner);
    });
    window.Form_Load();  // ends the program when the settings file holds no password
    return QApplication::exec();
}
