// The thumbnails window, its size dialog and the picture viewer, driven
// offscreen on pictures made here.

#include "picture_fixtures.h"

#include "engine/wipe_core.h"
#include "links/picture_link.h"
#include "platform/prompter.h"
#include "platform/worker_thread.h"
#include "support/hostile_pictures.h"
#include "support/metafile_fixtures.h"
#include "support/controls.h"
#include "support/test_dirs.h"
#include "viewers/change_pnl_wid_form.h"
#include "viewers/panels_form.h"
#include "viewers/pic_form.h"
#include "viewers/pictures.h"
#include "viewers/thumbnail_work.h"
#include "viewers/wallpaper.h"
#include "settings/program_settings.h"
#include "support/run_settings.h"
#include "support/passwords.h"
#include "support/wheel.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QContextMenuEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QFileSystemWatcher>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>

using namespace picture_fixtures;

namespace {

// The main window as the pictures reach it: decrypts from a table.
class FakeHost : public links::PictureHost {
public:
    // Each attempt is logged before it is judged, so a test can see which password was used. A
    // wrong one returns -1 and leaves picture and inner_ext untouched. With the right one, a
    // container that is not in the table gives empty bytes, and its extension defaults to .jpg.
    int decrypt_picture(const QString &container, const engine::PasswordBytes &password, QByteArray &picture,
                        QString &inner_ext) override
    {
        asked_passwords << test_support::text_of(password);
        if (asked_passwords.last() != QLatin1String("right"))
            return -1;
        picture = contents.value(container);
        inner_ext = inner_exts.value(container, QStringLiteral(".jpg"));
        return 0;
    }
    QString current_folder() const override { return folder; }
    void refresh_file_list() override { ++refreshes; }
    QString ask_new_name(const QString &) override { return new_name; }
    QString ask_destination(const QString &) override { return destination; }
    // The call is logged even when move_result reports a failure. Unless move_for_real is set
    // nothing on disk changes, so the same file can be moved again in the next round of a test.
    int move_file(const QString &source, const QString &target) override
    {
        moves << source + QStringLiteral(" -> ") + target;
        if (move_for_real) {
            // The real move lets the events run while it works, here until
            // the windows have seen the folder change.
            QFile::rename(source, target);
            // qWaitFor runs the event loop, so the folder watcher can act on the windows while
            // their move call is still waiting for its answer.
            EXPECT_TRUE(QTest::qWaitFor(folder_change_seen, 10000));
        }
        return move_result;
    }
    // On a worker, as the program runs them; notes the body's thread.
    void run_on_worker(std::function<void()> body, std::function<void()> end) override
    {
        // Counted before the worker starts, so a caller that looks right after the click already
        // sees the job as running.
        ++running;
        platform::start_worker(
            [this, body = std::move(body)] {
                body_thread = std::this_thread::get_id();
                body();
            },
            [this, end = std::move(end)] {
                // The job's own end runs before the count drops. Once running is 0, whatever the
                // end does to the thumbnails and boxes has been done, and tests can check it
                // straight away.
                end();
                --running;
            });
    }

    QHash<QString, QByteArray> contents;
    QHash<QString, QString> inner_exts;
    QStringList asked_passwords, moves;
    // The answer move_file gives; 0 is success, and the other values select the messages the
    // window shows.
    int move_result = 0;
    bool move_for_real = false;
    // The default is true at once, so a real move waits only in a test that sets its own
    // condition.
    std::function<bool()> folder_change_seen = [] { return true; };
    QString folder, new_name, destination;
    int refreshes = 0;
    int running = 0;  // the worker jobs not ended yet
    // Written on the worker and read by a test after the job's end has run. A default-constructed
    // id means that no body has run.
    std::thread::id body_thread;
};

struct PicturesFixture : ::testing::Test {
    test_support::RunSettings run_settings;
    test_support::IsolatedEnvironment env;
    test_support::ScratchDir dir;
    FakeHost host;
    platform::ScriptedPrompter prompter;
    // Built from references to run_settings, prompter and host, so it must stay declared after
    // them: members are constructed in this order and destroyed in reverse, which takes the
    // windows away before the things they refer to.
    viewers::Pictures pictures{run_settings, prompter, host};

    Tpanels_frm &panels() { return *pictures.panels(); }
    Tpic_frm &viewer() { return *pictures.viewer(); }

    // Writes a gradient picture as a JPEG into the scratch folder and returns its path. Tests
    // choose the size so that they can tell pictures apart or force a certain reduction.
    QString jpeg_file(const QString &name, int w = 400, int h = 300)
    {
        return dir.write(name, qt_jpeg(gradient(w, h)));
    }
    // The popup's Wipe, waited for until its worker (if any) has ended.
    void wipe_popup_target()
    {
        // If the wipe is declined before a worker starts, running is still 0 and the wait ends at
        // once, so this serves both outcomes.
        panels().DeleteFile1Click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return host.running == 0; }, 20000));
    }
};

void press(QWidget *w, int key)
{
    // Sent straight to the widget and handled before sendEvent returns, so neither keyboard focus
    // nor a running event loop is needed. No release follows.
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
}

}  // namespace

// ---- Thumbnails window -------------------------------------------------------

TEST_F(PicturesFixture, AddingThumbnailsAndLookingThemUp)
{
    const QString a = jpeg_file(QStringLiteral("a.jpg"), 1000, 50);
    const QString b = dir.write(QStringLiteral("b.bmp"), encoded(gradient(2000, 5), "bmp"));
    // The return value is the new thumbnail's index, or -1 when nothing was added. The missing
    // file therefore leaves the count at 2.
    EXPECT_EQ(pictures.thumbnail_file(a, QStringLiteral(".jpg")), 0);
    EXPECT_EQ(pictures.thumbnail_file(b, QStringLiteral(".bmp")), 1);
    EXPECT_EQ(pictures.thumbnail_file(dir.file(QStringLiteral("gone.jpg")), QStringLiteral(".jpg")), -1);
    ASSERT_EQ(panels().panelakia_count(), 2);
    const TPanelaki *p = panels().panel(0);
    // The box is 110 x 90 by default, and 1000 / 110 = 9.09 gives a factor of 9.
    EXPECT_EQ(p->shrink_factor(), 9);
    EXPECT_EQ(p->jpeg_quality(), 65);
    EXPECT_EQ(p->ext(), QStringLiteral(".jpg"));
    EXPECT_EQ(panels().panel(1)->ext(), QStringLiteral(".jpg"));  // the thumbnail's own data
    // 2000 x 5 is reduced to a tenth. The height must come out as 1 and not 0, or there would be
    // no picture left to show.
    EXPECT_EQ(panels().panel(1)->picture_size(), QSize(200, 1));
    // A thumbnail wider than its panel is fitted into it.
    EXPECT_LE(control<QLabel>(*p, "image")->width(), panels().thumb_box().width() - 4);

    QString file;
    engine::PasswordBytes password;
    // Starts as true so that the false expected below proves the call wrote it. The flags next and
    // prev are preset to the wrong values for the same reason.
    bool encrypted = true;
    EXPECT_EQ(panels().get_panel_info(1, file, encrypted, password), 1);
    EXPECT_EQ(file, b);
    EXPECT_FALSE(encrypted);
    // While thumbnails exist, an index outside them answers -2. With no thumbnail at all the
    // answer is -1, as checked at the end of this test.
    EXPECT_EQ(panels().get_panel_info(-1, file, encrypted, password), -2);
    EXPECT_EQ(panels().get_panel_info(2, file, encrypted, password), -2);
    bool next = false, prev = true;
    EXPECT_EQ(panels().get_prev_next(0, next, prev), 2);
    EXPECT_TRUE(next);
    EXPECT_FALSE(prev);
    panels().get_prev_next(1, next, prev);
    EXPECT_FALSE(next);
    EXPECT_TRUE(prev);

    panels().bash_a_panel(0);
    ASSERT_EQ(panels().panelakia_count(), 1);
    // Removing the first thumbnail renumbers the rest: the one that had id 1 now has id 0, so ids
    // keep matching positions.
    EXPECT_EQ(panels().panel(0)->panel_id(), 0);
    panels().bash_a_panel(5);  // out of range: nothing
    panels().bash_a_panel(0);
    EXPECT_EQ(panels().get_panel_info(0, file, encrypted, password), -1);
    // isVisibleTo asks whether the holder would show if its window did, so the check works
    // although the window is not shown here.
    EXPECT_FALSE(control<QWidget>(panels(), "panel_pics")->isVisibleTo(&panels()));
}

TEST_F(PicturesFixture, ThumbnailsMadeOnWorkersArriveInOrder)
{
    // Large pictures first, so that the workers finish out of order.
    QStringList paths;
    // The first four pictures are 1600 x 1200 and the other eight about 50 x 30, so the small ones
    // are likely to be ready while the large ones are still being decoded.
    for (int i = 0; i < 12; ++i)
        paths << jpeg_file(QStringLiteral("o%1.jpg").arg(i), i < 4 ? 1600 : 40 + i, i < 4 ? 1200 : 30);
    // The missing file sits at position 5. It must still be reported in its turn, with index -1,
    // and must not use up an index: the thumbnail after it gets 5.
    paths.insert(5, dir.file(QStringLiteral("gone.jpg")));
    QStringList arrived;
    QList<int> indexes;
    int ends = 0;
    // Preset to true, so that the false checked below has to come from the end callback.
    bool was_stopped = true;
    pictures.thumbnail_files(
        paths,
        [&](const QString &path, int index) {
            arrived << path;
            indexes << index;
            return true;
        },
        [&](bool stopped) {
            ++ends;
            was_stopped = stopped;
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends > 0; }, 20000));
    EXPECT_FALSE(was_stopped);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(arrived, paths);
    EXPECT_EQ(indexes, (QList<int>{0, 1, 2, 3, 4, -1, 5, 6, 7, 8, 9, 10, 11}));
    ASSERT_EQ(panels().panelakia_count(), 12);
    // Without the missing path, the list lines up again with the twelve panels, one path for each
    // index.
    paths.removeAt(5);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(panels().panel(i)->file_name(), paths[i]);
        EXPECT_TRUE(panels().panel(i)->isVisibleTo(&panels()));
    }
    EXPECT_FALSE(panels().making_thumbnails());
}

TEST_F(PicturesFixture, ClosingTheWindowMidWayStopsTheThumbnails)
{
    QStringList paths;
    for (int i = 0; i < 40; ++i)
        paths << jpeg_file(QStringLiteral("c%1.jpg").arg(i), 1200, 900);
    panels().show();
    int arrivals = 0;
    QList<bool> ends;
    pictures.thumbnail_files(
        paths,
        [&](const QString &, int) {
            // The window is closed from inside the arrival callback, in the middle of a batch. The
            // callback still returns true, so it is the close that stops the batch and not the
            // callback's answer.
            if (++arrivals == 3)
                panels().close();
            return true;
        },
        [&](bool stopped) { ends << stopped; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ends.isEmpty(); }, 20000));
    // The end is still reported, once, with stopped set, so a caller waiting for its batch is not
    // left hanging.
    EXPECT_EQ(ends, QList<bool>{true});
    EXPECT_EQ(arrivals, 3);
    EXPECT_FALSE(panels().making_thumbnails());
    // Nothing the workers had in hand arrives afterwards.
    auto *work = panels().findChild<viewers::ThumbnailWork *>();
    ASSERT_NE(work, nullptr);
    // Workers may still be decoding when the batch ends. Waiting until they are idle and then
    // delivering the posted events gives a late result its chance to arrive before the counts are
    // checked again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return work->idle(); }, 20000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(arrivals, 3);
    EXPECT_EQ(panels().panelakia_count(), 3);
    EXPECT_EQ(ends.size(), 1);

    // Clear stops a batch too, and a new one runs to its end.
    int second = 0;
    bool second_stopped = false;
    // The arrival callback may be null when the caller is interested in the end alone.
    pictures.thumbnail_files(paths.mid(0, 5), nullptr, [&](bool stopped) { second_stopped = stopped; ++second; });
    pictures.clear_thumbnails();
    // No event has been processed since the batch was started, so the end must have been called
    // from within clear_thumbnails itself.
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(second_stopped);
    pictures.thumbnail_files(paths.mid(0, 2), nullptr, [&](bool stopped) { second_stopped = stopped; ++second; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return second == 2; }, 20000));
    EXPECT_FALSE(second_stopped);
    // The clear also removed the three thumbnails of the closed batch, so just the two of the new
    // one are present.
    EXPECT_EQ(panels().panelakia_count(), 2);
}

TEST_F(PicturesFixture, RefusedThumbnailsSayWhy)
{
    // Empty bytes can't be decoded: the call returns -1, adds no panel and reports the path it was
    // given, though no file of that name is opened here.
    EXPECT_EQ(panels().add_panelaki(QByteArray(), QStringLiteral("/x/e.jpg"), QStringLiteral(".jpg"), engine::PasswordBytes(),
                                    false, 1, 65),
              -1);
    const QByteArray cursor = cursor_files::cur(Qt::red, 0, 0);
    // An encrypted cursor is decrypted but gets no thumbnail.
    EXPECT_EQ(pictures.thumbnail_decrypted(cursor, QStringLiteral("/x/c.mvn"), QStringLiteral(".cur"),
                                           test_support::password(QStringLiteral("pw"))),
              -1);
    const QStringList texts = prompter.box_texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("The file: /x/e.jpg\rwas not loaded")));
    // The refusal names the extension found inside the container, .cur, and not that of the
    // container file.
    EXPECT_EQ(texts[1], QStringLiteral("Extension not recognized. Ext:.cur"));
    EXPECT_EQ(panels().panelakia_count(), 0);
}

TEST_F(PicturesFixture, DecryptedThumbnailKeepsItsPasswordUntilItGoes)
{
    // The container holds just an "x" on disk. Its picture comes from the host's table, so opening
    // the thumbnail can succeed only by asking the host to decrypt.
    const QString container = dir.write(QStringLiteral("secret.mvn"), "x");
    host.contents[container] = qt_jpeg(gradient(300, 200));
    ASSERT_EQ(pictures.thumbnail_decrypted(host.contents[container], container, QStringLiteral(".jpg"),
                                           test_support::password(QStringLiteral("right"))),
              0);
    QString file;
    engine::PasswordBytes password;
    bool encrypted = false;
    panels().get_panel_info(0, file, encrypted, password);
    EXPECT_TRUE(encrypted);
    // The thumbnail has to keep the password, because its own data is a reduced picture and the
    // viewer needs the full one.
    EXPECT_EQ(test_support::text_of(password), QStringLiteral("right"));
    // Opening it decrypts again with that password.
    panels().open_panel(0, QString());
    EXPECT_EQ(host.asked_passwords, QStringList{QStringLiteral("right")});
    // The viewer shows the full 300 x 200 picture, obtained through the host, and not the reduced
    // thumbnail.
    EXPECT_EQ(viewer().picture().size(), QSize(300, 200));
    EXPECT_TRUE(viewer().picture_from_container());
    pictures.clear_thumbnails();
    // After the clear there is no thumbnail to ask, so the query answers -1 and the password can
    // no longer be had through the window.
    EXPECT_EQ(panels().get_panel_info(0, file, encrypted, password), -1);
}

TEST_F(PicturesFixture, KeysMoveTheSelection)
{
    for (int i = 0; i < 5; ++i)
        pictures.thumbnail_file(jpeg_file(QStringLiteral("k%1.jpg").arg(i), 50, 40), QStringLiteral(".jpg"));
    // 382 pixels hold three columns of 114 with 40 to spare for the frame and scroll bar. The
    // checks below use the real column count, since the style decides how much of that is left.
    panels().resize(3 * 114 + 40, 300);
    panels().show();
    // The column count follows from the width, so the panels are arranged after the window has its
    // size and is shown.
    panels().arrange_panels();
    const int columns = panels().column_count();
    ASSERT_GE(columns, 2);
    press(&panels(), Qt::Key_Right);  // nothing selected: nothing happens
    EXPECT_EQ(panels().get_selected(), -1);
    // With nothing selected Esc has no effect, in contrast to the end of this test, where the same
    // key closes the window.
    press(&panels(), Qt::Key_Escape);
    EXPECT_TRUE(panels().isVisible());
    panels().select_panel(0);
    press(&panels(), Qt::Key_Right);
    EXPECT_EQ(panels().get_selected(), 1);
    press(&panels(), Qt::Key_Down);
    // With three columns, Down goes from 1 to 4, the second Down stays at 4, Up returns to 1 and
    // Left reaches 0. With two columns the path is 1, 3, 4, 2, 1.
    EXPECT_EQ(panels().get_selected(), std::min(1 + columns, 4));
    press(&panels(), Qt::Key_Down);
    EXPECT_EQ(panels().get_selected(), 4);  // stops at the last
    press(&panels(), Qt::Key_Up);
    EXPECT_EQ(panels().get_selected(), 4 - columns);
    press(&panels(), Qt::Key_Left);
    EXPECT_EQ(panels().get_selected(), 3 - columns);
    // Esc closes the window while a thumbnail is selected.
    press(&panels(), Qt::Key_Escape);
    EXPECT_FALSE(panels().isVisible());
}

TEST_F(PicturesFixture, WheelStepsHalfAThumbnailOverTheThumbnailsAndTheWindow)
{
    for (int i = 0; i < 12; ++i)
        pictures.thumbnail_file(jpeg_file(QStringLiteral("w%1.jpg").arg(i), 50, 40), QStringLiteral(".jpg"));
    // At 200 pixels one column fits, so the twelve thumbnails need 12 * 91 + 8 = 1100 pixels, far
    // more than the window's height. That leaves a scroll range in which no step below is cut off.
    panels().resize(200, 300);
    panels().show();
    panels().arrange_panels();
    QScrollBar *bar = control<QScrollArea>(panels(), "container_panel")->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 200);
    // Half of the 90 pixel box is 45. From 100 the bar goes to 145, back to 100 and then to 55, so
    // it stays clear of 0.
    const int step = panels().thumb_box().height() / 2;
    bar->setValue(100);
    // (A turn over a thumbnail reaches the scroll box's viewport as its
    // parent; a synthetic turn is not passed on to parents.)
    EXPECT_TRUE(test_support::turn_wheel(control<QScrollArea>(panels(), "container_panel")->viewport(), -120));
    EXPECT_EQ(bar->value(), 100 + step);
    EXPECT_TRUE(test_support::turn_wheel(control<QScrollArea>(panels(), "container_panel")->viewport(), 120));
    // The window itself must pass the turn on to the same scroll bar, so the wheel also works
    // beside the scroll box.
    EXPECT_TRUE(test_support::turn_wheel(&panels(), 120));
    EXPECT_EQ(bar->value(), 100 - step);
}

TEST_F(PicturesFixture, SizeDialogAppliesAtTheNextClearing)
{
    Tchange_pnl_wid_frm &dialog = *pictures.size_dialog();
    // A thumbnail must be present before OK is pressed, since that is what makes the new size
    // wait.
    pictures.thumbnail_file(jpeg_file(QStringLiteral("s.jpg"), 1000, 1000), QStringLiteral(".jpg"));
    control<QSlider>(dialog, "tb1")->setValue(320);
    control<QSlider>(dialog, "tb2")->setValue(275);
    // 320 x 275 is the full area share, for which the quality table gives 90.
    EXPECT_EQ(dialog.chosen_quality(), 90);
    EXPECT_EQ(control<QLabel>(dialog, "sb_quality")->text(), QStringLiteral("90%"));
    EXPECT_EQ(panels().minimumSize(), QSize(110 + 10, 90));  // one thumbnail always fits
    dialog.ok_btnClick();
    EXPECT_EQ(panels().thumb_box().width(), 110);  // thumbnails are shown: the old size stays
    EXPECT_EQ(panels().new_thumb_box().width(), 320);
    EXPECT_EQ(panels().new_thumb_quality(), 90);
    // A new thumbnail is made for the new box and quality on an old panel.
    pictures.thumbnail_file(jpeg_file(QStringLiteral("t.jpg"), 1000, 1000), QStringLiteral(".jpg"));
    // 1000 / 320 = 3.1 gives a factor of 3, where the old 110 box would have given 9. The panel
    // itself stays 110 wide, in line with the others in the layout.
    EXPECT_EQ(panels().panel(1)->shrink_factor(), 3);
    EXPECT_EQ(panels().panel(1)->jpeg_quality(), 90);
    EXPECT_EQ(panels().panel(1)->width(), 110);
    pictures.clear_thumbnails();
    // Clearing is the point at which the waiting box takes over, because no panel of the old size
    // is left. The window's minimum size follows, again with 10 pixels added to the width.
    EXPECT_EQ(panels().thumb_box().width(), 320);
    EXPECT_EQ(panels().thumb_box().height(), 275);
    EXPECT_EQ(panels().minimumSize(), QSize(320 + 10, 275));
    EXPECT_EQ(panels().status_text(1), QStringLiteral("Zero Thumbs"));
}

// A right click on a thumbnail opens the thumbnail's own menu only: the
// window's context menu (live help) stays shut, so the first click lands on
// the thumbnail's menu. Beside the thumbnails the window's menu opens.
TEST_F(PicturesFixture, ARightClickOnAThumbnailOpensItsMenuAlone)
{
    pictures.thumbnail_file(jpeg_file(QStringLiteral("a.jpg"), 60, 40), QStringLiteral(".jpg"));
    // Created without a parent, so the search through the window's child menus below can't mistake
    // it for the thumbnail's own menu.
    QMenu window_menu;
    window_menu.addAction(QStringLiteral("Enable Live Help."));
    panels().set_context_menu(&window_menu);
    panels().show();
    QLabel *image = panels().panel(0)->findChild<QLabel *>();
    ASSERT_NE(image, nullptr);
    const QPoint at = image->rect().center();
    QTest::mousePress(image, Qt::RightButton, {}, at);
    // Qt offers an unaccepted context-menu event to the parent widgets in turn. The thumbnail must
    // therefore accept it, or the window's menu would open as well.
    QContextMenuEvent menu_event(QContextMenuEvent::Mouse, at, image->mapToGlobal(at));
    QApplication::sendEvent(image, &menu_event);
    QTest::mouseRelease(image, Qt::RightButton, {}, at);
    QMenu *own = nullptr;
    // The thumbnail's menu is recognised by being the visible one among the window's child menus.
    for (QMenu *m : panels().findChildren<QMenu *>())
        if (m->isVisible())
            own = m;
    EXPECT_NE(own, nullptr);
    EXPECT_FALSE(window_menu.isVisible());
    // An open popup takes the mouse input, so it is closed before the next click is tried.
    if (own)
        own->close();

    // Beside the thumbnails the window's menu still opens.
    auto *area = panels().findChild<QScrollArea *>(QStringLiteral("container_panel"));
    ASSERT_NE(area, nullptr);
    // Two pixels in from the bottom right corner. The single thumbnail sits at the top left, so
    // this point is over the empty part of the viewport.
    const QPoint empty(area->viewport()->width() - 2, area->viewport()->height() - 2);
    QContextMenuEvent beside(QContextMenuEvent::Mouse, empty, area->viewport()->mapToGlobal(empty));
    QApplication::sendEvent(area->viewport(), &beside);
    // sendEvent has returned while the menu is still open, so the menu must be opened without a
    // blocking loop, and the test has to close it itself.
    EXPECT_TRUE(window_menu.isVisible());
    window_menu.close();
}

TEST_F(PicturesFixture, PopupRenameMoveAndWipe)
{
    const QString a = jpeg_file(QStringLiteral("a.jpg"), 60, 40);
    const QString taken = jpeg_file(QStringLiteral("taken.jpg"), 60, 40);
    pictures.thumbnail_file(a, QStringLiteral(".jpg"));

    // A rename to a taken name is refused and replaces nothing.
    panels().set_popup_target(0);
    host.new_name = QStringLiteral("taken.jpg");
    panels().Rename1Click();
    EXPECT_TRUE(prompter.box_texts().last().startsWith(QStringLiteral("You can not rename the file to: [taken.jpg]")));
    EXPECT_TRUE(QFile::exists(a));
    // A free name renames and the thumbnail follows.
    host.new_name = QStringLiteral("b.jpg");
    // The popup target set before the refused rename is still in force, so the second try works on
    // the same thumbnail.
    panels().Rename1Click();
    EXPECT_FALSE(QFile::exists(a));
    // The panel must take over the new path, since later commands on the thumbnail use it to find
    // the file.
    EXPECT_EQ(panels().panel(0)->file_name(), dir.file(QStringLiteral("b.jpg")));

    // Move File hands the file to the main window's move (its questions and
    // progress); what it answers decides the thumbnail and the boxes.
    const struct {
        const char *name;
        int result;
        QStringList boxes;
    } moves[] = {
        {"declined or refused", 1, {"Did not move the file."}},
        {"copy failed", -1,
         {"Could Not complete move of file: \r" + dir.file("b.jpg") + "\rThe initial copying to the new destination failed.",
          "Did not move the file."}},
        {"source kept", -10,
         {"After copying the file: [" + dir.file("b.jpg") + "]\rThe original file could not be wiped off the media.\r\r"
          "Note: You can not move a file that is write protected.",
          "Did not move the file."}},
        {"moved", 0, {}},
    };
    test_support::ScratchDir other;
    host.destination = other.path();
    // The rows that fail come first because they keep the thumbnail for the next round; the
    // successful move removes it and so has to be last. A result of 1 gives the general message
    // alone, while -1 and -10 put a specific one before it.
    for (const auto &m : moves) {
        SCOPED_TRACE(m.name);
        prompter.clear();
        host.moves.clear();
        host.move_result = m.result;
        panels().set_popup_target(0);
        panels().MoveFile1Click();
        // The target is the chosen folder joined with the file's present name, so a move keeps the
        // name.
        EXPECT_EQ(host.moves, QStringList{dir.file("b.jpg") + " -> " + other.file("b.jpg")});
        EXPECT_EQ(prompter.box_texts(), m.boxes);
        EXPECT_EQ(panels().panelakia_count(), m.result == 0 ? 0 : 1);
    }
    // No folder chosen: nothing is moved.
    pictures.thumbnail_file(dir.file("b.jpg"), QStringLiteral(".jpg"));
    // An empty destination is what the host returns when the user picks no folder, and the window
    // must then stop before calling move_file.
    host.destination.clear();
    host.moves.clear();
    panels().set_popup_target(0);
    panels().MoveFile1Click();
    EXPECT_TRUE(host.moves.isEmpty());
    pictures.clear_thumbnails();

    // Wipe: Yes wipes the file and takes the thumbnail away.
    pictures.thumbnail_file(taken, QStringLiteral(".jpg"));
    panels().set_popup_target(0);
    // Answers are queued before the click, as the question is asked during it.
    prompter.push_answer(platform::Answer::Yes);
    wipe_popup_target();
    EXPECT_FALSE(QFile::exists(taken));
    EXPECT_EQ(panels().panelakia_count(), 0);
}

namespace {

// Wipe operations whose passes cannot open the file.
class FailingWipe : public engine::WipeFileOps {
public:
    int open_for_writing(const QString &) override
    {
        // Reports the failure the way the system call does, with -1 and errno set, so the wipe
        // meets what it would get from a file it may not write.
        errno = EACCES;
        return -1;
    }
};

}  // namespace

TEST_F(PicturesFixture, TheWipeRunsOnAWorkerAndItsEndTakesTheThumbnailAway)
{
    const QString a = jpeg_file(QStringLiteral("gone.jpg"), 60, 40);
    pictures.thumbnail_file(a, QStringLiteral(".jpg"));
    panels().set_popup_target(0);
    prompter.push_answer(platform::Answer::Yes);
    panels().DeleteFile1Click();
    // The end comes back through the window's event loop.
    EXPECT_EQ(host.running, 1);
    EXPECT_EQ(panels().panelakia_count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.running == 0; }, 20000));
    // The first check shows that the body ran at all, the second that it did not run on the
    // window's thread, which would freeze the window during a long wipe.
    EXPECT_NE(host.body_thread, std::thread::id());
    EXPECT_NE(host.body_thread, std::this_thread::get_id());
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(panels().panelakia_count(), 0);
    EXPECT_EQ(prompter.box_texts().size(), 1);  // the question only
}

TEST_F(PicturesFixture, AMoveTakesAwayItsOwnThumbnailEvenWhenItsFolderChangedMeanwhile)
{
    const QString a = jpeg_file(QStringLiteral("a.jpg"), 60, 40);
    const QString b = jpeg_file(QStringLiteral("b.jpg"), 60, 40);
    pictures.thumbnail_file(a, QStringLiteral(".jpg"));
    pictures.thumbnail_file(b, QStringLiteral(".jpg"));
    test_support::ScratchDir other;
    host.destination = other.path();
    host.move_for_real = true;
    // The host's move returns only after the folder watcher has already removed the thumbnail of
    // a. By then b has moved up to index 0, the index the move was started with, so removing by
    // that index afterwards would take away the wrong thumbnail.
    host.folder_change_seen = [&] { return panels().panelakia_count() == 1; };
    panels().set_popup_target(0);
    panels().MoveFile1Click();
    ASSERT_EQ(panels().panelakia_count(), 1);
    EXPECT_EQ(panels().panel(0)->file_name(), b);
    EXPECT_TRUE(prompter.box_texts().isEmpty());
}

TEST_F(PicturesFixture, AFailedWipeSaysSoAndKeepsTheThumbnailOfTheFileStillThere)
{
    const QString a = jpeg_file(QStringLiteral("keep.jpg"), 60, 40);
    FailingWipe failing;
    struct Case {
        const char *name;
        engine::WipeFileOps *ops;  // null: the real ones
        bool hard_link;            // the file has a second name, which a wipe refuses
    } cases[] = {
        {"the file cannot be written", &failing, false},
        {"the file has another hard link", nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        host.refreshes = 0;
        const QString second = dir.file(QStringLiteral("second name"));
        if (c.hard_link) {
            // A second name for the same data. Overwriting the content through one name would
            // destroy it under the other too, which is why the wipe refuses such a file.
            ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(second).constData()), 0);
        }
        pictures.thumbnail_file(a, QStringLiteral(".jpg"));
        ASSERT_EQ(panels().panelakia_count(), 1);
        panels().set_wipe_ops(c.ops);
        panels().set_popup_target(0);
        prompter.push_answer(platform::Answer::Yes);
        wipe_popup_target();
        // Set back to null so that the next case runs with the real operations and the window
        // keeps no pointer to this test's local object.
        panels().set_wipe_ops(nullptr);
        EXPECT_TRUE(QFile::exists(a));
        ASSERT_EQ(panels().panelakia_count(), 1);
        EXPECT_EQ(panels().panel(0)->file_name(), a);
        // The first box is the question that was answered with Yes, so the failure is looked for
        // in the last one.
        EXPECT_EQ(prompter.box_texts().last(), QStringLiteral("Could not erase the file."));
        // The main window's list is refreshed after a failure too, so it shows the folder as the
        // attempt left it.
        EXPECT_EQ(host.refreshes, 1);
        // In the first case there is no second name and the call simply returns false. In the
        // second it brings the file back to a single link.
        QFile::remove(second);
        pictures.clear_thumbnails();
    }
}

TEST_F(PicturesFixture, ThumbnailsOfFilesThatLeaveTheirFolderGo)
{
    test_support::ScratchDir second;
    const QString a = jpeg_file(QStringLiteral("a.jpg"), 60, 40);
    const QString b = jpeg_file(QStringLiteral("b.jpg"), 60, 40);
    // This picture lies in another folder than the other three, so the window has to watch every
    // folder it has a thumbnail from and not just one.
    const QString c = second.write(QStringLiteral("c.jpg"), qt_jpeg(gradient(60, 40)));
    const QString d = jpeg_file(QStringLiteral("d.jpg"), 60, 40);
    for (const QString &path : {a, b, c, d})
        pictures.thumbnail_file(path, QStringLiteral(".jpg"));
    ASSERT_EQ(panels().panelakia_count(), 4);
    // Moved away by another command, and wiped (renamed, then deleted).
    ASSERT_TRUE(QFile::rename(b, second.file(QStringLiteral("b.jpg"))));
    ASSERT_TRUE(QFile::rename(c, second.file(QStringLiteral("XQZ"))));
    ASSERT_TRUE(QFile::remove(second.file(QStringLiteral("XQZ"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panels().panelakia_count() == 2; }, 5000));
    EXPECT_EQ(panels().panel(0)->file_name(), a);
    EXPECT_EQ(panels().panel(1)->file_name(), d);
    // The last picture had id 3 and gets 1 once the two before it are gone, so an id still matches
    // its position.
    EXPECT_EQ(panels().panel(1)->panel_id(), 1);
    // A new file in the folder takes nothing away (the window has heard of
    // the change once the spy, connected after it, has).
    auto *watcher = panels().findChild<QFileSystemWatcher *>();
    ASSERT_NE(watcher, nullptr);
    QSignalSpy changed(watcher, &QFileSystemWatcher::directoryChanged);
    jpeg_file(QStringLiteral("e.jpg"), 60, 40);
    ASSERT_TRUE(changed.wait(10000));
    EXPECT_EQ(panels().panelakia_count(), 2);
    EXPECT_TRUE(prompter.box_texts().isEmpty());
}

TEST_F(PicturesFixture, WipeOfAReadOnlyFileAsksFirst)
{
    const QString a = jpeg_file(QStringLiteral("locked.jpg"), 60, 40);
    // The owner's write permission is taken away, which is what makes the wipe treat the file as
    // read only. The folder remains writable, so the file can still be deleted.
    ASSERT_TRUE(QFile::setPermissions(a, QFile::ReadOwner | QFile::ReadGroup));
    pictures.thumbnail_file(a, QStringLiteral(".jpg"));
    panels().set_popup_target(0);
    // Yes to the wipe, No to the read-only question: the file stays.
    prompter.push_answer(platform::Answer::Yes);
    prompter.push_answer(platform::Answer::No);
    wipe_popup_target();
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_EQ(panels().panelakia_count(), 1);
    // Three boxes are expected: the wipe question, the read-only question and the failure message
    // that follows the No.
    ASSERT_EQ(prompter.box_texts().size(), 3);
    EXPECT_EQ(prompter.box_texts()[1], QStringLiteral("File :") + a +
                                           QStringLiteral(" is marked as read only.\rDo you want to proceed?"));
    EXPECT_EQ(prompter.box_texts()[2], QStringLiteral("Could not erase the file. It may be in use."));

    // Yes to both: the bit goes and the file is wiped.
    prompter.clear();
    // The thumbnail stayed and is still the popup's target, so the wipe can be repeated without
    // choosing it again.
    prompter.push_answer(platform::Answer::Yes);
    prompter.push_answer(platform::Answer::Yes);
    wipe_popup_target();
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(panels().panelakia_count(), 0);
}

// ---- Picture viewer -----------------------------------------------------------

TEST_F(PicturesFixture, ViewerLoadsEveryKindAndReportsFailures)
{
    viewer().resize(640, 480);
    viewer().show();
    const QString good = jpeg_file(QStringLiteral("good.jpg"), 600, 400);
    ASSERT_TRUE(viewer().load_file(good, false, engine::PasswordBytes(), 0));
    EXPECT_EQ(viewer().picture().size(), QSize(600, 400));
    EXPECT_EQ(viewer().status_text(0), QStringLiteral("good.jpg"));
    // The window is 640 x 480, and how large a fitted picture is drawn depends on the space left
    // by the bars. Full size makes the percentage and the sizes below exact.
    viewer().tb_full_szClick();
    EXPECT_EQ(viewer().status_text(2), QStringLiteral("100% "));
    EXPECT_EQ(viewer().status_text(3), QStringLiteral("400x600 -> 400x600"));

    struct Case {
        const char *name;
        QByteArray bytes;
        QSize size;  // empty: the load fails
        const char *says;
    };
    cursor_files::Ani ani;
    ani.frames = {cursor_files::cur(Qt::red, 0, 0)};
    ani.steps = 1;
    const Case cases[] = {
        {"gif.gif", gif(4, 2, {qRgb(1, 2, 3)}, {0, 0, 0, 0, 0, 0, 0, 0}), {4, 2}, nullptr},
        {"b.bmp", encoded(gradient(2000, 5), "bmp"), {2000, 5}, nullptr},
        {"i.ico", cursor_files::icon_file({{cursor_files::solid(16, 16, Qt::green)}}, 1), {16, 16}, nullptr},
        {"c.cur", cursor_files::cur(Qt::red, 1, 1), {32, 32}, nullptr},
        {"a.ani", ani.build(), {32, 32}, nullptr},
        {"trunc.jpg", qt_jpeg(gradient(300, 200)).left(500), {}, "Could not Load the file:"},
        {"huge.jpg", with_declared_size(qt_jpeg(gradient(8, 8)), 60000, 60000), {}, "Could not Load the file:"},
        {"m.wmf", QByteArray("metafile"), {}, "The metafile cannot be drawn"},
        {"drawing.emf", test_support::sample_emf(), {192, 96}, nullptr},
        {"drawing.wmf", test_support::sample_wmf(), {192, 96}, nullptr},
    };
    for (const Case &c : cases) {
        // A good picture is loaded first in each round, so that a failed load has something to
        // clear and a leftover picture would be noticed.
        ASSERT_TRUE(viewer().load_file(good, false, engine::PasswordBytes(), 0));
        prompter.clear();
        const QString path = dir.write(QString::fromLatin1(c.name), c.bytes);
        // load_file returns true even when the content can't be decoded, because the file was
        // there and is now the current one. It returns false for a file that does not exist, as at
        // the end of this test.
        EXPECT_TRUE(viewer().load_file(path, false, engine::PasswordBytes(), 0)) << c.name;
        EXPECT_EQ(viewer().status_text(0), QString::fromLatin1(c.name));
        if (c.size.isEmpty()) {
            // The previous picture is never shown under this name.
            EXPECT_TRUE(viewer().picture().isNull()) << c.name;
            // The count is asserted before the text is indexed, and it also shows that one failure
            // raises one box and not several.
            ASSERT_EQ(prompter.box_texts().size(), 1) << c.name;
            EXPECT_TRUE(prompter.box_texts()[0].startsWith(QLatin1String(c.says))) << c.name;
        } else {
            EXPECT_EQ(viewer().picture().size(), c.size) << c.name;
            EXPECT_TRUE(prompter.box_texts().isEmpty()) << c.name;
        }
    }
    // A metafile read whose records cannot be drawn shows blank at its size
    // and says why.
    {
        QByteArray damaged = test_support::sample_wmf();
        damaged.chop(6);  // its end record, in place of which a record longer than the file
        // The length is given explicitly because the bytes contain zeros, at the first of which a
        // plain string conversion would stop.
        damaged.append(QByteArray("\xff\xff\x00\x00\x1b\x04", 6));
        const QString path = dir.write(QStringLiteral("damaged.wmf"), damaged);
        prompter.clear();
        EXPECT_TRUE(viewer().load_file(path, false, engine::PasswordBytes(), 0));
        EXPECT_EQ(viewer().picture().size(), QSize(192, 96));
        // Blank means white: the picture keeps the 192 x 96 size of the undamaged drawing, but
        // none of its shapes are visible.
        EXPECT_EQ(viewer().picture().pixel(20, 20), qRgb(255, 255, 255));
        ASSERT_EQ(prompter.box_texts().size(), 1);
        EXPECT_TRUE(prompter.box_texts()[0].startsWith(QLatin1String("The metafile cannot be drawn")));
    }
    prompter.clear();
    EXPECT_FALSE(viewer().load_file(dir.file(QStringLiteral("none.jpg")), false, engine::PasswordBytes(), 0));
    // value(0) gives an empty string when there was no box, so a missing message fails this
    // comparison instead of reading past the end of the list.
    EXPECT_EQ(prompter.box_texts().value(0),
              QStringLiteral("File:\r") + dir.file(QStringLiteral("none.jpg")) + QStringLiteral("\r\rDoes not exist in the directory."));
}

// The viewer draws a metafile no larger than the screen it is on, whatever
// size it declares, and gives up a hostile drawing within its budget.
TEST_F(PicturesFixture, ViewerDrawsMetafilesNoLargerThanTheScreen)
{
    const QSize screen = viewer().screen()->size();
    for (const test_support::HostileMetafile &c : test_support::hostile_metafiles()) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        const QString path = dir.write(QString::fromLatin1(c.name), c.bytes);
        EXPECT_TRUE(viewer().load_file(path, false, engine::PasswordBytes(), 0));
        // The expected size is the declared side divided by a whole factor. On a 1920 x 1080
        // screen, for example, a side of 10000 is divided by 10 and drawn at 1000 x 1000.
        const int factor = viewers::shown_reduction(QSize(c.side, c.side), screen);
        EXPECT_EQ(viewer().picture().size(), QSize(c.side / factor, c.side / factor));
        EXPECT_LE(viewer().picture().width(), screen.width());
        EXPECT_LE(viewer().picture().height(), screen.height());
        // Being drawn smaller is not an error, so no message may appear for it.
        EXPECT_TRUE(prompter.box_texts().isEmpty());
    }
}

// Each side is divided by its limit and rounded up, and the larger factor counts: 1921 / 1920
// gives 2, and 5000 / 1080 = 4.6 gives 5. A limit of 0 behaves like 1, so 10 x 10 in 0 x 0 gives
// 10 and no division by zero.
TEST(PictureRules, ShownReductionBringsAPictureWithinTheLargestSize)
{
    const struct Case {
        QSize own, largest;
        int factor;
    } cases[] = {
        {{800, 600}, {1920, 1080}, 1},   {{1920, 1080}, {1920, 1080}, 1}, {{1921, 1080}, {1920, 1080}, 2},
        {{10000, 10000}, {1920, 1080}, 10}, {{100, 5000}, {1920, 1080}, 5}, {{10, 10}, {0, 0}, 10},
    };
    for (const Case &c : cases)
        EXPECT_EQ(viewers::shown_reduction(c.own, c.largest), c.factor)
            << c.own.width() << "x" << c.own.height() << " in " << c.largest.width() << "x" << c.largest.height();
}

TEST_F(PicturesFixture, ViewerIsANormalWindowOnceClosed)
{
    const QString a = jpeg_file(QStringLiteral("top.jpg"), 60, 40);
    ASSERT_TRUE(pictures.view_picture(a));
    pictures.keep_viewer_on_top();
    EXPECT_TRUE(viewer().windowFlags() & Qt::WindowStaysOnTopHint);
    // Changing the window flags of a shown Qt widget hides it, so the viewer has to be shown again
    // after the hint is set.
    EXPECT_TRUE(viewer().isVisible());
    viewer().close();
    EXPECT_FALSE(viewer().isVisible());
    // The hint must go with the close, because the same viewer object is used again for the
    // thumbnails and would otherwise come up on top of them.
    EXPECT_FALSE(viewer().windowFlags() & Qt::WindowStaysOnTopHint);
    // Opened from the thumbnails it comes up as a normal window.
    pictures.thumbnail_file(a, QStringLiteral(".jpg"));
    panels().open_panel(0, QString());
    EXPECT_TRUE(viewer().isVisible());
    EXPECT_FALSE(viewer().windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(PicturesFixture, FailedDecryptionClearsThePicture)
{
    const QString good = jpeg_file(QStringLiteral("good.jpg"));
    const QString container = dir.write(QStringLiteral("c.mvn"), "x");
    host.contents[container] = qt_jpeg(gradient(80, 60));
    // Loaded so that there is a picture to clear: after a failed decryption, the old one must not
    // stay visible under the container's name.
    viewer().load_file(good, false, engine::PasswordBytes(), 0);
    viewer().load_file(container, true, test_support::password(QStringLiteral("wrong")), 0);
    EXPECT_TRUE(viewer().picture().isNull());
    EXPECT_EQ(prompter.box_texts().last(), QStringLiteral("Error occured while trying to decrypt file:\r<") +
                                               container + QStringLiteral(">\rto memory."));
    // The failed attempt leaves nothing behind that would hinder a second load of the same
    // container with the right password.
    viewer().load_file(container, true, test_support::password(QStringLiteral("right")), 0);
    EXPECT_EQ(viewer().picture().size(), QSize(80, 60));
    // An encrypted cursor is decrypted but not shown (cursors come only
    // from files).
    host.inner_exts[container] = QStringLiteral(".cur");
    viewer().load_file(container, true, test_support::password(QStringLiteral("right")), 0);
    EXPECT_TRUE(viewer().picture().isNull());
    // The container still becomes the current file although nothing is drawn, so the status bar
    // names it.
    EXPECT_EQ(viewer().status_text(0), QStringLiteral("c.mvn"));
}

TEST_F(PicturesFixture, ZoomRotationAndModes)
{
    viewer().resize(500, 400);
    viewer().show();
    viewer().load_file(jpeg_file(QStringLiteral("z.jpg"), 600, 400), false, engine::PasswordBytes(), 0);
    EXPECT_EQ(viewer().mode(), viewers::ViewMode::Fit);
    for (int i = 0; i < 9; ++i)
        viewer().tb_zoom_outClick();
    EXPECT_TRUE(control<QAction>(viewer(), "tb_zoom_out")->isEnabled());
    // Zooming starts from the picture's own size and not from the fitted one: nine steps take 100
    // % down to 10 %, which makes 600 x 400 into 60 x 40.
    EXPECT_EQ(control<QLabel>(viewer(), "im")->size(), QSize(60, 40));
    // The tenth press changes no size. It is the one that finds the lower limit and disables the
    // button.
    viewer().tb_zoom_outClick();
    EXPECT_FALSE(control<QAction>(viewer(), "tb_zoom_out")->isEnabled());
    EXPECT_EQ(viewer().mode(), viewers::ViewMode::Zoomed);
    // Rotating a zoomed picture fits it.
    viewer().rotate_img_btnClick();
    EXPECT_EQ(viewer().mode(), viewers::ViewMode::Fit);
    // The loaded picture itself is turned, so its width and height change places, and not just the
    // drawing on screen.
    EXPECT_EQ(viewer().picture().size(), QSize(400, 600));
    // After a zoom the next load shows the picture at its own size.
    viewer().tb_zoom_inClick();
    // The load replaces Zoomed with FullSize, so 100 x 80 is shown pixel for pixel and the zoom
    // factor is not applied to the new picture.
    viewer().load_file(jpeg_file(QStringLiteral("y.jpg"), 100, 80), false, engine::PasswordBytes(), 0);
    EXPECT_EQ(viewer().mode(), viewers::ViewMode::FullSize);
    EXPECT_EQ(control<QLabel>(viewer(), "im")->size(), QSize(100, 80));
    // Esc leaves full screen and keeps the viewer; a second one closes it.
    viewer().do_full_screen();
    press(&viewer(), Qt::Key_Escape);
    EXPECT_FALSE(viewer().is_full_screen());
    EXPECT_TRUE(viewer().isVisible());
    press(&viewer(), Qt::Key_Escape);
    EXPECT_FALSE(viewer().isVisible());
}

TEST_F(PicturesFixture, SavingWritesTheFormatTheNameSaysAndReportsFailure)
{
    viewer().load_file(jpeg_file(QStringLiteral("s.jpg"), 40, 30), false, engine::PasswordBytes(), 0);
    // The edit is made before saving, so the grey pixels read back below show that the edited
    // picture is written and not the file that was loaded.
    viewer().set_colors(0, 0, 0, 1);  // greyscale
    const struct {
        const char *name;
        QByteArray magic;
        const char *format;
    } cases[] = {
        {"saved.bmp", "BM", "BMP"},
        {"saved.jpg", "\xFF\xD8\xFF", "JPEG"},
        {"saved.JPEG", "\xFF\xD8\xFF", "JPEG"},
        {"saved.png", "\x89PNG", "PNG"},
    };
    int refreshes = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir.file(QString::fromLatin1(c.name));
        // The reply for the file-name question is queued first, since the click asks for it
        // straight away.
        prompter.push_reply(out);
        viewer().Save_file_btnClick();
        const QByteArray bytes = test_support::ScratchDir::read(out);
        EXPECT_TRUE(bytes.startsWith(c.magic));
        // Naming the format makes Qt use that decoder, so a file written in another format than
        // its name says would not load.
        const QImage back = QImage::fromData(bytes, c.format);
        ASSERT_EQ(back.size(), QSize(40, 30));
        // Red and green are equal in a grey pixel. The margin of 3 allows for the colour loss of
        // the JPEG rounds.
        EXPECT_NEAR(qRed(back.pixel(30, 20)), qGreen(back.pixel(30, 20)), 3);
        // The expected count rises by one with each round, so one save must cause exactly one
        // refresh of the main window's list.
        EXPECT_EQ(host.refreshes, ++refreshes);
    }
    EXPECT_TRUE(prompter.box_texts().isEmpty());
    // A name of no format we write is refused and nothing is written.
    const QString gif = dir.file(QStringLiteral("saved.gif"));
    prompter.push_reply(gif);
    viewer().Save_file_btnClick();
    EXPECT_FALSE(QFile::exists(gif));
    EXPECT_EQ(prompter.box_texts().last(),
              QStringLiteral("Could not save the image to the file:\r") + gif +
                  QStringLiteral("\rPictures are saved as BMP (.bmp), JPEG (.jpg) or PNG (.png) files."));
    // The format is fine here but the folder does not exist, so the failure comes from writing the
    // file and not from checking its name.
    prompter.push_reply(dir.file(QStringLiteral("no/such/folder/x.bmp")));
    viewer().Save_file_btnClick();
    EXPECT_TRUE(prompter.box_texts().last().startsWith(QStringLiteral("Could not save the image to the file:")));
}

namespace {

// No desktop for the length of a test: the real wallpaper is never touched.
class NoDesktop {
public:
    // Clears both variables for as long as the object lives, and keeps their values in the order
    // of names_ so that the destructor can match them by index.
    NoDesktop()
    {
        for (const char *name : names_) {
            saved_.push_back(qgetenv(name));
            qunsetenv(name);
        }
    }
    ~NoDesktop()
    {
        for (std::size_t i = 0; i < saved_.size(); ++i)
            if (!saved_[i].isNull())
                qputenv(names_[i], saved_[i]);
    }

private:
    const char *names_[2] = {"XDG_CURRENT_DESKTOP", "DBUS_SESSION_BUS_ADDRESS"};
    std::vector<QByteArray> saved_;
};

}  // namespace

TEST_F(PicturesFixture, WallpaperOfAContainerPictureAsksFirst)
{
    // Has to be created before the first click on the wallpaper button and to outlive the last
    // one, so it stands at the top of the test.
    NoDesktop no_desktop;
    const QString container = dir.write(QStringLiteral("c.mvn"), "x");
    host.contents[container] = qt_jpeg(gradient(80, 60));
    viewer().load_file(container, true, test_support::password(QStringLiteral("right")), 0);
    const QString path = viewers::wallpaper_path();
    ASSERT_FALSE(path.isEmpty());
    // A file left at this path would make the check after the No meaningless.
    QFile::remove(path);
    prompter.push_answer(platform::Answer::No);
    viewer().wallpaper_btnClick();
    // The picture came out of an encrypted container, and as wallpaper it would lie on the disk in
    // plain form, so the user is asked before it is written.
    EXPECT_EQ(prompter.asked().back().box, platform::BoxKind::Confirmation);
    EXPECT_FALSE(QFile::exists(path));  // nothing written on No

    // A plain picture: written at once, the user's alone.
    viewer().load_file(jpeg_file(QStringLiteral("w.jpg"), 30, 20), false, engine::PasswordBytes(), 0);
    viewer().wallpaper_btnClick();
    ASSERT_TRUE(QFile::exists(path));
    // The mask picks out the group and other bits, and none of them may be set: other users can
    // neither read nor change the picture.
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_TRUE(test_support::ScratchDir::read(path).startsWith("BM"));
    QFile::remove(path);
}

TEST_F(PicturesFixture, PreviousNextAndSlideShowOrder)
{
    // The widths 50, 51 and 52 tell the pictures apart, so the checks below can see which one is
    // loaded.
    for (int i = 0; i < 3; ++i)
        pictures.thumbnail_file(jpeg_file(QStringLiteral("p%1.jpg").arg(i), 50 + i, 40), QStringLiteral(".jpg"));
    // A picture opened from the browser counts as position 0.
    pictures.view_picture(dir.file(QStringLiteral("p0.jpg")));
    EXPECT_TRUE(control<QAction>(viewer(), "next_btn")->isEnabled());
    EXPECT_FALSE(control<QAction>(viewer(), "prev_btn")->isEnabled());
    viewer().next_pnl();
    EXPECT_EQ(viewer().picture().width(), 51);
    viewer().next_pnl();
    EXPECT_EQ(viewer().picture().width(), 52);
    EXPECT_FALSE(control<QAction>(viewer(), "next_btn")->isEnabled());
    // The position stays on the last picture: there is no wrap-around here, unlike in the slide
    // show.
    viewer().next_pnl();  // past the last: a beep
    EXPECT_EQ(prompter.beeps(), 1);

    viewer().start_slide_show();
    EXPECT_TRUE(viewer().slide_show_running());
    EXPECT_TRUE(control<QAction>(panels(), "slide_show_btn")->isChecked());
    // The timer's handler is called directly, so the test does not wait for the interval. From
    // index 2 of 3 the next index is -1, and the old picture stays up for this tick.
    viewer().slide_show_tmrTimer();  // no fourth: nothing new
    EXPECT_EQ(viewer().current_index(), -1);
    EXPECT_EQ(viewer().picture().width(), 52);
    // From -1 the next index is 0, so the show starts over with the picture that is 50 wide.
    viewer().slide_show_tmrTimer();  // then the first
    EXPECT_EQ(viewer().picture().width(), 50);
    // The show steps through the thumbnails, so it must end when they are cleared or its next tick
    // would have nothing to open.
    pictures.clear_thumbnails();  // clearing stops the show
    EXPECT_FALSE(viewer().slide_show_running());
    viewer().start_slide_show();  // fewer than two thumbnails
    EXPECT_FALSE(viewer().slide_show_running());
    EXPECT_TRUE(prompter.box_texts().last().startsWith(QStringLiteral("You must have more than one images")));
}

TEST_F(PicturesFixture, NoOtherEventRunsWhileAPictureLoads)
{
    for (int i = 0; i < 2; ++i)
        pictures.thumbnail_file(jpeg_file(QStringLiteral("p%1.jpg").arg(i), 50 + i, 40), QStringLiteral(".jpg"));
    viewer().show();
    // A key already waiting would open the next picture in the middle of
    // this load; it runs once the load is over.
    QCoreApplication::postEvent(&viewer(), new QKeyEvent(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier));
    ASSERT_TRUE(viewer().load_file(dir.file(QStringLiteral("p0.jpg")), false, engine::PasswordBytes(), 0));
    // Still 0, so the waiting key was not handled during the load. Had it been, the index would
    // already be 1 and the outer load would have finished over the inner one.
    EXPECT_EQ(viewer().current_index(), 0);
    EXPECT_EQ(viewer().picture().width(), 50);
    EXPECT_TRUE(control<QAction>(viewer(), "next_btn")->isEnabled());
    // The key is delivered now that the first load is complete, and it moves on from a settled
    // index 0 to the picture that is 51 wide.
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer().current_index(), 1);
    EXPECT_EQ(viewer().picture().width(), 51);
}
