#pragma once

// The main window's side of the file commands: the destination and rename
// dialogs, the copy and move routines with the progress grid, the
// "Working..." window and the desktop's opener.

#include "app/file_commands.h"

class Tcrypt_frm;

namespace app {

class MainWindowFileServices : public FileWindowServices {
public:
    explicit MainWindowFileServices(Tcrypt_frm &w) : w_(w) {}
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
    Tcrypt_frm &w_;
};

}  // namespace app
