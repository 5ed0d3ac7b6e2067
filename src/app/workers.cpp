#include "app/workers.h"

#include "app/command_scopes.h"
#include "app/command_worker.h"
#include "app/configuration.h"
#include "app/list_updates.h"
#include "app/main_window.h"
#include "app/run_state.h"
#include "app/status_memo.h"
#include "engine/enc_decr.h"
#include "engine/thread_decrypt.h"
#include "engine/thread_encrypt.h"
#include "platform/prompter.h"
#include "dialogs/log_form.h"
#include "dialogs/message_form.h"
#include "dialogs/run_windows.h"
#include "settings/show_boxes.h"
#include "dialogs/wait_form.h"
#include "dialogs/which_threads_form.h"
#include "utilities/some_utility_functions.h"

#include <QFileInfo>

#include <utility>

namespace app {

engine::StatusSink main_memo(Tcrypt_frm &window)
{
    // A line from a worker (a command's wipe) is queued to the window's
    // thread; one from that thread is written at once.
    return [w = QPointer<Tcrypt_frm>(&window)](const QString &text) {
        platform::run_on_gui_queued([w, text] {
            if (w)
                w->into_m3(text);
        });
    };
}

engine::StatusLines run_status_lines(Tcrypt_frm &window, const settings::RunWindows &windows)
{
    engine::StatusLines lines;
    lines.memo = main_memo(window);
    // A line from a worker (decrypting to memory) is queued to the window's
    // thread; one from that thread is shown at once.
    lines.progress = [windows = &windows](const QString &text) {
        platform::run_on_gui_queued([windows, text] {
            if (Tmessage_frm *progress = windows->progress)
                progress->update_lbl_st(text);
        });
    };
    return lines;
}

Workers::Workers(Tcrypt_frm &window, RunState &state, Configuration &configuration,
                 const settings::RunWindows &windows, platform::Prompter &prompter,
                 platform::OutputFileOps *outputs)
    : window_(window), state_(state), configuration_(configuration), windows_(windows), prompter_(prompter),
      outputs_(outputs)
{
    list_updates_ = new ListUpdates([this](const QStringList &paths) { window_.browser().update_entries(paths); },
                                    &window_);
}

Workers::~Workers() = default;

int Workers::encrypt(const EncryptJob &job, const engine::PasswordBytes &password, std::function<void()> ended)
{
    return encrypt_one_using_thread(job.path, job.new_name, password, job.may_run_all_at_once,
                                    job.clear_attributes_first, job.cipher, job.integrity_record, std::move(ended));
}

void Workers::decrypt(const DecryptJob &job, const engine::PasswordBytes &password, std::function<void()> ended)
{
    start_decrypt_worker(job.path, job.output_name, password, job.wipe_source, std::move(ended));
}

engine::Decryption Workers::decrypt_here(const QString &path, const QString &output,
                                        const engine::PasswordBytes &password)
{
    engine::Decryption result = decrypt_file_to_file(path, output, password, run_status_lines(window_, windows_), outputs_);
    settings::show_boxes(prompter_, result.outcome.boxes);
    return result;
}

void Workers::begin_batch()
{
    ++batches_;
}

void Workers::end_batch()
{
    if (batches_ > 0 && --batches_ > 0)
        return;
    if (batch_wait_) {
        if (batch_wait_->isVisible())
            batch_wait_->set_kept_open(false);
        else
            batch_wait_->deleteLater();
    }
    batch_wait_ = nullptr;
    list_updates_->flush();
}

void Workers::run_command(std::function<void()> body, std::function<void()> end)
{
    note_worker_started();
    ++command_workers_;
    // The program waits for its live workers before it goes (FormClose), so
    // the end finds the window and the commands' services in place.
    start_command_thread(
        std::move(body),
        [this, end = std::move(end)] {
            --command_workers_;
            end();
            note_worker_ended();
        },
        thread_failures_);
}

Twait_frm *Workers::new_wait_window()
{
    auto *wait = new Twait_frm(&window_, windows_.log);
    wait->set_stop_target(handle_);
    wait->set_main_window(&window_);
    wait->set_cursor_source(window_);
    return wait;
}

QPointer<Twait_frm> Workers::wait_window_for_worker(bool waited_for, std::shared_ptr<settings::WaitLatch> &latch)
{
    if (!waited_for || batches_ == 0) {
        QPointer<Twait_frm> wait = new_wait_window();
        latch = wait->latch();
        return wait;
    }
    if (!batch_wait_) {
        batch_wait_ = new_wait_window();
        batch_wait_->set_kept_open(true);
    }
    latch = batch_wait_->next_worker();
    return batch_wait_;
}

void Workers::drop_wait_window(QPointer<Twait_frm> &wait)
{
    if (wait == batch_wait_)
        wait->close_wait();  // no worker: the batch's window is free again
    else
        delete wait;
}

void Workers::launch(engine::FileWorker *worker, platform::WorkerThread::Priority priority)
{
    worker->set_priority(priority);
    worker->set_free_on_terminate(true);
    worker->set_output_ops(outputs_);
    // The worker's files were made or removed: their rows follow.
    QPointer<ListUpdates> updates(list_updates_);
    worker->set_on_files_changed([updates](const QStringList &paths) {
        if (updates)
            updates->files_changed(paths);
    });
    note_worker_started();
    worker->resume();
}

void Workers::connect_worker_reports(engine::FileWorker *worker, Twait_frm *wait)
{
    // What the workers sent as window messages and text commands. A signal
    // from the worker thread is queued to the window; one from the end
    // handler (on this thread) is a direct call, as the sends were. A window
    // closed meanwhile hears nothing.
    QObject::connect(worker, &engine::FileWorker::status_line, &window_, &Tcrypt_frm::into_m3);
    QObject::connect(worker, &engine::FileWorker::result_text, &window_,
                     [this](const QString &line) { WMCopyData(line.toUtf8()); });
    if (wait) {
        QObject::connect(worker, &engine::FileWorker::wait_text, wait, &Twait_frm::handle_command);
        QObject::connect(worker, &engine::FileWorker::close_wait, wait, &Twait_frm::close_wait);
    }
    if (Twhich_threads_frm *threads = windows_.threads)
        QObject::connect(worker, &engine::FileWorker::threads_text, threads, &Twhich_threads_frm::handle_command);
}

void Workers::WMCopyData(const QByteArray &text)
{
    const auto row = result_line_row(QString::fromUtf8(text));
    if (!row)
        return;
    state_.command_line_results().note(row->status);
    if (windows_.log)
        windows_.log->into_memo(row->text, row->status);
}

void Workers::show_wait(QPointer<Twait_frm> wait, const std::shared_ptr<settings::WaitLatch> &latch,
                        std::function<void()> ended)
{
    const Tlog_frm *log = windows_.log;
    const int top = log ? log->y() + log->frameGeometry().height() + 1 : window_.y();
    settings::show_wait_window(wait, latch, QPoint(window_.x() + 15, top), &window_, std::move(ended));
}

int Workers::encrypt_one_using_thread(const QString &FileName, const QString &NewName,
                                      const engine::PasswordBytes &Password, bool MayRunAllAtOnce,
                                      bool ClearAttributesFirst, int Cipher, bool IntegrityRecord,
                                      std::function<void()> ended)
{
    // A worker that runs beside the others or does not start goes on at once.
    const ScopeExit go_on([&ended] {
        if (ended)
            ended();
    });
    if (ClearAttributesFirst && (!QFileInfo::exists(FileName) || !clear_file_attributes(FileName))) {
        window_.bring_up();
        prompter_.error(QStringLiteral("Could not clear attributes of the the file: \r") + FileName +
                                   QStringLiteral("\r\rSkipping the encryption of the file now.\rCheck that the file is not write protected."));
        return -2;
    }

    const settings::Options options = configuration_.options();
    const bool all_at_once = options.all_threads_enc;
    const bool waited_for = !all_at_once || !MayRunAllAtOnce;
    std::shared_ptr<settings::WaitLatch> latch;
    QPointer<Twait_frm> wait = wait_window_for_worker(waited_for, latch);
    bool ok = false;
    TEncrypt_thr *worker = nullptr;
    try {
        // Every option the worker needs is handed over here; it reads no
        // window afterwards.
        worker = new TEncrypt_thr(FileName, FileName, NewName, Password, Cipher, IntegrityRecord,
                                  configuration_.main(&settings::MainSettings::wipe_loop), 0, all_at_once,
                                  options.del_after_enc);
        thread_failures_.apply(*worker);
        QObject::connect(worker, &TEncrypt_thr::encryption_done, &window_, [this] { WMEncryptionDone(); });
        QObject::connect(worker, &TEncrypt_thr::encryption_failed, &window_, [this](const QString &cause) { WMEncryptionFailed(cause); });
        QObject::connect(worker, &TEncrypt_thr::encrypt_thread_failed, &window_, [this] { WMEncryptThreadFailed(); });
        connect_worker_reports(worker, wait);
        ok = worker->announce();
    } catch (...) {
        drop_wait_window(wait);
        return -1;
    }
    if (!ok) {
        prompter_.warning(QStringLiteral(
            "THREAD WAS NOT INITIALIZED.\rEncrpyption of remaining files is going to stop\rThreads that have already started are not affected by this."));
        state_.set_stop_requested(true);
        delete worker;
        drop_wait_window(wait);
        return -3;
    }
    launch(worker, platform::WorkerThread::Priority::Normal);

    if (waited_for) {
        show_wait(wait, latch, std::exchange(ended, nullptr));
    } else {
        // All at once: no wait window; the worker's texts to it are dropped.
        delete wait;
    }
    return 0;
}

void Workers::start_decrypt_worker(const QString &FileName, const QString &OutputName,
                                   const engine::PasswordBytes &Password, bool WipeSource,
                                   std::function<void()> ended)
{
    const ScopeExit go_on([&ended] {
        if (ended)
            ended();
    });
    const bool all_at_once = configuration_.options().all_threads_dec;
    std::shared_ptr<settings::WaitLatch> latch;
    QPointer<Twait_frm> wait = wait_window_for_worker(!all_at_once, latch);
    bool ok = false;
    TDecrypt_thr *worker = nullptr;
    try {
        // The worker takes every value it needs here and reads no window.
        worker = new TDecrypt_thr(FileName, FileName, OutputName, Password, WipeSource, all_at_once,
                                  configuration_.main(&settings::MainSettings::wipe_loop));
        thread_failures_.apply(*worker);
        QObject::connect(worker, &TDecrypt_thr::decryption_done, &window_, [this] { WMDecryptionDone(); });
        QObject::connect(worker, &TDecrypt_thr::decryption_failed, &window_, [this] { WMBusyOff(); });
        QObject::connect(worker, &TDecrypt_thr::decrypt_thread_failed, &window_, [this] { WMDecryptThreadFailed(); });
        connect_worker_reports(worker, wait);
        ok = worker->announce();
    } catch (...) {
        drop_wait_window(wait);
        prompter_.warning(QStringLiteral("Could not create the decryption thread.\rDecryption was aborted."));
        return;
    }
    if (!ok) {
        // WM_DECRYPT_THREAD_FAILED has told the user; the next file goes on.
        delete worker;
        drop_wait_window(wait);
        return;
    }
    launch(worker, platform::WorkerThread::Priority::Lower);

    if (!all_at_once)
        show_wait(wait, latch, std::exchange(ended, nullptr));
    else
        delete wait;
}

void Workers::command_started()
{
    ++held_commands_;
    note_worker_started();
}

void Workers::command_ended()
{
    if (held_commands_ > 0 && --held_commands_ == 0)
        run_queued(when_commands_ended_);
    note_worker_ended();
}

void Workers::when_commands_ended(std::function<void()> next)
{
    when_commands_ended_.push_back(std::move(next));
    if (held_commands_ == 0)
        run_queued(when_commands_ended_);
}

void Workers::run_queued(std::vector<std::function<void()>> &waiting)
{
    for (std::function<void()> &next : std::exchange(waiting, {}))
        QMetaObject::invokeMethod(&window_, std::move(next), Qt::QueuedConnection);
}

void Workers::when_all_ended(std::function<void()> next)
{
    when_all_ended_.push_back(std::move(next));
    if (live_workers_ == 0)
        run_queued(when_all_ended_);
}

// ---- Messages ---------------------------------------------------------------

void Workers::note_worker_ended()
{
    if (live_workers_ > 0)
        --live_workers_;
    if (live_workers_ > 0)
        return;
    // After the handler of the last end has run.
    run_queued(when_all_ended_);
}

void Workers::WMEncryptionDone()
{
    note_worker_ended();
    // Called from the message loop, which repaints once this returns: no
    // nested pumping here.
    window_.set_busy_look(false, 5);
    // The list follows the worker's own files (watch_worker_files), not a
    // new reading of the folder.
}

void Workers::WMDecryptionDone()
{
    WMEncryptionDone();
}

void Workers::WMEncryptionFailed(const QString &cause)
{
    state_.set_stop_requested(true);
    window_.wait_onoff(false, 5);
    // A write that failed says why (a full disk, a name too long).
    prompter_.error(QStringLiteral("An error occured while encypting.\r")
                               + (cause.isEmpty() ? QString() : cause + QStringLiteral("\r"))
                               + QStringLiteral("Ecryption will now stop."));
}

void Workers::WMEncryptThreadFailed()
{
    prompter_.warning(QStringLiteral("Could not create the Encryption thread."));
}

void Workers::WMBusyOff()
{
    window_.wait_onoff(false, 5);
}

void Workers::WMDecryptThreadFailed()
{
    prompter_.warning(QStringLiteral("Could not create the decryption thread."));
}

}  // namespace app
