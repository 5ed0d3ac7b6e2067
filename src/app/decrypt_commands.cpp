// The decrypt-to-file command with its workers, and the older format's
// decryption through its library.

#include "app/command_scopes.h"
#include "app/command_windows.h"
#include "app/encrypt_command.h"
#include "app/old_format.h"
#include "app/open_by_kind.h"
#include "app/selected_list.h"
#include "app/main_window.h"
#include "links/viewer_link.h"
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

namespace {

using app::file_name_part;

const QString kBlankPassword = QStringLiteral("You may not use blank password.\rOperation aborted.");

// The text of a log file for a box, when no text viewer can show it.
QString log_text(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.read(64 * 1024)).replace(QLatin1Char('\n'), QLatin1Char('\r'));
}

}  // namespace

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
        if (message_frm)
            message_frm->update_lbl_st(text);
    });

    take_browser_drops(tbn_encrypt_selected, app::DropButton::Encrypt, [this] { tbn_encrypt_selectedClick(); });
    take_browser_drops(tbn_decr, app::DropButton::Decrypt, [this] { tbn_decrClick(); });
    take_browser_drops(tbn_decr_to_mem, app::DropButton::DecryptToMemory, [this] { tbn_decr_to_memClick(); });

    // The File menu: "Decrypt" and "Decrypt to memory" follow "Encrypt", the
    // compatibility item comes before "Exit" and waits for the browser.
    const QList<QAction *> items = File1->actions();
    const qsizetype at = items.indexOf(Encrypt1);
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
    File1->insertSeparator(Exit1);

    add_shortcut(Qt::CTRL | Qt::Key_D, [this] { tbn_decrClick(); });
    add_shortcut(Qt::CTRL | Qt::Key_M, [this] { tbn_decr_to_memClick(); });
}

// ---- Options ------------------------------------------------------------

bool Tcrypt_frm::option_all_decryption_at_once() const
{
    return options_frm ? options_frm->cb_start_all_decryption_thread_at_once->isChecked() : options_.all_threads_dec;
}

void Tcrypt_frm::set_option_all_decryption_at_once(bool on)
{
    if (options_frm)
        options_frm->cb_start_all_decryption_thread_at_once->setChecked(on);
    options_.all_threads_dec = on;
}

bool Tcrypt_frm::option_delete_after_decryption() const
{
    return options_frm ? options_frm->cb_delete_encypted_file_after_decyption->isChecked() : options_.del_after_dec;
}

bool Tcrypt_frm::option_decrypt_no_extension() const
{
    return options_frm ? options_frm->cb_decrypt_no_extension_files->isChecked() : options_.No_extension;
}

bool Tcrypt_frm::option_return_focus_after_viewer() const
{
    return options_frm ? options_frm->cb_after_open_viewer_return_focus_to_main->isChecked() : options_.restore_focus;
}

// ---- Decrypt to file ----------------------------------------------------

std::optional<QString> Tcrypt_frm::get_decrypt_password(const QString &Text, int Count, bool HideOnCancel)
{
    std::optional<QString> password = get_password(2, Text, Count);
    if (!password) {
        if (HideOnCancel)
            show_hide_panel_memos(false);
        return std::nullopt;
    }
    if (password->isEmpty()) {
        show_hide_panel_memos(false);
        platform::prompter().information(kBlankPassword);
        return std::nullopt;
    }
    return password;
}

void Tcrypt_frm::tbn_decrClick()
{
    m3->clear();
    const int count = app::selected_count();
    if (count == 0) {
        platform::prompter().information(QStringLiteral("You have not selected any files to decrypt."));
        browser_->deselect_all();
        return;
    }
    std::optional<QString> password = get_decrypt_password(
        QStringLiteral("Files Selected: [") + QString::number(count) + QStringLiteral("]"), count, false);
    if (!password)
        return;
    app::ScopeExit clear_pw([this] { app::clear_secret(pw); });
    pw = *password;
    app::clear_secret(*password);
    show_hide_panel_memos(true);
    {
        app::SelectedListLock lock;
        decrypt_all_selected_using_thread();
    }
    browser_->sh_lv_refresh();
    browser_->deselect_all();
    list_of_selected_frm->clear_lb1();
    browser_->enter_lv_and_select();
    show_hide_panel_memos(false);
    if (which_threads_frm)
        send_progress_command(which_threads_frm->handle(), handle_, QStringLiteral("C"));
}

void Tcrypt_frm::decrypt_all_selected_using_thread()
{
    m3->clear();
    const int count = app::selected_count();
    if (count == 0) {
        platform::prompter().information(QStringLiteral("You have not selected files any to decrypt."));
        return;
    }
    if (option_all_decryption_at_once() && count > app::kMaxWorkersAtOnce) {
        platform::prompter().information(QStringLiteral(
            "The number of selected files exceeds 200.\rSpawning of all decryption threads at once for so many files is not allowed.\rThreads will be executed one at a time.\r"));
        set_option_all_decryption_at_once(false);
    }

    // Every file is checked (and its attributes cleared) before the first
    // one is decrypted; the first failure stops the whole command.
    bool failed = false;
    for (int i = 0; i < count && !failed; ++i) {
        QString path;
        list_of_selected_frm->peek(i, path);
        if (!QFileInfo(path).isFile()) {
            into_m3(QStringLiteral("File not found.") + path + QStringLiteral("#"));
            platform::prompter().warning(QStringLiteral("The file: \r") + path +
                                         QStringLiteral("\r\rwas not found in the directory specified."));
            failed = true;
        }
        into_m3(QStringLiteral("Attrs:") + path + QStringLiteral("#"));
        if (!clear_file_attributes(path)) {
            platform::prompter().error(QStringLiteral("Could not clear the file attributes for the file:\r") + path +
                                       QStringLiteral("\rDecryption is now stopping.\rCheck that the file is not write protected."));
            failed = true;
        }
    }
    if (failed) {
        platform::prompter().warning(QStringLiteral("Decryption operation has now been stopped."));
        return;
    }

    stop_requested = false;
    // The run keeps its own copy: a command opened while the message loop
    // runs between files sets and clears pw.
    QString password = pw;
    app::ScopeExit clear_password([&password] { app::clear_secret(password); });
    if (log_frm) {
        log_frm->clear_memo();
        log_frm->set_heading(QStringLiteral("Decryption Log."));
        log_frm->move(x(), y() + 1);
        log_frm->show();
    }
    while (list_of_selected_frm->countLb1() > 0 && !stop_requested) {
        QString path;
        list_of_selected_frm->get_from_lb1(path);
        dercypt_one_using_thread(path, QString(), password, option_delete_after_decryption());
    }
    bring_up();
    if (log_frm && log_frm->has_items())
        log_frm->show();
}

void Tcrypt_frm::dercypt_one_using_thread(const QString &FileName, const QString &OutputName,
                                          const QString &Password, bool WipeSource)
{
    if (app::lower_extension(FileName) == QLatin1String(".mvo")) {
        if (log_frm)
            log_frm->hide();
        if (platform::prompter().confirm(QStringLiteral("The File: [") + FileName +
                                         QStringLiteral("]\rHas been created by an earlier version of MVN.\rThe file can only be decrypted in Compatibility mode.\rFor more information see the help file.\r\rDo you want to decrypt the file using compatibility mode? ")))
            do_a_compatibility_decrpyption(FileName, Password);
        return;
    }

    QPointer<Twait_frm> wait = new Twait_frm(this);
    const auto latch = wait->latch();
    const bool all_at_once = option_all_decryption_at_once();
    bool ok = false;
    TDecrypt_thr *worker = nullptr;
    try {
        // The worker takes every value it needs here and reads no window.
        worker = new TDecrypt_thr(FileName, FileName, OutputName, Password, handle_, wait->handle(),
                                  which_threads_frm ? which_threads_frm->handle() : 0, ok, WipeSource, all_at_once,
                                  wipe_loop, [this](const QString &line) { into_m3(line); });
    } catch (...) {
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
    worker->set_free_on_terminate(true);
    note_worker_started();
    worker->resume();

    if (!all_at_once) {
        const int top = log_frm ? log_frm->y() + log_frm->frameGeometry().height() + 1 : y();
        settings::wait_for_worker(wait, latch, QPoint(x() + 15, top));
    } else {
        delete wait;
    }
    processMsgs();
}

void Tcrypt_frm::decrypt_one_to_file(const QString &FileName)
{
    std::optional<QString> password = get_decrypt_password(FileName, 1, false);
    if (!password)
        return;
    app::ScopeExit clear_pw([this] { app::clear_secret(pw); });
    pw = *password;
    app::clear_secret(*password);
    dercypt_one_using_thread(FileName, QString(), pw, option_delete_after_decryption());
    bring_up();
}

// ---- The older format ---------------------------------------------------

void Tcrypt_frm::CompatibilityDecryption1Click()
{
    const int count = app::selected_count();
    if (count == 0) {
        platform::prompter().information(QStringLiteral("You have not selected any files to decrypt."));
        show_hide_panel_memos(false);
        browser_->deselect_all();
        return;
    }
    std::optional<QString> password = get_decrypt_password(QString(), count, true);
    if (!password)
        return;
    app::ScopeExit clear_pw([&password] { app::clear_secret(*password); });
    stop_requested = false;
    app::SelectedListLock lock;
    while (list_of_selected_frm->countLb1() > 0 && !stop_requested) {
        QString path;
        list_of_selected_frm->get_from_lb1(path);
        do_a_compatibility_decrpyption(path, *password);
    }
}

void Tcrypt_frm::do_a_compatibility_decrpyption(const QString &FileName, const QString &Password)
{
    bool progress_shown = false;
    app::OldFormatHooks hooks;
    hooks.temp_name = [] { return get_temp_file_name(); };
    hooks.before_call = [&] {
        if (!message_frm)
            return;
        message_frm->lbl_heading->setText(QStringLiteral("Compatibility Decryption."));
        message_frm->m1->setPlainText(QStringLiteral("Decryption in progress"));
        message_frm->m1->appendPlainText(QStringLiteral("File: ") + file_name_part(FileName));
        message_frm->start(false);
        message_frm->show();
        progress_shown = true;
        processMsgs();
    };
    hooks.after_call = [&] {
        if (message_frm && progress_shown)
            message_frm->close();
    };
    const app::OldFormatResult r =
        app::call_old_format_library(app_dir + QLatin1String(app::kOldFormatLibrary), FileName, Password, hooks);
    if (r.outcome != app::OldFormatOutcome::Called) {
        platform::prompter().message_box(app::old_format_refusal_kind(r.outcome), platform::Buttons::Ok,
                                         app::old_format_refusal(r.outcome));
        return;
    }

    // The log is shown in a text viewer; while there is none, in a box.
    auto show_log = [&r](bool modal) {
        links::ViewerLink &viewers = links::viewer_link();
        if (viewers.available().text)
            viewers.show_text(r.log_file, false, modal);
        else
            platform::prompter().show_message(log_text(r.log_file));
    };
    if (r.code == 0) {
        if (platform::prompter().confirm(QStringLiteral("Successfully finished the Decryption.\rDo you want to see the log file?")))
            show_log(true);
    } else {
        show_log(false);
        platform::prompter().warning(QStringLiteral("An error occured during decryption.\rSee the log for details."));
    }
    browser_->refresh_lv_TV();
}
