/*
 * Checks the dialog that asks for one line of text, and the function that wraps it. With the ban
 * on, typed banned characters are dropped one by one, while pasted or inserted text containing one
 * is refused whole. Accepting gives the text and cancelling empties it; enter_string() turns this
 * into an optional, fed by the prompter's queued replies or by the real dialog.
 */
#include "platform/prompter.h"
#include "settings/enter_string_form.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(EnterString, BannedCharacters)
{
    for (QChar c : QStringLiteral(".\\/:`"))
        EXPECT_TRUE(settings::is_banned_name_char(c)) << int(c.unicode());
    for (QChar c : QStringLiteral("aZ09 -_~,;'\"*?"))
        EXPECT_FALSE(settings::is_banned_name_char(c)) << int(c.unicode());
}

// Each test gets a fresh dialog, shown without exec(), so the test itself drives it.
class EntryDialog : public ::testing::Test {
protected:
    Tenter_string_frm dialog;
    void SetUp() override { dialog.show(); }
};

TEST_F(EntryDialog, TypedBannedCharactersAreSwallowedOnlyWithTheBan)
{
    QTest::keyClicks(dialog.findChild<QLineEdit *>("Edit1"), "my.doc\\a/b:c`d");
    // Without the ban every character arrives.
    EXPECT_EQ(dialog.findChild<QLineEdit *>("Edit1")->text(), "my.doc\\a/b:c`d");

    dialog.findChild<QLineEdit *>("Edit1")->clear();
    dialog.set_ban(true);
    QTest::keyClicks(dialog.findChild<QLineEdit *>("Edit1"), "my.doc\\a/b:c`d");
    // Each key is judged alone: the dot, backslash, slash, colon and backquote vanish and the
    // letters around them close up.
    EXPECT_EQ(dialog.findChild<QLineEdit *>("Edit1")->text(), "mydocabcd");
}

TEST_F(EntryDialog, PastedTextObeysTheBan)
{
    dialog.set_ban(true);
    dialog.findChild<QLineEdit *>("Edit1")->setFocus();
    QApplication::clipboard()->setText("evil/../name");
    dialog.findChild<QLineEdit *>("Edit1")->paste();
    // The paste is refused as a whole; it is not stripped down to "evilname".
    EXPECT_EQ(dialog.findChild<QLineEdit *>("Edit1")->text(), "");
    QApplication::clipboard()->setText("fine name");
    dialog.findChild<QLineEdit *>("Edit1")->paste();
    EXPECT_EQ(dialog.findChild<QLineEdit *>("Edit1")->text(), "fine name");
    dialog.findChild<QLineEdit *>("Edit1")->insert(":x");
    // A refused insertion leaves the earlier text untouched.
    EXPECT_EQ(dialog.findChild<QLineEdit *>("Edit1")->text(), "fine name");

    dialog.set_ban(false);
    dialog.findChild<QLineEdit *>("Edit1")->insert(".exe");
    EXPECT_EQ(dialog.findChild<QLineEdit *>("Edit1")->text(), "fine name.exe");
}

TEST_F(EntryDialog, TakesAtMostFortyCharacters)
{
    QTest::keyClicks(dialog.findChild<QLineEdit *>("Edit1"), QString(45, 'n'));
    // The last five of the 45 typed characters are dropped.
    EXPECT_EQ(dialog.findChild<QLineEdit *>("Edit1")->text(), QString(40, 'n'));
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
    for (const Case &c : cases) {
        const std::string way = c.way;
        // Each way closes the dialog, so it is shown again for the next case.
        dialog.show();
        dialog.findChild<QLineEdit *>("Edit1")->setText("new folder");
        if (way == "enter")
            QTest::keyClick(dialog.findChild<QLineEdit *>("Edit1"), Qt::Key_Return);
        else if (way == "escape")
            QTest::keyClick(dialog.findChild<QLineEdit *>("Edit1"), Qt::Key_Escape);
        else
            QTest::mouseClick(way == "ok" ? dialog.findChild<QPushButton *>("ok_btn") : dialog.findChild<QPushButton *>("cxl_btn"), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible()) << way;
        EXPECT_EQ(dialog.QDialog::result(), c.result) << way;
        // Cancelling must empty the text although "new folder" was set just before.
        EXPECT_EQ(dialog.entered(), QString(c.text)) << way;
    }
}

TEST(EnterStringAsk, CancelIsNotAnEmptyEntry)
{
    platform::ScriptedPrompter prompter;
    prompter.push_reply(QString(""));
    std::optional<QString> r = settings::enter_string("Enter the name of directory you want to create:", false, nullptr);
    // An empty reply is still an entry: the optional holds "".
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, "");
    // No reply is queued any more, which counts as a cancel and gives an empty optional.
    EXPECT_FALSE(settings::enter_string("x", true, nullptr).has_value());
    EXPECT_EQ(prompter.asked().back().kind, "text_entry");
    EXPECT_TRUE(prompter.asked().back().args.value("ban").toBool());

    prompter.set_run_real_dialogs(true);
    // Queued before the call, because enter_string() blocks in the modal dialog; the lambda runs
    // inside that dialog's event loop.
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<Tenter_string_frm *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        QTest::keyClicks(d->findChild<QLineEdit *>("Edit1"), "sfx.name");
        QTest::keyClick(d->findChild<QLineEdit *>("Edit1"), Qt::Key_Return);
    });
    r = settings::enter_string("Enter the name of SFX file you want to create:", true, nullptr);
    ASSERT_TRUE(r.has_value());
    // The ban given to the function reaches the real dialog: "sfx.name" loses its dot.
    EXPECT_EQ(*r, "sfxname");
}

}  // namespace
