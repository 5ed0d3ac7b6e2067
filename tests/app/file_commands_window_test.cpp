// The file commands on the real main window, with the real routines, on a
// temporary tree.

#include "app/main_window.h"
#include "engine/enc_decr.h"
#include "main_window_fixture.h"
#include "links/selected_files.h"
#include "settings/list_of_selected_form.h"
#include "support/passwords.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QToolButton>

#include <csignal>

#include <sys/resource.h>

namespace {

using platform::Answer;

class FileCommandsWindowTest : public main_window_test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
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
    // The twin that was not selected is as it was.
    void expect_lower_untouched()
    {
        EXPECT_EQ(test_support::ScratchDir::read(lower), "lower case");
        EXPECT_FALSE(QFile::exists(destination + QStringLiteral("photo.jpg")));
        EXPECT_FALSE(QFile::exists(lower + QStringLiteral(".mvn")));
    }
    QString upper, lower, destination;
};

TEST_F(FileCommandsWindowTest, WipeButtonWipesOnlyTheSelectedTwin)
{
    ASSERT_TRUE(control<QToolButton>(w, "wipe_file_btn")->isEnabled());
    select({upper});
    prompter.push_answer(Answer::Yes);
    control<QToolButton>(w, "wipe_file_btn")->click();
    EXPECT_EQ(prompter.box_texts(), QStringList{QStringLiteral("Are you sure you want to wipe selected files.\rSelected "
                                                               "files: 1\r\rThis action completely erases the files "
                                                               "from the disk.")});
    EXPECT_FALSE(QFile::exists(upper));
    expect_lower_untouched();
    EXPECT_EQ(windows.selected->countLb1(), 0);
    EXPECT_FALSE(program->selected_files().work_in_progress());
}

TEST_F(FileCommandsWindowTest, CopyAndMoveTouchOnlyTheSelectedTwin)
{
    QAction *copy = w->menu_action("CopyFile1");
    ASSERT_TRUE(copy && copy->isEnabled());
    select({upper});
    prompter.push_reply(destination);
    copy->trigger();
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
    EXPECT_EQ(test_support::ScratchDir::read(other + QStringLiteral("Photo.JPG")), "upper case");
    EXPECT_FALSE(QFile::exists(upper));
    expect_lower_untouched();
    EXPECT_EQ(windows.selected->countLb1(), 0);
}

TEST_F(FileCommandsWindowTest, EncryptTouchesOnlyTheSelectedTwin)
{
    select({upper});
    prompter.push_reply(QStringLiteral("pw"));
    program->commands().tbn_encrypt_selectedClick();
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
    EXPECT_EQ(prompter.box_texts(),
              QStringList{QStringLiteral("Directory: ") + destination +
                          QStringLiteral("\r\rTotal Files: [1]\rNumber of Images files: [0]\rNumber of Encrypted files: "
                                         "[1]\rTotal Size: [2 Kbytes]\rTotal subdirectories: [0]\r")});
}

}  // namespace
