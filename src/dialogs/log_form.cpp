/*
 * Keeps the log lines in rows_ and shows them through a table model that reads the same container
 * by reference, so no second copy has to be kept in step. A caller empties the log with
 * clear_memo, sets a heading and adds lines with into_memo. Both ways of changing the rows are
 * wrapped in the model's begin and end calls, which is how the view learns of them. A double-click
 * hands one cell's full text to the prompter, and closing the window restores the main window.
 */
#include "dialogs/log_form.h"

#include "platform/prompter.h"
#include "looks/key_preview.h"
#include "looks/window_state.h"
#include "dialogs/window_helpers.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace settings {

// The grid: one line per log row and always one empty line after them.
class LogRowsModel : public QAbstractTableModel {
public:
    LogRowsModel(const LogRows &rows, QObject *parent) : QAbstractTableModel(parent), rows_(rows) {}

    int rowCount(const QModelIndex &parent) const override
    {
        // The extra one is the empty last line: with 3 log rows the grid reports 4. A valid parent
        // gets 0 because the cells of a flat table have no children.
        return parent.isValid() ? 0 : rows_.count() + 1;
    }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The tooltip carries the same text as the cell, so a line cut off by the column width can
        // still be read.
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        return text(index.row(), index.column());
    }
    QVariant headerData(int, Qt::Orientation, int role) const override
    {
        // The fixed top row stays empty.
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    }
    QString text(int row, int column) const
    {
        // The empty last line has row == count() and ends here; without this check row() would
        // throw for it, since it uses at().
        if (row < 0 || row >= rows_.count())
            return {};
        const LogRow &r = rows_.row(row);
        return column == 0 ? r.text : column == 1 ? r.status : QString();
    }
    // The new line goes in before the empty one: with 3 log rows it becomes row 3 and the empty
    // line moves to 4. Call it before the row is stored, while count() is still the old value.
    void appending() { beginInsertRows({}, rows_.count(), rows_.count()); }
    void appended() { endInsertRows(); }
    void resetting() { beginResetModel(); }
    void reset() { endResetModel(); }

private:
    // Belongs to the form; a change made to it outside the begin and end calls leaves the view
    // with a stale row count.
    const LogRows &rows_;
};

}  // namespace settings

Tlog_frm::Tlog_frm(platform::Prompter &prompter, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      prompter_(prompter)
{
    setObjectName("log_frm");
    // Closing an auxiliary window never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle("Log");

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);

    model_ = new settings::LogRowsModel(rows_, this);
    sg1 = new QTableView(this);
    sg1->setObjectName("sg1");
    sg1->setModel(model_);
    sg1->verticalHeader()->hide();
    sg1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sg1->verticalHeader()->setDefaultSectionSize(14);
    sg1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    sg1->horizontalHeader()->setHighlightSections(false);
    sg1->setColumnWidth(0, 330);
    sg1->setColumnWidth(1, 120);
    sg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sg1->setSelectionMode(QAbstractItemView::SingleSelection);
    sg1->setSelectionBehavior(QAbstractItemView::SelectItems);
    sg1->setWordWrap(false);

    close_btn = new QPushButton("&Close", this);
    close_btn->setObjectName("close_btn");
    close_btn->setFlat(true);
    close_btn->setCursor(Qt::PointingHandCursor);
    close_btn->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close_btn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Label1);
    layout->addWidget(sg1, 1);
    layout->addLayout(buttons);

    connect(close_btn, &QPushButton::clicked, this, [this] { close(); });
    connect(sg1, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { sg1DblClick(i.row(), i.column()); });

    settings::close_on_escape(this);

    setMinimumWidth(450);
    resize(480, 300);
    // Needs model_, so it has to come after the model is made.
    clear_memo();
}

Tlog_frm::~Tlog_frm()
{
}

void Tlog_frm::clear_memo()
{
    settings::set_stays_on_top(this, true);
    // The reset encloses the clearing, so the view drops its old indexes and selection and asks
    // for the row count again.
    model_->resetting();
    rows_.clear();
    model_->reset();
}

void Tlog_frm::set_heading(const QString &Text)
{
    Label1->setText(Text);
}

void Tlog_frm::into_memo(const QString &Text, const QString &Status)
{
    model_->appending();
    rows_.into_memo(Text, Status);
    model_->appended();
}

bool Tlog_frm::has_items() const
{
    return rows_.has_items();
}

bool Tlog_frm::has_nonok_items() const
{
    return rows_.has_nonok_items();
}

QString Tlog_frm::cell_text(int row, int column) const
{
    return model_->text(row, column);
}

void Tlog_frm::sg1DblClick(int row, int column)
{
    // On the empty last line the box still appears, with nothing after the introductory words.
    prompter_.information("Full text of line is:\r" + cell_text(row, column));
}

void Tlog_frm::closeEvent(QCloseEvent *event)
{
    event->accept();
    looks::restore(main_window_);
}
