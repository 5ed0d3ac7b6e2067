// Starting one encryption worker for the encrypt command and the drop path.

#include "app/main_window.h"

#include "engine/thread_encrypt.h"
#include "platform/prompter.h"
#include "settings/log_form.h"
#include "settings/wait_form.h"
#include "settings/which_threads_form.h"
#include "utilities/some_utility_functions.h"

#include <QFileInfo>

int Tcrypt_frm::encrypt_one_using_thread(const QString &FileName, const QString &NewName, const engine::PasswordBytes &Password,
                                         bool MayRunAllAtOnce, bool ClearAttributesFirst, int Cipher,
                                         bool IntegrityRecord)
{
    if (ClearAttributesFirst && (!QFileInfo::exists(FileName) || !clear_file_attributes(FileName))) {
        bring_up();
        platform::prompter().error(QStringLiteral("Could not clear attributes of the the file: \r") + FileName +
                                   QStringLiteral("\r\rSkipping the encryption of the file now.\rCheck that the file is not write protected."));
        return -2;
    }

    const bool all_at_once = option_all_encryption_at_once();
    const bool waited_for = !all_at_once || !MayRunAllAtOnce;
    std::shared_ptr<settings::WaitLatch> latch;
    QPointer<Twait_frm> wait = wait_window_for_worker(waited_for, latch);
    bool ok = false;
    TEncrypt_thr *worker = nullptr;
    try {
        // Every option the worker needs is handed over here; it reads no
        // window afterwards.
        worker = new TEncrypt_thr(FileName, FileName, NewName, Password, Cipher, IntegrityRecord, wipe_loop, 0,
                                  all_at_once, option_delete_after_encryption());
        connect(worker, &TEncrypt_thr::encryption_done, this, &Tcrypt_frm::WMEncryptionDone);
        connect(worker, &TEncrypt_thr::encryption_failed, this, &Tcrypt_frm::WMEncryptionFailed);
        connect(worker, &TEncrypt_thr::encrypt_thread_failed, this, &Tcrypt_frm::WMEncryptThreadFailed);
        connect_worker_reports(worker, wait);
        ok = worker->announce();
    } catch (...) {
        if (wait == batch_wait_)
            wait->close_wait();  // no worker: the batch's window is free again
        else
            delete wait;
        return -1;
    }
    if (!ok) {
        platform::prompter().warning(QStringLiteral(
            "THREAD WAS NOT INITIALIZED.\rEncrpyption of remaining files is going to stop\rThreads that have already started are not affected by this."));
        stop_requested = true;
        delete worker;
        if (wait == batch_wait_)
            wait->close_wait();  // no worker: the batch's window is free again
        else
            delete wait;
        return -3;
    }
    worker->set_priority(platform::WorkerThread::Priority::Normal);
    worker->set_free_on_terminate(true);
    watch_worker_files(worker);
    note_worker_started();
    worker->resume();

    if (waited_for) {
        const int top = windows_.log ? windows_.log->y() + windows_.log->frameGeometry().height() + 1 : y();
        settings::wait_for_worker(wait, latch, QPoint(x() + 15, top));
        processMsgs();
    } else {
        // All at once: no wait window; the worker's texts to it are dropped.
        delete wait;
    }
    return 0;
}

void Tcrypt_frm::connect_worker_reports(engine::FileWorker *worker, Twait_frm *wait)
{
    // What the workers sent as window messages and text commands. A signal
    // from the worker thread is queued to the window; one from the end
    // handler (on this thread) is a direct call, as the sends were. A window
    // closed meanwhile hears nothing.
    connect(worker, &engine::FileWorker::status_line, this, &Tcrypt_frm::into_m3);
    connect(worker, &engine::FileWorker::result_text, this,
            [this](const QString &line) { WMCopyData(line.toUtf8()); });
    if (wait) {
        connect(worker, &engine::FileWorker::wait_text, wait, &Twait_frm::handle_command);
        connect(worker, &engine::FileWorker::close_wait, wait, &Twait_frm::close_wait);
    }
    if (Twhich_threads_frm *threads = windows_.threads)
        connect(worker, &engine::FileWorker::threads_text, threads, &Twhich_threads_frm::handle_command);
}
