// "Add Volume" in the main window, as the program wires it: the Index Volume
// window indexes a drive, and the reload after it lists the new volume.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>

#include "browser/extent_list_view.h"
#include "browser/main_window.h"
#include "browser/result_list_model.h"
#include "catalog/settings.h"
#include "indexing/index_volume_window.h"
#include "indexing/indexing_fixture.h"
#include "indexing/save_dialog.h"
#include "support/modal_script.h"
#include "support/scripted_message_boxes.h"

namespace kob::indexing {
namespace {

using kob::testing::control;

// Runs the program's own Add Volume path from the main window's button, through indexing and
// saving, to a search of the new volume.
TEST(AddVolume, TheMainWindowListsTheNewVolumeTickedAndFindsItsFiles) {
    kob::testing::TestSystem test;
    kob::testing::prepareIndexingFixture(test);
    kob::testing::ScriptedMessageBoxes boxes;
    // The test treats a false result from createSettingsFile as success.
    ASSERT_FALSE(catalog::createSettingsFile(u"master", catalog::kMainWindowDesignSize));
    catalog::Settings settings;
    browser::MainWindow window(settings);
    // The Add Volume action is given the same wiring as the program: it opens the Index Volume
    // window over the main window.
    window.setAddVolumeAction([&window] { showIndexVolumeWindow(window); });
    window.Form_Load();

    // The steps answer the modal windows in the order they open: first the indexing window starts
    // a pass, then the save dialog names the volume and confirms it.
    kob::testing::ModalScript script;
    script.then<IndexVolumeWindow>(
        [](IndexVolumeWindow& indexing) { control<QPushButton>(indexing, "CmdSearch")->click(); });
    script.then<SaveDialog>([](SaveDialog& dialog) {
        control<QLineEdit>(dialog, "Text1")->setText(QStringLiteral("Games 1"));
        control<QPushButton>(dialog, "Command1")->click();
    });
    // Command3 is the main window's Add Volume button; the click returns only after the modal
    // windows the script answers have closed.
    control<QPushButton>(window, "Command3")->click();
    // Nothing left pending means both modal windows opened and were answered.
    EXPECT_EQ(script.pending(), 0U);
    ASSERT_EQ(boxes.shown.size(), 1U);
    EXPECT_EQ(boxes.shown.front().text, u"The volume has been indexed successfully.");

    const auto* const volumes = qobject_cast<QStandardItemModel*>(
        control<browser::ExtentListView>(window, "List1")->model());
    ASSERT_EQ(volumes->rowCount(), 1);
    EXPECT_EQ(volumes->item(0)->text(), u"Games 1");
    // The reload after indexing lists the new volume and ticks it, so it is part of the next
    // search.
    EXPECT_EQ(volumes->item(0)->checkState(), Qt::Checked);

    control<QLineEdit>(window, "Text1")->setText(QStringLiteral("manual"));
    // The search finds the one file whose name holds "manual" on the new volume.
    window.goDelving();
    const auto* const results = window.findChild<browser::ResultListModel*>();
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->count(), 1);
    // A result line names its volume in brackets, followed by the path on that volume's drive.
    EXPECT_EQ(results->line(0), u"[Games 1]:\\DOCS\\MANUAL.TXT");
}

}  // namespace
}  // namespace kob::indexing
