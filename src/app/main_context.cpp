/*
 * Implements the services that commands see in their context by forwarding to the main window and
 * the run's other windows. The selection, log, progress and threads windows are looked up through
 * windows() on each call and may be absent, in which case a call does nothing or returns a neutral
 * value. Commands can therefore run without checking for those windows. The busy state, the stop
 * flag and the status lines live in the main window, so they are shared by whatever else uses it.
 */
#include "app/main_context.h"

#include "app/command_scopes.h"
#include "settings/show_boxes.h"
#include "app/main_window.h"
#include "platform/window_messages.h"
#include "settings/list_of_selected_form.h"
#include "engine/enc_decr.h"
#include "settings/log_form.h"
#include "settings/message_form.h"
#include "settings/choice_form.h"
#include "settings/pass_form.h"
#include "settings/which_threads_form.h"
#include "utilities/some_utility_functions.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

namespace app {

// ---- Selection ----

Tlist_of_selected_frm *MainSelection::list() const
{
    return w_.windows().selected;
}

// Without a list window the count is 0, so callers see an empty selection.
int MainSelection::count() const
{
    return list() ? list()->countLb1() : 0;
}

QString MainSelection::peek(int index) const
{
    QString p;
    if (list())
        list()->peek(index, p);
    return p;
}

// The text starts empty and stays so without a list window, so an empty result means that there
// was no path to work on.
QString MainSelection::take()
{
    QString p;
    if (list())
        list()->get_from_lb1(p);
    return p;
}

bool MainSelection::put(const QString &path)
{
    return list() && list()->put_into_lb1(path);
}

void MainSelection::put_folder_tree(const QString &folder)
{
    w_.get_all_files_of_dir_and_put_in_lb1(folder, true);
}

void MainSelection::clear()
{
    if (list())
        list()->clear_lb1();
}

// The lock is kept in the list window itself. Without that window set_locked(true) has no effect
// and this still answers false.
bool MainSelection::locked() const
{
    return list() && list()->is_work_inProgress();
}

void MainSelection::set_locked(bool on)
{
    if (list())
        list()->set_Work_isin_progress(on);
}

// ---- Status ----

Tlog_frm *MainStatus::log() const
{
    return w_.windows().log;
}

void MainStatus::line(const QString &text)
{
    w_.into_m3(text);
}

void MainStatus::clear_lines()
{
    w_.m3->clear();
}

void MainStatus::log_row(const QString &text, const QString &status)
{
    if (log())
        log()->into_memo(text, status);
}

// Clears the old rows before the new heading is set. With show_now the log appears one pixel below
// the main window's top: for a window at (100, 50) it is shown at (100, 51). Otherwise it is only
// placed at (100, 50), ready for a later show_log_if_any.
void MainStatus::start_log(const QString &heading, bool show_now)
{
    if (!log())
        return;
    log()->clear_memo();
    log()->set_heading(heading);
    if (show_now) {
        log()->move(w_.x(), w_.y() + 1);
        log()->show();
    } else {
        log()->move(w_.pos());
    }
}

void MainStatus::show_log_if_any()
{
    if (log() && log()->has_items())
        log()->show();
}

void MainStatus::show_log()
{
    if (log())
        log()->show();
}

void MainStatus::hide_log()
{
    if (log())
        log()->hide();
}

// The log is closed first and comes back only if a row is not OK, so a run without failures leaves
// no window behind. The rows are asked for after close(), so closing the log must not clear them.
// A main window at (100, 50) puts the log at (106, 50).
void MainStatus::close_log_keep_failures()
{
    if (!log())
        return;
    log()->close();
    if (log()->has_nonok_items()) {
        log()->move(w_.x() + 6, w_.y());
        log()->show();
    }
}

// ---- Progress ----

void MainProgress::open(const QString &heading, const QString &text, bool stop_button, int steps)
{
    Tmessage_frm *progress = w_.windows().progress;
    if (!progress)
        return;
    progress->lbl_heading->setText(heading);
    progress->m1->setPlainText(text);
    // With a known number of steps the bar's range is set after start(), so it is this range that
    // stands. It runs from 0 to steps - 1: 5 steps give 0 to 4, and a bar at 0 is full after four
    // calls of step().
    if (steps > 0) {
        progress->show();
        progress->start(stop_button);
        progress->pb1->setRange(0, qMax(0, steps - 1));
    } else {
        progress->start(stop_button);
        progress->show();
    }
    // Lets the window paint itself before the caller begins work that may keep the message loop
    // from running.
    platform::process_messages();
}

void MainProgress::add_line(const QString &text)
{
    Tmessage_frm *progress = w_.windows().progress;
    if (progress)
        progress->m1->appendPlainText(text);
}

// Moves the bar on by one. repaint() draws it immediately, without waiting for the message loop,
// which a busy command may not reach for a while.
void MainProgress::step()
{
    Tmessage_frm *progress = w_.windows().progress;
    if (!progress)
        return;
    progress->pb1->setValue(progress->pb1->value() + 1);
    progress->pb1->repaint();
}

void MainProgress::close()
{
    Tmessage_frm *progress = w_.windows().progress;
    if (progress)
        progress->close();
}

// ---- Workers ----

int MainWorkers::encrypt(const EncryptJob &job, const engine::PasswordBytes &password)
{
    return w_.encrypt_one_using_thread(job.path, job.new_name, password, job.may_run_all_at_once,
                                       job.clear_attributes_first, job.cipher, job.integrity_record);
}

void MainWorkers::decrypt(const DecryptJob &job, const engine::PasswordBytes &password)
{
    w_.start_decrypt_worker(job.path, job.output_name, password, job.wipe_source);
}

void MainWorkers::begin_batch()
{
    w_.begin_worker_batch();
}

void MainWorkers::end_batch()
{
    w_.end_worker_batch();
}

// Decrypts on the calling thread and returns when the file is done, unlike decrypt(), which starts
// a worker. The engine collects its messages in boxes, and they are shown only after it has
// returned.
DecryptOutcome MainWorkers::decrypt_here(const QString &path, const QString &output,
                                         const engine::PasswordBytes &password)
{
    DecryptOutcome outcome;
    engine::Boxes boxes;
    decrypt_file_to_file(path, output, password, outcome.code, outcome.result, boxes);
    settings::show_boxes(platform::prompter(), boxes);
    return outcome;
}

// ---- Window ----

bool MainCommandWindow::stop_requested() const
{
    return w_.stop_requested;
}

void MainCommandWindow::set_stop_requested(bool on)
{
    w_.stop_requested = on;
}

void MainCommandWindow::bring_up()
{
    w_.bring_up();
}

void MainCommandWindow::set_busy(bool on, int cursor)
{
    w_.wait_onoff(on, cursor);
}

void MainCommandWindow::show_status_panel(bool show)
{
    w_.show_hide_panel_memos(show);
}

void MainCommandWindow::stop_thumbnails()
{
    w_.stop_folder_run();
}

// Does not close the window itself: it sends the command "C" to it, with the main window's handle
// as the sender, and then lets pending messages be handled before returning.
void MainCommandWindow::close_threads_window_when_empty()
{
    if (Twhich_threads_frm *threads = w_.windows().threads) {
        send_progress_command(threads->handle(), w_.handle(), QStringLiteral("C"));
        Tcrypt_frm::processMsgs();
    }
}

void MainCommandWindow::set_all_at_once(bool encryption, bool on)
{
    if (encryption)
        w_.set_option_all_encryption_at_once(on);
    else
        w_.set_option_all_decryption_at_once(on);
}

// A cancelled dialog gives nullopt, which keeps it distinct from an empty password. The password
// is moved out of the dialog's result, which is not used afterwards.
std::optional<engine::PasswordBytes> MainCommandWindow::ask_password(int mode, bool retype, const QString &text)
{
    settings::PasswordResult r = settings::ask_password(w_.windows().password, mode, retype, text);
    if (r.cancelled)
        return std::nullopt;
    return std::move(r.password);
}

int MainCommandWindow::ask_choice(const QString &file_name)
{
    return settings::ask_choice(w_.windows().choice, file_name);
}

void MainCommandWindow::process_messages()
{
    Tcrypt_frm::processMsgs();
}

void MainCommandWindow::set_decrypting_to_memory(bool on)
{
    w_.decrypting_to_memory = on;
}

// The focus goes to the browser's widget, as the browser object is not itself what takes it here.
void MainCommandWindow::focus_browser()
{
    w_.browser().widget()->setFocus();
}

}  // namespace app
