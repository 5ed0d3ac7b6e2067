/*
 * Drives the file browser's commands through a shown frame and checks what reaches its
 * surroundings. Key events, triggered actions and direct calls go in; main window commands, path
 * commands and renames come out in a recording host, questions in a scripted prompter, and the
 * rest is read from the frame's labels, selection and current folder. Two selections are compared
 * throughout: the bare names marked in the frame and the full paths in the host's selected-files
 * list, which can differ. The fixture makes fresh scratch files, dialogs and a frame for each
 * test, and takes the frame down before the dialogs.
 */
#include "browser/shelly_commands.h"
#include "browser/shelly_fame.h"
#include "fake_browser_host.h"

#include "platform/prompter.h"
#include "dialogs/FileList_form.h"
#include "dialogs/list_of_selected_form.h"
#include "support/controls.h"
#include "support/test_dirs.h"
#include "utilities/some_utility_functions.h"
#include "links/program_flags.h"

#include "settings/program_settings.h"
#include "support/run_settings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QTreeWidget>

namespace {

// The main window as the commands see it: records what it was asked.
class CommandHost : public browser_test::FakeHost {
public:
    // Calls are appended in order and nothing is executed, so comparing the whole list notices a
    // command that ran twice as well as one that did not run.
    void run_main_command(links::MainCommand c) override { commands << int(c); }
    void run_path_command(links::PathCommand c, const QString &path) override
    {
        // The command's number, a space and the path share one string, so one comparison covers
        // both; expected values in the tests are built in the same format.
        paths << QString::number(int(c)) + QLatin1Char(' ') + path;
    }
    bool rename_file(const QString &path) override
    {
        // Nothing on disk changes here, so a.txt is still there for the Return that follows F2 in
        // a later step of the same test.
        renamed << path;
        return false;
    }
    int showselected_files() override { return confirm_answer; }
    QString current_folder() const override { return folder; }
    bool is_iconed() const override { return iconed; }

    QList<int> commands;
    QStringList paths;
    QStringList renamed;
    // Set at the end of SetUp and not updated when the frame moves on, so it keeps naming the
    // scratch folder.
    QString folder;
    // Stands for the user's answer to the list of selected files; the recursive selection test
    // sets -1 for a No.
    int confirm_answer = 1;
    bool iconed = false;
};

class ShellyCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        browser_test::start_browser_state(run_settings);
        confirm_list = new TFileList_frm;
        // Three files and a folder at the top, one file below: a plain selection must give three
        // names, a recursive one on sub just inner.txt.
        dir.write("a.txt", "a");
        dir.write("b.jpg", "b");
        dir.write("c.TXT", "c");
        QDir().mkpath(dir.file("sub"));
        dir.write("sub/inner.txt", "i");
        frame = std::make_unique<TShelly_Frame>(run_settings, prompter, &host);
        // The frame and the confirmation dialog must exist by now, since both are handed over
        // here.
        selected_list = browser_test::give_selected_list(*frame, host, confirm_list);
        commands = new browser::ShellyCommands(*frame, prompter, &host);
        frame->resize(900, 600);
        frame->show();
        // If this fails, the test body is skipped but TearDown still runs, which is why the dialog
        // pointers start as null.
        ASSERT_TRUE(frame->goto_path(dir.path()));
        host.folder = dir.path();
    }
    void TearDown() override
    {
        // The frame goes first, while the dialogs it was set up with still exist.
        frame.reset();
        delete selected_list;
        delete confirm_list;
        // The flag is global, so a value left set by one test would reach the next.
        links::startup_done = false;
    }
    Tlist_of_selected_frm *selected_list = nullptr;
    TFileList_frm *confirm_list = nullptr;
    QStringList listed() const { return host.selected.items(); }
    // A key pressed in the file list, as the list gets it.
    bool press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString())
    {
        // The event is delivered synchronously, so its effects can be checked on return. It is a
        // press without a release. The text matters for letter keys: Qt's item views search by the
        // event's text, not by the key code.
        QKeyEvent e(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(frame->list_view(), &e);
        return e.isAccepted();
    }
    void select(const QStringList &names)
    {
        // Marks the names in the frame, then reports the change as a user's selection would; after
        // both calls the selected files are in the host's list.
        frame->select_names(names);
        frame->one_was_selected();
    }

    // A control of the frame by its name.
    template <typename T>
    T *part(const char *name) const
    {
        return control<T>(frame.get(), name);
    }

    test_support::RunSettings run_settings;
    test_support::ScratchDir dir;
    CommandHost host;
    platform::ScriptedPrompter prompter;
    // Declared after the settings, host and prompter it is given, so it is destroyed before them
    // even without the reset in TearDown.
    std::unique_ptr<TShelly_Frame> frame;
    browser::ShellyCommands *commands = nullptr;
};

TEST_F(ShellyCommandsTest, KeysRunTheMainWindowsCommandsWhateverModifiersAreHeld)
{
    using links::MainCommand;
    // Delete appears with and without Ctrl and F3 with Shift, to show that a held modifier neither
    // blocks the command nor changes it.
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        MainCommand command;
    } cases[] = {
        {Qt::Key_Delete, Qt::NoModifier, MainCommand::Wipe},
        {Qt::Key_Delete, Qt::ControlModifier, MainCommand::Wipe},
        {Qt::Key_F7, Qt::NoModifier, MainCommand::MakeDirectory},
        {Qt::Key_F3, Qt::ShiftModifier, MainCommand::CopyMany},
        {Qt::Key_F4, Qt::NoModifier, MainCommand::MoveMany},
    };
    for (const auto &c : cases) {
        host.commands.clear();
        press(c.key, c.mods);
        // The list must hold exactly this one command, so a key that also triggered a second one
        // would fail.
        EXPECT_EQ(host.commands, QList<int>({int(c.command)})) << c.key;
    }
    // The floating icon takes no key.
    host.iconed = true;
    // The last pass of the loop left MoveMany in the list, which would make the check for no
    // command fail.
    host.commands.clear();
    press(Qt::Key_Delete);
    EXPECT_TRUE(host.commands.isEmpty());
}

TEST_F(ShellyCommandsTest, CtrlASelectsTheFilesOnlyAndTypingFindsNothing)
{
    QAbstractItemView *view = frame->list_view();
    // Gives the list a known current row, the folder, which sorts first. If type-ahead were
    // active, "b" would move from it to b.jpg.
    view->setCurrentIndex(frame->list_model()->index(0, 0));
    const QModelIndex before = view->currentIndex();
    press(Qt::Key_B, Qt::NoModifier, "b");
    press(Qt::Key_C, Qt::NoModifier, "c");
    EXPECT_EQ(view->currentIndex(), before);

    press(Qt::Key_A, Qt::ControlModifier);
    // The folder sub is in the list too but must stay out of the selection.
    EXPECT_EQ(frame->selected_names(), QStringList({"a.txt", "b.jpg", "c.TXT"}));
    EXPECT_EQ(listed(), QStringList({dir.file("a.txt"), dir.file("b.jpg"), dir.file("c.TXT")}));
    // Holds everything reported since the fixture was built, so the whole test so far may switch
    // the busy state on and off just once, and must leave it off.
    EXPECT_EQ(host.busy, QList<bool>({true, false}));
    EXPECT_EQ(part<QLabel>("lbl_fn")->text(), "Multiple selection");
    EXPECT_EQ(part<QLabel>("lbl_attr")->text(), "[3] items selected.");
}

TEST_F(ShellyCommandsTest, EnterAndF2OnTheSelection)
{
    // The test has selected nothing yet, and F2 answers an empty selection with the same message
    // as several files.
    press(Qt::Key_F2);
    EXPECT_EQ(prompter.box_texts(), QStringList({"You cannot rename multiple files."}));

    select({"a.txt"});
    press(Qt::Key_F2);
    EXPECT_EQ(host.renamed, QStringList({dir.file("a.txt")}));
    // Works on a.txt, still selected from before F2, so the rename request must leave the
    // selection alone.
    press(Qt::Key_Return);
    select({"b.jpg"});
    // Qt reports the keypad's Enter as a key of its own, distinct from Return, so both are tried.
    press(Qt::Key_Enter);
    // Enter on a picture also asks for its thumbnail; a double click only
    // shows it, as the one selected file.
    select({"a.txt", "b.jpg"});
    // Two files are selected at this point; the double click has to narrow them down to b.jpg, as
    // the last check on the list shows.
    commands->file_double_clicked(dir.file("b.jpg"));
    EXPECT_EQ(host.paths,
              QStringList({QString::number(int(links::PathCommand::OpenByKind)) + " " + dir.file("a.txt"),
                           QString::number(int(links::PathCommand::ViewPictureWithThumbnail)) + " " + dir.file("b.jpg"),
                           QString::number(int(links::PathCommand::ViewPicture)) + " " + dir.file("b.jpg")}));
    EXPECT_EQ(listed(), QStringList({dir.file("b.jpg")}));

    // F2 on a folder does nothing; Enter enters it.
    select({"sub"});
    press(Qt::Key_F2);
    EXPECT_EQ(host.renamed.size(), 1);
    press(Qt::Key_Return);
    // The frame reports folders with a trailing slash, so the expected path needs one too.
    EXPECT_EQ(frame->current_folder(), dir.file("sub/"));
    // The one box is still that of the first F2; neither F2 nor Enter on the folder added another.
    EXPECT_EQ(prompter.box_texts().size(), 1);
}

// A key released in the tree or the list whose press went elsewhere (the
// Return that closed a dialog) does nothing there: the selected-files list
// stays what a command put into it. Pressed and released there, Return in
// the tree enters the list, which selects its first row (the folder).
TEST_F(ShellyCommandsTest, KeysReleasedWithoutTheirPressDoNothing)
{
    // A widget has the keyboard focus only while its window is active, so the focus checks below
    // depend on this. Activation arrives through the event loop; the wait gives up after 100
    // rounds of about 10 ms at most, roughly a second.
    frame->activateWindow();
    for (int i = 0; i < 100 && !frame->isActiveWindow(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(frame->isActiveWindow());
    part<QTreeWidget>("sh_tv")->setFocus();
    // Unlike press, this can send a release alone and to either widget, which is what the cases
    // need.
    auto send = [](QWidget *to, QEvent::Type type, int key) {
        QKeyEvent e(type, key, Qt::NoModifier);
        QApplication::sendEvent(to, &e);
    };
    const struct {
        const char *where;
        QWidget *widget;
        int key;
    } cases[] = {
        {"tree", part<QTreeWidget>("sh_tv"), Qt::Key_Return},
        {"tree", part<QTreeWidget>("sh_tv"), Qt::Key_Enter},
        {"list", frame->list_view(), Qt::Key_Down},
        {"list", frame->list_view(), Qt::Key_Up},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.where << " " << c.key);
        // The list gets c.TXT although the frame has nothing selected. A release that refreshed
        // the list from the frame's selection would therefore empty it, and the check would
        // notice.
        host.selected.clear();
        host.selected.put(dir.file("c.TXT"));
        send(c.widget, QEvent::KeyRelease, c.key);
        EXPECT_EQ(listed(), QStringList{dir.file("c.TXT")});
        EXPECT_TRUE(frame->selected_names().isEmpty());
    }

    // Both events go to the tree explicitly, so the release arrives there even if the press has
    // already moved the focus.
    send(part<QTreeWidget>("sh_tv"), QEvent::KeyPress, Qt::Key_Return);
    send(part<QTreeWidget>("sh_tv"), QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_TRUE(frame->list_view()->hasFocus());
    EXPECT_EQ(frame->selected_names(), QStringList{"sub"});
    EXPECT_TRUE(listed().isEmpty());  // the browser's selection: a folder

    // A key still held when the focus left is released elsewhere too.
    part<QTreeWidget>("sh_tv")->setFocus();
    send(part<QTreeWidget>("sh_tv"), QEvent::KeyPress, Qt::Key_Return);
    frame->list_view()->setFocus();
    // The tree has the focus again when the release comes, so the focus at that moment cannot tell
    // the cases apart: losing it in between must have cancelled the remembered press.
    part<QTreeWidget>("sh_tv")->setFocus();
    send(part<QTreeWidget>("sh_tv"), QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_TRUE(part<QTreeWidget>("sh_tv")->hasFocus());
}

TEST_F(ShellyCommandsTest, UpDirEmptiesTheListFirstAndStopsAtTheRoot)
{
    ASSERT_TRUE(frame->goto_path(dir.file("sub/")));
    select({"inner.txt"});
    // Makes sure there is something to empty; otherwise the check after going up would prove
    // nothing.
    ASSERT_EQ(listed().size(), 1);
    press(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(frame->current_folder(), dir.path());
    EXPECT_TRUE(listed().isEmpty());
    ASSERT_TRUE(frame->goto_path("/"));
    host.commands.clear();
    // At the root the key still counts as handled, although the folder stays and no command runs.
    EXPECT_TRUE(press(Qt::Key_PageUp, Qt::ControlModifier));
    EXPECT_EQ(frame->current_folder(), "/");
    EXPECT_TRUE(host.commands.isEmpty());
}

TEST_F(ShellyCommandsTest, RecursiveSelectionAsksAndNoEmptiesTheList)
{
    select({"sub"});
    commands->clever_select(true);
    // The question names the selected folder, not the one being shown. value(0) gives an empty
    // string if no box appeared, so the comparison fails instead of reading past the end.
    EXPECT_EQ(prompter.box_texts().value(0),
              "Do you want to select all files of the directory:\r\r[" + dir.file("sub/") +
                  "]\r\rThis selection will include all files included in all subfolders also.");
    EXPECT_TRUE(listed().isEmpty());  // the default answer is No

    // One scripted answer serves one question, so the later Yes is pushed again.
    prompter.push_answer(platform::Answer::Yes);
    commands->clever_select(true);
    EXPECT_EQ(listed(), QStringList({dir.file("sub/inner.txt")}));
    EXPECT_EQ(frame->current_folder(), dir.file("sub/"));
    EXPECT_EQ(part<QLabel>("lbl_fn")->text(), "Multiple selection.");

    // The Yes above moved the frame into sub, so it has to go back before sub can be selected
    // again.
    ASSERT_TRUE(frame->goto_path(dir.path()));
    select({"sub"});
    prompter.push_answer(platform::Answer::Yes);
    // Yes to the question but No to the list of files that follows it: this reaches the second of
    // the two confirmations.
    host.confirm_answer = -1;
    commands->clever_select(true);
    // No unselects everything; the list's first item is then selected again.
    EXPECT_EQ(frame->selected_names(), QStringList({"inner.txt"}));
    EXPECT_EQ(listed(), QStringList({dir.file("sub/inner.txt")}));
}

TEST_F(ShellyCommandsTest, PopupCaptionAndItems)
{
    // Zero and one have wordings of their own; from two on the number stands in brackets, with
    // thousands separated, so 12345 becomes [12,345].
    const struct {
        int count;
        const char *caption;
    } captions[] = {{0, "No files selected."}, {1, "One file selected."}, {2, "[2] files selected."},
                    {12345, "[12,345] files selected."}};
    for (const auto &c : captions)
        EXPECT_EQ(browser::selection_caption(c.count), c.caption) << c.count;

    commands->shelly_popupPopup();
    EXPECT_EQ(part<QAction>("Hello1")->text(), "No files selected.");
    part<QAction>("Hello1")->trigger();
    EXPECT_EQ(prompter.box_texts(), QStringList({"No files have been selected."}));
    select({"a.txt", "c.TXT"});
    // The caption is set when the popup opens, so it must be opened again after the selection
    // changed.
    commands->shelly_popupPopup();
    EXPECT_EQ(part<QAction>("Hello1")->text(), "[2] files selected.");
    EXPECT_EQ(part<QAction>("Usewindowsopen1")->text(), "Use the desktop to open");

    host.commands.clear();
    part<QAction>("Encryptfiles1")->trigger();
    part<QAction>("Decryptfiles1")->trigger();
    part<QAction>("Decrypttomemory1")->trigger();
    EXPECT_EQ(host.commands, QList<int>({int(links::MainCommand::Encrypt), int(links::MainCommand::Decrypt),
                                         int(links::MainCommand::DecryptToMemory)}));
}

// Every toolbar button and popup item of the frame reaches its command.
TEST_F(ShellyCommandsTest, EveryButtonAndPopupItemReachesItsCommand)
{
    // With a file selected, as in the rows that use this, the question names the folder being
    // shown; with a folder selected it names that folder.
    const QString recursive_question = "Do you want to select all files of the directory:\r\r[" + dir.path() +
                                       "]\r\rThis selection will include all files included in all subfolders also.";
    const QString not_mp3 = "File is not [mp3]\rFile: " + dir.file("a.txt") + "\r.txt";
    const QString every_file_listed = dir.file("a.txt") + " " + dir.file("b.jpg") + " " + dir.file("c.TXT");
    auto main = [](links::MainCommand c) { return QStringLiteral("main %1").arg(int(c)); };
    auto on_path = [](links::PathCommand c, const QString &path) { return QStringLiteral("path %1 ").arg(int(c)) + path; };
    // The first word of the expected text tells which kind of result is meant: "main" or "path"
    // for a host command, "asked" for a box, "listed" for the selected files and "folder" for the
    // current folder.
    const struct {
        const char *item;
        QString selected;  // the item selected first
        QString seen;      // what the user (or the main window) then sees
    } cases[] = {
        {"tbn_select_files_in_dir", "", "listed " + every_file_listed},
        {"SelectallfilesctrlA1", "", "listed " + every_file_listed},
        {"tbn_select_all_and_subdirs", "a.txt", "asked " + recursive_question},
        {"Selectallwithinthisdir1", "a.txt", "asked " + recursive_question},
        {"tbn_id3_view", "a.txt", "asked " + not_mp3},
        {"EditID3tag1", "a.txt", "asked " + not_mp3},
        {"tbn_up_dir", "", "folder " + browser::parent_folder(dir.path())},
        {"Hello1", "", "asked No files have been selected."},
        {"Encryptfiles1", "a.txt", main(links::MainCommand::Encrypt)},
        {"Decryptfiles1", "a.txt", main(links::MainCommand::Decrypt)},
        {"Decrypttomemory1", "a.txt", main(links::MainCommand::DecryptToMemory)},
        {"CreateSelfExtractingfile1", "a.txt", main(links::MainCommand::CreateSfx)},
        {"CreateSFXandEmailit1", "a.txt", main(links::MainCommand::CreateSfxAndEmail)},
        {"CompressFiles1", "a.txt", main(links::MainCommand::Compress)},
        {"DecompressFiles1", "a.txt", main(links::MainCommand::Decompress)},
        {"Viewselectedimages1", "b.jpg", main(links::MainCommand::ThumbnailSelectedImages)},
        {"Viewcontentsoffile1", "a.txt", on_path(links::PathCommand::ViewContents, dir.file("a.txt"))},
        {"ShowdirectoryInformation1", "sub", on_path(links::PathCommand::FolderInformation, dir.file("sub/"))},
        {"Opencontainingfolder1", "a.txt", on_path(links::PathCommand::OpenFolder, dir.path())},
        {"Usewindowsopen1", "a.txt", on_path(links::PathCommand::UseDesktopToOpen, dir.file("a.txt"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        // Rows such as tbn_up_dir leave another folder behind, so each row starts from the scratch
        // folder. The frame's selection and the host's list are separate and are both emptied.
        ASSERT_TRUE(frame->goto_path(dir.path()));
        frame->deselect_all();
        host.selected.clear();
        if (!c.selected.isEmpty())
            select({c.selected});
        host.commands.clear();
        host.paths.clear();
        prompter.clear();
        QAction *item = part<QAction>(c.item);
        ASSERT_NE(item, nullptr);
        // Qt ignores a trigger on a disabled action, so the item is enabled whatever state the
        // selection left it in.
        item->setEnabled(true);
        item->trigger();
        QStringList seen;
        for (int command : host.commands)
            seen << QStringLiteral("main %1").arg(command);
        for (const QString &path : host.paths)
            seen << "path " + path;
        for (const QString &box : prompter.box_texts())
            seen << "asked " + box;
        // The list and the folder have some value in every row, so they are added just where the
        // row expects them. Commands, paths and boxes are collected in all rows, so an unexpected
        // one makes the list too long and fails.
        if (c.seen.startsWith("listed "))
            seen << "listed " + listed().join(' ');
        if (c.seen.startsWith("folder "))
            seen << "folder " + frame->current_folder();
        EXPECT_EQ(seen, QStringList{c.seen});
    }
}

TEST_F(ShellyCommandsTest, TagEditorTakesOneMp3)
{
    select({"a.txt"});
    commands->tbn_id3_viewClick();
    EXPECT_EQ(prompter.box_texts(), QStringList({"File is not [mp3]\rFile: " + dir.file("a.txt") + "\r.txt"}));
    // Neither file is an MP3, yet the message is about the number, so the count is checked before
    // the extension.
    select({"a.txt", "c.TXT"});
    commands->tbn_id3_viewClick();
    EXPECT_EQ(prompter.box_texts().last(), "Only one MP3 file can be edited at a time.");
}

}  // namespace
