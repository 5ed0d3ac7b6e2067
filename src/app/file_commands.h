#pragma once

// The main window's commands on files and folders that encrypt nothing:
// wipe, copy and move the selected files, rename one file, make and remove
// a folder, a folder's and a drive's figures, the bytes of a file, and
// opening a file or a folder with the desktop.

#include "app/command_context.h"

#include <QString>

#include <cstdint>

namespace app {

// What these commands need of the dialogs and the copy routines.
class FileWindowServices {
public:
    virtual ~FileWindowServices() = default;
    // The destination dialog opened at start, with the operation and the
    // count texts: the chosen folder (ending with "/"), "" for a cancel.
    virtual QString choose_destination(const QString &start, const QString &operation, const QString &count) = 0;
    // The rename dialog: the new name as typed, "" when it was left without OK.
    virtual QString ask_new_name(const QString &old_name) = 0;
    // Copies or moves one file with its questions and the progress grid:
    // 0 done, 1 nothing done, negative a failure (move: -1 the copy failed,
    // -10 the copy is in place but the source was not wiped). Called on the
    // command's worker: what they show goes to the window's thread.
    virtual int copy(const QString &source, const QString &destination) = 0;
    virtual int move(const QString &source, const QString &destination) = 0;
    // Renames path within its own folder, never replacing a file: 0, 1 for
    // a name that is not one path component, EEXIST, or another errno.
    virtual int rename(const QString &path, const QString &new_name) = 0;
    virtual void close_progress_grid() = 0;
    // The "Working..." window.
    virtual void show_working(const QString &text) = 0;
    virtual void hide_working() = 0;
    // Opens a file or a folder with the desktop's own opener; false when
    // nothing could.
    virtual bool open_document(const QString &path) = 0;
};

// The size line of a folder's information: whole kilobytes (halves to the
// even neighbour) when that is above 0, else the bytes.
QString folder_size_text(qint64 total_bytes);

struct FolderFigures {
    std::int32_t files = 0;
    std::int32_t folders = 0;
    std::int32_t images = 0;
    std::int32_t encrypted = 0;
    qint64 bytes = 0;
};
QString folder_information_text(const QString &dir, const FolderFigures &f);

// "Wipe": every selected regular file, after one question. The files are
// wiped on a worker (ctx.workers.run_command); the list stays locked until
// its end, which brings the browser up to date.
class WipeCommand {
public:
    explicit WipeCommand(CommandContext &ctx) : ctx_(ctx) {}
    void run();

private:
    // The worker's loop: takes the selected files one by one until the list
    // is empty or Stop was pressed.
    static void wipe_many(CommandContext &ctx);
    CommandContext &ctx_;
};

// "Copy Files" and "Move Files": every selected regular file into one
// chosen folder. The files are copied on a worker (ctx.workers.run_command);
// services must outlive it. The list stays locked until the worker's end.
class CopyMoveCommand {
public:
    enum Kind { Copy, Move };
    CopyMoveCommand(CommandContext &ctx, FileWindowServices &services, Kind kind) : ctx_(ctx), services_(services), kind_(kind) {}
    void run();

private:
    CommandContext &ctx_;
    FileWindowServices &services_;
    Kind kind_;
};

class RenameCommand {
public:
    RenameCommand(CommandContext &ctx, FileWindowServices &services) : ctx_(ctx), services_(services) {}
    // True when the file got its new name.
    bool run(const QString &path);

private:
    CommandContext &ctx_;
    FileWindowServices &services_;
};

// A new folder in the current folder.
class MakeDirectoryCommand {
public:
    explicit MakeDirectoryCommand(CommandContext &ctx) : ctx_(ctx) {}
    void run();

private:
    CommandContext &ctx_;
};

class RemoveDirectoryCommand {
public:
    explicit RemoveDirectoryCommand(CommandContext &ctx) : ctx_(ctx) {}
    // dir ends with "/"; the browser goes to its parent.
    void run(const QString &dir);

private:
    CommandContext &ctx_;
};

class FolderInformationCommand {
public:
    FolderInformationCommand(CommandContext &ctx, FileWindowServices &services) : ctx_(ctx), services_(services) {}
    void run(const QString &dir);

private:
    CommandContext &ctx_;
    FileWindowServices &services_;
};

// The figures of the volume that holds the browser's folder.
class DriveInformationCommand {
public:
    explicit DriveInformationCommand(CommandContext &ctx) : ctx_(ctx) {}
    void run();

private:
    CommandContext &ctx_;
};

// The bytes of a file, its desktop opener, and its folder.
class OpenFileCommands {
public:
    OpenFileCommands(CommandContext &ctx, FileWindowServices &services) : ctx_(ctx), services_(services) {}
    void view_any_file(const QString &path);
    void use_windows_to_run(const QString &path);
    void OpenWindir(const QString &folder);

private:
    CommandContext &ctx_;
    FileWindowServices &services_;
};

}  // namespace app
