// The list's look: colours, fonts, the four view styles and the details
// view's columns.

#include "browser/shelly_fame.h"

#include "browser/frame_support.h"
#include "settings/program_settings.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

using namespace browser::frame;

using browser::FileListModel;

// Sets the colour now shown, list_colour_, on both list widgets so that a change of view keeps it.
// stored_colour_ is left alone: it holds the colour set_color was given, from which the focus
// shade is derived.
void TShelly_Frame::apply_list_colour(const QColor &c)
{
    list_colour_ = c;
    for (QWidget *v : {static_cast<QWidget *>(sh_lv_icons), static_cast<QWidget *>(sh_lv_details)}) {
        QPalette p = v->palette();
        p.setColor(QPalette::Base, c);
        v->setPalette(p);
        v->update();
    }
}

void TShelly_Frame::set_color(const QColor &colour)
{
    stored_colour_ = colour;
    apply_list_colour(colour);
}

void TShelly_Frame::sh_lvEnter()
{
    file_info_pnl->hide();
    enter_lv_and_select();
}

void TShelly_Frame::enter_lv_and_select()
{
    // The shade starts from stored_colour_, not from the colour now shown, so entering twice does
    // not darken twice: a red of 240 gives 235 both times.
    apply_list_colour(clamped(stored_colour_.red() - 5, stored_colour_.green() - 5, stored_colour_.blue() - 5));
    if (selected_row_count() == 0 && model_->rowCount() > 0 && !model_->shows_places()) {
        // The list stays where it is: a click that brought the focus lands
        // on the item under the pointer, not on one that scrolled there.
        QAbstractItemView *view = list_view();
        const QPoint scrolled(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
        sh_lv_icons->selectionModel()->select(
            QItemSelection(model_->index(0, 0), model_->index(0, browser::FileListModel::ColumnCount - 1)),
            QItemSelectionModel::ClearAndSelect);
        // NoUpdate makes the first row current without touching the selection just made. The
        // change of current item can scroll the view, hence the saved position is put back below.
        sh_lv_icons->selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::NoUpdate);
        one_was_selected();
        view->horizontalScrollBar()->setValue(scrolled.x());
        view->verticalScrollBar()->setValue(scrolled.y());
    }
}

void TShelly_Frame::sh_lvExit()
{
    // Takes back the step of 5 made on entering, starting from the shown colour: 235 becomes 240
    // again.
    apply_list_colour(clamped(list_colour_.red() + 5, list_colour_.green() + 5, list_colour_.blue() + 5));
}

QFont TShelly_Frame::list_font() const
{
    return sh_lv_icons->font();
}

void TShelly_Frame::set_list_font(const QFont &font)
{
    sh_lv_icons->setFont(font);
    sh_lv_details->setFont(font);
    sh_tv->setFont(font);
    // The font's height plus 4, but at least 20: a height of 14 gives rows of 20, a height of 22
    // gives 26.
    const int row = qMax(20, QFontMetrics(font).height() + 4);
    sh_lv_details->verticalHeader()->setDefaultSectionSize(row);
}

void TShelly_Frame::set_font_colour(const QColor &colour)
{
    font_colour_ = colour;
    for (QWidget *v : {static_cast<QWidget *>(sh_lv_icons), static_cast<QWidget *>(sh_lv_details),
                       static_cast<QWidget *>(sh_tv)}) {
        QPalette p = v->palette();
        // Only the Text role changes in a copy of the widget's present palette, so the Base colour
        // set by apply_list_colour survives, and the other way round.
        p.setColor(QPalette::Text, colour);
        v->setPalette(p);
    }
}

void TShelly_Frame::update_column_captions()
{
    // The other styles show no captions; change_view sets the mark itself when it switches to the
    // details view.
    if (view_style_ != 2)
        return;
    const int column = settings_.get(&settings::MainSettings::sort_type);
    model_->set_sort_mark(column, settings_.sort_ascending());
    // The marked caption is never cut; other widths stay as the user left
    // them.
    QHeaderView *h = sh_lv_details->horizontalHeader();
    if (column >= 0 && column < FileListModel::ColumnCount && h->sectionSize(column) < h->sectionSizeHint(column))
        h->resizeSection(column, h->sectionSizeHint(column));
}

void TShelly_Frame::size_detail_columns()
{
    if (view_style_ != 2)
        return;
    // Measured on the rows in view and a few hundred around them, so that a
    // big folder costs no more than a small one; the texts are measured
    // themselves (a cell's whole layout costs many times more).
    QHeaderView *h = sh_lv_details->horizontalHeader();
    const struct {
        int column, least, most;
    } limits[] = {{FileListModel::Name, 150, 400},
                  {FileListModel::Size, 60, 140},
                  {FileListModel::Type, 80, 260},
                  {FileListModel::Modified, 110, 200}};
    const QFontMetrics fm(sh_lv_details->font());
    // rowAt gives -1 when no row lies at the top, as in an empty list; that counts as row 0.
    const int top = qMax(0, sh_lv_details->rowAt(0));
    const int in_view = sh_lv_details->viewport()->height() / qMax(1, sh_lv_details->verticalHeader()->defaultSectionSize());
    const int first = qMax(0, top - 150);
    // last is one past the end. With row 1000 at the top and 30 rows in view, rows 850 to 1179 are
    // measured.
    const int last = qMin(model_->rowCount(), top + in_view + 150);
    // The style's margin plus one pixel on both sides of the text: a metric of 2 gives 6.
    const int text_margin = 2 * (sh_lv_details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, sh_lv_details) + 1);
    for (const auto &l : limits) {
        int widest = 0;
        for (int r = first; r < last; ++r)
            widest = qMax(widest, fm.horizontalAdvance(model_->data(model_->index(r, l.column), Qt::DisplayRole).toString()));
        int w = widest + text_margin + 2;
        if (l.column == FileListModel::Name)
            w += sh_lv_details->iconSize().width() + text_margin;
        // A column is at least as wide as its caption needs, yet the limits have the last word: a
        // Name column needing 500 gets 400, a Size column needing 45 gets 60.
        w = qMax(w, h->sectionSizeHint(l.column));
        h->resizeSection(l.column, qBound(l.least, w, l.most));
    }
}

void TShelly_Frame::set_tree_change_delay(int ms)
{
    tree_timer_->setInterval(qMax(0, ms));
}

void TShelly_Frame::set_preview_height(int height)
{
    // The space of the tree and the pane, without the splitter's handle.
    const int total = Splitter2->height() - Splitter2->handleWidth();
    // A splitter without a height yet has nothing to share out, so the request is dropped.
    if (total <= 0 || height <= 0)
        return;
    // The pane gets at least 100 and leaves the tree 40 where there is room: of 500, a wish for
    // 480 becomes 460. The inner qMax keeps the upper bound from falling below the lower one: of
    // 120, the pane gets 100.
    const int h = qBound(100, height, qMax(100, total - 40));
    Splitter2->setSizes({total - h, h});
}

int TShelly_Frame::get_view_style() const
{
    return view_style_;
}

bool TShelly_Frame::change_view(int Code)
{
    const int style = (Code >= 0 && Code <= 3) ? Code : 0;
    // A Code outside 0 to 3 shows style 0 but does not count as a change, so sh_lv_refresh is not
    // called for it.
    const bool changed = style != view_style_ && (Code >= 0 && Code <= 3);
    // Asked before the switch, because the stack hides the view that holds the focus; the newly
    // shown view receives it below.
    const bool focused = list_view()->hasFocus();
    view_style_ = style;
    // The icon view's look for styles 0, 1 and 3; the details view (2) has its own.
    struct IconLook {
        QListView::ViewMode mode;
        QListView::Flow flow;
        QSize icon;
        QSize grid;
        bool word_wrap;
        Qt::TextElideMode elide;
    };
    // Indexed by style, so the order matters; the empty third entry keeps the place of style 2 and
    // is not read.
    static const IconLook looks[4] = {
        {QListView::IconMode, QListView::LeftToRight, {32, 32}, {100, 68}, true, Qt::ElideMiddle},  // large icons
        {QListView::ListMode, QListView::TopToBottom, {16, 16}, {180, 20}, false, Qt::ElideRight},  // list: columns
        {},
        {QListView::ListMode, QListView::LeftToRight, {16, 16}, {160, 20}, false, Qt::ElideRight},  // small icons: rows
    };
    if (style != 2) {
        const IconLook &look = looks[style];
        sh_lv_icons->setViewMode(look.mode);
        sh_lv_icons->setFlow(look.flow);
        sh_lv_icons->setWrapping(true);
        sh_lv_icons->setIconSize(look.icon);
        sh_lv_icons->setGridSize(look.grid);
        sh_lv_icons->setWordWrap(look.word_wrap);
        sh_lv_icons->setTextElideMode(look.elide);
    }
    sh_lv_icons->setMovement(QListView::Static);
    // The delegate's cell is 4 narrower and 2 lower than the grid, which leaves a gap between
    // neighbours: a 100 x 68 grid gives 96 x 66. This must follow setGridSize.
    if (auto *cells = dynamic_cast<CellDelegate *>(sh_lv_icons->itemDelegate()))
        cells->set_cell(sh_lv_icons->gridSize() - QSize(4, 2));
    sh_lv->setCurrentWidget(style == 2 ? static_cast<QWidget *>(sh_lv_details) : static_cast<QWidget *>(sh_lv_icons));
    // Captions changed while another view was shown are brought up to date.
    if (style == 2) {
        const settings::ProgramSettings &program = settings_;
        model_->set_sort_mark(program.get(&settings::MainSettings::sort_type), program.sort_ascending());
        size_detail_columns();
    }
    if (focused)
        list_view()->setFocus();
    // The current item is brought into view after the switch, so the user keeps their place in the
    // new layout.
    const QModelIndex current = sh_lv_icons->selectionModel()->currentIndex();
    if (current.isValid())
        list_view()->scrollTo(current);
    if (changed)
        sh_lv_refresh();
    return true;
}

// Blocks or restores input around long work. A caller that passes false must pass true on every
// way out, or the toolbar, list and tree stay disabled.
void TShelly_Frame::shelly_onoff(bool On)
{
    if (host_)
        host_->wait_onoff(!On, On ? 5 : 6);
    shelly_toolbar->setEnabled(On);
    sh_lv->setEnabled(On);
    sh_tv->setEnabled(On);
}

void TShelly_Frame::show_file_info_panel()
{
    im->hide();
    file_info_pnl->show();
}
