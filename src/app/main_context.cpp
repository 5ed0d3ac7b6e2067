#include "app/main_context.h"

#include "app/command_scopes.h"
#include "settings/show_boxes.h"
#include "app/main_window.h"
#include "platform/window_messages.h"
#include "settings/list_of_selected_form.h"
#include "engine/enc_decr.h"
#include "settings/log_form.h"
#include "settings/message_form.h"
#include "settings/pass_form.h"
#include "settings/which_threads_form.h"
#include "utilities/some_utility_functions.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

namespace app {

// ---- Selection ----

int MainSelection::count() const
{
    return list_of_selected_frm ? list_of_selected_frm->countLb1() : 0;
}

QString MainSelection::peek(int index) const
{
    QString p;
    if (list_of_selected_frm)
        list_of_selected_frm->peek(index, p);
    return p;
}

QString MainSelection::take()
{
    QString p;
    if (list_of_selected_frm)
        list_of_selected_frm->get_from_lb1(p);
    return p;
}

bool MainSelection::put(const QString &path)
{
    return list_of_selected_frm && list_of_selected_frm->put_into_lb1(path);
}

void MainSelection::put_folder_tree(const QString &folder)
{
    w_.get_all_files_of_dir_and_put_in_lb1(folder, true);
}

void MainSelection::clear()
{
    if (list_of_selected_frm)
        list_of_selected_frm->clear_lb1();
}

bool MainSelection::locked() const
{
    return list_of_selected_frm && list_of_selected_frm->is_work_inProgress();
}

void MainSelection::set_locked(bool on)
{
    if (list_of_selected_frm)
        list_of_selected_frm->set_Work_isin_progress(on);
}

// ---- Status ----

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
    if (log_frm)
        log_frm->into_memo(text, status);
}

void MainStatus::start_log(const QString &heading, bool show_now)
{
    if (!log_frm)
        return;
    log_frm->clear_memo();
    log_frm->set_heading(heading);
    if (show_now) {
        log_frm->move(w_.x(), w_.y() + 1);
        log_frm->show();
    } else {
        log_frm->move(w_.pos());
    }
}

void MainStatus::show_log_if_any()
{
    if (log_frm && log_frm->has_items())
        log_frm->show();
}

void MainStatus::show_log()
{
    if (log_frm)
        log_frm->show();
}

void MainStatus::hide_log()
{
    if (log_frm)
        log_frm->hide();
}

void MainStatus::close_log_keep_failures()
{
    if (!log_frm)
        return;
    log_frm->close();
    if (log_frm->has_nonok_items()) {
        log_frm->move(w_.x() + 6, w_.y());
        log_frm->show();
    }
}

// ---- Progress ----

void MainProgress::open(const QString &heading, const QString &text, bool stop_button, int steps)
{
    if (!message_frm)
        return;
    message_frm->lbl_heading->setText(heading);
    message_frm->m1->setPlainText(text);
    if (steps > 0) {
        message_frm->show();
        message_frm->start(stop_button);
        message_frm->pb1->setRange(0, qMax(0, steps - 1));
    } else {
        message_frm->start(stop_button);
        message_frm->show();
    }
    platform::process_messages();
}

void MainProgress::add_line(const QString &text)
{
    if (message_frm)
        message_frm->m1->appendPlainText(text);
}

void MainProgress::step()
{
    if (!message_frm)
        return;
    message_frm->pb1->setValue(message_frm->pb1->value() + 1);
    message_frm->pb1->repaint();
}

void MainProgress::close()
{
    if (message_frm)
        message_frm->close();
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

void MainCommandWindow::close_threads_window_when_empty()
{
    if (which_threads_frm) {
        send_progress_command(which_threads_frm->handle(), w_.handle(), QStringLiteral("C"));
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

std::optional<engine::PasswordBytes> MainCommandWindow::ask_password(int mode, bool retype, const QString &text)
{
    settings::PasswordResult r = settings::ask_password(mode, retype, text);
    if (r.cancelled)
        return std::nullopt;
    return std::move(r.password);
}

void MainCommandWindow::process_messages()
{
    Tcrypt_frm::processMsgs();
}

void MainCommandWindow::set_decrypting_to_memory(bool on)
{
    w_.decrypting_to_memory = on;
}

void MainCommandWindow::focus_browser()
{
    w_.browser().widget()->setFocus();
}

}  // namespace app
