// The program's start (FormCreate with the reset switches and the lock),
// its command line, and its close (FormClose, FormDestroy).

#include "app/configuration.h"
#include "app/floating_icon.h"
#include "app/lock_check.h"
#include "app/main_commands.h"
#include "app/main_pictures.h"
#include "app/main_window.h"
#include "app/program.h"
#include "app/run_state.h"
#include "app/workers.h"
#include "links/selected_files.h"
#include "links/viewer_link.h"
#include "platform/prompter.h"
#include "platform/registry.h"
#include "help/bubble_form.h"
#include "dialogs/list_of_selected_form.h"
#include "dialogs/log_form.h"
#include "settings/my_registry.h"
#include "settings/shell_integration.h"
#include "settings/show_boxes.h"
#include "dialogs/splash.h"
#include "settings/super_password_functions.h"
#include "dialogs/tips_frm.h"
#include "dialogs/which_threads_form.h"

#include <QCoreApplication>

namespace app {

namespace {

bool stored_app_lock()
{
    try {
        platform::Registry reg(platform::RegistryRoot::LocalMachine);
        if (!reg.open_key(QStringLiteral("software\\Morvane"), false))
            return false;
        return reg.read_bool(QStringLiteral("app_lock"));
    } catch (const platform::RegistryError &) {
        return false;
    }
}

}  // namespace

bool Program::treat_reset_switches()
{
    const bool reset_del = command_line_.reset_del();
    bool allowed = true;
    // The lock never locks its owner out: without a readable lock file
    // /clr switches it off (whoever can remove that file can edit the
    // settings as well).
    const bool lock_on = stored_app_lock();
    const bool no_lock_file = lock_on && !reset_del && !lock_file_exists();
    const bool bad_lock_file = lock_on && !reset_del && !no_lock_file && !lock_file_readable();
    if (no_lock_file || bad_lock_file) {
        prompter_.warning(
            QStringLiteral("\rAlthough the application settings indicate that the application is locked,\rThe corresponding password file could not be ")
            + (no_lock_file ? QStringLiteral("found") : QStringLiteral("read"))
            + QStringLiteral(".\r\rThe application lock will now be switched off.\r"));
    } else if (lock_on) {
        switch (run_start_lock_check(prompter_, window_.get())) {
        case LockCheckResult::Passed:
            break;
        case LockCheckResult::MissingFile:
            prompter_.error(QStringLiteral(
                "\rAlthough the application settings indicate that the application is locked,\rThe corresponding password file could not be found.\r\rMorvane application will now exit.\r"));
            allowed = false;
            break;
        case LockCheckResult::WrongPassword:
            prompter_.warning(QStringLiteral(
                "\rThe application lock password you entered is Not correct.\r\rThe application will now exit.\r"));
            allowed = false;
            break;
        }
    }
    if (!allowed) {
        // Nothing is reset and nothing is written back.
        configuration_->settings().set_save_on_exit(false);
        request_terminate();
        return false;
    }
    if (reset_del) {
        prompter_.show_message(QStringLiteral("Going to reset the registry of Morvane."));
        settings::show_boxes(prompter_, delete_registry_key(outputs_).boxes);
        if (settings::ShellIntegration *s = configuration_->settings().shell_integration())
            s->disassociate_extensions(false);
        configuration_->settings().set_save_on_exit(false);
        done_switch_ = true;
    } else {
        const engine::Outcome cleared = clear_app_lock(outputs_);
        if (cleared.ok())
            done_switch_ = true;
        else
            settings::show_boxes(prompter_, cleared.boxes);
    }
    request_terminate();
    return true;
}

void Program::FormCreate()
{
    configuration_->settings().set_save_on_exit(true);
    state_->set_decrypting_to_memory(false);
    pictures_ = std::make_unique<MainPictures>(*window_, prompter_, handle_, *commands_, *configuration_, *state_,
                                               outputs_);

    // The reset switches, only as the one parameter; both check the lock first.
    const bool reset_del = command_line_.reset_del();
    if ((reset_del || command_line_.reset_clr()) && !treat_reset_switches())
        return;

    configuration_->set_serious_look(true);
    state_->stop_thumbs() = false;
    pictures_->runs().paused = false;
    // The web viewer can show pages in this run (see the viewers' link).
    state_->set_web_viewer_available(viewers_.available().web);

    QString d;
    configuration_->get_temp_dir(d);
    if (d == QLatin1String("error"))
        request_terminate();

    if (!command_line_.has_parameters())
        show_splash();
    window_->load_resources();
    window_->set_cursor_to_all_controls(5);
    window_->clear_m3();

    if (reset_del)
        return;
    // The options key is read by the options window when it is made, once
    // the main window stands where the settings put it: a first run places
    // that window from there and keeps the window's own first-run states.
    // Until then the options are the defaults.
    configuration_->settings().set_options(settings::Options());
    if (!configuration_->ReadConfiguration(*window_, command_line_.has_parameters())) {
        request_terminate();
        close_splash();
        return;
    }
    browser().set_preview_height(window_->findChild<QWidget *>(QStringLiteral("Left_panel"))->height() / 3);
    window_->setWindowTitle(QStringLiteral("Morvane"));
    close_splash();
    window_->view_menus().update_column_captions();
    if (configuration_->main(&settings::MainSettings::showTips) && !command_line_.has_parameters() && !window_->is_iconed()) {
        auto *tips = new Ttip_frm(window_.get());
        tips->show();
    }
}

void Program::show_splash()
{
    splash_ = new Tsplash_frm(nullptr);
    splash_->setAttribute(Qt::WA_DeleteOnClose);
    splash_->show();
    // Reason: the start runs before the application's message loop; the
    // splash paints here, before the long reads of the start. No handler is
    // running, so this nests nothing.
    QCoreApplication::processEvents();
}

void Program::close_splash()
{
    if (!splash_)
        return;
    splash_->wait_for_timer();
    if (splash_)
        splash_->close();
}

// ---- The command line -------------------------------------------------------

bool Program::treat_command_line()
{
    const StartRequest r = command_line_.request();
    using Run = StartRequest::Run;
    switch (r.kind) {
    case StartRequest::Kind::Nothing:
        break;
    case StartRequest::Kind::Several:
        for (const auto &item : r.items) {
            if (item.folder)
                commands_->selection().get_all_files_of_dir_and_put_in_lb1(item.path, false);
            else
                selected_files_->put(item.path);
        }
        if (r.show_window) {
            window_->show();
            browser().show_file_info_panel();
            browser().dock_list();
            if (windows_.selected)
                windows_.selected->show();
            configuration_->set_dir(r.folder);
            browser().goto_path(r.folder);
        }
        if (r.run == Run::Encrypt || r.run == Run::Decrypt)
            state_->command_line_results().expect(selected_files_->count());
        if (r.run == Run::Encrypt)
            commands_->tbn_encrypt_selectedClick();
        else if (r.run == Run::Decrypt)
            commands_->tbn_decrClick();
        break;
    case StartRequest::Kind::SingleFile:
        try {
            treat_single_file(r);
        } catch (...) {
            prompter_.error(QStringLiteral("Error reading the input parameter: [") + r.file +
                                       QStringLiteral("]\r\rThe Morvane application will now exit."));
            request_terminate();
            return false;
        }
        break;
    }
    return true;
}

bool Program::command_line_files_done() const
{
    return state_->command_line_results().all_done();
}

void Program::treat_single_file(const StartRequest &r)
{
    using Run = StartRequest::Run;
    configuration_->set_dir(r.folder);
    browser().goto_path(r.folder);
    window_->show();
    selected_files_->put(r.file);
    switch (r.run) {
    case Run::OldFormatNotice:
        prompter_.information(
            QStringLiteral("This type of file must be decrypted using compatibility mode decryption."));
        break;
    case Run::Decrypt:
        state_->command_line_results().expect(1);
        commands_->tbn_decrClick();
        break;
    case Run::OpenArchive:
        commands_->decompress_btnClick();
        break;
    case Run::Encrypt:
        state_->command_line_results().expect(1);
        commands_->tbn_encrypt_selectedClick();
        break;
    case Run::None:
        break;
    }
}

// ---- Closing ------------------------------------------------------------------

bool Program::FormClose()
{
    // The close that waited for the workers: its steps are done.
    if (close_finished_)
        return true;
    // A close while the workers end changes nothing.
    if (close_waits_)
        return false;
    const int listed = windows_.threads ? windows_.threads->count() : 0;
    if (workers_->live_workers() > 0 || listed > 0) {
        if (windows_.threads)
            windows_.threads->show();
        if (!prompter_.confirm(QStringLiteral(
                "You have still threads in operation.\rExiting the application now could cause serious integrity problems to the files being processed.\rAre you sure you want to exit")))
            return false;
    }
    window_->hide();
    if (window_->floating_icon())
        window_->floating_icon()->hide();
    if (windows_.bubble)
        windows_.bubble->close();
    state_->set_stop_requested(true);
    state_->stop_thumbs() = true;
    selected_files_->set_work_in_progress(false);
    selected_files_->clear();
    // Hidden, not closed: a closed log brings the main window back.
    if (windows_.log)
        windows_.log->hide();
    // Workers still running keep their temporary files until they end; the
    // sweep must not wipe a file under a worker. With workers live, the
    // window stays open (hidden) until the last one has ended, then closes.
    if (workers_->live_workers() == 0) {
        configuration_->sweep_temp_dir(main_memo(*window_));
        return true;
    }
    close_waits_ = true;
    workers_->when_all_ended([this] {
        configuration_->sweep_temp_dir(main_memo(*window_));
        close_waits_ = false;
        close_finished_ = true;
        window_->close();
    });
    return false;
}

engine::Outcome Program::FormDestroy()
{
    if (destroyed_)
        return {};
    destroyed_ = true;
    engine::Outcome written = configuration_->WriteConfiguration(*window_);
    // A command that was running when the window closed may have written a
    // viewing copy after the closing sweep; the end of the run wipes it.
    if (workers_->live_workers() == 0)
        configuration_->sweep_temp_dir(main_memo(*window_));
    return written;
}

}  // namespace app
