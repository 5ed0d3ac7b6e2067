// The viewers' windows keep their place in the settings when they close. A
// place that cannot be written is logged: the window is going away, so no box
// is shown.

#include "platform/prompter.h"
#include "settings/program_settings.h"
#include "support/test_dirs.h"
#include "viewers/avi_form.h"
#include "viewers/panels_form.h"
#include "viewers/text_form.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace {

using test_support::IsolatedEnvironment;

QStringList g_warnings;

void keep_warning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
}

class WindowPlaces : public ::testing::Test {
protected:
    WindowPlaces() : previous_(qInstallMessageHandler(keep_warning)) { g_warnings.clear(); }
    ~WindowPlaces() override
    {
        qInstallMessageHandler(previous_);
        settings::program_settings().set_save_on_exit(save_on_exit_);
        mend_store();
    }

    // A file where the settings folder was: every write of the store fails.
    void break_store()
    {
        folder_ = env.config_dir();
        folder_.chop(1);
        ASSERT_TRUE(QDir(folder_).removeRecursively());
        QFile blocker(folder_);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    void mend_store()
    {
        if (folder_.isEmpty())
            return;
        QFile::remove(folder_);
        QDir().mkpath(folder_);
        folder_.clear();
    }
    QStringList unwritten() const { return g_warnings.filter("the settings could not be written"); }

    IsolatedEnvironment env;
    platform::ScriptedPrompter prompter;
    QtMessageHandler previous_;
    bool save_on_exit_ = settings::program_settings().save_on_exit();
    QString folder_;
};

TEST_F(WindowPlaces, PlaceThatCannotBeWrittenIsLogged)
{
    settings::program_settings().set_save_on_exit(true);
    const struct {
        const char *what;
        std::function<QWidget *()> open;
        bool deleted;  // ended by deleting it, not by closing it
    } windows[] = {
        {"text viewer", [] { return new Ttext_frm; }, false},
        {"media player", [] { return new Tavi_frm(settings::program_settings()); }, false},
        {"thumbnails", [] { return new Tpanels_frm(settings::program_settings()); }, true},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(w.what);
        for (const bool broken : {false, true}) {
            g_warnings.clear();
            QPointer<QWidget> window = w.open();
            window->show();
            if (broken)
                break_store();
            if (w.deleted)
                delete window;
            else
                window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(window.isNull());
            EXPECT_EQ(unwritten().size(), broken ? 1 : 0) << g_warnings.join('|').toStdString();
            mend_store();
        }
    }
    EXPECT_TRUE(prompter.box_texts().isEmpty());
}

}  // namespace
