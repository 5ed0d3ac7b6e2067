/*
 * Carries the settings between their store and the main window, and sets up the temporary folder.
 * At start ReadConfiguration loads the values, sets the menus, asks the lock's question and only
 * then applies colours, font, position and size; false tells the caller to end. At exit
 * WriteConfiguration collects the window's state through current_settings and saves it, unless a
 * failed read has turned saving off. get_temp_dir has to run before sweep_temp_dir, which does
 * nothing while the folder's path is empty.
 */
#include "app/configuration.h"

#include "app/configuration_rules.h"
#include "app/floating_icon.h"
#include "app/lock_check.h"
#include "app/main_window.h"
#include "archive/mail_sender.h"
#include "engine/delete_dir_unit.h"
#include "links/program_flags.h"
#include "platform/prompter.h"
#include "settings/show_boxes.h"
#include "settings/super_password_functions.h"
#include "settings/wipe_run.h"
#include "utilities/globals.h"
#include "utilities/some_utility_functions.h"

#include <QAction>
#include <QFile>
#include <QWidget>

namespace app {

void Configuration::set_all_at_once(bool encryption, bool on)
{
    settings_.set(encryption ? &settings::Options::all_threads_enc : &settings::Options::all_threads_dec, on);
}

void Configuration::get_temp_dir(QString &Dir)
{
    // The path is kept here and in the global temp_dir, and both are set before the probe below
    // asks for a file name.
    temp_dir_ = program_temp_dir_path();
    ::temp_dir = temp_dir_;
    Dir = temp_dir_;
    bool ok = make_program_temp_dir().ok();  // the box below says what failed
    if (ok) {
        // An existing folder may still refuse new files, so a temporary file is requested and
        // removed again; an exception counts as a failure like a folder that could not be made.
        try {
            const QString probe = get_temp_file_name();
            QFile::remove(probe);  // an empty probe holds nothing to wipe
        } catch (const std::exception &) {
            ok = false;
        }
    }
    if (!ok) {
        platform::prompter().error(QStringLiteral("Could not create file in the temporary directory:\r") + temp_dir_ +
                                   QStringLiteral("\rProgram cannot start if temporary directory is not possible to be written to.\rApplication will now exit"));
        // The caller must compare Dir with this word, since temp_dir_ still holds the path that
        // failed.
        Dir = QStringLiteral("error");
    }
}

void Configuration::sweep_temp_dir(const engine::StatusSink &memo)
{
    // With an empty path the mask below would have no folder in front and would match names
    // relative to the current directory.
    if (temp_dir_.isEmpty())
        return;
    const engine::Outcome swept = wipe_dir_files(temp_dir_ + QStringLiteral("~@~*.*"), settings::interactive_wipe(settings_, memo));
    settings::show_boxes(platform::prompter(), swept.boxes);
}

namespace {

// The lock's question at start; false when the program must end.
bool lock_passed(QWidget *owner)
{
    switch (run_start_lock_check(owner)) {
    case LockCheckResult::Passed:
        return true;
    case LockCheckResult::MissingFile:
        platform::prompter().error(QStringLiteral(
            "\rAlthough the application settings indicate that the application is locked,\rThe corresponding password file could not be found.\r\rMorvane application will now exit.\r"));
        return false;
    case LockCheckResult::WrongPassword:
        platform::prompter().warning(QStringLiteral(
            "\rThe application lock password you entered is Not correct.\r\rThe application will now exit.\r"));
        return false;
    }
    // A result without a case of its own counts as not passed.
    return false;
}

void apply_to_browser(BrowserLink &browser, const settings::MainSettings &s)
{
    // Without a usable stored colour the list keeps the one it has.
    if (const auto colour = stored_list_colour(s.stv_red, s.stv_green, s.stv_blue))
        browser.set_color(*colour);
    QFont font = browser.list_font();
    font.setFamily(s.s_fnt.isEmpty() ? QStringLiteral("Verdana") : s.s_fnt);
    // A stored size of 0 or less becomes 8, because QFont does not accept such point sizes.
    font.setPointSize(s.s_fnt_sz > 0 ? s.s_fnt_sz : 8);
    apply_stored_font_style(font, s.s_fnt_st);
    browser.set_list_font(font);
    browser.set_font_colour(QColor(s.shlv_font_r, s.shlv_font_g, s.shlv_font_b));
    browser.shelly_show_hidden(s.sh);
}

}  // namespace

bool Configuration::ReadConfiguration(Tcrypt_frm &window, bool command_line)
{
    const engine::Outcome read = settings_.read_main();
    if (!read.ok()) {
        settings::show_boxes(platform::prompter(), read.boxes);
        settings::show_boxes(platform::prompter(), settings_.recover_main(lock_file_exists()).boxes);
        // The defaults just written are what the next start reads.
        settings_.set_save_on_exit(false);
        // Ends the start even after a recovery; with saving off, WriteConfiguration will not
        // overwrite what was just written.
        return false;
    }

    const settings::MainSettings s = settings_.main();
    QString dir = s.dir;
    // "/home/a" becomes "/home/a/", while an empty value stays empty, since adding a slash would
    // turn it into the root folder.
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    set_dir(dir);

    BrowserLink &browser = window.browser();
    window.view_menus().change_shelly_view(s.view_type);
    window.menu_action("ShowSelectedFiles1")->setChecked(s.show_selected);
    window.menu_action("Showimagepreview1")->setChecked(s.show_preview);
    window.menu_action("Showtoolbar1")->setChecked(s.show_tb1);
    window.view_menus().apply_sort(s.sort_type);

    // The mail items are offered when the desktop has a mail program.
    links::outlook_available = archive::has_default_mail_program() == 1;
    window.menu_action("CreateSFXandEmailit1")->setEnabled(links::outlook_available);

    // A refusal returns before the browser's look, the window's position or the folder is applied.
    if (s.app_lock && !lock_passed(&window))
        return false;

    apply_to_browser(browser, s);

    window.move(s.pos_left, s.pos_top);
    window.resize(window.width(), s.pos_height);
    // dock_now() is called only when docking is stored as on; if it fails, the panel is hidden as
    // if docking were off. Both branches set the stored width last, after the panel has changed.
    if (s.docked_panels && window.docking().dock_now()) {
        window.resize(s.pos_width, window.height());
    } else {
        window.hide_show_right_panel(false);
        window.resize(s.pos_width, window.height());
    }

    if (s.is_iconed && !command_line)
        window.kripseme(false, window.x(), window.y());

    // A start with parameters does not go to the stored folder. A folder that cannot be reached
    // brings only a warning, and the start still succeeds.
    if (!command_line && !browser.goto_path(dir))
        platform::prompter().warning(QStringLiteral("Could not go to the directory specified.\rDirectory: [") + dir +
                                     QStringLiteral("]\rCould not be found."));
    window.update();
    return true;
}

engine::Outcome Configuration::WriteConfiguration(Tcrypt_frm &window)
{
    engine::Outcome outcome;
    if (!settings_.save_on_exit())
        return outcome;
    // save_main() takes no values, so the window's state must be put into the settings first.
    settings_.set_main(current_settings(window));
    for (const engine::Box &box : settings_.save_main().boxes)
        outcome.fail(settings_not_saved_text(box.text));
    return outcome;
}

QString settings_not_saved_text(const QString &why)
{
    return QStringLiteral("The settings could not be saved.\r") + why;
}

settings::MainSettings Configuration::current_settings(Tcrypt_frm &window) const
{
    // Starting from the stored values preserves what is not read back below, such as the lock
    // flag, the sort type and the folder.
    settings::MainSettings s = settings_.main();
    BrowserLink &browser = window.browser();
    // The same measures move() and resize() take at start.
    // In the icon mode the icon's place is the one the next start uses.
    const QPoint at = window.is_iconed() && window.floating_icon() ? window.floating_icon()->pos() : window.pos();
    s.pos_left = at.x();
    s.pos_top = at.y();
    s.pos_width = window.width();
    s.pos_height = window.height();
    s.view_type = browser.get_view_style();
    s.is_iconed = window.is_iconed();
    s.show_preview = window.menu_action("Showimagepreview1")->isChecked();
    s.show_selected = window.menu_action("ShowSelectedFiles1")->isChecked();
    s.show_tb1 = window.menu_action("Showtoolbar1")->isChecked();
    const QFont f = browser.list_font();
    s.s_fnt = f.family();
    // pointSize() is -1 for a font sized in pixels; 8 is stored then, the same fallback
    // apply_to_browser uses.
    s.s_fnt_sz = f.pointSize() > 0 ? f.pointSize() : 8;
    s.s_fnt_st = font_style_code(f);
    const QColor fc = browser.font_colour();
    s.shlv_font_r = fc.red();
    s.shlv_font_g = fc.green();
    s.shlv_font_b = fc.blue();
    return s;
}

}  // namespace app
