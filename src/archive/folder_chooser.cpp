#include "archive/folder_chooser.h"

#include "platform/files.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QTreeView>

namespace archive {

FolderChooser::FolderChooser(QWidget *parent) : QObject(parent)
{
    drives = new QComboBox(parent);
    for (const platform::Volume &v : platform::mounted_volumes())
        drives->addItem(v.name.isEmpty() || v.name == v.root ? v.root
                                                             : v.root + QStringLiteral("  [") + v.name + QLatin1Char(']'),
                        v.root);
    if (drives->findData(QStringLiteral("/")) < 0)
        drives->insertItem(0, QStringLiteral("/"), QStringLiteral("/"));
    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setRootPath(QStringLiteral("/"));
    folders = new QTreeView(parent);
    folders->setModel(model_);
    for (int c = 1; c < model_->columnCount(); ++c)
        folders->hideColumn(c);
    folders->header()->hide();
    label = new QLabel(parent);
    label->setWordWrap(true);
    connect(folders->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &i) {
        if (!i.isValid())
            return;
        QString f = model_->filePath(i);
        if (!f.endsWith(QLatin1Char('/')))
            f += QLatin1Char('/');
        folder_ = f;
        label->setText(f);
        emit folder_changed(f);
    });
    // The folders load in the background: the chosen one is shown once its
    // parents are there.
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString &loaded) {
        if (!folder_.startsWith(loaded))
            return;
        const QModelIndex index = model_->index(folder_ == QLatin1String("/") ? folder_ : folder_.chopped(1));
        if (index.isValid() && folders->currentIndex() != index) {
            const QSignalBlocker quiet(folders->selectionModel());
            folders->setCurrentIndex(index);
        }
        folders->scrollTo(index, QAbstractItemView::PositionAtCenter);
    });
    connect(drives, &QComboBox::activated, this, [this](int i) { set_folder(drives->itemData(i).toString()); });
}

void FolderChooser::show_volume_of(const QString &folder)
{
    int best = -1;
    qsizetype best_len = -1;
    for (int i = 0; i < drives->count(); ++i) {
        const QString root = drives->itemData(i).toString();
        if (folder.startsWith(root) && root.size() > best_len) {
            best = i;
            best_len = root.size();
        }
    }
    if (best >= 0) {
        drives->setCurrentIndex(best);
        folders->setRootIndex(model_->index(drives->itemData(best).toString()));
    }
}

void FolderChooser::set_folder(const QString &folder)
{
    QString f = QDir::cleanPath(folder.isEmpty() ? QDir::homePath() : folder);
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    folder_ = f;
    label->setText(f);
    show_volume_of(f);
    const QModelIndex index = model_->index(f == QLatin1String("/") ? f : f.chopped(1));
    folders->setCurrentIndex(index);
    folders->scrollTo(index);
    folders->expand(index);
    emit folder_changed(f);
}

}  // namespace archive
