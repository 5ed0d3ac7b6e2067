// The options window edits the run's settings; the main window takes them
// when the window closes, hands them to the commands and stores them at the
// end of the run.

#include "app/command_context.h"
#include "app/command_line.h"
#include "main_window_fixture.h"
#include "settings/option_form.h"
#include "settings/program_settings.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

namespace {

class OptionsSettingsTest : public main_window_test::MainWindowFixture {
protected:
    void TearDown() override
    {
        delete windows.options.data();
        MainWindowFixture::TearDown();
    }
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
    windows.options = new Toptions_frm(run_settings, prompter, program.get());
    Toptions_frm *options_frm = windows.options;
    const app::CommandOptions before = program->commands().command_options();
    ASSERT_NE(before.cipher, 5);
    ASSERT_NE(before.wipe_passes, 3);

    bool closed = false;
    QTimer::singleShot(0, options_frm, [&] {
        Toptions_frm &o = *options_frm;
        control<QToolButton>(&o, "advanced_btn")->click();
        control<QRadioButton>(&o, "rd_serpent")->click();
        control<QSpinBox>(&o, "ud1")->setValue(3);
        control<QCheckBox>(&o, "cb_inlude_original_hash")->click();
        control<QCheckBox>(&o, "cb_retype_password")->click();
        control<QPushButton>(&o, "ok_btn")->click();
        closed = !o.isVisible();
    });
    program->tbn_show_optionsClick();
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
    windows.options = new Toptions_frm(run_settings, prompter, program.get());
    Toptions_frm *options_frm = windows.options;
    const bool serious_before = program->serious_look();
    ASSERT_EQ(serious_before, !run_settings.get(&settings::Options::nice_look));

    bool unchanged_while_open = false;
    QTimer::singleShot(0, options_frm, [&] {
        Toptions_frm &o = *options_frm;
        control<QToolButton>(&o, "interface_btn")->click();
        control<QRadioButton>(&o, serious_before ? "rb_funky" : "rb_boring")->click();
        unchanged_while_open = program->serious_look() == serious_before;
        control<QPushButton>(&o, "ok_btn")->click();
    });
    program->tbn_show_optionsClick();
    EXPECT_TRUE(unchanged_while_open);
    EXPECT_EQ(program->serious_look(), !serious_before);
    EXPECT_EQ(run_settings.get(&settings::Options::nice_look), serious_before);
}

}  // namespace
