#pragma once

// The archive-creation dialog ("Compress Files"): the archive's name, its
// folder and an optional password, asked before the archive is written.

#include "archive/live_help_button.h"
#include "engine/password_bytes.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

namespace platform {
class Prompter;
}

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QStatusBar;
class QToolButton;
class QWidget;
class Tbubble_frm;

namespace archive {
class FolderChooser;
}

class Tcompress_dlg_frm : public QDialog {
    Q_OBJECT
public:
    explicit Tcompress_dlg_frm(platform::Prompter &prompter, QWidget *parent = nullptr);
    ~Tcompress_dlg_frm() override;

    // Start accepted: ends the dialog with 1 and keeps the archive's path
    // and password. Close ends it with -1.
    void start_btnClick();
    void enable_password_btnClick();
    void show_files_btnClick();
    void set_cursor_to_all_controls(int Cursor);
    QString folder() const;
    void set_folder(const QString &folder);
    void set_status(const QString &text);
    // The proposed name of the archive (without ".cmp").
    void set_name(const QString &name);
    // The files that go into the archive, listed in the side panel.
    void set_files(const QStringList &files);
    // The live-help bubble, closed with this window (not owned).
    void set_live_help_bubble(Tbubble_frm *bubble);
    // The main window's live-help switch, worked by the Live Help button.
    void set_live_help_switch(archive::LiveHelpToggle toggle) { live_help_switch_ = std::move(toggle); }
    // The program's cursors for the window's controls (not owned).
    void set_cursor_source(const looks::CursorSource *cursors);

    // What Start accepted: the archive's path, whether it gets a password,
    // and the password (handed out once; the dialog keeps no copy).
    QString archive_file() const { return archive_path; }
    bool is_protected() const { return password_on; }
    engine::PasswordBytes take_password() { return std::move(archive_password); }

public slots:
    void reject() override;
    // Closing the dialog also closes the live-help bubble.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    platform::Prompter &prompter_;
    QString archive_path;
    bool password_on = false;
    engine::PasswordBytes archive_password;

    QLineEdit *ed1 = nullptr;
    archive::FolderChooser *chooser = nullptr;
    QGroupBox *gb_password = nullptr;
    QLabel *not_protected_lbl = nullptr;
    QLineEdit *ped1 = nullptr;
    QLineEdit *ped2 = nullptr;
    QLabel *ped2_lbl = nullptr;
    QCheckBox *cb_show_password = nullptr;
    QWidget *list_of_files_pnl = nullptr;
    QListWidget *lb_files_to_comressed = nullptr;
    QStatusBar *sb1 = nullptr;
    QLabel *sb_panel0 = nullptr;
    QToolButton *start_btn = nullptr;
    QToolButton *enable_password_btn = nullptr;
    QToolButton *show_files_btn = nullptr;
    QToolButton *live_help_btn = nullptr;
    QToolButton *help_btn = nullptr;
    QToolButton *cancel_btn = nullptr;

    archive::LiveHelpToggle live_help_switch_;
    const looks::CursorSource *cursors_ = nullptr;
    // Whether the side panel with the files is open.
    bool files_list_shown_ = false;

    void ed1_edited(const QString &text);
    void show_password_toggled(bool on);
    QList<QWidget *> help_controls() const;

    QPointer<Tbubble_frm> bubble_;
};
