// A file named on the command line is the one worked on, even when the
// password dialog stays open while the browser lists its folder (as when the
// user types the password).

#include "app/browser_host.h"
#include "app/main_window.h"
#include "engine/enc_decr.h"
#include "engine/engine_test_support.h"
#include "links/program_flags.h"
#include "main_window_fixture.h"
#include "platform/prompter.h"
#include "links/selected_files.h"
#include "dialogs/list_of_selected_form.h"
#include "support/passwords.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers a password as a user typing it does: the event loop runs for a
// while, and the Return that ends the dialog is released after the dialog
// has gone, in the window then active.
class TypingPrompter : public platform::ScriptedPrompter {
public:
    QVariant ask(const QString &kind, const QVariantMap &args, const std::function<QVariant()> &show) override
    {
        if (kind == QLatin1String("password")) {
            QElapsedTimer typing;
            typing.start();
            while (typing.elapsed() < 300)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTimer::singleShot(0, [this] {
                if (QWidget *focus = QApplication::focusWidget()) {
                    released = true;
                    QTest::keyRelease(focus, Qt::Key_Return);
                }
            });
        }
        return ScriptedPrompter::ask(kind, args, show);
    }
    bool released = false;
};

struct Case {
    const char *name;
    bool with_switch;  // "e"/"d" before the file, else the file alone
};

class CommandLineSelectionTest : public main_window_test::MainWindowFixture,
                                 public testing::WithParamInterface<Case> {
protected:
    void TearDown() override
    {
        while (program && program->workers().live_workers() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        links::startup_done = false;
        MainWindowFixture::TearDown();
    }
    // The window with the real browser, started as the program starts it,
    // then treating the command line.
    void start(const QString &switch_, const QString &file)
    {
        QStringList params;
        if (GetParam().with_switch)
            params << switch_;
        params << file;
        program_prompter = &typing;
        make_program(app::CommandLine(params, files.path()), app::make_browser_frame);
        create_windows();
        links::startup_done = true;
        program->selected_files().clear();
        typing.push_reply(QStringLiteral("pw"));
        ASSERT_TRUE(program->treat_command_line());
        while (program->workers().live_workers() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        EXPECT_TRUE(typing.released);
        // Nothing tried to change the list while it was worked on.
        EXPECT_EQ(typing.beeps(), 0);
    }
    static QByteArray decrypted(const QString &container)
    {
        return decrypt_file_to_memory(container, test_support::password(QStringLiteral("pw")), {}).plain;
    }

    TypingPrompter typing;  // the one the program is handed
};

TEST_P(CommandLineSelectionTest, EncryptsOnlyTheNamedFile)
{
    // The other file comes first in the folder's list.
    const QString other = files.write(QStringLiteral("notes.txt"), "notes");
    const QString named = files.write(QStringLiteral("photo.bin"), "photo");
    start(QStringLiteral("e"), named);
    EXPECT_EQ(decrypted(named + QStringLiteral(".mvn")), QByteArray("photo"));
    EXPECT_FALSE(QFile::exists(named));  // wiped after encryption
    EXPECT_EQ(test_support::ScratchDir::read(other), QByteArray("notes"));
    EXPECT_FALSE(QFile::exists(other + QStringLiteral(".mvn")));
}

TEST_P(CommandLineSelectionTest, DecryptsOnlyTheNamedContainer)
{
    auto container = [this](const char *name, const char *stored) {
        engine_test::Crafted c;
        c.stored_name = stored;
        c.content = stored;
        return engine_test::write_container(files.file(QString::fromLatin1(name)), c);
    };
    const QString other = container("a.mvn", "a.txt");
    const QString named = container("b.mvn", "b.txt");
    const QByteArray other_bytes = test_support::ScratchDir::read(other);
    start(QStringLiteral("d"), named);
    EXPECT_EQ(test_support::ScratchDir::read(files.file(QStringLiteral("b.txt"))), QByteArray("b.txt"));
    EXPECT_EQ(test_support::ScratchDir::read(other), other_bytes);
    EXPECT_FALSE(QFile::exists(files.file(QStringLiteral("a.txt"))));
}

INSTANTIATE_TEST_SUITE_P(CommandLine, CommandLineSelectionTest,
                         testing::Values(Case{"WithSwitch", true}, Case{"FileAlone", false}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
