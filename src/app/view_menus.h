#pragma once

// The main window's View and Sort menus over the browser: the sort column
// and order, the view style, and the selected-files window.

#include <functional>

class BrowserLink;
class QAction;
namespace settings {
class ProgramSettings;
struct RunWindows;
}

namespace app {

class ViewMenus {
public:
    // item finds a menu item by its name; browser is the browser now;
    // settings hold the sort column and order; windows the selected-files
    // window.
    ViewMenus(std::function<QAction *(const char *)> item, std::function<BrowserLink &()> browser,
              settings::ProgramSettings &settings, const settings::RunWindows &windows)
        : item_(std::move(item)), browser_(std::move(browser)), settings_(settings), windows_(windows)
    {
    }

    // A click on column (0 name, 1 size, 2 type) or its menu item: a new
    // column sorts by it, the same column turns the order.
    void sort_by_column(int column);
    // The stored sort type at start.
    void apply_sort(int stored_sort_type);
    void SortAscending1Click();
    void update_column_captions();
    // The browser shows view code (0 icons, 1 list, 2 details, 3 small
    // icons; any other: icons) and the View menu marks it.
    void change_shelly_view(int code);
    void ShowSelectedFiles1Click();

private:
    void clear_check_marks();

    std::function<QAction *(const char *)> item_;
    std::function<BrowserLink &()> browser_;
    settings::ProgramSettings &settings_;
    const settings::RunWindows &windows_;
};

}  // namespace app
