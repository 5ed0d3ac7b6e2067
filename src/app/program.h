#pragma once

// The application object: it owns the main window and the services the
// program runs on (configuration, run state, workers, commands, pictures),
// hands each the others it needs, receives the window messages and runs the
// start (FormCreate), the command line and the close (FormClose).

#include "app/command_line.h"
#include "app/window_host.h"
#include "engine/outcome.h"
#include "links/picture_link.h"
#include "links/viewer_link.h"
#include "platform/window_messages.h"
#include "settings/options_host.h"
#include "dialogs/run_windows.h"
#include "help/help_module.h"
#include "utilities/globals.h"
#include "viewers/viewer_host.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace platform {
class OutputFileOps;
class Prompter;
}

class BrowserLink;
class Tcrypt_frm;
class Tsplash_frm;

namespace links {
class SelectedFiles;
}
namespace settings {
class ProgramSettings;
class SettingsChanges;
}

namespace app {

class Configuration;
class MainCommands;
class MainPictures;
class RunState;
class Workers;

// A QObject, so a window that keeps it as its host sees it go.
class Program : public QObject, public WindowHost, public settings::OptionsHost, public viewers::ViewerHost {
public:
    // settings: the run's settings (outliving the program). prompter: where
    // every box and question of the run goes (outliving the program). windows: the
    // run's other windows (filled in after the program is made, and
    // outliving it). paths: where the program runs from. make_browser makes
    // the browser placed into the window (a stand-in without it). viewers:
    // the windows that show a file of a kind (not owned, outliving the
    // program; none without it). outputs: the file operations of the run's
    // outputs, with the run's leftover record (not owned, outliving the
    // program; none: the real ones, which list no part). Runs FormCreate.
    using BrowserMaker = std::function<std::unique_ptr<BrowserLink>(Program &)>;
    Program(const CommandLine &command_line, settings::ProgramSettings &settings, platform::Prompter &prompter,
            settings::RunWindows &windows, const utilities::ProgramPaths &paths, const BrowserMaker &make_browser = {},
            links::ViewerLink *viewers = nullptr, platform::OutputFileOps *outputs = nullptr);
    ~Program() override;
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    Tcrypt_frm &window() { return *window_; }
    // Where the run's boxes and questions go.
    platform::Prompter &prompter() { return prompter_; }
    // The run's other windows.
    settings::RunWindows &windows() { return windows_; }
    BrowserLink &browser();
    Configuration &configuration() { return *configuration_; }
    RunState &state() { return *state_; }
    // The selected-files list the browser fills and the commands consume.
    links::SelectedFiles &selected_files() { return *selected_files_; }
    Workers &workers() { return *workers_; }
    MainCommands &commands() { return *commands_; }
    MainPictures &pictures() { return *pictures_; }
    // The viewers by kind, as the program was given them.
    links::ViewerLink &viewers() { return viewers_; }
    // The help module beside the program.
    settings::HelpLoader &help() { return help_; }
    // The main window's message handle.
    platform::WindowHandle handle() const { return handle_; }

    // The application was told to end during creation (the command line is
    // then not treated and the message loop does not run).
    bool terminate_requested() const { return terminate_requested_; }
    // The start ends because a reset switch did what it was asked: the run
    // then ends with success.
    bool ended_by_done_switch() const { return done_switch_; }
    // Treats the command line (after every window exists). false when
    // treating a parameter raised: its error box has been shown and the run
    // must end.
    bool treat_command_line();
    // Every file the command line gave to encryption or decryption was done
    // (true when it gave none): each wrote an "OK" row, and none failed.
    bool command_line_files_done() const;
    // Writes the configuration and sweeps the temporary folder (once);
    // failed with its box when the settings could not be stored.
    engine::Outcome FormDestroy();

    // The options button and menu item.
    void tbn_show_optionsClick();
    // A folder the browser went to.
    void folder_changed(const QString &folder);

    // What the main window hands on.
    void run_command(Command command) override;
    bool FormClose() override;
    void WMDropFiles(const QStringList &names) override;
    void button_drop(DropButton which) override;
    void m3DblClick() override;
    bool serious_look() const override;
    QWidget *main_window() const override;
    bool live_help_on() const override;
    QCursor cursor(int number, Qt::CursorShape fallback) const override;
    engine::StatusSink status_memo() const override;
    void looks_changed() override;
    void captions_shown(bool on) override;
    void start_help() override;
    void help_contents() override;

    // What the options window asks of the main window.
    QRect main_window_bounds() const override;
    void show_captions(bool on) override;
    void set_serious_look(bool serious) override;
    void toggle_live_help() override;
    QCursor cursor(int number) const override;
    QFont browser_font() const override;
    void set_browser_font(const QFont &font) override;
    QColor list_colour() const override;
    void show_thumb_size_dialog() override;
    void options_closed() override;

    // The messages other windows and workers send the main window.
    void WMStopRequested();
    void WMStopAll();
    void WMStopThumbnails();

private:
    // The thumbnails window and the picture viewer (stand-ins that do
    // nothing until they are made).
    links::PictureLink &picture_windows();
    // The main window, the browser and the picture windows follow the
    // settings that changed.
    void follow_settings(const settings::SettingsChanges &what);
    void FormCreate();
    // The reset switches /del and /clr; false when the start must not go on.
    bool treat_reset_switches();
    void register_messages();
    qintptr on_message(unsigned msg);
    void treat_single_file(const StartRequest &r);
    void show_splash();
    void close_splash();
    void request_terminate() { terminate_requested_ = true; }

    CommandLine command_line_;
    platform::Prompter &prompter_;
    settings::RunWindows &windows_;
    links::ViewerLink no_viewers_;
    links::PictureLink no_pictures_;
    links::ViewerLink &viewers_;
    platform::OutputFileOps *outputs_;
    std::unique_ptr<links::SelectedFiles> selected_files_;
    std::unique_ptr<RunState> state_;
    std::unique_ptr<Configuration> configuration_;
    std::unique_ptr<Tcrypt_frm> window_;
    std::unique_ptr<Workers> workers_;
    std::unique_ptr<MainCommands> commands_;
    std::unique_ptr<MainPictures> pictures_;
    // The help module beside the program, loaded when the help first opens.
    settings::HelpLoader help_;
    platform::WindowHandle handle_ = 0;
    bool terminate_requested_ = false;
    bool done_switch_ = false;
    bool destroyed_ = false;
    // The close waits for the live workers to end; then its steps are done.
    bool close_waits_ = false;
    bool close_finished_ = false;
    QPointer<Tsplash_frm> splash_;
};

}  // namespace app
