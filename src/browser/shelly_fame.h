#pragma once

// The file browser: a folder tree rooted at "Computer", the file list of one
// folder in four view styles, the information panel and the picture
// preview below the tree, the status bar and the memory meter. The list's
// selection fills the selected-files list that the commands consume.

#include "browser/browser_rules.h"
#include "browser/file_list_model.h"
#include "browser/folder_listing.h"
#include "browser/preview.h"
#include "browser/status_panels.h"
#include "links/browser_link.h"
#include "links/selected_files.h"
#include "dialogs/FileList_form.h"
#include "dialogs/list_of_selected_form.h"

#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include "browser/preview.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace platform {
class Prompter;
}

class QAction;
namespace browser {
class DockGrip;
}
class QFrame;
class QLabel;
class QListView;
class QMenu;
class QMimeData;
class QSplitter;
class QStackedWidget;
class QTableView;
class QTimer;
class QToolBar;
namespace settings {
class ProgramSettings;
}
class QTreeWidget;
class QTreeWidgetItem;
class QItemSelectionModel;
class QAbstractItemView;

namespace settings {
class Pacer;
}

namespace browser {

// The frame's toolbar buttons (and the popup items that do the same).
enum class FrameButton { SelectFilesInDir, SelectAllAndSubdirs, UpDir, Refresh, ShowImages, Id3View, Hello };

// The parts of the frame that take the user's keys and mouse.
enum class FramePart { Other, List, ListViewport, Tree, TreeViewport };

}  // namespace browser

class TShelly_Frame : public QWidget, public BrowserLink, public settings::SelectedListHost {
    Q_OBJECT
public:
    // host is not owned and may be null (then the main window hears nothing).
    // The list reads its sort and link settings in settings.
    TShelly_Frame(const settings::ProgramSettings &settings, platform::Prompter &prompter, BrowserHost *host,
                  QWidget *parent = nullptr);
    ~TShelly_Frame() override;
    // host is not owned.
    void set_host(BrowserHost *host) { host_ = host; }
    void set_selection_windows(Tlist_of_selected_frm *list, TFileList_frm *confirm) override
    {
        selected_list_ = list;
        confirm_list_ = confirm;
    }
    // The selected-files list the selection fills (not owned; null when
    // absent).
    void set_selected_files(links::SelectedFiles *files) { selected_files_ = files; }
    links::SelectedFiles *selected_files() const { return selected_files_; }
    // The confirmation window (null when absent).
    TFileList_frm *confirmation_list() const { return confirm_list_; }

    // ---- BrowserLink ----
    QWidget *widget() override { return this; }
    bool goto_path(const QString &Path) override;
    void sh_lv_refresh() override;
    void update_entries(const QStringList &paths) override;
    void refresh_lv_TV(bool FromTop = false) override;
    void deselect_all() override;
    void unselect_all() override;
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
    // Floats the docked list window with its top-left corner at at (global).
    void dock_pnlUnDock(QPoint at);
    // Leaving the list lightens its colour.
    void sh_lvExit();
    // Starts the preview of FileName, made off the window's thread; the
    // status bar says "Loading preview" until preview_made shows it (or says
    // it could not be loaded). A new selection drops it.
    void load_preview_image(const QString &FileName);
    // A preview is being made.
    bool preview_loading() const;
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

    // ---- for the user's commands (browser::ShellyCommands) ----
    // Installs filter on the list views, the tree and their viewports; the
    // list then renames nothing in place.
    void watch_input(QObject *filter);
    // Which part of the frame o is.
    browser::FramePart part_of(const QObject *o) const;
    // The toolbar's "up one level" button is enabled.
    bool can_go_up() const;
    // Hides the information panel and the picture.
    void hide_file_info();
    void hide_picture();
    // Shows the information panel with these lines.
    void show_info_text(const QString &name, const QString &type, const QString &attributes);
    // Opens the popup menu at at (global); its first item says caption.
    void popup_menu(QPoint at);
    void set_popup_caption(const QString &caption);
    // Gives the list the keyboard focus.
    void focus_list();
    // Drags data (owned by the drag from now on) out of the list as a copy;
    // returns when it was dropped or given up.
    void drag_from_list(QMimeData *data);

signals:
    // A file (not a folder) of the list was double clicked.
    void file_double_clicked(const QString &path);
    // A toolbar button or a popup item of the frame's own was chosen.
    void button_clicked(browser::FrameButton button);
    // The popup is about to open.
    void popup_opening();
    // A popup item that runs a command of the main window, or one that acts
    // on the selected item's path.
    void main_command_chosen(links::MainCommand command);
    void path_command_chosen(links::PathCommand command);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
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
    // The bar above the docked list: drag it out or double click to float.
    browser::DockGrip *dock_grip = nullptr;
    browser::StatusPanels *sb1 = nullptr;

    // The popup menu's items (they report through the signals above; their
    // states follow the selection).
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


    void build();
    void build_toolbar();
    void build_popup();
    void build_tree();
    void build_list();
    void build_preview_pane();
    void apply_states(const browser::CommandStates &s);
    // The information panel and the command states of an empty selection.
    void show_nothing_selected();
    void apply_nothing_selected_states();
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

    const settings::ProgramSettings &settings_;
    platform::Prompter &prompter_;
    BrowserHost *host_;
    browser::FileListModel *model_ = nullptr;
    QTimer *tree_timer_ = nullptr;
    QAction *updating_action_ = nullptr;
    QTimer *selection_timer_ = nullptr;
    QTimer *columns_timer_ = nullptr;
    QString current_folder_;
    QString selected_item_path_;
    QString preview_file_path_;
    QString preview_kept_status_;
    browser::PreviewMaker *preview_maker_ = nullptr;
    void preview_made(const browser::PreviewResult &result);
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
    // The size the list window floats at.
    QSize float_size_{240, 300};
    QPointer<Tlist_of_selected_frm> selected_list_;
    QPointer<links::SelectedFiles> selected_files_;
    QPointer<TFileList_frm> confirm_list_;
    // The selected-files count of the status bar, shown paced.
    settings::Pacer *count_pacer_ = nullptr;
    QString count_text_;
};
