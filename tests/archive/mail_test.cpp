// The mail sender against fake "xdg-email" and "xdg-mime" programs on the
// PATH, the address book's rules, and the composer's send path.

#include "archive/address_book.h"
#include "archive/mail_creation_form.h"
#include "archive/mail_sender.h"
#include "platform/prompter.h"
#include "support/controls.h"
#include "support/test_dirs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using test_support::ScratchDir;

// Puts fake xdg-email and xdg-mime first on the PATH. xdg-email writes its
// arguments (one a line) to a log and exits with the code it is given;
// xdg-mime names a mail program unless told there is none.
class FakeDesktop {
public:
    FakeDesktop()
    {
        // PATH belongs to the whole process, so the old value is kept for the destructor to put
        // back.
        old_path_ = qgetenv("PATH");
        // The script reads its delay and its exit code from files beside it on each run, so a test
        // can change them between two sends. A missing file makes cat fail quietly, and echo then
        // supplies 0. The log is written after the sleep and before the exit.
        write_script(QStringLiteral("xdg-email"),
                     "#!/bin/sh\nsleep $(cat \"" + dir_.file("delay").toUtf8() + "\" 2>/dev/null || echo 0)\n"
                         "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + log().toUtf8()
                         + "\"\nexit $(cat \"" + dir_.file("exit").toUtf8() + "\" 2>/dev/null || echo 0)\n");
        // With the no_mailer file in place the script prints nothing, which stands for a desktop
        // without a default mail program.
        write_script(QStringLiteral("xdg-mime"),
                     "#!/bin/sh\n[ -e \"" + dir_.file("no_mailer").toUtf8() + "\" ] || echo thunderbird.desktop\n");
        // The old PATH stays behind the fakes, because the scripts themselves need sleep and cat
        // from it.
        qputenv("PATH", dir_.path().toUtf8() + ":" + old_path_);
    }
    // The body runs before the members are destroyed, so PATH no longer names the scratch
    // directory by the time dir_ goes.
    ~FakeDesktop() { qputenv("PATH", old_path_); }
    void set_exit_code(int code) { dir_.write(QStringLiteral("exit"), QByteArray::number(code)); }
    // There is no way back: once set, this desktop has no mail program for the rest of its life.
    void set_no_mailer() { dir_.write(QStringLiteral("no_mailer"), "1"); }
    // xdg-email stays a while before it answers, as a mail program that
    // stays open does.
    void set_delay() { dir_.write(QStringLiteral("delay"), "0.3"); }
    QString log() const { return dir_.file(QStringLiteral("log")); }
    QStringList arguments() const
    {
        QString text = QString::fromUtf8(ScratchDir::read(log()));
        // The script ends each argument with a newline, and the last one would give an extra empty
        // entry after the split. An empty text is handled apart because splitting it gives one
        // empty string, not an empty list. An argument that holds a newline would come back as
        // several.
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    // The script creates the log, so its presence shows that xdg-email was started. During a delay
    // it isn't there yet.
    bool ran() const { return QFileInfo::exists(log()); }

private:
    void write_script(const QString &name, const QByteArray &text)
    {
        const QString path = dir_.write(name, text);
        // The owner's execute bit is needed for the script to be started as a program from the
        // PATH.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ScratchDir dir_;
    QByteArray old_path_;
};

// Sends as the Send button does and lets the window run until the mail
// program has answered (Send is on again).
// Runs the events until the mail program has answered (Send is enabled again).
void wait_for_answer(Tmail_creation_frm &mail)
{
    // A lost answer fails the test after 30 seconds instead of hanging it.
    QDeadlineTimer deadline(30000);
    // The events are run here because the form learns of the answer through the event loop of this
    // same thread. If Send is already enabled, the loop is skipped.
    while (!control<QToolButton>(&mail, "send_mail_btn")->isEnabled() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // A failed assert leaves only this helper. The calling test goes on, so its own checks may
    // fail as well.
    ASSERT_TRUE(control<QToolButton>(&mail, "send_mail_btn")->isEnabled()) << "no answer from the mail program";
}

void send(Tmail_creation_frm &mail)
{
    mail.send_mail_btnClick();
    wait_for_answer(mail);
}

TEST(MailSender, HandsTheMailToXdgEmailAsArguments)
{
    FakeDesktop desktop;
    ScratchDir files;
    platform::ScriptedPrompter prompts;
    const QString sfx = files.write(QStringLiteral("pack.exe"), "x");
    // Texts that a shell would act on reach the program untouched.
    const QString subject = QStringLiteral("$(touch pwned); `id` 'q'");
    // The body starts like an option of xdg-email. It has to arrive as one argument right after
    // --body and must not attach anything.
    const QString body = QStringLiteral("--attach /etc/passwd && echo hi");
    const engine::Outcome sent = archive::send_mail_via_desktop({"a@b.org", "c@d.org"}, subject, body, {sfx});
    EXPECT_TRUE(sent.ok());
    EXPECT_TRUE(sent.boxes.isEmpty());
    // The order matters: options with their values first, then the attachments, then the bare
    // addresses. None of these texts holds a newline, so each logged line is one argument.
    EXPECT_EQ(desktop.arguments(), (QStringList{"--utf8", "--subject", subject, "--body", body,
                                                "--attach", sfx, "a@b.org", "c@d.org"}));
    // Had a shell run the subject, touch would have created this file in the working directory.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));
    EXPECT_TRUE(prompts.box_texts().isEmpty());
}

TEST(MailSender, ExitCodesMissingAttachmentsAndRefusedAddresses)
{
    FakeDesktop desktop;
    ScratchDir files;
    platform::ScriptedPrompter prompts;
    const QString missing = files.file(QStringLiteral("gone.exe"));
    const struct {
        const char *what;
        int exit_code;
        QStringList recipients;
        QString failure;  // the box after the attachment's ("" when sent)
        bool runs;
    } cases[] = {
        {"accepted", 0, {"a@b.org"}, "", true},
        {"syntax error", 1, {"a@b.org"},
         "The email could not be sent.\rThe desktop's mail program did not take it (xdg-email ended with code 1).",
         true},
        {"action failed", 4, {"a@b.org"},
         "The email could not be sent.\rThe desktop's mail program did not take it (xdg-email ended with code 4).",
         true},
        {"address read as an option", 0, {"--attach=/etc/shadow"}, archive::mail_fields_warning(), false},
        {"blank address", 0, {" "}, archive::mail_fields_warning(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The log of the case before is removed, so that ran() speaks of this case only.
        QFile::remove(desktop.log());
        desktop.set_exit_code(c.exit_code);
        const engine::Outcome sent = archive::send_mail_via_desktop(c.recipients, "s", "b", {missing});
        // The attachment is missing in every case, yet the accepted one counts as sent: a file
        // left out gives a warning and does not fail the mail.
        EXPECT_EQ(sent.ok(), c.failure.isEmpty());
        // For the two refused addresses the script would have ended with 0, so only the absent log
        // shows that they were turned down before the program was started.
        EXPECT_EQ(desktop.ran(), c.runs);
        // The missing attachment is named and left out, then the failure.
        engine::Boxes expected{
            {platform::BoxKind::Warning,
             "The file you requested to be attached:\r" + missing + "Does not exist in the directory."}};
        if (!c.failure.isEmpty())
            expected.append({platform::BoxKind::Warning, c.failure});
        EXPECT_EQ(sent.boxes, expected);
        if (c.runs) {
            // The option has to go along with its file, or the address after it would be taken as
            // the file to attach.
            EXPECT_FALSE(desktop.arguments().contains("--attach"));
        }
    }
    EXPECT_TRUE(prompts.asked().empty());  // the sender shows nothing itself
}

TEST(MailSender, NoDefaultMailProgram)
{
    FakeDesktop desktop;
    EXPECT_EQ(archive::has_default_mail_program(), 1);
    desktop.set_no_mailer();
    EXPECT_EQ(archive::has_default_mail_program(), 2);
    // The sender asks for the mail program itself and gives up before it starts xdg-email, so a
    // caller need not have asked first.
    const engine::Outcome sent = archive::send_mail_via_desktop({"a@b.org"}, "s", "b", {});
    EXPECT_EQ(sent.code, engine::Outcome::Code::Failed);
    EXPECT_FALSE(desktop.ran());
    ASSERT_EQ(sent.boxes.size(), 1);
    EXPECT_EQ(sent.boxes.first().kind, platform::BoxKind::Information);
    EXPECT_TRUE(sent.boxes.first().text.startsWith(
        "You can only send mail from within the MVN application if a default mail program is set"));
}

TEST(AddressBook, RulesOfTheStoredList)
{
    archive::AddressBook book;
    // A file that does not exist counts as read. There is nothing in it to lose, so a later save
    // is allowed.
    book.load(QStringLiteral("/nonexistent/em_addr"));
    EXPECT_TRUE(book.was_read());
    book.store_recipients({"Bob@X.org ", "", "  ", "ann@y.org", "BOB@x.org "});
    // Lower-cased, blanks kept, never a blank or a second spelling.
    EXPECT_EQ(book.addresses(), (QStringList{"ann@y.org", "bob@x.org "}));

    QStringList recipients, drop;
    archive::take_typed_address("", recipients, drop);
    archive::take_typed_address("", recipients, drop);
    archive::take_typed_address("Z@z.org", recipients, drop);
    archive::take_typed_address("z@Z.org", recipients, drop);
    EXPECT_EQ(recipients, (QStringList{"", "Z@z.org"}));
    EXPECT_EQ(drop, (QStringList{"", "Z@z.org"}));

    // The typed text counts only while no recipient is listed. It is then added to the list, so
    // the later "other" finds an entry there and is passed over.
    QStringList listed;
    EXPECT_TRUE(archive::recipients_for_send(listed, QString()).isEmpty());
    EXPECT_EQ(archive::recipients_for_send(listed, "Me@X.org "), QStringList{"Me@X.org "});
    EXPECT_EQ(listed, QStringList{"Me@X.org "});
    EXPECT_EQ(archive::recipients_for_send(listed, "other"), QStringList{"Me@X.org "});
    for (QChar c : QStringLiteral(" ;,"))
        EXPECT_TRUE(archive::is_refused_address_character(c));
    EXPECT_FALSE(archive::is_refused_address_character('@'));
}

TEST(AddressBook, FileIsWrittenBackOnlyWhenReadAndAtomically)
{
    ScratchDir dir;
    // The lines are out of order on purpose: loading sorts them, and saving writes the whole list
    // back sorted with \r\n line ends.
    const QString path = dir.write(QStringLiteral("em_addr"), "b@x\r\na@x\r\n");
    archive::AddressBook book;
    book.load(path);
    EXPECT_EQ(book.addresses(), (QStringList{"a@x", "b@x"}));
    book.store_recipients({"c@x"});
    EXPECT_TRUE(book.save(path));
    EXPECT_EQ(ScratchDir::read(path), QByteArray("a@x\r\nb@x\r\nc@x\r\n"));

    // A file that cannot be read is never overwritten.
    QFile::setPermissions(path, QFileDevice::Permissions());
    archive::AddressBook unread;
    unread.load(path);
    if (!unread.was_read()) {  // (root reads it anyway)
        EXPECT_FALSE(unread.save(path));
    }
    // The test needs its own right to read the file back for the comparison below.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(ScratchDir::read(path), QByteArray("a@x\r\nb@x\r\nc@x\r\n"));

    book.clear_file(path);
    EXPECT_FALSE(QFileInfo::exists(path));
    // The empty file written here shows that clear_file emptied the list in memory as well as
    // removing the file.
    EXPECT_TRUE(book.save(path));
    EXPECT_EQ(ScratchDir::read(path), QByteArray());
}

TEST(MailComposer, SendStoresTheTypedAddressAfterSuccessOnly)
{
    test_support::IsolatedEnvironment env;
    FakeDesktop desktop;
    platform::ScriptedPrompter prompts;
    ScratchDir files;
    const QString sfx = files.write(QStringLiteral("p.exe"), "x");
    {
        // The inner block ends this form's life before the address file is read, and the second
        // form then starts from what the first one left.
        Tmail_creation_frm mail(files.path(), prompts);
        // The same path given twice is listed once.
        mail.attach({sfx, sfx});
        EXPECT_EQ(control<QListWidget>(&mail, "lb_attachment")->count(), 1);
        control<QComboBox>(&mail, "cb_addr")->setEditText(QStringLiteral("Pat@Example.ORG "));
        // The first send fails, so the address must not be stored yet. The second send uses the
        // same form and the same typed text and succeeds.
        desktop.set_exit_code(4);
        send(mail);
        EXPECT_EQ(control<QListWidget>(&mail, "lb_all_addr")->count(), 0);
        EXPECT_EQ(prompts.box_texts(), QStringList{"The email could not be sent.\rThe desktop's mail program did not "
                                                   "take it (xdg-email ended with code 4)."});
        desktop.set_exit_code(0);
        send(mail);
        // The program gets the address without its trailing blank but with its capitals. The
        // stored copy below does the opposite: lower case, blank kept.
        EXPECT_EQ(desktop.arguments().last(), QStringLiteral("Pat@Example.ORG"));
        ASSERT_EQ(control<QListWidget>(&mail, "lb_all_addr")->count(), 1);
        EXPECT_EQ(control<QListWidget>(&mail, "lb_all_addr")->item(0)->text(), QStringLiteral("pat@example.org "));
        // Two sends of the same typed address still leave a single recipient.
        EXPECT_EQ(control<QListWidget>(&mail, "lb_recipients")->count(), 1);
    }
    EXPECT_EQ(ScratchDir::read(archive::address_file_path()), QByteArray("pat@example.org \r\n"));
    {
        // A stored address removed by a double click is gone after the close.
        Tmail_creation_frm mail(files.path(), prompts);
        ASSERT_EQ(control<QListWidget>(&mail, "lb_all_addr")->count(), 1);
        EXPECT_EQ(control<QComboBox>(&mail, "cb_addr")->count(), 1);
        // takeItem hands the item over to the caller, so it has to be deleted here. Only the list
        // is changed, and the file still ends up empty, so what is saved at the close comes from
        // the list.
        delete control<QListWidget>(&mail, "lb_all_addr")->takeItem(0);
    }
    EXPECT_EQ(ScratchDir::read(archive::address_file_path()), QByteArray());
}

TEST(MailComposer, OneFailureOneBox)
{
    test_support::IsolatedEnvironment env;
    FakeDesktop desktop;
    ScratchDir files;
    // The case without a mail program has to come last, because set_no_mailer holds for the rest
    // of the desktop's life.
    const struct {
        const char *what;
        bool no_mailer;
        QString address;
        QString box;
    } cases[] = {
        {"address read as an option", false, "-x", "The email could not be sent.\rMake sure you have filled in"},
        {"no mail program", true, "a@b.org",
         "You can only send mail from within the MVN application if a default mail program is set"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.no_mailer)
            desktop.set_no_mailer();
        // Each case gets a new prompter, so its box count starts at none.
        platform::ScriptedPrompter prompts;
        Tmail_creation_frm mail(files.path(), prompts);
        control<QComboBox>(&mail, "cb_addr")->setEditText(c.address);
        send(mail);
        ASSERT_EQ(prompts.box_texts().size(), 1);
        EXPECT_TRUE(prompts.box_texts().first().startsWith(c.box)) << prompts.box_texts().first().toStdString();
        EXPECT_FALSE(desktop.ran());
    }
}

// A mail program that stays open does not hold the composer: the window
// keeps running, Send is off until the program answers, then the result
// shows as before.
TEST(MailComposer, StaysLiveWhileTheMailProgramRuns)
{
    test_support::IsolatedEnvironment env;
    FakeDesktop desktop;
    // The program takes 0.3 seconds, in which a 10 ms timer could fire about 30 times. The check
    // for more than 5 leaves room for a slow machine, while a blocked window would get hardly any.
    desktop.set_delay();
    platform::ScriptedPrompter prompts;
    ScratchDir files;
    Tmail_creation_frm mail(files.path(), prompts);
    control<QComboBox>(&mail, "cb_addr")->setEditText(QStringLiteral("a@b.org"));
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    // The click is made directly and not through send(), because the next two checks belong
    // between the click and the answer.
    mail.send_mail_btnClick();
    EXPECT_FALSE(control<QToolButton>(&mail, "send_mail_btn")->isEnabled());
    EXPECT_TRUE(prompts.box_texts().isEmpty());
    wait_for_answer(mail);
    EXPECT_GT(ticks, 5) << "the event loop did not run while the mail program ran";
    ASSERT_EQ(prompts.box_texts().size(), 1);
    EXPECT_TRUE(prompts.box_texts().first().startsWith("The email you created was passed to your mail program."));
    EXPECT_EQ(control<QListWidget>(&mail, "lb_all_addr")->count(), 1);
}

}  // namespace
