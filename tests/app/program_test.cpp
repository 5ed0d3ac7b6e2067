// Starts the real program, offscreen, from a private copy of its folder, and
// answers its questions through the test script it reads.

#include "engine/enc_decr.h"
#include "platform/registry.h"
#include "program_fixture.h"
#include "settings/my_registry.h"
#include "support/file_writes.h"
#include "support/passwords.h"

#include <QTest>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QImage>
#include <QThread>

namespace {

// The program's own folder, data, temporary and runtime folders per test.
class ProgramTest : public program_test::ProgramFixture {
protected:
    // The settings a locked program leaves behind, in the program's settings
    // folder.
    void lock_in_settings()
    {
        const QByteArray old = qgetenv("MORVANE_CONFIG_DIR");
        qputenv("MORVANE_CONFIG_DIR", (root.path() + QStringLiteral("cfg")).toUtf8());
        platform::Registry::reset_cache();
        settings::MainSettings s;
        main_registry(false, s);
        s.app_lock = true;
        save_main_registry(s);
        platform::Registry::reset_cache();
        qputenv("MORVANE_CONFIG_DIR", old);
    }

    // The start counter as the settings file holds it.
    int stored_start_count()
    {
        const QByteArray old = qgetenv("MORVANE_CONFIG_DIR");
        qputenv("MORVANE_CONFIG_DIR", (root.path() + QStringLiteral("cfg")).toUtf8());
        platform::Registry::reset_cache();
        platform::Registry reg;
        const int times = reg.open_key(QStringLiteral("software\\Morvane"), false)
                              ? reg.read_integer(QStringLiteral("times"))
                              : -1;
        platform::Registry::reset_cache();
        qputenv("MORVANE_CONFIG_DIR", old);
        return times;
    }
};

TEST_F(ProgramTest, EncryptsTheFilesOfTheCommandLine)
{
    const QByteArray one = "the first file\n";
    const QByteArray two(70000, '\x5a');
    root.write(QStringLiteral("data/one.txt"), one);
    root.write(QStringLiteral("data/Two.bin"), two);
    int code = -1;
    const QStringList t = run({QStringLiteral("e"), QStringLiteral("one.txt"), data() + QStringLiteral("Two.bin")},
                              {QStringLiteral("reply pw-Secret-123"), QStringLiteral("close-when-idle")}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(with_prefix(t, QStringLiteral("dialog ")), QStringList{QStringLiteral("password Files Selected: [2]")});
    EXPECT_TRUE(with_prefix(t, QStringLiteral("box ")).isEmpty()) << t.join('\n').toStdString();
    EXPECT_EQ(with_prefix(t, QStringLiteral("log ")),
              (QStringList{QStringLiteral("<one.txt> Encrypted to: <one.txt.mvn>\tOK"),
                           QStringLiteral("<Two.bin> Encrypted to: <Two.bin.mvn>\tOK")}));
    const QStringList memo = with_prefix(t, QStringLiteral("memo "));
    EXPECT_TRUE(memo.contains(QStringLiteral("Thread <one.txt> Ended.#")));
    EXPECT_TRUE(memo.contains(QStringLiteral("Saved to file: ") + data() + QStringLiteral("Two.bin.mvn#")));
    EXPECT_FALSE(t.join('\n').contains(QStringLiteral("pw-Secret-123")));

    const struct {
        QString container;
        QByteArray plain;
    } expected[] = {{data() + QStringLiteral("one.txt.mvn"), one}, {data() + QStringLiteral("Two.bin.mvn"), two}};
    for (const auto &e : expected) {
        QString name, result;
        QByteArray plain;
        engine::Boxes boxes;
        decrypt_file_to_memory(e.container, name, test_support::password(QStringLiteral("pw-Secret-123")), plain, result, boxes, {});
        EXPECT_EQ(plain, e.plain) << e.container.toStdString();
    }
    EXPECT_FALSE(QFile::exists(data() + QStringLiteral("one.txt")));
    EXPECT_FALSE(QFile::exists(data() + QStringLiteral("Two.bin")));
    EXPECT_TRUE(QDir(temp_folder()).exists());
    EXPECT_TRUE(temp_folder_empty());
}

TEST_F(ProgramTest, MissingCompanionFileStopsTheStart)
{
    for (const QString &name : app::companion_files()) {
        SCOPED_TRACE(name.toStdString());
        const QString path = bin() + name;
        const QString aside = root.path() + name;
        ASSERT_TRUE(QFile::rename(path, aside));
        int code = -1;
        const QStringList t = run({}, {}, &code, QStringLiteral("missing"));
        EXPECT_EQ(code, 1);
        EXPECT_EQ(t, QStringList{QStringLiteral("box 2 Necessary files were not found.\\rPlease re-Install the application.")});
        EXPECT_TRUE(QDir(root.path() + QStringLiteral("cfg")).isEmpty());  // no window read its settings
        ASSERT_TRUE(QFile::rename(aside, path));
    }
}

TEST_F(ProgramTest, SecondInstanceOnlyShowsItsMessage)
{
    auto first = start({QStringLiteral("--")}, {}, QStringLiteral("first"));
    // The first instance is up once it listens.
    const QString socket = root.path() + QStringLiteral("rt/Morvane-") + QString::number(::getuid()) + QStringLiteral(".sock");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket) || first->state() != QProcess::Running; }, 120000));
    ASSERT_TRUE(QFileInfo::exists(socket));

    const QString file = root.write(QStringLiteral("data/given.txt"), "keep me");
    int code = -1;
    const QStringList t = run({QStringLiteral("e"), file}, {QStringLiteral("reply pw")}, &code, QStringLiteral("second"));
    EXPECT_NE(code, 0);  // a start that ends early
    ASSERT_EQ(t.size(), 1);
    EXPECT_TRUE(t[0].startsWith(QStringLiteral("box 0 You can only have one instance of [Morvane] running at one time.")));
    EXPECT_TRUE(t[0].contains(QStringLiteral("from your file manager you may drag it on to the MVN main window")));
    EXPECT_FALSE(t[0].contains(QStringLiteral("windows"), Qt::CaseInsensitive));
    EXPECT_EQ(test_support::ScratchDir::read(file), "keep me");
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".mvn")));
    EXPECT_EQ(first->state(), QProcess::Running);
    first->terminate();
    EXPECT_TRUE(first->waitForFinished(60000));
}

TEST_F(ProgramTest, WrongLockPasswordTreatsNoCommandLine)
{
    lock_in_settings();
    QByteArray lock(16040, 'P');
    lock.replace(3333, 40, sha1_hex_of_string(QStringLiteral("right")).toLatin1());
    root.write(QStringLiteral("cfg/raisepo.unf"), lock);
    const QString file = root.write(QStringLiteral("data/f.txt"), "plain");

    int code = -1;
    const QStringList t = run({QStringLiteral("e"), file}, {QStringLiteral("reply wrong"), QStringLiteral("reply pw")}, &code);
    EXPECT_NE(code, 0);  // a start that ends early
    EXPECT_EQ(with_prefix(t, QStringLiteral("dialog ")).size(), 1);  // the lock prompt only
    EXPECT_TRUE(with_prefix(t, QStringLiteral("dialog ")).value(0).startsWith(QStringLiteral("lock_password")));
    EXPECT_EQ(with_prefix(t, QStringLiteral("box ")),
              QStringList{QStringLiteral("1 \\rThe application lock password you entered is Not correct.\\r\\rThe application will now exit.\\r")});
    EXPECT_EQ(test_support::ScratchDir::read(file), "plain");
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".mvn")));
}

// The exit code tells whether every file of the command line was done.
TEST_F(ProgramTest, ExitCodeSaysWhetherEveryFileWasDone)
{
    root.write(QStringLiteral("data/good.txt"), "good");
    int code = -1;
    run({QStringLiteral("e"), data() + QStringLiteral("good.txt")},
        {QStringLiteral("reply pw-1"), QStringLiteral("close-when-idle")}, &code, "encrypt");
    ASSERT_EQ(code, 0);
    // A decryption may wipe its container: each row starts from a copy.
    ASSERT_TRUE(QFile::rename(data() + QStringLiteral("good.txt.mvn"), data() + QStringLiteral("good.txt.kept")));
    root.write(QStringLiteral("data/damaged.mvn"), QByteArray(300, 'd'));
    const struct {
        const char *what;
        QStringList files;
        int code;
    } rows[] = {
        {"every file decrypted", {QStringLiteral("good.txt.mvn")}, 0},
        {"a damaged container", {QStringLiteral("damaged.mvn")}, 1},
        {"one of two failed", {QStringLiteral("good.txt.mvn"), QStringLiteral("damaged.mvn")}, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        QFile::remove(data() + QStringLiteral("good.txt.mvn"));
        QFile::remove(data() + QStringLiteral("good.txt"));
        ASSERT_TRUE(QFile::copy(data() + QStringLiteral("good.txt.kept"), data() + QStringLiteral("good.txt.mvn")));
        QStringList args{QStringLiteral("d")};
        for (const QString &f : row.files)
            args << data() + f;
        const QStringList t = run(args, {QStringLiteral("reply pw-1"), QStringLiteral("reply pw-1"),
                                         QStringLiteral("close-when-idle")},
                                  &code, "decrypt");
        EXPECT_EQ(code, row.code) << t.join('\n').toStdString();
    }
}

// Every start is counted in the settings, and a run that changes nothing
// else writes the settings file once, at its end.
// Started in a folder of pictures (its last folder), the program can be
// told by the test script to thumbnail them and close when that is done.
TEST_F(ProgramTest, ClosesAfterTheFolderRunWhenTheScriptAsks)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (const char *name : {"one.jpg", "two.jpg"})
        ASSERT_TRUE(picture.save(data() + QString::fromLatin1(name), "JPEG"));
    root.write(QStringLiteral("data/notes.txt"), "not a picture");
    int code = -1;
    run({}, {QStringLiteral("close-when-idle")}, &code, "first");
    ASSERT_EQ(code, 0);
    const QByteArray old = qgetenv("MORVANE_CONFIG_DIR");
    qputenv("MORVANE_CONFIG_DIR", (root.path() + QStringLiteral("cfg")).toUtf8());
    platform::Registry::reset_cache();
    settings::MainSettings s;
    main_registry(false, s);
    s.dir = data();
    save_main_registry(s);
    platform::Registry::reset_cache();
    qputenv("MORVANE_CONFIG_DIR", old);

    const QStringList t = run({}, {QStringLiteral("thumbnail-folder-and-close")}, &code, "folder");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(with_prefix(t, QStringLiteral("thumbnails ")), QStringList{QStringLiteral("2")})
        << t.join('\n').toStdString();
}

TEST_F(ProgramTest, ARunCountsItsStartWithOneWriteOfTheSettings)
{
    int code = -1;
    run({}, {QStringLiteral("close-when-idle")}, &code, "first");
    ASSERT_EQ(code, 0);
    EXPECT_EQ(stored_start_count(), 1);
    test_support::FileWrites writes(root.path() + QStringLiteral("cfg"), QStringLiteral("local_machine.reg"));
    ASSERT_TRUE(writes.watching());
    for (int start = 2; start <= 3; ++start) {
        SCOPED_TRACE(start);
        run({}, {QStringLiteral("close-when-idle")}, &code, "again");
        EXPECT_EQ(code, 0);
        EXPECT_EQ(writes.take(), 1);
        EXPECT_EQ(stored_start_count(), start);
    }
}

// /clr with the lock on and its password file gone switches the lock off
// (saying why) and ends with success; so does /del.
TEST_F(ProgramTest, ResetSwitchesWithoutTheLockFileEndWithSuccess)
{
    lock_in_settings();
    int code = -1;
    QStringList t = run({QStringLiteral("/clr")}, {}, &code, "clear");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(with_prefix(t, QStringLiteral("box ")),
              QStringList{QStringLiteral("1 \\rAlthough the application settings indicate that the application is "
                                         "locked,\\rThe corresponding password file could not be found.\\r\\rThe "
                                         "application lock will now be switched off.\\r")});
    // The next start asks for nothing and runs.
    t = run({}, {QStringLiteral("close-when-idle")}, &code, "after");
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(with_prefix(t, QStringLiteral("dialog ")).isEmpty()) << t.join('\n').toStdString();
    EXPECT_TRUE(with_prefix(t, QStringLiteral("box ")).isEmpty()) << t.join('\n').toStdString();

    t = run({QStringLiteral("/del")}, {}, &code, "delete");
    EXPECT_EQ(code, 0) << t.join('\n').toStdString();
}

// Outputs a crashed run left under a named temporary file (where the file
// system had no unnamed files) are wiped at the next start: only the names
// of that pattern which the record lists.
TEST_F(ProgramTest, NextStartWipesTheListedLeftovers)
{
    const QString listed = root.write(QStringLiteral("data/~@~mvn00c0ffee.part"), "plaintext of a crashed run");
    const QString unlisted = root.write(QStringLiteral("data/~@~mvn00c0ffef.part"), "not ours to judge");
    const QString user_file = root.write(QStringLiteral("data/notes.txt"), "the user's");
    const QString record = root.write(QStringLiteral("cfg/unfinished_outputs"), (listed + "\n" + user_file + "\n").toUtf8());
    int code = -1;
    run({}, {QStringLiteral("close-when-idle")}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(QFile::exists(listed));
    EXPECT_EQ(test_support::ScratchDir::read(unlisted), "not ours to judge");
    EXPECT_EQ(test_support::ScratchDir::read(user_file), "the user's");
    EXPECT_FALSE(QFile::exists(record));
}

// A list of unfinished outputs that cannot be read is kept, and the start
// says so instead of dropping it unswept.
TEST_F(ProgramTest, AnUnreadableListIsKeptAndReported)
{
    const QString list = root.path() + QStringLiteral("cfg/unfinished_outputs");
    ASSERT_TRUE(QDir().mkpath(list));
    int code = -1;
    const QStringList t = run({}, {QStringLiteral("close-when-idle")}, &code);
    EXPECT_EQ(code, 0);
    const QStringList memo = with_prefix(t, QStringLiteral("memo "));
    EXPECT_TRUE(memo.join('\n').contains(QStringLiteral("Unfinished output of an earlier run: cannot read the list ") + list))
        << t.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo(list).isDir());
}

}  // namespace
