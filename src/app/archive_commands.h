#pragma once

// The main window's commands that pack the selected files: a ".cmp" archive
// of them, opening one archive in its contents window, and a self-extracting
// file (optionally handed to the mail composer).

#include "app/command_context.h"
#include "engine/connect_unit.h"
#include "engine/password_bytes.h"
#include "platform/plain/status.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace app {

// What the archive creation dialog answered.
struct ArchiveChoice {
    QString path;
    engine::PasswordBytes password;  // empty: no password
};

// What these commands need of the main window and its dialogs.
class ArchiveWindowServices {
public:
    virtual ~ArchiveWindowServices() = default;
    // The current folder, ending with "/".
    virtual QString dir() const = 0;
    // The folder of the program, ending with "/".
    virtual QString program_dir() const = 0;
    // The file-name part of the file selected in the browser ("" for none).
    virtual QString selected_file_name() const = 0;
    // The creation dialog with the folder, the proposed name and the files;
    // nullopt when it was closed.
    virtual std::optional<ArchiveChoice> ask_archive(const QString &folder, const QString &proposed,
                                                     const QStringList &files) = 0;
    // Writes the archive, on a command's worker. A failure with an empty
    // reason: the writer's own boxes have been shown (on the window's
    // thread).
    virtual platform::Status create_archive(const QStringList &files, const QString &path,
                                            const engine::PasswordBytes &password) = 0;
    // Lists archive in the contents window and shows it modally; false when
    // it could not be read (the window is then not shown).
    virtual bool show_archive(const QString &archive) = 0;
    // The self-extracting file's name (the text-entry dialog); nullopt for a
    // cancel.
    virtual std::optional<QString> ask_sfx_name() = 0;
    // Builds the file on a command's worker: shows nothing but the
    // "Working..." window (queued to the window's thread); the caller shows
    // the builder's boxes. written names the file written, which is output
    // or, when output is taken and replace is off, the first free numbered
    // name. replace is on only when the user agreed to overwrite output.
    virtual SfxOutcome build_sfx(const QStringList &files, const QString &stub, const QString &output,
                                 qint32 has_encrypted, qint32 is_protected, const QString &signature,
                                 bool replace) = 0;
    // The list of the files put into a self-extracting file.
    virtual void show_sfx_report(const QString &name, const QStringList &files) = 0;
    // The mail composer with attachment in its list.
    virtual void compose_mail(const QString &attachment) = 0;
};

// The proposed archive name: one path gives the browser's selected file
// name (or "enter_name"); several give the current folder's own name (or
// "enter_name" at the root).
QString proposed_archive_name(int count, const QString &selected_file_name, const QString &dir);

// The report of a self-extracting file name holding files: its lines and
// the two panels of the text viewer's status bar.
struct SfxReport {
    QStringList lines;
    QString count_panel;  // panel 0
    QString name_panel;   // panel 1
};
SfxReport sfx_report(const QString &name, const QStringList &files);

class ArchiveFilesCommand {
public:
    ArchiveFilesCommand(CommandContext &ctx, ArchiveWindowServices &services) : ctx_(ctx), services_(services) {}
    void run();

private:
    CommandContext &ctx_;
    ArchiveWindowServices &services_;
};

class OpenArchiveCommand {
public:
    OpenArchiveCommand(CommandContext &ctx, ArchiveWindowServices &services) : ctx_(ctx), services_(services) {}
    // The decompress button: the one selected path is opened.
    void run();
    // Opens ArchiveName in the contents window, or says it cannot.
    void read_header(const QString &ArchiveName);

private:
    CommandContext &ctx_;
    ArchiveWindowServices &services_;
};

class SfxCommand {
public:
    // What a run ends with: the number of files put into the
    // self-extracting file, or -1; and its path.
    using Done = std::function<void(int count, const QString &path)>;

    SfxCommand(CommandContext &ctx, ArchiveWindowServices &services) : ctx_(ctx), services_(services) {}
    // Asks, then builds the file on a command's worker; done runs on the
    // window's thread once the build has ended (or the stub was missing).
    // A run refused or cancelled before the build does not call done.
    // Stop or the window closing during the build leaves the file as the
    // builder made it and asks nothing more (done gets -1).
    void create_sfx(Done done = {});
    void run();
    // Builds it and hands it to the mail composer.
    void run_and_mail();

private:
    CommandContext &ctx_;
    ArchiveWindowServices &services_;
};

// The magic number of self-extracting files.
inline constexpr qint64 sfx_magic = 6717155;

}  // namespace app
