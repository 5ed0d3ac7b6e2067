#include "app/archive_windows.h"

#include "app/configuration.h"
#include "app/main_window.h"
#include "archive/archive_form.h"
#include "archive/big_archive_ops.h"
#include "archive/compress_dlg_form.h"
#include "archive/compressor_frame.h"
#include "archive/mail_creation_form.h"
#include "engine/connect_unit.h"
#include "platform/prompter.h"
#include "platform/process.h"
#include "platform/window_messages.h"
#include "help/bubble_form.h"
#include "dialogs/compressing_wait_form.h"
#include "dialogs/enter_string_form.h"
#include "dialogs/log_form.h"
#include "dialogs/run_windows.h"
#include "settings/show_boxes.h"

#include <QFileInfo>
#include <QLabel>

namespace app {

namespace {

// The main window hides while a modal archive window is up, and comes back
// whatever the outcome, as a normal window even when it was minimised.
class HiddenMainWindow {
public:
    HiddenMainWindow(Tcrypt_frm &w, Tlog_frm *log) : w_(w)
    {
        if (log)
            log->close();
        w_.hide();
    }
    ~HiddenMainWindow() { w_.show_again(); }

private:
    Tcrypt_frm &w_;
};

// The progress of the archive jobs: through the main window's compressor
// frame, the sender of their status lines.
archive::ArchiveProgress *compressor_progress(Tcrypt_frm &w)
{
    auto *frame = w.findChild<Tcompressor_frame *>();
    return frame ? &frame->progress() : nullptr;
}

// The archive windows' Live Help button works the main window's switch.
archive::LiveHelpToggle live_help_switch(Tcrypt_frm &w)
{
    return [&w] {
        w.live_help().start_stop_live_help();
        return w.live_help().on();
    };
}

}  // namespace

QString ArchiveWindows::dir() const { return configuration_.dir(); }
QString ArchiveWindows::program_dir() const { return configuration_.program().dir; }
QString ArchiveWindows::selected_file_name() const
{
    // The browser gives the selected item's whole path.
    const QString path = window_.browser().get_file_name_of_selected();
    return path.isEmpty() ? path : QFileInfo(path).fileName();
}

std::optional<ArchiveChoice> ArchiveWindows::ask_archive(const QString &folder, const QString &proposed,
                                                          const QStringList &files)
{
    // The dialog's password goes straight into the choice's bytes; the
    // answer carries the path only.
    std::optional<engine::PasswordBytes> typed;
    const QVariant answer = prompter_.ask(
        QStringLiteral("archive_creation"), {{QStringLiteral("text"), proposed}, {QStringLiteral("folder"), folder}},
        [&]() -> QVariant {
            Tcompress_dlg_frm dialog(prompter_, &window_);
            dialog.set_live_help_bubble(windows_.bubble);
            dialog.set_live_help_switch(live_help_switch(window_));
            dialog.set_help_opener(open_help_);
            dialog.set_cursor_source(&window_);
            dialog.set_folder(folder);
            dialog.set_name(proposed);
            dialog.set_files(files);
            dialog.set_status(QStringLiteral("Files to be compressed: [%1]").arg(files.size()));
            HiddenMainWindow hidden(window_, windows_.log);
            if (dialog.exec() != 1)
                return QVariant();
            if (dialog.is_protected())
                typed.emplace(dialog.take_password());
            return QStringList{dialog.archive_file()};
        });
    if (!answer.isValid())
        return std::nullopt;
    QStringList parts = answer.toStringList();
    ArchiveChoice choice{parts.value(0), {}};
    if (typed)
        choice.password = std::move(*typed);
    else
        choice.password.assign(parts.value(1));
    if (parts.size() > 1)
        parts[1].fill(QChar(0));
    return choice;
}

platform::Status ArchiveWindows::create_archive(const QStringList &files, const QString &path,
                                                const engine::PasswordBytes &password)
{
    // On a command's worker: the compressor frame is found on the window's
    // thread, where its progress window shows what the writer queues.
    archive::ArchiveProgress *progress = nullptr;
    platform::run_on_gui_blocking([&] { progress = compressor_progress(window_); });
    const engine::Outcome outcome = archive::create_archive(
        {.files = files, .archive = path, .password = password.copy(), .progress = progress, .outputs = outputs_});
    // The writer's boxes carry their whole text; a failure has no reason.
    // They show on the window's thread while the worker waits.
    platform::run_on_gui_blocking([&] { settings::show_boxes(prompter_, outcome.boxes); });
    return outcome.ok() ? platform::Status() : platform::Status::failure({});
}

bool ArchiveWindows::show_archive(const QString &archive_name)
{
    Tarchive_frm window(configuration_.dir(), prompter_, &window_);
    window.set_outputs(outputs_);
    window.set_worker_start(start_worker_);
    window.set_live_help_bubble(windows_.bubble);
    window.set_live_help_switch(live_help_switch(window_));
    window.set_cursor_source(&window_);
    if (archive::ArchiveProgress *progress = compressor_progress(window_))
        window.set_progress(progress);
    if (window_.live_help().on())
        window.set_live_help_shown(true);
    window.set_archive_name(archive_name);
    if (!window.read_the_header(archive_name))
        return false;
    HiddenMainWindow hidden(window_, windows_.log);
    window.exec();
    return true;
}

std::optional<QString> ArchiveWindows::ask_sfx_name()
{
    return settings::enter_string(prompter_, QStringLiteral("Enter the name of SFX file you want to create:"), true, &window_);
}

SfxOutcome ArchiveWindows::build_sfx(const QStringList &files, const QString &stub, const QString &output,
                                     qint32 has_encrypted, qint32 is_protected, const QString &signature, bool replace)
{
    // On a command's worker: the "Working..." window is shown and hidden on
    // the window's thread, in the order the builder asks.
    const settings::RunWindows *windows = &windows_;
    return build_sfx_file(
        files, stub, output, sfx_magic, has_encrypted, is_protected, signature,
        [windows](const QString &text) {
            platform::run_on_gui_queued([windows, text] { show_compress_wait_frm(windows->compressing, text); });
        },
        [windows] { platform::run_on_gui_queued([windows] { hide_compress_wait_frm(windows->compressing); }); },
        replace, outputs_);
}

void ArchiveWindows::show_sfx_report(const QString &name, const QStringList &files)
{
    const SfxReport report = sfx_report(name, files);
    viewers_.show_text_lines(report.lines, report.count_panel, report.name_panel, true);
}

void ArchiveWindows::compose_mail(const QString &attachment)
{
    Tmail_creation_frm mail(configuration_.dir(), prompter_, outputs_, &window_);
    mail.set_help_opener(open_help_);
    mail.attach({attachment});
    mail.exec();
}

void ArchiveViewerPart::open_archive(const QString &file)
{
    if (open)
        open(file);
}

void show_compress_wait_frm(Tcompressing_wait_frm *window, const QString &Text)
{
    if (!window)
        return;
    window->set_status(Text);
    window->show();
}

void hide_compress_wait_frm(Tcompressing_wait_frm *window)
{
    if (window)
        window->hide();
}

bool handle_compress_message(Tcompressing_wait_frm *window, unsigned msg)
{
    // The window paints when the loop next turns: the archive jobs run on
    // workers.
    switch (msg) {
    case platform::WM_COMPRESSING:
        show_compress_wait_frm(window, QStringLiteral("Compressing."));
        return true;
    case platform::WM_DECOMPRESSING:
        show_compress_wait_frm(window, QStringLiteral("De-compressing"));
        return true;
    case platform::WM_COMPRESS_DONE:
        hide_compress_wait_frm(window);
        return true;
    case platform::WM_DECOMPRESS_FAILED:
        show_compress_wait_frm(window, QStringLiteral("Error Decompressing."));
        return true;
    case platform::WM_COMPRESS_FAILED:
        show_compress_wait_frm(window, QStringLiteral("Error Compressing."));
        return true;
    default:
        return false;
    }
}

}  // namespace app
