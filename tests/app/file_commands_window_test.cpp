// The file commands on the real main window, with the real routines, on a
// temporary tree.

#include "app/main_window.h"
#include "engine/enc_decr.h"
#include "main_window_fixture.h"
#include "links/selected_files.h"
#include "dialogs/list_of_selected_form.h"
#include "support/passwords.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QToolButton>

#include <atomic>
#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using platform::Answer;

// Hands each question to the prompter a test picks: the fixture's scripted
// one, one that holds a worker's question, or the real one.
class SwitchingPrompter : public platform::Prompter {
public:
    explicit SwitchingPrompter(platform::Prompter &first) : target(&first) {}
    Answer message_box(platform::BoxKind kind, platform::Buttons buttons, const QString &text,
                       const QString &caption) override
    {
        return target.load()->message_box(kind, buttons, text, caption);
    }
    QVariant ask(const QString &kind, const QVariantMap &args, const std::function<QVariant()> &show) override
    {
        return target.load()->ask(kind, args, show);
    }
    void beep() override { target.load()->beep(); }

    std::atomic<platform::Prompter *> target;
};

class FileCommandsWindowTest : public main_window_test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        program_prompter = &switching;
        // A parameter keeps the splash and the tips away.
        make_program(app::CommandLine({QStringLiteral("--")}, files.path()));
        create_windows();
        w->show();
        // The case twins: two files on Linux.
        upper = files.write(QStringLiteral("Photo.JPG"), "upper case");
        lower = files.write(QStringLiteral("photo.jpg"), "lower case");
        destination = files.path() + QStringLiteral("dest/");
        QDir().mkpath(destination);
    }
    void select(const QStringList &paths)
    {
        for (const QString &p : paths)
            program->selected_files().put(p);
    }
    // A wipe, copy or move works on a worker: its end has run once the
    // program counts no live worker.
    void wait_for_workers()
    {
        ASSERT_TRUE(workers_ended(30000));
    }
    // The twin that was not selected is as it was.
    void expect_lower_untouched()
    {
        EXPECT_EQ(test_support::ScratchDir::read(lower), "lower case");
        EXPECT_FALSE(QFile::exists(destination + QStringLiteral("photo.jpg")));
        EXPECT_FALSE(QFile::exists(lower + QStringLiteral(".mvn")));
    }
    // Questions go to p until the scope ends, then to the fixture's prompter.
    struct AskThrough {
        AskThrough(SwitchingPrompter &s, platform::Prompter &p) : s_(s), before_(s.target.load()) { s_.target = &p; }
        ~AskThrough() { s_.target = before_; }
        SwitchingPrompter &s_;
        platform::Prompter *before_;
    };
    QString upper, lower, destination;
    SwitchingPrompter switching{prompter};
};

TEST_F(FileCommandsWindowTest, WipeButtonWipesOnlyTheSelectedTwin)
{
    ASSERT_TRUE(control<QToolButton>(w, "wipe_file_btn")->isEnabled());
    select({upper});
    prompter.push_answer(Answer::Yes);
    control<QToolButton>(w, "wipe_file_btn")->click();
    wait_for_workers();
    EXPECT_EQ(prompter.box_texts(), QStringList{QStringLiteral("Are you sure you want to wipe selected files.\rSelected "
                                                               "files: 1\r\rThis action completely erases the files "
                                                               "from the disk.")});
    EXPECT_FALSE(QFile::exists(upper));
    expect_lower_untouched();
    EXPECT_EQ(windows.selected->countLb1(), 0);
    EXPECT_FALSE(program->selected_files().work_in_progress());
}

// Holds a question asked from a worker until the test lets it go, as a
// person who has not answered yet; questions asked on the window's thread
// are answered at once.
class HeldPrompter : public platform::ScriptedPrompter {
public:
    std::atomic<int> held{0};  // questions from a worker now waiting
    QSemaphore go;

    Answer message_box(platform::BoxKind kind, platform::Buttons buttons, const QString &text,
                       const QString &caption) override
    {
        if (!platform::is_gui_thread()) {
            ++held;
            go.acquire();
            --held;
        }
        return ScriptedPrompter::message_box(kind, buttons, text, caption);
    }
};

// The wipe works on a worker: the window's thread stays free, the list stays
// locked against a second command, and Stop ends the run after the file in
// hand.
TEST_F(FileCommandsWindowTest, WipeRunsOnAWorkerAndStopEndsItAfterTheFileInHand)
{
    HeldPrompter held;
    AskThrough through(switching, held);
    const QString a = files.write(QStringLiteral("a.txt"), "a"), b = files.write(QStringLiteral("b.txt"), "b"),
                  c = files.write(QStringLiteral("c.txt"), "c");
    ASSERT_TRUE(QFile::setPermissions(a, QFileDevice::ReadOwner));
    select({a, b, c});
    held.push_answer(Answer::Yes);  // wipe them
    control<QToolButton>(w, "wipe_file_btn")->click();
    // The worker waits at the read-only question of the first file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.held == 1; }, 30000));
    EXPECT_EQ(program->workers().live_workers(), 1);
    EXPECT_TRUE(program->selected_files().work_in_progress());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return windows.progress->findChild<QPlainTextEdit *>()->toPlainText().contains("[1] File: <a.txt>"); },
        10000));
    // A second command meanwhile is refused and leaves the list alone.
    program->commands().WipeFile1Click();
    EXPECT_EQ(held.box_texts().last(),
              QStringLiteral("Another operation is working on the selected files.\rTry again when it has finished."));
    EXPECT_EQ(program->selected_files().items(), (QStringList{b, c}));

    control<QPushButton>(windows.progress, "stop_operations_btn")->click();
    // Stop frees and empties the list while the worker still has its file.
    // A file selected now is not the run's, and a new command waits for the
    // worker.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !program->selected_files().work_in_progress(); }, 10000));
    const QString d = files.write(QStringLiteral("d.txt"), "d");
    select({d});
    held.clear();
    program->commands().WipeFile1Click();
    EXPECT_EQ(held.box_texts(), QStringList{QStringLiteral(
                                    "Another operation is working on the selected files.\rTry again when it has finished.")});
    held.push_answer(Answer::Yes);  // the read-only file too
    held.go.release();
    wait_for_workers();
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(test_support::ScratchDir::read(b), "b");
    EXPECT_EQ(test_support::ScratchDir::read(c), "c");
    EXPECT_EQ(test_support::ScratchDir::read(d), "d");
    EXPECT_EQ(program->selected_files().items(), QStringList{d});
    EXPECT_FALSE(program->selected_files().work_in_progress());
    EXPECT_FALSE(windows.progress->isVisible());
}

// A question the worker asks through the real prompter is a box on the
// window's thread; its answer reaches the worker.
TEST_F(FileCommandsWindowTest, AWipesQuestionFromItsWorkerIsShownOnTheWindowsThread)
{
    const QString a = files.write(QStringLiteral("a.txt"), "a"), b = files.write(QStringLiteral("b.txt"), "b");
    ASSERT_TRUE(QFile::setPermissions(a, QFileDevice::ReadOwner));
    select({a, b});
    QStringList texts;
    QList<QThread *> threads;
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        texts << box->text();
        threads << box->thread();
        // Yes to the wipe, no to the read-only file.
        box->button(texts.size() == 1 ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    presser.start(5);
    platform::QtPrompter real;
    AskThrough through(switching, real);
    control<QToolButton>(w, "wipe_file_btn")->click();
    wait_for_workers();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("File :") + a + QStringLiteral(" is marked as read only.")));
    for (QThread *t : threads)
        EXPECT_EQ(t, QCoreApplication::instance()->thread());
    EXPECT_EQ(test_support::ScratchDir::read(a), "a");
    EXPECT_FALSE(QFile::exists(b));
}

// A file the wipe must leave (it has another hard link) is reported from
// the worker; the next file is wiped, and the memo shows the worker's lines.
TEST_F(FileCommandsWindowTest, AWipeThatFailsOnOneFileGoesOnWithTheNext)
{
    const QString linked = files.write(QStringLiteral("linked.txt"), "linked");
    const QString other_name = files.path() + QStringLiteral("other_name.txt");
    ASSERT_EQ(::link(QFile::encodeName(linked).constData(), QFile::encodeName(other_name).constData()), 0);
    const QString plain = files.write(QStringLiteral("plain.txt"), "plain");
    select({linked, plain});
    prompter.push_answer(Answer::Yes);
    control<QToolButton>(w, "wipe_file_btn")->click();
    wait_for_workers();
    EXPECT_EQ(prompter.box_texts().last(), QStringLiteral("Could Not complete wipe of: \r") + linked);
    EXPECT_EQ(test_support::ScratchDir::read(linked), "linked");
    EXPECT_FALSE(QFile::exists(plain));
    EXPECT_TRUE(w->m3_text().contains(QStringLiteral("The file: ") + linked +
                                      QStringLiteral(" has other hard links; it was not wiped.")));
    EXPECT_TRUE(w->m3_text().contains(QStringLiteral("Finished wipe of file:") + plain));
    EXPECT_FALSE(program->selected_files().work_in_progress());
}

// Closing the main window while a wipe runs: after its question the program
// stops the run and waits for the file in hand before it goes.
TEST_F(FileCommandsWindowTest, ClosingDuringAWipeWaitsForTheFileInHand)
{
    HeldPrompter held;
    AskThrough through(switching, held);
    const QString a = files.write(QStringLiteral("a.txt"), "a"), b = files.write(QStringLiteral("b.txt"), "b");
    ASSERT_TRUE(QFile::setPermissions(a, QFileDevice::ReadOwner));
    select({a, b});
    held.push_answer(Answer::Yes);  // wipe them
    control<QToolButton>(w, "wipe_file_btn")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.held == 1; }, 30000));
    held.push_answer(Answer::Yes);  // exit with a thread in operation
    held.push_answer(Answer::Yes);  // the read-only file, answered while the window closes
    // The person answers once the window is on its way out.
    QTimer::singleShot(0, [&] { held.go.release(); });
    w->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->has_closed(); }, 30000));
    EXPECT_EQ(program->workers().live_workers(), 0);
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(test_support::ScratchDir::read(b), "b");
    ASSERT_GE(held.box_texts().size(), 2);
    EXPECT_TRUE(held.box_texts()[1].startsWith(QStringLiteral("You have still threads in operation.")));
}

TEST_F(FileCommandsWindowTest, CopyAndMoveTouchOnlyTheSelectedTwin)
{
    QAction *copy = w->menu_action("CopyFile1");
    ASSERT_TRUE(copy && copy->isEnabled());
    select({upper});
    prompter.push_reply(destination);
    copy->trigger();
    wait_for_workers();
    EXPECT_EQ(test_support::ScratchDir::read(destination + QStringLiteral("Photo.JPG")), "upper case");
    EXPECT_EQ(test_support::ScratchDir::read(upper), "upper case");
    expect_lower_untouched();
    ASSERT_FALSE(prompter.asked().empty());
    EXPECT_EQ(prompter.asked()[0].kind, QStringLiteral("copy_to"));
    EXPECT_TRUE(prompter.box_texts().isEmpty());

    // Moved into another folder: the source goes, the twin stays.
    const QString other = files.path() + QStringLiteral("other/");
    QDir().mkpath(other);
    prompter.clear();
    select({upper});
    prompter.push_reply(other);
    w->menu_action("MoveFile1")->trigger();
    wait_for_workers();
    EXPECT_EQ(test_support::ScratchDir::read(other + QStringLiteral("Photo.JPG")), "upper case");
    EXPECT_FALSE(QFile::exists(upper));
    expect_lower_untouched();
    EXPECT_EQ(windows.selected->countLb1(), 0);
}

// The copy works on a worker as the wipe does: a second command meanwhile is
// refused, and Stop ends the run after the file in hand.
TEST_F(FileCommandsWindowTest, CopyRunsOnAWorkerAndStopEndsItAfterTheFileInHand)
{
    HeldPrompter held;
    AskThrough through(switching, held);
    const QString a = files.write(QStringLiteral("a.txt"), "new a"), b = files.write(QStringLiteral("b.txt"), "b");
    const QString old_a = files.write(QStringLiteral("dest/a.txt"), "old a");
    select({a, b});
    held.push_reply(destination);
    w->menu_action("CopyFile1")->trigger();
    // The worker waits at the question about the destination's a.txt.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.held == 1; }, 30000));
    EXPECT_EQ(program->workers().live_workers(), 1);
    w->menu_action("MoveFile1")->trigger();
    EXPECT_EQ(held.box_texts().last(),
              QStringLiteral("Another operation is working on the selected files.\rTry again when it has finished."));

    control<QPushButton>(windows.progress, "stop_operations_btn")->click();
    held.push_answer(Answer::Yes);  // overwrite it
    held.go.release();
    wait_for_workers();
    EXPECT_EQ(test_support::ScratchDir::read(old_a), "new a");
    EXPECT_EQ(test_support::ScratchDir::read(a), "new a");
    EXPECT_FALSE(QFile::exists(destination + QStringLiteral("b.txt")));
    EXPECT_EQ(test_support::ScratchDir::read(b), "b");
    EXPECT_TRUE(held.box_texts().last().startsWith(QStringLiteral("The destination file exits.")));
    EXPECT_FALSE(program->selected_files().work_in_progress());
    EXPECT_FALSE(windows.progress->isVisible());
}

TEST_F(FileCommandsWindowTest, EncryptTouchesOnlyTheSelectedTwin)
{
    select({upper});
    prompter.push_reply(QStringLiteral("pw"));
    program->commands().tbn_encrypt_selectedClick();
    wait_for_workers();
    const engine::MemoryDecryption d =
        decrypt_file_to_memory(upper + QStringLiteral(".mvn"), test_support::password(QStringLiteral("pw")), {});
    EXPECT_EQ(d.plain, "upper case");
    EXPECT_EQ(d.stored_name, QStringLiteral("Photo.JPG"));
    expect_lower_untouched();
}

TEST_F(FileCommandsWindowTest, AFailedCopyOverAnExistingFileKeepsIt)
{
    const QString old = files.write(QStringLiteral("dest/Photo.JPG"), "the user's old photo");
    files.write(QStringLiteral("Photo.JPG"), QByteArray(100000, 'p'));
    select({upper});
    prompter.push_reply(destination);
    prompter.push_answer(Answer::Yes);  // replace the old photo
    // Files may grow no larger than 4 KiB while the copy runs: it fails.
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    program->commands().copy_many();
    wait_for_workers();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(test_support::ScratchDir::read(old), "the user's old photo");
    EXPECT_EQ(prompter.box_texts().last(), QStringLiteral("Could Not complete copy of: \r") + upper);
    EXPECT_EQ(QDir(destination).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Photo.JPG")});
}

TEST_F(FileCommandsWindowTest, WipeButtonTakesDropsWithoutAQuestionOfItsOwn)
{
    EXPECT_TRUE(control<QToolButton>(w, "wipe_file_btn")->acceptDrops());
    // A drop of the browser's selection asks nothing of its own: only the
    // wipe's question.
    select({upper});
    prompter.push_answer(Answer::Yes);
    program->commands().wipe_file_btnDragDrop();
    wait_for_workers();
    EXPECT_EQ(prompter.box_texts().size(), 1);
    EXPECT_FALSE(QFile::exists(upper));
    expect_lower_untouched();
}

TEST_F(FileCommandsWindowTest, FolderCommandsFromTheMenu)
{
    program->configuration().set_dir(files.path());
    prompter.push_reply(QStringLiteral("New Folder"));
    w->menu_action("MakeDirectory1")->trigger();
    EXPECT_TRUE(QFileInfo(files.path() + QStringLiteral("New Folder")).isDir());

    program->configuration().set_dir(files.path() + QStringLiteral("New Folder/"));
    w->menu_action("RemoveDirectory2")->trigger();
    EXPECT_FALSE(QFileInfo::exists(files.path() + QStringLiteral("New Folder")));

    prompter.clear();
    program->configuration().set_dir(destination);
    files.write(QStringLiteral("dest/a.mvn"), QByteArray(2048, 'x'));
    w->menu_action("DirectoryInformation1")->trigger();
    // The folder's walk runs on a worker.
    ASSERT_TRUE(workers_ended(30000));
    EXPECT_EQ(prompter.box_texts(),
              QStringList{QStringLiteral("Directory: ") + destination +
                          QStringLiteral("\r\rTotal Files: [1]\rNumber of Images files: [0]\rNumber of Encrypted files: "
                                         "[1]\rTotal Size: [2 Kbytes]\rTotal subdirectories: [0]\r")});
}

}  // namespace
