/*
 * Carries out what the file commands ask of the main window, by handing each request to a browser,
 * platform or settings routine. Copying and moving get a fresh set of callbacks from
 * grid_progress(), which send commands to the progress grid and text to the status label. Closing
 * the grid is a separate call, not part of copy() or move(). The object keeps only a reference to
 * the main window, which must outlive it.
 */
#include "app/main_window_file_services.h"

#include "app/main_window_archive_services.h"
#include "app/main_window.h"
#include "browser/change_file_name_form.h"
#include "browser/copy_move.h"
#include "browser/copy_to_form.h"
#include "platform/process.h"
#include "settings/boxes_form.h"
#include "settings/compressing_wait_form.h"
#include "settings/message_form.h"
#include "utilities/some_utility_functions.h"


namespace app {

QString MainWindowFileServices::choose_destination(const QString &start, const QString &operation, const QString &count)
{
    // The folder dialog gets the main window both for its shared w_.sh and as its parent.
    return browser::ask_destination_folder(start, operation, count, w_.sh, &w_);
}

QString MainWindowFileServices::ask_new_name(const QString &old_name)
{
    return browser::ask_new_file_name(old_name);
}

namespace {

// The copy routines report to the progress grid, with the main window as
// the sender of its commands.
browser::CopyProgress grid_progress(Tcrypt_frm &w)
{
    // The callbacks hold the main window by reference and look up the grid and the status window
    // at each call, so a window closed halfway through a copy is skipped instead of used after its
    // end.
    browser::CopyProgress p;
    p.send = [&w](const QString &command) {
        if (Tboxes_frm *boxes = w.windows().boxes) {
            send_progress_command(boxes->handle(), w.handle(), command);
            // Messages are processed after each command, so that the grid can repaint while the
            // copy keeps this thread busy.
            Tcrypt_frm::processMsgs();
        }
    };
    p.show = [&w] {
        if (Tboxes_frm *boxes = w.windows().boxes)
            boxes->show();
    };
    p.process_messages = [] { Tcrypt_frm::processMsgs(); };
    p.status = [&w](const QString &text) {
        if (Tmessage_frm *progress = w.windows().progress)
            progress->update_lbl_st(text);
    };
    return p;
}

}  // namespace

int MainWindowFileServices::copy(const QString &source, const QString &destination)
{
    return browser::copy_file_with_progress(grid_progress(w_), source, destination, browser::CopyModeCopy);
}

int MainWindowFileServices::move(const QString &source, const QString &destination)
{
    // The routine's integer result goes back unchanged, as in copy() and rename(); its meaning is
    // for the command to judge.
    return browser::move_file(grid_progress(w_), source, destination);
}

int MainWindowFileServices::rename(const QString &path, const QString &new_name)
{
    return browser::rename_in_place(path, new_name);
}

void MainWindowFileServices::close_progress_grid()
{
    // With no grid open there is nothing to close, so the call may be made whether or not one was
    // shown.
    if (Tboxes_frm *boxes = w_.windows().boxes) {
        send_progress_command(boxes->handle(), w_.handle(), QStringLiteral("X"));
        // Lets the grid act on the command before the caller goes on.
        Tcrypt_frm::processMsgs();
    }
}

void MainWindowFileServices::show_working(const QString &text)
{
    show_compress_wait_frm(w_.windows().compressing, text);
}

void MainWindowFileServices::hide_working()
{
    hide_compress_wait_frm(w_.windows().compressing);
}

bool MainWindowFileServices::open_document(const QString &path)
{
    return platform::open_document(path);
}

}  // namespace app
