// The browser's folder tree: "Computer", its places and their folders,
// filled as they are opened.

#include "browser/shelly_fame.h"

#include "browser/frame_support.h"
#include "browser/theme_icon.h"
#include "help/help_entries.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

using namespace browser::frame;

// Builds the folder tree and keeps it in step with the disk and the list. Each node stores its
// path and whether it has been filled, and fill_tree_node reads a folder's children when the node
// is first expanded or when tree_node_for walks through it. A new current item goes through
// tree_current_changed, which starts a timer, to sh_tvChange, which loads the list.
// setting_tree_path_ is set while code moves the current item, so that such moves do not start
// this path.
void TShelly_Frame::build_tree()
{
    sh_tv = new QTreeWidget(this);
    sh_tv->setObjectName(QStringLiteral("sh_tv"));
    settings::set_help_id(sh_tv, 10);
    sh_tv->setHeaderHidden(true);
    sh_tv->setColumnCount(1);
    sh_tv->setUniformRowHeights(true);
    sh_tv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sh_tv->setSelectionMode(QAbstractItemView::SingleSelection);
    sh_tv->setIconSize(QSize(16, 16));
    QTreeWidgetItem *computer = new QTreeWidgetItem(sh_tv, {QStringLiteral("Computer")});
    computer->setIcon(0, browser::theme_icon(QStringLiteral("computer"), QStyle::SP_ComputerIcon));
    // The empty path marks this node: fill_tree_node leaves it alone, and sh_tvChange answers it
    // with the list of places.
    computer->setData(0, kPathRole, QString());
    computer->setData(0, kFilledRole, true);
    const QIcon drive = browser::theme_icon(QStringLiteral("drive-harddisk"), QStyle::SP_DriveHDIcon);
    for (const browser::Place &place : browser::computer_places()) {
        QTreeWidgetItem *n = add_tree_node(computer, place.label, place.path);
        if (place.kind == browser::Place::Home)
            n->setIcon(0, browser::theme_icon(QStringLiteral("user-home"), QStyle::SP_DirHomeIcon));
        else
            n->setIcon(0, drive);
    }
    // Done before itemExpanded is connected, so that this expansion triggers no filling. The
    // places are read only once they are opened.
    computer->setExpanded(true);
    connect(sh_tv, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) { fill_tree_node(item, false); });
    connect(sh_tv, &QTreeWidget::currentItemChanged, this, [this] { tree_current_changed(); });
}

QTreeWidgetItem *TShelly_Frame::add_tree_node(QTreeWidgetItem *parent, const QString &label, const QString &path)
{
    auto *item = new QTreeWidgetItem(parent, {label});
    item->setData(0, kPathRole, path);
    item->setData(0, kFilledRole, false);
    // The node shows an expander although it has no children yet. Without it the user could not
    // open the node, and it would never be filled.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    static const QIcon folder = browser::theme_icon(QStringLiteral("folder"), QStyle::SP_DirIcon);
    item->setIcon(0, folder);
    return item;
}

// A filled node is read again only when again is true. Null and the "Computer" node are accepted
// and ignored.
void TShelly_Frame::fill_tree_node(QTreeWidgetItem *item, bool again)
{
    if (!item || (item->data(0, kFilledRole).toBool() && !again))
        return;
    const QString path = item->data(0, kPathRole).toString();
    if (path.isEmpty())
        return;
    QStringList names = browser::subfolders(path, show_hidden_);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int r = a.compare(b, Qt::CaseInsensitive);
        // Names that differ only in letter case compare equal at first; the exact comparison then
        // settles their order, so "Beta" comes before "beta" on every refill.
        return r != 0 ? r < 0 : a < b;
    });
    // Refilling keeps the nodes that are still there (and their children).
    QHash<QString, QTreeWidgetItem *> old;
    // Runs from the last child to the first, because taking a child moves the later ones down and
    // would upset a rising index.
    for (int i = item->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *c = item->child(i);
        old.insert(c->data(0, kPathRole).toString(), item->takeChild(i));
    }
    for (const QString &n : names) {
        const QString p = path + n + QLatin1Char('/');
        // take also removes the entry, so what is left in old after the loop are the folders no
        // longer found. Under "/home/a/" the name "b" is looked up as "/home/a/b/".
        if (QTreeWidgetItem *c = old.take(p))
            item->addChild(c);
        else
            add_tree_node(item, n, p);
    }
    for (QTreeWidgetItem *gone : old) {
        if (sh_tv->currentItem() && (gone == sh_tv->currentItem() || gone->isSelected()))
            item->addChild(gone);  // kept while it is shown
        else
            delete gone;
    }
    item->setData(0, kFilledRole, true);
    // Once the content is known, the expander goes from a node without subfolders and returns if a
    // later refill finds some.
    item->setChildIndicatorPolicy(item->childCount() > 0 ? QTreeWidgetItem::ShowIndicator
                                                         : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

// Finds the node for a folder, filling and adding nodes on the way as needed. Returns null when no
// place contains the folder or a part of the path does not exist.
QTreeWidgetItem *TShelly_Frame::tree_node_for(const QString &folder)
{
    QTreeWidgetItem *computer = sh_tv->topLevelItem(0);
    // The root whose folder is the longest start of folder.
    QTreeWidgetItem *best = nullptr;
    int best_len = -1;
    for (int i = 0; i < computer->childCount(); ++i) {
        const QString p = computer->child(i)->data(0, kPathRole).toString();
        // With the places "/" and "/home/u/", the folder "/home/u/docs/" matches both, with
        // lengths 1 and 8. The longer one wins, and only "docs" is left to walk.
        if (folder.startsWith(p) && p.size() > best_len) {
            best = computer->child(i);
            best_len = int(p.size());
        }
    }
    if (!best)
        return nullptr;
    QTreeWidgetItem *node = best;
    const QStringList parts = folder.mid(best_len).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        // A node that was never opened has no children to search, so it is filled first; for a
        // filled node this does nothing.
        fill_tree_node(node, false);
        const QString want = node->data(0, kPathRole).toString() + part + QLatin1Char('/');
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; i < node->childCount(); ++i)
            if (node->child(i)->data(0, kPathRole).toString() == want) {
                next = node->child(i);
                break;
            }
        if (!next) {
            // A folder the tree leaves out (a hidden one) is shown while used.
            if (!browser::is_real_folder(want))
                return nullptr;
            next = add_tree_node(node, part, want);
        }
        node = next;
    }
    return node;
}

void TShelly_Frame::tree_current_changed()
{
    if (setting_tree_path_)
        return;
    updating_action_->setVisible(true);
    // Restarting the timer on every move means that running through the tree with the keys loads
    // only the folder where the user stops.
    tree_timer_->start();
}

void TShelly_Frame::sh_tvChange()
{
    updating_action_->setVisible(false);
    // What the folder-change message does.
    im->hide();
    file_info_pnl->hide();
    const QString f = tree_path();
    // Also true when there is no current item. Then no places are listed, but dir_has_changed
    // still runs.
    if (f.isEmpty()) {
        // "Computer" lists its places; the main window's folder stays.
        if (sh_tv->currentItem() && !model_->shows_places()) {
            // Swapping the rows can change the selection; the flag keeps schedule_selection from
            // starting its timer for that.
            in_selection_ = true;
            model_->show_places(browser::computer_places());
            in_selection_ = false;
        }
        dir_has_changed();
        return;
    }
    // The second test matters on the way back from "Computer": current_folder_ may still equal f,
    // and the change would otherwise be taken for none.
    if (f != current_folder_ || model_->shows_places()) {
        if (f != model_->folder())
            load_list(f, false);
        dir_has_changed();
    }
}

QString TShelly_Frame::tree_path() const
{
    QTreeWidgetItem *c = sh_tv->currentItem();
    return c ? c->data(0, kPathRole).toString() : QString();
}

void TShelly_Frame::refresh_lv_TV(bool FromTop)
{
    // A call that arrives while a refresh is running returns at once; the flag is set again at the
    // end.
    if (!refresh_allowed_)
        return;
    tbn_refresh->setEnabled(false);
    refresh_allowed_ = false;
    QTreeWidgetItem *sel = sh_tv->currentItem();
    QTreeWidgetItem *node = nullptr;
    if (sel)
        node = (FromTop || !sel->parent()) ? sh_tv->topLevelItem(0) : sel->parent();
    if (node) {
        // Remembered before the refill, which can move the current item by taking nodes out of the
        // tree.
        const QString shown = tree_path();
        setting_tree_path_ = true;  // the refill's moves of the current item are not the user's
        if (node == sh_tv->topLevelItem(0)) {
            // "Computer" has no path to read, so its places are refilled one by one. Those not
            // opened yet are skipped, as they are read when opened.
            for (int i = 0; i < node->childCount(); ++i)
                if (node->child(i)->data(0, kFilledRole).toBool())
                    fill_tree_node(node->child(i), true);
        } else {
            fill_tree_node(node, true);
        }
        // The refill dropped the shown folder's item with its branch: the
        // tree comes back to it; only a folder that is gone moves the browser.
        QTreeWidgetItem *again = (!shown.isEmpty() && tree_path() != shown && browser::is_real_folder(shown))
                                     ? tree_node_for(shown)
                                     : nullptr;
        if (again) {
            sh_tv->setCurrentItem(again);
            sh_tv->scrollToItem(again);
        }
        setting_tree_path_ = false;
        // The flag has hidden the moves made above, so a lasting change of folder must be
        // announced by hand, after the flag is cleared.
        if (tree_path() != shown)
            tree_current_changed();
        sh_lv_refresh();
    }
    tbn_refresh->setEnabled(true);
    refresh_allowed_ = true;
}
