// The decrypt-to-file command with its workers, and the older format's
// decryption through its library.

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
#include "utilities/globals.h"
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
    tbn_decr = add_toolbar_button(QStringLiteral("tbn_decr"), QStringLiteral("&Decr.to file"),
                                  QStringLiteral("Decrypt Selected files (and create the decrypted file on the drive)"),
                                  2, [this] { tbn_decrClick(); });
    tbn_decr_to_mem = add_toolbar_button(
        QStringLiteral("tbn_decr_to_mem"), QStringLiteral("Decr.to &mem"),
        QStringLiteral("Decrypt Selected files (decryption in memory only). If file can be viewed it shall be opened in a new window."),
        3, [this] { tbn_decr_to_memClick(); });
    // The engine's status lines reach the progress window's label.
    engine::set_progress_status([](const QString &text) {
        // Looked up at every call, as the form need not exist; a line that comes without it is
        // dropped.
        if (message_frm)
            message_frm->update_lbl_st(text);
    });

    // The Encrypt button is wired here too. A null button is ignored by take_browser_drops, so the
    // three buttons must have been created by now. A drop asks its question first and then runs
    // the same handler as a click.
    take_browser_drops(tbn_encrypt_selected, app::DropButton::Encrypt, [this] { tbn_encrypt_selectedClick(); });
    take_browser_drops(tbn_decr, app::DropButton::Decrypt, [this] { tbn_decrClick(); });
    take_browser_drops(tbn_decr_to_mem, app::DropButton::DecryptToMemory, [this] { tbn_decr_to_memClick(); });

    // The File menu: "Decrypt" and "Decrypt to memory" follow "Encrypt", the
    // compatibility item comes before "Exit" and waits for the browser.
    const QList<QAction *> items = File1->actions();
    const qsizetype at = items.indexOf(Encrypt1);
    // The new items go before whatever follows Encrypt: with Encrypt at 0 of four items, that is
    // items[1]. If Encrypt is last or not in the menu this stays null, and insertActions then
    // appends them at the end.
    QAction *after_encrypt = at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr;
    Decrypt1 = new QAction(QStringLiteral("Decrypt"), this);
    connect(Decrypt1, &QAction::triggered, this, [this] { tbn_decrClick(); });
    Decrypttomemory1 = new QAction(QStringLiteral("Decrypt to memory"), this);
    connect(Decrypttomemory1, &QAction::triggered, this, [this] { tbn_decr_to_memClick(); });
    File1->insertActions(after_encrypt, {Decrypt1, Decrypttomemory1});
    CompatibilityDecryption1 = new QAction(QStringLiteral("Compatibility Decryption"), this);
    CompatibilityDecryption1->setEnabled(false);
    connect(CompatibilityDecryption1, &QAction::triggered, this, [this] { CompatibilityDecryption1Click(); });
    File1->insertAction(Exit1, CompatibilityDecryption1);
    // Inserted after the compatibility item, so it lands between that item and Exit.
    File1->insertSeparator(Exit1);

    add_shortcut(Qt::CTRL | Qt::Key_D, [this] { tbn_decrClick(); });
    add_shortcut(Qt::CTRL | Qt::Key_M, [this] { tbn_decr_to_memClick(); });
}

// ---- Options ------------------------------------------------------------

bool Tcrypt_frm::option_all_decryption_at_once() const
{
    return options_.all_threads_dec;
}

void Tcrypt_frm::set_option_all_decryption_at_once(bool on)
{
    // The check box only mirrors the option. The getter reads options_, so that is set whether or
    // not the form exists.
    if (options_frm)
        options_frm->cb_start_all_decryption_thread_at_once->setChecked(on);
    options_.all_threads_dec = on;
}

bool Tcrypt_frm::option_delete_after_decryption() const
{
    return options_.del_after_dec;
}

bool Tcrypt_frm::option_decrypt_no_extension() const
{
    return options_.No_extension;
}

bool Tcrypt_frm::option_return_focus_after_viewer() const
{
    return options_.restore_focus;
}

// ---- Decrypt to file ----------------------------------------------------

void Tcrypt_frm::tbn_decrClick()
{
    // DecryptCommand refers to this local, but the run makes its own copy, so files can still be
    // worked on after this function has returned.
    app::CommandContext ctx = command_context();
    app::DecryptCommand(ctx).run();
}

void Tcrypt_frm::decrypt_one_to_file(const QString &FileName)
{
    // The named file bypasses the selection, so neither its lock nor the check of all files
    // applies.
    app::CommandContext ctx = command_context();
    app::DecryptCommand(ctx).run_one(FileName);
}

void Tcrypt_frm::start_decrypt_worker(const QString &FileName, const QString &OutputName, const QString &Password,
                                      bool WipeSource)
{
    // A QPointer turns null if the form is deleted elsewhere, so the deletes below cannot free it
    // twice.
    QPointer<Twait_frm> wait = new Twait_frm(this);
    const auto latch = wait->latch();
    // Read once, so the worker and the choice to wait below agree even if the option changes in
    // between.
    const bool all_at_once = option_all_decryption_at_once();
    // Starts false and is handed to the constructor, so a worker counts as usable only when the
    // constructor has set it.
    bool ok = false;
    TDecrypt_thr *worker = nullptr;
    try {
        // The worker takes every value it needs here and reads no window.
        worker = new TDecrypt_thr(FileName, FileName, OutputName, Password, handle_, wait->handle(),
                                  which_threads_frm ? which_threads_frm->handle() : 0, ok, WipeSource, all_at_once,
                                  wipe_loop, [this](const QString &line) { into_m3(line); });
    } catch (...) {
        // When the constructor throws, new frees the worker's memory itself, which leaves only the
        // form to delete.
        delete wait;
        platform::prompter().warning(QStringLiteral("Could not create the decryption thread.\rDecryption was aborted."));
        return;
    }
    if (!ok) {
        // WM_DECRYPT_THREAD_FAILED has told the user; the next file goes on.
        delete worker;
        delete wait;
        return;
    }
    worker->set_priority(platform::WorkerThread::Priority::Lower);
    // Priority and self-deletion are set before resume: once running, the worker may end and free
    // itself at any moment, so the pointer must not be used after that call.
    worker->set_free_on_terminate(true);
    // Noted before resume, so that even a worker that ends at once has been noted as started
    // first.
    note_worker_started();
    worker->resume();

    if (!all_at_once) {
        // Places the wait form one pixel below the log form, or level with this window when there
        // is no log form: a log form at y 100 with a frame 250 high gives 351.
        const int top = log_frm ? log_frm->y() + log_frm->frameGeometry().height() + 1 : y();
        settings::wait_for_worker(wait, latch, QPoint(x() + 15, top));
    } else {
        // Nothing waits in this branch: the function returns while the worker may still be
        // running, so several can run together.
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
