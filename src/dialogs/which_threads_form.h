#pragma once

// The running-threads window: lists the worker threads in flight, driven by
// the text commands the workers send it.

#include "platform/window_messages.h"
#include "dialogs/text_commands.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QListWidget;
class QStatusBar;

class Twhich_threads_frm : public QWidget {
    Q_OBJECT
public:
    explicit Twhich_threads_frm(QWidget *parent = nullptr);
    ~Twhich_threads_frm() override;

    // The handle the workers and commands send their texts to.
    platform::WindowHandle handle() const { return handle_; }

    // Handles one text command (what WM_COPYDATA delivers).
    void handle_command(const QString &text);

    // The number of workers still running (what the close guard reads); an
    // entry removed by hand still counts until its worker says it ended.
    int count() const;

    // The status panel's text.
    QString status_text() const;
    // The main window (not owned): the list stays hidden while it is
    // minimised.
    void set_main_window(QWidget *main) { main_window_ = main; }

private:
    QListWidget *lb1 = nullptr;
    QStatusBar *sb1 = nullptr;

    void lb1DblClick();
    void show_entries();

    settings::ThreadList list_;
    QLabel *sb_panel_ = nullptr;
    platform::WindowHandle handle_ = 0;
    QPointer<QWidget> main_window_;
};

