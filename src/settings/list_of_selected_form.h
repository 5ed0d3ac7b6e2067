#pragma once

// The selected-files window: shows the selected-files list, floating on its
// own or docked into the browser, with its count and lock texts.

#include "settings/selected_files.h"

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

class Tlist_of_selected_frm : public QWidget {
    Q_OBJECT
public:
    explicit Tlist_of_selected_frm(QWidget *parent = nullptr);
    ~Tlist_of_selected_frm() override;

    // Not owned; may be null (then the browser's texts go nowhere).
    // Also shows the current selection text in the browser.
    void set_host(settings::SelectedListHost *host);
    settings::SelectedListHost *host() const { return host_; }

    // Appends path; refused with a beep while work is in progress.
    bool put_into_lb1(const QString &path);
    // Appends paths in one step (one beep when refused).
    bool put_many_into_lb1(const QStringList &paths);
    // Takes the front path ("" when the list is empty).
    void get_from_lb1(QString &path);
    // The path at index, or "" beyond the end.
    void peek(int index, QString &path) const;
    int countLb1() const;
    // Empties the list; refused with a beep while work is in progress.
    bool clear_lb1();
    void set_Work_isin_progress(bool flag);
    bool is_work_inProgress() const;

    // The whole list, for the one reader that takes it at once.
    const settings::SelectedFiles &files() const { return list_; }

    // A floating window is at least 200 x 155; a docked one any size.
    static bool can_resize(int new_width, int new_height, bool docked);

    QFrame *Panel1 = nullptr;
    QListView *lb1 = nullptr;
    QFrame *pnl_clear_btn = nullptr;
    QPushButton *clear_list_btn = nullptr;
    QPushButton *dock_list_btn = nullptr;
    QFrame *top_pnl = nullptr;
    QLabel *lbl_selected = nullptr;
    QLabel *lbl_workinprogress = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void clear_list_btnClick();
    void dock_list_btnClick();
    void show_texts();
    void apply_size_limits();

    settings::SelectedFiles list_;
    settings::SelectedFilesModel *model_ = nullptr;
    settings::SelectedListHost *host_ = nullptr;
};

