/*
 * Drives the rename and destination dialogs the way a user would, with key events and clicks on
 * controls looked up by object name, then checks the texts, the visibility and the name or folder
 * they hand back. Most rename tests work on one shared dialog, so what one test leaves in it is
 * still there for the next and each sets or clears the box first. Destination dialogs are new for
 * each case and look at a small folder tree built before each test. Both are also reached through
 * a scripted prompter, which either answers from its replies or runs the real dialog while a timer
 * callback operates it.
 */
#include "browser/change_file_name_form.h"
#include "browser/copy_to_form.h"

#include "platform/prompter.h"
#include "support/test_dirs.h"
#include "support/controls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {


// The events go straight to the widget and are handled before sendEvent returns, so the result can
// be checked on the next line. They may live on the stack because sendEvent, unlike postEvent,
// doesn't take them over.
void press(QWidget *w, int key, const QString &text = QString())
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &up);
}

void type(QWidget *w, const QString &text)
{
    // Qt's key codes for letters equal the upper-case ASCII codes, so "a" is sent as key 0x41 with
    // the text "a". The text is what the box inserts, which keeps the case; a character outside
    // ASCII gets key 0 and relies on its text alone.
    for (QChar c : text)
        press(w, c.unicode() < 128 ? QChar(c).toUpper().unicode() : 0, QString(c));
}

// Packs depth, open state and label into one string to compare whole lists at once: the opened
// root is "0+/", and a closed folder below it is "1-" and its name.
QStringList labels_of(const QVector<browser::FolderLine> &lines)
{
    QStringList out;
    for (const browser::FolderLine &l : lines)
        out << QString::number(l.depth) + (l.open ? QStringLiteral("+") : QStringLiteral("-")) + l.label;
    return out;
}

// Returns the labels of the first column, not full paths, with each parent before its children.
// Items inside collapsed branches are included.
QStringList tree_paths(QTreeWidget *tree)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        out << (*it)->text(0);
    return out;
}

// The first match from the top wins, so a folder above the wanted one with the same name would be
// found instead. Callers get null when there is no match.
QTreeWidgetItem *tree_item(QTreeWidget *tree, const QString &label)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == label)
            return *it;
    return nullptr;
}

}  // namespace

// ---- rename dialog -------------------------------------------------------------------

TEST(RenameDialog, LooksAndKeepsOneInstance)
{
    Tchange_file_name_frm &d = change_file_name_frm();
    EXPECT_EQ(&d, &change_file_name_frm());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Rename file."));
    EXPECT_EQ(control<QLabel>(&d, "Label1")->text(), QStringLiteral("Old File name:"));
    EXPECT_EQ(control<QLabel>(&d, "Label2")->text(), QStringLiteral("New File name:"));
    EXPECT_EQ(control<QPushButton>(&d, "ok_btn")->text(), QStringLiteral("&Ok"));
    EXPECT_EQ(control<QPushButton>(&d, "Cancel_btn")->text(), QStringLiteral("&Cancel"));
    EXPECT_FALSE(control<QLineEdit>(&d, "Edit2")->isEnabled());
    EXPECT_EQ(control<QLineEdit>(&d, "Edit2")->focusPolicy(), Qt::NoFocus);
    platform::ScriptedPrompter prompter;
    // Fills both boxes: the disabled one keeps showing the old name while the other starts from it
    // for editing.
    d.set_name(prompter, QStringLiteral("Holiday.JPG"));
    EXPECT_EQ(control<QLineEdit>(&d, "Edit2")->text(), QStringLiteral("Holiday.JPG"));
    EXPECT_EQ(control<QLineEdit>(&d, "Edit1")->text(), QStringLiteral("Holiday.JPG"));
}

TEST(RenameDialog, SwallowsBackslashColonAndSlash)
{
    struct Case {
        QString typed;
        QString kept;
    } cases[] = {
        {QStringLiteral("a\\b:c/d.txt"), QStringLiteral("abcd.txt")},
        {QStringLiteral("Name With Spaces?*.TXT"), QStringLiteral("Name With Spaces?*.TXT")},
        {QStringLiteral("::\\//"), QString()},
    };
    Tchange_file_name_frm &d = change_file_name_frm();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The dialog is shared, so text from the previous case or test has to go first.
        control<QLineEdit>(&d, "Edit1")->clear();
        // Each character arrives as its own key press, so the filter works on single keys here.
        // "::\\//" leaves the box empty, while ? and * get through.
        type(control<QLineEdit>(&d, "Edit1"), c.typed);
        EXPECT_EQ(control<QLineEdit>(&d, "Edit1")->text(), c.kept);
        // Pasted text loses them too, and the rest of the box stays.
        control<QLineEdit>(&d, "Edit1")->setText(QStringLiteral("x"));
        control<QLineEdit>(&d, "Edit1")->end(false);
        // insert puts the text in at the cursor as one piece, without key events, so this reaches
        // the filter by a different way than typing. The first case gives "xabcd.txt".
        control<QLineEdit>(&d, "Edit1")->insert(c.typed);
        EXPECT_EQ(control<QLineEdit>(&d, "Edit1")->text(), QStringLiteral("x") + c.kept);
    }
    // A null character is dropped along with the three separators.
    EXPECT_EQ(browser::without_swallowed_characters(QStringLiteral("a") + QChar(0) + QStringLiteral("b")),
              QStringLiteral("ab"));
}

TEST(RenameDialog, BlankIsRefusedAndLeavingGivesNoName)
{
    platform::ScriptedPrompter prompter;
    Tchange_file_name_frm &d = change_file_name_frm();
    // The prompter passed here is the one that records the refusal message below.
    d.set_name(prompter, QStringLiteral("old.txt"));
    d.show();
    control<QLineEdit>(&d, "Edit1")->clear();
    control<QPushButton>(&d, "ok_btn")->click();
    EXPECT_EQ(prompter.box_texts(), QStringList{QStringLiteral("You cannot rename a file to blank..")});
    // The refusal leaves the dialog open for another try and new_name empty.
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.new_name().isEmpty());

    // Enter in the box takes the name as typed.
    type(control<QLineEdit>(&d, "Edit1"), QStringLiteral("New.TXT"));
    press(control<QLineEdit>(&d, "Edit1"), Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.new_name(), QStringLiteral("New.TXT"));

    // After that rename, every other way out gives an empty name.
    struct Way {
        const char *name;
        std::function<void()> leave;
    } ways[] = {
        {"Escape in the box", [&] { press(control<QLineEdit>(&d, "Edit1"), Qt::Key_Escape); }},
        {"Escape on a button", [&] { press(control<QPushButton>(&d, "ok_btn"), Qt::Key_Escape); }},
        {"Cancel", [&] { control<QPushButton>(&d, "Cancel_btn")->click(); }},
        {"the close button", [&] { d.close(); }},
    };
    // Each way out starts from an accepted name, so the empty name at the end must come from
    // leaving and can't just be the initial state. The text is set first because Ok refuses a
    // blank box, and show is called again because Ok has hidden the dialog.
    for (const Way &w : ways) {
        SCOPED_TRACE(w.name);
        // As an earlier rename left it.
        control<QLineEdit>(&d, "Edit1")->setText(QStringLiteral("New.TXT"));
        d.show();
        control<QPushButton>(&d, "ok_btn")->click();
        ASSERT_EQ(d.new_name(), QStringLiteral("New.TXT"));
        d.show();
        w.leave();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_TRUE(d.new_name().isEmpty());
    }
}

TEST(RenameDialog, AskedThroughThePrompter)
{
    platform::ScriptedPrompter prompter;
    // One reply serves one question. The first call uses it up, and the next finds none and
    // returns an empty name.
    prompter.push_reply(QStringLiteral("scripted.txt"));
    EXPECT_EQ(browser::ask_new_file_name(prompter, QStringLiteral("old.txt")), QStringLiteral("scripted.txt"));
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].kind, QStringLiteral("rename"));
    EXPECT_EQ(prompter.asked()[0].text, QStringLiteral("old.txt"));
    EXPECT_TRUE(browser::ask_new_file_name(prompter, QStringLiteral("old.txt")).isEmpty());  // no reply: cancelled

    // The real dialog, typed into while it runs.
    prompter.set_run_real_dialogs(true);
    // The timer must be set before the call below, which doesn't return until the dialog is
    // closed. It fires once the dialog's own event loop runs, so the callback works on an open
    // dialog, and its click on Ok is what lets the call return.
    QTimer::singleShot(0, [] {
        Tchange_file_name_frm &d = change_file_name_frm();
        control<QLineEdit>(&d, "Edit1")->setText(QStringLiteral("Typed.txt"));
        control<QPushButton>(&d, "ok_btn")->click();
    });
    EXPECT_EQ(browser::ask_new_file_name(prompter, QStringLiteral("old.txt")), QStringLiteral("Typed.txt"));
    QTimer::singleShot(0, [] { change_file_name_frm().close(); });
    EXPECT_TRUE(browser::ask_new_file_name(prompter, QStringLiteral("old.txt")).isEmpty());
}

TEST(RenameDialog, OpensCentredOnItsOwner)
{
    QWidget owner;
    owner.setGeometry(100, 80, 800, 600);
    owner.show();
    // Uses a dialog of its own because the shared one has no such owner. It is declared after the
    // owner so that it is destroyed first; the other way round, the owner would delete a child
    // that lives on the stack.
    Tchange_file_name_frm d(&owner);
    d.show();
    EXPECT_EQ(d.parentWidget(), &owner);
    // Within the few pixels a window frame and odd sizes take.
    EXPECT_LE((d.geometry().center() - owner.geometry().center()).manhattanLength(), 8);
}

// ---- destination dialog -----------------------------------------------------------------

class CopyToDialog : public ::testing::Test {
protected:
    // The names are chosen for the listing rules: mixed case for the sort order, a dot name for
    // the hidden option, a nested folder to open, and a plain file and a link to a folder that
    // must not be listed.
    void SetUp() override
    {
        for (const char *name : {"Beta", "alpha", ".hidden", "alpha/inner"})
            QDir(dir.path()).mkpath(QString::fromLatin1(name));
        dir.write(QStringLiteral("file.txt"), "x");
        QFile::link(dir.file(QStringLiteral("Beta")), dir.file(QStringLiteral("link")));
    }
    // Each test gets its own fixture and so its own folder. Its path ends with a slash, which is
    // why names are appended to it directly.
    test_support::ScratchDir dir;
};

TEST_F(CopyToDialog, FolderListLines)
{
    // Empty parts are skipped because the path starts and ends with a slash. For a folder
    // "/tmp/x/" the expected list is "0+/", "1+tmp", "2+x", then the subfolders as "3-alpha" and
    // "3-Beta".
    const QStringList parts = dir.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList expected{QStringLiteral("0+/")};
    for (int i = 0; i < parts.size(); ++i)
        expected << QString::number(i + 1) + QLatin1Char('+') + parts[i];
    const QString sub = QString::number(parts.size() + 1) + QLatin1Char('-');
    // The order ignores case: plain character order would put "Beta" before "alpha".
    EXPECT_EQ(labels_of(browser::folder_list_lines(dir.path(), false)),
              (expected + QStringList{sub + QStringLiteral("alpha"), sub + QStringLiteral("Beta")}));
    EXPECT_EQ(labels_of(browser::folder_list_lines(dir.path(), true)),
              (expected + QStringList{sub + QStringLiteral(".hidden"), sub + QStringLiteral("alpha"),
                                      sub + QStringLiteral("Beta")}));
    // The folder is given without its last slash, yet the returned paths have one. The opened
    // folder comes right before its only subfolder, hence the last two lines.
    const auto lines = browser::folder_list_lines(dir.path() + QStringLiteral("alpha"), false);
    EXPECT_EQ(lines.last().path, dir.path() + QStringLiteral("alpha/inner/"));
    EXPECT_EQ(lines[lines.size() - 2].path, dir.path() + QStringLiteral("alpha/"));
}

TEST_F(CopyToDialog, LooksAndGoesToFolders)
{
    Tcopy_to_frm d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Select the destination directory"));
    EXPECT_EQ(control<QLabel>(&d, "op_lbl")->text(), QStringLiteral("Copy file from:"));
    EXPECT_EQ(control<QLabel>(&d, "Label3")->text(), QStringLiteral("Choose the destination directory"));
    EXPECT_EQ(control<QLabel>(&d, "Label2")->text(), QStringLiteral("To the directory :"));
    EXPECT_EQ(control<QPushButton>(&d, "copy_btn")->text(), QStringLiteral("&Ok"));
    EXPECT_EQ(control<QPushButton>(&d, "cxl_btn")->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(control<QComboBox>(&d, "DriveComboBox1")->itemData(0).toString(), QStringLiteral("/"));
    EXPECT_TRUE(d.chosen_folder().isEmpty());

    // The path is tidied before it is shown: "alpha/../Beta" becomes the plain Beta folder with a
    // slash at the end.
    d.goto_dir(dir.path() + QStringLiteral("alpha/../Beta"));
    EXPECT_EQ(d.current_folder(), dir.path() + QStringLiteral("Beta/"));
    EXPECT_EQ(control<QLabel>(&d, "lbl_dir")->text(), dir.path() + QStringLiteral("Beta/"));
    d.goto_dir(dir.path());
    // Only the last two labels are compared, since the lines before them are the folders leading
    // down from the root and depend on where the scratch folder lies.
    EXPECT_EQ(tree_paths(control<QTreeWidget>(&d, "dl1")).mid(tree_paths(control<QTreeWidget>(&d, "dl1")).size() - 2), (QStringList{"alpha", "Beta"}));
    // What cannot be opened is ignored.
    for (const QString &bad : {dir.file(QStringLiteral("missing")), dir.file(QStringLiteral("file.txt")),
                               QStringLiteral("relative/"), QString()}) {
        // A missing folder, a file, a relative path and an empty string each leave the current
        // folder as it was.
        d.goto_dir(bad);
        EXPECT_EQ(d.current_folder(), dir.path());
    }

    // Opening a line lists its folders; the place box moves to the root.
    emit control<QTreeWidget>(&d, "dl1")->itemActivated(tree_item(control<QTreeWidget>(&d, "dl1"), QStringLiteral("alpha")), 0);
    // Lets any work the activation has queued finish before the tree is read again.
    QApplication::processEvents();
    EXPECT_EQ(d.current_folder(), dir.path() + QStringLiteral("alpha/"));
    EXPECT_NE(tree_item(control<QTreeWidget>(&d, "dl1"), QStringLiteral("inner")), nullptr);
    emit control<QComboBox>(&d, "DriveComboBox1")->activated(0);
    EXPECT_EQ(d.current_folder(), QStringLiteral("/"));
}

TEST_F(CopyToDialog, OkCancelEscapeAndClose)
{
    struct Case {
        const char *name;
        std::function<void(Tcopy_to_frm &)> act;
        QString chosen;
    } cases[] = {
        {"Ok on the opened folder", [](Tcopy_to_frm &d) { control<QPushButton>(&d, "copy_btn")->click(); }, dir.path()},
        {"Ok on a highlighted subfolder",
         [](Tcopy_to_frm &d) {
             // Highlighting is not opening: the label and the answer on Ok follow the highlighted
             // line, while current_folder stays at the opened one.
             control<QTreeWidget>(&d, "dl1")->setCurrentItem(tree_item(control<QTreeWidget>(&d, "dl1"), QStringLiteral("Beta")));
             EXPECT_EQ(control<QLabel>(&d, "lbl_dir")->text(), d.current_folder() + QStringLiteral("Beta/"));
             control<QPushButton>(&d, "copy_btn")->click();
         },
         dir.path() + QStringLiteral("Beta/")},
        {"Cancel", [](Tcopy_to_frm &d) { control<QPushButton>(&d, "cxl_btn")->click(); }, QString()},
        {"Escape in the list", [](Tcopy_to_frm &d) { press(control<QTreeWidget>(&d, "dl1"), Qt::Key_Escape); }, QString()},
        {"Escape in the place box", [](Tcopy_to_frm &d) { press(control<QComboBox>(&d, "DriveComboBox1"), Qt::Key_Escape); }, QString()},
        {"the close button", [](Tcopy_to_frm &d) { d.close(); }, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case keeps a folder chosen in one from hiding a wrong answer in
        // the next.
        Tcopy_to_frm d;
        d.goto_dir(dir.path());
        d.show();
        c.act(d);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.chosen_folder(), c.chosen);
    }
}

TEST_F(CopyToDialog, AskedThroughThePrompter)
{
    platform::ScriptedPrompter prompter;
    prompter.push_reply(dir.path());
    EXPECT_EQ(browser::ask_destination_folder(prompter, dir.path(), QStringLiteral("Copy all selected files."),
                                              QStringLiteral("3 Files. ")),
              dir.path());
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].kind, QStringLiteral("copy_to"));
    EXPECT_EQ(prompter.asked()[0].args.value(QStringLiteral("operation")).toString(),
              QStringLiteral("Copy all selected files."));

    prompter.set_run_real_dialogs(true);
    QWidget owner;
    QTimer::singleShot(0, [this, &owner] {
        // The asking function makes this dialog itself, so the running modal window is the way to
        // reach it. The cast gives null for any other window, and the ASSERT then leaves only this
        // callback, not the test.
        auto *d = qobject_cast<Tcopy_to_frm *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->parentWidget(), &owner);
        EXPECT_EQ(control<QLabel>(d, "lbl_fn")->text(), QStringLiteral("3 Files. "));
        EXPECT_EQ(d->current_folder(), dir.path());
        control<QTreeWidget>(d, "dl1")->setCurrentItem(tree_item(control<QTreeWidget>(d, "dl1"), QStringLiteral("alpha")));
        control<QPushButton>(d, "copy_btn")->click();
    });
    // The call blocks until the callback has clicked Ok, so the references the callback holds stay
    // valid. The answer is the highlighted alpha, not the folder the dialog was opened on.
    EXPECT_EQ(browser::ask_destination_folder(prompter, dir.path(), QStringLiteral("Move all selected files. "),
                                              QStringLiteral("3 Files. "), false, &owner),
              dir.path() + QStringLiteral("alpha/"));
}
