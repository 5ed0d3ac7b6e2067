#include "browser/shelly_fame.h"

#include "browser/preview.h"
#include "engine/enc_decr.h"
#include "engine/file_copy.h"
#include "platform/files.h"
#include "platform/prompter.h"
#include "settings/help_entries.h"
#include "settings/show_boxes.h"
#include "utilities/some_utility_functions.h"
#include "links/program_flags.h"
#include "settings/program_settings.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFocusEvent>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <utility>

using browser::FileListModel;
using browser::ListItem;

namespace browser {

// ---- the kind icons -------------------------------------------------------

QPixmap kind_icon(int code)
{
    struct Look {
        QColor colour;
        const char *letter;
    };
    static const Look looks[] = {
        {QColor(70, 110, 190), "T"},  // 0 text
        {QColor(200, 120, 20), "S"},  // 1 sound
        {QColor(150, 60, 160), "M"},  // 2 multimedia
        {QColor(128, 128, 128), ""},  // 3
        {QColor(128, 128, 128), ""},  // 4
        {QColor(20, 140, 160), "W"},  // 5 web
        {QColor(120, 100, 40), "C"},  // 6 compressed
        {QColor(40, 150, 60), "P"},   // 7 picture
        {QColor(180, 30, 30), "E"},   // 8 encrypted
    };
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    if (code < 0 || code > 8)
        return pm;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(looks[code].colour.darker(140));
    p.setBrush(looks[code].colour);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont f;
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QLatin1String(looks[code].letter));
    return pm;
}

// ---- the list's model ------------------------------------------------------

FileListModel::FileListModel(QObject *parent) : QAbstractTableModel(parent) {}

bool FileListModel::load(const QString &folder, const ListingOptions &options)
{
    Listing l = read_listing(folder, options, column_, ascending_, {});
    const bool ok = l.ok;
    take(std::move(l));
    return ok;
}

void FileListModel::take(Listing &&listing)
{
    beginResetModel();
    folder_ = listing.folder;
    items_ = std::move(listing.items);
    by_name_ = std::move(listing.by_name);
    in_order_ = true;
    place_paths_.clear();
    ++loads_;
    endResetModel();
}

void FileListModel::show_places(const QVector<Place> &places)
{
    beginResetModel();
    folder_.clear();
    items_.clear();
    by_name_.clear();
    place_paths_.clear();
    for (const Place &p : places) {
        ListItem it;
        it.name = p.label;
        it.key = p.label.toCaseFolded();
        it.folder = true;
        it.type = type_text(QString(), true, false);
        items_ << it;
        place_paths_ << p.path;
    }
    endResetModel();
}

std::vector<int> FileListModel::order_of(const QVector<ListItem> &items, int column, bool ascending)
{
    std::vector<int> order(items.size());
    for (int i = 0; i < int(order.size()); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&items, column, ascending](int a, int b) {
        return shell_list_sort_compare(&items[a], &items[b], column, ascending) < 0;
    });
    return order;
}

void FileListModel::sort_by(int column, bool ascending)
{
    apply_order(order_of(items_, column, ascending), column, ascending);
}

std::vector<int> FileListModel::apply_order(const std::vector<int> &order, int column, bool ascending)
{
    column_ = column;
    ascending_ = ascending;
    // Whole rows move: the selection keeps one index per row, not one per
    // cell.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> new_row(order.size());
    QVector<ListItem> sorted;
    sorted.reserve(items_.size());
    for (int r = 0; r < int(order.size()); ++r) {
        new_row[order[r]] = r;
        sorted.push_back(items_.at(order[r]));
    }
    items_ = std::move(sorted);
    in_order_ = true;
    if (!place_paths_.isEmpty()) {
        QStringList paths;
        for (int r : order)
            paths << place_paths_.at(r);
        place_paths_ = paths;
    }
    const QModelIndexList old = persistentIndexList();
    QModelIndexList now;
    now.reserve(old.size());
    for (const QModelIndex &i : old)
        now << index(new_row[i.row()], i.column());
    changePersistentIndexList(old, now);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return new_row;
}

bool FileListModel::before(const ListItem &a, const ListItem &b) const
{
    ++rows_examined_;
    return shell_list_sort_compare(&a, &b, column_, ascending_) < 0;
}

bool FileListModel::fits_at(int row, const ListItem &item) const
{
    return (row == 0 || before(items_[row - 1], item)) && (row + 1 >= items_.size() || before(item, items_[row + 1]));
}

void FileListModel::update_entry(const QString &name, const ListingOptions &options)
{
    if (folder_.isEmpty())
        return;
    ListItem fresh;
    const bool there = read_item(folder_, name, options, fresh);
    const int row = row_of(name);
    if (row >= 0 && there && fits_at(row, fresh)) {
        items_[row] = fresh;
        by_name_.insert(name, std::move(fresh));
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        return;
    }
    if (row >= 0) {
        beginRemoveRows(QModelIndex(), row, row);
        items_.removeAt(row);
        by_name_.remove(name);
        endRemoveRows();
    }
    if (!there)
        return;
    const auto less = [this](const ListItem &a, const ListItem &b) { return before(a, b); };
    const int at = int(std::lower_bound(items_.begin(), items_.end(), fresh, less) - items_.begin());
    beginInsertRows(QModelIndex(), at, at);
    by_name_.insert(name, fresh);
    items_.insert(at, std::move(fresh));
    endInsertRows();
}

QString FileListModel::path(int row) const
{
    if (row < place_paths_.size())
        return place_paths_[row];
    return folder_ + items_[row].name;
}

int FileListModel::row_of(const QString &name) const
{
    if (!shows_places()) {
        const auto known = by_name_.constFind(name);
        if (known == by_name_.constEnd())
            return -1;
        if (in_order_) {
            // The item as it was put in: its place in the order.
            const auto less = [this](const ListItem &a, const ListItem &b) { return before(a, b); };
            const int row = int(std::lower_bound(items_.begin(), items_.end(), *known, less) - items_.begin());
            ++rows_examined_;
            if (row < items_.size() && items_[row].name == name)
                return row;
        }
    }
    for (int r = 0; r < items_.size(); ++r) {
        ++rows_examined_;
        if (items_[r].name == name)
            return r;
    }
    return -1;
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(items_.size());
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QIcon FileListModel::icon_of(const ListItem &item) const
{
    const QString key = item.folder ? QStringLiteral("/folder") : item.link ? QStringLiteral("/link") : item.ext;
    auto it = icons_.constFind(key);
    if (it != icons_.constEnd())
        return *it;
    QIcon icon;
    QStyle *style = QApplication::style();
    if (item.folder) {
        icon = QIcon::fromTheme(QStringLiteral("folder"), style->standardIcon(QStyle::SP_DirIcon));
    } else if (item.link) {
        icon = QIcon::fromTheme(QStringLiteral("emblem-symbolic-link"), style->standardIcon(QStyle::SP_FileLinkIcon));
    } else {
        const Kind k = kind_of(item.ext, false, false, false);
        static QMimeDatabase db;
        const QMimeType t = item.ext.isEmpty()
                                ? QMimeType()
                                : db.mimeTypeForFile(QStringLiteral("x") + item.ext, QMimeDatabase::MatchExtension);
        if (t.isValid() && !t.isDefault())
            icon = QIcon::fromTheme(t.iconName(), QIcon::fromTheme(t.genericIconName()));
        if (icon.isNull() && (k.code >= 0 || is_image_file(item.ext)))
            icon = QIcon(kind_icon(k.code >= 0 ? k.code : 7));
        if (icon.isNull())
            icon = QIcon::fromTheme(QStringLiteral("text-x-generic"), style->standardIcon(QStyle::SP_FileIcon));
    }
    icons_.insert(key, icon);
    return icon;
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= items_.size())
        return QVariant();
    const ListItem &it = items_[index.row()];
    switch (role) {
    case Qt::EditRole:
        return index.column() == Name ? QVariant(it.name) : QVariant();
    case Qt::DisplayRole:
        switch (index.column()) {
        case Name:
            return it.name;
        case Size:
            return it.folder ? QString() : size_kb_text(it.size);
        case Type:
            return it.type;
        case Modified:
            if (shows_places())
                return QString();
            return QDateTime::fromMSecsSinceEpoch(it.mtime / 1000000).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        default:
            return QVariant();
        }
    case Qt::DecorationRole:
        if (index.column() == Name)
            return icon_of(it);
        return QVariant();
    case Qt::TextAlignmentRole:
        // Names take the view's own alignment (centred under an icon).
        if (index.column() == Size)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    case Qt::ForegroundRole:
        if (it.hidden)
            return QColor(110, 110, 110);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    QString caption;
    switch (section) {
    case Name:
        caption = QStringLiteral("Name");
        break;
    case Size:
        caption = QStringLiteral("Size");
        break;
    case Type:
        caption = QStringLiteral("Type");
        break;
    case Modified:
        caption = QStringLiteral("Modified");
        break;
    default:
        return QVariant();
    }
    if (section == mark_column_)
        caption += mark_ascending_ ? QStringLiteral(" [a]") : QStringLiteral(" [d]");
    return caption;
}

void FileListModel::set_sort_mark(int column, bool ascending)
{
    const int mark = column >= Name && column <= Type ? column : -1;
    if (mark == mark_column_ && ascending == mark_ascending_)
        return;
    mark_column_ = mark;
    mark_ascending_ = ascending;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (shows_places())
        return Qt::ItemIsEnabled;
    const Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    return index.column() == Name ? f | Qt::ItemIsEditable : f;
}

bool FileListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != Name || shows_places() ||
        index.row() >= items_.size() || !renamer_)
        return false;
    const QString name = value.toString();
    if (name.isEmpty() || name == items_[index.row()].name || !renamer_(index.row(), name))
        return false;
    ListItem &it = items_[index.row()];
    by_name_.remove(it.name);
    it.name = name;
    it.key = name.toCaseFolded();
    if (!it.folder && !it.link) {
        it.ext = utilities::ascii_lower(utilities::extract_file_ext(name));
        it.type = type_text(it.ext, false, false);
    }
    by_name_.insert(name, it);
    // The item stays where it is, even out of order.
    in_order_ = in_order_ && fits_at(index.row(), it);
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    return true;
}

// ---- status bar ------------------------------------------------------------

StatusPanels::StatusPanels(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sb1"));
    setFixedHeight(18);
}

void StatusPanels::set_text(int panel, const QString &text)
{
    if (panel < 0 || panel > 2 || texts_[panel] == text)
        return;
    texts_[panel] = text;
    update();
}

int StatusPanels::panel_width(int panel) const
{
    if (panel == 0)
        return 223;
    if (panel == 1)
        return 118;
    return qMax(50, width() - 223 - 118);
}

QSize StatusPanels::sizeHint() const
{
    return QSize(223 + 118 + 50, 18);
}

void StatusPanels::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor face = palette().color(QPalette::Button);
    p.fillRect(rect(), face);
    QFont f = font();
    f.setPointSize(7);
    f.setBold(false);
    f.setItalic(false);
    p.setFont(f);
    int x = 0;
    for (int i = 0; i < 3; ++i) {
        const QRect r(x, 0, panel_width(i), height());
        p.setPen(face.darker(130));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        const bool loading = texts_[i] == QLatin1String("Loading preview");
        if (loading)
            p.fillRect(r.adjusted(1, 1, -1, -1), QColor(255, 255, 255));
        p.setPen(loading ? QColor(128, 0, 0) : QColor(128, 128, 128));
        p.save();
        p.setClipRect(r.adjusted(1, 1, -1, -1));
        p.drawText(r.adjusted(3, 1, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, texts_[i]);
        p.restore();
        x += r.width();
    }
}

}  // namespace browser

// ---- the frame ---------------------------------------------------------------

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kFilledRole = Qt::UserRole + 1;

// rows (ascending, without repeats) as whole-row ranges, neighbours joined:
// a selection of thousands of rows stays a few ranges.
QItemSelection row_ranges(const QAbstractItemModel *model, const QList<int> &rows)
{
    QItemSelection sel;
    const int last_column = model->columnCount() - 1;
    for (int i = 0; i < rows.size();) {
        int j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        sel.append(QItemSelectionRange(model->index(rows[i], 0), model->index(rows[j], last_column)));
        i = j + 1;
    }
    return sel;
}

// Runs work on a helper thread. Work done within a few milliseconds is
// simply waited for; while longer work runs, the event loop goes on (the
// user's input waits), so the window never hangs.
template <typename Result>
Result without_holding(std::function<Result()> work)
{
    struct Shared {
        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        Result result{};
        QPointer<QEventLoop> loop;  // touched on the window's thread only
    };
    auto shared = std::make_shared<Shared>();
    std::thread helper([shared, work = std::move(work)] {
        Result r = work();
        {
            const std::lock_guard<std::mutex> g(shared->lock);
            shared->result = std::move(r);
            shared->done = true;
        }
        shared->finished.notify_all();
        QMetaObject::invokeMethod(
            qApp, [shared] {
                if (shared->loop)
                    shared->loop->quit();
            },
            Qt::QueuedConnection);
    });
    bool done = false;
    {
        std::unique_lock<std::mutex> g(shared->lock);
        done = shared->finished.wait_for(g, std::chrono::milliseconds(20), [&] { return shared->done; });
    }
    if (!done) {
        // The helper's quit is queued: it arrives inside exec.
        QEventLoop loop;
        shared->loop = &loop;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        shared->loop = nullptr;
    }
    {
        // exec also ends when the program quits.
        std::unique_lock<std::mutex> g(shared->lock);
        shared->finished.wait(g, [&] { return shared->done; });
    }
    helper.join();
    return std::move(shared->result);
}

// Every item of the icon views takes its whole cell of the grid, so that a
// name is wrapped or cut to the cell's width, not to the first item's.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void set_cell(const QSize &cell) { cell_ = cell; }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return cell_.isValid() ? cell_ : QStyledItemDelegate::sizeHint(option, index);
    }

private:
    QSize cell_;
};

QColor clamped(int r, int g, int b)
{
    return QColor(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
}

// The theme's icons where the desktop has one. Without a desktop the
// platform names no theme (or the bare "hicolor"), and an installed Adwaita
// stands in; the style's icons are the last resort.
void prefer_installed_icon_theme()
{
    if (!QIcon::fromTheme(QStringLiteral("folder")).isNull())
        return;
    for (const QString &dir : QIcon::themeSearchPaths())
        if (QFileInfo::exists(dir + QStringLiteral("/Adwaita/index.theme"))) {
            QIcon::setThemeName(QStringLiteral("Adwaita"));
            return;
        }
}

}  // namespace

TShelly_Frame::TShelly_Frame(BrowserHost *host, QWidget *parent) : QWidget(parent), host_(host)
{
    setObjectName(QStringLiteral("Shelly_Frame1"));
    prefer_installed_icon_theme();
    build();
    initialize();
}

TShelly_Frame::~TShelly_Frame()
{
    if (docked_ && docked_->parent() == dock_pnl) {
        // The list window outlives the frame.
        docked_->hide();
        docked_->setParent(nullptr, Qt::Window);
    }
    if (selected_list_ && selected_list_->host() == this)
        selected_list_->set_host(nullptr);
}

void TShelly_Frame::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    build_toolbar();
    column->addWidget(shelly_toolbar);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    Splitter2 = new QSplitter(Qt::Vertical, Splitter1);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setChildrenCollapsible(false);
    Splitter2->setMinimumWidth(180);
    Splitter2->installEventFilter(this);
    build_tree();
    build_preview_pane();
    Splitter2->addWidget(sh_tv);
    Splitter2->addWidget(preview_panel);
    Splitter2->setStretchFactor(0, 2);
    Splitter2->setStretchFactor(1, 1);
    build_list();
    Splitter1->addWidget(Splitter2);
    Splitter1->addWidget(sh_lv);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({230, 600});
    column->addWidget(Splitter1, 1);
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { reset_image(); });
    connect(Splitter2, &QSplitter::splitterMoved, this, [this] { reset_image(); });

    sb1 = new browser::StatusPanels(this);
    column->addWidget(sb1);

    build_popup();

    tree_timer_ = new QTimer(this);
    tree_timer_->setSingleShot(true);
    tree_timer_->setInterval(1);
    connect(tree_timer_, &QTimer::timeout, this, [this] { sh_tvChange(); });
    selection_timer_ = new QTimer(this);
    selection_timer_->setSingleShot(true);
    selection_timer_->setInterval(0);
    connect(selection_timer_, &QTimer::timeout, this, [this] { one_was_selected(); });
    // A new folder's column widths are measured after its list is shown.
    columns_timer_ = new QTimer(this);
    columns_timer_->setSingleShot(true);
    columns_timer_->setInterval(0);
    connect(columns_timer_, &QTimer::timeout, this, [this] { size_detail_columns(); });

    shelly_timer = new QTimer(this);
    shelly_timer->setInterval(750);
    connect(shelly_timer, &QTimer::timeout, this, [this] { shelly_timerTimer(); });
    shelly_timer->start();
}

void TShelly_Frame::build_toolbar()
{
    shelly_toolbar = new QToolBar(this);
    shelly_toolbar->setObjectName(QStringLiteral("shelly_toolbar"));
    shelly_toolbar->setMovable(false);
    shelly_toolbar->setIconSize(QSize(16, 16));
    shelly_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QStyle *st = style();
    auto add = [this](const QString &name, const QIcon &icon, const QString &caption, const QString &hint, int tag) {
        QAction *a = shelly_toolbar->addAction(icon, caption);
        a->setObjectName(name);
        a->setToolTip(hint);
        settings::set_help_id(a, tag);
        return a;
    };
    tbn_select_files_in_dir =
        add(QStringLiteral("tbn_select_files_in_dir"), QIcon::fromTheme(QStringLiteral("edit-select-all")),
            QStringLiteral("Select files"), QStringLiteral("Select all the files Within this directory. (Ctrl+A)"), 11);
    tbn_select_all_and_subdirs = add(QStringLiteral("tbn_select_all_and_subdirs"),
                                     QIcon::fromTheme(QStringLiteral("folder-open")), QStringLiteral("Recurse subdirs"),
                                     QStringLiteral("Select All files of this dir. and all Subdirectories."), 12);
    tbn_up_dir = add(QStringLiteral("tbn_up_dir"), st->standardIcon(QStyle::SP_FileDialogToParent), QString(),
                     QStringLiteral("Go up one directory level. (Ctrl+PgUp)"), 0);
    tbn_refresh = add(QStringLiteral("tbn_refresh"), st->standardIcon(QStyle::SP_BrowserReload),
                      QStringLiteral("Refresh"), QStringLiteral("Refresh the directory contents. (F5)"), 13);
    tbn_show_images = add(QStringLiteral("tbn_show_images"), QIcon::fromTheme(QStringLiteral("image-x-generic")),
                          QStringLiteral("Show images"), QStringLiteral("View selected image files."), 15);
    tbn_id3_view = add(QStringLiteral("tbn_id3_view"), QIcon::fromTheme(QStringLiteral("audio-x-generic")),
                       QStringLiteral("Edit MP3 tag"), QString(), 0);
    tbn_id3_view->setEnabled(false);

    auto *spacer = new QWidget(shelly_toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    shelly_toolbar->addWidget(spacer);
    UpDating_lbl = new QLabel(QStringLiteral(" Updating"), shelly_toolbar);
    UpDating_lbl->setObjectName(QStringLiteral("UpDating_lbl"));
    updating_action_ = shelly_toolbar->addWidget(UpDating_lbl);
    updating_action_->setVisible(false);

    pnl_system_info = new QFrame(shelly_toolbar);
    pnl_system_info->setObjectName(QStringLiteral("pnl_system_info"));
    pnl_system_info->setFrameShape(QFrame::Panel);
    pnl_system_info->setFrameShadow(QFrame::Sunken);
    pnl_system_info->setFixedSize(30, 16);
    pnl_system_info->setToolTip(QStringLiteral("Memory in use indicator."));
    settings::set_help_id(pnl_system_info, 21);
    pnl_system_info->installEventFilter(this);
    sh1 = new QFrame(pnl_system_info);
    sh1->setObjectName(QStringLiteral("sh1"));
    sh1->setGeometry(2, 2, 0, 12);
    sh1->setAutoFillBackground(true);
    // The toolbar's own background role would be inherited otherwise.
    sh1->setBackgroundRole(QPalette::Window);
    sh1->setToolTip(QStringLiteral("Memory in use indicator."));
    settings::set_help_id(sh1, 21);
    sh1->installEventFilter(this);
    shelly_toolbar->addWidget(pnl_system_info);
}

void TShelly_Frame::build_popup()
{
    shelly_popup = new QMenu(this);
    shelly_popup->setObjectName(QStringLiteral("shelly_popup"));
    auto add = [this](const QString &name, const QString &caption) {
        QAction *a = shelly_popup->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    Hello1 = add(QStringLiteral("Hello1"), QStringLiteral("No files selected."));
    Encryptfiles1 = add(QStringLiteral("Encryptfiles1"), QStringLiteral("Encrypt files"));
    Decryptfiles1 = add(QStringLiteral("Decryptfiles1"), QStringLiteral("Decrypt files"));
    Decrypttomemory1 = add(QStringLiteral("Decrypttomemory1"), QStringLiteral("Decrypt to memory."));
    shelly_popup->addSeparator();
    SelectallfilesctrlA1 = add(QStringLiteral("SelectallfilesctrlA1"), QStringLiteral("Select all files (ctrl+A)"));
    Selectallwithinthisdir1 = add(QStringLiteral("Selectallwithinthisdir1"), QStringLiteral("Select all within this dir."));
    shelly_popup->addSeparator();
    CreateSelfExtractingfile1 =
        add(QStringLiteral("CreateSelfExtractingfile1"), QStringLiteral("Create Self Extracting file"));
    CreateSFXandEmailit1 = add(QStringLiteral("CreateSFXandEmailit1"), QStringLiteral("Create SFX and Email it."));
    shelly_popup->addSeparator();
    CompressFiles1 = add(QStringLiteral("CompressFiles1"), QStringLiteral("Compress Files"));
    DecompressFiles1 = add(QStringLiteral("DecompressFiles1"), QStringLiteral("Decompress Files"));
    shelly_popup->addSeparator();
    Viewselectedimages1 = add(QStringLiteral("Viewselectedimages1"), QStringLiteral("Thumbnail selected images"));
    EditID3tag1 = add(QStringLiteral("EditID3tag1"), QStringLiteral("Edit ID3 tag"));
    Viewcontentsoffile1 = add(QStringLiteral("Viewcontentsoffile1"), QStringLiteral("View contents of file."));
    EncyptedFileInformation1 = add(QStringLiteral("EncyptedFileInformation1"), QStringLiteral("Encypted File Information"));
    ShowdirectoryInformation1 =
        add(QStringLiteral("ShowdirectoryInformation1"), QStringLiteral("Show directory Information     "));
    Opencontainingfolder1 = add(QStringLiteral("Opencontainingfolder1"), QStringLiteral("Open containing folder"));
    Usewindowsopen1 = add(QStringLiteral("Usewindowsopen1"), QStringLiteral("Use windows to open"));
    connect(EncyptedFileInformation1, &QAction::triggered, this, [this] { EncyptedFileInformation1Click(); });
}

void TShelly_Frame::build_tree()
{
    sh_tv = new QTreeWidget(this);
    sh_tv->setObjectName(QStringLiteral("sh_tv"));
    settings::set_help_id(sh_tv, 10);
    sh_tv->setHeaderHidden(true);
    sh_tv->setColumnCount(1);
    sh_tv->setUniformRowHeights(true);
    sh_tv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sh_tv->setSelectionMode(QAbstractItemView::SingleSelection);
    sh_tv->setIconSize(QSize(16, 16));
    QTreeWidgetItem *computer = new QTreeWidgetItem(sh_tv, {QStringLiteral("Computer")});
    computer->setIcon(0, QIcon::fromTheme(QStringLiteral("computer"), style()->standardIcon(QStyle::SP_ComputerIcon)));
    computer->setData(0, kPathRole, QString());
    computer->setData(0, kFilledRole, true);
    const QIcon drive = QIcon::fromTheme(QStringLiteral("drive-harddisk"), style()->standardIcon(QStyle::SP_DriveHDIcon));
    for (const browser::Place &place : browser::computer_places()) {
        QTreeWidgetItem *n = add_tree_node(computer, place.label, place.path);
        if (place.kind == browser::Place::Home)
            n->setIcon(0, QIcon::fromTheme(QStringLiteral("user-home"), style()->standardIcon(QStyle::SP_DirHomeIcon)));
        else
            n->setIcon(0, drive);
    }
    computer->setExpanded(true);
    connect(sh_tv, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) { fill_tree_node(item, false); });
    connect(sh_tv, &QTreeWidget::currentItemChanged, this, [this] { tree_current_changed(); });
}

QTreeWidgetItem *TShelly_Frame::add_tree_node(QTreeWidgetItem *parent, const QString &label, const QString &path)
{
    auto *item = new QTreeWidgetItem(parent, {label});
    item->setData(0, kPathRole, path);
    item->setData(0, kFilledRole, false);
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    static const QIcon folder = QIcon::fromTheme(QStringLiteral("folder"), QApplication::style()->standardIcon(QStyle::SP_DirIcon));
    item->setIcon(0, folder);
    return item;
}

void TShelly_Frame::fill_tree_node(QTreeWidgetItem *item, bool again)
{
    if (!item || (item->data(0, kFilledRole).toBool() && !again))
        return;
    const QString path = item->data(0, kPathRole).toString();
    if (path.isEmpty())
        return;
    QStringList names = browser::subfolders(path, show_hidden_);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int r = a.compare(b, Qt::CaseInsensitive);
        return r != 0 ? r < 0 : a < b;
    });
    // Refilling keeps the nodes that are still there (and their children).
    QHash<QString, QTreeWidgetItem *> old;
    for (int i = item->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *c = item->child(i);
        old.insert(c->data(0, kPathRole).toString(), item->takeChild(i));
    }
    for (const QString &n : names) {
        const QString p = path + n + QLatin1Char('/');
        if (QTreeWidgetItem *c = old.take(p))
            item->addChild(c);
        else
            add_tree_node(item, n, p);
    }
    for (QTreeWidgetItem *gone : old) {
        if (sh_tv->currentItem() && (gone == sh_tv->currentItem() || gone->isSelected()))
            item->addChild(gone);  // kept while it is shown
        else
            delete gone;
    }
    item->setData(0, kFilledRole, true);
    item->setChildIndicatorPolicy(item->childCount() > 0 ? QTreeWidgetItem::ShowIndicator
                                                         : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

QTreeWidgetItem *TShelly_Frame::tree_node_for(const QString &folder)
{
    QTreeWidgetItem *computer = sh_tv->topLevelItem(0);
    // The root whose folder is the longest start of folder.
    QTreeWidgetItem *best = nullptr;
    int best_len = -1;
    for (int i = 0; i < computer->childCount(); ++i) {
        const QString p = computer->child(i)->data(0, kPathRole).toString();
        if (folder.startsWith(p) && p.size() > best_len) {
            best = computer->child(i);
            best_len = int(p.size());
        }
    }
    if (!best)
        return nullptr;
    QTreeWidgetItem *node = best;
    const QStringList parts = folder.mid(best_len).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        fill_tree_node(node, false);
        const QString want = node->data(0, kPathRole).toString() + part + QLatin1Char('/');
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; i < node->childCount(); ++i)
            if (node->child(i)->data(0, kPathRole).toString() == want) {
                next = node->child(i);
                break;
            }
        if (!next) {
            // A folder the tree leaves out (a hidden one) is shown while used.
            if (!browser::is_real_folder(want))
                return nullptr;
            next = add_tree_node(node, part, want);
        }
        node = next;
    }
    return node;
}

void TShelly_Frame::tree_current_changed()
{
    if (setting_tree_path_)
        return;
    updating_action_->setVisible(true);
    tree_timer_->start();
}

void TShelly_Frame::sh_tvChange()
{
    updating_action_->setVisible(false);
    // What the folder-change message does.
    im->hide();
    file_info_pnl->hide();
    const QString f = tree_path();
    if (f.isEmpty()) {
        // "Computer" lists its places; the main window's folder stays.
        if (sh_tv->currentItem() && !model_->shows_places()) {
            in_selection_ = true;
            model_->show_places(browser::computer_places());
            in_selection_ = false;
        }
        dir_has_changed();
        return;
    }
    if (f != current_folder_ || model_->shows_places()) {
        if (f != model_->folder())
            load_list(f, false);
        dir_has_changed();
    }
}

QString TShelly_Frame::tree_path() const
{
    QTreeWidgetItem *c = sh_tv->currentItem();
    return c ? c->data(0, kPathRole).toString() : QString();
}

void TShelly_Frame::build_list()
{
    model_ = new browser::FileListModel(this);
    sh_lv = new QStackedWidget(this);
    sh_lv->setObjectName(QStringLiteral("sh_lv"));
    settings::set_help_id(sh_lv, 17);

    sh_lv_icons = new QListView(sh_lv);
    sh_lv_icons->setObjectName(QStringLiteral("sh_lv_icons"));
    sh_lv_icons->setModel(model_);
    sh_lv_icons->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A click on a selected item's label renames it in place.
    sh_lv_icons->setEditTriggers(QAbstractItemView::SelectedClicked);
    sh_lv_icons->setUniformItemSizes(true);
    sh_lv_icons->setItemDelegate(new CellDelegate(sh_lv_icons));
    sh_lv_icons->setLayoutMode(QListView::Batched);
    sh_lv_icons->setBatchSize(500);
    sh_lv_icons->setResizeMode(QListView::Adjust);
    sh_lv_icons->setMovement(QListView::Static);
    sh_lv_icons->setDragEnabled(false);

    sh_lv_details = new QTableView(sh_lv);
    sh_lv_details->setObjectName(QStringLiteral("sh_lv_details"));
    sh_lv_details->setModel(model_);
    QItemSelectionModel *own = sh_lv_details->selectionModel();
    sh_lv_details->setSelectionModel(sh_lv_icons->selectionModel());
    delete own;
    sh_lv_details->setSelectionMode(QAbstractItemView::ExtendedSelection);
    sh_lv_details->setSelectionBehavior(QAbstractItemView::SelectRows);
    sh_lv_details->setEditTriggers(QAbstractItemView::SelectedClicked);
    sh_lv_details->setShowGrid(true);
    sh_lv_details->setGridStyle(Qt::DotLine);
    sh_lv_details->setWordWrap(false);
    sh_lv_details->setIconSize(QSize(16, 16));
    sh_lv_details->verticalHeader()->hide();
    sh_lv_details->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sh_lv_details->verticalHeader()->setDefaultSectionSize(20);
    sh_lv_details->verticalHeader()->setResizeContentsPrecision(300);
    QHeaderView *h = sh_lv_details->horizontalHeader();
    h->setSectionsClickable(true);
    h->setHighlightSections(false);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    h->resizeSection(browser::FileListModel::Name, 240);
    h->resizeSection(browser::FileListModel::Size, 80);
    h->resizeSection(browser::FileListModel::Type, 150);
    h->resizeSection(browser::FileListModel::Modified, 120);
    h->setStretchLastSection(true);
    connect(h, &QHeaderView::sectionClicked, this, [this](int section) {
        if (section >= 0 && section <= 2 && host_)
            host_->sort_column_clicked(section);
    });

    model_->set_renamer([this](int row, const QString &name) { return rename_in_place(row, name); });

    sh_lv->addWidget(sh_lv_icons);
    sh_lv->addWidget(sh_lv_details);
    for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(sh_lv_icons), static_cast<QAbstractItemView *>(sh_lv_details)}) {
        v->installEventFilter(this);
        v->setAutoFillBackground(true);
        connect(v, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) { list_double_clicked(i); });
    }
    connect(sh_lv_icons->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { schedule_selection(); });
    change_view(0);
}

void TShelly_Frame::build_preview_pane()
{
    preview_panel = new QFrame(this);
    preview_panel->setObjectName(QStringLiteral("preview_panel"));
    preview_panel->setFrameShape(QFrame::StyledPanel);
    preview_panel->setMinimumHeight(100);
    preview_panel->installEventFilter(this);

    im = new QLabel(preview_panel);
    im->setObjectName(QStringLiteral("im"));
    im->setCursor(Qt::PointingHandCursor);
    im->setScaledContents(true);
    im->installEventFilter(this);
    im->hide();
    lbl_no_load = new QLabel(QStringLiteral("Could not load image."), preview_panel);
    lbl_no_load->setObjectName(QStringLiteral("lbl_no_load"));
    lbl_no_load->setAlignment(Qt::AlignCenter);
    lbl_no_load->hide();

    file_info_pnl = new QFrame(preview_panel);
    file_info_pnl->setObjectName(QStringLiteral("file_info_pnl"));
    file_info_pnl->setAutoFillBackground(true);
    auto *info = new QVBoxLayout(file_info_pnl);
    info->setContentsMargins(6, 4, 6, 4);
    info->setSpacing(2);
    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    im_type = new QLabel(file_info_pnl);
    im_type->setObjectName(QStringLiteral("im_type"));
    im_type->setFixedSize(16, 16);
    im_type->setToolTip(QStringLiteral("Image indicates that this type of file can be run from within the application."));
    lbl_fn = new QLabel(file_info_pnl);
    lbl_fn->setObjectName(QStringLiteral("lbl_fn"));
    QFont bold = lbl_fn->font();
    bold.setBold(true);
    lbl_fn->setFont(bold);
    top->addWidget(im_type);
    top->addWidget(lbl_fn, 1);
    info->addLayout(top);
    lbl_type = new QLabel(file_info_pnl);
    lbl_type->setObjectName(QStringLiteral("lbl_type"));
    info->addWidget(lbl_type);
    lbl_attr = new QLabel(file_info_pnl);
    lbl_attr->setObjectName(QStringLiteral("lbl_attr"));
    lbl_attr->setWordWrap(true);
    info->addWidget(lbl_attr);
    dock_pnl = new QFrame(file_info_pnl);
    dock_pnl->setObjectName(QStringLiteral("dock_pnl"));
    auto *dock = new QVBoxLayout(dock_pnl);
    dock->setContentsMargins(0, 0, 0, 0);
    dock_pnl->hide();
    info->addWidget(dock_pnl, 1);
    info->addStretch(0);
}

void TShelly_Frame::place_preview_children()
{
    file_info_pnl->setGeometry(preview_panel->contentsRect());
    lbl_no_load->setGeometry(preview_panel->contentsRect());
    reset_image();
}

bool TShelly_Frame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == preview_panel && event->type() == QEvent::Resize) {
        place_preview_children();
    } else if (watched == Splitter2 && event->type() == QEvent::Resize) {
        // The pane keeps a third of the frame's height (the frame fills the
        // main window's left panel) whenever the window changes size; the
        // splitter has its new size here, before it shares it out.
        if (!host_ || !host_->is_iconed()) {
            set_preview_height(height() / 3);
            reset_image();
        }
    } else if (watched == im && event->type() == QEvent::MouseButtonDblClick) {
        imDblClick();
        return true;
    } else if ((watched == pnl_system_info && event->type() == QEvent::MouseButtonDblClick) ||
               (watched == sh1 && event->type() == QEvent::MouseButtonPress)) {
        SHOWsystemInfo();
        return true;
    } else if (watched == sh_lv_icons || watched == sh_lv_details) {
        if (event->type() == QEvent::FocusIn) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                sh_lvEnter();
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                sh_lvExit();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- life cycle ------------------------------------------------------------

void TShelly_Frame::initialize()
{
    refresh_allowed_ = true;
    preview_jpeg_ = QPixmap();
    im->hide();
    file_info_pnl->hide();
    preview_file_path_.clear();
    lbl_fn->clear();
    lbl_type->clear();
    lbl_attr->clear();
    deselect_all();
}

void TShelly_Frame::release()
{
    preview_jpeg_ = QPixmap();
}

// ---- folders -----------------------------------------------------------------

bool TShelly_Frame::goto_path(const QString &Path)
{
    QString f = browser::folder_to_show(Path);
    if (f.isEmpty())
        return false;
    // The tree holds real folders: a link in the path is resolved.
    const QString canonical = QFileInfo(f).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    f = browser::with_slash(canonical);
    if (f == tree_path() && f == model_->folder())
        return true;
    QTreeWidgetItem *node = tree_node_for(f);
    if (!node)
        return false;
    setting_tree_path_ = true;
    for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    sh_tv->setCurrentItem(node);
    sh_tv->scrollToItem(node);
    setting_tree_path_ = false;
    tree_timer_->stop();
    updating_action_->setVisible(false);
    im->hide();
    file_info_pnl->hide();
    load_list(f, false);
    dir_has_changed();
    return true;
}

void TShelly_Frame::dir_has_changed()
{
    const QString f = tree_path();
    if (f == current_folder_)
        return;
    if (f.isEmpty() || !browser::is_real_folder(f)) {
        current_folder_.clear();
        return;
    }
    current_folder_ = f;
    const QFontMetrics fm(sb1->font());
    sb1->set_text(0, browser::shorten_path(current_folder_, sb1->panel_width(0) - 4,
                                           [&fm](const QString &t) { return fm.horizontalAdvance(t); }));
    tbn_up_dir->setEnabled(browser::up_enabled(current_folder_));
    sb1->set_text(2, QStringLiteral("-"));
    if (host_)
        host_->folder_changed(current_folder_);
}

void TShelly_Frame::load_list(const QString &folder, bool keep_selection)
{
    const QStringList keep = keep_selection ? selected_names() : QStringList();
    browser::ListingOptions o;
    o.show_hidden = show_hidden_;
    o.exclude_links = settings::program_settings().get(&settings::MainSettings::exclude_lnk);
    const quint64 generation = ++load_generation_;
    const int column = model_->sort_column();
    const bool ascending = model_->sort_ascending();
    ++loads_running_;
    browser::Listing listing = without_holding<browser::Listing>(
        [folder, o, column, ascending, keep] { return browser::read_listing(folder, o, column, ascending, keep); });
    --loads_running_;
    // A load started while this one was read has the newer picture.
    if (generation != load_generation_)
        return;
    in_selection_ = true;  // the reset's selection change is not the user's
    const QList<int> rows = listing.rows_of_names;
    model_->take(std::move(listing));
    if (!rows.isEmpty())
        sh_lv_icons->selectionModel()->select(row_ranges(model_, rows), QItemSelectionModel::ClearAndSelect);
    in_selection_ = false;
    if (!keep_selection)
        columns_timer_->start();
    // Files that finished while the folder was read may be missing from it.
    if (loads_running_ == 0 && !updates_waiting_.isEmpty())
        update_entries(std::exchange(updates_waiting_, {}));
}

void TShelly_Frame::sh_lv_refresh()
{
    if (model_->folder().isEmpty())
        return;
    load_list(model_->folder(), true);
    if (selected_row_count() == 0)
        file_info_pnl->hide();
}

void TShelly_Frame::update_entries(const QStringList &paths)
{
    const QString folder = model_->folder();
    if (folder.isEmpty())
        return;
    if (loads_running_ > 0) {
        updates_waiting_ += paths;
        return;
    }
    browser::ListingOptions o;
    o.show_hidden = show_hidden_;
    o.exclude_links = settings::program_settings().get(&settings::MainSettings::exclude_lnk);
    in_selection_ = true;  // rows that leave take their selection along
    for (const QString &path : paths) {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash >= 0 && slash + 1 < path.size() && QStringView(path).left(slash + 1) == folder)
            model_->update_entry(path.mid(slash + 1), o);
    }
    in_selection_ = false;
    if (!sh_lv_icons->selectionModel()->hasSelection())
        file_info_pnl->hide();
}

void TShelly_Frame::refresh_lv_TV(bool FromTop)
{
    if (!refresh_allowed_)
        return;
    tbn_refresh->setEnabled(false);
    refresh_allowed_ = false;
    QTreeWidgetItem *sel = sh_tv->currentItem();
    QTreeWidgetItem *node = nullptr;
    if (sel)
        node = (FromTop || !sel->parent()) ? sh_tv->topLevelItem(0) : sel->parent();
    if (node) {
        const QString shown = tree_path();
        setting_tree_path_ = true;  // the refill's moves of the current item are not the user's
        if (node == sh_tv->topLevelItem(0)) {
            for (int i = 0; i < node->childCount(); ++i)
                if (node->child(i)->data(0, kFilledRole).toBool())
                    fill_tree_node(node->child(i), true);
        } else {
            fill_tree_node(node, true);
        }
        // The refill dropped the shown folder's item with its branch: the
        // tree comes back to it; only a folder that is gone moves the browser.
        QTreeWidgetItem *again = (!shown.isEmpty() && tree_path() != shown && browser::is_real_folder(shown))
                                     ? tree_node_for(shown)
                                     : nullptr;
        if (again) {
            sh_tv->setCurrentItem(again);
            sh_tv->scrollToItem(again);
        }
        setting_tree_path_ = false;
        if (tree_path() != shown)
            tree_current_changed();
        sh_lv_refresh();
    }
    tbn_refresh->setEnabled(true);
    refresh_allowed_ = true;
}

void TShelly_Frame::shelly_show_hidden(bool Show)
{
    if (show_hidden_ == Show)
        return;
    const QString saved = current_folder_;
    show_hidden_ = Show;
    refresh_lv_TV(true);
    if (!saved.isEmpty())
        goto_path(saved);
}

// ---- selection ---------------------------------------------------------------

QList<int> TShelly_Frame::selected_rows() const
{
    QList<int> rows;
    const QItemSelection sel = sh_lv_icons->selectionModel()->selection();
    for (const QItemSelectionRange &r : sel)
        for (int row = r.top(); row <= r.bottom(); ++row)
            rows << row;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int TShelly_Frame::selected_row_count() const
{
    return int(selected_rows().size());
}

QStringList TShelly_Frame::selected_names() const
{
    QStringList names;
    for (int r : selected_rows())
        names << model_->item(r).name;
    return names;
}

void TShelly_Frame::select_names(const QStringList &names)
{
    if (model_->shows_places())
        return;
    const QSet<QString> wanted(names.begin(), names.end());
    QList<int> rows;
    for (int r = 0; r < model_->rowCount(); ++r)
        if (wanted.contains(model_->item(r).name))
            rows << r;
    sh_lv_icons->selectionModel()->select(row_ranges(model_, rows), QItemSelectionModel::ClearAndSelect);
}

QAbstractItemView *TShelly_Frame::list_view() const
{
    return view_style_ == 2 ? static_cast<QAbstractItemView *>(sh_lv_details)
                            : static_cast<QAbstractItemView *>(sh_lv_icons);
}

void TShelly_Frame::schedule_selection()
{
    if (!in_selection_)
        selection_timer_->start();
}

int TShelly_Frame::selection_in_gui()
{
    const int n = selected_row_count();
    if (n > 0) {
        bool has_folders = false;
        put_selected_in_lb(has_folders);
        if (list_view()->isVisible())
            list_view()->setFocus();
    }
    return n;
}

int TShelly_Frame::put_selected_in_lb(bool &HasFolders)
{
    HasFolders = false;
    if (!selected_list_)
        return 0;
    if (!selected_list_->clear_lb1()) {
        deselect_all();
        return 0;
    }
    QStringList paths;
    for (int r : selected_rows()) {
        if (model_->item(r).folder)
            HasFolders = true;
        else
            paths << model_->path(r);
    }
    return selected_list_->put_many_into_lb1(paths) ? int(paths.size()) : 0;
}

int TShelly_Frame::get_info_of_selected(QString &Path, QString &Ext, bool &IsFolder, bool &HasSubfolders,
                                        bool &CanRename, bool &ReadOnly, bool &Hidden)
{
    Ext.clear();
    const QList<int> rows = selected_rows();
    if (rows.size() != 1)
        return int(rows.size());
    const int r = rows.first();
    const ListItem &it = model_->item(r);
    Path = model_->path(r);
    bool system = false, archive = false;
    ::get_file_attributes(Path, ReadOnly, Hidden, system, archive);
    Hidden = it.hidden;
    CanRename = QFileInfo(model_->folder()).isWritable();
    IsFolder = it.folder;
    HasSubfolders = it.folder && browser::has_subfolders(browser::with_slash(Path), show_hidden_);
    if (!IsFolder)
        Ext = it.ext;
    return 1;
}

int TShelly_Frame::are_folders_in_the_selection(QStringList &List)
{
    int added = 0;
    for (int r : selected_rows())
        if (model_->item(r).folder) {
            List << browser::with_slash(model_->path(r));
            ++added;
        }
    return added;
}

void TShelly_Frame::deselect_folders()
{
    QList<int> rows;
    for (int r : selected_rows())
        if (model_->item(r).folder)
            rows << r;
    sh_lv_icons->selectionModel()->select(row_ranges(model_, rows), QItemSelectionModel::Deselect);
}

void TShelly_Frame::shlv_select(const QString &Mask)
{
    if (model_->shows_places())
        return;
    QList<int> on, off;
    for (int r = 0; r < model_->rowCount(); ++r) {
        const ListItem &it = model_->item(r);
        const bool file = !it.folder && !it.link;
        if (!file && !Mask.isEmpty())
            continue;
        const bool pick = Mask.isEmpty() || Mask == QLatin1String(".*.*") ||
                          utilities::extract_file_ext(it.name) == Mask;
        (pick ? on : off) << r;
    }
    sh_lv_icons->selectionModel()->select(row_ranges(model_, off), QItemSelectionModel::Deselect);
    sh_lv_icons->selectionModel()->select(row_ranges(model_, on), QItemSelectionModel::Select);
}

void TShelly_Frame::deselect_all()
{
    if (links::startup_done && selected_list_ && !selected_list_->is_work_inProgress())
        selected_list_->clear_lb1();
    if (selected_row_count() > 0) {
        in_selection_ = true;
        sh_lv_icons->selectionModel()->clearSelection();
        in_selection_ = false;
        file_info_pnl->hide();
        sh_lv_refresh();
        // The list shows the change before the caller's work begins.
        if (isVisible())
            repaint();
    }
}

void TShelly_Frame::apply_states(const browser::CommandStates &s)
{
    states_ = s;
    SelectallfilesctrlA1->setEnabled(s.select_all_files);
    // The archive buttons live on the main window's toolbar (main_commands).
    CompressFiles1->setEnabled(s.compress);
    DecompressFiles1->setEnabled(s.decompress);
    Viewselectedimages1->setEnabled(s.view_selected_images);
    CreateSelfExtractingfile1->setEnabled(s.sfx);
    // Offered only where a mail program can take the file, as in the main
    // menu.
    CreateSFXandEmailit1->setEnabled(s.sfx_mail);
    Viewcontentsoffile1->setEnabled(s.view_contents);
    Usewindowsopen1->setEnabled(s.desktop_open);
    ShowdirectoryInformation1->setEnabled(s.folder_info);
    tbn_id3_view->setEnabled(s.id3);
    EditID3tag1->setEnabled(s.id3);
    if (host_)
        host_->set_main_commands(browser::main_commands(s));
}

void TShelly_Frame::one_was_selected()
{
    selection_timer_->stop();
    // 1. reset
    lbl_fn->clear();
    lbl_attr->clear();
    lbl_type->clear();
    sb1->set_text(1, QString());
    apply_states(browser::CommandStates{});
    lbl_no_load->hide();
    file_info_pnl->hide();
    im->hide();

    // 2. nothing selected
    const int n = selection_in_gui();
    if (n == 0) {
        browser::CommandStates s;
        s.select_all_files = true;
        apply_states(s);
        return;
    }

    // 3. several items
    if (n >= 2) {
        QStringList folders;
        are_folders_in_the_selection(folders);
        for (const QString &f : folders) {
            shelly_onoff(false);
            if (host_)
                host_->put_folder_files(f, false);
            shelly_onoff(true);
        }
        im_type->hide();
        im->hide();
        file_info_pnl->show();
        lbl_fn->setText(QStringLiteral("Multiple selection"));
        lbl_type->clear();
        const int files = selected_list_ ? selected_list_->countLb1() : 0;
        lbl_attr->setText(browser::several_text(n, files));
        apply_states(browser::command_states(browser::Selection::Several, QString(), browser::Kind{},
                                             host_ && host_->outlook_available()));
        return;
    }

    // 4. one item
    QString path, ext;
    bool is_folder = false, has_sub = false, can_rename = false, read_only = false, hidden = false;
    if (get_info_of_selected(path, ext, is_folder, has_sub, can_rename, read_only, hidden) != 1)
        return;
    const QString name = browser::item_name(path);
    ext = utilities::ascii_lower(utilities::extract_file_ext(name));
    selected_item_path_ = path;
    const browser::Kind kind =
        browser::kind_of(ext, is_folder, has_sub, host_ && host_->decrypt_no_extension_files());
    if (!is_folder) {
        const int row = selected_rows().first();
        sb1->set_text(1, browser::size_kb_text(model_->item(row).size));
    }
    lbl_type->setText(browser::kind_line(kind, is_folder));
    if (is_folder) {
        const QFontMetrics fm(lbl_fn->font());
        lbl_fn->setText(browser::shorten_path(browser::with_slash(path), file_info_pnl->width() - 4,
                                              [&fm](const QString &t) { return fm.horizontalAdvance(t); }));
    } else {
        lbl_fn->setText(name);
    }
    apply_states(browser::command_states(is_folder ? browser::Selection::Folder : browser::Selection::File, ext,
                                         kind, host_ && host_->outlook_available()));
    lbl_attr->setText(browser::attribute_text(read_only, hidden));
    do_type_image(kind.code);
    Viewselectedimages1->setEnabled(true);
    if (is_folder || !is_image_file(ext)) {
        file_info_pnl->show();
        im->hide();
        return;
    }
    if (host_ && host_->preview_wanted()) {
        file_info_pnl->hide();
        if (load_preview_image(path)) {
            im->show();
        } else {
            im->hide();
            lbl_no_load->show();
        }
        reset_image();
    } else {
        file_info_pnl->show();
        do_type_image(7);
    }
}

QString TShelly_Frame::get_file_name_of_selected()
{
    QString path, ext;
    bool a = false, b = false, c = false, d = false, e = false;
    if (get_info_of_selected(path, ext, a, b, c, d, e) == 1)
        return path;
    return QString();
}

void TShelly_Frame::do_type_image(int Index)
{
    if (Index >= 0) {
        im_type->setPixmap(browser::kind_icon(Index));
        im_type->show();
    } else {
        im_type->hide();
    }
}

bool TShelly_Frame::rename_in_place(int row, const QString &name)
{
    const ListItem item = model_->item(row);
    const QString path = model_->path(row);
    const QString taken = QStringLiteral("You can not rename the file to: [") + name +
                          QStringLiteral("]\ras the new name you have chosen already exists in the directory.");
    const QString not_a_name = QStringLiteral("You can not rename the file to: [") + name +
                               QStringLiteral("]\ras a file name may not contain \"/\" and may not be \".\" or \"..\".");
    if (!engine::is_single_name(name)) {
        platform::prompter().warning(not_a_name);
        return false;
    }
    // Never over another item.
    const int r = engine::rename_in_folder(path, name);
    if (r == EEXIST || r == ENOTEMPTY) {
        platform::prompter().warning(taken);
        return false;
    }
    if (r != 0) {
        platform::prompter().error(QStringLiteral("Could not rename the file:\r") + path +
                                   QStringLiteral("\rto the new name:\r") + model_->folder() + name +
                                   QStringLiteral("\r\rMake sure the file is not in use."));
        return false;
    }
    if (item.folder)
        if (QTreeWidgetItem *node = tree_node_for(model_->folder()))
            fill_tree_node(node, true);
    // The selected-files list and the information panel take the new name.
    if (sh_lv_icons->selectionModel()->isRowSelected(row))
        schedule_selection();
    return true;
}

void TShelly_Frame::list_double_clicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QString path = model_->path(index.row());
    if (model_->item(index.row()).folder) {
        goto_path(path);
        return;
    }
    emit file_double_clicked(path);
}

// ---- colour, fonts, views ------------------------------------------------------

void TShelly_Frame::apply_list_colour(const QColor &c)
{
    list_colour_ = c;
    for (QWidget *v : {static_cast<QWidget *>(sh_lv_icons), static_cast<QWidget *>(sh_lv_details)}) {
        QPalette p = v->palette();
        p.setColor(QPalette::Base, c);
        v->setPalette(p);
        v->update();
    }
}

void TShelly_Frame::set_color(const QColor &colour)
{
    stored_colour_ = colour;
    apply_list_colour(colour);
}

void TShelly_Frame::sh_lvEnter()
{
    file_info_pnl->hide();
    enter_lv_and_select();
}

void TShelly_Frame::enter_lv_and_select()
{
    apply_list_colour(clamped(stored_colour_.red() - 5, stored_colour_.green() - 5, stored_colour_.blue() - 5));
    if (selected_row_count() == 0 && model_->rowCount() > 0 && !model_->shows_places()) {
        sh_lv_icons->selectionModel()->select(
            QItemSelection(model_->index(0, 0), model_->index(0, browser::FileListModel::ColumnCount - 1)),
            QItemSelectionModel::ClearAndSelect);
        sh_lv_icons->selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::NoUpdate);
        one_was_selected();
    }
}

void TShelly_Frame::sh_lvExit()
{
    apply_list_colour(clamped(list_colour_.red() + 5, list_colour_.green() + 5, list_colour_.blue() + 5));
}

QFont TShelly_Frame::list_font() const
{
    return sh_lv_icons->font();
}

void TShelly_Frame::set_list_font(const QFont &font)
{
    sh_lv_icons->setFont(font);
    sh_lv_details->setFont(font);
    sh_tv->setFont(font);
    const int row = qMax(20, QFontMetrics(font).height() + 4);
    sh_lv_details->verticalHeader()->setDefaultSectionSize(row);
}

void TShelly_Frame::set_font_colour(const QColor &colour)
{
    font_colour_ = colour;
    for (QWidget *v : {static_cast<QWidget *>(sh_lv_icons), static_cast<QWidget *>(sh_lv_details),
                       static_cast<QWidget *>(sh_tv)}) {
        QPalette p = v->palette();
        p.setColor(QPalette::Text, colour);
        v->setPalette(p);
    }
}

void TShelly_Frame::resort()
{
    const int column = settings::program_settings().get(&settings::MainSettings::sort_type);
    const bool ascending = settings::program_settings().sort_ascending();
    // The order is found on a copy (one reference, no copying).
    const QVector<ListItem> items = model_->items();
    const std::vector<int> order = without_holding<std::vector<int>>(
        [items, column, ascending] { return FileListModel::order_of(items, column, ascending); });
    // The list was read again meanwhile: it is already in order.
    if (model_->items().constData() != items.constData() || int(order.size()) != model_->rowCount())
        return;
    // The selection is carried over by row: left to itself, the selection
    // model would keep a persistent index for every selected row.
    QItemSelectionModel *sel = sh_lv_icons->selectionModel();
    const QList<int> rows = selected_rows();
    in_selection_ = true;
    {
        const QSignalBlocker quiet(sel);
        sel->clearSelection();
    }
    const std::vector<int> new_row = model_->apply_order(order, column, ascending);
    if (!rows.isEmpty()) {
        QList<int> moved;
        moved.reserve(rows.size());
        for (int r : rows)
            moved << new_row[size_t(r)];
        std::sort(moved.begin(), moved.end());
        const QSignalBlocker quiet(sel);
        sel->select(row_ranges(model_, moved), QItemSelectionModel::Select);
    }
    in_selection_ = false;
    sh_lv_icons->viewport()->update();
    sh_lv_details->viewport()->update();
}

void TShelly_Frame::update_column_captions()
{
    if (view_style_ != 2)
        return;
    const int column = settings::program_settings().get(&settings::MainSettings::sort_type);
    model_->set_sort_mark(column, settings::program_settings().sort_ascending());
    // The marked caption is never cut; other widths stay as the user left
    // them.
    QHeaderView *h = sh_lv_details->horizontalHeader();
    if (column >= 0 && column < FileListModel::ColumnCount && h->sectionSize(column) < h->sectionSizeHint(column))
        h->resizeSection(column, h->sectionSizeHint(column));
}

void TShelly_Frame::size_detail_columns()
{
    if (view_style_ != 2)
        return;
    // Measured on the rows in view and a few hundred around them, so that a
    // big folder costs no more than a small one; the texts are measured
    // themselves (a cell's whole layout costs many times more).
    QHeaderView *h = sh_lv_details->horizontalHeader();
    const struct {
        int column, least, most;
    } limits[] = {{FileListModel::Name, 150, 400},
                  {FileListModel::Size, 60, 140},
                  {FileListModel::Type, 80, 260},
                  {FileListModel::Modified, 110, 200}};
    const QFontMetrics fm(sh_lv_details->font());
    const int top = qMax(0, sh_lv_details->rowAt(0));
    const int in_view = sh_lv_details->viewport()->height() / qMax(1, sh_lv_details->verticalHeader()->defaultSectionSize());
    const int first = qMax(0, top - 150);
    const int last = qMin(model_->rowCount(), top + in_view + 150);
    const int text_margin = 2 * (sh_lv_details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, sh_lv_details) + 1);
    for (const auto &l : limits) {
        int widest = 0;
        for (int r = first; r < last; ++r)
            widest = qMax(widest, fm.horizontalAdvance(model_->data(model_->index(r, l.column), Qt::DisplayRole).toString()));
        int w = widest + text_margin + 2;
        if (l.column == FileListModel::Name)
            w += sh_lv_details->iconSize().width() + text_margin;
        w = qMax(w, h->sectionSizeHint(l.column));
        h->resizeSection(l.column, qBound(l.least, w, l.most));
    }
}

void TShelly_Frame::set_tree_change_delay(int ms)
{
    tree_timer_->setInterval(qMax(0, ms));
}

void TShelly_Frame::set_preview_height(int height)
{
    // The space of the tree and the pane, without the splitter's handle.
    const int total = Splitter2->height() - Splitter2->handleWidth();
    if (total <= 0 || height <= 0)
        return;
    const int h = qBound(100, height, qMax(100, total - 40));
    Splitter2->setSizes({total - h, h});
}

int TShelly_Frame::get_view_style() const
{
    return view_style_;
}

bool TShelly_Frame::change_view(int Code)
{
    const int style = (Code >= 0 && Code <= 3) ? Code : 0;
    const bool changed = style != view_style_ && (Code >= 0 && Code <= 3);
    const bool focused = list_view()->hasFocus();
    view_style_ = style;
    switch (style) {
    case 0:  // large icons
        sh_lv_icons->setViewMode(QListView::IconMode);
        sh_lv_icons->setFlow(QListView::LeftToRight);
        sh_lv_icons->setWrapping(true);
        sh_lv_icons->setIconSize(QSize(32, 32));
        sh_lv_icons->setGridSize(QSize(100, 68));
        sh_lv_icons->setWordWrap(true);
        sh_lv_icons->setTextElideMode(Qt::ElideMiddle);
        break;
    case 3:  // small icons: rows
        sh_lv_icons->setViewMode(QListView::ListMode);
        sh_lv_icons->setFlow(QListView::LeftToRight);
        sh_lv_icons->setWrapping(true);
        sh_lv_icons->setIconSize(QSize(16, 16));
        sh_lv_icons->setGridSize(QSize(160, 20));
        sh_lv_icons->setWordWrap(false);
        sh_lv_icons->setTextElideMode(Qt::ElideRight);
        break;
    case 1:  // list: columns
        sh_lv_icons->setViewMode(QListView::ListMode);
        sh_lv_icons->setFlow(QListView::TopToBottom);
        sh_lv_icons->setWrapping(true);
        sh_lv_icons->setIconSize(QSize(16, 16));
        sh_lv_icons->setGridSize(QSize(180, 20));
        sh_lv_icons->setWordWrap(false);
        sh_lv_icons->setTextElideMode(Qt::ElideRight);
        break;
    default:
        break;
    }
    sh_lv_icons->setMovement(QListView::Static);
    if (auto *cells = dynamic_cast<CellDelegate *>(sh_lv_icons->itemDelegate()))
        cells->set_cell(sh_lv_icons->gridSize() - QSize(4, 2));
    sh_lv->setCurrentWidget(style == 2 ? static_cast<QWidget *>(sh_lv_details) : static_cast<QWidget *>(sh_lv_icons));
    // Captions changed while another view was shown are brought up to date.
    if (style == 2) {
        const settings::ProgramSettings &program = settings::program_settings();
        model_->set_sort_mark(program.get(&settings::MainSettings::sort_type), program.sort_ascending());
        size_detail_columns();
    }
    if (focused)
        list_view()->setFocus();
    const QModelIndex current = sh_lv_icons->selectionModel()->currentIndex();
    if (current.isValid())
        list_view()->scrollTo(current);
    if (changed)
        sh_lv_refresh();
    return true;
}

void TShelly_Frame::shelly_onoff(bool On)
{
    if (host_)
        host_->wait_onoff(!On, On ? 5 : 6);
    shelly_toolbar->setEnabled(On);
    sh_lv->setEnabled(On);
    sh_tv->setEnabled(On);
}

void TShelly_Frame::show_file_info_panel()
{
    im->hide();
    file_info_pnl->show();
}

// ---- the docked selected-files list ----------------------------------------------

void TShelly_Frame::dock_list()
{
    if (!selected_list_)
        return;
    docked_ = selected_list_;
    dock_pnl->show();
    if (docked_->parentWidget() != dock_pnl) {
        docked_->setParent(dock_pnl, Qt::Widget);
        dock_pnl->layout()->addWidget(docked_);
    }
    if (docked_->top_pnl)
        docked_->top_pnl->hide();
    if (docked_->pnl_clear_btn)
        docked_->pnl_clear_btn->hide();
    docked_->show();
}

void TShelly_Frame::dock_pnlUnDock()
{
    if (!docked_)
        return;
    dock_pnl->layout()->removeWidget(docked_);
    docked_->setParent(nullptr, Qt::Window);
    if (docked_->top_pnl)
        docked_->top_pnl->show();
    if (docked_->pnl_clear_btn)
        docked_->pnl_clear_btn->show();
    dock_pnl->hide();
    docked_->show();
    docked_ = nullptr;
}

void TShelly_Frame::set_status_panel(int panel, const QString &text)
{
    sb1->set_text(panel, text);
    // The count of the selected files changes with every file added: it is
    // painted at once at most every 50 ms, and otherwise with the next
    // paint.
    if (panel != 2 || !status_painted_.isValid() || status_painted_.elapsed() >= 50) {
        sb1->repaint();
        status_painted_.start();
    }
}

void TShelly_Frame::list_window_closed()
{
    dock_pnl->hide();
    if (host_)
        host_->list_window_closed();
}

// ---- preview, meter, information boxes ---------------------------------------------

bool TShelly_Frame::load_preview_image(const QString &FileName)
{
    im->setToolTip(QStringLiteral("Double click to enlarge\n\n") + FileName);
    preview_file_path_ = FileName;
    const QString kept = sb1->text(1);
    sb1->set_text(1, QStringLiteral("Loading preview"));
    // The new selection and the status are on the screen while the picture
    // is made (painted now, without running the event loop).
    if (isVisible())
        repaint();
    QByteArray jpeg;
    int h = 0, w = 0;
    const QSize pane = preview_panel->contentsRect().size();
    bool metafile_not_drawn = false;
    const int factor = browser::make_thumb_for_preview(FileName, jpeg, h, w, pane, &metafile_not_drawn);
    if (metafile_not_drawn)
        platform::prompter().error(QStringLiteral("Not able to draw metafile:") + FileName);
    if (factor < 0) {
        sb1->set_text(1, QString());
        return false;
    }
    QPixmap pm;
    if (!pm.loadFromData(jpeg, "JPG")) {
        sb1->set_text(1, QString());
        return false;
    }
    preview_jpeg_ = pm;
    preview_picture_size_ = pm.size();
    im->setPixmap(preview_jpeg_);
    sb1->set_text(1, kept + QStringLiteral("   [") + QString::number(h) + QLatin1Char('x') + QString::number(w) +
                         QLatin1Char(']'));
    reset_image();
    return true;
}

void TShelly_Frame::reset_image()
{
    if (!im->isVisibleTo(this) || preview_jpeg_.isNull())
        return;
    const QRect box = preview_panel->contentsRect();
    fit_image_in_box(preview_jpeg_.width(), preview_jpeg_.height(), box.width() - 6, box.height() - 6, im, true);
    center_control_twin(im, preview_panel);
    im->update();
}

void TShelly_Frame::imDblClick()
{
    if (host_ && !preview_file_path_.isEmpty())
        host_->view_picture(preview_file_path_);
}

void TShelly_Frame::shelly_timerTimer()
{
    qint64 total = 0, avail = 0, load = 0;
    get_memory_status(total, avail, load);
    const browser::Meter m = browser::memory_meter(load, pnl_system_info->width());
    sh1->setGeometry(2, 2, qMax(0, m.width), pnl_system_info->height() - 4);
    QPalette p = sh1->palette();
    p.setColor(QPalette::Window, m.colour);
    sh1->setPalette(p);
    sh1->setToolTip(m.hint);
}

void TShelly_Frame::SHOWsystemInfo()
{
    browser::SystemFigures f;
    get_system_information(f.total_phys, f.avail_phys, f.load, f.total_page, f.avail_page, f.total_virtual,
                           f.avail_virtual, f.processor, f.platform);
    platform::prompter().information(browser::system_information_text(f, QLocale::system()));
}

void TShelly_Frame::EncyptedFileInformation1Click()
{
    const QString path = selected_item_path_;
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.isFile()) {
        platform::prompter().information(QStringLiteral("Please select a file."));
        return;
    }
    QString header, record, signature;
    int cipher_code = 0, version = 0;
    bool has_record = false;
    qint64 offset = 0;
    engine::Boxes boxes;
    const int read = read_encrypted_header(path, header, record, cipher_code, version, has_record, &boxes, signature, offset);
    settings::show_boxes(platform::prompter(), boxes);
    if (read < 0) {
        platform::prompter().information(
            QStringLiteral("This file: [") + path +
            QStringLiteral("]\rIs either not in valid <MVN> encrypted format,\rOr it is not be accessible (check if it is in use)."));
        return;
    }
    platform::prompter().information(browser::encrypted_information_text(path, cipher_code, has_record));
}
