#pragma once

// The commands of the running program: each verb hands a command class its
// context (the selection, the options as they are now, the prompter, the
// status output, the workers, the browser, the window and the folders) and
// runs it. The services the commands work through live here.

#include "app/archive_windows.h"
#include "app/command_context.h"
#include "app/command_services.h"
#include "app/drops.h"
#include "app/file_dialogs.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform {
class OutputFileOps;
class Prompter;
}

class Tcrypt_frm;

namespace app {

class Configuration;
class RunState;
class Workers;

class MainCommands {
public:
    // stop_thumbnails stops the folder thumbnailing.
    // windows: the run's other windows the services use.
    // selected: the selected-files list the commands consume.
    // open_help opens the program's help (the archive windows' Help buttons).
    // outputs: the file operations of the files the commands write (not
    // owned; none: the real ones).
    MainCommands(Tcrypt_frm &window, Configuration &configuration, RunState &state, Workers &workers,
                 const settings::RunWindows &windows, links::SelectedFiles &selected, links::ViewerLink &viewers,
                 platform::Prompter &prompter, std::function<void()> stop_thumbnails,
                 archive::HelpOpener open_help, platform::OutputFileOps *outputs = nullptr);

    // Where the services' messages come from (the main window's handle).
    void set_handle(platform::WindowHandle handle);
    MainSelection &selection() { return selection_; }
    MainStatus &status() { return status_; }
    FileDialogs &file_dialogs() { return file_dialogs_; }

    // The context a command runs in, with the options as they are now.
    CommandContext command_context();
    CommandOptions command_options() const;

    // ---- Encryption, decryption and viewing ----
    void tbn_encrypt_selectedClick();
    void tbn_decrClick();
    void decrypt_one_to_file(const QString &FileName);
    void CompatibilityDecryption1Click();
    void tbn_decr_to_memClick();
    // 0 decrypted and handed on, 1 not decrypted, 2 wrong password, 3 a kind
    // that cannot be shown, -1 no thumbnail, -15 integrity record mismatch.
    int decrypt_to_memory(const QString &FileName, QString &InnerExt, const engine::PasswordBytes &Password,
                          QByteArray &Stream, bool AddThumbnail);
    // 0, or -1 when FileName does not exist. DeleteAfter: FileName is a
    // plaintext viewing copy, wiped when its viewer is done with it.
    int operate_on_file(const QString &FileName, bool DeleteAfter);
    void a_node_was_picked(const QString &FileName);

    // ---- Drops ----
    // Files dropped on the main window.
    void WMDropFiles(const QStringList &names);
    // The browser's drags dropped on a toolbar button: its question, then
    // its command on Yes.
    void button_drop(DropButton which);
    void tbn_encrypt_selectedDragDrop() { button_drop(DropButton::Encrypt); }
    void tbn_decrDragDrop() { button_drop(DropButton::Decrypt); }
    void tbn_decr_to_memDragDrop() { button_drop(DropButton::DecryptToMemory); }
    void wipe_file_btnDragDrop() { button_drop(DropButton::Wipe); }

    // ---- Files and folders ----
    void WipeFile1Click();
    void copy_many();
    void move_many();
    // Asks for a new name of Path; true when the file got it.
    bool rename_file(const QString &Path);
    void MakeDirectory1Click();
    // Dir ends with "/"; the browser goes to its parent.
    void remove_this_dir(const QString &Dir);
    void get_dir_information(const QString &Dir);
    void Driveinformation1Click();
    void view_any_file(const QString &FileName);
    void use_windows_to_run(const QString &FileName);
    void OpenWindir(const QString &Folder);

    // ---- Archives and self-extracting files ----
    void compress_btnClick();
    void decompress_btnClick();
    void readHeader(const QString &ArchiveName);
    void Selfextractingfile1Click();
    void CreateSFXandEmailit1Click();

private:
    Tcrypt_frm &window_;
    Configuration &configuration_;
    RunState &state_;
    Workers &workers_;
    platform::Prompter &prompter_;
    MainSelection selection_;
    MainStatus status_;
    MainProgress progress_;
    std::unique_ptr<FileOps> files_;
    MainCommandWindow command_window_;
    FileDialogs file_dialogs_;
    ArchiveWindows archive_windows_;
    links::ViewerLink &viewers_;
    engine::StatusLines engine_status_;
};

}  // namespace app
