// What the browser's keys, buttons and popup items reach in the main window:
// the picture viewer, the thumbnail commands and the tag form.

#include "app/browser_host.h"
#include "app/main_pictures.h"
#include "browser/shelly_fame.h"
#include "links/viewer_link.h"
#include "main_window_fixture.h"
#include "dialogs/FileList_form.h"
#include "dialogs/boxes_form.h"
#include "links/selected_files.h"
#include "dialogs/list_of_selected_form.h"
#include "looks/menu_look.h"
#include "dialogs/message_form.h"
#include "options/option_form.h"
#include "viewers/panels_form.h"
#include "viewers/pic_form.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QScrollBar>
#include <QImage>
#include <QToolButton>

#include "settings/program_settings.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

// Drives the browser host, the thumbnails window and the browser frame inside a test program built
// by the shared fixture, then checks windows, files and message boxes. One fixture makes the
// windows and a host and calls the host directly; the other builds the program with a browser
// frame and works through its actions, list and selection. Both feed commands through the
// program's list of selected files, which their select helpers refill. Table rows run against the
// same windows, so a row resets what an earlier one left behind. Replies for the scripted prompter
// are queued before the call that asks for them.
class BrowserHostTest : public main_window_test::MainWindowFixture {
protected:
    // The order matters: the host is built from the program and its main window, so both must
    // exist first. Startup is marked as done last, because a folder change before that mark starts
    // no thumbnails.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        make_program(app::CommandLine({"--"}, files.path()));
        create_windows();
        host = app::make_browser_host(*program, w);
        ASSERT_NE(thumbs_window(), nullptr);
        ASSERT_NE(picture_viewer(), nullptr);
        program->state().set_startup_done(true);
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
    }

    // Writes a plain 160 by 120 JPEG and returns its path; the viewer tests compare against that
    // size. The check is an EXPECT because an ASSERT cannot be used in a function that returns a
    // value.
    QString picture(const QString &name)
    {
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(QColor(30, 140, 90));
        const QString path = files.file(name);
        EXPECT_TRUE(image.save(path, "JPEG"));
        return path;
    }
    // Replaces the program's own list of files to work on. No row in a browser list is selected by
    // this.
    void select(const QStringList &paths)
    {
        program->selected_files().clear();
        for (const QString &p : paths)
            program->selected_files().put(p);
    }
    void auto_load(bool on) { run_settings.set(&settings::Options::auto_load_images, on); }
    // Reads the window flag rather than the real stacking order, so the answer does not depend on
    // the window system.
    static bool on_top(QWidget *window) { return window->windowFlags() & Qt::WindowStaysOnTopHint; }

    BrowserHost *host = nullptr;
};

TEST_F(BrowserHostTest, PicturesOpenedFromTheList)
{
    const QString path = picture("Photo.jpg");
    const struct {
        const char *name;
        links::PathCommand command;
        bool auto_load;
        // Thumbnails expected afterwards. Enter adds one while automatic loading is off, but none
        // while it is on; a double click adds none.
        int thumbnails;
    } rows[] = {
        {"double click", links::PathCommand::ViewPicture, false, 0},
        {"Enter", links::PathCommand::ViewPictureWithThumbnail, false, 1},
        {"Enter while the folder's thumbnails load by themselves", links::PathCommand::ViewPictureWithThumbnail,
         true, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Both windows are emptied or hidden first, otherwise a window still open from the
        // previous row would satisfy the visibility checks.
        thumbs_window()->clear_all_images();
        thumbs_window()->hide();
        picture_viewer()->hide();
        auto_load(row.auto_load);
        host->run_path_command(row.command, path);
        EXPECT_TRUE(picture_viewer()->isVisible());
        EXPECT_EQ(picture_viewer()->picture().size(), QSize(160, 120));
        EXPECT_TRUE(on_top(picture_viewer()));
        // The thumbnail is finished in the background, so the row that expects one waits up to ten
        // seconds before counting.
        if (row.thumbnails > 0) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return !thumbs_window()->making_thumbnails(); }, 10000));
        }
        EXPECT_EQ(thumbs_window()->panelakia_count(), row.thumbnails);
        EXPECT_EQ(thumbs_window()->isVisible(), row.thumbnails > 0);
        // Panel 0 exists only in the row that made a thumbnail, so it must not be asked for in the
        // others.
        if (row.thumbnails > 0) {
            EXPECT_EQ(thumbs_window()->panel(0)->file_name(), path);
        }
    }
    // Checked once for all rows: opening a picture must not raise a message box. The texts are
    // joined into the failure output.
    EXPECT_TRUE(prompter.box_texts().isEmpty()) << prompter.box_texts().join('|').toStdString();
}

TEST_F(BrowserHostTest, PreviewDoubleClickShowsThePictureAboveTheThumbnails)
{
    // A precondition: if the thumbnails window were not on top to begin with, finding the flag
    // gone later would prove nothing.
    ASSERT_TRUE(on_top(thumbs_window()));
    host->view_picture(picture("preview.jpg"));
    EXPECT_TRUE(picture_viewer()->isVisible());
    EXPECT_EQ(picture_viewer()->picture().size(), QSize(160, 120));
    EXPECT_FALSE(on_top(thumbs_window()));

    // A picture that cannot be shown leaves the thumbnails window as it was.
    thumbs_window()->set_stay_on_top(true);
    // The successful view above cleared the flag, so it was set again first. This path was never
    // written, which makes the view fail.
    host->view_picture(files.file("gone.jpg"));
    EXPECT_TRUE(on_top(thumbs_window()));
}

TEST_F(BrowserHostTest, SelectedPicturesBecomeThumbnails)
{
    const struct {
        const char *name;
        links::MainCommand command;
        bool auto_load;
        // True for the popup command with automatic loading on. The toolbar command leaves the
        // folder run alone even then.
        bool stops_the_folder_run;
    } rows[] = {
        {"popup item, folder run on", links::MainCommand::ThumbnailSelectedImages, true, true},
        {"popup item, folder run off", links::MainCommand::ThumbnailSelectedImages, false, false},
        {"toolbar button", links::MainCommand::ShowSelectedImages, true, false},
    };
    const QString a = picture("a.jpg");
    const QString text = files.write("notes.txt", "x");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        thumbs_window()->clear_all_images();
        auto_load(row.auto_load);
        program->state().stop_thumbs() = false;
        // A marker in the queue, for a file that does not exist. Whether it is still there
        // afterwards shows if the command dropped the waiting folder run.
        program->pictures().runs().queue = QStringList{files.file("queued.jpg")};
        // One picture and one text file: the picture becomes the single thumbnail counted below
        // and the text file ends up as a log row.
        select({a, text});
        host->run_main_command(row.command);
        EXPECT_EQ(program->state().stop_thumbs(), row.stops_the_folder_run);
        EXPECT_EQ(program->pictures().runs().queue.isEmpty(), row.stops_the_folder_run);
        // The thumbnail is made on a worker and arrives through the event loop.
        EXPECT_TRUE(QTest::qWaitFor([this] { return thumbs_window()->panelakia_count() == 1; }, 10000));
        // The list window must end up empty even though one of the two entries was refused.
        EXPECT_EQ(windows.selected->countLb1(), 0);
        EXPECT_TRUE(log_rows().contains("notes.txt is not viewable image. Cannot display it.|File Type"));
    }
}

// The folder holds two pictures and a text file, so a full run gives 2 thumbnails. Automatic
// loading and a finished start are both needed; with either missing the count is 0.
TEST_F(BrowserHostTest, AChangeOfFolderStartsItsThumbnailsWhenAsked)
{
    picture("one.jpg");
    picture("two.jpg");
    files.write("notes.txt", "x");
    const struct {
        const char *name;
        bool auto_load;
        bool started;
        int thumbnails;
    } rows[] = {
        {"thumbnails load by themselves", true, true, 2},
        {"they do not", false, true, 0},
        {"the start has not finished", true, false, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        thumbs_window()->clear_all_images();
        auto_load(row.auto_load);
        program->state().set_startup_done(row.started);
        // The flag starts as false, so a true at the end of a row was set by the folder change
        // itself. A row that starts a new run must end with it false.
        program->state().stop_thumbs() = false;
        host->folder_changed(files.path());
        // The new folder is recorded in the configuration in all three rows, also when no
        // thumbnails are started.
        EXPECT_EQ(program->configuration().dir(), files.path());
        if (row.thumbnails > 0) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return !thumbs_window()->making_thumbnails(); }, 10000));
        }
        EXPECT_EQ(thumbs_window()->panelakia_count(), row.thumbnails);
        // The stop of a run before it stays when no new run starts.
        EXPECT_EQ(program->state().stop_thumbs(), row.thumbnails == 0);
    }
}

// Records the tag forms it was asked to show.
class TagViewers : public links::ViewerLink {
public:
    // Stores the request as one string, mode first and then the path, so a single comparison
    // checks both. A request to edit x.mp3 is kept as "edit x.mp3".
    void show_id3_tag(const QString &file, bool editable) override
    {
        shown << (editable ? QStringLiteral("edit ") : QStringLiteral("show ")) + file;
    }
    QStringList shown;
};

class TagFromTheBrowserTest : public main_window_test::MainWindowFixture {
protected:
    // The recorder is put in place before the program and its browser are built, so tag requests
    // from the browser reach it instead of opening a form. Tests check the frame for null before
    // they use it.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        viewer_link = &viewers;
        frame = make_program_with_browser();
    }
    void select(const QStringList &paths)
    {
        program->selected_files().clear();
        for (const QString &p : paths)
            program->selected_files().put(p);
    }

    TagViewers viewers;
    TShelly_Frame *frame = nullptr;
};

TEST_F(TagFromTheBrowserTest, EditTagOpensTheTagFormForEditing)
{
    ASSERT_NE(frame, nullptr);
    // The upper-case extension is deliberate: the file must be accepted as an MP3 whatever the
    // case of its name.
    const QString song = files.write(QStringLiteral("Song.MP3"), "mp3");
    const QString other = files.write(QStringLiteral("two.mp3"), "mp3");
    const QString text = files.write(QStringLiteral("notes.txt"), "t");
    // Two separate actions lead to the same command and must behave alike, so the whole sequence
    // runs once for each.
    for (QAction *item : {control<QAction>(frame, "tbn_id3_view"), control<QAction>(frame, "EditID3tag1")}) {
        SCOPED_TRACE(item->objectName().toStdString());
        viewers.shown.clear();
        prompter.clear();
        // The files are put in the program's list without selecting browser rows, so the action is
        // enabled by hand instead of relying on the browser to do it.
        item->setEnabled(true);

        select({song});
        item->trigger();
        EXPECT_EQ(viewers.shown, QStringList{QStringLiteral("edit ") + song});

        // Two files, or one that is no MP3: said, and no form.
        select({song, other});
        item->trigger();
        select({text});
        item->trigger();
        // Still the one form from the first trigger; neither refused selection added another.
        EXPECT_EQ(viewers.shown.size(), 1);
        EXPECT_EQ(prompter.box_texts(),
                  (QStringList{QStringLiteral("Only one MP3 file can be edited at a time."),
                               QStringLiteral("File is not [mp3]\rFile: ") + text + QStringLiteral("\r.txt")}));
    }
}

}  // namespace

namespace {

using BrowserSelectionTest = TagFromTheBrowserTest;

TEST_F(BrowserSelectionTest, SelectionSwitchesTheArchiveAndSelfExtractingCommandsEverywhere)
{
    ASSERT_NE(frame, nullptr);
    // The content is a single letter and no real archive, so the commands are expected to go by
    // the file's name.
    files.write(QStringLiteral("pack.cmp"), "c");
    files.write(QStringLiteral("notes.txt"), "t");
    files.write(QStringLiteral("b.txt"), "b");
    QDir().mkdir(files.file(QStringLiteral("sub")));
    // The files must be on disk before the folder is opened, since the rows are later selected by
    // name in the loaded list.
    ASSERT_TRUE(frame->goto_path(files.path()));
    const bool mail_before = program->configuration().outlook_available();
    const struct {
        QStringList names;
        bool mail;  // a mail program is set up
        // Decompress needs a selection made up of .cmp files: notes.txt together with pack.cmp
        // counts as something to compress. A folder can be compressed but not made
        // self-extracting. The mail variant needs both the self-extracting condition and a mail
        // program. An empty selection switches everything off, even with mail available.
        bool compress, decompress, sfx, sfx_mail;
    } rows[] = {
        {{"pack.cmp"}, true, false, true, true, true},
        {{"notes.txt"}, true, true, false, true, true},
        {{"notes.txt"}, false, true, false, true, false},
        {{"notes.txt", "b.txt"}, true, true, false, true, true},
        {{"notes.txt", "pack.cmp"}, false, true, false, true, false},
        {{"sub"}, true, true, false, false, false},
        {{}, true, false, false, false, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE((r.names.join(QLatin1Char(' ')) + (r.mail ? " mail" : "")).toStdString());
        program->configuration().set_outlook_available(r.mail);
        frame->select_names(r.names);
        // Called by hand after selecting from code, so that the commands are brought up to date
        // before they are checked.
        frame->one_was_selected();
        // The same command appears in the main window and in the browser frame. Each place is
        // checked separately, so that one left out of the update is noticed.
        EXPECT_EQ(control<QToolButton>(w, "compress_btn")->isEnabled(), r.compress);
        EXPECT_EQ(control<QAction>(frame, "CompressFiles1")->isEnabled(), r.compress);
        EXPECT_EQ(control<QToolButton>(w, "decompress_btn")->isEnabled(), r.decompress);
        EXPECT_EQ(w->menu_action("Decompress1")->isEnabled(), r.decompress);
        EXPECT_EQ(control<QAction>(frame, "DecompressFiles1")->isEnabled(), r.decompress);
        EXPECT_EQ(w->menu_action("Selfextractingfile1")->isEnabled(), r.sfx);
        EXPECT_EQ(control<QAction>(frame, "CreateSelfExtractingfile1")->isEnabled(), r.sfx);
        EXPECT_EQ(w->menu_action("CreateSFXandEmailit1")->isEnabled(), r.sfx_mail);
        EXPECT_EQ(control<QAction>(frame, "CreateSFXandEmailit1")->isEnabled(), r.sfx_mail);
    }
    // Puts back the value read at the start, as the rows overwrite the program's configuration.
    program->configuration().set_outlook_available(mail_before);
}

}  // namespace

namespace {

TEST_F(BrowserSelectionTest, ALabelBeingRenamedKeepsItsKeys)
{
    ASSERT_NE(frame, nullptr);
    files.write(QStringLiteral("a.txt"), "a");
    ASSERT_TRUE(frame->goto_path(files.path()));
    w->show();
    // Qt reports a focus widget only within the active window, so without this the focus check
    // below would fail.
    QApplication::setActiveWindow(w);
    QAbstractItemView *view = frame->list_view();
    const QModelIndex a = frame->list_model()->index(frame->list_model()->row_of(QStringLiteral("a.txt")), 0);
    view->edit(a);
    // An item view creates its editor as a child of the viewport, which is why it is searched for
    // there.
    auto *editor = view->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    // Ctrl+X cuts the text instead of closing the window; Esc cancels the
    // edit instead of minimising the window.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(editor->text().isEmpty());
    QTest::keyClick(editor, Qt::Key_Escape);
    // Lets pending events from closing the editor run before the results are checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->isMinimized());
    // The editor was empty when Esc was pressed. The file and its row must both keep the old name,
    // which shows that the empty text was not taken as a rename.
    EXPECT_TRUE(QFile::exists(files.file(QStringLiteral("a.txt"))));
    EXPECT_EQ(frame->list_model()->item(a.row()).name, QStringLiteral("a.txt"));
    // Elsewhere Esc still minimises.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(w->isMinimized());
}


TEST_F(BrowserHostTest, ThumbnailsMoveFileGoesThroughTheMoveWithItsQuestions)
{
    test_support::ScratchDir other;
    const struct {
        const char *name;
        bool own_folder;
        bool taken;
        platform::Answer overwrite;
        QString first_box;
        bool moved;
    } rows[] = {
        {"into its own folder", true, false, platform::Answer::Yes,
         "You tried to copy the file to the same destination folder as it was originally located in !", false},
        {"over a file, No", false, true, platform::Answer::No, "The destination file exits.", false},
        {"over a file, Yes", false, true, platform::Answer::Yes, "The destination file exits.", true},
        {"into a free name", false, false, platform::Answer::Yes, QString(), true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        thumbs_window()->clear_all_images();
        prompter.clear();
        // Written again for each row, because a successful move takes the picture away.
        const QString a = picture("a.jpg");
        const QString there = other.file("a.jpg");
        // The row that overwrites leaves its result here, and the last row needs the name to be
        // free.
        QFile::remove(there);
        if (row.taken)
            other.write("a.jpg", "theirs");
        ASSERT_GE(thumbs_window()->thumbnail_file_to_panels(a, ".jpg"), 0);
        // The move acts on the panel the popup was opened for; after the clearing above, the new
        // thumbnail is panel 0.
        thumbs_window()->set_popup_target(0);
        // The reply to the folder question. The overwrite answer is queued only when the name is
        // taken, so no unused answer is left waiting.
        prompter.push_reply(row.own_folder ? files.path() : other.path());
        if (row.taken)
            prompter.push_answer(row.overwrite);
        thumbs_window()->MoveFile1Click();
        const QStringList boxes = prompter.box_texts();
        if (!row.first_box.isEmpty()) {
            ASSERT_FALSE(boxes.isEmpty());
            EXPECT_TRUE(boxes.first().startsWith(row.first_box)) << boxes.first().toStdString();
        }
        EXPECT_EQ(QFile::exists(a), !row.moved);
        // A numbered copy in either folder would mean that the name clash was settled by renaming
        // instead of by asking.
        EXPECT_FALSE(QFile::exists(files.file("a (1).jpg")));
        EXPECT_FALSE(QFile::exists(other.file("a (1).jpg")));
        EXPECT_EQ(thumbs_window()->panelakia_count(), row.moved ? 0 : 1);
        if (row.moved) {
            // JPEG data begins with these two bytes, which is enough to tell the moved picture
            // from the text "theirs" it may have replaced.
            EXPECT_EQ(test_support::ScratchDir::read(there).left(2), QByteArray("\xFF\xD8"));
        } else {
            EXPECT_EQ(boxes.last(), QStringLiteral("Did not move the file."));
            if (row.taken) {
                EXPECT_EQ(test_support::ScratchDir::read(there), QByteArray("theirs"));
            }
        }
    }
}

TEST_F(BrowserHostTest, TheRunsWindowsReachWhoUsesThem)
{
    TFileList_frm confirmation;
    Tboxes_frm grid;
    // Held by a pointer so that the window can be destroyed halfway through the test, while the
    // main window lives on.
    auto options = std::make_unique<Toptions_frm>(run_settings, prompter, program.get());
    windows.file_list = &confirmation;
    windows.boxes = &grid;
    windows.options = options.get();
    // Must come after the three windows are assigned, so that the links are made to these ones.
    app::connect_windows(*program, windows);

    // The browser's "use the selected files" asks with the run's
    // confirmation list.
    select({picture("a.jpg"), picture("b.jpg")});
    prompter.push_reply(true);
    EXPECT_EQ(host->showselected_files(), 2);
    EXPECT_EQ(confirmation.count(), 2);

    // The progress window's Minimize empties the run's progress grid.
    grid.handle_command("I50");
    // Makes sure there is something to empty; otherwise a count of 0 after the click would prove
    // nothing.
    ASSERT_GT(grid.grid().filled_count(), 0);
    QTest::mouseClick(control<QPushButton>(windows.progress, "minimize_btn"), Qt::LeftButton);
    EXPECT_EQ(grid.grid().filled_count(), 0);

    // The menus' look follows the options window's "Serious" button while
    // that window exists, and keeps its last look after it.
    run_settings.set(&settings::Options::nice_look, false);
    EXPECT_TRUE(w->menu_look().plain_look_now());
    run_settings.set(&settings::Options::nice_look, true);
    EXPECT_FALSE(w->menu_look().plain_look_now());
    options.reset();
    run_settings.set(&settings::Options::nice_look, false);
    // With the window alive this setting gave the plain look. Now it must change nothing, so the
    // answer stays at the last value, false.
    EXPECT_FALSE(w->menu_look().plain_look_now());
    w->menu_look().set_plain_look_source({});
}

TEST_F(BrowserHostTest, ThumbnailsAreaOffersTheOptionsPopupMenu)
{
    Toptions_frm options(run_settings, prompter, program.get());
    windows.options = &options;
    app::connect_windows(*program, windows);
    thumbs_window()->show();
    QMenu *menu = control<QMenu>(windows.options.data(), "options_pop_menu");
    EXPECT_FALSE(menu->isVisible());
    // The signal is sent directly instead of imitating a right click. The menu has to open without
    // blocking, or this call would not return while it is open.
    emit control<QScrollArea>(thumbs_window(), "container_panel")->customContextMenuRequested(QPoint(10, 10));
    EXPECT_TRUE(menu->isVisible());
    menu->close();
}

}  // namespace

namespace {

using FinishedFilesTest = TagFromTheBrowserTest;

TEST_F(FinishedFilesTest, ABatchUpdatesItsOwnRowsWithoutReadingTheFolderAgain)
{
    ASSERT_NE(frame, nullptr);
    w->show();
    const QStringList names = {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")};
    QStringList paths;
    for (const QString &n : names)
        paths << files.write(n, "plain " + n.toUtf8());
    // Eighty fillers, z00.dat to z79.dat, make the list long enough to scroll. Their first letter
    // lets names_shown leave them out.
    for (int i = 0; i < 80; ++i)
        files.write(QStringLiteral("z%1.dat").arg(i, 2, 10, QLatin1Char('0')), "x");
    ASSERT_TRUE(frame->goto_path(files.path()));
    // A selection in the list, scrolled away from; the files come from
    // elsewhere (the command line, a drop).
    frame->select_names({QStringLiteral("z40.dat")});
    frame->one_was_selected();
    QAbstractItemView *view = frame->list_view();
    view->scrollToBottom();
    // The scroll position and the load count are the baselines: reading the folder again would
    // raise the count, and rebuilding the list could move the view.
    const int scrolled = view->verticalScrollBar()->value();
    const int reads = frame->list_model()->loads();
    // Returns the names in the order of the model, so comparing the result also checks where the
    // new rows were placed.
    const auto names_shown = [this] {
        QStringList out;
        for (const auto &item : frame->list_model()->items())
            if (!item.name.startsWith(QLatin1Char('z')))
                out << item.name;
        return out;
    };
    const auto selected = [this, view] {
        QStringList out;
        for (const QModelIndex &i : view->selectionModel()->selectedRows())
            out << frame->list_model()->item(i.row()).name;
        return out;
    };

    struct Step {
        const char *what;
        std::function<void()> run;
        QStringList shown;
    };
    // The order is fixed: decrypting works on the .mvn files that encrypting left behind, and must
    // bring the original names back.
    const Step steps[] = {
        {"encrypt",
         [&] {
             select(paths);
             prompter.push_reply(QStringLiteral("pw"));
             w->run_command(app::Command::Encrypt);
         },
         {QStringLiteral("a.txt.mvn"), QStringLiteral("b.txt.mvn"), QStringLiteral("c.txt.mvn")}},
        {"decrypt",
         [&] {
             QStringList containers;
             for (const QString &p : paths)
                 containers << p + QStringLiteral(".mvn");
             select(containers);
             prompter.push_reply(QStringLiteral("pw"));
             w->run_command(app::Command::Decrypt);
         },
         names},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.run();
        // The command works in the background, so nothing is checked until the workers end. A
        // timeout stops the test, as the next step depends on this one.
        ASSERT_TRUE(workers_ended(30000));
        EXPECT_TRUE(prompter.box_texts().isEmpty()) << prompter.box_texts().join('\n').toStdString();
        EXPECT_EQ(names_shown(), s.shown);
        // The 3 files and 80 fillers: each finished file swaps its old row for a new one, so the
        // total stays at 83 after both steps.
        EXPECT_EQ(frame->list_model()->rowCount(), 83);
        EXPECT_EQ(frame->list_model()->loads(), reads);  // no reading of the folder
        EXPECT_EQ(frame->list_model()->folder(), files.path());
        EXPECT_EQ(selected(), QStringList());  // nothing stays selected
        EXPECT_EQ(view->verticalScrollBar()->value(), scrolled);
        EXPECT_EQ(program->workers().live_workers(), 0);
    }
}

}  // namespace
