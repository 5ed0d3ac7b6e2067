#pragma once

// The selected-files window: shows the selected-files list, floating on its
// own or docked into the browser, with its count and lock texts.

#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QListView;
class QPushButton;

namespace settings {

// What the list window asks of the browser and the main window.
class SelectedListHost {
public:
    virtual ~SelectedListHost() = default;
    // Shows text at once in panel 1 (busy) or 2 (selection) of the browser's
    // status bar.
    virtual void set_status_panel(int panel, const QString &text) = 0;
    virtual void deselect_all() = 0;
    // Docks the list window into the browser.
    virtual void dock_list() = 0;
    // The window was closed: the browser hides its dock panel and the main
    // window unchecks its "show selected files" menu item.
    virtual void list_window_closed() = 0;
};

class SelectedFilesModel;

}  // namespace settings

namespace links {
class SelectedFiles;
}

class Tlist_of_selected_frm : public QWidget {
    Q_OBJECT
public:
    // Shows files and follows its changes (files is not owned; once it is
    // gone the window shows an empty list).
    explicit Tlist_of_selected_frm(links::SelectedFiles &files, QWidget *parent = nullptr);
    ~Tlist_of_selected_frm() override;

    // Not owned; may be null (then the browser's texts go nowhere).
    // Also shows the current selection text in the browser.
    void set_host(settings::SelectedListHost *host);
    settings::SelectedListHost *host() const { return host_; }

    // Docked into the browser the window shows only the list: its count and
    // lock texts and its buttons are hidden.
    void show_docked(bool docked);

    // The number of paths the window shows.
    int countLb1() const;

    // A floating window is at least 200 x 155; a docked one any size.
    static bool can_resize(int new_width, int new_height, bool docked);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void clear_list_btnClick();
    void dock_list_btnClick();
    void show_texts();
    void list_changed();
    void lock_changed(bool on);
    void list_cleared();
    void apply_size_limits();

    QFrame *Panel1 = nullptr;
    QListView *lb1 = nullptr;
    QFrame *pnl_clear_btn = nullptr;
    QPushButton *clear_list_btn = nullptr;
    QPushButton *dock_list_btn = nullptr;
    QFrame *top_pnl = nullptr;
    QLabel *lbl_selected = nullptr;
    QLabel *lbl_workinprogress = nullptr;

    QPointer<links::SelectedFiles> files_;
    settings::SelectedFilesModel *model_ = nullptr;
    settings::SelectedListHost *host_ = nullptr;
};
