/*
 * Turns clicks in the Sort and View menus into program settings, menu marks and calls on the
 * browser. Sort changes go to the settings first and then to the browser, whose resort takes no
 * arguments. Menu items are looked up by name and the browser is fetched anew for each call, so
 * neither is held here.
 */
#include "app/view_menus.h"

#include "app/configuration_rules.h"
#include "links/browser_link.h"
#include "settings/program_settings.h"
#include "dialogs/run_windows.h"
#include "dialogs/list_of_selected_form.h"

#include <QAction>

namespace app {

void ViewMenus::sort_by_column(int column)
{
    // The marks follow the clicked column, also when only the order turns.
    item_("sort_by_name")->setChecked(column == 0);
    item_("sort_by_size")->setChecked(column == 1);
    item_("sort_by_type")->setChecked(column == 2);
    // A new column keeps the current order: with column 1 ascending, a click on 1 gives 1
    // descending, and a click on 2 then gives 2 descending.
    if (settings_.get(&settings::MainSettings::sort_type) == column)
        settings_.set_sort_ascending(!settings_.sort_ascending());
    else
        settings_.set(&settings::MainSettings::sort_type, column);
    browser_().resort();
    update_column_captions();
}

void ViewMenus::apply_sort(int stored_sort_type)
{
    // One stored number yields the column, the order and the item to mark; column and order are
    // written back separately.
    const StoredSort s = sort_from_stored(stored_sort_type);
    settings_.set(&settings::MainSettings::sort_type, s.state.sort_type);
    settings_.set_sort_ascending(s.state.sort_ascending);
    item_("sort_by_name")->setChecked(s.checked == SortColumn::Name);
    item_("sort_by_size")->setChecked(s.checked == SortColumn::Size);
    item_("sort_by_type")->setChecked(s.checked == SortColumn::Type);
    browser_().resort();
}

void ViewMenus::SortAscending1Click()
{
    settings_.set_sort_ascending(!settings_.sort_ascending());
    browser_().resort();
    update_column_captions();
}

void ViewMenus::update_column_captions()
{
    item_("SortAscending1")->setText(settings_.sort_ascending() ? QStringLiteral("Sort Order [Ascending]")
                                                           : QStringLiteral("Sort Order [Descending]"));
    browser_().update_column_captions();
}

void ViewMenus::change_shelly_view(int code)
{
    browser_().change_shelly_view(code);
    clear_check_marks();
    // The position in this array is the view code, so 3 marks SmallIcons1; the range check keeps
    // other codes from indexing past it.
    static const char *const items[] = {"Icons1", "List1", "Details1", "SmallIcons1"};
    if (code >= 0 && code <= 3)
        if (QAction *a = item_(items[code]))
            a->setChecked(true);
}

void ViewMenus::clear_check_marks()
{
    for (const char *name : {"Icons1", "SmallIcons1", "List1", "Details1"})
        if (QAction *a = item_(name))
            a->setChecked(false);
}

void ViewMenus::ShowSelectedFiles1Click()
{
    QAction *item = item_("ShowSelectedFiles1");
    // The mark is read as the state before this call and turned last, even when there is no window
    // to show or hide.
    if (!item->isChecked()) {
        browser_().show_file_info_panel();
        browser_().dock_list();
        if (Tlist_of_selected_frm *selected = windows_.selected)
            selected->show();
    } else if (Tlist_of_selected_frm *selected = windows_.selected) {
        selected->hide();
    }
    item->setChecked(!item->isChecked());
}

}  // namespace app
