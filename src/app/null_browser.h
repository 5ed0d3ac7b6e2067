/*
 * Keeps the browser's settings behind the BrowserLink interface: setters store their value for the
 * getters, and calls that would act on a file list do nothing. The panel starts without a parent,
 * and whether it has one when this object is destroyed decides who deletes it.
 */
#pragma once

// Holds the browser's place in the main window until the browser is placed
// there: a plain panel that remembers what it was told.

#include "links/browser_link.h"

#include <QWidget>

class NullBrowser : public BrowserLink {
public:
    NullBrowser();
    ~NullBrowser() override;

    QWidget *widget() override { return widget_; }
    // A refused folder returns false and leaves the earlier folder_ as it was, so folder() is
    // empty until the first success.
    bool goto_path(const QString &folder) override;
    void sh_lv_refresh() override {}
    void refresh_lv_TV(bool) override {}
    void deselect_all() override {}
    void enter_lv_and_select() override {}
    void dock_list() override {}
    void show_file_info_panel() override {}
    void shelly_onoff(bool) override {}
    void change_shelly_view(int style) override { view_style_ = style; }
    int get_view_style() const override { return view_style_; }
    void shelly_show_hidden(bool show) override { show_hidden_ = show; }
    void set_color(const QColor &colour) override { colour_ = colour; }
    QFont list_font() const override { return font_; }
    void set_list_font(const QFont &font) override { font_ = font; }
    QColor font_colour() const override { return font_colour_; }
    void set_font_colour(const QColor &colour) override { font_colour_ = colour; }
    void resort() override {}
    // The delay in milliseconds is only kept for tree_delay(); no timer is started here.
    void set_tree_change_delay(int ms) override { tree_delay_ = ms; }
    void set_preview_height(int) override {}

    QString folder() const { return folder_; }
    QColor colour() const { return colour_; }
    bool show_hidden() const { return show_hidden_; }
    int tree_delay() const { return tree_delay_; }

private:
    QWidget *widget_;
    QString folder_;
    int view_style_ = 0;
    bool show_hidden_ = false;
    QColor colour_;
    QFont font_;
    QColor font_colour_ = Qt::black;
    int tree_delay_ = 0;
};
