#pragma once

// The drive box, folder list and folder label by which the archive windows
// choose a folder. The drive box lists the mounted volumes; the folder list
// shows the folders below the chosen volume. A folder set by the window is
// brought into view once the list is shown and its parents are loaded; after
// that, or once the user moves in the list, the list scrolls only when the
// user scrolls it.

#include <QObject>
#include <QSet>
#include <QString>

class QComboBox;
class QFileSystemModel;
class QLabel;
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
    QSet<QString> loaded_;  // folders whose entries the model has read
};

}  // namespace archive
