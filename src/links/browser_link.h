#pragma once

// The browser frame as the main window reaches it, and the main window as
// the browser reaches it. The browser implements BrowserLink and is placed
// into the main window when the window is made; until then a stand-in that
// does nothing fills its place. The main window implements BrowserHost.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class QWidget;
class TFileList_frm;
class Tlist_of_selected_frm;

class BrowserLink {
public:
    virtual ~BrowserLink() = default;

    // The frame's widget, placed into the main window's left panel.
    virtual QWidget *widget() = 0;
    // The run's selected-files window, which the frame docks, and its
    // confirmation window (not owned; either may be null). The list itself
    // comes with the frame.
    virtual void set_selection_windows(Tlist_of_selected_frm *list, TFileList_frm *confirm)
    {
        (void)list;
        (void)confirm;
    }

    // Shows folder; false when it cannot be shown.
    virtual bool goto_path(const QString &folder) = 0;
    virtual void sh_lv_refresh() = 0;
    // Files of the shown folder were made, changed or removed: their rows
    // follow with one stat each, the folder is not read again; the selection
    // and the scroll position stay.
    virtual void update_entries(const QStringList &paths)
    {
        (void)paths;
        sh_lv_refresh();
    }
    // Re-reads the tree's selected branch (from_top: the top one) and the
    // list.
    virtual void refresh_lv_TV(bool from_top = false) = 0;
    virtual void deselect_all() = 0;
    // Unselects every item and empties the selected-files list without
    // reading the folder again: the folder, its rows and the scroll position
    // stay, and the commands follow the empty selection.
    virtual void unselect_all() { deselect_all(); }
    virtual void enter_lv_and_select() = 0;
    // Rebuilds the selected-files list, the information panel and the
    // command states from the list's selection.
    virtual void one_was_selected() {}
    // Docks the selected-files list into the frame and shows it.
    virtual void dock_list() = 0;
    virtual void show_file_info_panel() = 0;
    virtual void shelly_onoff(bool on) = 0;

    // View style: 0 icons, 1 list, 2 details, 3 small icons.
    virtual void change_shelly_view(int style) = 0;
    virtual int get_view_style() const = 0;
    virtual void shelly_show_hidden(bool show) = 0;
    // The file list's background.
    virtual void set_color(const QColor &colour) = 0;
    // Font of the file list and the folder tree.
    virtual QFont list_font() const = 0;
    virtual void set_list_font(const QFont &font) = 0;
    // Font colour of the file list and the folder tree.
    virtual QColor font_colour() const = 0;
    virtual void set_font_colour(const QColor &colour) = 0;
    // The list is sorted again after sort_type or sort_ascending changed.
    virtual void resort() = 0;
    // The details view's column captions name the sort column and its
    // direction (" [a]" or " [d]"); the other views leave them alone.
    virtual void update_column_captions() {}
    // Delay of the folder tree's change event, in milliseconds.
    virtual void set_tree_change_delay(int ms) = 0;
    // The preview panel's height.
    virtual void set_preview_height(int height) = 0;
    // Refits a shown preview.
    virtual void reset_image() {}

    // The path of the only selected item; empty unless exactly one is.
    virtual QString get_file_name_of_selected() { return QString(); }
    // The path of the item last selected alone (kept when the selection
    // becomes empty or several).
    virtual QString selected_item_path() const { return QString(); }
    // The folder the tree shows, ending with "/" (empty when none).
    virtual QString tree_path() const { return QString(); }
};

namespace links {

// The format of the browser's own drags (the selected files); the main
// window's toolbar buttons take nothing else.
inline constexpr char kSelectedFilesDrag[] = "application/x-morvane-selected-files";

// The main window's commands that the browser's keys, buttons and popup
// menu run on the selected-files list.
enum class MainCommand {
    Encrypt,
    Decrypt,
    DecryptToMemory,
    Wipe,
    MakeDirectory,
    CopyMany,
    MoveMany,
    CreateSfx,
    CreateSfxAndEmail,
    Compress,
    Decompress,
    ThumbnailSelectedImages,  // the popup's thumbnails of the selected pictures
    ShowSelectedImages,       // the "Show images" button
    StopThumbnails,           // a running folder thumbnail run stops
};

// The main window's commands on one path.
enum class PathCommand {
    OpenByKind,        // a file opened by its kind
    ViewPicture,       // a picture in the picture viewer
    ViewPictureWithThumbnail,  // the same, and its thumbnail unless the folder's are made anyway
    ViewContents,      // the contents of any file
    UseDesktopToOpen,  // the desktop's own opener
    OpenFolder,        // the file manager on a folder
    FolderInformation, // a folder's information
    EditTag,           // the MP3 tag editor
};

// The main window's commands that the browser's selection switches.
struct MainCommandStates {
    bool compress = false;          // compress_btn
    bool decompress = false;        // decompress_btn, Decompress1
    bool sfx = false;               // Selfextractingfile1
    bool sfx_mail = false;          // CreateSFXandEmailit1
    bool old_format = false;        // CompatibilityDecryption1
};

}  // namespace links

class BrowserHost {
public:
    virtual ~BrowserHost() = default;

    // The frame now shows folder (ending with "/"): the main window's
    // current folder follows, a running folder thumbnail run stops and a new
    // one starts when the options ask for it.
    virtual void folder_changed(const QString &folder) = 0;
    // The busy state of the main window (caption, cursor number).
    virtual void wait_onoff(bool on, int cursor) = 0;
    // Appends every file below folder to the selected-files list (emptied
    // first when clear_first); the number of files found.
    virtual int put_folder_files(const QString &folder, bool clear_first) = 0;
    // Options the frame reads when it needs them.
    virtual bool decrypt_no_extension_files() const = 0;
    virtual bool preview_wanted() const = 0;
    virtual bool outlook_available() const = 0;
    // The windows of the program's start have been created.
    virtual bool startup_done() const = 0;
    // The selection switched the main window's commands.
    virtual void set_main_commands(const links::MainCommandStates &states) = 0;
    // The selected-files window was closed.
    virtual void list_window_closed() = 0;
    // A column header of the details view was clicked (0 name, 1 size,
    // 2 type).
    virtual void sort_column_clicked(int column) = 0;
    // The preview was double clicked: show the picture.
    virtual void view_picture(const QString &path) = 0;

    // ---- What the browser's keys, buttons and popup menu run ----
    virtual void run_main_command(links::MainCommand command) { (void)command; }
    virtual void run_path_command(links::PathCommand command, const QString &path)
    {
        (void)command;
        (void)path;
    }
    // Asks for a new name of path; true when it was renamed.
    virtual bool rename_file(const QString &path)
    {
        (void)path;
        return false;
    }
    // Shows the selected files for confirmation; -1 when the user said No.
    virtual int showselected_files() { return 0; }
    // The folder selections start from when nothing single is selected.
    virtual QString current_folder() const { return QString(); }
    // Options and states the commands read.
    virtual bool auto_load_images() const { return false; }
    virtual bool is_iconed() const { return false; }
};
