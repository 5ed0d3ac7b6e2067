// The options window edits the run's settings; the main window takes them
// when the window closes, hands them to the commands and stores them at the
// end of the run.

#include "app/command_context.h"
#include "app/command_line.h"
#include "main_window_fixture.h"
#include "options/option_form.h"
#include "settings/program_settings.h"
#include "browser/file_list_model.h"
#include "browser/shelly_fame.h"

#include <QAbstractItemView>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

namespace {

// Runs the real options window against the main window and reads the results from the commands,
// the settings and the store.
class OptionsSettingsTest : public main_window_test::MainWindowFixture {
protected:
    void TearDown() override
    {
        // The window was built with the run's settings and the program, so it is deleted before
        // the base class takes the rest down. Deleting a null pointer does nothing, so this also
        // holds if no window was made.
        delete windows.options.data();
        MainWindowFixture::TearDown();
    }
    // Gives -1 if the key or the value cannot be read. The tests expect 0, 1, 3 or 5, so a missing
    // entry cannot pass for a stored one.
    static int stored(const char *name)
    {
        platform::Registry::reset_cache();
        platform::Registry reg;
        if (!reg.open_key(QStringLiteral("software\\Morvane"), false))
            return -1;
        const platform::RegistryValue<int> v = reg.integer(QString::fromLatin1(name));
        return v.ok() ? v.value : -1;
    }
};

TEST_F(OptionsSettingsTest, WhatTheOptionsWindowChangesReachesTheCommandsAndTheStore)
{
    make_program(app::CommandLine({QStringLiteral("--")}, files.path()));
    create_windows();
    windows.options = new Toptions_frm(run_settings, program.get());
    Toptions_frm *options_frm = windows.options;
    const app::CommandOptions before = program->commands().command_options();
    // The starting values must differ from those chosen below, or the later checks would pass
    // without any change.
    ASSERT_NE(before.cipher, 5);
    ASSERT_NE(before.wipe_passes, 3);

    bool closed = false;
    // Queued before the window is shown, so it runs in the event loop while tbn_show_optionsClick
    // waits for the window to close. With options_frm as context, Qt drops the call if the window
    // is destroyed first.
    QTimer::singleShot(0, options_frm, [&] {
        Toptions_frm &o = *options_frm;
        control<QToolButton>(&o, "advanced_btn")->click();
        control<QRadioButton>(&o, "rd_serpent")->click();
        control<QSpinBox>(&o, "ud1")->setValue(3);
        // A click flips the box whatever its state, so the test expects the opposite of the
        // earlier value instead of a fixed one.
        control<QCheckBox>(&o, "cb_inlude_original_hash")->click();
        control<QCheckBox>(&o, "cb_retype_password")->click();
        control<QPushButton>(&o, "ok_btn")->click();
        closed = !o.isVisible();
    });
    program->tbn_show_optionsClick();
    // Also fails if the queued clicks never ran, since closed starts as false.
    ASSERT_TRUE(closed);

    const app::CommandOptions after = program->commands().command_options();
    EXPECT_EQ(after.cipher, 5);
    EXPECT_EQ(after.wipe_passes, 3);
    EXPECT_EQ(after.integrity_record, !before.integrity_record);
    EXPECT_EQ(after.retype, !before.retype);

    close_program();  // the end of the run stores the main key
    EXPECT_EQ(stored("cipher"), 5);
    EXPECT_EQ(stored("wipe_loop"), 3);
    EXPECT_EQ(stored("original_hash"), after.integrity_record ? 1 : 0);
    EXPECT_EQ(stored("retype_password_on_decrypt"), after.retype ? 1 : 0);
}

// The look the options window chooses reaches the main window when the
// window closes, not while the user still clicks in it.
TEST_F(OptionsSettingsTest, TheMainWindowFollowsTheLookWhenTheOptionsWindowCloses)
{
    make_program(app::CommandLine({QStringLiteral("--")}, files.path()));
    create_windows();
    windows.options = new Toptions_frm(run_settings, program.get());
    Toptions_frm *options_frm = windows.options;
    const bool serious_before = program->serious_look();
    // The two flags are opposites: the serious look is on when nice_look is off.
    ASSERT_EQ(serious_before, !run_settings.get(&settings::Options::nice_look));

    bool unchanged_while_open = false;
    QTimer::singleShot(0, options_frm, [&] {
        Toptions_frm &o = *options_frm;
        control<QToolButton>(&o, "interface_btn")->click();
        // Picks the look that is not active, so the change is real from either start. If the look
        // was serious, rb_funky is clicked and nice_look must end up true, which is the old value
        // of serious_before.
        control<QRadioButton>(&o, serious_before ? "rb_funky" : "rb_boring")->click();
        // Has to be read here, before ok_btn closes the window; afterwards the main window has
        // already taken the new look.
        unchanged_while_open = program->serious_look() == serious_before;
        control<QPushButton>(&o, "ok_btn")->click();
    });
    program->tbn_show_optionsClick();
    EXPECT_TRUE(unchanged_while_open);
    EXPECT_EQ(program->serious_look(), !serious_before);
    EXPECT_EQ(run_settings.get(&settings::Options::nice_look), serious_before);
}

// The list follows what the settings announce: hidden files shown from the
// options window's close, and the list's colour from any change.
TEST_F(OptionsSettingsTest, TheListFollowsShowHiddenAndItsColourWhenTheSettingsChange)
{
    files.write(QStringLiteral(".secret"), "s");
    files.write(QStringLiteral("seen.txt"), "t");
    TShelly_Frame *frame = make_program_with_browser();
    ASSERT_NE(frame, nullptr);
    create_windows();
    windows.options = new Toptions_frm(run_settings, program.get());
    Toptions_frm *options_frm = windows.options;
    // Reads the model anew at each call, so it can serve as the condition polled by qWaitFor.
    auto has_secret = [frame] {
        const QAbstractItemModel *m = frame->list_model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString().startsWith(QStringLiteral(".secret")))
                return true;
        return false;
    };
    ASSERT_TRUE(frame->goto_path(files.path()));
    // The list fills in the background. Without waiting for a first row, an empty list would pass
    // the check that .secret is hidden.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->list_model()->rowCount() > 0; }, 10000));
    ASSERT_FALSE(run_settings.get(&settings::MainSettings::sh));
    ASSERT_FALSE(has_secret());

    QTimer::singleShot(0, options_frm, [&] {
        Toptions_frm &o = *options_frm;
        control<QToolButton>(&o, "files_btn")->click();
        control<QCheckBox>(&o, "cb_show_hidden")->click();
        control<QPushButton>(&o, "ok_btn")->click();
    });
    program->tbn_show_optionsClick();
    EXPECT_TRUE(run_settings.get(&settings::MainSettings::sh));
    // Waits again, as the hidden file may appear only some time after the window has closed.
    EXPECT_TRUE(QTest::qWaitFor(has_secret, 10000));

    // Three different channel values, so that swapped red, green or blue would be noticed.
    const QColor colour(12, 34, 56);
    run_settings.set(&settings::MainSettings::stv_red, colour.red());
    run_settings.set(&settings::MainSettings::stv_green, colour.green());
    run_settings.set(&settings::MainSettings::stv_blue, colour.blue());
    // Both views are checked without waiting, so the colour has to be in place once the last set
    // call returns.
    for (const char *view : {"sh_lv_icons", "sh_lv_details"})
        EXPECT_EQ(control<QAbstractItemView>(frame, view)->palette().color(QPalette::Base), colour) << view;
}

}  // namespace
