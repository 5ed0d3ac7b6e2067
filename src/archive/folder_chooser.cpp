/*
 * Keeps a drive box, a folder tree and a label in step with one chosen folder, folder_. set_folder
 * stores the path, picks its volume, reveals it in the tree and emits folder_changed; a choice in
 * the tree stores and emits likewise. The tree's model loads in the background, so the reveal is
 * repeated through a timer as rows arrive, for as long as reveal_pending_ holds.
 */
#include "archive/folder_chooser.h"

#include "platform/files.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

namespace archive {

FolderChooser::FolderChooser(QWidget *parent) : QObject(parent)
{
    drives = new QComboBox(parent);
    for (const platform::Volume &v : platform::mounted_volumes())
        drives->addItem(v.name.isEmpty() || v.name == v.root ? v.root
                                                             : v.root + QStringLiteral("  [") + v.name + QLatin1Char(']'),
                        v.root);
    // With an entry for the root, each absolute path matches at least one volume in
    // show_volume_of.
    if (drives->findData(QStringLiteral("/")) < 0)
        drives->insertItem(0, QStringLiteral("/"), QStringLiteral("/"));
    // The box names the chosen folder; its list offers the volumes.
    drives->setEditable(true);
    drives->lineEdit()->setReadOnly(true);
    drives->setInsertPolicy(QComboBox::NoInsert);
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
        // When the tree reports the folder already chosen, a pending reveal goes on.
        if (f != folder_)
            reveal_pending_ = false;  // the user chose another folder
        folder_ = f;
        label->setText(f);
        drives->setEditText(f);
        emit folder_changed(f);
    });
    // The folders load and sort in the background: while the list still
    // waits for the user, the chosen folder is kept in view as rows arrive.
    reveal_timer_ = new QTimer(this);
    reveal_timer_->setSingleShot(true);
    // With no delay and a single shot, several changes in one turn of the event loop lead to one
    // reveal, run after the model's own update.
    reveal_timer_->setInterval(0);
    connect(reveal_timer_, &QTimer::timeout, this, [this] {
        if (reveal_pending_)
            reveal();
    });
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString &loaded) {
        // Only loads on the way to the chosen folder count: for /home/a/ those of /, /home and
        // /home/a pass, that of /usr does not.
        if (reveal_pending_ && folder_.startsWith(loaded))
            reveal_timer_->start();
    });
    connect(model_, &QAbstractItemModel::layoutChanged, this, [this] {
        if (reveal_pending_)
            reveal_timer_->start();
    });
    // The waiting ends when the user moves in the list or another window
    // (a box) takes over: from then on the list scrolls only by hand.
    folders->viewport()->installEventFilter(this);
    folders->verticalScrollBar()->installEventFilter(this);
    folders->installEventFilter(this);
    // activated comes from a choice by the user, so the setCurrentIndex in show_volume_of does not
    // lead back here.
    connect(drives, &QComboBox::activated, this, [this](int i) { set_folder(drives->itemData(i).toString()); });
}

void FolderChooser::show_volume_of(const QString &folder)
{
    int best = -1;
    qsizetype best_len = -1;
    for (int i = 0; i < drives->count(); ++i) {
        const QString root = drives->itemData(i).toString();
        // The longest matching root wins: for /media/usb/docs/ with the roots / and /media/usb,
        // the length 10 beats the length 1.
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
    // An empty folder means the home folder. cleanPath drops a final slash except at the root, so
    // /home/a/../b/ becomes /home/b and then /home/b/, while / stays as it is.
    QString f = QDir::cleanPath(folder.isEmpty() ? QDir::homePath() : folder);
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    folder_ = f;
    label->setText(f);
    show_volume_of(f);
    // Has to follow show_volume_of, whose setCurrentIndex puts the volume's text into the box.
    drives->setEditText(f);
    reveal_pending_ = true;
    reveal();
    emit folder_changed(f);
}

void FolderChooser::reveal()
{
    // The root keeps its slash; another folder is looked up without it, /home/b/ as /home/b.
    const QModelIndex index = model_->index(folder_ == QLatin1String("/") ? folder_ : folder_.chopped(1));
    if (!index.isValid())
        return;
    if (folders->currentIndex() != index) {
        // Without the block, currentChanged would emit folder_changed a second time for the same
        // folder.
        const QSignalBlocker quiet(folders->selectionModel());
        folders->setCurrentIndex(index);
        folders->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    }
    folders->expand(index);
    // A hidden tree is not scrolled; its Show event starts another reveal.
    if (folders->isVisible())
        folders->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

bool FolderChooser::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (watched == folders && reveal_pending_)
            reveal_timer_->start();
        break;
    case QEvent::WindowDeactivate:
        // A deactivation before the tree is visible does not count, so the first reveal still
        // takes place.
        if (watched == folders && folders->isVisible())
            reveal_pending_ = false;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        reveal_pending_ = false;
        break;
    default:
        break;
    }
    // The base filter lets the event through, so clicks, keys and the wheel still work.
    return QObject::eventFilter(watched, event);
}

}  // namespace archive
