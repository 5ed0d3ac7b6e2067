/*
 * Runs a real TShelly_Frame on a scratch folder and checks what it shows and what it tells a
 * FakeHost. Most tests write files, load them with goto_path, pick names with select() and then
 * read the frame's controls, its list model and the host's records. The frame, the host, the
 * selected-files list and the run settings are shared by every step of a test, so a setting
 * changed midway takes effect at the frame's next call that reads it. The tree's change and the
 * preview come later through the event loop, and the tests wait for them before they look.
 */
#include "browser/shelly_fame.h"
#include "fake_browser_host.h"

#include "platform/prompter.h"
#include "dialogs/list_of_selected_form.h"
#include "platform/prompter.h"
#include "support/controls.h"
#include "support/hostile_pictures.h"
#include "support/metafile_fixtures.h"
#include "support/test_dirs.h"
#include "utilities/some_utility_functions.h"
#include "links/program_flags.h"
#include "settings/program_settings.h"
#include "support/run_settings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QThread>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

using browser_test::FakeHost;

// Each test gets its own frame, folder, host and prompter. The frame is built with references or
// pointers to the others, so they must all outlive it.
class FrameTest : public ::testing::Test {
protected:
    // The sort settings are put in place before the frame is built, so nothing in the frame runs
    // with settings left from elsewhere. The list window needs the finished frame, and show()
    // comes last, once both are connected.
    void SetUp() override
    {
        browser_test::start_browser_state(run_settings);
        frame = std::make_unique<TShelly_Frame>(run_settings, prompter, &host);
        selected_list = browser_test::give_selected_list(*frame, host, nullptr);
        frame->resize(900, 600);
        frame->show();
    }
    // The frame goes first because it was handed the list window. That window is deleted here by
    // its plain pointer, so the frame must not delete it as well. startup_done belongs to the
    // whole program and is put back for the next test.
    void TearDown() override
    {
        frame.reset();
        delete selected_list;
        links::startup_done = false;
    }
    Tlist_of_selected_frm *selected_list = nullptr;
    QStringList selected_files() const { return host.selected.items(); }
    // Takes two steps: select_names marks the rows, and one_was_selected makes the frame act on
    // them. Labels, status bar and the host's list are checked straight after this call, so both
    // must have done their work by the time it returns.
    void select(const QStringList &names)
    {
        frame->select_names(names);
        frame->one_was_selected();
    }

    // Waits until the preview on its way has been shown (or refused).
    bool preview_made()
    {
        // Runs the event loop while it waits and gives false after 30 seconds, so callers put it
        // in ASSERT_TRUE rather than go on to read a half-made preview.
        return QTest::qWaitFor([this] { return !frame->preview_loading(); }, 30000);
    }

    // A control of the frame by its name; what a panel of its status bar
    // says.
    template <typename T>
    T *part(const char *name) const
    {
        return control<T>(frame.get(), name);
    }
    QString status(int panel) const { return part<browser::StatusPanels>("sb1")->text(panel); }

    // Members are destroyed from the last to the first. With the frame declared last, the
    // settings, host and prompter are still there even if TearDown did not release it.
    test_support::RunSettings run_settings;
    test_support::ScratchDir dir;
    FakeHost host;
    platform::ScriptedPrompter prompter;
    std::unique_ptr<TShelly_Frame> frame;
};

// The selected-files count changes with every file of a batch: it is shown
// paced (see the pacer's own test), and the last count always arrives.
TEST_F(FrameTest, TheSelectedCountIsPaced)
{
    for (int n = 1; n <= 50; ++n)
        frame->set_status_panel(2, QStringLiteral("[%1] Selected files.").arg(n));
    // The loop above ran without the event loop, so the fiftieth text must still be on its way
    // here. The next line runs events until it arrives, for up to 5 seconds.
    EXPECT_NE(status(2), QStringLiteral("[50] Selected files."));
    QTRY_COMPARE_WITH_TIMEOUT(status(2), QStringLiteral("[50] Selected files."), 5000);
    frame->set_status_panel(1, QStringLiteral("Busy"));  // the other panels at once
    EXPECT_EQ(status(1), QStringLiteral("Busy"));
}

TEST_F(FrameTest, FolderChangeFillsTheListOnceAndTellsTheMainWindow)
{
    dir.write(QStringLiteral("a.txt"), "a");
    dir.write(QStringLiteral("b.txt"), "b");
    // Counted from here, since building the frame may have loaded the list already. One goto_path
    // must add exactly one load, even though it moves the tree as well.
    const int before = frame->list_model()->loads();
    ASSERT_TRUE(frame->goto_path(dir.path()));
    EXPECT_EQ(frame->list_model()->loads(), before + 1);
    EXPECT_EQ(frame->list_model()->rowCount(), 2);
    EXPECT_EQ(frame->current_folder(), dir.path());
    EXPECT_EQ(frame->tree_path(), dir.path());
    EXPECT_EQ(host.folders.last(), dir.path());
    EXPECT_EQ(status(2), QStringLiteral("-"));
    // The same folder again reads nothing; a file's path shows its folder.
    ASSERT_TRUE(frame->goto_path(dir.file(QStringLiteral("a.txt"))));
    EXPECT_EQ(frame->list_model()->loads(), before + 1);
    // The second goto_path named a file in the folder already shown, so the main window is not
    // told again.
    EXPECT_EQ(host.folders.size(), 1);
    EXPECT_FALSE(frame->goto_path(dir.file(QStringLiteral("missing/"))));
}

TEST_F(FrameTest, ComputerListsItsPlacesWhichOpenWithADoubleClick)
{
    dir.write(QStringLiteral("a.txt"), "a");
    ASSERT_TRUE(frame->goto_path(dir.path()));
    part<QTreeWidget>("sh_tv")->setCurrentItem(part<QTreeWidget>("sh_tv")->topLevelItem(0));
    // The tree's change waits for its (short) timer.
    ASSERT_TRUE(QTest::qWaitFor([this] { return frame->list_model()->shows_places(); }, 5000));
    const QVector<browser::Place> places = browser::computer_places();
    ASSERT_EQ(frame->list_model()->rowCount(), places.size());
    for (int r = 0; r < places.size(); ++r) {
        // The rows must stand in the order of computer_places(), as label and path are compared
        // row by row.
        EXPECT_EQ(frame->list_model()->item(r).name, places[r].label);
        EXPECT_EQ(frame->list_model()->path(r), places[r].path);
    }
    // Not a folder of the disk: the main window keeps its folder.
    EXPECT_TRUE(frame->current_folder().isEmpty());
    EXPECT_EQ(host.folders, QStringList{dir.path()});
    // Places are opened, never selected (a selection would take in every
    // file below them).
    frame->select_names({places[0].label});
    frame->shlv_select(QString());
    frame->enter_lv_and_select();
    EXPECT_TRUE(frame->selected_names().isEmpty());
    // Without this flag the views refuse the row too, so a click or a key cannot select a place
    // any more than the calls above can.
    EXPECT_FALSE(frame->list_model()->flags(frame->list_model()->index(0, 0)) & Qt::ItemIsSelectable);
    // The row of "/" is looked up because the places and their order depend on the machine. A row
    // left at -1 stops the test before it is used as an index.
    int root = -1;
    for (int r = 0; r < places.size(); ++r)
        if (frame->list_model()->path(r) == QStringLiteral("/"))
            root = r;
    ASSERT_GE(root, 0);
    emit frame->list_view()->doubleClicked(frame->list_model()->index(root, 0));
    EXPECT_EQ(frame->current_folder(), QStringLiteral("/"));
    EXPECT_FALSE(frame->list_model()->shows_places());
    EXPECT_EQ(host.folders.last(), QStringLiteral("/"));
}

TEST_F(FrameTest, LabelsAreRenamedInPlaceNeverOverAnotherItem)
{
    prompter.clear();
    dir.write(QStringLiteral("a.txt"), "a");
    dir.write(QStringLiteral("b.txt"), "b");
    QDir().mkdir(dir.file(QStringLiteral("sub")));
    ASSERT_TRUE(frame->goto_path(dir.path()));
    select({QStringLiteral("a.txt")});
    browser::FileListModel *m = frame->list_model();
    // Typed into the label's editor and confirmed with Enter.
    QAbstractItemView *view = frame->list_view();
    // A plain index, good only while the rows stay where they are. It can be used to the end of
    // the refusals because a rename in place keeps the item on its row.
    const QModelIndex a = m->index(m->row_of(QStringLiteral("a.txt")), 0);
    ASSERT_TRUE(m->flags(a) & Qt::ItemIsEditable);
    view->edit(a);
    // The editor is a child of the viewport only while a label is being edited, so finding one
    // shows that editing has begun.
    auto *editor = view->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("a.txt"));
    editor->setText(QStringLiteral("c.md"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &enter);
    // Qt's item delegate queues the commit after Enter, so the file is renamed only when events
    // run. Without this line the checks below would still see a.txt.
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("c.md"))));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("a.txt"))));
    EXPECT_EQ(m->item(a.row()).name, QStringLiteral("c.md"));
    EXPECT_EQ(m->item(a.row()).ext, QStringLiteral(".md"));
    // The file was selected when it was renamed, so its path in the selected-files list must
    // change with it. Otherwise the list would name a file that is gone.
    EXPECT_EQ(selected_files(), QStringList{dir.file(QStringLiteral("c.md"))});

    const struct {
        const char *name;
        const char *box;
    } refused[] = {
        {"b.txt", "You can not rename the file to: [b.txt]\ras the new name you have chosen already exists in the "
                  "directory."},
        {"sub", "You can not rename the file to: [sub]\ras the new name you have chosen already exists in the "
                "directory."},
        {"x/y", "You can not rename the file to: [x/y]\ras a file name may not contain \"/\" and may not be \".\" "
                "or \"..\"."},
    };
    // Each name must give false, exactly one message and an unchanged row. The prompter is cleared
    // in each pass so that a second box, or one left from the pass before, would show up in the
    // comparison.
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        prompter.clear();
        EXPECT_FALSE(m->setData(a, QString::fromUtf8(r.name), Qt::EditRole));
        EXPECT_EQ(prompter.box_texts(), QStringList{QString::fromUtf8(r.box)});
        EXPECT_EQ(m->item(a.row()).name, QStringLiteral("c.md"));
    }
    // Shows that the refused rename did not write c.md over b.txt, which a bare rename system call
    // would have done.
    EXPECT_EQ(dir.read(dir.file(QStringLiteral("b.txt"))), QByteArray("b"));
    // An empty or unchanged name does nothing.
    prompter.clear();
    EXPECT_FALSE(m->setData(a, QString(), Qt::EditRole));
    EXPECT_FALSE(m->setData(a, QStringLiteral("c.md"), Qt::EditRole));
    EXPECT_TRUE(prompter.box_texts().isEmpty());

    // A folder: the tree follows.
    ASSERT_TRUE(m->setData(m->index(m->row_of(QStringLiteral("sub")), 0), QStringLiteral("Sub 2"), Qt::EditRole));
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("Sub 2"))).isDir());
    const QList<QTreeWidgetItem *> found = part<QTreeWidget>("sh_tv")->findItems(QStringLiteral("Sub 2"), Qt::MatchExactly | Qt::MatchRecursive);
    EXPECT_EQ(found.size(), 1);
    // The old name must be gone as well: a tree that only added the new folder would pass the
    // check above and still show a branch that leads nowhere.
    EXPECT_TRUE(part<QTreeWidget>("sh_tv")->findItems(QStringLiteral("sub"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
}

TEST_F(FrameTest, UpIsOfferedBelowTheRootOnly)
{
    ASSERT_TRUE(frame->goto_path(QStringLiteral("/")));
    EXPECT_FALSE(part<QAction>("tbn_up_dir")->isEnabled());
    EXPECT_EQ(frame->current_folder(), QStringLiteral("/"));
    ASSERT_TRUE(frame->goto_path(dir.path()));
    EXPECT_TRUE(part<QAction>("tbn_up_dir")->isEnabled());
}

TEST_F(FrameTest, SelectionTextsAndTheSelectedFilesList)
{
    dir.write(QStringLiteral("notes.txt"), QByteArray(2560, 'x'));
    dir.write(QStringLiteral("song.mp3"), "m");
    dir.write(QStringLiteral("old.mvo"), "o");
    QDir().mkpath(dir.file(QStringLiteral("sub/deeper")));
    dir.write(QStringLiteral("sub/one.txt"), "1");
    dir.write(QStringLiteral("sub/deeper/two.txt"), "2");
    dir.write(QStringLiteral("sub/.secret"), "s");
    ASSERT_TRUE(frame->goto_path(dir.path()));

    select({QStringLiteral("notes.txt")});
    EXPECT_EQ(part<QLabel>("lbl_fn")->text(), QStringLiteral("notes.txt"));
    EXPECT_EQ(part<QLabel>("lbl_type")->text(), QStringLiteral("Text File."));
    // 2560 bytes are 2.5 KB and show as 2 KB, so the half is not rounded up.
    EXPECT_EQ(status(1), QStringLiteral("2 KB"));
    EXPECT_EQ(selected_files(), QStringList{dir.file(QStringLiteral("notes.txt"))});
    EXPECT_EQ(frame->selected_item_path(), dir.file(QStringLiteral("notes.txt")));
    EXPECT_TRUE(part<QFrame>("file_info_pnl")->isVisible());

    select({QStringLiteral("song.mp3")});
    EXPECT_TRUE(part<QAction>("tbn_id3_view")->isEnabled());
    select({QStringLiteral("old.mvo")});
    // The blank at the end belongs to the text and is compared too.
    EXPECT_EQ(part<QLabel>("lbl_type")->text(), QStringLiteral("Encrypted "));
    EXPECT_TRUE(host.main.old_format);
    EXPECT_FALSE(part<QAction>("Usewindowsopen1")->isEnabled());

    // One folder: nothing enters the list.
    select({QStringLiteral("sub")});
    // The words in brackets come from the folder "deeper" inside "sub".
    EXPECT_EQ(part<QLabel>("lbl_type")->text(), QStringLiteral("Directory [Has Subdirectories]"));
    EXPECT_TRUE(selected_files().isEmpty());
    EXPECT_TRUE(part<QAction>("ShowdirectoryInformation1")->isEnabled());

    // A folder and a file: the folder's files below it join (no hidden ones).
    select({QStringLiteral("sub"), QStringLiteral("notes.txt")});
    EXPECT_EQ(part<QLabel>("lbl_fn")->text(), QStringLiteral("Multiple selection"));
    EXPECT_EQ(part<QLabel>("lbl_attr")->text(), QStringLiteral("[2] items selected. [3] files selected."));
    // The three are notes.txt, sub/one.txt and sub/deeper/two.txt. The fake host reads folders
    // with show_hidden false, which keeps sub/.secret out.
    EXPECT_EQ(selected_files().size(), 3);
    EXPECT_FALSE(selected_files().contains(dir.file(QStringLiteral("sub/.secret"))));

    // Several files only: the items count alone.
    select({QStringLiteral("song.mp3"), QStringLiteral("notes.txt")});
    // With no folder in the selection both counts would be 2, so the second pair of brackets is
    // left out.
    EXPECT_EQ(part<QLabel>("lbl_attr")->text(), QStringLiteral("[2] items selected."));

    // Nothing: only "select all files" is offered.
    select({});
    EXPECT_TRUE(part<QAction>("SelectallfilesctrlA1")->isEnabled());
    EXPECT_FALSE(part<QAction>("CompressFiles1")->isEnabled());
}

TEST_F(FrameTest, CaseTwinsAreSelectedApart)
{
    // Needs a file system that tells upper from lower case. On another one the second write would
    // replace the first file, and there would be no twins to select.
    dir.write(QStringLiteral("Photo.JPG"), "upper");
    dir.write(QStringLiteral("photo.jpg"), "lower");
    ASSERT_TRUE(frame->goto_path(dir.path()));
    select({QStringLiteral("photo.jpg")});
    EXPECT_EQ(selected_files(), QStringList{dir.file(QStringLiteral("photo.jpg"))});
    select({QStringLiteral("Photo.JPG")});
    EXPECT_EQ(selected_files(), QStringList{dir.file(QStringLiteral("Photo.JPG"))});
}

TEST_F(FrameTest, ALockedListUndoesANewSelection)
{
    dir.write(QStringLiteral("a.txt"), "a");
    dir.write(QStringLiteral("b.txt"), "b");
    ASSERT_TRUE(frame->goto_path(dir.path()));
    select({QStringLiteral("a.txt")});
    // Stands for a job that is working through the list, during which its files may not be
    // exchanged.
    host.selected.set_work_in_progress(true);
    select({QStringLiteral("b.txt")});
    EXPECT_EQ(selected_files(), QStringList{dir.file(QStringLiteral("a.txt"))});
    // The refused selection ends up empty. It does not go back to a.txt, although the list still
    // holds that file.
    EXPECT_TRUE(frame->selected_names().isEmpty());
    host.selected.set_work_in_progress(false);
}

TEST_F(FrameTest, ViewStylesKeepTheSelection)
{
    for (const char *n : {"a.txt", "b.txt", "c.txt"})
        dir.write(QString::fromLatin1(n), "x");
    ASSERT_TRUE(frame->goto_path(dir.path()));
    select({QStringLiteral("b.txt"), QStringLiteral("c.txt")});
    // code is what change_view gets and style what get_view_style then reports. Code 7 has no
    // style of its own: it is accepted, gives true and lands in style 0. Only style 2 shows the
    // details table; the others leave it hidden.
    struct Row {
        int code;
        int style;
        bool details;
    } rows[] = {{2, 2, true}, {1, 1, false}, {3, 3, false}, {0, 0, false}, {7, 0, false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_TRUE(frame->change_view(r.code));
        EXPECT_EQ(frame->get_view_style(), r.style);
        EXPECT_EQ(part<QStackedWidget>("sh_lv")->currentWidget() == part<QTableView>("sh_lv_details"), r.details);
        EXPECT_EQ(frame->selected_names(), (QStringList{"b.txt", "c.txt"}));
    }
}

TEST_F(FrameTest, IconViewsGiveEveryNameItsWholeCell)
{
    // The first item's short name once set every item's width.
    dir.write(QStringLiteral("a"), "x");
    dir.write(QStringLiteral("beach holiday.jpg"), "x");
    ASSERT_TRUE(frame->goto_path(dir.path()));
    // These are the codes shown by the icon list. Code 2 is left out because it shows the table,
    // which has no grid.
    for (int code : {0, 1, 3}) {
        SCOPED_TRACE(code);
        frame->change_view(code);
        QCoreApplication::processEvents();
        const QSize grid = part<QListView>("sh_lv_icons")->gridSize();
        for (int r = 0; r < 2; ++r) {
            const QRect cell = part<QListView>("sh_lv_icons")->visualRect(frame->list_model()->index(r, 0));
            // Up to 4 pixels may be lost to spacing: with a grid 100 wide, 96 to 100 passes. Both
            // rows are measured, so the one-letter name cannot shrink its own cell or the long
            // name's.
            EXPECT_GE(cell.width(), grid.width() - 4) << r;
            EXPECT_LE(cell.width(), grid.width()) << r;
        }
    }
}

TEST_F(FrameTest, ResortKeepsTheSelectionAndPutsFoldersFirst)
{
    dir.write(QStringLiteral("big.txt"), QByteArray(5000, 'x'));
    dir.write(QStringLiteral("small.txt"), "x");
    QDir().mkdir(dir.file(QStringLiteral("zfolder")));
    ASSERT_TRUE(frame->goto_path(dir.path()));
    select({QStringLiteral("small.txt")});
    run_settings.set(&settings::MainSettings::sort_type, 1);
    run_settings.set_sort_ascending(false);
    frame->resort();
    QStringList order;
    for (const auto &i : frame->list_model()->items())
        order << i.name;
    // By size, descending: 5000 bytes, then 1, then the folder. Descending turns the whole order
    // round, so the folder comes last here; the ascending sort below gives zfolder, small.txt,
    // big.txt.
    EXPECT_EQ(order, (QStringList{"big.txt", "small.txt", "zfolder"}));
    EXPECT_EQ(frame->selected_names(), QStringList{"small.txt"});
    // Rows that move apart stay selected, and only they.
    select({QStringLiteral("big.txt"), QStringLiteral("zfolder")});
    run_settings.set_sort_ascending(true);
    frame->resort();
    // small.txt now lies between the two selected rows. A selection restored as one range from the
    // first to the last would take it in.
    EXPECT_EQ(frame->list_model()->item(1).name, QStringLiteral("small.txt"));
    EXPECT_EQ(frame->selected_names(), (QStringList{"zfolder", "big.txt"}));
}

TEST_F(FrameTest, RefreshKeepsTheSelectedItemsWhereverTheyMove)
{
    for (const char *n : {"b.txt", "d.txt", "f.txt"})
        dir.write(QString::fromLatin1(n), "x");
    ASSERT_TRUE(frame->goto_path(dir.path()));
    select({QStringLiteral("d.txt"), QStringLiteral("f.txt")});
    // Makes f.txt the current item; NoUpdate leaves the selection itself as it is.
    frame->list_view()->selectionModel()->setCurrentIndex(frame->list_model()->index(2, 0),
                                                          QItemSelectionModel::NoUpdate);
    // New names before, between and after; one selected item gone.
    for (const char *n : {"a.txt", "c.txt", "e.txt", "g.txt"})
        dir.write(QString::fromLatin1(n), "x");
    QFile::remove(dir.file(QStringLiteral("d.txt")));
    frame->sh_lv_refresh();
    // Three files, four more and one removed make six: a, b, c, e, f, g. f.txt moves from row 2 to
    // row 4, so a selection kept by row number would now sit on other files.
    EXPECT_EQ(frame->list_model()->rowCount(), 6);
    EXPECT_EQ(frame->selected_names(), QStringList{"f.txt"});
    // A sort keeps the current item too.
    select({QStringLiteral("a.txt"), QStringLiteral("c.txt"), QStringLiteral("f.txt")});
    // Row 1 is b.txt, which is current but not selected. Descending gives g, f, e, c, b, a, so it
    // must be found at row 4 afterwards.
    frame->list_view()->selectionModel()->setCurrentIndex(frame->list_model()->index(1, 0),
                                                          QItemSelectionModel::NoUpdate);
    run_settings.set_sort_ascending(false);
    frame->resort();
    EXPECT_EQ(frame->list_model()->item(0).name, QStringLiteral("g.txt"));
    EXPECT_EQ(frame->selected_names(), (QStringList{"f.txt", "c.txt", "a.txt"}));
    EXPECT_EQ(frame->list_view()->selectionModel()->currentIndex().row(), 4);
}

TEST_F(FrameTest, DetailsColumnsNameTheSortColumnAndItsDirection)
{
    auto captions = [this] {
        QStringList c;
        for (int i = 0; i < 3; ++i)
            c << frame->list_model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        return c;
    };
    // The captions follow the sort settings only while the details view is shown, so it has to
    // come first.
    frame->change_view(2);
    struct Row {
        int column;
        bool ascending;
        QStringList shown;
    } rows[] = {
        {0, true, {"Name [a]", "Size", "Type"}},  {0, false, {"Name [d]", "Size", "Type"}},
        {1, true, {"Name", "Size [a]", "Type"}},  {1, false, {"Name", "Size [d]", "Type"}},
        {2, true, {"Name", "Size", "Type [a]"}},  {2, false, {"Name", "Size", "Type [d]"}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.column) + (r.ascending ? " up" : " down"));
        run_settings.set(&settings::MainSettings::sort_type, r.column);
        run_settings.set_sort_ascending(r.ascending);
        frame->update_column_captions();
        EXPECT_EQ(captions(), r.shown);
        EXPECT_EQ(part<QTableView>("sh_lv_details")->model()->headerData(r.column, Qt::Horizontal).toString(), r.shown[r.column]);
    }
    // Another view leaves the captions alone; details shows the order again.
    frame->change_view(0);
    run_settings.set(&settings::MainSettings::sort_type, 1);
    run_settings.set_sort_ascending(true);
    frame->update_column_captions();
    // Still the caption of the table's last row, column 2 descending, although the settings now
    // say size ascending. Going back to details brings it up to date.
    EXPECT_EQ(captions(), (QStringList{"Name", "Size", "Type [d]"}));
    frame->change_view(2);
    EXPECT_EQ(captions(), (QStringList{"Name", "Size [a]", "Type"}));
}

TEST_F(FrameTest, DetailsColumnsFitANewFolderOnceTheEventLoopRuns)
{
    const QString name = QString(70, QLatin1Char('w')) + QStringLiteral(".txt");
    dir.write(name, "x");
    frame->change_view(2);
    QHeaderView *h = part<QTableView>("sh_lv_details")->horizontalHeader();
    // Starts from a width that no check below accepts, so the test cannot pass unless the column
    // was really fitted.
    h->resizeSection(0, 150);
    ASSERT_TRUE(frame->goto_path(dir.path()));
    // The list itself is complete at once.
    ASSERT_EQ(frame->list_model()->rowCount(), 1);
    EXPECT_EQ(frame->list_model()->item(0).name, name);
    // The fit is put off until events run. Several passes leave room for work that one event
    // queues for a later pass.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // The column stops at 400 however long the name is; 70 times "w" would take more than that in
    // common font sizes.
    EXPECT_EQ(h->sectionSize(0), 400);
    EXPECT_GE(h->sectionSize(1), 60);
    EXPECT_GE(h->sectionSize(3), 110);
}

TEST_F(FrameTest, PreviewPaneKeepsAThirdOfTheHeight)
{
    // Sized before it was first shown.
    EXPECT_EQ(part<QFrame>("preview_panel")->height(), 200);
    // The pane gets a third of the height, rounded down, but not less than 100: 751 / 3 gives 250,
    // and 240 / 3 would be 80 but gives 100. The 200 checked above is a third of the 600 from
    // SetUp.
    struct Row {
        int height;
        int pane;
    } rows[] = {{660, 220}, {900, 300}, {751, 250}, {450, 150}, {240, 100}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.height);
        // Wherever the splitter was left, a resize brings the pane back.
        part<QSplitter>("Splitter2")->setSizes({50, 400});
        // Each height differs from the one before, because Qt sends no resize event when the size
        // stays the same, and the pane would then keep what setSizes gave it.
        frame->resize(900, r.height);
        EXPECT_EQ(part<QFrame>("preview_panel")->height(), r.pane);
    }
}

TEST_F(FrameTest, MemoryMeterBarIsPaintedInItsColour)
{
    // Called directly so that the test need not wait for the timer.
    frame->shelly_timerTimer();
    ASSERT_GT(part<QFrame>("sh1")->width(), 0);
    // Looks at the left edge, which the bar covers even when it is short. Either colour passes, so
    // the result does not hang on how much memory is in use.
    const QColor shown = part<QFrame>("sh1")->grab().toImage().pixelColor(0, part<QFrame>("sh1")->height() / 2);
    EXPECT_TRUE(shown == QColor(50, 200, 15) || shown == QColor(255, 0, 0)) << shown.name().toStdString();
}

TEST_F(FrameTest, ListColourDarkensOnEnteringAndLightensOnLeaving)
{
    frame->set_color(QColor(0, 0, 0));
    frame->enter_lv_and_select();
    EXPECT_EQ(part<QListView>("sh_lv_icons")->palette().color(QPalette::Base), QColor(0, 0, 0));
    frame->sh_lvExit();
    // Each channel is 5 higher than the colour given to set_color.
    EXPECT_EQ(part<QListView>("sh_lv_icons")->palette().color(QPalette::Base), QColor(5, 5, 5));
}

TEST_F(FrameTest, HiddenItemsFollowTheSwitch)
{
    dir.write(QStringLiteral(".dot"), "h");
    dir.write(QStringLiteral("plain"), "p");
    ASSERT_TRUE(frame->goto_path(dir.path()));
    EXPECT_EQ(frame->list_model()->rowCount(), 2);
    // The frame must read the folder again by itself, with no new goto_path, and stay on it.
    frame->shelly_show_hidden(false);
    EXPECT_EQ(frame->list_model()->rowCount(), 1);
    EXPECT_EQ(frame->current_folder(), dir.path());
}

}  // namespace

namespace {

TEST_F(FrameTest, PreviewShowsAPictureAndRefusesAHugeFile)
{
    host.preview = true;
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(dir.file(QStringLiteral("small.jpg")), "JPG"));
    // A 2 GB file named like a picture (sparse: nothing is written).
    {
        // The block around this closes the file before the folder is read, so the list sees its
        // full size.
        QFile huge(dir.file(QStringLiteral("x.JPG")));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        huge.write("\xFF\xD8\xFF", 3);
        // The cast matters: 2 << 30 does not fit into a 32-bit int.
        ASSERT_TRUE(huge.resize(qint64(2) << 30));
    }
    ASSERT_TRUE(frame->goto_path(dir.path()));

    select({QStringLiteral("small.jpg")});
    ASSERT_TRUE(preview_made());
    EXPECT_TRUE(part<QLabel>("im")->isVisibleTo(frame.get()));
    // Height comes before width: the picture is 800 wide and 600 high.
    EXPECT_TRUE(status(1).endsWith(QStringLiteral("   [600x800]")));

    select({QStringLiteral("x.JPG")});
    ASSERT_TRUE(preview_made());
    EXPECT_FALSE(part<QLabel>("im")->isVisibleTo(frame.get()));
    EXPECT_TRUE(part<QLabel>("lbl_no_load")->isVisibleTo(frame.get()));
    EXPECT_EQ(status(1), QString());
    // The path is that of the refused file, so it tells which preview was last asked for, not
    // which was shown.
    EXPECT_EQ(frame->preview_file_path(), dir.file(QStringLiteral("x.JPG")));
}

// Showing a selection and its preview paint at once but run no one else's
// events in the middle. (Clearing the selection reads the folder again,
// which may wait in an event loop of its own when the read is slow.)
TEST_F(FrameTest, SelectingRunsNoOtherEvents)
{
    host.preview = true;
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(dir.file(QStringLiteral("small.jpg")), "JPG"));
    dir.write(QStringLiteral("notes.txt"), "n");
    ASSERT_TRUE(frame->goto_path(dir.path()));

    for (const QString &name : {QStringLiteral("small.jpg"), QStringLiteral("notes.txt")}) {
        SCOPED_TRACE(name.toStdString());
        // A timer of 0 ms fires on the first pass of the event loop. If select() ran one, the flag
        // would be set too early; that it is set after processEvents shows the timer was really
        // waiting.
        bool ran = false;
        QTimer::singleShot(0, frame.get(), [&ran] { ran = true; });
        select({name});
        EXPECT_FALSE(ran);
        QCoreApplication::processEvents();
        EXPECT_TRUE(ran);
    }
    // notes.txt has no preview, so the path stays with the picture chosen before it.
    EXPECT_EQ(frame->preview_file_path(), dir.file(QStringLiteral("small.jpg")));
    frame->deselect_all();
    EXPECT_TRUE(frame->selected_names().isEmpty());
}

// The preview is made off the window's thread: selecting returns at once
// with "Loading preview" in the status bar, the window goes on answering
// while the picture is made, and a preview the user moved away from is
// dropped, never shown.
TEST_F(FrameTest, PreviewIsMadeOffTheWindowThreadAndDroppedWhenTheUserMovesOn)
{
    host.preview = true;
    // One polygon of a million points over 2000 x 2000 pixels.
    dir.write(QStringLiteral("hostile.emf"), test_support::polygon_emf(2000, 1'000'000));
    dir.write(QStringLiteral("drawing.emf"), test_support::sample_emf());
    ASSERT_TRUE(frame->goto_path(dir.path()));
    prompter.clear();

    bool answered = false;
    // Fires while preview_made() waits. It notes whether the preview was still loading then; had
    // the work blocked the window's thread, it would run too late and answered would stay false.
    QTimer::singleShot(0, frame.get(), [&] { answered = frame->preview_loading(); });
    select({QStringLiteral("hostile.emf")});
    EXPECT_TRUE(frame->preview_loading());
    EXPECT_EQ(status(1), QStringLiteral("Loading preview"));
    ASSERT_TRUE(preview_made());
    EXPECT_TRUE(answered) << "the window's events waited for the preview";
    // Given up within its budget, at the picture's own size.
    EXPECT_TRUE(part<QLabel>("im")->isVisibleTo(frame.get()));
    EXPECT_TRUE(status(1).endsWith(QStringLiteral("   [2000x2000]")));

    // Moving on drops the hostile preview: only the second one is shown.
    select({QStringLiteral("hostile.emf")});
    select({QStringLiteral("drawing.emf")});
    ASSERT_TRUE(preview_made());
    EXPECT_TRUE(status(1).endsWith(QStringLiteral("   [96x192]")));
    QCoreApplication::processEvents();
    // Checked again after one more pass, since a late result of the dropped preview would arrive
    // through the event loop and replace this one.
    EXPECT_TRUE(status(1).endsWith(QStringLiteral("   [96x192]")));
    EXPECT_EQ(frame->preview_file_path(), dir.file(QStringLiteral("drawing.emf")));
    // The dropped preview must not leave a message behind either.
    EXPECT_TRUE(prompter.box_texts().isEmpty());

    // A selection without a preview leaves none on its way.
    select({QStringLiteral("hostile.emf")});
    frame->deselect_all();
    EXPECT_FALSE(frame->preview_loading());
}

TEST_F(FrameTest, PreviewDrawsMetafilesAndSaysWhenOneCannotBeDrawn)
{
    host.preview = true;
    QByteArray undrawable = test_support::sample_wmf();
    undrawable.chop(6);  // the end record, replaced by one longer than the file
    // Six bytes are taken off and six put on, so the file keeps its length and only its last
    // record is wrong.
    undrawable.append(QByteArray("\xff\xff\x00\x00\x1b\x04", 6));
    dir.write(QStringLiteral("drawing.emf"), test_support::sample_emf());
    dir.write(QStringLiteral("damaged.wmf"), undrawable);
    ASSERT_TRUE(frame->goto_path(dir.path()));
    prompter.clear();

    select({QStringLiteral("drawing.emf")});
    ASSERT_TRUE(preview_made());
    EXPECT_TRUE(part<QLabel>("im")->isVisibleTo(frame.get()));
    EXPECT_TRUE(status(1).endsWith(QStringLiteral("   [96x192]")));
    EXPECT_TRUE(prompter.box_texts().isEmpty());

    // Blank at its size, after the message.
    select({QStringLiteral("damaged.wmf")});
    ASSERT_TRUE(preview_made());
    EXPECT_TRUE(part<QLabel>("im")->isVisibleTo(frame.get()));
    EXPECT_TRUE(status(1).endsWith(QStringLiteral("   [96x192]")));
    // Exactly one message, although the picture is then shown blank. Clearing the prompter after
    // goto_path keeps earlier boxes out of the comparison.
    EXPECT_EQ(prompter.box_texts(),
              QStringList{QStringLiteral("Not able to draw metafile:") + dir.file(QStringLiteral("damaged.wmf"))});
}

}  // namespace

namespace {

// Making a folder, an archive or an extraction refreshes the tree's branch;
// the browser stays on its folder with the user's selection.
TEST_F(FrameTest, RefreshingTheTreeKeepsTheFolderAndTheSelection)
{
    // Ends in a slash because the frame gives its folder paths in that form and they are compared
    // letter by letter below.
    const QString inner = dir.path() + QStringLiteral("inner/");
    ASSERT_TRUE(QDir().mkpath(inner));
    dir.write(QStringLiteral("inner/a.txt"), "a");
    dir.write(QStringLiteral("inner/b.txt"), "b");
    ASSERT_TRUE(frame->goto_path(inner));
    select({QStringLiteral("b.txt")});
    // Each pass makes a folder of its own, made0 and then made1. A folder from the first pass
    // could not prove that the second refresh read anything.
    for (const bool from_top : {false, true}) {
        SCOPED_TRACE(from_top);
        ASSERT_TRUE(QDir().mkpath(inner + QStringLiteral("made%1").arg(int(from_top))));
        frame->refresh_lv_TV(from_top);
        // Past the tree's change delay.
        for (QElapsedTimer t; !t.isValid() || t.elapsed() < 100;) {
            // The timer starts inside the first pass, so the loop runs at least once and then goes
            // on handling events until 100 ms have gone by.
            if (!t.isValid())
                t.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_EQ(frame->tree_path(), inner);
        EXPECT_EQ(frame->current_folder(), inner);
        EXPECT_EQ(frame->list_model()->folder(), inner);
        // The new folder has joined the list, so b.txt may be on another row; it must be found
        // again by its name.
        EXPECT_EQ(frame->selected_names(), QStringList{QStringLiteral("b.txt")});
        EXPECT_EQ(frame->list_model()->row_of(QStringLiteral("made%1").arg(int(from_top))) >= 0, true);
    }
}

}  // namespace
