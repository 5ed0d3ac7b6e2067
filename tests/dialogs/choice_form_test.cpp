/*
 * Tests the dialog that offers four ways to treat a file, and ask_choice, which gets the answer
 * from it or from a script. The dialog turns the checked radio button into a number from 1 to 4,
 * and a cancelled dialog gives 4, the choice to do nothing. ask_choice sets the file label,
 * records the question with the prompter and returns that number.
 */
#include "platform/prompter.h"
#include "dialogs/choice_form.h"
#include "support/controls.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The window's widgets, found by name.
QPushButton *cxl_btn(const QWidget &w) { return control<QPushButton>(&w, "cxl_btn"); }
QLabel *lbl_file(const QWidget &w) { return control<QLabel>(&w, "lbl_file"); }
QPushButton *ok_btn(const QWidget &w) { return control<QPushButton>(&w, "ok_btn"); }
QRadioButton *rb1(const QWidget &w) { return control<QRadioButton>(&w, "rb1"); }
QRadioButton *rb2(const QWidget &w) { return control<QRadioButton>(&w, "rb2"); }
QRadioButton *rb3(const QWidget &w) { return control<QRadioButton>(&w, "rb3"); }
QRadioButton *rb4(const QWidget &w) { return control<QRadioButton>(&w, "rb4"); }

class ChoiceDialog : public ::testing::Test {
protected:
    Tchoice_frm dialog;
    QRadioButton *button(int n) const
    {
        // Choices count from 1 and the array from 0, so n must be from 1 to 4.
        return std::array{rb1(dialog), rb2(dialog), rb3(dialog), rb4(dialog)}[std::size_t(n - 1)];
    }
};

TEST_F(ChoiceDialog, ChoicesSpeakOfTheDesktop)
{
    EXPECT_EQ(rb1(dialog)->text(), QStringLiteral("Try to \"open\" the file using the desktop."));
    // The button texts must not mention "windows" in any letter case.
    for (int n = 1; n <= 4; ++n)
        EXPECT_FALSE(button(n)->text().contains(QStringLiteral("windows"), Qt::CaseInsensitive)) << n;
}

TEST_F(ChoiceDialog, EnterOkEscapeAndCancel)
{
    struct Case {
        int checked;  // the radio button checked before the answer
        const char *answer;
        int choice;
        int result;
    } cases[] = {
        // Each case's choice differs from the one before it.
        {4, "ok", 4, QDialog::Accepted},     {1, "enter", 1, QDialog::Accepted},
        {1, "escape", 4, QDialog::Rejected}, {2, "enter", 2, QDialog::Accepted},
        {2, "escape", 4, QDialog::Rejected}, {3, "ok", 3, QDialog::Accepted},
        {3, "cancel", 4, QDialog::Rejected},
    };
    // One dialog serves all the cases, so a choice left over from the case before would be
    // noticed.
    for (const Case &c : cases) {
        dialog.show();
        // The button checked in the previous case must not survive: each show() starts again with
        // the first.
        EXPECT_TRUE(rb1(dialog)->isChecked()) << "activation checks the first";
        button(c.checked)->setChecked(true);
        const std::string a = c.answer;
        // Keys go to the radio button and not to the dialog, so they have to work from the widget
        // a user would have in focus.
        if (a == "enter")
            QTest::keyClick(button(c.checked), Qt::Key_Return);
        else if (a == "escape")
            QTest::keyClick(button(c.checked), Qt::Key_Escape);
        else
            QTest::mouseClick(a == "ok" ? ok_btn(dialog) : cxl_btn(dialog), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible()) << c.checked << a;
        EXPECT_EQ(dialog.chosen(), c.choice) << c.checked << a;
        EXPECT_EQ(dialog.result(), c.result) << c.checked << a;
    }
}

TEST(AskChoice, RealAndScripted)
{
    platform::ScriptedPrompter prompter;
    Tchoice_frm dialog;

    prompter.set_run_real_dialogs(true);
    // ask_choice blocks while the real dialog is open. The zero timer fires inside the dialog's
    // own event loop, and only there can the test answer it.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(lbl_file(dialog)->text(), "File: notes.xyz");
        rb3(dialog)->setChecked(true);
        // Key_Enter is the keypad key; the cases above use Key_Return.
        QTest::keyClick(rb3(dialog), Qt::Key_Enter);
    });
    EXPECT_EQ(settings::ask_choice(prompter, &dialog, "notes.xyz"), 3);
    EXPECT_EQ(prompter.asked().back().kind, "choice");
    EXPECT_EQ(prompter.asked().back().text, "File: notes.xyz");

    prompter.set_run_real_dialogs(false);
    prompter.push_reply(2);
    EXPECT_EQ(settings::ask_choice(prompter, &dialog, "a"), 2);
    EXPECT_EQ(settings::ask_choice(prompter, &dialog, "b"), 4);  // no answer: do nothing
    // 7 is outside the four choices and is treated like no answer.
    prompter.push_reply(7);
    EXPECT_EQ(settings::ask_choice(prompter, &dialog, "c"), 4);
}

}  // namespace
