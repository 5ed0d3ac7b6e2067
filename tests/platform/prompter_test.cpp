/*
 * Checks how questions reach the person and how answers come back, from the message box as it is
 * built, through the prompter that shows it, to the scripted prompter that answers from a queue. A
 * shown box keeps its caller waiting in an event loop of its own, so the tests arm a timer first,
 * and its callback finds the box as the active modal widget and presses a button. The owner tests
 * use a normal window and one that stays on top to see which of them a question is attached to.
 * The scripted tests check the recorded questions and the defaults used once the queue is empty.
 */
#include "platform/prompter.h"

#include "event_wait.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QWindow>
#include <QMessageBox>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

using namespace platform;

namespace {

// Button texts can hold "&" to mark the shortcut letter, and its place may differ between styles,
// so it is removed before comparing. A missing button gives an empty text, which fails the
// comparison instead of crashing.
QString plain_text(QAbstractButton *b)
{
    return b ? b->text().remove(QLatin1Char('&')) : QString();
}

}  // namespace

TEST(MessageBoxText, CarriageReturnsBecomeLineBreaks)
{
    // "\r\n" counts as one break and a lone "\r" as one each, so "end\r\r" ends in two.
    // Backslashes are ordinary characters here.
    const std::pair<QString, QString> cases[] = {
        {"one\rtwo", "one\ntwo"},
        {"one\r\ntwo", "one\ntwo"},
        {"end\r\r", "end\n\n"},
        {"C:\\folder\\", "C:\\folder\\"},
        {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(box_text(in), out) << in.toStdString();
}

TEST(MessageBox, IconFollowsTheKind)
{
    const std::pair<BoxKind, QMessageBox::Icon> cases[] = {
        {BoxKind::Information, QMessageBox::Information},
        {BoxKind::Warning, QMessageBox::Warning},
        {BoxKind::Error, QMessageBox::Critical},
        {BoxKind::Confirmation, QMessageBox::Question},
        {BoxKind::Plain, QMessageBox::NoIcon},
    };
    for (const auto &[kind, icon] : cases) {
        // With no parent given, nothing else owns the box, so the test deletes it. It is never
        // shown.
        std::unique_ptr<QMessageBox> box(
            make_message_box(kind, Buttons::Ok, QStringLiteral("a\rb"), QString(), nullptr));
        EXPECT_EQ(box->icon(), icon) << int(kind);
        EXPECT_EQ(box->text(), QStringLiteral("a\nb"));
        // An empty caption is passed in, so the box has to supply a title of its own.
        EXPECT_FALSE(box->windowTitle().isEmpty());
    }
}

TEST(MessageBox, ButtonsAndEscape)
{
    struct Case {
        Buttons buttons;
        QMessageBox::StandardButtons expected;
        // The button that Escape stands for. It is Cancel where there is one, otherwise No, and
        // the single Ok when there is nothing to refuse.
        QMessageBox::StandardButton escape;
    };
    const Case cases[] = {
        {Buttons::Ok, QMessageBox::Ok, QMessageBox::Ok},
        {Buttons::OkCancel, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel},
        {Buttons::YesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
        {Buttons::YesNoCancel, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Cancel},
        {Buttons::YesNoNoToAll, QMessageBox::Yes | QMessageBox::No | QMessageBox::NoToAll,
         QMessageBox::No},
        {Buttons::YesNoYesToAll, QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll,
         QMessageBox::No},
    };
    for (const Case &c : cases) {
        std::unique_ptr<QMessageBox> box(make_message_box(BoxKind::Confirmation, c.buttons,
                                                          QStringLiteral("?"), QString(), nullptr));
        EXPECT_EQ(box->standardButtons(), c.expected) << int(c.buttons);
        // Compares the button objects themselves, so the escape button has to be the very one
        // inside this box.
        EXPECT_EQ(box->escapeButton(), box->button(c.escape)) << int(c.buttons);
    }
    std::unique_ptr<QMessageBox> no_all(make_message_box(
        BoxKind::Confirmation, Buttons::YesNoNoToAll, QStringLiteral("?"), QString(), nullptr));
    EXPECT_EQ(plain_text(no_all->button(QMessageBox::NoToAll)), QStringLiteral("No to All"));
    std::unique_ptr<QMessageBox> yes_all(make_message_box(
        BoxKind::Confirmation, Buttons::YesNoYesToAll, QStringLiteral("?"), QString(), nullptr));
    EXPECT_EQ(plain_text(yes_all->button(QMessageBox::YesToAll)), QStringLiteral("Yes to All"));
}

TEST(MessageBox, CaptionIsKeptWhenGiven)
{
    std::unique_ptr<QMessageBox> box(make_message_box(BoxKind::Warning, Buttons::Ok, QStringLiteral("x"),
                                                      QStringLiteral("Morvane"), nullptr));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Morvane"));
}

TEST(QtPrompter, ReturnsTheButtonThePersonPressed)
{
    struct Case {
        Buttons buttons;
        QMessageBox::StandardButton press;  // NoButton: Escape
        Answer expected;
    };
    const Case cases[] = {
        {Buttons::Ok, QMessageBox::Ok, Answer::Ok},
        {Buttons::YesNo, QMessageBox::Yes, Answer::Yes},
        {Buttons::YesNo, QMessageBox::No, Answer::No},
        {Buttons::YesNoNoToAll, QMessageBox::NoToAll, Answer::NoToAll},
        {Buttons::YesNoYesToAll, QMessageBox::YesToAll, Answer::YesToAll},
        {Buttons::OkCancel, QMessageBox::Cancel, Answer::Cancel},
        {Buttons::YesNo, QMessageBox::NoButton, Answer::No},
        {Buttons::YesNoCancel, QMessageBox::NoButton, Answer::Cancel},
    };
    for (const Case &c : cases) {
        QString shown_text;
        // Armed before the question, because message_box() returns only after the box is closed.
        // The timer fires inside the box's own event loop, when the box is already the active
        // modal widget.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // Inside the lambda a failed assertion leaves only the lambda, not the test.
            ASSERT_NE(box, nullptr);
            shown_text = box->text();
            if (c.press == QMessageBox::NoButton)
                box->reject();  // what Escape or the close button do
            else
                box->button(c.press)->click();
        });
        QtPrompter p;
        EXPECT_EQ(p.message_box(BoxKind::Confirmation, c.buttons, QStringLiteral("Wipe?\rSure")),
                  c.expected)
            << int(c.buttons) << " " << int(c.press);
        EXPECT_EQ(shown_text, QStringLiteral("Wipe?\nSure"));
    }
}

TEST(QtPrompter, AQuestionFromAWorkerIsShownOnTheGuiThread)
{
    QThread *box_thread = nullptr;
    // The worker may ask at any moment, so this timer repeats and looks for a box each time
    // instead of firing once.
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            box_thread = box->thread();
            box->button(QMessageBox::YesToAll)->click();
        }
    });
    presser.start(5);
    // Set by the worker and polled here, hence atomic. The answer can be a plain variable because
    // it is read only after join().
    std::atomic<bool> done{false};
    Answer answer = Answer::None;
    std::thread worker([&] {
        QtPrompter p;
        answer = p.message_box(BoxKind::Confirmation, Buttons::YesNoYesToAll, QStringLiteral("All?"));
        done = true;
    });
    // This thread has to keep running events, since the box is shown on it. Joining first would
    // leave both threads waiting for each other.
    const bool finished = platform_test::run_events_until([&] { return done.load(); });
    // Joined before the assertion can leave the test: destroying a thread that is still joinable
    // ends the whole process.
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(answer, Answer::YesToAll);
    EXPECT_EQ(box_thread, QCoreApplication::instance()->thread());
}

TEST(QtPrompter, AskRunsTheRealDialog)
{
    QtPrompter p;
    int shown = 0;
    // The real prompter calls the function it is given exactly once and hands back what it
    // returns.
    const QVariant v = p.ask(QStringLiteral("password"), {}, [&] {
        ++shown;
        return QVariant(QStringLiteral("secret"));
    });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(v.toString(), QStringLiteral("secret"));
}

// A main window and a window of ours that stays on top (a copy progress
// window, a picture viewer), both shown.
class QuestionOwnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main.setWindowTitle("main");
        main.resize(400, 300);
        main.show();
        prompter.set_dialog_parent(&main);
        on_top.setWindowTitle("on top");
        // Set before the window is first shown, because changing the flags of a visible widget
        // hides it. The window stays hidden here, and each test shows it when it is needed.
        on_top.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        on_top.resize(200, 100);
    }
    // Runs before the members are destroyed, so the prompter lets go of the parent while main
    // still exists.
    void TearDown() override { prompter.set_dialog_parent(nullptr); }

    // The window system activates a window some time after the request, so this waits for it. The
    // outcome is not checked here; if the window never becomes active, the expectations on the
    // owner tell.
    static void activate(QWidget &w)
    {
        w.activateWindow();
        platform_test::run_events_until([&] { return QApplication::activeWindow() == &w; }, 2000);
    }

    // The defaults stay in place if no box was found. The parent is the owner among widgets, while
    // transient_parent is the one the window system is told about.
    struct Shown {
        QWidget *parent = nullptr;
        QWindow *transient_parent = nullptr;
        bool on_top = false;
    };
    // Asks a box through the real prompter and notes where it was shown.
    Shown ask_box()
    {
        Shown shown;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            // All of this is read before the click, since the click ends the question and the box
            // with it.
            shown.parent = box->parentWidget();
            shown.transient_parent = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
            shown.on_top = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            box->button(QMessageBox::Yes)->click();
        });
        // Only the click on Yes gives this answer, so a box that was closed in another way fails
        // here.
        EXPECT_EQ(prompter.message_box(BoxKind::Confirmation, Buttons::YesNo, "Overwrite?"), Answer::Yes);
        return shown;
    }

    // Members are destroyed in reverse order, so the prompter goes first and both windows outlast
    // it.
    QWidget main;
    QWidget on_top;
    QtPrompter prompter;
};

TEST_F(QuestionOwnerTest, ABoxIsShownAboveTheWindowThatStaysOnTop)
{
    // Nothing stays on top: the box belongs to the main window.
    activate(main);
    Shown shown = ask_box();
    EXPECT_EQ(shown.parent, &main);
    EXPECT_FALSE(shown.on_top);

    // The window on top is the one worked in: the box is its own.
    on_top.show();
    activate(on_top);
    shown = ask_box();
    EXPECT_EQ(shown.parent, &on_top);
    EXPECT_EQ(shown.transient_parent, on_top.windowHandle());
    EXPECT_TRUE(shown.on_top);

    // Working in the main window while the other stays on top: the box
    // stays on top too, so it cannot open under that window.
    activate(main);
    shown = ask_box();
    EXPECT_EQ(shown.parent, &main);
    EXPECT_TRUE(shown.on_top);

    // No window of ours is active (the person is in another program): the
    // last one active that stays on top owns the box.
    on_top.activateWindow();
    // on_top has to be active for a moment before the other window takes over, because main was
    // the last active one until now and would not explain the owner expected below.
    platform_test::run_events_until([&] { return QApplication::activeWindow() == &on_top; }, 2000);
    QWidget other;
    other.setWindowFlag(Qt::FramelessWindowHint, true);  // never an owner
    other.show();
    activate(other);
    shown = ask_box();
    EXPECT_EQ(shown.parent, &on_top);
    EXPECT_TRUE(shown.on_top);
}

TEST_F(QuestionOwnerTest, ADialogAskedIsPutOverTheWindowThatStaysOnTop)
{
    on_top.show();
    activate(on_top);
    QWindow *transient_parent = nullptr;
    bool dialog_on_top = false;
    const QVariant v = prompter.ask(QStringLiteral("text_entry"), {}, [&]() -> QVariant {
        // Made as the dialogs are made: owned by the main window.
        QDialog dialog(&main);
        // The dialog is the timer's context object, so the call is dropped if the dialog dies
        // first. It runs within exec(), when the native window already exists.
        QTimer::singleShot(0, &dialog, [&] {
            // The dialog was made with main as its parent, so the owner is read from the native
            // window, where the prompter's change has to show.
            transient_parent = dialog.windowHandle()->transientParent();
            dialog_on_top = dialog.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
            dialog.accept();
        });
        return dialog.exec();
    });
    EXPECT_EQ(v.toInt(), int(QDialog::Accepted));
    EXPECT_EQ(transient_parent, on_top.windowHandle());
    EXPECT_TRUE(dialog_on_top);
}

TEST(ScriptedPrompter, AnswersFromTheQueueThenWithDefaults)
{
    ScriptedPrompter sp;
    sp.push_answer(Answer::Yes);
    sp.push_answer(Answer::NoToAll);
    EXPECT_EQ(sp.message_box(BoxKind::Confirmation, Buttons::YesNo, "first"), Answer::Yes);
    EXPECT_EQ(sp.message_box(BoxKind::Confirmation, Buttons::YesNoNoToAll, "second"),
              Answer::NoToAll);

    // Without a queued answer the scripted prompter never agrees to anything: it takes Ok only
    // where that is the sole button. For YesNoCancel it says No, while Escape in the real box
    // gives Cancel.
    const std::pair<Buttons, Answer> defaults[] = {
        {Buttons::Ok, Answer::Ok},
        {Buttons::OkCancel, Answer::Cancel},
        {Buttons::YesNo, Answer::No},
        {Buttons::YesNoCancel, Answer::No},
        {Buttons::YesNoNoToAll, Answer::No},
        {Buttons::YesNoYesToAll, Answer::No},
    };
    for (const auto &[buttons, answer] : defaults)
        EXPECT_EQ(sp.message_box(BoxKind::Confirmation, buttons, "d"), answer) << int(buttons);
    // The queue was used up by the first two questions, so confirm() falls back to No and returns
    // false.
    EXPECT_FALSE(sp.confirm("no answer queued"));
}

TEST(ScriptedPrompter, RecordsEveryQuestion)
{
    ScriptedPrompter sp;
    sp.error("Could not open.\rCheck the file.");
    sp.information("Done.");
    sp.beep();
    sp.push_reply(QStringLiteral("pw"));
    int shown = 0;
    const QVariant reply = sp.ask(QStringLiteral("password"),
                                          {{QStringLiteral("text"), QStringLiteral("Enter it")},
                                           {QStringLiteral("mode"), 2}},
                                          [&] { ++shown; return QVariant(); });
    // The single reply went to the question before, so this one gets an invalid value, which means
    // cancelled.
    const QVariant cancelled = sp.ask(QStringLiteral("choice"), {}, [&] { ++shown; return QVariant(1); });

    // Neither function was called: replies come from the queue and no dialog opens.
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(reply.toString(), QStringLiteral("pw"));
    EXPECT_FALSE(cancelled.isValid());
    EXPECT_EQ(sp.beeps(), 1);
    // Two boxes and two dialogs make four entries; the beep is counted apart. The assertion guards
    // the indexing below.
    ASSERT_EQ(sp.asked().size(), 4u);
    EXPECT_EQ(sp.asked()[0].kind, QStringLiteral("box"));
    EXPECT_EQ(sp.asked()[0].box, BoxKind::Error);
    EXPECT_EQ(sp.asked()[0].buttons, Buttons::Ok);
    // The text is recorded as the caller gave it, with "\r" unconverted, unlike the text a real
    // box shows.
    EXPECT_EQ(sp.asked()[0].text, QStringLiteral("Could not open.\rCheck the file."));
    EXPECT_EQ(sp.asked()[1].box, BoxKind::Information);
    EXPECT_EQ(sp.asked()[2].kind, QStringLiteral("password"));
    // For a dialog, the recorded text is taken from its "text" argument.
    EXPECT_EQ(sp.asked()[2].text, QStringLiteral("Enter it"));
    EXPECT_EQ(sp.asked()[2].args.value(QStringLiteral("mode")).toInt(), 2);
    EXPECT_EQ(sp.asked()[3].kind, QStringLiteral("choice"));
    // Only message boxes are listed here, so the text of the password question is left out.
    EXPECT_EQ(sp.box_texts(), (QStringList{"Could not open.\rCheck the file.", "Done."}));

    sp.clear();
    EXPECT_TRUE(sp.asked().empty());
    EXPECT_EQ(sp.beeps(), 0);
}

TEST(ScriptedPrompter, CanRunTheRealDialogs)
{
    ScriptedPrompter sp;
    sp.set_run_real_dialogs(true);
    // With real dialogs switched on, the function's own result of 7 wins over this queued reply,
    // and the question is still recorded.
    sp.push_reply(QStringLiteral("not used"));
    const QVariant v = sp.ask(QStringLiteral("text_entry"), {}, [] { return QVariant(7); });
    EXPECT_EQ(v.toInt(), 7);
    EXPECT_EQ(sp.asked().size(), 1u);
}
