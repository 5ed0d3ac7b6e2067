// The viewers' windows keep their place in the settings when they close. A
// place that cannot be written is logged: the window is going away, so no box
// is shown.

#include "platform/prompter.h"
#include "links/picture_link.h"
#include "support/run_settings.h"
#include "support/test_dirs.h"
#include "viewers/avi_form.h"
#include "viewers/panels_form.h"
#include "viewers/text_form.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

namespace {

using test_support::IsolatedEnvironment;

// Global because a Qt message handler is a plain function pointer and cannot carry a fixture's
// state.
QStringList g_warnings;

// Other message types are dropped, not passed on to the previous handler.
void keep_warning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
}

class WindowPlaces : public ::testing::Test {
protected:
    // The handler goes in while the members are being built, before run_settings exists; the list
    // is cleared in the body, after all of them, so warnings from the setup are not counted.
    WindowPlaces() : previous_(qInstallMessageHandler(keep_warning)) { g_warnings.clear(); }
    ~WindowPlaces() override
    {
        // Runs before the members are destroyed, so what they log while going away reaches the
        // earlier handler.
        qInstallMessageHandler(previous_);
    }

    QStringList unwritten() const { return g_warnings.filter("the settings could not be written"); }

    IsolatedEnvironment env;
    platform::ScriptedPrompter prompter;
    QtMessageHandler previous_;
    test_support::RunSettings run_settings;
    links::PictureHost host;
};

TEST_F(WindowPlaces, PlaceThatCannotBeWrittenIsLogged)
{
    run_settings.set_save_on_exit(true);
    const struct {
        const char *what;
        std::function<QWidget *()> open;
        bool deleted;  // ended by deleting it, not by closing it
    } windows[] = {
        {"text viewer", [&] { return new Ttext_frm(run_settings, prompter); }, false},
        {"media player", [&] { return new Tavi_frm(run_settings, prompter); }, false},
        {"thumbnails", [&] { return new Tpanels_frm(run_settings, prompter, host); }, true},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(w.what);
        // The round with a writable folder comes first and must log nothing, which ties the single
        // warning of the second round to the blocked folder.
        for (const bool broken : {false, true}) {
            g_warnings.clear();
            QPointer<QWidget> window = w.open();
            window->show();
            // Filled only once the window is open, so the block affects its closing and not its
            // opening. It ends with the round, before the next window opens.
            std::optional<test_support::BlockedConfigFolder> blocked;
            if (broken) {
                blocked.emplace(env);
                ASSERT_TRUE(blocked->blocked());
            }
            if (w.deleted)
                delete window;
            else
                window->close();
            // No event loop runs here, so a deletion that close() deferred has to be delivered by
            // hand; otherwise the window would still exist at the next check.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(window.isNull());
            EXPECT_EQ(unwritten().size(), broken ? 1 : 0) << g_warnings.join('|').toStdString();
        }
    }
    EXPECT_TRUE(prompter.box_texts().isEmpty());
}

}  // namespace
