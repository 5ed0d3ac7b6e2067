// The main window's decrypt-to-file handlers with their workers, and the
// older format's decryption through its library.

#include "app/decrypt_command.h"
#include "app/main_window.h"
#include "app/old_format_command.h"
#include "engine/status_output.h"
#include "engine/thread_decrypt.h"
#include "platform/prompter.h"
#include "settings/list_of_selected_form.h"
#include "settings/log_form.h"
#include "settings/message_form.h"
#include "settings/option_form.h"
#include "settings/wait_form.h"
#include "settings/which_threads_form.h"
#include "utilities/some_utility_functions.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>


// ---- Controls -----------------------------------------------------------

void Tcrypt_frm::add_decrypt_controls()
{
    // The engine's status lines reach the progress window's label.
    engine::set_progress_status([windows = &windows_](const QString &text) {
        // The window is looked up for each status line, so it may come and go while the engine
        // works; a line that arrives without one is dropped.
        if (Tmessage_frm *progress = windows->progress)
            progress->update_lbl_st(text);
    });

    take_browser_drops(tbn_encrypt_selected, app::DropButton::Encrypt, [this] { tbn_encrypt_selectedClick(); });
    take_browser_drops(tbn_decr, app::DropButton::Decrypt, [this] { tbn_decrClick(); });
    take_browser_drops(tbn_decr_to_mem, app::DropButton::DecryptToMemory, [this] { tbn_decr_to_memClick(); });
    take_browser_drops(wipe_file_btn, app::DropButton::Wipe, [this] { wipe_file_btnDragDrop(); });
}

// ---- Options ------------------------------------------------------------

bool Tcrypt_frm::option_all_decryption_at_once() const
{
    return settings_.get(&settings::Options::all_threads_dec);
}

void Tcrypt_frm::set_option_all_decryption_at_once(bool on)
{
    // The value is stored first, so that an open options window reads the new one when it
    // refreshes.
    settings_.set(&settings::Options::all_threads_dec, on);
    if (windows_.options)
        windows_.options->show_settings();
}

bool Tcrypt_frm::option_delete_after_decryption() const
{
    return settings_.get(&settings::Options::del_after_dec);
}

bool Tcrypt_frm::option_decrypt_no_extension() const
{
    return settings_.get(&settings::Options::No_extension);
}

bool Tcrypt_frm::option_return_focus_after_viewer() const
{
    return settings_.get(&settings::Options::restore_focus);
}

// ---- Decrypt to file ----------------------------------------------------

void Tcrypt_frm::tbn_decrClick()
{
    app::CommandContext ctx = command_context();
    app::DecryptCommand(ctx).run();
}

void Tcrypt_frm::decrypt_one_to_file(const QString &FileName)
{
    app::CommandContext ctx = command_context();
    app::DecryptCommand(ctx).run_one(FileName);
}

// Starts one worker for one file. The wait window and latch come first, then the worker is
// created, connected and announced, and only then set running. With the all-at-once option off,
// the call waits for the worker before it returns, so a batch runs file by file; with it on, the
// call returns while the worker still runs.
void Tcrypt_frm::start_decrypt_worker(const QString &FileName, const QString &OutputName, const engine::PasswordBytes &Password,
                                      bool WipeSource)
{
    // Read once, so that the choice of wait window, the worker's own flag and the final wait agree
    // even if the option changes meanwhile.
    const bool all_at_once = option_all_decryption_at_once();
    std::shared_ptr<settings::WaitLatch> latch;
    QPointer<Twait_frm> wait = wait_window_for_worker(!all_at_once, latch);
    bool ok = false;
    TDecrypt_thr *worker = nullptr;
    try {
        // The worker takes every value it needs here and reads no window.
        worker = new TDecrypt_thr(FileName, FileName, OutputName, Password, WipeSource, all_at_once, wipe_loop);
        // The signals are connected before announce(), because a failure there is already reported
        // through them.
        connect(worker, &TDecrypt_thr::decryption_done, this, &Tcrypt_frm::WMDecryptionDone);
        connect(worker, &TDecrypt_thr::decryption_failed, this, &Tcrypt_frm::WMBusyOff);
        connect(worker, &TDecrypt_thr::decrypt_thread_failed, this, &Tcrypt_frm::WMDecryptThreadFailed);
        connect_worker_reports(worker, wait);
        ok = worker->announce();
    } catch (...) {
        // The batch's window is shared by its files and is only closed here; any other wait window
        // belongs to this call and is deleted.
        if (wait == batch_wait_)
            wait->close_wait();  // no worker: the batch's window is free again
        else
            delete wait;
        platform::prompter().warning(QStringLiteral("Could not create the decryption thread.\rDecryption was aborted."));
        return;
    }
    if (!ok) {
        // WM_DECRYPT_THREAD_FAILED has told the user; the next file goes on.
        delete worker;
        if (wait == batch_wait_)
            wait->close_wait();  // no worker: the batch's window is free again
        else
            delete wait;
        return;
    }
    worker->set_priority(platform::WorkerThread::Priority::Lower);
    // This must be set before resume(): a short job may finish at once. From resume() on the
    // worker owns itself, and the pointer is not used again.
    worker->set_free_on_terminate(true);
    watch_worker_files(worker);
    // Counted and watched before it runs, so that a worker that ends quickly cannot report its end
    // before its start was noted.
    note_worker_started();
    worker->resume();

    if (!all_at_once) {
        // The wait window goes just below the log window: a log at y 100 with a frame 200 high
        // gives 100 + 200 + 1 = 301. Without a log window it lines up with the main window's top.
        const int top = windows_.log ? windows_.log->y() + windows_.log->frameGeometry().height() + 1 : y();
        settings::wait_for_worker(wait, latch, QPoint(x() + 15, top));
    } else {
        // Nothing waits in this mode, so the window is dropped; deleting a null pointer does no
        // harm.
        delete wait;
    }
    processMsgs();
}

// ---- The older format ---------------------------------------------------

void Tcrypt_frm::CompatibilityDecryption1Click()
{
    app::CommandContext ctx = command_context();
    app::OldFormatCommand(ctx).run();
}
