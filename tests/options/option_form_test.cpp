/*
 * Drives the options window through its controls and checks what reaches the settings, the store
 * and the objects it works with. Values flow both ways: show_settings() puts the program settings
 * into the controls, and a changed control writes back. Closing first asks the lock link, then
 * tells the host, while the window's own key is stored when the window is destroyed. The fixture
 * therefore ends the window before it resets the registry cache or replaces the settings. The
 * host, lock and shell are fakes that record calls and return what a test has set.
 */
#include "options/option_form.h"
#include "settings/program_settings.h"

#include "platform/prompter.h"
#include "platform/registry.h"
#include "cipher/CXcipher_table.h"
#include "settings/app_lock_link.h"
#include "help/help_entries.h"
#include "settings/my_registry.h"
#include "settings/options_host.h"
#include "dialogs/pass_form.h"
#include "settings/shell_integration.h"
#include "support/controls.h"
#include "support/test_dirs.h"
#include "settings/changed_options.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

using platform::Registry;
using settings::MainSettings;
using settings::Options;
using settings_test::changed_options;

namespace {

const QString kOptions = "software\\Morvane\\options";

// Stands in for the main window. It records what it is told and answers from public fields, so a
// test can change an answer between two calls.
class FakeHost : public settings::OptionsHost {
public:
    QRect main_window_bounds() const override { return bounds; }
    void show_captions(bool on) override { captions.push_back(on); }
    void set_serious_look(bool serious) override { serious_looks.push_back(serious); }
    void toggle_live_help() override { ++live_help_toggles; }
    QCursor cursor(int number) const override
    {
        // Only number 14 gives the help shape, so a control's cursor shows which number was passed
        // on to it.
        return QCursor(number == 14 ? Qt::WhatsThisCursor : Qt::ArrowCursor);
    }
    QFont browser_font() const override { return font; }
    void set_browser_font(const QFont &f) override
    {
        // The font is kept, so a later browser_font() returns the one just chosen, as a real
        // browser would.
        font = f;
        ++font_changes;
    }
    QColor list_colour() const override { return colour; }
    void show_thumb_size_dialog() override
    {
        ++thumb_dialogs;
        // The callback runs in place of the dialog, letting a test look at the options window
        // while the dialog would be open.
        if (on_thumb_dialog)
            on_thumb_dialog();
    }
    void options_closed() override { ++closes; }

    QRect bounds{20, 20, 615, 550};
    QFont font{"Sans", 11};
    QColor colour{255, 255, 255};
    std::vector<bool> captions;
    std::vector<bool> serious_looks;
    int live_help_toggles = 0;
    int font_changes = 0;
    int thumb_dialogs = 0;
    std::function<void()> on_thumb_dialog;
    int closes = 0;
};

// Counts the calls and lets allow decide whether a close may go on. The real lock has tests of its
// own.
class FakeLock : public settings::AppLockLink {
public:
    void set_new_password(const settings::AppLockControls &) override { ++set_calls; }
    bool close_query(const settings::AppLockControls &) override
    {
        ++queries;
        return allow;
    }
    int set_calls = 0;
    int queries = 0;
    bool allow = true;
};

// Records the arguments of each call and returns the results the test has set, so nothing is
// registered on the machine.
class FakeShell : public settings::ShellIntegration {
public:
    bool associate_extensions(int mvn, int mvo, int cmp) override
    {
        icons.push_back({mvn, mvo, cmp});
        return associate_ok;
    }
    int disassociate_extensions(bool ask) override
    {
        asked.push_back(ask);
        return disassociate_result;
    }
    bool register_context_menu(bool install) override
    {
        menu.push_back(install);
        return menu_ok;
    }
    bool associate_ok = true;
    bool menu_ok = true;
    // The report test uses 1 for done, 0 for declined by the user and -1 for failed.
    int disassociate_result = 1;
    std::vector<std::vector<int>> icons;
    std::vector<bool> asked;
    std::vector<bool> menu;
};

// Holds one run of the program: settings, fakes and at most one fixture window. The window is the
// last member, so it would also be destroyed first, before the objects it refers to.
class OptionsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Registry::reset_cache();
        // Set to false here so that the first-run test can tell that the window itself turned it
        // on.
        program->set(&Options::read_only_ask, false);
    }
    void TearDown() override
    {
        window.reset();
        // A FakeShell lives inside a test body and is gone by now, so the global pointer to it
        // must not stay set for the next test.
        settings::set_shell_integration(nullptr);
        Registry::reset_cache();
    }

    Toptions_frm &open(Tpass_frm *password_dialog = nullptr)
    {
        window = std::make_unique<Toptions_frm>(*program, &host, password_dialog);
        // The link is set after construction, so the constructor works without it and only later
        // actions, such as closing, reach the fake.
        window->set_app_lock_link(&lock);
        return *window;
    }
    // Ends the run of the window (writing its key) and starts a new one
    // with new settings.
    Toptions_frm &restart()
    {
        // The order matters. The window refers to *program and stores its key when destroyed, so
        // it goes before the settings are replaced; the cache is then dropped so that the new run
        // reads the store.
        window.reset();
        Registry::reset_cache();
        program = std::make_unique<settings::ProgramSettings>();
        return open();
    }
    // The settings' main values with their shown ones changed.
    void change_main(const std::function<void(MainSettings &)> &change)
    {
        // Works on a copy and sets it in one step, so values the caller does not touch keep their
        // present state.
        MainSettings m = program->main();
        change(m);
        program->set_main(m);
    }

    test_support::IsolatedEnvironment env;
    FakeHost host;
    FakeLock lock;
    std::unique_ptr<settings::ProgramSettings> program = std::make_unique<settings::ProgramSettings>();
    std::unique_ptr<Toptions_frm> window;
};

QVariant stored(const QString &name)
{
    Registry reg;
    // A key that cannot be opened gives an invalid QVariant, which differs from a stored 0, so a
    // missing key cannot pass for a default.
    if (!reg.open_key(kOptions, false))
        return {};
    return reg.read_integer(name);
}

TEST_F(OptionsWindowTest, FirstRunShowsItsOwnStatesAndStoresTheDefaults)
{
    Toptions_frm &w = open();
    EXPECT_EQ(w.size(), QSize(540, 400));
    // The expected place is worked out from the host's bounds and the window's fixed size, the
    // same inputs the window has on a first run.
    const Options first = Options::first_use(host.bounds, QSize(540, 400));
    EXPECT_EQ(w.pos(), QPoint(first.pos_left, first.pos_top));
    EXPECT_EQ(w.windowTitle(), "Options");

    EXPECT_TRUE(control<QRadioButton>(&w, "rb_funky")->isChecked());
    EXPECT_FALSE(control<QRadioButton>(&w, "rb_boring")->isChecked());
    EXPECT_EQ(control<QSlider>(&w, "tb_show_delay")->value(), 5);
    EXPECT_EQ(control<QLabel>(&w, "Label10")->text(), "Slide show delay between picture loading is: 5 secs");
    EXPECT_TRUE(control<QCheckBox>(&w, "cb_delete_original_file_after_encryption")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(&w, "cb_delete_encypted_file_after_decyption")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(&w, "cb_retype_password")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(&w, "cb_clear_password")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(&w, "cb_show_thumb_hint_fn")->isChecked());
    // The label has to repeat the number in the spin box, whatever the default is.
    EXPECT_EQ(control<QLabel>(&w, "Label2")->text(), QString::number(control<QSpinBox>(&w, "ud1")->value()));
    EXPECT_TRUE(program->get(&Options::read_only_ask));
    EXPECT_EQ(host.captions, std::vector<bool>{true});
    EXPECT_EQ(host.serious_looks, std::vector<bool>{false});
    EXPECT_EQ(control<QLabel>(&w, "pnl_shLV_face")->font(), host.font);

    // The key holds its defaults until the end of the run stores the window.
    EXPECT_EQ(stored("nice_look"), QVariant(0));
    // Destroying the window is what writes the value: the key says 0 before this call and 1 after
    // it.
    restart();
    EXPECT_EQ(stored("nice_look"), QVariant(1));
    EXPECT_TRUE(control<QRadioButton>(window.get(), "rb_funky")->isChecked());
}

TEST_F(OptionsWindowTest, EachPageOpensFromItsButton)
{
    Toptions_frm &w = open();
    w.show();
    struct Case {
        QToolButton *button;
        QFrame *page;
        const char *caption;
        const char *title;
    };
    // The files page is open at the start, so it comes last: by then another page is showing and
    // its button has something to switch.
    const Case cases[] = {
        {control<QToolButton>(&w, "interface_btn"), control<QFrame>(&w, "interface_pnl"), "Interface", "Interface options of Morvane"},
        {control<QToolButton>(&w, "directory_btn"), control<QFrame>(&w, "directory_pnl"), "Shell view", "Shell options of Morvane"},
        {control<QToolButton>(&w, "image_btn"), control<QFrame>(&w, "image_pnl"), "Images", "Image options of Morvane"},
        {control<QToolButton>(&w, "advanced_btn"), control<QFrame>(&w, "advanced_pnl"), "Advanced", "Advanced options of Morvane"},
        {control<QToolButton>(&w, "AppLock_btn"), control<QFrame>(&w, "appLock_pnl"), "App. Lock", "Application Lock options of Morvane"},
        {control<QToolButton>(&w, "files_btn"), control<QFrame>(&w, "files_pnl"), "Files", "File options of Morvane"},
    };
    EXPECT_TRUE(control<QToolButton>(&w, "files_btn")->isChecked());
    EXPECT_TRUE(control<QFrame>(&w, "files_pnl")->isVisible());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(c.button->text(), c.caption);
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_TRUE(c.button->isChecked());
        // Each click is checked against all the pages, so a page that stays visible or enabled
        // beside the new one is caught.
        for (const Case &other : cases) {
            const bool shown = other.page == c.page;
            EXPECT_EQ(other.page->isVisible(), shown) << other.caption;
            EXPECT_EQ(other.page->isEnabled(), shown) << other.caption;
            EXPECT_EQ(other.button->isChecked(), shown) << other.caption;
        }
        bool titled = false;
        // The title has no name to look it up by, so any label on the page with that text will do.
        for (QLabel *l : c.page->findChildren<QLabel *>())
            titled = titled || l->text() == c.title;
        EXPECT_TRUE(titled);
    }
}

TEST_F(OptionsWindowTest, OptionsRoundTripThroughTheWindowAndTheStore)
{
    Toptions_frm &w = open();
    const Options c = changed_options();
    program->set_options(c);
    w.show_settings();
    w.move(c.pos_left, c.pos_top);
    Options expected = c;
    // The window stores its real size, so the width and height of the changed options are not
    // expected back; everything else is.
    expected.pos_width = 540;
    expected.pos_height = 400;
    EXPECT_TRUE(control<QRadioButton>(&w, "rb_funky")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(&w, "cb_when_read_only_ask_me")->isChecked());
    EXPECT_EQ(control<QLabel>(&w, "Label10")->text(), "Slide show delay between picture loading is: 17 secs");
    EXPECT_EQ(program->options(), c) << "showing changes nothing";
    // This box is cleared on purpose: the next window must show it checked again.
    control<QCheckBox>(&w, "cb_show_thumb_hint_fn")->setChecked(false);

    Toptions_frm &next = restart();
    EXPECT_EQ(program->options(), expected);
    EXPECT_EQ(next.pos(), QPoint(c.pos_left, c.pos_top));
    EXPECT_FALSE(control<QCheckBox>(&next, "cb_delete_original_file_after_encryption")->isChecked());
    EXPECT_EQ(next.size(), QSize(540, 400));
    EXPECT_TRUE(control<QCheckBox>(&next, "cb_show_thumb_hint_fn")->isChecked()) << "checked at every start";
    EXPECT_EQ(host.serious_looks.back(), false);
    EXPECT_EQ(host.captions.back(), false);

    // A stored size never changes the window's.
    Registry reg;
    ASSERT_TRUE(reg.open_key(kOptions, false));
    // The window goes before the two writes, since its destruction stores its own size and would
    // overwrite them.
    window.reset();
    reg.write_integer("pos_width", 100);
    reg.write_integer("pos_height", 900);
    Registry::reset_cache();
    EXPECT_EQ(open().size(), QSize(540, 400));
}

TEST_F(OptionsWindowTest, ControlLabelsFollowTheirControls)
{
    Toptions_frm &w = open();
    for (int v : {1, 12, 30}) {
        control<QSlider>(&w, "tb_show_delay")->setValue(v);
        EXPECT_EQ(control<QLabel>(&w, "Label10")->text(),
                  QString("Slide show delay between picture loading is: %1 secs").arg(v));
    }
    for (int v : {1, 3, 4}) {
        control<QSpinBox>(&w, "ud1")->setValue(v);
        EXPECT_EQ(control<QLabel>(&w, "Label2")->text(), QString::number(v));
    }
    control<QCheckBox>(&w, "cb_when_read_only_ask_me")->setChecked(false);
    EXPECT_FALSE(program->get(&Options::read_only_ask));
    control<QCheckBox>(&w, "cb_when_read_only_ask_me")->setChecked(true);
    EXPECT_TRUE(program->get(&Options::read_only_ask));
}

// The main key's values the window shows come from the settings, and its
// controls write them back as they change.
TEST_F(OptionsWindowTest, MainValuesShowAndFollowTheControls)
{
    Toptions_frm &w = open();
    struct Case {
        int cipher;
        int checked;  // the cipher's button down, 0 none
        bool lock;
    };
    // Codes 1 to 6 have a button each; 0 and 7 have none. The row before 0 leaves a button down,
    // so showing 0 must also release it, which an exclusive group of radio buttons does not do by
    // itself.
    const Case cases[] = {{1, 1, false}, {2, 2, true}, {3, 3, false}, {4, 4, true},
                          {5, 5, false}, {6, 6, true}, {0, 0, false}, {7, 0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cipher);
        change_main([&](MainSettings &m) {
            // Some flags follow lock and others are its opposite. As lock alternates from row to
            // row, each row flips all the boxes checked below, and a box that was not refreshed
            // shows up.
            m.showTips = c.lock;
            m.wipe_loop = c.lock ? 4 : 2;
            m.clear_many = !c.lock;
            m.sh = c.lock;
            m.exclude_lnk = !c.lock;
            m.app_lock = c.lock;
            m.cipher = c.cipher;
            m.original_hash = c.lock;
            // A different red in each row, 13 for cipher 3 for example, shows that the colour
            // sample is updated each time.
            m.stv_red = 10 + c.cipher;
            m.stv_green = 20;
            m.stv_blue = 30;
        });
        // Taken before the controls are filled: setting a control also fires its change handler,
        // and that must not alter the settings.
        const MainSettings m = program->main();
        w.show_settings();
        EXPECT_EQ(program->main(), m) << "showing changes nothing";

        const struct {
            const char *control;
            bool value;
        } boxes[] = {{"cb_show_tips", m.showTips},       {"cb_clear_when_many", m.clear_many},
                     {"cb_show_hidden", m.sh},           {"cb_exclude_lnk_files", m.exclude_lnk},
                     {"cb_application_lock", m.app_lock}, {"cb_inlude_original_hash", m.original_hash}};
        for (const auto &b : boxes)
            EXPECT_EQ(control<QCheckBox>(&w, b.control)->isChecked(), b.value) << b.control;
        const QRadioButton *radios[] = {control<QRadioButton>(&w, "rd_blowfish"), control<QRadioButton>(&w, "rd_rc4"),
                                        control<QRadioButton>(&w, "rd_3des"),     control<QRadioButton>(&w, "rd_twofish"),
                                        control<QRadioButton>(&w, "rd_serpent"),  control<QRadioButton>(&w, "rd_Rijndael")};
        // The array is in code order, so index i stands for code i + 1: cipher 5 checks radios[4],
        // rd_serpent. For 0 and 7 no index matches.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(radios[i]->isChecked(), i + 1 == c.checked) << i;
        EXPECT_EQ(control<QSpinBox>(&w, "ud1")->value(), m.wipe_loop);
        EXPECT_EQ(control<QLabel>(&w, "Label2")->text(), QString::number(m.wipe_loop));
        EXPECT_EQ(control<QLabel>(&w, "pnl_shLV_face")->palette().color(QPalette::Window), QColor(m.stv_red, 20, 30));
        EXPECT_EQ(control<QLabel>(&w, "pnl_shLV_face")->font(), host.font);
        // With the lock on, the button for changing the password is offered and the entry group is
        // hidden; with it off, the reverse. isHidden() works here although the window is never
        // shown.
        EXPECT_EQ(!control<QPushButton>(&w, "enable_pass_change_btn")->isHidden(), c.lock);
        EXPECT_EQ(!control<QGroupBox>(&w, "gb_passwords")->isHidden(), !c.lock);
    }

    // The controls write what they show.
    control<QCheckBox>(&w, "cb_show_tips")->setChecked(false);
    control<QCheckBox>(&w, "cb_show_hidden")->setChecked(false);
    control<QCheckBox>(&w, "cb_exclude_lnk_files")->setChecked(true);
    control<QCheckBox>(&w, "cb_inlude_original_hash")->setChecked(false);
    control<QRadioButton>(&w, "rd_serpent")->setChecked(true);
    control<QSpinBox>(&w, "ud1")->setValue(3);
    // The last row left showTips, sh and original_hash true, exclude_lnk false, cipher 7 and
    // wipe_loop 4, so all the values read here have really changed.
    const MainSettings after = program->main();
    EXPECT_FALSE(after.showTips);
    EXPECT_FALSE(after.sh);
    EXPECT_TRUE(after.exclude_lnk);
    EXPECT_FALSE(after.original_hash);
    EXPECT_EQ(after.cipher, 5);
    EXPECT_EQ(after.wipe_loop, 3);
}

TEST_F(OptionsWindowTest, EveryCloseWayRunsTheSameQueryAndTellsTheHost)
{
    struct Case {
        const char *way;
        std::function<void(Toptions_frm &)> close;
    };
    const Case cases[] = {
        {"ok button", [](Toptions_frm &w) { QTest::mouseClick(control<QPushButton>(&w, "ok_btn"), Qt::LeftButton); }},
        {"Escape on the window",
         [](Toptions_frm &w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"Escape in a control",
         [](Toptions_frm &w) {
             // The lock page is opened first because a field on a hidden page cannot take the
             // focus.
             control<QToolButton>(&w, "AppLock_btn")->click();
             control<QLineEdit>(&w, "ed1")->setFocus();
             QTest::keyClick(control<QLineEdit>(&w, "ed1"), Qt::Key_Escape);
         }},
        {"reject", [](Toptions_frm &w) { w.reject(); }},
    };
    for (const bool allow : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.way << (allow ? "" : " refused"));
            Toptions_frm &w = open();
            change_main([](MainSettings &m) {
                m.showTips = false;
                m.wipe_loop = 3;
                // Set to true while the box for it is cleared below. The setting then shows
                // whether the close went through: false after it, still true after a refusal.
                m.retype_password_on_decrypt = true;
                m.app_lock = true;
            });
            w.show_settings();
            w.show();
            // Waits until the window is on screen, so that the clicks and keys below reach a
            // window that is really shown.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            control<QCheckBox>(&w, "cb_retype_password")->setChecked(false);
            // Opening and earlier rows may have counted already; from here on only the close is
            // measured.
            host.closes = 0;
            lock.queries = 0;
            lock.allow = allow;

            c.close(w);
            // Exactly one question per close, also where a key or button handler leads to the
            // close event.
            EXPECT_EQ(lock.queries, 1);
            if (!allow) {
                EXPECT_TRUE(w.isVisible());
                EXPECT_EQ(host.closes, 0);
                EXPECT_TRUE(program->get(&MainSettings::retype_password_on_decrypt));
                continue;
            }
            EXPECT_FALSE(w.isVisible());
            EXPECT_EQ(host.closes, 1);
            // The decryption's retyping follows the option at the close;
            // the rest is as the window showed it.
            const MainSettings m = program->main();
            EXPECT_FALSE(m.retype_password_on_decrypt);
            EXPECT_FALSE(m.showTips);
            EXPECT_EQ(m.wipe_loop, 3);
            EXPECT_TRUE(m.app_lock);
        }
    }
}

TEST_F(OptionsWindowTest, AModalShowingEndsOnlyWhenTheWindowCloses)
{
    Toptions_frm &w = open();
    bool shown_after_size_dialog = false;
    // Queued before exec(), which blocks; the timer fires once the modal loop is running.
    QTimer::singleShot(0, &w, [&] {
        control<QToolButton>(&w, "image_btn")->click();
        control<QPushButton>(&w, "set_thumb_size_btn")->click();
        // Runs only while the showing goes on.
        QTimer::singleShot(0, &w, [&] {
            shown_after_size_dialog = w.isVisible();
            // Closes the window and so lets exec() return. Without it the test would never get
            // past that call.
            QTest::keyClick(&w, Qt::Key_Escape);
        });
    });
    w.exec();
    EXPECT_EQ(host.thumb_dialogs, 1);
    EXPECT_TRUE(shown_after_size_dialog) << "the size dialog does not end the showing";
    EXPECT_FALSE(w.isVisible());
    // The window is hidden while the size dialog is up, but only the real close may be reported to
    // the host.
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(lock.queries, 1);
}

TEST_F(OptionsWindowTest, CloseSetsThePasswordDialogsClearing)
{
    Tpass_frm dialog;
    Toptions_frm &w = open(&dialog);
    EXPECT_TRUE(dialog.clears_on_close()) << "taken at creation";
    // False comes first because the dialog already clears at creation, so both steps change its
    // state.
    for (const bool clear : {false, true}) {
        control<QLineEdit>(&dialog, "ed1")->setText("typed");
        control<QCheckBox>(&w, "cb_clear_password")->setChecked(clear);
        w.show();
        w.close();
        EXPECT_EQ(dialog.clears_on_close(), clear);
        // The dialog itself is not closed here: with clearing switched on, its typed text must
        // already be gone when the options window closes.
        EXPECT_EQ(control<QLineEdit>(&dialog, "ed1")->text(), clear ? QString() : QString("typed"));
    }
    // The window was given a pointer to dialog, a local of this test, so it is destroyed while the
    // dialog still exists.
    window.reset();
}

TEST_F(OptionsWindowTest, AFontReachesTheBrowserAtOnceAColourOnlyTheSample)
{
    platform::ScriptedPrompter prompts;
    Toptions_frm &w = open();
    // The host's colour and the stored one differ, so the recorded question below shows which of
    // them the colour dialog started with.
    host.colour = QColor(1, 2, 3);
    change_main([](MainSettings &m) {
        m.stv_red = 200;
        m.stv_green = 201;
        m.stv_blue = 202;
    });
    w.show_settings();
    control<QToolButton>(&w, "directory_btn")->click();

    // Cancelled dialogs change nothing.
    control<QPushButton>(&w, "btn_stv_fnt")->click();
    // No reply has been queued, and the scripted prompter treats that as a cancelled dialog.
    control<QPushButton>(&w, "btn_stv_back")->click();
    EXPECT_EQ(host.font_changes, 0);
    EXPECT_EQ(program->get(&MainSettings::stv_red), 200);

    const QFont chosen("Monospace", 15);
    // The reply travels as a QVariant, so the type put in must be the one the window takes out: a
    // QFont here, a QColor below.
    prompts.push_reply(QVariant::fromValue(chosen));
    control<QPushButton>(&w, "btn_stv_fnt")->click();
    EXPECT_EQ(host.font_changes, 1);
    EXPECT_EQ(host.font, chosen);
    EXPECT_EQ(control<QLabel>(&w, "pnl_shLV_face")->font(), chosen);

    prompts.push_reply(QVariant::fromValue(QColor(9, 8, 7)));
    control<QPushButton>(&w, "btn_stv_back")->click();
    const MainSettings after = program->main();
    EXPECT_EQ((std::vector<int>{after.stv_red, after.stv_green, after.stv_blue}),
              (std::vector<int>{9, 8, 7}));
    // The chosen colour goes to the settings and the sample only; the main window's list keeps its
    // own.
    EXPECT_EQ(host.colour, QColor(1, 2, 3));

    // The cancelled dialogs are recorded too: font and colour, then font and colour again. The
    // last two therefore have the indexes 2 and 3.
    ASSERT_EQ(prompts.asked().size(), 4u);
    EXPECT_EQ(prompts.asked()[3].kind, "colour");
    EXPECT_EQ(prompts.asked()[3].args.value("colour").value<QColor>(), QColor(1, 2, 3))
        << "the dialog starts with the main window's list colour";
    EXPECT_EQ(prompts.asked()[2].kind, "font");
}

TEST_F(OptionsWindowTest, ShellButtonsCallTheIntegrationAndReport)
{
    FakeShell shell;
    settings::set_shell_integration(&shell);
    platform::ScriptedPrompter prompts;
    Toptions_frm &w = open();
    control<QToolButton>(&w, "directory_btn")->click();
    const QString associated =
        "The file association has been completed.\r\rThe Icons of the files types generated by "
        "MVN may not be updated until you restart your computer.\rThere is No reason to re-boot "
        "now unless you want the Icons to be updated.";
    const QString cleared =
        "The file assocations of Morvane crypt have been cleared from Registry.\rThe Icons of "
        "the files types generated by MVN will be updated until when you restart your "
        "computer.\rThere is No reason to re-boot now unless you want the Icons to be updated.";
    struct Case {
        const char *what;
        QPushButton *button;
        bool ok;
        int disassociate_result;
        QStringList boxes;
        // Success is the usual case, so only the rows that report a failure name another kind of
        // box.
        platform::BoxKind kind = platform::BoxKind::Information;
    };
    const Case cases[] = {
        {"associated", control<QPushButton>(&w, "btn_associate"), true, 1, {associated}},
        {"not associated", control<QPushButton>(&w, "btn_associate"), false, 1,
         {"Could not complete the file type association."}, platform::BoxKind::Warning},
        {"disassociated", control<QPushButton>(&w, "btn_disassociate"), true, 1, {cleared}},
        {"disassociation failed", control<QPushButton>(&w, "btn_disassociate"), true, -1,
         {"Could not complete the file type Dis-association."}, platform::BoxKind::Warning},
        {"disassociation declined", control<QPushButton>(&w, "btn_disassociate"), true, 0, {}},
        {"menu in", control<QPushButton>(&w, "btn_menu_integrate"), true, 1, {settings::context_menu_report(true, true)}},
        {"menu in failed", control<QPushButton>(&w, "btn_menu_integrate"), false, 1,
         {settings::context_menu_report(true, false)}, platform::BoxKind::Warning},
        {"menu out", control<QPushButton>(&w, "btn_menu_Deintegrate"), true, 1, {settings::context_menu_report(false, true)}},
        {"menu out failed", control<QPushButton>(&w, "btn_menu_Deintegrate"), false, 1,
         {settings::context_menu_report(false, false)}, platform::BoxKind::Warning},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        // One flag sets both results, since each row presses a single button and uses only one of
        // them.
        shell.associate_ok = c.ok;
        shell.menu_ok = c.ok;
        shell.disassociate_result = c.disassociate_result;
        c.button->click();
        EXPECT_EQ(prompts.box_texts(), c.boxes);
        // A declined disassociation shows no box, so there is no last question to look at.
        if (!c.boxes.isEmpty()) {
            EXPECT_EQ(prompts.asked().back().box, c.kind);
        }
    }
    // The records cover the whole table: two rows associate, three disassociate, and two each put
    // the menu in and take it out. The arguments are the same whether the call succeeds or fails.
    EXPECT_EQ(shell.icons, (std::vector<std::vector<int>>{{1, 2, 4}, {1, 2, 4}}));
    EXPECT_EQ(shell.asked, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(shell.menu, (std::vector<bool>{true, true, false, false}));
    EXPECT_NE(settings::context_menu_report(true, true), settings::context_menu_report(false, true));
}

TEST_F(OptionsWindowTest, LiveHelpCursorReachesTheExplainedControls)
{
    Toptions_frm &w = open();
    const std::vector<QWidget *> others = {
        control<QGroupBox>(&w, "gr_box_algorithms"), control<QSlider>(&w, "tb_show_delay"), control<QLineEdit>(&w, "ed1"), control<QLineEdit>(&w, "ed2"), control<QPushButton>(&w, "set_new_password"),
        control<QPushButton>(&w, "enable_pass_change_btn"), control<QPushButton>(&w, "set_thumb_size_btn"), control<QPushButton>(&w, "btn_stv_back"), control<QPushButton>(&w, "btn_stv_fnt"),
        control<QLabel>(&w, "Lbl_file_wipe"), control<QRadioButton>(&w, "rb_boring"), control<QRadioButton>(&w, "rb_funky"), control<QPushButton>(&w, "btn_associate"), control<QPushButton>(&w, "btn_disassociate")};
    // The second number must bring the plain arrow back, so the cursor has to be replaced and not
    // just set once.
    for (const auto &[number, shape] :
         {std::pair{14, Qt::WhatsThisCursor}, std::pair{5, Qt::ArrowCursor}}) {
        w.cusror_to_all(number);
        const QList<QCheckBox *> boxes = w.findChildren<QCheckBox *>();
        // The number is fixed so that adding or losing a check box is noticed here.
        EXPECT_EQ(boxes.size(), 24);
        for (QCheckBox *b : boxes)
            EXPECT_EQ(b->cursor().shape(), shape) << b->objectName().toStdString();
        for (QWidget *o : others)
            EXPECT_EQ(o->cursor().shape(), shape) << o->objectName().toStdString();
    }
    EXPECT_NE(control<QPushButton>(&w, "ok_btn")->cursor().shape(), Qt::WhatsThisCursor);

    control<QToolButton>(&w, "start_li_help_btn")->click();
    control<QAction>(&w, "OptionsEnableLiveHelp1")->trigger();
    // The tool button and the menu action each ask the host once, which makes two.
    EXPECT_EQ(host.live_help_toggles, 2);
    EXPECT_FALSE(control<QToolButton>(&w, "start_li_help_btn")->isChecked()) << "the main window sets the button";
}

TEST_F(OptionsWindowTest, ControlsCarryTheirNamesAndHelpIds)
{
    Toptions_frm &w = open();
    const std::pair<const char *, int> cases[] = {
        {"cb_delete_original_file_after_encryption", 40},
        {"cb_delete_encypted_file_after_decyption", 40},
        {"cb_when_read_only_ask_me", 41},
        {"cb_decrypt_no_extension_files", 42},
        {"cb_show_hidden", 74},
        {"cb_exclude_lnk_files", 74},
        {"cb_after_open_viewer_return_focus_to_main", 43},
        {"cb_avi_on_top", 45},
        {"cb_show_tips", 50},
        {"cb_show_id3", 53},
        {"cb_show_button_captions", 44},
        {"rb_funky", 72},
        {"rb_boring", 73},
        {"btn_stv_back", 58},
        {"btn_stv_fnt", 58},
        {"cb_auto_load_images", 56},
        {"btn_menu_integrate", 801},
        {"btn_menu_Deintegrate", 801},
        {"btn_associate", 801},
        {"btn_disassociate", 801},
        {"cb_rest_images_load_to_fit_to_screen", 46},
        {"cb_clear_when_many", 54},
        {"cb_show_thumb_hint_fn", 57},
        {"cb_slide_show_full_screen", 80},
        {"tb_show_delay", 81},
        {"Label10", 81},
        {"set_thumb_size_btn", 47},
        {"cb_start_all_decryption_thread_at_once", 48},
        {"cb_start_all_encryption_threads_at_once", 48},
        {"cb_created_random_names_for_files_after_encrpytion", 49},
        {"cb_clear_password", 55},
        {"cb_retype_password", 59},
        {"cb_inlude_original_hash", 82},
        {"gr_box_algorithms", 83},
        {"rd_blowfish", 83},
        {"rd_Rijndael", 83},
        {"ud1", 52},
        {"Label2", 52},
        {"Lbl_file_wipe", 52},
        {"cb_application_lock", 75},
        {"ed1", 76},
        {"ed2", 76},
        {"set_new_password", 77},
        {"enable_pass_change_btn", 78},
        {"visible_entry", 79},
        {"start_li_help_btn", 7},
    };
    for (const auto &[name, tag] : cases) {
        QWidget *c = w.findChild<QWidget *>(name);
        ASSERT_NE(c, nullptr) << name;
        // A property that was never set reads as 0, and no row expects 0, so a control without its
        // number fails. Controls that share a number share one help text, such as the slider and
        // its label with 81.
        EXPECT_EQ(c->property("Tag").toInt(), tag) << name;
    }
}

// The cipher group lists one choice per row of the cipher table, in the
// table's order down its columns; each choice writes and shows its row's code
// and its help names every cipher.
TEST_F(OptionsWindowTest, CipherChoicesWalkTheCipherTable)
{
    Toptions_frm &w = open();
    control<QToolButton>(&w, "advanced_btn")->click();
    auto *group = control<QGroupBox>(&w, "gr_box_algorithms");
    ASSERT_NE(group, nullptr);
    auto *grid = qobject_cast<QGridLayout *>(group->layout());
    ASSERT_NE(grid, nullptr);
    struct Placed {
        int column, row;
        QRadioButton *button;
    };
    std::vector<Placed> placed;
    for (int i = 0; i < grid->count(); ++i) {
        int r = 0, c = 0, rs = 0, cs = 0;
        grid->getItemPosition(i, &r, &c, &rs, &cs);
        // An item without a widget, or with another kind of widget, gives null here and is left
        // out, so only the choices are collected.
        if (auto *b = qobject_cast<QRadioButton *>(grid->itemAt(i)->widget()))
            placed.push_back({c, r, b});
    }
    // The layout may hand out its items in another order, so they are sorted by column and then by
    // row: column 0, row 1 comes before column 1, row 0.
    std::sort(placed.begin(), placed.end(),
              [](const Placed &a, const Placed &b) { return std::tie(a.column, a.row) < std::tie(b.column, b.row); });
    const std::span<const cipher::CipherRow> rows = cipher::cipher_table();
    // Has to stop the test on failure, because the loop below uses the row's index for both lists.
    ASSERT_EQ(placed.size(), rows.size());
    const settings::HelpEntry *help = settings::help_entry(83);
    ASSERT_NE(help, nullptr);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const cipher::CipherRow &row = rows[i];
        SCOPED_TRACE(row.name);
        QRadioButton *b = placed[i].button;
        EXPECT_EQ(b->text(), QLatin1String(row.caption));
        EXPECT_EQ(b->objectName(), QLatin1String(row.control));
        EXPECT_EQ(control<QRadioButton>(&w, row.control), b);
        EXPECT_EQ(settings::help_id(b), 83);
        EXPECT_NE(std::strstr(help->text, row.help_name), nullptr);

        b->click();
        EXPECT_EQ(program->main().cipher, row.code);
        // Code 0 has no button, so this releases the one just clicked. The check at the end then
        // depends on show_settings() finding the button from the code, not on the earlier click.
        change_main([](MainSettings &m) { m.cipher = 0; });
        w.show_settings();
        EXPECT_FALSE(b->isChecked());
        change_main([&](MainSettings &m) { m.cipher = row.code; });
        w.show_settings();
        EXPECT_TRUE(b->isChecked());
    }
    EXPECT_STREQ(help->text,
                 "\rChoose the cipher that encrypts your files: Blowfish, RC4, triple DES, Twofish, Serpent or "
                 "Rijndael.\r\rDecryption finds the cipher in the encrypted file by itself.");
}

TEST_F(OptionsWindowTest, ProgramOptionsFollowTheControls)
{
    Toptions_frm &w = open();
    program->set_options(changed_options());
    w.show_settings();

    // A change of a box or the look, or a new delay, reaches them at once.
    struct Case {
        const char *control;
        // The member the control writes to, or null for rb_boring, which has no flag of its own
        // and is checked against the opposite of nice_look.
        bool Options::*flag;
    };
    const Case cases[] = {
        {"cb_delete_original_file_after_encryption", &Options::del_after_enc},
        {"cb_avi_on_top", &Options::avi_on_top},
        {"cb_show_id3", &Options::show_id3},
        {"cb_rest_images_load_to_fit_to_screen", &Options::restore_fit},
        {"cb_slide_show_full_screen", &Options::slide_full},
        {"cb_show_thumb_hint_fn", &Options::show_thumb_hint},
        {"cb_start_all_encryption_threads_at_once", &Options::all_threads_enc},
        {"rb_boring", nullptr},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.control);
        QAbstractButton *b = w.findChild<QAbstractButton *>(k.control);
        ASSERT_NE(b, nullptr);
        const bool before = b->isChecked();
        b->toggle();
        // A radio button that is already down stays down when toggled, which would make the rest
        // of the row meaningless. The changed options have nice_look on, so rb_boring starts up,
        // goes down, and nice_look must become false.
        ASSERT_NE(b->isChecked(), before);
        if (k.flag)
            EXPECT_EQ(program->get(k.flag), b->isChecked());
        else
            EXPECT_EQ(program->get(&Options::nice_look), !b->isChecked());
    }
    control<QSlider>(&w, "tb_show_delay")->setValue(23);
    EXPECT_EQ(program->get(&Options::s_delay), 23);
}

TEST_F(OptionsWindowTest, ThumbnailSizeDialogShowsWhileTheWindowIsHidden)
{
    Toptions_frm &w = open();
    w.show();
    // Stays empty if the dialog is never asked for, so a missing call is not mistaken for a window
    // that was visible.
    std::optional<bool> hidden_meanwhile;
    host.on_thumb_dialog = [&] { hidden_meanwhile = w.isHidden(); };
    control<QToolButton>(&w, "image_btn")->click();
    control<QPushButton>(&w, "set_thumb_size_btn")->click();
    EXPECT_EQ(host.thumb_dialogs, 1);
    EXPECT_EQ(hidden_meanwhile, std::optional<bool>(true));
    // The window must come back by itself after the dialog, without a new show() from the test.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(host.closes, 0) << "hiding is not closing";
}

TEST_F(OptionsWindowTest, LockPageControls)
{
    Toptions_frm &w = open();
    // With the lock on, the page starts with the entry group hidden and the change button offered,
    // the state the next click has to reverse.
    program->set(&MainSettings::app_lock, true);
    w.show_settings();
    control<QToolButton>(&w, "AppLock_btn")->click();
    control<QPushButton>(&w, "enable_pass_change_btn")->click();
    EXPECT_FALSE(control<QGroupBox>(&w, "gb_passwords")->isHidden());
    EXPECT_TRUE(control<QPushButton>(&w, "enable_pass_change_btn")->isHidden());

    EXPECT_EQ(control<QLineEdit>(&w, "ed1")->maxLength(), 16);
    EXPECT_EQ(control<QLineEdit>(&w, "ed2")->maxLength(), 16);
    control<QCheckBox>(&w, "visible_entry")->click();
    EXPECT_EQ(control<QLineEdit>(&w, "ed1")->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(control<QLineEdit>(&w, "ed2")->echoMode(), QLineEdit::Normal);
    // A password typed in plain sight needs no second entry, so the retype field and its label go
    // away and return with the hidden entry.
    EXPECT_TRUE(control<QLineEdit>(&w, "ed2")->isHidden());
    EXPECT_TRUE(control<QLabel>(&w, "retype_pass_lbl")->isHidden());
    control<QCheckBox>(&w, "visible_entry")->click();
    EXPECT_EQ(control<QLineEdit>(&w, "ed1")->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(control<QLineEdit>(&w, "ed2")->isHidden());
    EXPECT_FALSE(control<QLabel>(&w, "retype_pass_lbl")->isHidden());

    control<QPushButton>(&w, "set_new_password")->click();
    // The button only passes the request on; checking and storing the password is up to the link.
    EXPECT_EQ(lock.set_calls, 1);
}

TEST_F(OptionsWindowTest, StoreFailuresAreReported)
{
    platform::ScriptedPrompter prompts;
    // A damaged value: the window opens with what could be read.
    {
        open();
        program->set_options(changed_options());
    }
    // Ending the window stores the changed options, giving the damaged value below a complete key
    // around it.
    window.reset();
    {
        Registry reg;
        ASSERT_TRUE(reg.open_key(kOptions, false));
        // Puts text where the window reads a yes or no value, so reading the options fails partway
        // through.
        reg.write_string("del_after_dec", "no");
    }
    Registry::reset_cache();
    Toptions_frm &w = open();
    ASSERT_EQ(prompts.box_texts().size(), 1);
    EXPECT_TRUE(prompts.box_texts()[0].startsWith("The options could not be read.\r"));
    // The two boxes show how far the reading got: the first has its stored value, false, while the
    // damaged one keeps its default, true.
    EXPECT_FALSE(control<QCheckBox>(&w, "cb_delete_original_file_after_encryption")->isChecked()) << "read before";
    EXPECT_TRUE(control<QCheckBox>(&w, "cb_delete_encypted_file_after_decyption")->isChecked()) << "not read";

    // A store that cannot be written: the end of the run says so.
    prompts.clear();
    QString folder = env.config_dir();
    // Takes off the trailing separator, since the same path is used below as the name of a file.
    folder.chop(1);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    {
        // A plain file in the folder's place means that the folder cannot be made again, and so
        // the options cannot be saved.
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // Called directly, the function returns the failure and shows nothing. The destruction below
    // tries again, and only then does the message appear.
    EXPECT_EQ(w.FormDestroy().code, engine::Outcome::Code::Failed);
    EXPECT_TRUE(prompts.box_texts().isEmpty()) << "the window shows it as it goes";
    window.reset();
    ASSERT_EQ(prompts.box_texts().size(), 1);
    EXPECT_TRUE(prompts.box_texts()[0].startsWith("The options could not be saved.\r"));
    // Gives the environment its folder back, so that the cleanup after the test finds what it
    // expects.
    QFile::remove(folder);
    QDir().mkpath(folder);
}

// The main window may be destroyed before the options window. The options
// window then leaves it alone: no call reaches the destroyed window, neither
// at its close nor when it writes its key on the way out.
TEST_F(OptionsWindowTest, OutlivingTheMainWindowNeverCallsIt)
{
    // Static because the member functions of a local class cannot use the ordinary local variables
    // around it.
    static int calls = 0;
    struct WindowHost : QObject, settings::OptionsHost {
        // The comma counts the call first and then returns the value, which keeps a const getter
        // to a single statement.
        QRect main_window_bounds() const override { return ++calls, QRect(5, 5, 700, 600); }
        void show_captions(bool) override { ++calls; }
        void set_serious_look(bool) override { ++calls; }
        void toggle_live_help() override { ++calls; }
        QCursor cursor(int) const override { return ++calls, QCursor(); }
        QFont browser_font() const override { return ++calls, QFont(); }
        void set_browser_font(const QFont &) override { ++calls; }
        QColor list_colour() const override { return ++calls, QColor(); }
        void show_thumb_size_dialog() override { ++calls; }
        void options_closed() override { ++calls; }
    };
    // The storage outlives the object, so a stray call is counted (or ends
    // the test) instead of reading freed memory.
    std::optional<WindowHost> main_window;
    main_window.emplace();
    // Kept outside the fixture's window so that the test decides when each of the two objects
    // ends.
    auto options = std::make_unique<Toptions_frm>(*program, &*main_window);
    options->set_app_lock_link(&lock);
    options->show();
    EXPECT_GT(calls, 0) << "the live main window is used";
    main_window.reset();
    // Cleared after the host has ended, so only calls made by the close and the destruction below
    // are counted.
    calls = 0;
    options->close();
    // The destruction writes the options key, the last moment at which the window could still turn
    // to its host.
    options.reset();
    EXPECT_EQ(calls, 0);
}

}  // namespace
