// The main window's toolbar, menus, keys, docking, sorting, floating icon
// and live help, driven through real widgets.

#include "app/browser_host.h"
#include "app/floating_icon.h"
#include "app/archive_windows.h"
#include "app/configuration.h"
#include "app/main_window.h"
#include "app/null_browser.h"
#include "app/thumbnails_dock.h"
#include "archive/archive_form.h"
#include "archive/big_archive_ops.h"
#include "archive/compress_dlg_form.h"
#include "bubble_titles.h"
#include "main_window_fixture.h"
#include "platform/prompter.h"
#include "platform/registry.h"
#include "help/bubble_form.h"
#include "help/help_entries.h"
#include "looks/image_list.h"
#include "settings/my_registry.h"
#include "options/option_form.h"
#include "looks/toolbar_background.h"
#include "support/wheel.h"
#include "viewers/panels_form.h"
#include "viewers/pic_form.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHelpEvent>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "settings/program_settings.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// The stand-in browser with a list that records the keys it gets.
class KeyBrowser : public NullBrowser {
public:
    // The layout and the list become children of the base class's widget, so Qt deletes them with
    // it and this class frees neither.
    KeyBrowser()
    {
        widget()->setObjectName("key_browser");
        auto *l = new QVBoxLayout(widget());
        list = new QListWidget(widget());
        list->setObjectName("sh_lv");
        list->addItems({"a", "b"});
        // The filter sits on the list itself, so it sees a key only if the main window let it
        // through. The key test relies on this: a missing entry means the window took the key
        // first.
        list->installEventFilter(&recorder);
        l->addWidget(list);
    }

    // No signals or slots are declared here, so overriding the virtual eventFilter is enough to
    // watch the list.
    struct Recorder : QObject {
        QList<int> keys;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() != QEvent::KeyPress)
                return false;
            const int key = static_cast<QKeyEvent *>(e)->key();
            // A click such as Ctrl+A also sends a press of Ctrl itself. Skipping Ctrl and Shift
            // leaves one entry for the click, Key_A, and the tests can compare the list exactly.
            if (key != Qt::Key_Control && key != Qt::Key_Shift)
                keys << key;
            // False passes the event on, so the list still reacts to the key as it would without
            // the recorder.
            return false;
        }
    } recorder;
    QListWidget *list = nullptr;
    // Both counters only go up. A test that wants an exact number must either start from a fresh
    // fixture or set the counter to zero first, as SortMenu does with captions.
    int resorts = 0;
    int captions = 0;

    void resort() override { ++resorts; }
    void update_column_captions() override { ++captions; }
};

// Takes the place of the thumbnails window in the docking code and records what it is told, so a
// test can check the calls as well as the resulting widgets.
class FakeThumbnails : public app::ThumbnailsDock {
public:
    // Held by value, although docking makes it a child of the main window's dock site. That works
    // because a fake local to a test is destroyed before the fixture's window, and a QWidget
    // leaves its parent when it is destroyed.
    QWidget panels;
    // The place the undocked window has to return to. DockAndUndockTwice compares the real
    // geometry with it after each undocking.
    QRect bounds{300, 200, 250, 400};
    QList<bool> docked;
    int arranged = 0;
    QWidget *window() override { return &panels; }
    QRect floating_bounds() const override { return bounds; }
    void set_docked(bool d) override { docked << d; }
    void arrange_panels() override { ++arranged; }
    // True stands for up: in the wheel test a turn of +120 is expected to record true and a turn
    // of -120 false.
    void scroll(bool up) override { scrolls.push_back(up); }
    // A vector: comparing an emptied QList with an empty one hands memcmp a
    // null pointer.
    std::vector<bool> scrolls;
};

class MainWindowFrameTest : public main_window_test::MainWindowFixture {
protected:
    // The steps depend on each other: the windows need the program, set_browser needs the main
    // window, and the browser goes in before the window is first shown.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        make_program(app::CommandLine({"--"}, files.path()));
        create_windows();
        auto b = std::make_unique<KeyBrowser>();
        // The plain pointer is taken before the move, because b is empty afterwards. From then on
        // the window holds the browser and the fixture only borrows it.
        browser = b.get();
        w->set_browser(std::move(b));
        w->show();
    }
    void TearDown() override
    {
        // The bubble can be missing, hence the check. It is closed while the rest of the program
        // still exists, before the base class takes everything down.
        if (windows.bubble)
            windows.bubble->close();
        MainWindowFixture::TearDown();
    }

    // Turns a menu into one string per entry, so a whole menu can be compared at once. Marks are
    // added in a fixed order, picture, check, disabled: a greyed item with a picture reads
    // "Compatibility Decryption [img] [off]", and a separator is "-".
    QStringList menu_items(QMenu *m)
    {
        QStringList out;
        for (QAction *a : m->actions()) {
            if (a->isSeparator()) {
                out << "-";
                continue;
            }
            QString t = a->text();
            if (!a->icon().isNull())
                t += " [img]";
            if (a->isChecked())
                t += " [x]";
            if (!a->isEnabled())
                t += " [off]";
            out << t;
        }
        return out;
    }

    // Points at every shown control of window that carries a help entry
    // number, checking the bubble shows that entry; the numbers pointed at.
    // Only the archive dialog's folder label (404) has a number and no entry.
    std::multiset<int> point_at_every_control_with_an_id(QWidget *window)
    {
        // A multiset, since several controls may share one number; in the archive window 310 turns
        // up twice and both count.
        std::multiset<int> ids;
        for (QWidget *c : window->findChildren<QWidget *>()) {
            const int id = settings::help_id(c);
            // Zero means the control carries no number. Hidden controls are skipped too, so
            // callers must first show, or make room for, whatever they want counted.
            if (id == 0 || !c->isVisible())
                continue;
            SCOPED_TRACE(c->objectName().toStdString());
            // Closing the bubble and clearing its number means the checks below can only pass
            // through this control's own tool tip. Otherwise a bubble left open by an earlier
            // control with the same number would do.
            windows.bubble->close();
            windows.bubble->load_show(0, 0, 0);  // forget the last id
            QHelpEvent e(QEvent::ToolTip, QPoint(2, 2), c->mapToGlobal(QPoint(2, 2)));
            // sendEvent returns after the event has been handled, so the bubble can be checked
            // straight away without running the event loop.
            QApplication::sendEvent(c, &e);
            EXPECT_TRUE(windows.bubble->isVisible());
            EXPECT_EQ(windows.bubble->current_id(), id);
            const auto title = bubble_titles::kBubbleTitles.find(id);
            EXPECT_TRUE(title != bubble_titles::kBubbleTitles.end() || id == 404) << id;
            // The title must match the table entry for the number; a number without an entry must
            // leave the label blank.
            EXPECT_EQ(control<QLabel>(windows.bubble, "lbl")->text(),
                      title != bubble_titles::kBubbleTitles.end() ? QString(title->second) : QString());
            ids.insert(id);
        }
        return ids;
    }
    int point_at_every_control_with_an_entry(QWidget *window)
    {
        // Counts controls, not different numbers: two controls sharing a number add two.
        return int(point_at_every_control_with_an_id(window).size());
    }

    // Borrowed from the main window and valid only while the window keeps this browser.
    KeyBrowser *browser = nullptr;
};

TEST_F(MainWindowFrameTest, ToolbarButtonsInTheirOrder)
{
    // One row for each toolbar entry, left to right. A name of "|" stands for a separator, and the
    // other fields of that row are not looked at.
    struct Button {
        const char *name, *caption;
        int tag;
        const char *hint;
        bool enabled;
    } expected[] = {
        {"tbn_encrypt_selected", " &Encrypt ", 1, "Encrypt selected files.", true},
        {"tbn_decr", "&Decr.to file", 2, "Decrypt Selected files (and create the decrypted file on the drive)", true},
        {"tbn_decr_to_mem", "Decr.to &mem", 3,
         "Decrypt Selected files (decryption in memory only). If file can be viewed it shall be opened in a new "
         "window.",
         true},
        {"wipe_file_btn", "&Wipe file", 14, "Wipe the selected file.", true},
        {"|", "", 0, "", true},
        {"compress_btn", "&Compess", 25, "Compress the selected files", false},
        {"decompress_btn", "Decom&press", 26, "Decompress selected files.", false},
        {"|", "", 0, "", true},
        {"tbn_show_options", "&Options", 4, "Set the Options of the program", true},
        {"tbn_doc_it", "Doc&k", 6, "Dock/Undock the viewed images in the main window.", true},
        {"popbub_btn", "LiveHel&p", 7,
         "Enable/Disable the live help. (small window shown when mouse goes over a component of the application)",
         true},
        {"|", "", 0, "", true},
        {"help_btn", "He&lp", 9, "Show the help file.", true},
        {"tbn_about", "&About", 27, "Show information about the application.", true},
    };
    const QList<QAction *> actions = control<QToolBar>(w, "tb1")->actions();
    // The loop indexes expected with the toolbar's count, so a different size has to stop the test
    // here, before it reads past the array.
    ASSERT_EQ(actions.size(), std::size(expected));
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const Button &e = expected[i];
        SCOPED_TRACE(e.name);
        if (QString(e.name) == "|") {
            EXPECT_TRUE(actions[i]->isSeparator());
            continue;
        }
        // A toolbar holds actions; widgetForAction gives the button that shows one. The cast
        // yields null when the widget is no QToolButton, which the assertion after it catches.
        auto *b = qobject_cast<QToolButton *>(control<QToolBar>(w, "tb1")->widgetForAction(actions[i]));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->objectName(), e.name);
        EXPECT_EQ(b->text(), e.caption);
        EXPECT_EQ(b->property("Tag").toInt(), e.tag);
        EXPECT_EQ(b->toolTip(), e.hint);
        EXPECT_EQ(b->isEnabled(), e.enabled);
        EXPECT_FALSE(b->icon().isNull());
        EXPECT_EQ(b->size(), QSize(75, 36));
    }
    EXPECT_EQ(control<QToolBar>(w, "tb1")->height(), 38);
    // Hiding the captions must shrink the bar from 38 to 25 and leave only icons; showing them
    // again must undo both, so the switch is tested in each direction.
    w->show_captions(false);
    EXPECT_EQ(control<QToolBar>(w, "tb1")->height(), 25);
    EXPECT_EQ(control<QToolButton>(w, "tbn_about")->toolButtonStyle(), Qt::ToolButtonIconOnly);
    w->show_captions(true);
    EXPECT_EQ(control<QToolBar>(w, "tb1")->height(), 38);
    EXPECT_EQ(control<QToolButton>(w, "tbn_about")->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
}

TEST_F(MainWindowFrameTest, MenuTree)
{
    const std::vector<std::pair<QString, QStringList>> expected = {
        {"File",
         // The browser enables the older format's decryption for ".mvo" files.
         {"Encrypt [img]", "Decrypt [img]", "Decrypt to memory [img]", "-", "Wipe [img]", "-", "Compress [img]",
          "Decompress [img]", "-", "Copy Files   F3", "Move Files   F4", "-", "Compatibility Decryption [img] [off]",
          "-", "Directory Information [img]", "Drive information [img]", "Make a Directory [img]", "Remove Directory",
          "-", "Exit      Ctrl+X [img]"}},
        // The isolated desktop has no mail program.
        {"SFX file", {"Create Self extracting file [img]", "Create SFX and Email it. [img] [off]"}},
        {"Options", {"Set options [img]", "Iconify the application ! [img]"}},
        {"Sort by", {"File Name [x]", "File Type", "File Size", "Sort Order [Ascending] [x]"}},
        {"View",
         // The preview's check and the view's mark come from the stored
         // settings (on, and large icons, by default).
         {"Show image preview [x]", "Show Selected Files [x]", "Show Logs", "Show toolbar [x]", "-", "Icons [x]",
          "Details", "Small Icons", "List"}},
        {"QuickGoto", {"My Documents", "Desktop [img]"}},
        {"Help", {"Live Help [img]", "Contents [img]", "-", "Contact us [img]", "-", "About MVN          [img]"}},
    };
    const QList<QAction *> top = w->menuBar()->actions();
    // Stops the test on a different number of menus, since the loop reads top[i] for every
    // expected row.
    ASSERT_EQ(top.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first.toStdString());
        EXPECT_EQ(top[i]->text(), expected[i].first);
        ASSERT_NE(top[i]->menu(), nullptr);
        EXPECT_EQ(menu_items(top[i]->menu()), expected[i].second);
        // This compares pointers: each top menu must use the very same style object as the File
        // menu, not just one that looks alike.
        EXPECT_EQ(top[i]->menu()->style(), control<QMenu>(w, "File1")->style());
    }
}

TEST_F(MainWindowFrameTest, KeysActBeforeTheControlsAndEnterReachesTheBrowser)
{
    browser->list->setFocus();
    // None of these four is a command of the main window, so each has to arrive at the list, and
    // in the order sent.
    QTest::keyClick(browser->list, Qt::Key_Return);
    QTest::keyClick(browser->list, Qt::Key_Enter);
    QTest::keyClick(browser->list, Qt::Key_F2);
    QTest::keyClick(browser->list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(browser->recorder.keys, QList<int>({Qt::Key_Return, Qt::Key_Enter, Qt::Key_F2, Qt::Key_A}));

    // Emptied here so that the check further down covers only the shortcuts sent from now on, none
    // of which may reach the list.
    browser->recorder.keys.clear();
    EXPECT_FALSE(control<QFrame>(w, "panel_memos")->isVisible());
    QTest::keyClick(browser->list, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(control<QFrame>(w, "panel_memos")->isVisible());
    EXPECT_TRUE(w->menu_action("ViewLogs1")->isChecked());
    // The second Ctrl+L goes to the log text instead of the browser's list, which shows that the
    // shortcut works from either control. It also hides the panel that the first one opened.
    QTest::keyClick(control<QPlainTextEdit>(w, "m3"), Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(control<QFrame>(w, "panel_memos")->isVisible());
    EXPECT_FALSE(w->menu_action("ViewLogs1")->isChecked());

    QTest::keyClick(browser->list, Qt::Key_F9, Qt::ShiftModifier);
    QTest::keyClick(browser->list, Qt::Key_E, Qt::ControlModifier);
    // The two boxes must come in the order of the keys: Shift+F9 names the temporary folder, then
    // Ctrl+E complains that nothing is selected.
    EXPECT_EQ(prompter.box_texts(), QStringList({"The temporary directory used is:\r" + program->configuration().temp_dir(),
                                                 "You have not selected any files to encrypt."}));
    EXPECT_TRUE(browser->recorder.keys.isEmpty());

    // The floating icon ignores them all.
    w->kripseme(false, 10, 10);
    // Drops the two boxes from above, so that any text found afterwards comes from a key sent in
    // icon mode.
    prompter.clear();
    for (int key : {int(Qt::Key_F9), int(Qt::Key_L)})
        QTest::keyClick(browser->list, Qt::Key(key), key == Qt::Key_L ? Qt::ControlModifier : Qt::NoModifier);
    EXPECT_TRUE(prompter.box_texts().isEmpty());
    // The panel was hidden before the window became an icon, so a Ctrl+L that still worked would
    // have shown it.
    EXPECT_FALSE(control<QFrame>(w, "panel_memos")->isVisible());
}

TEST_F(MainWindowFrameTest, DockAndUndockTwice)
{
    FakeThumbnails thumbs;
    thumbs.panels.setGeometry(thumbs.bounds);
    thumbs.panels.show();
    w->docking().set_thumbnails_dock(&thumbs);
    w->resize(900, 500);
    // A second round shows that undocking leaves everything ready to be docked again; a single
    // round would miss leftovers of the first.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        control<QToolButton>(w, "tbn_doc_it")->click();
        EXPECT_TRUE(w->docking().thumbnails_docked());
        EXPECT_EQ(thumbs.panels.parentWidget(), control<QWidget>(w, "right_panel_docksite"));
        EXPECT_TRUE(control<QFrame>(w, "right_panel")->isVisible());
        EXPECT_TRUE(control<QFrame>(w, "rightleft_splitter")->isVisible());
        // Visibility alone would not reveal a wrong order: the splitter has to stand to the left
        // of the panel it resizes.
        EXPECT_LT(control<QFrame>(w, "rightleft_splitter")->x(), control<QFrame>(w, "right_panel")->x());
        EXPECT_TRUE(control<QWidget>(w, "Left_panel")->isVisible());
        // The caption names what the next click does, so it reads "Undock" while docked and "Dock"
        // while floating.
        EXPECT_EQ(control<QToolButton>(w, "tbn_doc_it")->text(), "Undoc&k");
        EXPECT_TRUE(control<QToolButton>(w, "tbn_doc_it")->isChecked());
        settings::MainSettings s;
        // Without dropping the cache the read could be answered from memory and would not show
        // that the setting was stored.
        platform::Registry::reset_cache();
        main_registry(false, s);
        EXPECT_TRUE(s.docked_panels);

        // Docking was done with the button and undocking is done with Ctrl+K, so both ways of
        // switching are covered in each round.
        QTest::keyClick(control<QPlainTextEdit>(w, "m3"), Qt::Key_K, Qt::ControlModifier);
        EXPECT_FALSE(w->docking().thumbnails_docked());
        EXPECT_TRUE(thumbs.panels.isWindow());
        EXPECT_TRUE(thumbs.panels.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(thumbs.panels.isVisible());
        EXPECT_EQ(thumbs.panels.geometry(), thumbs.bounds);
        EXPECT_FALSE(control<QFrame>(w, "right_panel")->isVisible());
        // Undocking sets a width of its own: the window started the round at 900 and ends at 612.
        EXPECT_EQ(w->width(), 612);
        EXPECT_EQ(control<QToolButton>(w, "tbn_doc_it")->text(), "Doc&k");
        EXPECT_FALSE(control<QToolButton>(w, "tbn_doc_it")->isChecked());
        platform::Registry::reset_cache();
        main_registry(false, s);
        EXPECT_FALSE(s.docked_panels);
        // Puts back the starting size, so the second round begins under the same conditions as the
        // first.
        w->resize(900, 500);
    }
    EXPECT_EQ(thumbs.docked, QList<bool>({true, false, true, false}));
    // Two rounds with one docking and one undocking each make four changes, and four arrangements
    // are expected for them.
    EXPECT_EQ(thumbs.arranged, 4);
    // The docking code was given a pointer to a local object, so it is detached before that object
    // goes out of scope.
    w->docking().set_thumbnails_dock(nullptr);
}

TEST_F(MainWindowFrameTest, SortMenu)
{
    // A known start, type 0 and ascending, makes every later value follow from the clicks alone.
    run_settings.set(&settings::MainSettings::sort_type, 0);
    run_settings.set_sort_ascending(true);
    // Creating the window may already have renamed columns, so counting starts here.
    browser->captions = 0;
    w->view_menus().update_column_captions();
    QAction *by_size = w->menu_action("sort_by_size");
    // Choosing a different column changes the sort type from 0 to 1 and keeps the direction.
    by_size->trigger();
    EXPECT_EQ(run_settings.get(&settings::MainSettings::sort_type), 1);
    EXPECT_TRUE(run_settings.sort_ascending());
    // Choosing the column already in use keeps the type and flips the direction, here to
    // descending.
    by_size->trigger();
    EXPECT_EQ(run_settings.get(&settings::MainSettings::sort_type), 1);
    EXPECT_FALSE(run_settings.sort_ascending());
    EXPECT_TRUE(by_size->isChecked());
    // The direction survives a change of column: the list goes back to type 0 but stays
    // descending.
    w->menu_action("sort_by_name")->trigger();
    EXPECT_EQ(run_settings.get(&settings::MainSettings::sort_type), 0);
    EXPECT_FALSE(run_settings.sort_ascending());
    EXPECT_TRUE(w->menu_action("sort_by_name")->isChecked());
    EXPECT_FALSE(by_size->isChecked());
    EXPECT_EQ(w->menu_action("SortAscending1")->text(), "Sort Order [Descending]");
    // This item flips only the direction, and its text has to follow the new state.
    w->menu_action("SortAscending1")->trigger();
    EXPECT_TRUE(run_settings.sort_ascending());
    EXPECT_TRUE(w->menu_action("SortAscending1")->isChecked());
    EXPECT_EQ(w->menu_action("SortAscending1")->text(), "Sort Order [Ascending]");
    // Four menu triggers, four sorts: size twice, name once, sort order once. The columns are
    // renamed once more than that, because of the direct call at the start.
    EXPECT_EQ(browser->resorts, 4);
    // Every sort renames the browser's columns after it.
    EXPECT_EQ(browser->captions, 5);
}

TEST_F(MainWindowFrameTest, ViewMenuAndQuickJumps)
{
    // The codes do not follow the menu's order: List comes last in the menu but has code 1, so
    // each item is paired with its code by name.
    const struct {
        const char *item;
        int view;
    } views[] = {{"Icons1", 0}, {"List1", 1}, {"Details1", 2}, {"SmallIcons1", 3}};
    for (const auto &v : views) {
        w->menu_action(v.item)->trigger();
        EXPECT_EQ(browser->get_view_style(), v.view) << v.item;
        // Only the view shown is marked.
        for (const auto &other : views)
            EXPECT_EQ(w->menu_action(other.item)->isChecked(), other.view == v.view) << v.item << " " << other.item;
    }
    // A view code the browser does not know marks nothing.
    w->view_menus().change_shelly_view(7);
    // The last valid view, code 3, was marked before the call, so this also shows that the old
    // mark is taken away.
    for (const auto &v : views)
        EXPECT_FALSE(w->menu_action(v.item)->isChecked()) << v.item;
    // Each of the two switches is triggered twice, off and on again, so the window ends as it
    // began.
    w->menu_action("Showtoolbar1")->trigger();
    EXPECT_FALSE(w->menu_action("Showtoolbar1")->isChecked());
    EXPECT_FALSE(control<QToolBar>(w, "tb1")->isVisible());
    w->menu_action("Showtoolbar1")->trigger();
    EXPECT_TRUE(control<QToolBar>(w, "tb1")->isVisible());
    w->menu_action("ShowSelectedFiles1")->trigger();
    EXPECT_FALSE(w->menu_action("ShowSelectedFiles1")->isChecked());
    w->menu_action("ShowSelectedFiles1")->trigger();
    EXPECT_TRUE(w->menu_action("ShowSelectedFiles1")->isChecked());
    EXPECT_TRUE(windows.selected->isVisible());

    // Points the documents folder into the test's scratch folder; encodeName turns the path into
    // the local byte form that an environment variable needs.
    qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(files.file("docs")));
    w->menu_action("MyDocuments1")->trigger();
    // The exact path is left open: the jump only has to lead to an existing folder, written with a
    // closing slash.
    EXPECT_TRUE(browser->folder().endsWith('/'));
    EXPECT_TRUE(QFileInfo(browser->folder()).isDir()) << browser->folder().toStdString();
    // Kept so that the desktop jump can be shown to have gone somewhere else; without it a jump
    // that did nothing would pass.
    const QString documents = browser->folder();
    w->menu_action("Desktop1")->trigger();
    EXPECT_NE(browser->folder(), documents);
    EXPECT_TRUE(QFileInfo(browser->folder()).isDir()) << browser->folder().toStdString();
}

TEST_F(MainWindowFrameTest, HelpAndContactTexts)
{
    // The button and Ctrl+F1 must lead to the same command, so the same message is expected twice.
    control<QToolButton>(w, "help_btn")->click();
    QTest::keyClick(control<QPlainTextEdit>(w, "m3"), Qt::Key_F1, Qt::ControlModifier);
    const QString missing =
        "Unable to open the help file.\rCheck that the file: 'Morvane.qhc' exists in the application directory.";
    EXPECT_EQ(prompter.box_texts(), QStringList({missing, missing}));
    // The link is compared as plain text: the spaces in subject and body, including the double one
    // before "Version", stay as they are and are not percent-encoded.
    EXPECT_EQ(app::comments_link(), "mailto:" + QString::fromLatin1(app::kCommentsAddress) +
                                      "?subject=Feedback about Morvane  Version 4.03.01&body=Comments about the "
                                      "application: ");
}

TEST_F(MainWindowFrameTest, FloatingIconAndBack)
{
    w->resize(800, 450);
    // The x of -40 lies off the screen and is expected to become 5, while the y of 60 is kept, so
    // the icon ends up at (5, 60).
    w->kripseme(false, -40, 60);
    EXPECT_TRUE(w->is_iconed());
    app::FloatingIcon *icon = w->floating_icon();
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(icon->isVisible());
    EXPECT_EQ(icon->size(), QSize(66, 66));
    EXPECT_EQ(icon->pos(), QPoint(5, 60));
    // What counts is the menu's entry in the menu bar, so menuAction() is asked; the QMenu itself
    // is hidden anyway while it is not open.
    for (QMenu *m : {control<QMenu>(w, "File1"), control<QMenu>(w, "SFXfile1"), control<QMenu>(w, "View1"), control<QMenu>(w, "Sortby1"), control<QMenu>(w, "Options1"), control<QMenu>(w, "Help1"), control<QMenu>(w, "QuickGoto1")})
        EXPECT_FALSE(m->menuAction()->isVisible()) << m->title().toStdString();

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(files.write("a.txt", "x"))});
    // A drop needs two steps, entering and dropping, and a target that refuses either would not
    // take the file. Both events only point to data, which outlives them here.
    auto drop_accepted = [&](QWidget *target) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return enter.isAccepted() && drop.isAccepted();
    };
    EXPECT_TRUE(drop_accepted(icon));

    control<QAction>(icon, "Runasnormalwindow1")->trigger();
    EXPECT_FALSE(w->is_iconed());
    EXPECT_FALSE(icon->isVisible());
    EXPECT_TRUE(w->isVisible());
    // The window does not return to the 800 by 450 set at the start: leaving icon mode places it
    // at (20, 20) with a size of 615 by 550.
    EXPECT_EQ(w->pos(), QPoint(20, 20));
    EXPECT_EQ(w->size(), QSize(615, 550));
    EXPECT_TRUE(control<QMenu>(w, "File1")->menuAction()->isVisible());
    EXPECT_TRUE(control<QToolBar>(w, "tb1")->isVisible());
    EXPECT_FALSE(control<QFrame>(w, "right_panel")->isVisible());
    EXPECT_TRUE(drop_accepted(w));

    // Goes into icon mode through the menu this time, where the start of the test called kripseme
    // directly.
    w->menu_action("Vanish1")->trigger();
    EXPECT_TRUE(w->is_iconed());
    EXPECT_TRUE(drop_accepted(icon));
    // The drops asked for passwords; a cancel ends each.
    QCoreApplication::processEvents();
}

TEST_F(MainWindowFrameTest, ToolbarShowsThePictureInTheColourfulLook)
{
    const QImage tile = settings::toolbar_picture().toImage();
    ASSERT_FALSE(tile.isNull());
    // The share of the toolbar's bottom row (below the buttons) that shows
    // the tiled picture.
    const auto picture_share = [&] {
        const QImage shown = control<QToolBar>(w, "tb1")->grab().toImage();
        // The last pixel row is taken because the buttons would cover the background higher up.
        const int y = shown.height() - 1;
        int same = 0;
        // The picture repeats from the toolbar's left edge, so the column wraps round: with a tile
        // 64 pixels wide, x = 70 is compared with tile column 6.
        for (int x = 0; x < shown.width(); ++x)
            same += shown.pixelColor(x, y) == tile.pixelColor(x % tile.width(), y % tile.height());
        // The cast forces a real division; with integers any share below a full match would come
        // out as 0.
        return double(same) / shown.width();
    };
    program->set_serious_look(false);
    // The limits leave some room: a few pixels may differ in the colourful look, and some may
    // match by chance in the other.
    EXPECT_GT(picture_share(), 0.9);
    program->set_serious_look(true);
    EXPECT_LT(picture_share(), 0.5);
}

TEST_F(MainWindowFrameTest, AWindowMinimisedByEscapeComesBackAsANormalWindow)
{
    // The assertion inside returns only from this lambda, not from the test; the failure is still
    // recorded.
    const auto press_escape = [&] {
        // Shows the window first, so each use begins with a window that Escape can minimise.
        w->show_again();
        QTest::keyClick(w, Qt::Key_Escape);
        ASSERT_TRUE(w->isMinimized());
    };

    // An archive dialog hides the main window while it is up; closing it
    // brings the window back, not minimised.
    press_escape();
    {
        platform::ScriptedPrompter prompts;
        // The real dialog must open, because the timer below looks for an active modal window.
        prompts.set_run_real_dialogs(true);
        bool hidden_meanwhile = false;
        // ask_archive blocks until its dialog closes, so the check has to be queued beforehand; it
        // then runs inside the dialog's own event loop. The references it captures stay valid
        // because the call returns within this block.
        QTimer::singleShot(0, [&] {
            // Whether the window is hidden can only be seen while the dialog is up, so the answer
            // is stored and checked after the call.
            hidden_meanwhile = !w->isVisible();
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        app::ArchiveWindows services(*w, program->configuration(), windows, program->viewers(), prompts, {});
        // Rejecting the dialog must come back as an empty result.
        EXPECT_FALSE(services.ask_archive(files.path(), "pack", {}).has_value());
        EXPECT_TRUE(hidden_meanwhile);
    }
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isMinimized());

    // Leaving the floating-icon mode likewise.
    press_escape();
    // Starts again from a minimised window, so the way back from the icon also has to clear that
    // state.
    w->kripseme(false, 10, 10);
    control<QAction>(w->floating_icon(), "Runasnormalwindow1")->trigger();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isMinimized());
}

// The Help buttons of the archive creation dialog and of the mail composer
// open the help their opener was handed.
TEST_F(MainWindowFrameTest, ArchiveWindowsOpenTheHelpTheyAreHanded)
{
    platform::ScriptedPrompter prompts;
    prompts.set_run_real_dialogs(true);
    // Counts how often the help function handed to services is called; the same services object
    // serves both windows.
    int opened = 0;
    app::ArchiveWindows services(*w, program->configuration(), windows, program->viewers(), prompts,
                                 [&opened] { ++opened; });
    // Sets up a single click, so it must be called again right before each window that is opened.
    const auto click_help_then_close = [] {
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            control<QToolButton>(dialog, "help_btn")->click();
            // Without this the dialog would stay open and the call that opened it would not
            // return.
            dialog->reject();
        });
    };
    click_help_then_close();
    EXPECT_FALSE(services.ask_archive(files.path(), "pack", {}).has_value());
    EXPECT_EQ(opened, 1);
    click_help_then_close();
    services.compose_mail(files.write("a.txt", "a"));
    EXPECT_EQ(opened, 2);
}

TEST_F(MainWindowFrameTest, LiveHelpOnEveryControlWithAnEntry)
{
    ASSERT_NE(windows.bubble, nullptr);
    // Wide enough for every toolbar button to show.
    w->resize(1200, 600);
    QCoreApplication::processEvents();
    control<QToolButton>(w, "popbub_btn")->click();
    EXPECT_TRUE(w->live_help().on());
    EXPECT_TRUE(control<QToolButton>(w, "popbub_btn")->isChecked());
    EXPECT_EQ(control<QToolButton>(w, "tbn_encrypt_selected")->cursor().shape(), Qt::WhatsThisCursor);

    // Eleven is the number of toolbar buttons: the 14 entries checked in
    // ToolbarButtonsInTheirOrder less 3 separators. In a narrower window the buttons that are cut
    // off would be invisible and not counted.
    EXPECT_EQ(point_at_every_control_with_an_entry(w), 11);

    // The busy state ended while live help is on keeps the help cursor.
    w->wait_onoff(true, 6);
    w->wait_onoff(false, 5);
    EXPECT_EQ(control<QToolButton>(w, "tbn_about")->cursor().shape(), Qt::WhatsThisCursor);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Morvane"));

    // Both archive windows, opened while live help is on: every control
    // with a number shows its entry, and closing the window closes the
    // bubble.
    {
        Tarchive_frm contents(files.path(), prompter, w);
        // The window uses the program's one bubble rather than a bubble of its own, which is why
        // windows.bubble can be checked for it.
        contents.set_live_help_bubble(windows.bubble);
        contents.set_live_help_shown(true);
        contents.show();
        QCoreApplication::processEvents();
        const std::multiset<int> ids = point_at_every_control_with_an_id(&contents);
        // Adding the comparison gives 1 + 1 = 2 for number 310 and 1 + 0 = 1 for the others.
        for (int id : {7, 300, 302, 304, 306, 308, 310, 312})
            EXPECT_EQ(ids.count(id), 1u + (id == 310)) << id;  // drives and folders share 310
        // The last control pointed at leaves the bubble open. This has to hold first, or the check
        // that leaving closes it would prove nothing.
        EXPECT_TRUE(windows.bubble->isVisible());
        control<QToolButton>(&contents, "exit_btn")->click();
        EXPECT_FALSE(contents.isVisible());
        EXPECT_FALSE(windows.bubble->isVisible());
    }
    {
        Tcompress_dlg_frm creation(prompter, w);
        creation.set_live_help_bubble(windows.bubble);
        creation.set_folder(files.path());
        creation.show();
        // Clicked before the pointing starts, because controls that are not visible at that moment
        // are skipped.
        control<QToolButton>(&creation, "enable_password_btn")->click();
        QCoreApplication::processEvents();
        const std::multiset<int> ids = point_at_every_control_with_an_id(&creation);
        // At least one control for each number is asked for here, not an exact count as in the
        // window above.
        for (int id : {7, 9, 400, 404, 405, 410, 420, 421, 425, 430})
            EXPECT_GE(ids.count(id), 1u) << id;
        EXPECT_TRUE(windows.bubble->isVisible());
        control<QToolButton>(&creation, "cancel_btn")->click();
        EXPECT_FALSE(creation.isVisible());
        EXPECT_FALSE(windows.bubble->isVisible());
    }

    // The bubble's stop button ends live help.
    control<QPushButton>(windows.bubble, "stop_live_help_btn")->click();
    // Stopping from the bubble must have the same effect as the toolbar button: the mode ends, the
    // button comes up and the normal cursor returns.
    EXPECT_FALSE(w->live_help().on());
    EXPECT_FALSE(control<QToolButton>(w, "popbub_btn")->isChecked());
    EXPECT_FALSE(windows.bubble->isVisible());
    EXPECT_EQ(control<QToolButton>(w, "tbn_about")->cursor().shape(), Qt::ArrowCursor);
}

// Writes JPEG pictures into dir and thumbnails them into the thumbnails window.
void add_thumbnails(Tpanels_frm *thumbs, test_support::ScratchDir &dir, int count)
{
    // One image serves for all files; it is filled anew and saved in each turn.
    QImage picture(220, 180, QImage::Format_RGB32);
    for (int i = 0; i < count; ++i) {
        // The colours vary from file to file: i = 11 gives red 40 * 5 = 200 and blue 200 - 110 =
        // 90. Blue drops by 10 each time, so a count above 21 would make it negative.
        picture.fill(QColor(40 * (i % 6), 120, 200 - 10 * i));
        // The number is padded to two digits, so i = 3 gives thumb03.jpg.
        const QString path = dir.file(QString("thumb%1.jpg").arg(i, 2, 10, QChar('0')));
        ASSERT_TRUE(picture.save(path, "JPEG"));
        // A negative result means that the picture was not taken in. A failed assertion leaves
        // only this helper, and the calling test goes on.
        ASSERT_GE(thumbs->thumbnail_file_to_panels(path, ".jpg"), 0);
    }
}

TEST_F(MainWindowFrameTest, WheelScrollsOnlyTheDockedThumbnails)
{
    // A thumbnails window shaped like the real one: toolbar, scroll box,
    // the holder of the thumbnails, a thumbnail with its picture.
    FakeThumbnails thumbs;
    auto *bar = new QWidget(&thumbs.panels);
    // The object names are those of the real thumbnails window, which later tests look up as
    // panels_frm_tb1 and container_panel.
    bar->setObjectName("panels_frm_tb1");
    auto *box = new QWidget(&thumbs.panels);
    box->setObjectName("container_panel");
    auto *viewport = new QWidget(box);
    auto *pics = new QWidget(viewport);
    pics->setObjectName("panel_pics");
    auto *thumb = new QFrame(pics);
    auto *picture = new QLabel(thumb);
    w->docking().set_thumbnails_dock(&thumbs);

    // Each row holds the widget under the mouse, whether the thumbnails are docked, the wheel turn
    // and the scroll calls expected. An empty list means that the thumbnails must not move.
    const struct {
        const char *name;
        QWidget *target;
        bool docked;
        int delta;
        std::vector<bool> scrolls;
    } rows[] = {
        {"thumbnail, down", thumb, true, -120, {false}},
        {"its picture, up", picture, true, 120, {true}},
        {"holder", pics, true, -120, {false}},
        {"scroll box", viewport, true, 120, {true}},
        {"sideways turn", thumb, true, 0, {}},
        {"toolbar of the thumbnails", bar, true, -120, {}},
        {"the browser", browser->list, true, -120, {}},
        {"floating thumbnails", thumb, false, -120, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The button toggles, so it is pressed only when the current state differs from the one
        // the row needs.
        if (w->docking().thumbnails_docked() != row.docked)
            control<QToolButton>(w, "tbn_doc_it")->click();
        ASSERT_EQ(w->docking().thumbnails_docked(), row.docked);
        thumbs.scrolls.clear();
        const bool used = test_support::turn_wheel(row.target, row.delta);
        EXPECT_EQ(thumbs.scrolls, row.scrolls);
        // Nothing is asked about the result when no scroll is expected, because the widget under
        // the mouse may use the turn for itself.
        if (!row.scrolls.empty()) {
            EXPECT_TRUE(used);
        }
    }
    // The fake and its child widgets are about to be destroyed, so the docking code must let go of
    // its pointer first.
    w->docking().set_thumbnails_dock(nullptr);
}

TEST_F(MainWindowFrameTest, WheelOverTheRealDockedThumbnailsStepsHalfAThumbnail)
{
    ASSERT_NE(thumbs_window(), nullptr);
    add_thumbnails(thumbs_window(), files, 12);
    w->resize(900, 420);
    // Docked before the pictures are arranged, so the scroll range measured below belongs to the
    // docked size.
    control<QToolButton>(w, "tbn_doc_it")->click();
    ASSERT_TRUE(w->docking().thumbnails_docked());
    QCoreApplication::processEvents();
    thumbs_window()->arrange_panels();
    QScrollBar *scroll_bar = control<QScrollArea>(thumbs_window(), "container_panel")->verticalScrollBar();
    // The value is clamped to the bar's range, so there must be room beyond the start of 100 for a
    // full step down.
    ASSERT_GT(scroll_bar->maximum(), 200);
    // A turn of 120 is one notch of a usual wheel and should move by half the height of a
    // thumbnail's box.
    const int step = thumbs_window()->thumb_box().height() / 2;
    scroll_bar->setValue(100);
    EXPECT_TRUE(test_support::turn_wheel(thumbs_window()->panel(2), -120));
    EXPECT_EQ(scroll_bar->value(), 100 + step);
    // Two notches up from 100 + step, one over a picture and one over the empty part of the box,
    // lead through 100 to 100 - step.
    EXPECT_TRUE(test_support::turn_wheel(control<QLabel>(thumbs_window()->panel(2), "image"), 120));
    EXPECT_TRUE(test_support::turn_wheel(control<QScrollArea>(thumbs_window(), "container_panel")->viewport(), 120));
    EXPECT_EQ(scroll_bar->value(), 100 - step);
}

TEST_F(MainWindowFrameTest, ViewerToolbarsFollowTheCaptionsAndLiveHelp)
{
    Tpic_frm *viewer = picture_viewer();
    Tpanels_frm *thumbs = thumbs_window();
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(thumbs, nullptr);
    // Created without a parent, so the test deletes it at the end.
    windows.options = new Toptions_frm(run_settings, prompter, program.get());
    add_thumbnails(thumbs, files, 1);
    viewer->show();
    // Controls that are not visible are not counted by the pointing further down, so this panel is
    // opened beforehand.
    control(viewer, "colors_panel")->show();
    thumbs->show();
    thumbs->arrange_panels();
    QCoreApplication::processEvents();

    QToolBar *viewer_bars[] = {control<QToolBar>(viewer, "tb1"), control<QToolBar>(thumbs, "panels_frm_tb1")};
    // Captions go off first and on last, which leaves the toolbars in their captioned state for
    // the rest of the test.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        w->show_captions(on);
        EXPECT_EQ(control<QToolBar>(w, "tb1")->height(), on ? 38 : 25);
        for (QToolBar *bar : viewer_bars) {
            SCOPED_TRACE(bar->objectName().toStdString());
            EXPECT_EQ(bar->height(), on ? 38 : 25);
            EXPECT_EQ(bar->toolButtonStyle(), on ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
            // Without captions every button still shows its picture.
            for (QAction *a : bar->actions()) {
                if (a->isVisible()) {
                    EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
                }
            }
        }
    }

    // Reads the button's icon afresh on each call, so it can be compared before, during and after
    // live help. The comparison uses QImage, which compares pixels; QPixmap has no such operator.
    auto live_help_picture = [this] {
        return control<QToolButton>(windows.options.data(), "start_li_help_btn")->icon().pixmap(16).toImage();
    };
    EXPECT_EQ(live_help_picture(), settings::image_list_picture(settings::kLiveHelpOffImage).toImage());
    // One click in the main window must reach the viewer's menu, the options window and the
    // cursors of both other windows.
    control<QToolButton>(w, "popbub_btn")->click();
    ASSERT_TRUE(w->live_help().on());
    EXPECT_EQ(control<QAction>(viewer, "EnableLiveHelp1")->text(), "Stop Live help");
    EXPECT_TRUE(control<QToolButton>(windows.options.data(), "start_li_help_btn")->isChecked());
    EXPECT_EQ(live_help_picture(), settings::image_list_picture(settings::kLiveHelpOnImage).toImage());
    // The same four widgets are checked with live help on and again after it is off; two of them
    // are toolbar buttons, found through their actions.
    QWidget *cursor_holders[] = {
        viewer_bars[0]->widgetForAction(control<QAction>(viewer, "prev_btn")), control<QLabel>(viewer, "im"),
        viewer_bars[1]->widgetForAction(control<QAction>(thumbs, "dock_btn")), control(thumbs, "container_panel")};
    for (QWidget *c : cursor_holders)
        EXPECT_EQ(c->cursor().shape(), Qt::WhatsThisCursor) << c->objectName().toStdString();

    // Every control that carries an entry number shows its entry.
    const struct {
        QWidget *window;
        // Written as sums and compared with the total of visible controls that carry a number: 22
        // for the viewer and 7 for the thumbnails.
        int controls;
    } checked[] = {{viewer, 9 + 13}, {thumbs, 5 + 2}};
    for (const auto &win : checked) {
        SCOPED_TRACE(win.window->objectName().toStdString());
        EXPECT_EQ(point_at_every_control_with_an_entry(win.window), win.controls);
    }

    control<QToolButton>(w, "popbub_btn")->click();
    EXPECT_FALSE(w->live_help().on());
    EXPECT_EQ(control<QAction>(viewer, "EnableLiveHelp1")->text(), "Start Live help");
    EXPECT_EQ(live_help_picture(), settings::image_list_picture(settings::kLiveHelpOffImage).toImage());
    for (QWidget *c : cursor_holders)
        EXPECT_EQ(c->cursor().shape(), Qt::ArrowCursor) << c->objectName().toStdString();
    delete windows.options.data();
}

// The thumbnails window where the stored setting puts it at start; each
// stored value starts a fresh program.
class ThumbnailsAtStartTest : public main_window_test::MainWindowFixture, public testing::WithParamInterface<bool> {};

TEST_P(ThumbnailsAtStartTest, StoredDockingDecidesWhereTheyStart)
{
    const bool docked = GetParam();
    settings::MainSettings s;
    main_registry(false, s);  // the first use writes the defaults
    // Written after the defaults, so that they cannot replace it.
    write_docked_panels(docked);
    platform::Registry::reset_cache();
    // The program is made last, because it is the start that has to pick up the stored value.
    make_program(app::CommandLine({"--"}, files.path()));
    create_windows();
    w->show();
    QCoreApplication::processEvents();
    ASSERT_NE(thumbs_window(), nullptr);
    EXPECT_EQ(w->docking().thumbnails_docked(), docked);
    EXPECT_EQ(control<QToolButton>(w, "tbn_doc_it")->isChecked(), docked);
    EXPECT_EQ(control<QToolButton>(w, "tbn_doc_it")->text(), docked ? "Undoc&k" : "Doc&k");
    // The comparison gives a bool that has to equal docked, so one line covers both runs: the dock
    // site is the parent when docked and must not be when floating.
    EXPECT_EQ(thumbs_window()->parentWidget() == control<QWidget>(w, "right_panel_docksite"), docked);
    EXPECT_EQ(thumbs_window()->isWindow(), !docked);
    // A docked window is on show from the start, while a floating one exists but stays hidden.
    EXPECT_EQ(thumbs_window()->isVisible(), docked);
    EXPECT_EQ(control<QAction>(thumbs_window(), "dock_btn")->isEnabled(), !docked);
    EXPECT_EQ(control<QFrame>(w, "right_panel")->isVisible(), docked);
}
// Runs the test once for each value and names the runs "docked" and "floating", so a failure tells
// which one it was.
INSTANTIATE_TEST_SUITE_P(MainWindowFrame, ThumbnailsAtStartTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "docked" : "floating"; });

TEST_F(MainWindowFrameTest, NarrowWindowOffersTheCutOffButtonsAsAMenu)
{
    // This is the name Qt itself gives the button that appears when a toolbar is too narrow; the
    // menu tb1_cut_off is looked up as its child.
    auto *more = control<QToolBar>(w, "tb1")->findChild<QToolButton *>("qt_toolbar_ext_button");
    ASSERT_NE(more, nullptr);
    auto *menu = more->findChild<QMenu *>("tb1_cut_off");
    ASSERT_NE(menu, nullptr);
    w->resize(1200, 500);
    QCoreApplication::processEvents();
    EXPECT_FALSE(more->isVisible());

    // 612 is the width an undocking gives the window.
    for (int width : {800, 612}) {
        SCOPED_TRACE(width);
        w->resize(width, 500);
        QCoreApplication::processEvents();
        EXPECT_EQ(control<QToolBar>(w, "tb1")->height(), 38);
        ASSERT_TRUE(more->isVisible());
        QStringList cut_off;
        for (QToolButton *b : control<QToolBar>(w, "tb1")->findChildren<QToolButton *>()) {
            // Qt hides the buttons that do not fit, so the hidden ones are those cut off. The
            // extension button is a child of the toolbar too and must be left out.
            if (b != more && !b->isVisible()) {
                cut_off << b->text() + (b->isEnabled() ? "" : " [off]");
            }
        }
        more->click();
        QStringList offered;
        for (QAction *a : menu->actions())
            offered << a->text() + (a->isEnabled() ? "" : " [off]");
        // Makes sure that something was cut off; two empty lists would be equal and prove nothing.
        EXPECT_TRUE(cut_off.contains("&About"));
        // Order counts as well as content, and a disabled button must be offered as a disabled
        // item.
        EXPECT_EQ(offered, cut_off);
        menu->close();
    }

    // An item runs its button's command.
    prompter.clear();
    // The window is still at the 612 of the last round, so the menu again holds the buttons cut
    // off at that width.
    more->click();
    for (QAction *a : menu->actions())
        if (a->text() == "He&lp")
            a->trigger();
    // Exactly one box shows that the item ran the help command, and ran it once.
    EXPECT_EQ(prompter.box_texts(),
              QStringList({"Unable to open the help file.\rCheck that the file: 'Morvane.qhc' exists in the application "
                           "directory."}));
    menu->close();
}

}  // namespace

// The contents window extracts on one of the program's workers: while it
// runs, the program counts it (its close would ask and wait), and the entry
// is written once it ends (closing the window waits for that).
TEST_F(MainWindowFrameTest, ArchiveWindowExtractsOnTheProgramsWorkers)
{
    const QString z = files.write("z.txt", "zulu");
    ASSERT_TRUE(archive::create_archive({{z}, files.file("c.cmp"), {}, nullptr}).ok());
    // The source goes away once it is packed, so it cannot be mistaken for the extracted file.
    QFile::remove(z);
    // The answer is queued beforehand, since the question comes up in the middle of the extraction
    // call.
    prompter.push_answer(platform::Answer::Yes);  // start the decompression
    bool clicked = false;
    bool counted = false;
    // A repeating timer is used because the window may not be up at the first tick; ticks that
    // find no contents window do nothing.
    QTimer finder;
    finder.setInterval(10);
    QObject::connect(&finder, &QTimer::timeout, [&] {
        auto *contents = qobject_cast<Tarchive_frm *>(QApplication::activeModalWidget());
        if (!contents || clicked)
            return;
        // Set before the calls below, so that a tick arriving while one of them runs the event
        // loop does not start a second extraction.
        clicked = true;
        contents->mark_all(true);
        contents->extract_now_btnClick();
        // Read right after the start and before the window closes, while the extraction should
        // still be counted as running.
        counted = program->workers().command_running();
        contents->close();
    });
    finder.start();
    // Does not return until the contents window has closed, so all the work on the window happens
    // in the timer.
    program->commands().readHeader(files.file("c.cmp"));
    finder.stop();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(counted);
    // The file may be read only after the worker has finished; reading earlier could find it
    // missing or half written.
    ASSERT_TRUE(workers_ended(30000));
    EXPECT_FALSE(program->workers().command_running());
    // Into the program's folder, as its question said.
    EXPECT_EQ(files.read(QDir(program->configuration().dir()).filePath("z.txt")), QByteArray("zulu"));
}
