#pragma once

// The file browser: a folder tree rooted at "Computer", the file list of one
// folder in four view styles, the information panel and the picture
// preview below the tree, the status bar and the memory meter. The list's
// selection fills the selected-files list that the commands consume.

#include "browser/browser_rules.h"
#include "browser/folder_listing.h"
#include "links/browser_link.h"
#include "settings/FileList_form.h"
#include "settings/list_of_selected_form.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QListView;
class QMenu;
class QSplitter;
class QStackedWidget;
class QTableView;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QItemSelectionModel;
class QAbstractItemView;

namespace browser {

// The file list's model: the items of one folder, read at once, in the
// order of sort_type and sort_ascending.
class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Size, Type, Modified, ColumnCount };

    explicit FileListModel(QObject *parent = nullptr);

    // Reads folder (ending with "/") and sorts it; false when it cannot be
    // read (the list is then empty).
    bool load(const QString &folder, const ListingOptions &options);
    // Shows a folder read elsewhere (sorted by sort_column and
    // sort_ascending).
    void take(Listing &&listing);
    // Shows the places of "Computer" (folder() is then empty); they are
    // opened, not selected.
    void show_places(const QVector<Place> &places);
    bool shows_places() const { return !place_paths_.isEmpty(); }
    int sort_column() const { return column_; }
    bool sort_ascending() const { return ascending_; }
    // Sorts again by column; selections and persistent indexes follow.
    void sort_by(int column, bool ascending);
    // The order of items by column: the old row of each new row. Safe on
    // any thread.
    static std::vector<int> order_of(const QVector<ListItem> &items, int column, bool ascending);
    // Puts the items into order (order_of on items()); gives the new row
    // of each old row.
    std::vector<int> apply_order(const std::vector<int> &order, int column, bool ascending);
    const QString &folder() const { return folder_; }
    const QVector<ListItem> &items() const { return items_; }
    const ListItem &item(int row) const { return items_[row]; }
    QString path(int row) const;
    // The row of the item named name, -1 when there is none. A binary
    // search while the rows are in order (a name edited in place may leave
    // them out of order until the next load or sort).
    int row_of(const QString &name) const;
    // Brings the row of name up to date with one stat, without reading the
    // folder: a new item is inserted in order, a vanished one removed. Its
    // work does not grow with the folder (but for a logarithm).
    void update_entry(const QString &name, const ListingOptions &options);
    // The items row_of and update_entry have looked at or compared so far
    // (for tests).
    qint64 rows_examined() const { return rows_examined_; }
    // How many times a folder has been read (for tests and the benchmark).
    int loads() const { return loads_; }
    // The caption of column (0..2) gets " [a]" or " [d]"; -1 marks none.
    void set_sort_mark(int column, bool ascending);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A name edited in place: renamer renames the item on disk (false when
    // it did not); the item then takes its new name where it is.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    void set_renamer(std::function<bool(int row, const QString &name)> renamer) { renamer_ = std::move(renamer); }

private:
    QIcon icon_of(const ListItem &item) const;
    bool before(const ListItem &a, const ListItem &b) const;
    // Whether the item in row sorts between its neighbours.
    bool fits_at(int row, const ListItem &item) const;

    QString folder_;
    QVector<ListItem> items_;
    // The folder's items by name (not the places), to find a row without
    // looking through the list.
    QHash<QString, ListItem> by_name_;
    bool in_order_ = true;
    mutable qint64 rows_examined_ = 0;
    QStringList place_paths_;  // row by row, while the places are shown
    int column_ = 0;
    bool ascending_ = true;
    int loads_ = 0;
    int mark_column_ = -1;
    bool mark_ascending_ = true;
    mutable QHash<QString, QIcon> icons_;
    std::function<bool(int, const QString &)> renamer_;
};

// The kind icons: index = kind code 0..8.
QPixmap kind_icon(int code);

// The three panels of the browser's status bar, drawn by the frame.
class StatusPanels : public QWidget {
public:
    explicit StatusPanels(QWidget *parent = nullptr);
    void set_text(int panel, const QString &text);
    QString text(int panel) const { return texts_[panel]; }
    // Panel widths: 223, 118, and the rest (at least 50).
    int panel_width(int panel) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString texts_[3];
};

}  // namespace browser

class TShelly_Frame : public QWidget, public BrowserLink, public settings::SelectedListHost {
    Q_OBJECT
public:
    // host is not owned and may be null (then the main window hears nothing).
    explicit TShelly_Frame(BrowserHost *host, QWidget *parent = nullptr);
    ~TShelly_Frame() override;
    // host is not owned.
    void set_host(BrowserHost *host) { host_ = host; }
    void set_selection_windows(Tlist_of_selected_frm *list, TFileList_frm *confirm) override
    {
        selected_list_ = list;
        confirm_list_ = confirm;
    }
    // The selected-files list and its confirmation window (null when absent).
    Tlist_of_selected_frm *selected_list() const { return selected_list_; }
    TFileList_frm *confirmation_list() const { return confirm_list_; }

    // ---- BrowserLink ----
    QWidget *widget() override { return this; }
    bool goto_path(const QString &Path) override;
    void sh_lv_refresh() override;
    void update_entries(const QStringList &paths) override;
    void refresh_lv_TV(bool FromTop = false) override;
    void deselect_all() override;
    void enter_lv_and_select() override;
    void one_was_selected() override;
    void dock_list() override;
    void show_file_info_panel() override;
    void shelly_onoff(bool On) override;
    void change_shelly_view(int Code) override { change_view(Code); }
    int get_view_style() const override;
    void shelly_show_hidden(bool Show) override;
    void set_color(const QColor &colour) override;
    QFont list_font() const override;
    void set_list_font(const QFont &font) override;
    QColor font_colour() const override { return font_colour_; }
    void set_font_colour(const QColor &colour) override;
    void resort() override;
    void update_column_captions() override;
    void set_tree_change_delay(int ms) override;
    void set_preview_height(int height) override;
    void reset_image() override;
    QString get_file_name_of_selected() override;
    QString selected_item_path() const override { return selected_item_path_; }
    QString tree_path() const override;

    // ---- settings::SelectedListHost ----
    void set_status_panel(int panel, const QString &text) override;
    void list_window_closed() override;

    // ---- the frame's own operations ----
    void initialize();
    void release();
    // false when a step failed.
    bool change_view(int Code);
    // The number of selected items; above 0 the selected-files list is
    // rebuilt from them.
    int selection_in_gui();
    int put_selected_in_lb(bool &HasFolders);
    // 0 none, 1 one (its facts set), or the number selected.
    int get_info_of_selected(QString &Path, QString &Ext, bool &IsFolder, bool &HasSubfolders,
                             bool &CanRename, bool &ReadOnly, bool &Hidden);
    int are_folders_in_the_selection(QStringList &List);
    void deselect_folders();
    // Selects the list's files by extension (".*.*" every file; "" every
    // item).
    void shlv_select(const QString &Mask);
    void do_type_image(int Index);
    void dir_has_changed();
    void dock_pnlUnDock();
    // Leaving the list lightens its colour.
    void sh_lvExit();
    bool load_preview_image(const QString &FileName);
    void imDblClick();
    void SHOWsystemInfo();
    void EncyptedFileInformation1Click();
    void shelly_timerTimer();

    QString current_folder() const { return current_folder_; }
    QString preview_file_path() const { return preview_file_path_; }
    bool refresh_allowed() const { return refresh_allowed_; }
    browser::CommandStates command_states() const { return states_; }
    // Selects the list's items with these names (the others are unselected).
    void select_names(const QStringList &names);
    QStringList selected_names() const;
    // The view that shows the list now.
    QAbstractItemView *list_view() const;
    browser::FileListModel *list_model() const { return model_; }

    // ---- components ----
    QToolBar *shelly_toolbar = nullptr;
    QAction *tbn_select_files_in_dir = nullptr;
    QAction *tbn_select_all_and_subdirs = nullptr;
    QAction *tbn_up_dir = nullptr;
    QAction *tbn_refresh = nullptr;
    QAction *tbn_show_images = nullptr;
    QAction *tbn_id3_view = nullptr;
    QLabel *UpDating_lbl = nullptr;
    QFrame *pnl_system_info = nullptr;
    QFrame *sh1 = nullptr;
    QTimer *shelly_timer = nullptr;

    QSplitter *Splitter1 = nullptr;
    QSplitter *Splitter2 = nullptr;
    QTreeWidget *sh_tv = nullptr;
    QStackedWidget *sh_lv = nullptr;
    QListView *sh_lv_icons = nullptr;   // icons, small icons and list
    QTableView *sh_lv_details = nullptr;
    QFrame *preview_panel = nullptr;
    QLabel *im = nullptr;
    QLabel *lbl_no_load = nullptr;
    QFrame *file_info_pnl = nullptr;
    QLabel *lbl_fn = nullptr;
    QLabel *lbl_type = nullptr;
    QLabel *lbl_attr = nullptr;
    QLabel *im_type = nullptr;
    QFrame *dock_pnl = nullptr;
    browser::StatusPanels *sb1 = nullptr;

    // The popup menu's items (opened and answered by the browser's
    // commands; their states follow the selection).
    QMenu *shelly_popup = nullptr;
    QAction *Hello1 = nullptr;
    QAction *Encryptfiles1 = nullptr;
    QAction *Decryptfiles1 = nullptr;
    QAction *Decrypttomemory1 = nullptr;
    QAction *SelectallfilesctrlA1 = nullptr;
    QAction *Selectallwithinthisdir1 = nullptr;
    QAction *CreateSelfExtractingfile1 = nullptr;
    QAction *CreateSFXandEmailit1 = nullptr;
    QAction *CompressFiles1 = nullptr;
    QAction *DecompressFiles1 = nullptr;
    QAction *Viewselectedimages1 = nullptr;
    QAction *EditID3tag1 = nullptr;
    QAction *Viewcontentsoffile1 = nullptr;
    QAction *EncyptedFileInformation1 = nullptr;
    QAction *ShowdirectoryInformation1 = nullptr;
    QAction *Opencontainingfolder1 = nullptr;
    QAction *Usewindowsopen1 = nullptr;

signals:
    // A file (not a folder) of the list was double clicked.
    void file_double_clicked(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void build_toolbar();
    void build_popup();
    void build_tree();
    void build_list();
    void build_preview_pane();
    void apply_states(const browser::CommandStates &s);
    void apply_list_colour(const QColor &c);
    // The details view's columns take the width of what they show, within
    // limits (after a folder change, in a later pass of the event loop).
    void size_detail_columns();
    // Reads folder into the list, keeping the selection by name when keep.
    void load_list(const QString &folder, bool keep_selection);
    void schedule_selection();
    void list_double_clicked(const QModelIndex &index);
    void sh_lvEnter();
    // Renames the list's item in row to name (its label was edited); says
    // why when it cannot.
    bool rename_in_place(int row, const QString &name);
    // The tree.
    QTreeWidgetItem *add_tree_node(QTreeWidgetItem *parent, const QString &label, const QString &path);
    void fill_tree_node(QTreeWidgetItem *item, bool again);
    QTreeWidgetItem *tree_node_for(const QString &folder);
    void tree_current_changed();
    void sh_tvChange();
    void place_preview_children();
    int selected_row_count() const;
    QList<int> selected_rows() const;

    BrowserHost *host_;
    browser::FileListModel *model_ = nullptr;
    QTimer *tree_timer_ = nullptr;
    QAction *updating_action_ = nullptr;
    QTimer *selection_timer_ = nullptr;
    QTimer *columns_timer_ = nullptr;
    QString current_folder_;
    QString selected_item_path_;
    QString preview_file_path_;
    QPixmap preview_jpeg_;
    QSize preview_picture_size_;
    bool refresh_allowed_ = true;
    bool show_hidden_ = true;
    bool setting_tree_path_ = false;
    bool in_selection_ = false;
    quint64 load_generation_ = 0;
    int loads_running_ = 0;        // list reads waited for on a helper thread
    QStringList updates_waiting_;  // finished files reported during such a read
    int view_style_ = 0;
    QColor stored_colour_ = QColor(255, 255, 255);
    QColor list_colour_ = QColor(255, 255, 255);
    QColor font_colour_ = QColor(0, 0, 0);
    browser::CommandStates states_;
    QPointer<Tlist_of_selected_frm> docked_;
    QPointer<Tlist_of_selected_frm> selected_list_;
    QPointer<TFileList_frm> confirm_list_;
    QElapsedTimer status_painted_;
};
