// Starts the real program, offscreen, from a private copy of its folder, and
// answers its questions through the test script it reads.

#include "engine/enc_decr.h"
#include "platform/registry.h"
#include "program_fixture.h"
#include "settings/my_registry.h"
#include "support/passwords.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

namespace {

// The program's own folder, data, temporary and runtime folders per test.
class ProgramTest : public program_test::ProgramFixture {};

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
        decrypt_file_to_memory(e.container, name, test_support::password(QStringLiteral("pw-Secret-123")), plain, result, boxes);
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
    QDeadlineTimer deadline(120000);
    while (!QFileInfo::exists(socket) && !deadline.hasExpired() && first->state() == QProcess::Running)
        QThread::msleep(50);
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
    {
        // The settings a locked program left behind.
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

}  // namespace
