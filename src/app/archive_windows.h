#pragma once

// The archive commands' windows: the creation dialog, the contents window,
// the text entry, the report of a self-extracting file and the mail
// composer, each shown modally while the main window hides where the program
// hides it. Also the "Working..." window of the compressor's messages.

#include "app/archive_commands.h"
#include "archive/live_help_button.h"
#include "links/viewer_link.h"
#include "platform/worker_thread.h"

#include <functional>

namespace platform {
class OutputFileOps;
class Prompter;
}

class Tcompressing_wait_frm;
class Tcrypt_frm;

namespace settings {
struct RunWindows;
}

namespace app {

class Configuration;

class ArchiveWindows : public ArchiveWindowServices {
public:
    // window: hidden while a window is up, and the windows' owner; windows
    // hold the log window, the "Working..." window and the live-help bubble.
    // viewers show the reports; open_help opens the program's help from the
    // windows' Help buttons. outputs: the file operations of the files the
    // windows write (not owned; none: the real ones). start_worker runs the
    // extraction's worker (none: a thread of its own).
    ArchiveWindows(Tcrypt_frm &window, const Configuration &configuration, const settings::RunWindows &windows,
                   links::ViewerLink &viewers, platform::Prompter &prompter, archive::HelpOpener open_help,
                   platform::OutputFileOps *outputs = nullptr, platform::WorkerStart start_worker = {})
        : window_(window),
          configuration_(configuration),
          windows_(windows),
          viewers_(viewers),
          prompter_(prompter),
          open_help_(std::move(open_help)),
          outputs_(outputs),
          start_worker_(std::move(start_worker))
    {
    }
    QString dir() const override;
    QString program_dir() const override;
    QString selected_file_name() const override;
    std::optional<ArchiveChoice> ask_archive(const QString &folder, const QString &proposed,
                                             const QStringList &files) override;
    platform::Status create_archive(const QStringList &files, const QString &path,
                                    const engine::PasswordBytes &password) override;
    bool show_archive(const QString &archive) override;
    std::optional<QString> ask_sfx_name() override;
    SfxOutcome build_sfx(const QStringList &files, const QString &stub, const QString &output, qint32 has_encrypted,
                         qint32 is_protected, const QString &signature, bool replace) override;
    void show_sfx_report(const QString &name, const QStringList &files) override;
    void compose_mail(const QString &attachment) override;

private:
    Tcrypt_frm &window_;
    const Configuration &configuration_;
    const settings::RunWindows &windows_;
    links::ViewerLink &viewers_;
    platform::Prompter &prompter_;
    archive::HelpOpener open_help_;
    platform::OutputFileOps *outputs_;
    platform::WorkerStart start_worker_;
};

// The archive part of the viewer link: an archive opened by its kind goes
// to the contents window (through open, set once the program runs).
class ArchiveViewerPart : public links::ViewerLink {
public:
    std::function<void(const QString &)> open;

    links::ViewerKinds available() const override
    {
        links::ViewerKinds k;
        k.archive = true;
        return k;
    }
    void open_archive(const QString &file) override;
};

// The "Working..." window shows text (without blocking); it paints when the
// message loop next turns.
void show_compress_wait_frm(Tcompressing_wait_frm *window, const QString &Text);
void hide_compress_wait_frm(Tcompressing_wait_frm *window);
// The main window's handling of the compressor's messages (shown in window);
// true when msg is one of them.
bool handle_compress_message(Tcompressing_wait_frm *window, unsigned msg);

}  // namespace app
