/*
 * Lets the user pick a destination folder by walking through a tree that is rebuilt at each step.
 * Opening a line or choosing a place leads to one navigation method, which stores the folder,
 * refills the tree, selects the matching place and updates the label. The tree is filled from a
 * flat list computed without any widgets. The highlighted line, not just the opened folder, is
 * what Ok returns, and cancelling returns an empty string.
 */
#include "browser/copy_to_form.h"

#include "browser/browser_rules.h"
#include "browser/folder_listing.h"
#include "browser/theme_icon.h"
#include "platform/prompter.h"
#include "looks/key_preview.h"
#include "dialogs/window_helpers.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace browser {

// For "/srv/data" this gives "/", "/srv/" and "/srv/data/" at depths 0, 1 and 2, all open, then
// the subfolders of the last at depth 3. The open lines come first and in order of nesting, which
// the tree building depends on.
QVector<FolderLine> folder_list_lines(const QString &folder, bool show_hidden)
{
    // Splitting "/" yields no parts, so the root line is put in by hand.
    QVector<FolderLine> lines{{QStringLiteral("/"), QStringLiteral("/"), 0, true}};
    QString path = QStringLiteral("/");
    // cleanPath resolves ".." and doubled slashes, so no such part becomes a line of its own.
    const QStringList parts = QDir::cleanPath(folder).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        path += part + QLatin1Char('/');
        lines.append({path, part, int(lines.size()), true});
    }
    QStringList names = subfolders(path, show_hidden);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        // Names that differ only in case fall back to an exact comparison, so "Docs" and "docs"
        // have a fixed order instead of an arbitrary one.
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    const int depth = int(lines.size());
    for (const QString &name : names)
        lines.append({path + name + QLatin1Char('/'), name, depth, false});
    return lines;
}

QString ask_destination_folder(platform::Prompter &prompter, const QString &folder, const QString &operation,
                               const QString &files, bool show_hidden, QWidget *owner)
{
    const QVariant answer = prompter.ask(
        QStringLiteral("copy_to"),
        {{QStringLiteral("folder"), folder}, {QStringLiteral("operation"), operation}, {QStringLiteral("files"), files}},
        [&]() -> QVariant {
            Tcopy_to_frm dialog(owner);
            // Has to precede goto_dir, which fills the list using this setting. If goto_dir then
            // ignores the folder, the list stays at the home folder the constructor opened.
            dialog.set_show_hidden(show_hidden);
            dialog.goto_dir(folder);
            dialog.set_operation(operation, files);
            dialog.exec();
            return dialog.chosen_folder();
        });
    return answer.toString();
}

}  // namespace browser

namespace {

// Item data role for the full path; the visible text is only the folder's own name.
constexpr int kPathRole = Qt::UserRole + 1;

}  // namespace

Tcopy_to_frm::Tcopy_to_frm(QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("copy_to_frm"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Select the destination directory"));

    op_lbl = new QLabel(QStringLiteral("Copy file from:"), this);
    op_lbl->setObjectName(QStringLiteral("op_lbl"));
    lbl_fn = new QLabel(this);
    lbl_fn->setObjectName(QStringLiteral("lbl_fn"));
    QFont bold = lbl_fn->font();
    bold.setBold(true);
    lbl_fn->setFont(bold);
    Label3 = new QLabel(QStringLiteral("Choose the destination directory"), this);
    Label3->setObjectName(QStringLiteral("Label3"));

    dl1 = new QTreeWidget(this);
    dl1->setObjectName(QStringLiteral("dl1"));
    dl1->setHeaderHidden(true);
    dl1->setColumnCount(1);
    dl1->setRootIsDecorated(false);
    // The user cannot collapse a line, so the path down to the current folder stays visible.
    dl1->setItemsExpandable(false);
    // Every line is open: no expand marks.
    dl1->setStyleSheet(QStringLiteral("QTreeView::branch { image: none; }"));
    dl1->setIndentation(12);
    dl1->setUniformRowHeights(true);
    dl1->setIconSize(QSize(16, 16));
    // Opening a folder refills the list: after the item's own signal is done.
    connect(
        dl1, &QTreeWidget::itemActivated, this,
        [this](QTreeWidgetItem *item) { goto_dir(item->data(0, kPathRole).toString()); }, Qt::QueuedConnection);
    // The handler uses lbl_dir, which is created further down. That works because the tree is
    // empty, and so has no current item to change, until the constructor's last step.
    connect(dl1, &QTreeWidget::currentItemChanged, this, [this] { lbl_dir->setText(selected_folder()); });

    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    const QIcon drive = browser::theme_icon(QStringLiteral("drive-harddisk"), QStyle::SP_DriveHDIcon);
    const QIcon home = browser::theme_icon(QStringLiteral("user-home"), QStyle::SP_DirHomeIcon);
    for (const browser::Place &place : browser::computer_places())
        DriveComboBox1->addItem(place.kind == browser::Place::Home ? home : drive, place.label, place.path);
    // activated comes only from the user's choice, not from setCurrentIndex, so showing the
    // matching place does not start another navigation.
    connect(DriveComboBox1, &QComboBox::activated, this,
            [this](int i) { goto_dir(DriveComboBox1->itemData(i).toString()); });

    Label2 = new QLabel(QStringLiteral("To the directory :"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    lbl_dir = new QLabel(this);
    lbl_dir->setObjectName(QStringLiteral("lbl_dir"));
    lbl_dir->setFont(bold);
    lbl_dir->setWordWrap(true);
    lbl_dir->setTextInteractionFlags(Qt::TextSelectableByMouse);

    QHBoxLayout *buttons = settings::ok_cancel_row(this, QStringLiteral("&Ok"), copy_btn, cxl_btn);
    copy_btn->setObjectName(QStringLiteral("copy_btn"));
    connect(copy_btn, &QPushButton::clicked, this, [this] { copy_btnClick(); });
    connect(cxl_btn, &QPushButton::clicked, this, [this] { reject(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(op_lbl);
    layout->addWidget(lbl_fn);
    layout->addSpacing(6);
    layout->addWidget(Label3);
    layout->addWidget(dl1, 1);
    layout->addWidget(DriveComboBox1);
    layout->addSpacing(6);
    layout->addWidget(Label2);
    layout->addWidget(lbl_dir);
    layout->addLayout(buttons);

    // Escape anywhere closes (cancels), before any control sees it.
    settings::close_on_escape(this);

    resize(360, 440);
    // Must stay after the creation of the tree, the box of places and the label, as goto_dir
    // touches all three.
    goto_dir(QDir::homePath());
}

// Falls back to the opened folder when no line is highlighted, for instance while the tree is
// being cleared.
QString Tcopy_to_frm::selected_folder() const
{
    const QTreeWidgetItem *item = dl1->currentItem();
    return item ? item->data(0, kPathRole).toString() : current_;
}

void Tcopy_to_frm::goto_dir(const QString &dir)
{
    // An empty, relative or missing path, or one that is not a folder, leaves the list and the
    // current folder as they were.
    if (dir.isEmpty() || !dir.startsWith(QLatin1Char('/')) || !QFileInfo(dir).isDir())
        return;
    // The closing slash matters for the prefix comparison in show_place_of and for paths built by
    // appending names.
    current_ = browser::with_slash(QDir::cleanPath(dir));
    fill_list();
    show_place_of(current_);
    lbl_dir->setText(selected_folder());
}

// Each open line becomes the parent of the line after it, so the open folders nest into a chain.
// Closed lines do not change the parent, which makes all subfolders siblings under the last open
// folder. That folder ends up bold, highlighted and scrolled into view.
void Tcopy_to_frm::fill_list()
{
    const QIcon open = browser::theme_icon(QStringLiteral("folder-open"), QStyle::SP_DirOpenIcon);
    const QIcon closed = browser::theme_icon(QStringLiteral("folder"), QStyle::SP_DirClosedIcon);
    dl1->clear();
    QTreeWidgetItem *parent = nullptr;
    QTreeWidgetItem *current = nullptr;
    for (const browser::FolderLine &line : browser::folder_list_lines(current_, show_hidden)) {
        auto *item = parent ? new QTreeWidgetItem(parent, {line.label}) : new QTreeWidgetItem(dl1, {line.label});
        item->setData(0, kPathRole, line.path);
        item->setIcon(0, line.open ? open : closed);
        if (line.open) {
            parent = item;
            current = item;
        }
    }
    // New items start collapsed, and the user has no means to open them here.
    dl1->expandAll();
    if (current) {
        QFont bold = current->font(0);
        bold.setBold(true);
        current->setFont(0, bold);
        dl1->setCurrentItem(current);
        dl1->scrollToItem(current);
    }
}

// The longest matching place wins. Given places "/" and "/mnt/disk/", the folder
// "/mnt/disk/photos/" matches both and the second is shown; "/etc/" matches only the root. Without
// any match the index is -1 and the box shows no selection.
void Tcopy_to_frm::show_place_of(const QString &folder)
{
    int best = -1;
    qsizetype best_len = -1;
    for (int i = 0; i < DriveComboBox1->count(); ++i) {
        const QString root = DriveComboBox1->itemData(i).toString();
        if (folder.startsWith(root) && root.size() > best_len) {
            best = i;
            best_len = root.size();
        }
    }
    // Keeps the box silent while its selection merely follows the folder.
    const QSignalBlocker quiet(DriveComboBox1);
    DriveComboBox1->setCurrentIndex(best);
}

void Tcopy_to_frm::set_operation(const QString &operation, const QString &files)
{
    op_lbl->setText(operation);
    lbl_fn->setText(files);
}

void Tcopy_to_frm::copy_btnClick()
{
    // Taken before accept(), since the caller reads the choice once exec() returns.
    chosen_folder_ = selected_folder();
    accept();
}

void Tcopy_to_frm::reject()
{
    // Every cancelling way out passes here, so an earlier choice cannot be mistaken for a
    // confirmed one.
    chosen_folder_.clear();
    QDialog::reject();
}

void Tcopy_to_frm::showEvent(QShowEvent *event)
{
    // Puts the keyboard on the folder list, so the arrow keys and Enter work at once.
    QDialog::showEvent(event);
    dl1->setFocus();
}
