// The program's start and the end of its command line, in this process:
// where the temporary folder goes, and whether the command line's files were
// done, also after later actions rewrote the log.

#include "app/browser_host.h"
#include "app/command_line_results.h"
#include "engine/engine_test_support.h"
#include "main_window_fixture.h"
#include "links/selected_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class ProgramRunTest : public main_window_test::MainWindowFixture {
protected:
    void TearDown() override
    {
        wait_for_workers();
        MainWindowFixture::TearDown();
    }
    // The program of params with its windows, as the start makes it.
    void start(const QStringList &params)
    {
        make_program(app::CommandLine(params, files.path()), app::make_browser_frame);
        create_windows();
        program->state().set_startup_done(true);
        program->selected_files().clear();
    }
    void wait_for_workers()
    {
        while (program && program->workers().live_workers() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QString container(const char *name)
    {
        engine_test::Crafted c;
        c.stored_name = QString::fromLatin1(name).chopped(4).toStdString();
        c.content = "inside";
        return engine_test::write_container(files.file(QString::fromLatin1(name)), c);
    }
};

// A TMPDIR naming a folder that does not exist yet: the program's temporary
// folder is made inside it, with the missing parents, and the start goes on.
TEST_F(ProgramRunTest, MissingTemporaryFolderIsMadeWithItsParents)
{
    const QString tmpdir = QDir(env.temp_dir()).path() + QStringLiteral("/not/yet");
    qputenv("TMPDIR", tmpdir.toUtf8());
    start({QStringLiteral("--")});
    const QString expected = tmpdir + QStringLiteral("/dovitemp-") + QString::number(::getuid()) + QLatin1Char('/');
    EXPECT_EQ(program->configuration().temp_dir(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_FALSE(program->terminate_requested());
    EXPECT_TRUE(prompter.box_texts().isEmpty()) << prompter.box_texts().join('|').toStdString();
}

struct VerdictRow {
    const char *what;
    const char *command;
    const char *file;  // a ".mvn" name is a container of password "pw"
    const char *password;
    bool done;
};

class CommandLineVerdict : public ProgramRunTest, public testing::WithParamInterface<VerdictRow> {};

// Whether the command line's files were done is decided by their own rows:
// a later double click on the status memo, which rewrites the log, and a
// later command's rows change nothing.
TEST_P(CommandLineVerdict, OutlivesLaterActions)
{
    const VerdictRow &row = GetParam();
    const QString name = QString::fromLatin1(row.file);
    const QString file = name.endsWith(QStringLiteral(".mvn")) ? container(row.file) : files.write(name, "plain text");
    start({QString::fromLatin1(row.command), file});
    prompter.push_reply(QString::fromLatin1(row.password));
    ASSERT_TRUE(program->treat_command_line());
    wait_for_workers();
    ASSERT_EQ(log_rows().size(), 1) << log_rows().join('\n').toStdString();
    EXPECT_EQ(program->command_line_files_done(), row.done);

    double_click_memo();
    EXPECT_FALSE(log_rows().isEmpty());
    EXPECT_EQ(program->command_line_files_done(), row.done) << log_rows().join('\n').toStdString();
    // A later failure is not the command line's.
    program->commands().status().log_row(QStringLiteral("later.mvn Wrong password. Code (-1)"),
                                         QStringLiteral("ERROR"));
    EXPECT_EQ(program->command_line_files_done(), row.done);
}
INSTANTIATE_TEST_SUITE_P(ProgramRun, CommandLineVerdict,
                         testing::Values(VerdictRow{"encrypted", "e", "plain.txt", "pw", true},
                                         VerdictRow{"decrypted", "d", "good.txt.mvn", "pw", true},
                                         VerdictRow{"wrong_password", "d", "other.txt.mvn", "not it", false}),
                         [](const testing::TestParamInfo<VerdictRow> &i) { return std::string(i.param.what); });

// The rows of the command line's files, counted as they come.
TEST(CommandLineResults, CountsTheExpectedRowsOnly)
{
    const struct {
        const char *what;
        int expected;
        QStringList statuses;
        bool ended;
        bool done;
    } rows[] = {
        {"nothing expected", 0, {}, true, true},
        {"nothing expected, later rows", 0, {QStringLiteral("ERROR")}, true, true},
        {"all ok, in any case", 2, {QStringLiteral("OK"), QStringLiteral("ok")}, true, true},
        {"rows still missing", 2, {QStringLiteral("OK")}, false, false},
        {"one failed", 2, {QStringLiteral("ERROR"), QStringLiteral("OK")}, true, false},
        {"a warning is no success", 1, {QStringLiteral("WARNING")}, true, false},
        {"rows without status count for nothing", 1, {QString(), QStringLiteral("OK")}, true, true},
        {"rows after the last expected one", 1, {QStringLiteral("OK"), QStringLiteral("ERROR")}, true, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        app::CommandLineResults results;
        results.expect(row.expected);
        for (const QString &s : row.statuses)
            results.note(s);
        EXPECT_EQ(results.ended(), row.ended);
        EXPECT_EQ(results.all_done(), row.done);
    }
}

}  // namespace
