#include "app/main_block.h"

#include "app/browser_host.h"
#include "app/scripted_answers.h"
#include "app/main_pictures.h"
#include "app/main_window.h"
#include "app/configuration.h"
#include "app/font_warm_up.h"
#include "app/program.h"
#include "app/workers.h"
#include "app/run_state.h"
#include "app/standard_icons.h"
#include "platform/plain/output_file.h"
#include "platform/prompter.h"
#include "platform/registry.h"
#include "platform/single_instance.h"
#include "dialogs/FileList_form.h"
#include "settings/associations.h"
#include "dialogs/boxes_form.h"
#include "dialogs/choice_form.h"
#include "dialogs/compressing_wait_form.h"
#include "dialogs/list_of_selected_form.h"
#include "dialogs/log_form.h"
#include "looks/menu_look.h"
#include "dialogs/message_form.h"
#include "options/option_form.h"
#include "settings/options.h"
#include "settings/program_settings.h"
#include "settings/show_boxes.h"
#include "dialogs/pass_form.h"
#include "dialogs/which_threads_form.h"
#include "utilities/globals.h"
#include "viewers/file_viewers.h"
#include "viewers/pictures.h"
#include "viewers/viewer_set.h"
#include "app/archive_windows.h"
#include "app/main_commands.h"
#include "links/selected_files.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTimer>

#include <memory>

namespace app {

namespace {

const QString kTitle = QStringLiteral("Morvane");

// Owns the windows that live for the whole run: created after the main
// window in their order and destroyed in the reverse order.
struct OwnedWindows {
    std::vector<QWidget *> created;

    template <typename T, typename... Args>
    T *make(QPointer<T> &slot, Args &&...args)
    {
        T *w = new T(std::forward<Args>(args)...);
        slot = w;
        created.push_back(w);
        return w;
    }

    ~OwnedWindows()
    {
        for (auto it = created.rbegin(); it != created.rend(); ++it)
            delete *it;
    }
};

QStringList log_rows_text(const Tlog_frm *log)
{
    QStringList rows;
    if (log == nullptr)
        return rows;
    const auto &r = log->rows();
    for (int i = 0; i < r.count(); ++i)
        rows << r.row(i).text + QLatin1Char('\t') + r.row(i).status;
    return rows;
}

// The windows that live for the whole run, made after the main window and
// connected to the program.
void make_run_windows(OwnedWindows &owned, Program &program, settings::RunWindows &windows)
{
    owned.make(windows.log, program.prompter());
    owned.make(windows.password, program.prompter());
    owned.make(windows.options, program.configuration().settings(), program.prompter(), static_cast<settings::OptionsHost *>(&program),
               windows.password.data());
    owned.make(windows.progress);
    owned.make(windows.compressing);
    owned.make(windows.choice);
    owned.make(windows.file_list);
    owned.make(windows.selected, program.selected_files());
    owned.make(windows.boxes);
    owned.make(windows.threads);
    connect_windows(program, windows);
}

// The options window's key (a failure tries once more as the window goes,
// and shows its box then), then the main key.
engine::Outcome store_window_settings(Program &program, const settings::RunWindows &windows)
{
    engine::Outcome stored;
    if (windows.options && !windows.options->FormDestroy().ok())
        stored.code = engine::Outcome::Code::Failed;
    const engine::Outcome main_key = program.FormDestroy();
    if (!main_key.ok())
        stored.fail(main_key.boxes.value(0).text);
    return stored;
}

// Stores the start counter when nothing at exit wrote the settings (a write
// that failed keeps its changes pending: one box tells both). Settings that
// could not be stored are told in a box, the windows being gone, and a run
// from the command line (command_line) then ends with 1. The settings file
// is written through outputs.
int exit_status_after_settings(platform::Prompter &prompter, engine::Outcome stored, bool command_line, int result,
                               platform::OutputFileOps *outputs)
{
    if (const platform::RegistryStatus pending = platform::store_pending_changes(outputs);
        !pending.ok() && stored.ok())
        stored.fail(settings_not_saved_text(pending.message));
    if (stored.ok())
        return result;
    settings::show_boxes(prompter, stored.boxes);
    return command_line && result == 0 ? 1 : result;
}

// The test script's "thumbnail-folder-and-close": once the loop runs, the
// main window's folder is thumbnailed, and the window closes when that run
// is over.
void thumbnail_folder_then_close(Program &program, ScriptedAnswers &script)
{
    Tcrypt_frm *window = &program.window();
    program.pictures().runs().folder_run_done = [s = &script, window](int thumbnails) {
        s->note_thumbnails(thumbnails);
        QTimer::singleShot(0, window, [window] { window->close(); });
    };
    QTimer::singleShot(0, window, [p = &program] { p->pictures().thumb_the_dir(p->configuration().dir()); });
}

}  // namespace

void connect_windows(Program &program, settings::RunWindows &windows)
{
    if (windows.log)
        windows.log->set_main_window(&program.window());
    if (windows.threads)
        windows.threads->set_main_window(&program.window());
    if (windows.progress) {
        windows.progress->set_boxes(windows.boxes);
        windows.progress->set_main_window(&program.window(), program.handle(),
                                          [state = &program.state()] { state->set_stop_requested(true); });
    }
    if (windows.password)
        windows.password->set_centre_window(&program.window());
    if (windows.file_list)
        windows.file_list->set_selected_files(&program.selected_files(), [p = QPointer<Program>(&program)] {
            if (p)
                p->browser().deselect_all();
        });
    if (windows.selected) {
        if (auto *h = dynamic_cast<settings::SelectedListHost *>(&program.browser()))
            windows.selected->set_host(h);
    }
    program.browser().set_selection_windows(windows.selected, windows.file_list);
    program.pictures().picture_windows().set_context_menu(windows.options ? windows.options->popup_menu()
                                                                          : nullptr);
    program.window().menu_look().set_plain_look_source(
        [options = windows.options, &store = program.configuration().settings()]() -> std::optional<bool> {
            if (!options)
                return std::nullopt;
            return !store.get(&settings::Options::nice_look);
        });
}

QStringList companion_files()
{
    return {QStringLiteral("pralix.dll"), QStringLiteral("mvn_res.dll"), QStringLiteral("MVN_Tolq.dll"),
            QStringLiteral("kesta")};
}

QString first_missing_companion(const QString &folder)
{
    for (const QString &name : companion_files())
        if (!QFileInfo(folder + name).isFile())
            return name;
    return QString();
}

int run_main_window(Program &program, bool close_when_idle)
{
    Tcrypt_frm &window = program.window();
    if (!window.is_iconed())
        window.show();
    // A parameter whose treatment raised ends the run at once.
    if (!program.treat_command_line())
        return 1;
    // A close accepted while the command line ran could not stop a loop that
    // had not started yet; entering it now would never return.
    if (window.has_closed())
        return 0;
    // The commands of the command line end when their last worker waited
    // for has ended.
    if (close_when_idle)
        program.workers().when_commands_ended([w = &window] { w->close(); });
    return QApplication::exec();
}

namespace {

// The viewers reach the picture windows and the main window of program
// (nullptr: of none).
void hand_viewers(viewers::ViewerSet &set, viewers::FileViewers &files, Program *program)
{
    set.set_thumbnails(program ? &program->pictures().picture_windows().viewer_part() : nullptr);
    files.set_host(program);
}

// True when the run may not start (after its box): a companion file is
// missing, or another instance runs.
bool start_refused(platform::Prompter &prompter, const QString &program_dir, platform::SingleInstance &instance)
{
    if (!first_missing_companion(program_dir).isEmpty()) {
        prompter.error(QStringLiteral("Necessary files were not found.\rPlease re-Install the application."));
        return true;
    }
    if (!instance.acquire()) {
        prompter.information(QStringLiteral(
            "You can only have one instance of [Morvane] running at one time.\rThe application is already running. If it is not on screen now, you may have minimized it.\r\rTo encrypt or decrypt a file from your file manager you may drag it on to the MVN main window."));
        return true;
    }
    return false;
}

}  // namespace

int run_program(int argc, char **argv)
{
    // The web viewer, loaded later, shares OpenGL contexts with the widgets.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    FontWarmUp fonts;
    QApplication application(argc, argv);
    QApplication::setApplicationName(kTitle);
    QApplication::setApplicationDisplayName(kTitle);
    // Before the first window: every window takes the application's style.
    QApplication::setStyle(new StandardIconStyle);
    const std::unique_ptr<ScriptedAnswers> script = ScriptedAnswers::from_environment();
    // The run's one prompter: real dialogs, or a test script's answers.
    platform::QtPrompter real_prompter;
    platform::Prompter &prompter = script ? script->prompter() : static_cast<platform::Prompter &>(real_prompter);

    const utilities::ProgramPaths paths = utilities::running_program_paths();

    platform::SingleInstance instance(kTitle);
    if (start_refused(prompter, paths.dir, instance)) {
        if (script)
            script->write_transcript({}, {});
        return 1;
    }

    // Parts of outputs a crashed run left are wiped; this run lists its own
    // beside (the settings folder is made with the first), and the sweep
    // passes it by.
    const std::string unfinished = platform::unfinished_outputs_base();
    platform::LeftoverRecord record(unfinished);
    // The run's outputs list their parts in it: every writer of the run is
    // handed these.
    platform::OutputFileOps outputs(&record);
    const platform::LeftoverSweep leftovers = platform::wipe_leftovers(unfinished, &outputs);

    const CommandLine command_line =
        CommandLine::from_arguments(QApplication::arguments(), QDir::currentPath());
    int result = 0;
    // What a test script's transcript reports, taken before the windows go.
    QStringList final_log_rows;
    QString final_memo;
    // The settings the end of the run could not store.
    engine::Outcome stored;
    settings::ProgramSettings run_settings(&outputs);
    // The file types and the file managers' menu items of this desktop.
    settings::DesktopShellIntegration shell_integration(prompter, paths, &outputs);
    run_settings.set_shell_integration(&shell_integration);
    viewers::FileViewers file_viewers(run_settings, prompter);
    viewers::ViewerSet viewer_set;
    viewer_set.set_file_viewers(&file_viewers);
    ArchiveViewerPart archive_part;
    viewer_set.set_archive(&archive_part);
    {
        settings::RunWindows windows;
        std::unique_ptr<Program> program;
        {
            // The program counts the start as it reads the settings; the
            // count reaches the file with the run's next store of it, at the
            // latest at exit (below): a run writes the settings once.
            platform::RegistryChangeSet start(platform::RegistryChangeSet::Ending::Keep);
            // The windows lay out text from here on.
            fonts.wait();
            program = std::make_unique<Program>(command_line, run_settings, prompter, windows, paths, make_browser_frame,
                                                &viewer_set, &outputs);
        }
        archive_part.open = [p = program.get()](const QString &file) { p->commands().readHeader(file); };
        hand_viewers(viewer_set, file_viewers, program.get());
        Tcrypt_frm *main_window = &program->window();
        instance.set_on_activate([w = main_window] {
            w->show();
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            w->raise();
            QApplication::alert(w);
            QApplication::alert(w);
        });
        OwnedWindows owned;
        make_run_windows(owned, *program, windows);
        for (const std::string &problem : leftovers.problems)
            main_window->into_m3(QStringLiteral("Unfinished output of an earlier run: ")
                                 + QString::fromLocal8Bit(problem.c_str()));

        if (main_window->menu_action("ShowSelectedFiles1")->isChecked())
            program->browser().dock_list();
        program->browser().set_tree_change_delay(program->configuration().options().auto_load_images ? 800 : 1);
        program->state().set_startup_done(true);
        program->selected_files().clear();

        // A start that must end (a reset switch, a wrong lock password, an
        // unusable temporary folder) treats nothing of the command line.
        // The exit code: 0 when every file of the command line was done (and
        // after a reset switch that did its work), 1 when any failed or the
        // start ended early.
        if (script && script->thumbnail_folder_and_close())
            thumbnail_folder_then_close(*program, *script);
        if (!program->terminate_requested()) {
            result = run_main_window(*program, script && script->close_when_idle());
            if (result == 0 && !program->command_line_files_done())
                result = 1;
        } else {
            result = program->ended_by_done_switch() ? 0 : 1;
        }
        if (script) {
            final_log_rows = log_rows_text(windows.log);
            final_memo = main_window->m3_text();
        }
        main_window->hide();
        main_window->menu_look().set_plain_look_source({});
        stored = store_window_settings(*program, windows);
        hand_viewers(viewer_set, file_viewers, nullptr);
    }
    for (const std::string &part : record.unremoved())
        qWarning("Morvane: an unfinished output could not be removed: %s", part.c_str());
    result = exit_status_after_settings(prompter, stored, command_line.has_parameters(), result, &outputs);
    run_settings.set_shell_integration(nullptr);
    if (script)
        script->write_transcript(final_log_rows, final_memo);
    return result;
}

}  // namespace app
