#pragma once

// The drive box, folder list and folder label by which the archive windows
// choose a folder. The drive box lists the mounted volumes; the folder list
// shows the folders below the chosen volume. A folder set by the window is
// kept in view while the list is shown and its folders load, until the user
// moves in the list or another window (a box) takes over; from then on the
// list scrolls only by hand.

#include <QObject>
#include <QString>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QTimer;
class QTreeView;
class QWidget;

namespace archive {

class FolderChooser : public QObject {
    Q_OBJECT
public:
    explicit FolderChooser(QWidget *parent);

    // The chosen folder, ending with "/".
    QString folder() const { return folder_; }
    void set_folder(const QString &folder);

    QComboBox *drives = nullptr;
    QTreeView *folders = nullptr;
    QLabel *label = nullptr;

signals:
    void folder_changed(const QString &folder);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void show_volume_of(const QString &folder);
    // Selects and shows the folder set by the window while it still waits to
    // be shown.
    void reveal();

    QFileSystemModel *model_ = nullptr;
    QString folder_;
    bool reveal_pending_ = false;
    QTimer *reveal_timer_ = nullptr;
};

}  // namespace archive
