#pragma once

// The confirmation list: shows the selected files and asks whether to use
// them.

#include <QDialog>
#include <QPointer>

#include <functional>

namespace platform {
class Prompter;
}

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QStatusBar;

namespace links {
class SelectedFiles;
}

class TFileList_frm : public QDialog {
    Q_OBJECT
public:
    explicit TFileList_frm(QWidget *parent = nullptr);
    ~TFileList_frm() override;

    void add(const QString &path);
    int count() const;
    // Empties the shown list.
    void clear_files();

    // The list the window shows and the No button clears (not owned), and
    // what deselects every file of the browser after No.
    void set_selected_files(links::SelectedFiles *files, std::function<void()> deselect_all = {});

    // Panel 0 of the status bar.
    QString status_text() const;

    // 1 after Yes; 0 after No, or when the window was closed another way
    // (it is reset each time the window is shown).
    int files_used() const { return use_files; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // What files_used tells.
    int use_files = 0;

    QFrame *Panel1 = nullptr;
    QFrame *Panel2 = nullptr;
    QListWidget *files_lb = nullptr;
    QFrame *Panel3 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *yes_btn = nullptr;
    QPushButton *no_btn = nullptr;
    QStatusBar *sb1 = nullptr;

    friend int confirm_selected_files(platform::Prompter &, TFileList_frm *);
    void yes_btnClick();
    void no_btnClick();
    // What No does besides closing: the selected-files list is cleared
    // (refused with a beep while work is in progress) and the browser
    // deselects everything.
    void no_effects();

    QLabel *sb_panel0_ = nullptr;
    QLabel *sb_panel1_ = nullptr;
    QPointer<links::SelectedFiles> selected_files_;
    std::function<void()> deselect_all_;
};

// The confirmation path: fills the dialog with its selected files in list
// order, asks (modally, through the prompter: kind "selected_files", reply
// true for Yes) and returns the number of files to use, or -1 after No or any
// other close, or when the dialog or its list is missing.
int confirm_selected_files(platform::Prompter &prompter, TFileList_frm *dialog);
