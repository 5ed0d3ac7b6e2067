// The windows around the main window, through the whole program: the
// selected-files list docked into the browser and floating, the main
// window's smallest size and the about window.

#include "app/browser_host.h"
#include "browser/shelly_fame.h"
#include "links/selected_files.h"
#include "main_window_fixture.h"
#include "dialogs/about_form.h"
#include "dialogs/list_of_selected_form.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

class ProgramWindowsTest : public main_window_test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        frame = make_program_with_browser();
        w->show();
    }

    // The list is docked into the browser and shows only its paths.
    void expect_docked()
    {
        Tlist_of_selected_frm *list = windows.selected;
        EXPECT_FALSE(list->isWindow());
        EXPECT_EQ(list->parentWidget(), control<QFrame>(frame, "dock_pnl"));
        EXPECT_TRUE(list->isVisible());
        EXPECT_TRUE(grip() && grip()->isVisible());
        EXPECT_FALSE(list->findChild<QFrame *>("top_pnl")->isVisible());
        EXPECT_FALSE(list->findChild<QFrame *>("pnl_clear_btn")->isVisible());
    }

    // The bar above the docked list.
    QWidget *grip() const { return frame->findChild<QWidget *>(QStringLiteral("dock_grip")); }

    TShelly_Frame *frame = nullptr;
};

TEST_F(ProgramWindowsTest, TheSelectedFilesListLeavesTheBrowserWithItsCountLockAndClearButton)
{
    ASSERT_NE(frame, nullptr);
    Tlist_of_selected_frm *list = windows.selected;
    QAction *show_item = w->menu_action("ShowSelectedFiles1");
    // The View menu shows the list docked, hides it with its panel, and
    // shows it again.
    show_item->trigger();
    show_item->trigger();
    ASSERT_TRUE(show_item->isChecked());
    expect_docked();
    // A picture preview covers the information panel for a while.
    control<QFrame>(frame, "file_info_pnl")->hide();
    control<QFrame>(frame, "file_info_pnl")->show();
    expect_docked();
    show_item->trigger();
    EXPECT_FALSE(show_item->isChecked());
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(control<QFrame>(frame, "file_info_pnl")->isVisible());
    EXPECT_FALSE(control<QFrame>(frame, "dock_pnl")->isVisible());
    show_item->trigger();
    ASSERT_TRUE(show_item->isChecked());
    expect_docked();

    QWidget *grip = this->grip();
    ASSERT_NE(grip, nullptr);
    const QPoint on_bar(4, grip->height() / 2);
    const QPoint far_away = grip->mapToGlobal(QPoint(0, 0)) + QPoint(-150, -60);
    const struct Road {
        const char *name;
        std::function<void()> drive;
        bool floats;
        QPoint at;  // where the window lands (global)
    } roads[] = {
        {"a drag that ends inside the panel", [&] {
             QTest::mousePress(grip, Qt::LeftButton, {}, on_bar);
             QTest::mouseRelease(grip, Qt::LeftButton, {}, on_bar + QPoint(30, 0));
         }, false, {}},
        {"a double click on the bar", [&] { QTest::mouseDClick(grip, Qt::LeftButton, {}, on_bar); }, true,
         control<QFrame>(frame, "dock_pnl")->mapToGlobal(QPoint(0, 0))},
        {"a drag out of the panel", [&] {
             QTest::mousePress(grip, Qt::LeftButton, {}, on_bar);
             QTest::mouseRelease(grip, Qt::LeftButton, {}, grip->mapFromGlobal(far_away));
         }, true, far_away},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        program->selected_files().clear();
        road.drive();
        if (!road.floats) {
            expect_docked();
            continue;
        }
        ASSERT_TRUE(list->isWindow());
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(list->pos(), road.at);
        EXPECT_FALSE(control<QFrame>(frame, "dock_pnl")->isVisible());
        EXPECT_TRUE(show_item->isChecked());
        EXPECT_GE(list->width(), 200);
        EXPECT_GE(list->height(), 155);
        // Floating, the list shows its count, its lock and its buttons.
        EXPECT_TRUE(list->findChild<QFrame *>("top_pnl")->isVisible());
        EXPECT_TRUE(list->findChild<QPushButton *>("clear_list_btn")->isVisible());
        EXPECT_TRUE(list->findChild<QPushButton *>("dock_list_btn")->isVisible());
        program->selected_files().put(files.file(QStringLiteral("a.txt")));
        program->selected_files().put(files.file(QStringLiteral("b.txt")));
        EXPECT_EQ(list->findChild<QLabel *>("lbl_selected")->text(), QStringLiteral("Selected files: [2]"));
        program->selected_files().set_work_in_progress(true);
        EXPECT_TRUE(list->findChild<QLabel *>("lbl_workinprogress")->isVisible());
        EXPECT_EQ(list->findChild<QLabel *>("lbl_workinprogress")->text(), QStringLiteral("Work is in progress."));
        EXPECT_FALSE(list->findChild<QPushButton *>("clear_list_btn")->isEnabled());
        program->selected_files().set_work_in_progress(false);
        QTest::mouseClick(list->findChild<QPushButton *>("clear_list_btn"), Qt::LeftButton);
        EXPECT_EQ(list->countLb1(), 0);
        EXPECT_EQ(list->findChild<QLabel *>("lbl_selected")->text(), QStringLiteral("Selected files: [0]"));
        // Its own button docks it again.
        QTest::mouseClick(list->findChild<QPushButton *>("dock_list_btn"), Qt::LeftButton);
        expect_docked();
    }

    // The bar's close button closes the list: the menu item follows, and
    // the View menu brings it back docked.
    QTest::mouseClick(grip->findChild<QToolButton *>(QStringLiteral("dock_grip_close")), Qt::LeftButton);
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(control<QFrame>(frame, "dock_pnl")->isVisible());
    EXPECT_FALSE(show_item->isChecked());
    show_item->trigger();
    expect_docked();

    // Floating, the View menu hides it and shows it again docked.
    QTest::mouseDClick(grip, Qt::LeftButton, {}, on_bar);
    ASSERT_TRUE(list->isWindow());
    show_item->trigger();
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(show_item->isChecked());
    show_item->trigger();
    expect_docked();
}

TEST_F(ProgramWindowsTest, TheAboutWindowShowsTheProgramsIcon)
{
    bool seen = false;
    QTimer::singleShot(0, w, [&] {
        auto *about = qobject_cast<Tabout_frm *>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        seen = true;
        EXPECT_FALSE(about->windowIcon().isNull());
        EXPECT_FALSE(control<QLabel>(about, "Image1")->pixmap().isNull());
        EXPECT_GE(control<QLabel>(about, "Image1")->pixmap().width(), 32);
        about->reject();
    });
    QTest::mouseClick(control<QToolButton>(w, "tbn_about"), Qt::LeftButton);
    EXPECT_TRUE(seen);
    // Every window of the program carries the icon.
    EXPECT_FALSE(w->windowIcon().isNull());
    EXPECT_FALSE(windows.selected->windowIcon().isNull());
}

TEST_F(ProgramWindowsTest, TheSmallestMainWindowKeepsItsToolbarAndBothBrowserPanesUsable)
{
    auto *toolbar = control<QToolBar>(w, "tb1");
    QToolButton *more = toolbar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(more, nullptr);
    // With and without the status panel beside the browser.
    for (bool memos : {false, true}) {
        SCOPED_TRACE(memos);
        w->show_hide_panel_memos(memos);
        w->resize(200, 150);
        QCoreApplication::processEvents();
        EXPECT_GT(w->width(), 200);
        EXPECT_GT(w->height(), 150);
        // The main commands stay on the toolbar, the others behind its
        // extension button.
        for (const char *name : {"tbn_encrypt_selected", "tbn_decr", "tbn_decr_to_mem"})
            EXPECT_TRUE(control<QToolButton>(w, name)->isVisible()) << name;
        EXPECT_TRUE(more->isVisible());
        // The folder tree, the file list and the information panel keep room
        // for a few rows of names.
        const QWidget *tree = control<QWidget>(frame, "sh_tv");
        const QWidget *list = control<QWidget>(frame, "sh_lv");
        const QWidget *info = control<QWidget>(frame, "preview_panel");
        EXPECT_GE(tree->width(), 160);
        EXPECT_GE(tree->height(), 80);
        EXPECT_GE(list->width(), 200);
        EXPECT_GE(list->height(), 150);
        EXPECT_GE(info->height(), 80);
        EXPECT_EQ(tree->width(), info->width());
    }
}

}  // namespace
