#include "settings/list_of_selected_form.h"

#include "platform/prompter.h"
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

// Shows the list without copying it: rows are the list's paths.
class SelectedFilesModel : public QAbstractListModel {
public:
    explicit SelectedFilesModel(const SelectedFiles &list, QObject *parent)
        : QAbstractListModel(parent), list_(list)
    {
    }
    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : list_.count();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.isValid())
            return list_.peek(index.row());
        return {};
    }
    void appending(int count = 1) { beginInsertRows({}, list_.count(), list_.count() + count - 1); }
    void appended() { endInsertRows(); }
    void taking_first() { beginRemoveRows({}, 0, 0); }
    void taken() { endRemoveRows(); }
    void resetting() { beginResetModel(); }
    void reset() { endResetModel(); }

private:
    const SelectedFiles &list_;
};

}  // namespace settings

using settings::SelectedFiles;

Tlist_of_selected_frm::Tlist_of_selected_frm(QWidget *parent)
    : QWidget(parent, Qt::Tool)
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
    model_ = new settings::SelectedFilesModel(list_, this);
    lb1 = new QListView(Panel1);
    lb1->setObjectName("lb1");
    lb1->setModel(model_);
    lb1->setSelectionMode(QAbstractItemView::SingleSelection);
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

    resize(240, 300);
    apply_size_limits();
    show_texts();
}

Tlist_of_selected_frm::~Tlist_of_selected_frm()
{
}

void Tlist_of_selected_frm::set_host(settings::SelectedListHost *host)
{
    host_ = host;
    if (host_)
        host_->set_status_panel(2, list_.browser_selection_text());
}

bool Tlist_of_selected_frm::put_into_lb1(const QString &path)
{
    if (list_.work_in_progress()) {
        platform::prompter().beep();
        return false;
    }
    model_->appending();
    list_.put(path);
    model_->appended();
    show_texts();
    if (host_)
        host_->set_status_panel(2, list_.browser_selection_text());
    return true;
}

bool Tlist_of_selected_frm::put_many_into_lb1(const QStringList &paths)
{
    if (list_.work_in_progress()) {
        platform::prompter().beep();
        return false;
    }
    if (paths.isEmpty())
        return true;
    model_->appending(int(paths.size()));
    list_.put_many(paths);
    model_->appended();
    show_texts();
    if (host_)
        host_->set_status_panel(2, list_.browser_selection_text());
    return true;
}

void Tlist_of_selected_frm::get_from_lb1(QString &path)
{
    if (list_.count() == 0) {
        path.clear();
        return;
    }
    model_->taking_first();
    path = list_.take();
    model_->taken();
    show_texts();
    if (host_)
        host_->set_status_panel(2, list_.browser_selection_text());
}

void Tlist_of_selected_frm::peek(int index, QString &path) const
{
    path = list_.peek(index);
}

int Tlist_of_selected_frm::countLb1() const
{
    return list_.count();
}

bool Tlist_of_selected_frm::clear_lb1()
{
    if (list_.work_in_progress()) {
        platform::prompter().beep();
        return false;
    }
    model_->resetting();
    list_.clear();
    model_->reset();
    show_texts();
    if (host_) {
        host_->set_status_panel(2, list_.browser_selection_text());
        host_->set_status_panel(1, QString());
    }
    return true;
}

void Tlist_of_selected_frm::set_Work_isin_progress(bool flag)
{
    list_.set_work_in_progress(flag);
    clear_list_btn->setEnabled(!flag);
    show_texts();
    if (host_)
        host_->set_status_panel(1, list_.browser_busy_text());
}

bool Tlist_of_selected_frm::is_work_inProgress() const
{
    return list_.work_in_progress();
}

bool Tlist_of_selected_frm::can_resize(int new_width, int new_height, bool docked)
{
    return docked || (new_width >= 200 && new_height >= 155);
}

void Tlist_of_selected_frm::clear_list_btnClick()
{
    set_Work_isin_progress(false);
    clear_lb1();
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
    lbl_selected->setText(list_.count_text());
    lbl_workinprogress->setText(list_.work_text());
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
    event->accept();
    if (host_)
        host_->list_window_closed();
}

void Tlist_of_selected_frm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        apply_size_limits();
    QWidget::changeEvent(event);
}
