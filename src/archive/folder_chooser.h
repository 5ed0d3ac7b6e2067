#pragma once

// The drive box, folder list and folder label by which the archive windows
// choose a folder. The drive box lists the mounted volumes; the folder list
// shows the folders below the chosen volume.

#include <QObject>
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

private:
    void show_volume_of(const QString &folder);

    QFileSystemModel *model_ = nullptr;
    QString folder_;
};

}  // namespace archive
