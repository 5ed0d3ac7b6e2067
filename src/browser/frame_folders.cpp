// The folder the browser shows: going to it, reading it into the list,
// bringing single rows up to date and sorting it again.

#include "browser/shelly_fame.h"

#include "browser/frame_support.h"
#include "settings/program_settings.h"

#include <QAction>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <utility>
#include <vector>

using namespace browser::frame;

using browser::FileListModel;
using browser::ListItem;

bool TShelly_Frame::goto_path(const QString &Path)
{
    QString f = browser::folder_to_show(Path);
    if (f.isEmpty())
        return false;
    // The tree holds real folders: a link in the path is resolved.
    const QString canonical = QFileInfo(f).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    f = browser::with_slash(canonical);
    if (f == tree_path() && f == model_->folder())
        return true;
    QTreeWidgetItem *node = tree_node_for(f);
    if (!node)
        return false;
    setting_tree_path_ = true;
    for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    sh_tv->setCurrentItem(node);
    sh_tv->scrollToItem(node);
    setting_tree_path_ = false;
    tree_timer_->stop();
    updating_action_->setVisible(false);
    im->hide();
    file_info_pnl->hide();
    load_list(f, false);
    dir_has_changed();
    return true;
}

void TShelly_Frame::dir_has_changed()
{
    const QString f = tree_path();
    if (f == current_folder_)
        return;
    if (f.isEmpty() || !browser::is_real_folder(f)) {
        current_folder_.clear();
        return;
    }
    current_folder_ = f;
    const QFontMetrics fm(sb1->font());
    sb1->set_text(0, browser::shorten_path(current_folder_, sb1->panel_width(0) - 4,
                                           [&fm](const QString &t) { return fm.horizontalAdvance(t); }));
    tbn_up_dir->setEnabled(browser::up_enabled(current_folder_));
    sb1->set_text(2, QStringLiteral("-"));
    if (host_)
        host_->folder_changed(current_folder_);
}

void TShelly_Frame::load_list(const QString &folder, bool keep_selection)
{
    const QStringList keep = keep_selection ? selected_names() : QStringList();
    browser::ListingOptions o;
    o.show_hidden = show_hidden_;
    o.exclude_links = settings_.get(&settings::MainSettings::exclude_lnk);
    const quint64 generation = ++load_generation_;
    const int column = model_->sort_column();
    const bool ascending = model_->sort_ascending();
    ++loads_running_;
    browser::Listing listing = without_holding<browser::Listing>(
        [folder, o, column, ascending, keep] { return browser::read_listing(folder, o, column, ascending, keep); });
    --loads_running_;
    // A load started while this one was read has the newer picture.
    if (generation != load_generation_)
        return;
    in_selection_ = true;  // the reset's selection change is not the user's
    const QList<int> rows = listing.rows_of_names;
    model_->take(std::move(listing));
    if (!rows.isEmpty())
        sh_lv_icons->selectionModel()->select(row_ranges(model_, rows), QItemSelectionModel::ClearAndSelect);
    in_selection_ = false;
    if (!keep_selection) {
        columns_timer_->start();
        // Another folder: what was selected has gone with its rows.
        show_nothing_selected();
    }
    // Files that finished while the folder was read may be missing from it.
    if (loads_running_ == 0 && !updates_waiting_.isEmpty())
        update_entries(std::exchange(updates_waiting_, {}));
}

void TShelly_Frame::sh_lv_refresh()
{
    if (model_->folder().isEmpty())
        return;
    load_list(model_->folder(), true);
    if (selected_row_count() == 0)
        file_info_pnl->hide();
}

void TShelly_Frame::update_entries(const QStringList &paths)
{
    const QString folder = model_->folder();
    if (folder.isEmpty())
        return;
    if (loads_running_ > 0) {
        updates_waiting_ += paths;
        return;
    }
    browser::ListingOptions o;
    o.show_hidden = show_hidden_;
    o.exclude_links = settings_.get(&settings::MainSettings::exclude_lnk);
    in_selection_ = true;  // rows that leave take their selection along
    for (const QString &path : paths) {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash >= 0 && slash + 1 < path.size() && QStringView(path).left(slash + 1) == folder)
            model_->update_entry(path.mid(slash + 1), o);
    }
    in_selection_ = false;
    if (!sh_lv_icons->selectionModel()->hasSelection())
        file_info_pnl->hide();
}

void TShelly_Frame::shelly_show_hidden(bool Show)
{
    if (show_hidden_ == Show)
        return;
    const QString saved = current_folder_;
    show_hidden_ = Show;
    refresh_lv_TV(true);
    if (!saved.isEmpty())
        goto_path(saved);
}

void TShelly_Frame::resort()
{
    const int column = settings_.get(&settings::MainSettings::sort_type);
    const bool ascending = settings_.sort_ascending();
    // The order is found on a copy (one reference, no copying).
    const QVector<ListItem> items = model_->items();
    const std::vector<int> order = without_holding<std::vector<int>>(
        [items, column, ascending] { return FileListModel::order_of(items, column, ascending); });
    // The list was read again meanwhile: it is already in order.
    if (model_->items().constData() != items.constData() || int(order.size()) != model_->rowCount())
        return;
    // The selection is carried over by row: left to itself, the selection
    // model would keep a persistent index for every selected row.
    QItemSelectionModel *sel = sh_lv_icons->selectionModel();
    const QList<int> rows = selected_rows();
    in_selection_ = true;
    {
        const QSignalBlocker quiet(sel);
        sel->clearSelection();
    }
    const std::vector<int> new_row = model_->apply_order(order, column, ascending);
    if (!rows.isEmpty()) {
        QList<int> moved;
        moved.reserve(rows.size());
        for (int r : rows)
            moved << new_row[size_t(r)];
        std::sort(moved.begin(), moved.end());
        const QSignalBlocker quiet(sel);
        sel->select(row_ranges(model_, moved), QItemSelectionModel::Select);
    }
    in_selection_ = false;
    sh_lv_icons->viewport()->update();
    sh_lv_details->viewport()->update();
}
