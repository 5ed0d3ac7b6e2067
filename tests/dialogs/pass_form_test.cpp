/*
 * Checks the password dialog at three levels: the pure function that maps a mode to a caption and
 * a retype rule, the dialog driven by key presses and clicks, and ask_password, which wraps a
 * showing into one result. A use of the dialog runs in a fixed order: encrypt_face sets it up, it
 * is shown, the user accepts or cancels, and then take_password hands over an accepted password
 * once. Warnings go to a scripted prompter, so tests read them from its record instead of facing a
 * box. The ask_password tests first use canned replies, then run the real dialog in its modal
 * loop.
 */
#include "platform/prompter.h"
#include "dialogs/pass_form.h"
#include "support/controls.h"
#include "support/passwords.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The window's widgets, found by name.
QLabel *Label1(const QWidget &w) { return control<QLabel>(&w, "Label1"); }
QPushButton *cancel_btn(const QWidget &w) { return control<QPushButton>(&w, "cancel_btn"); }
QCheckBox *cb_show_password(const QWidget &w) { return control<QCheckBox>(&w, "cb_show_password"); }
QLineEdit *ed1(const QWidget &w) { return control<QLineEdit>(&w, "ed1"); }
QLineEdit *ed2(const QWidget &w) { return control<QLineEdit>(&w, "ed2"); }
QPushButton *ok_btn(const QWidget &w) { return control<QPushButton>(&w, "ok_btn"); }
QProgressBar *pb1(const QWidget &w) { return control<QProgressBar>(&w, "pb1"); }
QLabel *retype_lbl(const QWidget &w) { return control<QLabel>(&w, "retype_lbl"); }

// Modes 1 to 4 each have a caption, but a second entry is required just for modes 1 and 3, and
// there only if the caller asks for it. Modes 0 and 5 lie outside the range: changes is false,
// which tells the dialog to leave its caption and retype rule alone.
TEST(PassFace, ModesSetCaptionAndRetype)
{
    struct Case {
        int mode;
        bool retype;
        bool changes;
        const char *caption;
        bool required;
    } cases[] = {
        {1, true, true, "Enter Encryption Password.", true},
        {1, false, true, "Enter Encryption Password.", false},
        {2, true, true, "Enter Decryption Password.", false},
        {2, false, true, "Enter Decryption Password.", false},
        {3, true, true, "Enter SFX File password.", true},
        {3, false, true, "Enter SFX File password.", false},
        {4, true, true, "Enter Password.", false},
        {4, false, true, "Enter Password.", false},
        {0, true, false, "", false},
        {5, true, false, "", false},
    };
    for (const Case &c : cases) {
        const settings::PassFace f = settings::pass_face(c.mode, c.retype);
        EXPECT_EQ(f.changes, c.changes) << c.mode << c.retype;
        EXPECT_EQ(f.caption, QString(c.caption)) << c.mode << c.retype;
        EXPECT_EQ(f.retype_required, c.required) << c.mode << c.retype;
    }
}

class PassDialog : public ::testing::Test {
protected:
    platform::ScriptedPrompter prompter;
    Tpass_frm dialog{prompter};

    // Goes through the steps of a real use: the mode is set before the dialog is shown, and the
    // queue is then run so that showing and focus changes are finished before a test types.
    void open(int mode, bool retype)
    {
        dialog.encrypt_face(mode, retype, "Files Selected: [3]");
        dialog.show();
        QGuiApplication::processEvents();
    }
    // isVisibleTo tells whether the box would show if the dialog did, so this also works in tests
    // that leave the dialog hidden.
    bool retype_shown() const { return ed2(dialog)->isVisibleTo(&dialog); }
};

TEST_F(PassDialog, CreatedEmptyWithItsCaption)
{
    EXPECT_EQ(dialog.windowTitle(), "Enter Password");
    EXPECT_EQ(ed1(dialog)->text(), "");
    EXPECT_EQ(ed1(dialog)->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dialog.password_shown());
    EXPECT_FALSE(cb_show_password(dialog)->isChecked());
    // The meter counts 8 for each character, so 360 stands for the limit of 45 characters.
    EXPECT_EQ(pb1(dialog)->maximum(), 360);
}

TEST_F(PassDialog, RetypeBoxFollowsTheMode)
{
    struct Case {
        int mode;
        bool retype;
        bool shown;
    } cases[] = {{1, true, true}, {1, false, false}, {2, true, false},
                 {3, true, true}, {4, true, false}};
    for (const Case &c : cases) {
        dialog.encrypt_face(c.mode, c.retype, "p");
        EXPECT_EQ(retype_shown(), c.shown) << c.mode;
        EXPECT_EQ(retype_lbl(dialog)->isVisibleTo(&dialog), c.shown) << c.mode;
    }
    // An unknown mode keeps caption and retype as they were.
    dialog.encrypt_face(3, true, "new prompt");
    // The prompt is replaced even for an unknown mode, so the label changes while the caption from
    // mode 3 stays.
    dialog.encrypt_face(9, false, "other prompt");
    EXPECT_EQ(dialog.windowTitle(), "Enter SFX File password.");
    EXPECT_TRUE(dialog.retype_is_required());
    EXPECT_EQ(Label1(dialog)->text(), "other prompt");
}

TEST_F(PassDialog, EnterWithMismatchWarnsAndStaysOpen)
{
    // An earlier use accepted a password.
    open(1, false);
    QTest::keyClicks(ed1(dialog), "earlier");
    QTest::keyClick(ed1(dialog), Qt::Key_Return);
    ASSERT_TRUE(dialog.is_ok());
    // Clearing the password does not reset is_ok. It still holds the earlier answer when the
    // dialog is opened again, so it has a meaning for the current use only after that use has
    // ended.
    dialog.clear_password();
    open(1, true);
    // The two entries differ in case alone, which shows that the comparison is case-sensitive.
    QTest::keyClicks(ed1(dialog), "Secret");
    QTest::keyClicks(ed2(dialog), "secret");
    QTest::keyClick(ed2(dialog), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.is_ok());  // unchanged until accepted or cancelled
    EXPECT_EQ(prompter.box_texts(),
              QStringList{"The password you entered is not the same as the \"retyped\" password"});
    EXPECT_EQ(ed1(dialog)->text(), "Secret");
    EXPECT_EQ(ed2(dialog)->text(), "secret");
    EXPECT_FALSE(ed2(dialog)->text().contains('\r'));

    // The mismatch left both texts in place, so mending one box is enough. Return in the second
    // box and the keypad's Enter in the first reach the same check.
    ed2(dialog)->setText("Secret");
    QTest::keyClick(ed1(dialog), Qt::Key_Enter);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.is_ok());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(test_support::text_of(dialog.take_password()), "Secret");
}

TEST_F(PassDialog, EnterOnTheCancelButtonStillAccepts)
{
    // Mode 2 needs no second entry even when one is asked for, so the empty retype box does not
    // stand in the way of accepting.
    open(2, true);
    QTest::keyClicks(ed1(dialog), "abc");
    cancel_btn(dialog)->setFocus();
    // A focused push button in a dialog would normally take Return as a click on itself; here the
    // dialog has to accept instead of cancelling.
    QTest::keyClick(cancel_btn(dialog), Qt::Key_Return);
    EXPECT_TRUE(dialog.is_ok());
    EXPECT_EQ(test_support::text_of(dialog.take_password()), "abc");
}

TEST_F(PassDialog, OkButtonResetsTheMeterEnterLeavesIt)
{
    open(2, false);
    QTest::keyClicks(ed1(dialog), "abcd");
    // Four characters at 8 each give 32, and accepting with Return leaves that value on the meter.
    EXPECT_EQ(pb1(dialog)->value(), 32);
    QTest::keyClick(ed1(dialog), Qt::Key_Return);
    EXPECT_EQ(pb1(dialog)->value(), 32);

    open(2, false);
    // setText replaces whatever the first use left in the box, so the password is again four
    // characters long.
    ed1(dialog)->setText("abcd");
    QTest::mouseClick(ok_btn(dialog), Qt::LeftButton);
    EXPECT_TRUE(dialog.is_ok());
    EXPECT_EQ(pb1(dialog)->value(), 0);
}

TEST_F(PassDialog, ShowPasswordMeetsTheRetypeAndHidingAgainEmptiesIt)
{
    open(1, true);
    QTest::keyClicks(ed1(dialog), "pw");
    // Showing the text hides the retype box and copies the first box into it. Later typing is
    // copied too, so "pw" followed by "xy" gives "pwxy" in both, and the comparison on accepting
    // holds without a second entry.
    cb_show_password(dialog)->click();
    EXPECT_TRUE(dialog.password_shown());
    EXPECT_EQ(ed1(dialog)->echoMode(), QLineEdit::Normal);
    EXPECT_FALSE(retype_shown());
    EXPECT_EQ(ed2(dialog)->text(), "pw");
    QTest::keyClicks(ed1(dialog), "xy");
    EXPECT_EQ(ed2(dialog)->text(), "pwxy");

    cb_show_password(dialog)->click();
    EXPECT_FALSE(dialog.password_shown());
    EXPECT_EQ(ed1(dialog)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(retype_shown());
    // Hiding the text empties the copy, since a filled retype box would let the password pass
    // without having been typed twice.
    EXPECT_EQ(ed2(dialog)->text(), "");
    EXPECT_TRUE(ed1(dialog)->hasFocus());

    cb_show_password(dialog)->click();
    QTest::keyClick(ed1(dialog), Qt::Key_Return);
    EXPECT_TRUE(dialog.is_ok());  // accepted without a second entry
    EXPECT_EQ(test_support::text_of(dialog.take_password()), "pwxy");
}

TEST_F(PassDialog, ShownInClearBeforeTheModeIsSet)
{
    // The check box is set before the mode here, so encrypt_face must take the current state into
    // account. The retype box stays hidden although mode 3 requires it: retype_is_required reports
    // the rule of the mode, not what is on view.
    cb_show_password(dialog)->click();
    ed1(dialog)->setText("abc");
    dialog.encrypt_face(3, true, "p");
    EXPECT_FALSE(retype_shown());
    EXPECT_EQ(ed2(dialog)->text(), "abc");
    EXPECT_TRUE(dialog.retype_is_required());
}

// All three ways end as Rejected with is_ok false, and the first box keeps its text. They differ
// in the retype box: the button empties it, while Escape and closing the window leave "typed"
// there.
TEST_F(PassDialog, CancelAndEscapeRejectAndOnlyTheCancelButtonEmptiesTheRetypeBox)
{
    struct Way {
        const char *name;
        std::function<void(Tpass_frm &)> cancel;
        const char *retype_after;
    } ways[] = {
        {"button", [](Tpass_frm &d) { QTest::mouseClick(cancel_btn(d), Qt::LeftButton); }, ""},
        {"escape", [](Tpass_frm &d) { QTest::keyClick(ed1(d), Qt::Key_Escape); }, "typed"},
        {"close", [](Tpass_frm &d) { d.close(); }, "typed"},
    };
    for (const Way &r : ways) {
        SCOPED_TRACE(r.name);
        open(1, true);
        ed1(dialog)->setText("typed");
        ed2(dialog)->setText("typed");
        // The dialog is reopened and both boxes are refilled in each pass, so the text checked
        // below comes from this way of cancelling and not from the one before.
        r.cancel(dialog);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(dialog.is_ok());
        EXPECT_EQ(ed1(dialog)->text(), "typed");
        EXPECT_EQ(ed2(dialog)->text(), r.retype_after);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
}

TEST_F(PassDialog, ClearOnCloseEmptiesBothBoxes)
{
    for (bool clear : {false, true}) {
        dialog.set_clear_on_close(clear);
        open(2, false);
        ed1(dialog)->setText("kept?");
        QTest::keyClick(ed1(dialog), Qt::Key_Return);
        EXPECT_EQ(ed1(dialog)->text(), clear ? "" : "kept?") << clear;
        // "kept?" has five characters, which is 40 on the meter; emptying the box brings it back
        // to 0.
        EXPECT_EQ(pb1(dialog)->value(), clear ? 0 : 40) << clear;
        // The password is available even when closing has emptied the box, so it has to be stored
        // on accepting, before the boxes are cleared.
        EXPECT_EQ(test_support::text_of(dialog.take_password()), "kept?");
        // The password is handed over once; with clearing off the box still
        // offers the text for the next use.
        EXPECT_EQ(ed1(dialog)->text(), clear ? "" : "kept?") << clear;
        EXPECT_EQ(test_support::text_of(dialog.take_password()), "");
    }
}

// The limit itself is allowed without a warning: 45 characters make 360. The next key is dropped,
// leaving the text as it was, and brings up one box that names the limit.
TEST_F(PassDialog, FortyFiveCharactersFillTheMeterAndNoMoreAreTaken)
{
    open(2, false);
    const QString full(45, 'k');
    QTest::keyClicks(ed1(dialog), full);
    EXPECT_EQ(pb1(dialog)->value(), 360);
    EXPECT_TRUE(prompter.box_texts().isEmpty());

    QTest::keyClicks(ed1(dialog), "z");
    QCoreApplication::processEvents();
    EXPECT_EQ(ed1(dialog)->text(), full);
    ASSERT_EQ(prompter.box_texts().size(), 1);
    EXPECT_TRUE(prompter.box_texts().first().contains("45"));
}

TEST_F(PassDialog, ALongPastedPasswordIsRefusedNotCut)
{
    open(1, true);
    for (QLineEdit *box : {ed1(dialog), ed2(dialog)}) {
        // The record is emptied for each box, so the count of one warning belongs to the box under
        // test.
        prompter.clear();
        box->setText("ab");
        box->setFocus();
        // Moves the cursor to the end without selecting, so that the insertion adds to "ab" and
        // does not replace it.
        box->end(false);
        // 2 + 44 is 46, one too many, so the whole insertion is undone and "ab" remains. Cutting
        // it to fit would leave the user with a password other than the one pasted.
        box->insert(QString(44, 'p'));  // as a paste would
        QCoreApplication::processEvents();
        EXPECT_EQ(box->text(), "ab") << box->objectName().toStdString();
        EXPECT_EQ(prompter.box_texts().size(), 1) << box->objectName().toStdString();

        // 2 + 43 is exactly 45, so it is accepted and the warning count stays at 1.
        box->insert(QString(43, 'p'));  // exactly 45: taken
        QCoreApplication::processEvents();
        EXPECT_EQ(box->text().size(), 45);
        EXPECT_EQ(prompter.box_texts().size(), 1);
    }
}

// An invalid reply means cancelled, while an empty or a null string is an accepted empty password.
// A reply of true is a cancel as well: its type must be checked, because QVariant would readily
// convert it to the text "true".
TEST(AskPassword, CancelEmptyAndTypedAreTellable)
{
    platform::ScriptedPrompter prompter;
    struct Case {
        QVariant reply;
        bool cancelled;
        QString password;
    } cases[] = {
        {QVariant(), true, ""},
        {QVariant(QString("")), false, ""},
        {QVariant(QString()), false, ""},
        {QVariant(QString("hunter2")), false, "hunter2"},
        {QVariant(true), true, ""},  // not a password
    };
    for (const Case &c : cases) {
        // The reply has to be queued before the call that consumes it. No dialog is needed for a
        // canned reply, hence the null pointer below.
        prompter.push_reply(c.reply);
        const settings::PasswordResult r = settings::ask_password(prompter, nullptr, 1, true, "File count: 2");
        EXPECT_EQ(r.cancelled, c.cancelled) << c.reply.toString().toStdString();
        EXPECT_EQ(test_support::text_of(r.password), c.password);
    }
    // The last request shows what the prompter is given: the prompt as text, with mode and retype
    // as named arguments.
    const auto &asked = prompter.asked().back();
    EXPECT_EQ(asked.kind, "password");
    EXPECT_EQ(asked.text, "File count: 2");
    EXPECT_EQ(asked.args.value("mode").toInt(), 1);
    EXPECT_TRUE(asked.args.value("retype").toBool());
}

class AskPasswordReal : public ::testing::Test {
protected:
    platform::ScriptedPrompter prompter;
    Tpass_frm dialog{prompter};
    // Makes the prompter run the dialog itself instead of answering from queued replies.
    // ask_password then blocks until the dialog closes, so the user's actions must be scheduled
    // with then() beforehand, and they must end by closing it.
    void SetUp() override { prompter.set_run_real_dialogs(true); }
    // Runs fn inside the dialog's modal loop.
    void then(std::function<void()> fn) { QTimer::singleShot(0, &dialog, std::move(fn)); }
};

TEST_F(AskPasswordReal, TypedPasswordIsHandedOverAndForgotten)
{
    for (bool clear : {true, false}) {
        SCOPED_TRACE(clear);
        dialog.set_clear_on_close(clear);
        // Each pass types into an empty box, whatever the clearing option of the previous pass
        // left there.
        ed1(dialog)->clear();
        then([this] {
            QTest::keyClicks(ed1(dialog), "Tr0ub4dor");
            QTest::keyClick(ed1(dialog), Qt::Key_Return);
        });
        const settings::PasswordResult r = settings::ask_password(prompter, &dialog, 2, true, "Decrypt");
        EXPECT_FALSE(r.cancelled);
        EXPECT_EQ(test_support::text_of(r.password), "Tr0ub4dor");
        EXPECT_EQ(dialog.windowTitle(), "Enter Decryption Password.");
        // With clearing off the next use shows the last typed text.
        EXPECT_EQ(ed1(dialog)->text(), clear ? "" : "Tr0ub4dor");
        EXPECT_EQ(ed2(dialog)->text(), "");
        // ask_password has already taken the password out of the dialog, so a second take finds
        // nothing, even when the box still shows the text.
        EXPECT_EQ(test_support::text_of(dialog.take_password()), "");
    }
}

TEST_F(AskPasswordReal, AcceptedEmptyIsNotACancel)
{
    then([this] { QTest::keyClick(ed1(dialog), Qt::Key_Return); });
    const settings::PasswordResult r = settings::ask_password(prompter, &dialog, 4, false, "Drop");
    // Callers must look at cancelled to tell the two apart, since the password is empty in both
    // cases.
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(test_support::text_of(r.password), "");
}

TEST_F(AskPasswordReal, EscapeIsACancelAndClearsAsTheOptionSays)
{
    for (bool clear : {true, false}) {
        SCOPED_TRACE(clear);
        dialog.set_clear_on_close(clear);
        ed1(dialog)->clear();
        then([this] {
            QTest::keyClicks(ed1(dialog), "half typed");
            QTest::keyClick(ed1(dialog), Qt::Key_Escape);
        });
        const settings::PasswordResult r = settings::ask_password(prompter, &dialog, 1, false, "Encrypt");
        EXPECT_TRUE(r.cancelled);
        EXPECT_EQ(test_support::text_of(r.password), "");
        // The clearing option covers a cancelled use too: the half-typed text goes when it is on
        // and stays when it is off, while the result is empty either way.
        EXPECT_EQ(ed1(dialog)->text(), clear ? "" : "half typed");
    }
}

TEST_F(AskPasswordReal, MismatchThenMatchInOneShowing)
{
    // The whole exchange runs in one modal loop: the mismatch keeps the dialog open, the second
    // box is corrected, and the next Return ends the loop and lets ask_password return.
    then([this] {
        QTest::keyClicks(ed1(dialog), "one");
        QTest::keyClicks(ed2(dialog), "two");
        QTest::keyClick(ed1(dialog), Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        ed2(dialog)->setText("one");
        QTest::keyClick(ed1(dialog), Qt::Key_Return);
    });
    const settings::PasswordResult r = settings::ask_password(prompter, &dialog, 1, true, "Encrypt");
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(test_support::text_of(r.password), "one");
    // One question for the dialog, one warning box.
    ASSERT_EQ(prompter.asked().size(), 2u);
    EXPECT_EQ(prompter.asked()[1].kind, "box");
}

}  // namespace
