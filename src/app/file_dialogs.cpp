/*
 * Serves the file commands by joining them to the dialogs, the copy and move routines and the
 * desktop's opener. Most methods forward one call, adding what the object holds: the prompter, the
 * settings, the main window's handle or the output operations. Copy and move run on a worker, so
 * their progress goes through callbacks that queue each step to the window's thread. The other
 * window calls act at once, on the caller's thread.
 */
#include "app/file_dialogs.h"

#include "app/archive_windows.h"
#include "app/configuration.h"
#include "browser/change_file_name_form.h"
#include "browser/copy_move.h"
#include "browser/copy_to_form.h"
#include "platform/prompter.h"
#include "platform/process.h"
#include "platform/window_messages.h"
#include "dialogs/boxes_form.h"
#include "dialogs/compressing_wait_form.h"
#include "dialogs/message_form.h"
#include "dialogs/run_windows.h"
#include "settings/wipe_run.h"
#include "utilities/some_utility_functions.h"


namespace app {

QString FileDialogs::choose_destination(const QString &start, const QString &operation, const QString &count)
{
    return browser::ask_destination_folder(prompter_, start, operation, count, configuration_.main(&settings::MainSettings::sh), parent_);
}

QString FileDialogs::ask_new_name(const QString &old_name)
{
    return rename_.ask(old_name);
}

namespace {

// The copy routines report to the progress grid, with the main window as
// the sender of its commands. They run on a command's worker: what they
// show is queued to the window's thread, in order.
browser::CopyProgress grid_progress(const settings::RunWindows &windows, platform::WindowHandle sender)
{
    browser::CopyProgress p;
    // The command is captured by value because the queued call runs after this one has returned.
    // The windows are captured by reference and must outlive what is still queued. The grid is
    // looked up only when the queued call runs, so one that is gone by then is skipped.
    p.send = [&windows, sender](const QString &command) {
        platform::run_on_gui_queued([&windows, sender, command] {
            if (Tboxes_frm *boxes = windows.boxes)
                send_progress_command(boxes->handle(), sender, command);
        });
    };
    p.show = [&windows] {
        platform::run_on_gui_queued([&windows] {
            if (Tboxes_frm *boxes = windows.boxes)
                boxes->show();
        });
    };
    p.status = [&windows](const QString &text) {
        platform::run_on_gui_queued([&windows, text] {
            if (Tmessage_frm *progress = windows.progress)
                progress->update_lbl_st(text);
        });
    };
    return p;
}

}  // namespace

int FileDialogs::copy(const QString &source, const QString &destination)
{
    return browser::copy_file_with_progress(prompter_, grid_progress(windows_, handle_), source, destination, browser::CopyModeCopy, outputs_);
}

int FileDialogs::move(const QString &source, const QString &destination)
{
    // The wipe is built for each call from the settings and the status memo.
    return browser::move_file(prompter_, grid_progress(windows_, handle_), settings::interactive_wipe(configuration_.settings(), memo_),
                              source, destination, outputs_);
}

int FileDialogs::rename(const QString &path, const QString &new_name)
{
    return browser::rename_in_place(path, new_name);
}

void FileDialogs::close_progress_grid()
{
    // Sent directly, not through the queue grid_progress uses; without a grid there is nothing to
    // close.
    if (Tboxes_frm *boxes = windows_.boxes) {
        send_progress_command(boxes->handle(), handle_, QStringLiteral("X"));
    }
}

void FileDialogs::show_working(const QString &text)
{
    show_compress_wait_frm(windows_.compressing, text);
}

void FileDialogs::hide_working()
{
    hide_compress_wait_frm(windows_.compressing);
}

bool FileDialogs::open_document(const QString &path)
{
    return platform::open_document(path);
}

}  // namespace app
