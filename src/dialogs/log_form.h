#pragma once

// The log window: the outcome of an operation as rows of (text, status)
// under a heading; also a file's properties as rows of (label, value).

#include "dialogs/log_rows.h"

#include <QPointer>
#include <QWidget>

namespace platform {
class Prompter;
}

class QLabel;
class QPushButton;
class QTableView;

namespace settings {
class LogRowsModel;
}

class Tlog_frm : public QWidget {
    Q_OBJECT
public:
    explicit Tlog_frm(platform::Prompter &prompter, QWidget *parent = nullptr);
    ~Tlog_frm() override;

    // Empties the rows and makes the window stay on top.
    void clear_memo();
    void set_heading(const QString &Text);
    void into_memo(const QString &Text, const QString &Status);
    bool has_items() const;
    bool has_nonok_items() const;

    const settings::LogRows &rows() const { return rows_; }
    // The text of the grid cell at (row, column); row 0 is the first log
    // row, the row after the last is the empty one.
    QString cell_text(int row, int column) const;
    // The main window (not owned): closing the log restores it.
    void set_main_window(QWidget *main) { main_window_ = main; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    platform::Prompter &prompter_;
    QLabel *Label1 = nullptr;
    QTableView *sg1 = nullptr;
    QPushButton *close_btn = nullptr;

    void sg1DblClick(int row, int column);

    settings::LogRows rows_;
    settings::LogRowsModel *model_ = nullptr;
    QPointer<QWidget> main_window_;
};

