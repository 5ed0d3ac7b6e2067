/*
 * Shows the selected-files list in a window that floats or sits docked in the browser. The list's
 * signals drive everything: SelectedFilesModel turns them into row changes for the view, while the
 * window refreshes its labels and passes status texts to the host. Buttons and closing go the
 * other way, to the list and the host. Neither the list nor the host is owned; the list is held by
 * a guarded pointer, but the host is a plain one that must be reset with set_host(nullptr) before
 * it goes away.
 */
#include "settings/list_of_selected_form.h"

#include "links/selected_files.h"
#include "settings/help_entries.h"

#include <QAbstractListModel>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace settings {

// Shows the list without copying it: rows are the list's paths. It keeps
// only the number of rows it has told its view about, so that the view hears
// of each change as it happens.
class SelectedFilesModel : public QAbstractListModel {
public:
    SelectedFilesModel(links::SelectedFiles &files, QObject *parent)
        : QAbstractListModel(parent), files_(&files), rows_(files.count())
    {
        // The last row is inclusive: 2 paths appended at row 3 give rows 3 to 4. rows_ must change
        // between the begin and end calls, since the view may ask for rowCount as soon as the
        // insertion ends.
        connect(&files, &links::SelectedFiles::appended, this, [this](int first, int count) {
            beginInsertRows({}, first, first + count - 1);
            rows_ += count;
            endInsertRows();
        });
        connect(&files, &links::SelectedFiles::taken_first, this, [this] {
            beginRemoveRows({}, 0, 0);
            --rows_;
            endRemoveRows();
        });
        connect(&files, &links::SelectedFiles::cleared, this, [this] { reset_rows(); });
        // Guarded pointers are already null when destroyed is emitted, so reset_rows sees no list
        // and sets 0 rows.
        connect(&files, &QObject::destroyed, this, [this] { reset_rows(); });
    }
    int rowCount(const QModelIndex &parent) const override
    {
        // A flat list: a valid parent is a row, and rows have no children.
        return parent.isValid() ? 0 : rows_;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Each path is read from the list when the view draws it, so nothing here has to be kept
        // in step except the row count.
        if (role == Qt::DisplayRole && index.isValid() && files_)
            return files_->peek(index.row());
        return {};
    }

private:
    void reset_rows()
    {
        beginResetModel();
        rows_ = files_ ? files_->count() : 0;
        endResetModel();
    }

    QPointer<links::SelectedFiles> files_;
    int rows_ = 0;
};

}  // namespace settings

// Builds the controls, then connects them and fills in the first texts. Every widget, layout and
// the model has a Qt parent, so they are freed with the window.
Tlist_of_selected_frm::Tlist_of_selected_frm(links::SelectedFiles &files, QWidget *parent)
    : QWidget(parent, Qt::Tool), files_(&files)
{
    setObjectName("list_of_selected_frm");
    // Closing an auxiliary window never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle("Selected Files");
    QFont f("Tahoma");
    f.setPointSize(8);
    setFont(f);

    top_pnl = new QFrame(this);
    top_pnl->setObjectName("top_pnl");
    lbl_selected = new QLabel(top_pnl);
    lbl_selected->setObjectName("lbl_selected");
    lbl_selected->setAlignment(Qt::AlignCenter);
    lbl_workinprogress = new QLabel(top_pnl);
    lbl_workinprogress->setObjectName("lbl_workinprogress");
    lbl_workinprogress->setAlignment(Qt::AlignCenter);
    lbl_workinprogress->setStyleSheet("color: maroon");
    auto *top_layout = new QVBoxLayout(top_pnl);
    top_layout->setContentsMargins(2, 2, 2, 2);
    top_layout->addWidget(lbl_selected);
    top_layout->addWidget(lbl_workinprogress);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    // Made before the window's own connections, so on cleared the model has reset its rows by the
    // time list_cleared runs.
    model_ = new settings::SelectedFilesModel(files, this);
    lb1 = new QListView(Panel1);
    lb1->setObjectName("lb1");
    lb1->setModel(model_);
    lb1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view measure one row for all, which keeps long lists quick to lay out.
    lb1->setUniformItemSizes(true);
    lb1->setToolTip("List of the currently selected files.");
    settings::set_help_id(lb1, 16);

    pnl_clear_btn = new QFrame(Panel1);
    pnl_clear_btn->setObjectName("pnl_clear_btn");
    clear_list_btn = new QPushButton("Clear the list", pnl_clear_btn);
    clear_list_btn->setObjectName("clear_list_btn");
    clear_list_btn->setFlat(true);
    dock_list_btn = new QPushButton(pnl_clear_btn);
    dock_list_btn->setObjectName("dock_list_btn");
    dock_list_btn->setFlat(true);
    dock_list_btn->setIcon(style()->standardIcon(QStyle::SP_TitleBarShadeButton));
    dock_list_btn->setToolTip("Dock this window.");
    auto *buttons = new QHBoxLayout(pnl_clear_btn);
    buttons->setContentsMargins(2, 2, 2, 2);
    buttons->addWidget(clear_list_btn, 1);
    buttons->addWidget(dock_list_btn);

    auto *panel_layout = new QVBoxLayout(Panel1);
    panel_layout->setContentsMargins(0, 0, 0, 0);
    panel_layout->setSpacing(0);
    panel_layout->addWidget(lb1, 1);
    panel_layout->addWidget(pnl_clear_btn);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top_pnl);
    layout->addWidget(Panel1, 1);

    connect(clear_list_btn, &QPushButton::clicked, this, [this] { clear_list_btnClick(); });
    connect(dock_list_btn, &QPushButton::clicked, this, [this] { dock_list_btnClick(); });

    connect(&files, &links::SelectedFiles::changed, this, [this] { list_changed(); });
    connect(&files, &links::SelectedFiles::lock_changed, this, [this](bool on) { lock_changed(on); });
    connect(&files, &links::SelectedFiles::cleared, this, [this] { list_cleared(); });

    resize(240, 300);
    // A parent change during construction does not reach this class's changeEvent, so the limits
    // are set here once. The labels likewise need a first fill, as no change has been signalled
    // yet.
    apply_size_limits();
    show_texts();
}

Tlist_of_selected_frm::~Tlist_of_selected_frm()
{
}

// Fills panel 2 at once, as the host would otherwise show nothing until the next change. Null
// detaches the host.
void Tlist_of_selected_frm::set_host(settings::SelectedListHost *host)
{
    host_ = host;
    if (host_ && files_)
        host_->set_status_panel(2, files_->browser_selection_text());
}

// Changes only what is shown. The size limits follow the actual parent, through changeEvent.
void Tlist_of_selected_frm::show_docked(bool docked)
{
    top_pnl->setVisible(!docked);
    pnl_clear_btn->setVisible(!docked);
}

void Tlist_of_selected_frm::list_changed()
{
    show_texts();
    if (host_ && files_)
        host_->set_status_panel(2, files_->browser_selection_text());
}

// The list cannot be cleared from here while it is locked; panel 1 gets the matching busy text.
void Tlist_of_selected_frm::lock_changed(bool on)
{
    clear_list_btn->setEnabled(!on);
    if (host_ && files_)
        host_->set_status_panel(1, files_->browser_busy_text());
}

void Tlist_of_selected_frm::list_cleared()
{
    if (host_)
        host_->set_status_panel(1, QString());
}

// Asks the model, not the list, so the number agrees with the rows the view has been told about.
int Tlist_of_selected_frm::countLb1() const
{
    return model_->rowCount({});
}

// Both sides must be large enough: 200 x 155 passes, 199 x 300 does not. The limits repeat those
// in apply_size_limits, so change them together.
bool Tlist_of_selected_frm::can_resize(int new_width, int new_height, bool docked)
{
    return docked || (new_width >= 200 && new_height >= 155);
}

void Tlist_of_selected_frm::clear_list_btnClick()
{
    if (files_) {
        files_->set_work_in_progress(false);
        files_->clear();
    }
    // The host is asked to deselect even when the list object is already gone.
    if (host_)
        host_->deselect_all();
}

void Tlist_of_selected_frm::dock_list_btnClick()
{
    if (host_)
        host_->dock_list();
}

void Tlist_of_selected_frm::show_texts()
{
    if (!files_)
        return;
    lbl_selected->setText(files_->count_text());
    lbl_workinprogress->setText(files_->work_text());
}

void Tlist_of_selected_frm::apply_size_limits()
{
    // Floating: the window cannot be made smaller than 200 x 155. Docked into
    // the browser it takes whatever space it is given.
    if (isWindow())
        setMinimumSize(200, 155);
    else
        setMinimumSize(0, 0);
}

void Tlist_of_selected_frm::closeEvent(QCloseEvent *event)
{
    // Accepting lets the window close; the host is told so that it can bring its own display in
    // line.
    event->accept();
    if (host_)
        host_->list_window_closed();
}

void Tlist_of_selected_frm::changeEvent(QEvent *event)
{
    // Sent after the parent has changed, so isWindow() in apply_size_limits already gives the new
    // state. Docking thus lifts the minimum size and floating again restores it.
    if (event->type() == QEvent::ParentChange)
        apply_size_limits();
    QWidget::changeEvent(event);
}
