/*
 * Builds the main window, the workers and the commands, connects them, and takes them down in
 * reverse order. After that it mostly routes: window messages go to the workers or the compressing
 * window, commands to the command object or the window, and changed settings to the browser, the
 * pictures and the window. Stop messages raise a flag in the run state, which the workers and the
 * commands are also given. The picture object may be absent, so several paths test pictures_ or
 * use no_pictures_ in its place.
 */
#include "app/program.h"
#include "app/configuration_rules.h"

#include "app/command_services.h"
#include "app/configuration.h"
#include "app/help_commands.h"
#include "app/main_commands.h"
#include "app/main_pictures.h"
#include "app/main_window.h"
#include "app/run_state.h"
#include "app/workers.h"
#include "archive/compressor_frame.h"
#include "links/picture_link.h"
#include "links/selected_files.h"
#include "links/viewer_link.h"
#include "platform/prompter.h"
#include "help/bubble_form.h"
#include "looks/image_list.h"
#include "dialogs/compressing_wait_form.h"
#include "dialogs/message_form.h"
#include "options/option_form.h"
#include "settings/show_boxes.h"
#include "viewers/viewer_options.h"

#include <QApplication>

namespace app {

Program::Program(const CommandLine &command_line, settings::ProgramSettings &settings, platform::Prompter &prompter,
                 settings::RunWindows &windows, const utilities::ProgramPaths &paths, const BrowserMaker &make_browser,
                 links::ViewerLink *viewers, platform::OutputFileOps *outputs)
    : command_line_(command_line),
      prompter_(prompter),
      windows_(windows),
      viewers_(viewers ? *viewers : no_viewers_),
      outputs_(outputs),
      selected_files_(std::make_unique<links::SelectedFiles>(prompter)),
      state_(std::make_unique<RunState>()),
      configuration_(std::make_unique<Configuration>(settings, prompter, paths))
{
    // Every window of the run shows the program's icon.
    QApplication::setWindowIcon(settings::program_icon());
    // The window comes first because the workers and commands are given it, and the commands last
    // because they also take the workers. The window gets *this while workers_ and commands_ are
    // still empty, so its constructor must not call back into methods that use them.
    window_ = std::make_unique<Tcrypt_frm>(*this, configuration_->settings(), windows_, prompter_);
    workers_ = std::make_unique<Workers>(*window_, *state_, *configuration_, windows_, prompter_, outputs_);
    // Looks at pictures_ on each call, not when the lambda is made, so it also serves a picture
    // object that is set or removed later.
    auto stop_thumbnails = [this] {
        if (pictures_)
            pictures_->stop_folder_run();
    };
    commands_ = std::make_unique<MainCommands>(*window_, *configuration_, *state_, *workers_, windows_,
                                               *selected_files_, viewers_, prompter_, stop_thumbnails,
                                               [this] { start_help(); }, outputs_);
    // The maker sees a Program whose commands exist but which has no message handle yet and has
    // not run FormCreate. With an empty maker the window keeps the browser it has.
    if (make_browser)
        window_->set_browser(make_browser(*this));
    register_messages();
    // The window is the connection's context, so the connection ends with it and follow_settings
    // is not called for a window that is gone. Connecting before FormCreate lets changes announced
    // there be followed too.
    QObject::connect(&configuration_->settings(), &settings::ProgramSettings::changed, window_.get(),
                     [this](const settings::SettingsChanges &what) { follow_settings(what); });
    FormCreate();
}

Program::~Program()
{
    // FormDestroy runs, and its boxes are shown, while the window, workers and commands still
    // exist.
    settings::show_boxes(prompter_, FormDestroy().boxes);
    // The commands refer to the workers and both refer to the window, so users go before what they
    // use. The explicit resets keep this order however the members are declared.
    pictures_.reset();
    commands_.reset();
    workers_.reset();
    window_.reset();
}

BrowserLink &Program::browser()
{
    return window_->browser();
}

void Program::register_messages()
{
    platform::MessageHandlers h;
    h.on_message = [this](unsigned msg, quintptr, qintptr) { return on_message(msg); };
    h.on_copydata = [this](quintptr, const platform::CopyData &data) { workers_->WMCopyData(data.text()); };
    // The commands, the workers and the compressor frame all get this one handle, so messages sent
    // to it arrive at the handlers above.
    handle_ = platform::register_window(window_.get(), h);
    platform::set_window_class(handle_, QStringLiteral("TCrypt_frm"));
    commands_->set_handle(handle_);
    workers_->set_handle(handle_);
    // findChild gives null when the window holds no such frame; the frame's setup is then skipped.
    if (auto *frame = window_->findChild<Tcompressor_frame *>()) {
        frame->set_main_window(handle_);
        frame->set_outputs(outputs_);
    }
}

qintptr Program::on_message(unsigned msg)
{
    // The return value is 0 for each message, also for one that nobody handles, so a sender learns
    // nothing from it.
    switch (msg) {
    case platform::WM_ENCRYPTION_DONE:
        workers_->WMEncryptionDone();
        break;
    case platform::WM_ENCRYPTION_FAILED:
        workers_->WMEncryptionFailed();
        break;
    case platform::WM_ENCRYPT_THREAD_FAILED:
        workers_->WMEncryptThreadFailed();
        break;
    case platform::WM_DECRYPTION_DONE:
        workers_->WMDecryptionDone();
        break;
    case platform::WM_DECRYPTION_FAILED:
        workers_->WMBusyOff();
        break;
    case platform::WM_DECRYPT_THREAD_FAILED:
        workers_->WMDecryptThreadFailed();
        break;
    case platform::WM_STOP_REQUESTED:
        WMStopRequested();
        break;
    case platform::WM_STOP_ALL:
        WMStopAll();
        break;
    case platform::WM_STOP_THUMBNAILS:
        WMStopThumbnails();
        break;
    case platform::WM_PAUSE_THUMBNAILS:
    case platform::WM_RESUME_THUMBNAILS:
        // One assignment serves both messages: paused becomes true for the pause message and false
        // for the resume message. Without a picture object both are dropped.
        if (pictures_)
            pictures_->runs().paused = msg == platform::WM_PAUSE_THUMBNAILS;
        break;
    default:
        // Messages without a case of their own go to the compressing window's handler, so a new
        // message for Program needs a case above.
        handle_compress_message(windows_.compressing, msg);
        break;
    }
    return 0;
}

void Program::WMStopRequested()
{
    // This only raises the flag; running work ends when it looks at it. The selection is kept,
    // unlike in WMStopAll.
    state_->set_stop_requested(true);
    window_->wait_onoff(false, 5);
}

void Program::WMStopAll()
{
    state_->set_stop_requested(true);
    window_->wait_onoff(false, 5);
    // Beyond the stop flag, this marks the work as over and turns the browser on again at once,
    // without waiting for running work to notice the flag. The selected files and the marks in the
    // browser are cleared together so that the two agree.
    selected_files_->set_work_in_progress(false);
    browser().shelly_onoff(true);
    selected_files_->clear();
    browser().deselect_all();
}

void Program::WMStopThumbnails()
{
    pictures_->stop_folder_run();
    prompter_.show_message(QStringLiteral("Message to stop thumbing was received."));
}

// ---- What the main window hands on ------------------------------------------

void Program::run_command(Command command)
{
    MainCommands &c = *commands_;
    switch (command) {
    case Command::Encrypt:
        c.tbn_encrypt_selectedClick();
        break;
    case Command::Decrypt:
        c.tbn_decrClick();
        break;
    case Command::DecryptToMemory:
        c.tbn_decr_to_memClick();
        break;
    case Command::CompatibilityDecryption:
        c.CompatibilityDecryption1Click();
        break;
    case Command::Decompress:
        c.decompress_btnClick();
        break;
    case Command::Compress:
        c.compress_btnClick();
        break;
    case Command::CreateSfx:
        c.Selfextractingfile1Click();
        break;
    case Command::CreateSfxAndEmail:
        c.CreateSFXandEmailit1Click();
        break;
    case Command::Wipe:
        c.WipeFile1Click();
        break;
    case Command::CopyFiles:
        c.copy_many();
        break;
    case Command::MoveFiles:
        c.move_many();
        break;
    case Command::DirectoryInformation:
        // The folder is read when the command runs, so it is the one current at that moment.
        c.get_dir_information(configuration_->dir());
        break;
    case Command::DriveInformation:
        c.Driveinformation1Click();
        break;
    case Command::MakeDirectory:
        c.MakeDirectory1Click();
        break;
    case Command::RemoveDirectory:
        c.remove_this_dir(configuration_->dir());
        break;
    case Command::Options:
        tbn_show_optionsClick();
        break;
    case Command::ShowTempDir:
        prompter_.information(QStringLiteral("The temporary directory used is:\r") +
                                         configuration_->temp_dir());
        break;
    default:
        // The frame's own commands.
        window_->run_command(command);
        break;
    }
}

void Program::WMDropFiles(const QStringList &names)
{
    commands_->WMDropFiles(names);
}

void Program::button_drop(DropButton which)
{
    commands_->button_drop(which);
}

void Program::m3DblClick()
{
    commands_->status().m3DblClick();
}

bool Program::serious_look() const
{
    return configuration_->serious_look();
}

void Program::folder_changed(const QString &folder)
{
    // Stored before the early return below, so the directory commands know the new folder even
    // when pictures are not loaded automatically.
    configuration_->set_dir(folder);
    // A run for the folder just left is stopped whether or not a new one follows. During startup
    // none follows, as the last test asks for startup_done().
    if (pictures_)
        pictures_->stop_folder_run();
    if (!configuration_->options().auto_load_images)
        return;
    // No pause before the new run: a running folder run is below us on the
    // stack and sees the stop (and the new folder) only after we return,
    // however long we wait here.
    if (state_->startup_done() && pictures_)
        pictures_->thumb_the_dir(folder);
}

// ---- What the options window asks -----------------------------------------

QRect Program::main_window_bounds() const
{
    return window_->geometry();
}

void Program::show_captions(bool on)
{
    window_->show_captions(on);
}

void Program::set_serious_look(bool serious)
{
    // The new look is stored before the repaint, so that painting code asking serious_look() gets
    // the new answer.
    configuration_->set_serious_look(serious);
    window_->repaint_toolbar();
}

QWidget *Program::main_window() const
{
    return window_.get();
}

bool Program::live_help_on() const
{
    return window_->live_help().on();
}

void Program::toggle_live_help()
{
    window_->live_help().start_stop_live_help();
}

QCursor Program::cursor(int number) const
{
    return window_->cursor(number);
}

engine::StatusSink Program::status_memo() const
{
    return main_memo(*window_);
}

QCursor Program::cursor(int number, Qt::CursorShape) const
{
    // The shape is left unused; the number alone picks the cursor, as in the overload without a
    // shape.
    return cursor(number);
}

QFont Program::browser_font() const
{
    return window_->browser().list_font();
}

void Program::set_browser_font(const QFont &font)
{
    window_->browser().set_list_font(font);
}

QColor Program::list_colour() const
{
    // One copy of the settings supplies all three parts. QColor takes parts from 0 to 255; one
    // outside, such as 256, makes the colour invalid.
    const settings::MainSettings v = configuration_->settings().main();
    return QColor(v.stv_red, v.stv_green, v.stv_blue);
}

links::PictureLink &Program::picture_windows()
{
    // Callers need no null test, because no_pictures_ answers when there is no picture object. The
    // methods here fetch the reference anew for each use, since it may lead elsewhere once
    // pictures_ changes.
    return pictures_ ? pictures_->pictures() : no_pictures_;
}

void Program::looks_changed()
{
    picture_windows().refresh_looks();
}

void Program::captions_shown(bool on)
{
    picture_windows().show_toolbar_captions(on);
}

void Program::start_help()
{
    // The app:: prefix is needed: within the class the bare name finds this member, which takes no
    // arguments, and hides the free function.
    app::start_help(prompter_, help_, configuration_->program().dir);
}

void Program::help_contents()
{
    app::help_contents(prompter_, help_, configuration_->program().dir);
}

void Program::show_thumb_size_dialog()
{
    picture_windows().show_thumb_size_dialog();
}

void Program::options_closed()
{
    // What the window changed is announced by the settings (follow_settings).
    window_->update();
}

void Program::follow_settings(const settings::SettingsChanges &what)
{
    // what tells only which settings changed; the new values are read from here. Several blocks
    // can run for one announcement.
    const settings::ProgramSettings &settings = configuration_->settings();
    // With automatic loading on, a folder change can start a thumbnail run (see folder_changed),
    // so changes in the tree get a delay of 800 ms; otherwise it is 0.
    if (what.has(&settings::Options::auto_load_images))
        browser().set_tree_change_delay(settings.get(&settings::Options::auto_load_images) ? 800 : 0);
    if (what.has(&settings::Options::s_delay))
        picture_windows().set_slide_show_delay(viewers::option_slide_delay(settings));
    if (what.has(&settings::MainSettings::sh))
        browser().shelly_show_hidden(settings.get(&settings::MainSettings::sh));
    // A change in one part is enough, and the colour is then built from all three. When
    // stored_list_colour gives no value, the browser keeps the colour it has.
    if (what.has(&settings::MainSettings::stv_red) || what.has(&settings::MainSettings::stv_green) ||
        what.has(&settings::MainSettings::stv_blue))
        if (const auto colour = stored_list_colour(settings.get(&settings::MainSettings::stv_red),
                                                   settings.get(&settings::MainSettings::stv_green),
                                                   settings.get(&settings::MainSettings::stv_blue)))
            browser().set_color(*colour);
    // The option and the serious look are opposites: nice_look true stores serious false. The
    // configuration is changed first so that the refreshes after it draw the new look.
    if (what.has(&settings::Options::nice_look)) {
        configuration_->set_serious_look(!settings.get(&settings::Options::nice_look));
        picture_windows().refresh_looks();
        window_->repaint_toolbar();
        window_->update();
    }
}

void Program::tbn_show_optionsClick()
{
    // The marks in the browser go even when there is no options window, as this comes before that
    // test.
    browser().deselect_all();
    Toptions_frm *options = windows_.options;
    if (!options)
        return;
    if (windows_.bubble)
        windows_.bubble->close();
    settings::ProgramSettings &settings = configuration_->settings();
    // What the window shows goes to the settings the options window edits.
    const settings::MainSettings before = configuration_->current_settings(*window_);
    // Must come before show_settings, or the options window would start from older values than the
    // main window shows.
    settings.set_main(before);
    options->show_settings();
    // exec returns only once the options window is closed, so the list is read again after the
    // user has finished.
    options->exec();
    // What the window changed was announced at its close (follow_settings);
    // the list is read again for the file types it may have associated.
    browser().sh_lv_refresh();
}

}  // namespace app
