#pragma once

// The file commands' windows: the destination and rename dialogs, the copy
// and move routines with the progress grid, the "Working..." window and the
// desktop's opener.

#include "app/file_commands.h"
#include "browser/change_file_name_form.h"
#include "engine/status_output.h"
#include "platform/window_messages.h"

#include <utility>

namespace platform {
class OutputFileOps;
class Prompter;
}

class QWidget;
namespace settings {
struct RunWindows;
}

namespace app {

class Configuration;

class FileDialogs : public FileWindowServices {
public:
    // parent: the dialogs' owner.
    // windows: the progress grid, the progress window and the "Working..."
    // window.
    // memo: the status memo the move's wipe writes to.
    // outputs: the file operations of the copies (not owned; none: the real
    // ones).
    FileDialogs(QWidget *parent, const Configuration &configuration, const settings::RunWindows &windows,
                engine::StatusSink memo, platform::Prompter &prompter, platform::OutputFileOps *outputs = nullptr)
        : parent_(parent), configuration_(configuration), windows_(windows), memo_(std::move(memo)), prompter_(prompter),
          outputs_(outputs), rename_(prompter, parent)
    {
    }
    // Where the progress grid's commands come from (the main window's handle).
    void set_handle(platform::WindowHandle handle) { handle_ = handle; }

    QString choose_destination(const QString &start, const QString &operation, const QString &count) override;
    QString ask_new_name(const QString &old_name) override;
    int copy(const QString &source, const QString &destination) override;
    int move(const QString &source, const QString &destination) override;
    int rename(const QString &path, const QString &new_name) override;
    void close_progress_grid() override;
    void show_working(const QString &text) override;
    void hide_working() override;
    bool open_document(const QString &path) override;

private:
    QWidget *parent_;
    const Configuration &configuration_;
    const settings::RunWindows &windows_;
    const engine::StatusSink memo_;
    platform::Prompter &prompter_;
    platform::OutputFileOps *outputs_;
    platform::WindowHandle handle_ = 0;
    // The one rename dialog of the main window.
    browser::RenameDialog rename_;
};

}  // namespace app
