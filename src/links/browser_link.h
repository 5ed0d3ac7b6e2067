#pragma once

// The browser frame as the main window reaches it. The browser implements
// this and is placed into the main window with Tcrypt_frm::set_browser; until
// then a stand-in that does nothing fills its room.

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

class BrowserLink {
public:
    virtual ~BrowserLink() = default;

    // The frame's widget, placed into the main window's left panel.
    virtual QWidget *widget() = 0;

    // Shows folder; false when it cannot be shown.
    virtual bool goto_path(const QString &folder) = 0;
    virtual void sh_lv_refresh() = 0;
    virtual void refresh_lv_TV() = 0;
    virtual void deselect_all() = 0;
    // The file-name part of the file selected in the list ("" for none).
    virtual QString get_file_name_of_selected() const { return QString(); }
    virtual void enter_lv_and_select() = 0;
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
    // Delay of the folder tree's change event, in milliseconds.
    virtual void set_tree_change_delay(int ms) = 0;
    // The preview panel's height.
    virtual void set_preview_height(int height) = 0;
};
