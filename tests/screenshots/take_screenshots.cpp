// Renders the program's windows offscreen over a small demonstration
// catalogue and saves them as PNG files, for the README.
//
//   build/tests/program/kob_screenshots docs/screenshots

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "browser/about_window.h"
#include "browser/main_window.h"
#include "browser/result_list_view.h"
#include "catalog/settings.h"
#include "catalog/volumes.h"
#include "indexing/index_volume_window.h"
#include "indexing/save_dialog.h"
#include "support/modal_script.h"
#include "support/scripted_message_boxes.h"
#include "support/test_system.h"

namespace catalog = kob::catalog;

namespace {

// The main window with two hits selected and the result list's context menu
// open over them: the menu is a window of its own, so it is drawn onto the
// main window's picture where it stands.
bool saveResultMenu(kob::browser::MainWindow& window, const QString& path) {
    auto* list = window.findChild<kob::browser::ResultListView*>(QStringLiteral("List2"));
    const int row = list->fontMetrics().height();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, row / 2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(20, row + row / 2));
    bool saved = false;
    QTimer::singleShot(100, [&] {
        QWidget* menu = QApplication::activePopupWidget();
        if (menu == nullptr) {
            return;
        }
        QPixmap picture = window.grab();
        QPainter painter(&picture);
        painter.drawPixmap(menu->mapToGlobal(QPoint()) - window.mapToGlobal(QPoint()),
                           menu->grab());
        painter.end();
        saved = picture.save(path);
        menu->close();
    });
    const QPoint at(120, row * 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    return saved;
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fputs("usage: kob_screenshots FOLDER\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    kob::testing::TestSystem system;
    kob::testing::ScriptedMessageBoxes boxes;
    // The catalogue the pictures show; without it there is nothing to picture.
    const auto made = [](std::error_code error) {
        if (error) {
            std::fprintf(stderr, "the demonstration catalogue could not be written: %s\n",
                         error.message().c_str());
            std::exit(1);
        }
    };
    made(catalog::createSettingsFile(u"demo", catalog::kMainWindowDesignSize));
    made(catalog::writeVolume(u"Backup 3", catalog::VolumeKind::Open,
                              "C:\\Photos\\2003\\beach.jpg\r\nC:\\Photos\\2003\\Beach party.png\r\n"
                              "C:\\Documents\\letters\\to the beach house.doc\r\n"));
    made(
        catalog::writeVolume(u"Games 1", catalog::VolumeKind::Open,
                             "D:\\SETUP.EXE\r\nD:\\DOCS\\MANUAL.TXT\r\nD:\\BEACH\\VOLLEY.EXE\r\n"));
    made(
        catalog::writeVolume(u"Holiday DVD", catalog::VolumeKind::Open,
                             "E:\\\xC3\x89t\xC3\xA9 2019\\beach sunset.mov\r\nE:\\readme.txt\r\n"));

    catalog::Settings settings;
    kob::browser::MainWindow window(settings);
    // Its commands enabled, as the program has them.
    window.setAddVolumeAction([] {});
    window.setViewProtectedAction([] {});
    window.Form_Load();
    window.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("beach"));
    window.goDelving();
    QApplication::processEvents();
    const bool mainSaved = window.grab().save(folder + u"/main-window.png");
    const bool menuSaved = saveResultMenu(window, folder + u"/result-menu.png");

    kob::browser::AboutWindow about(&window);
    about.show();
    QApplication::processEvents();
    const bool aboutSaved = about.grab().save(folder + u"/about-window.png");
    about.close();

    // The Index Volume window over a small drive D:, when its walk is over
    // and the save dialog asks for the title.
    system.source().environmentValues["KOB_DELV_REGISTRY"] = KOB_FERRET_TEST_REGISTRY;
    system.setDrives("C=" + system.posix("c") + ";D=" + system.posix("d") + "|GAMES 1");
    for (const char* file :
         {"d/SETUP.EXE", "d/DOCS/MANUAL.TXT", "d/DOCS/INSTALL.TXT", "d/BEACH/VOLLEY.EXE",
          "d/BEACH/DATA/LEVEL1.DAT", "d/BEACH/DATA/LEVEL2.DAT", "d/AUTORUN.INF"}) {
        system.writeFile(file, "bytes");
    }
    auto created = kob::indexing::IndexVolumeWindow::create(&window);
    if (created.failed()) {
        std::fputs("the Ferret control could not be created\n", stderr);
        return 1;
    }
    const std::unique_ptr<kob::indexing::IndexVolumeWindow> indexing = std::move(created.value);
    indexing->show();
    bool indexSaved = false;
    bool dialogSaved = false;
    kob::testing::ModalScript script;
    script.then<kob::indexing::SaveDialog>([&](kob::indexing::SaveDialog& dialog) {
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("Text1")), u"Games 1"_qs);
        QTest::qWait(50);  // the window's timer puts the count up
        indexSaved = indexing->grab().save(folder + u"/index-volume-window.png");
        dialogSaved = dialog.grab().save(folder + u"/save-dialog.png");
        dialog.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    });
    indexing->beginOrStop();
    return mainSaved && menuSaved && aboutSaved && indexSaved && dialogSaved ? 0 : 1;
}
