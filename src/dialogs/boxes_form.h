#pragma once

// The progress grid: the progress of a file copy or move as 400 cells,
// driven by text commands.

#include "platform/window_messages.h"
#include "dialogs/text_commands.h"

#include <QPixmap>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;

namespace settings {

// The 8 x 8 picture of a filled cell.
QPixmap by_blue_bitmap();

// Paints the grid's cells; filled cells show the cell picture.
class ProgressGridView : public QWidget {
public:
    ProgressGridView(const ProgressGrid &grid, QWidget *parent);
    static constexpr int cell_size = 8;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ProgressGrid &grid_;
    QPixmap cell_;
};

}  // namespace settings

class Tboxes_frm : public QWidget {
    Q_OBJECT
public:
    explicit Tboxes_frm(QWidget *parent = nullptr);
    ~Tboxes_frm() override;

    platform::WindowHandle handle() const { return handle_; }
    void handle_command(const QString &text);
    const settings::ProgressGrid &grid() const { return grid_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    QLabel *lin1_lbl = nullptr;
    settings::ProgressGridView *dg1 = nullptr;
    QMenu *popup = nullptr;
    QAction *Close1 = nullptr;

    void move_to_corner();

    settings::ProgressGrid grid_;
    platform::WindowHandle handle_ = 0;
};

