/*
 * Tests the dialog that asks for one line of text, and enter_string, which wraps it. With the ban
 * set, the edit field refuses the characters that is_banned_name_char reports, whether typed,
 * pasted or inserted by code. Accepting keeps the entry and cancelling empties it. enter_string
 * returns an optional, so that a cancel can be told from an entry left blank.
 */
#include "platform/prompter.h"
#include "dialogs/enter_string_form.h"
#include "support/controls.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The window's widgets, found by name.
QLineEdit *Edit1(const QWidget &w) { return control<QLineEdit>(&w, "Edit1"); }
QPushButton *cxl_btn(const QWidget &w) { return control<QPushButton>(&w, "cxl_btn"); }
QPushButton *ok_btn(const QWidget &w) { return control<QPushButton>(&w, "ok_btn"); }

TEST(EnterString, BannedCharacters)
{
    for (QChar c : QStringLiteral(".\\/:`"))
        EXPECT_TRUE(settings::is_banned_name_char(c)) << int(c.unicode());
    // Characters such as "*" and "?" are allowed; the ban covers only the five in the loop above.
    for (QChar c : QStringLiteral("aZ09 -_~,;'\"*?"))
        EXPECT_FALSE(settings::is_banned_name_char(c)) << int(c.unicode());
}

class EntryDialog : public ::testing::Test {
protected:
    Tenter_string_frm dialog;
    // The dialog is shown before each test so that key events reach a visible edit field.
    void SetUp() override { dialog.show(); }
};

TEST_F(EntryDialog, TypedBannedCharactersAreSwallowedOnlyWithTheBan)
{
    // Without the ban the text arrives unchanged. With it, each key is judged alone, so the five
    // banned ones vanish and "mydocabcd" remains.
    QTest::keyClicks(Edit1(dialog), "my.doc\\a/b:c`d");
    EXPECT_EQ(Edit1(dialog)->text(), "my.doc\\a/b:c`d");

    Edit1(dialog)->clear();
    dialog.set_ban(true);
    QTest::keyClicks(Edit1(dialog), "my.doc\\a/b:c`d");
    EXPECT_EQ(Edit1(dialog)->text(), "mydocabcd");
}

TEST_F(EntryDialog, PastedTextObeysTheBan)
{
    dialog.set_ban(true);
    Edit1(dialog)->setFocus();
    QApplication::clipboard()->setText("evil/../name");
    Edit1(dialog)->paste();
    // A paste is accepted or refused as a whole: the field stays empty and does not receive
    // "evilname".
    EXPECT_EQ(Edit1(dialog)->text(), "");
    QApplication::clipboard()->setText("fine name");
    Edit1(dialog)->paste();
    EXPECT_EQ(Edit1(dialog)->text(), "fine name");
    // Text inserted by code meets the same rule, and a refused insert leaves the earlier text as
    // it was.
    Edit1(dialog)->insert(":x");
    EXPECT_EQ(Edit1(dialog)->text(), "fine name");

    dialog.set_ban(false);
    Edit1(dialog)->insert(".exe");
    EXPECT_EQ(Edit1(dialog)->text(), "fine name.exe");
}

TEST_F(EntryDialog, TakesAtMostFortyCharacters)
{
    // The last five of the 45 characters are dropped.
    QTest::keyClicks(Edit1(dialog), QString(45, 'n'));
    EXPECT_EQ(Edit1(dialog)->text(), QString(40, 'n'));
}

TEST_F(EntryDialog, EnterAndOkGiveTheTextEscapeAndCancelEmptyIt)
{
    struct Case {
        const char *way;
        int result;
        const char *text;
    } cases[] = {// Each cancel follows an entry.
                 {"enter", Tenter_string_frm::mr_ok, "new folder"},
                 {"escape", Tenter_string_frm::mr_cancel, ""},
                 {"ok", Tenter_string_frm::mr_ok, "new folder"},
                 {"cancel", Tenter_string_frm::mr_cancel, ""}};
    // The same dialog is used throughout, so a cancel must clear what the accepted entry before it
    // left behind.
    for (const Case &c : cases) {
        const std::string way = c.way;
        dialog.show();
        Edit1(dialog)->setText("new folder");
        if (way == "enter")
            QTest::keyClick(Edit1(dialog), Qt::Key_Return);
        else if (way == "escape")
            QTest::keyClick(Edit1(dialog), Qt::Key_Escape);
        else
            QTest::mouseClick(way == "ok" ? ok_btn(dialog) : cxl_btn(dialog), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible()) << way;
        // The qualified name asks for QDialog's own result code.
        EXPECT_EQ(dialog.QDialog::result(), c.result) << way;
        EXPECT_EQ(dialog.entered(), QString(c.text)) << way;
    }
}

TEST(EnterStringAsk, CancelIsNotAnEmptyEntry)
{
    platform::ScriptedPrompter prompter;
    // An empty reply is queued, which counts as an entry. The second call further down finds no
    // reply and so returns no value.
    prompter.push_reply(QString(""));
    std::optional<QString> r =
        settings::enter_string(prompter, "Enter the name of directory you want to create:", false, nullptr);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, "");
    EXPECT_FALSE(settings::enter_string(prompter, "x", true, nullptr).has_value());
    EXPECT_EQ(prompter.asked().back().kind, "text_entry");
    EXPECT_TRUE(prompter.asked().back().args.value("ban").toBool());

    prompter.set_run_real_dialogs(true);
    // enter_string makes the dialog itself, so the callback has to look it up as the active modal
    // widget once its event loop is running.
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<Tenter_string_frm *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        QTest::keyClicks(Edit1(*d), "sfx.name");
        QTest::keyClick(Edit1(*d), Qt::Key_Return);
    });
    r = settings::enter_string(prompter, "Enter the name of SFX file you want to create:", true, nullptr);
    ASSERT_TRUE(r.has_value());
    // The third argument sets the ban, so the dot typed into the real dialog is dropped.
    EXPECT_EQ(*r, "sfxname");
}

}  // namespace
