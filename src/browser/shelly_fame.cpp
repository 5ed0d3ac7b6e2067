// The browser frame itself: its widgets, timers and menu, the events it
// watches, and its life cycle.

#include "browser/shelly_fame.h"

#include "browser/dock_grip.h"
#include "browser/frame_support.h"
#include "dialogs/window_helpers.h"
#include "help/help_entries.h"
#include "looks/image_list.h"
#include "looks/menu_look.h"

#include <QAction>
#include <QDrag>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

using namespace browser::frame;

using browser::FileListModel;

namespace {

// The theme's icons where the desktop has one. Without a desktop the
// platform names no theme (or the bare "hicolor"), and an installed Adwaita
// stands in; the style's icons are the last resort.
void prefer_installed_icon_theme()
{
    // fromTheme gives a null icon when the current theme lacks the name, so one lookup of "folder"
    // is enough to tell whether a usable theme is set.
    if (!QIcon::fromTheme(QStringLiteral("folder")).isNull())
        return;
    // The first search path that holds the theme wins: for a path /usr/share/icons the test is for
    // /usr/share/icons/Adwaita/index.theme. If none holds it, the theme name stays as it was and
    // later theme lookups may give null icons.
    for (const QString &dir : QIcon::themeSearchPaths())
        if (QFileInfo::exists(dir + QStringLiteral("/Adwaita/index.theme"))) {
            // The theme name counts for the whole process, and icons are looked up by it when the
            // toolbar is built, so this has to happen before build().
            QIcon::setThemeName(QStringLiteral("Adwaita"));
            return;
        }
}

// Each action of table, when triggered, emits signal of frame with the
// value beside it.
template <typename Value, std::size_t N>
void relay(TShelly_Frame *frame, const std::pair<QAction *, Value> (&table)[N], void (TShelly_Frame::*signal)(Value))
{
    // The lambda copies signal and value, since the tables passed in are locals of the build
    // functions and are gone by the time an action fires. With frame as the context object, the
    // connections end when the frame is destroyed.
    for (const auto &[action, value] : table)
        QObject::connect(action, &QAction::triggered, frame, [frame, signal, value] { (frame->*signal)(value); });
}

}  // namespace

// settings and prompter are kept as references, so both must outlive the frame. The order in the
// body matters: the icon theme is chosen first, build() then creates the widgets, and initialize()
// clears those widgets and would meet null pointers if it ran earlier.
TShelly_Frame::TShelly_Frame(const settings::ProgramSettings &settings, platform::Prompter &prompter,
                             BrowserHost *host, QWidget *parent)
    : QWidget(parent), settings_(settings), prompter_(prompter), host_(host)
{
    setObjectName(QStringLiteral("Shelly_Frame1"));
    prefer_installed_icon_theme();
    build();
    initialize();
}

// Detaches the frame from windows it does not own. This must happen here, because the base class
// destructor deletes the remaining child widgets, and a list window still docked in dock_pnl would
// be deleted along with them.
TShelly_Frame::~TShelly_Frame()
{
    if (docked_ && docked_->parent() == dock_pnl) {
        // The list window outlives the frame.
        docked_->hide();
        // A null parent with the Tool flag turns the docked window back into a top-level one.
        // setParent also leaves a widget hidden, so it stays out of sight until somebody shows it.
        docked_->setParent(nullptr, Qt::Tool);
    }
    // The link is cut only if it still points at this frame; a list window that has since been
    // given another host keeps that one.
    if (selected_list_ && selected_list_->host() == this)
        selected_list_->set_host(nullptr);
}

// Lays the frame out as a column: toolbar, splitters, status bar. Splitter1 holds Splitter2 (tree
// above preview pane) on the left and the list on the right. The timers made at the end turn
// bursts of events into single calls and drive the periodic update.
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
    // Watched for its resize events, from which eventFilter recalculates the height of the preview
    // pane.
    Splitter2->installEventFilter(this);
    build_tree();
    build_preview_pane();
    Splitter2->addWidget(sh_tv);
    Splitter2->addWidget(preview_panel);
    // Shares of 2 to 1 give the preview pane about a third of the height, in step with the
    // height() / 3 that eventFilter sets on a resize.
    Splitter2->setStretchFactor(0, 2);
    Splitter2->setStretchFactor(1, 1);
    build_list();
    // The window is never smaller than what keeps a few rows of the tree
    // and of the list in view.
    sh_tv->setMinimumHeight(80);
    sh_lv->setMinimumSize(200, 150);
    Splitter1->addWidget(Splitter2);
    Splitter1->addWidget(sh_lv);
    // Only the list has a stretch factor, so when the window widens the extra width goes to the
    // list and the left side keeps its own.
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({230, 600});
    column->addWidget(Splitter1, 1);
    // splitterMoved reports handles that are moved, not resizes of the window; those reach
    // reset_image through eventFilter instead.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { reset_image(); });
    connect(Splitter2, &QSplitter::splitterMoved, this, [this] { reset_image(); });

    sb1 = new browser::StatusPanels(this);
    column->addWidget(sb1);

    build_popup();

    // Starting a single-shot timer that is already running restarts it, so several starts in quick
    // succession end in one sh_tvChange().
    tree_timer_ = new QTimer(this);
    tree_timer_->setSingleShot(true);
    tree_timer_->setInterval(1);
    connect(tree_timer_, &QTimer::timeout, this, [this] { sh_tvChange(); });
    selection_timer_ = new QTimer(this);
    selection_timer_->setSingleShot(true);
    // A zero interval fires once the event loop has dealt with the events already waiting. Several
    // starts within one pass therefore lead to one one_was_selected(), made when the selection has
    // settled.
    selection_timer_->setInterval(0);
    connect(selection_timer_, &QTimer::timeout, this, [this] { one_was_selected(); });
    // A new folder's column widths are measured after its list is shown.
    columns_timer_ = new QTimer(this);
    columns_timer_->setSingleShot(true);
    columns_timer_->setInterval(0);
    connect(columns_timer_, &QTimer::timeout, this, [this] { size_detail_columns(); });

    // Unlike the three timers above, this one repeats: shelly_timerTimer() runs about every 750 ms
    // from construction on, whether or not the frame is visible.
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
    // Makes one toolbar action, owned by the toolbar. tag is the help id, and an icon missing from
    // the theme simply leaves the button with its caption.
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
    // With an empty caption the button shows its icon alone, which is why that icon comes from the
    // style and not from a theme that may lack it.
    tbn_up_dir = add(QStringLiteral("tbn_up_dir"), st->standardIcon(QStyle::SP_FileDialogToParent), QString(),
                     QStringLiteral("Go up one directory level. (Ctrl+PgUp)"), 0);
    tbn_refresh = add(QStringLiteral("tbn_refresh"), st->standardIcon(QStyle::SP_BrowserReload),
                      QStringLiteral("Refresh"), QStringLiteral("Refresh the directory contents. (F5)"), 13);
    tbn_show_images = add(QStringLiteral("tbn_show_images"), QIcon::fromTheme(QStringLiteral("image-x-generic")),
                          QStringLiteral("Show images"), QStringLiteral("View selected image files."), 15);
    // With an empty hint, Qt falls back to the action's text for the tooltip.
    tbn_id3_view = add(QStringLiteral("tbn_id3_view"), QIcon::fromTheme(QStringLiteral("audio-x-generic")),
                       QStringLiteral("Edit MP3 tag"), QString(), 0);
    // Starts out disabled, and a disabled action cannot be triggered, so no Id3View is emitted
    // from it until it is enabled.
    tbn_id3_view->setEnabled(false);
    const std::pair<QAction *, browser::FrameButton> buttons[] = {
        {tbn_select_files_in_dir, browser::FrameButton::SelectFilesInDir},
        {tbn_select_all_and_subdirs, browser::FrameButton::SelectAllAndSubdirs},
        {tbn_up_dir, browser::FrameButton::UpDir},
        {tbn_refresh, browser::FrameButton::Refresh},
        {tbn_show_images, browser::FrameButton::ShowImages},
        {tbn_id3_view, browser::FrameButton::Id3View}};
    // The frame does not carry out these commands itself: a click on tbn_refresh, for instance,
    // only emits button_clicked(FrameButton::Refresh), and whoever is connected does the work.
    relay(this, buttons, &TShelly_Frame::button_clicked);

    // The empty widget takes up the spare width and so pushes the "Updating" label and the memory
    // meter to the right end of the toolbar.
    auto *spacer = new QWidget(shelly_toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    shelly_toolbar->addWidget(spacer);
    UpDating_lbl = new QLabel(QStringLiteral(" Updating"), shelly_toolbar);
    UpDating_lbl->setObjectName(QStringLiteral("UpDating_lbl"));
    // Show and hide the label through this action. A toolbar controls the visibility of the
    // widgets added to it, so calling show() or hide() on the label itself does not work.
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
    // The bar starts with width 0, an empty meter. Inside the panel's fixed height of 16 it leaves
    // 2 pixels above and 2 below its own 12.
    sh1->setGeometry(2, 2, 0, 12);
    sh1->setAutoFillBackground(true);
    // The toolbar's own background role would be inherited otherwise.
    sh1->setBackgroundRole(QPalette::Window);
    sh1->setToolTip(QStringLiteral("Memory in use indicator."));
    settings::set_help_id(sh1, 21);
    // The bar covers part of the panel and receives the mouse there, so it needs a filter of its
    // own.
    sh1->installEventFilter(this);
    shelly_toolbar->addWidget(pnl_system_info);
}

// Builds the context menu and ties each item to its action. One item calls the frame directly; the
// others go through three relay tables as button, main window or path commands. A new item does
// nothing until it is connected or put in one of those tables.
void TShelly_Frame::build_popup()
{
    shelly_popup = new QMenu(this);
    shelly_popup->setObjectName(QStringLiteral("shelly_popup"));
    auto add = [this](const char *name, const QString &caption) {
        return settings::add_menu_item(shelly_popup, name, caption);
    };
    Hello1 = add("Hello1", QStringLiteral("No files selected."));
    Encryptfiles1 = add("Encryptfiles1", QStringLiteral("Encrypt files"));
    Decryptfiles1 = add("Decryptfiles1", QStringLiteral("Decrypt files"));
    Decrypttomemory1 = add("Decrypttomemory1", QStringLiteral("Decrypt to memory."));
    shelly_popup->addSeparator();
    SelectallfilesctrlA1 = add("SelectallfilesctrlA1", QStringLiteral("Select all files (ctrl+A)"));
    Selectallwithinthisdir1 = add("Selectallwithinthisdir1", QStringLiteral("Select all within this dir."));
    shelly_popup->addSeparator();
    CreateSelfExtractingfile1 =
        add("CreateSelfExtractingfile1", QStringLiteral("Create Self Extracting file"));
    CreateSFXandEmailit1 = add("CreateSFXandEmailit1", QStringLiteral("Create SFX and Email it."));
    shelly_popup->addSeparator();
    CompressFiles1 = add("CompressFiles1", QStringLiteral("Compress Files"));
    DecompressFiles1 = add("DecompressFiles1", QStringLiteral("Decompress Files"));
    shelly_popup->addSeparator();
    Viewselectedimages1 = add("Viewselectedimages1", QStringLiteral("Thumbnail selected images"));
    EditID3tag1 = add("EditID3tag1", QStringLiteral("Edit ID3 tag"));
    Viewcontentsoffile1 = add("Viewcontentsoffile1", QStringLiteral("View contents of file."));
    EncyptedFileInformation1 = add("EncyptedFileInformation1", QStringLiteral("Encypted File Information"));
    ShowdirectoryInformation1 =
        add("ShowdirectoryInformation1", QStringLiteral("Show directory Information     "));
    Opencontainingfolder1 = add("Opencontainingfolder1", QStringLiteral("Open containing folder"));
    Usewindowsopen1 = add("Usewindowsopen1", QStringLiteral("Use windows to open"));
    // Handled by the frame itself, so this item is in none of the relay tables below.
    connect(EncyptedFileInformation1, &QAction::triggered, this, [this] { EncyptedFileInformation1Click(); });

    // Owner-drawn with the program's pictures.
    const struct {
        QAction *item;
        int image;
    } pictures[] = {{Encryptfiles1, 0},          {Decryptfiles1, 1},
                    {Decrypttomemory1, 2},       {SelectallfilesctrlA1, 21},
                    {Selectallwithinthisdir1, 22}, {CreateSelfExtractingfile1, 33},
                    {CompressFiles1, 15},        {DecompressFiles1, 14},
                    {Viewselectedimages1, 25},   {EditID3tag1, 24},
                    {Viewcontentsoffile1, 32},   {EncyptedFileInformation1, 37},
                    {ShowdirectoryInformation1, 17}, {Opencontainingfolder1, 23},
                    {Usewindowsopen1, 31}};
    // Hello1 and CreateSFXandEmailit1 are not in the table and get no picture here.
    for (const auto &p : pictures)
        p.item->setIcon(settings::image_list_icon(p.image));
    // A file manager, not a particular system, opens the file here.
    Usewindowsopen1->setText(QStringLiteral("Use the desktop to open"));
    settings::apply_menu_look(shelly_popup);
    // aboutToShow comes before the menu appears, so a listener that calls set_popup_caption() from
    // popup_opening still changes the text for this opening.
    connect(shelly_popup, &QMenu::aboutToShow, this, [this] { emit popup_opening(); });

    const std::pair<QAction *, browser::FrameButton> same_as_buttons[] = {
        {Hello1, browser::FrameButton::Hello},
        {SelectallfilesctrlA1, browser::FrameButton::SelectFilesInDir},
        {Selectallwithinthisdir1, browser::FrameButton::SelectAllAndSubdirs},
        {EditID3tag1, browser::FrameButton::Id3View}};
    // Items that match a toolbar button emit the same value as the button, so one handler serves
    // both. Hello has no button and comes from the popup alone.
    relay(this, same_as_buttons, &TShelly_Frame::button_clicked);
    const std::pair<QAction *, links::MainCommand> main_commands[] = {
        {Encryptfiles1, links::MainCommand::Encrypt},
        {Decryptfiles1, links::MainCommand::Decrypt},
        {Decrypttomemory1, links::MainCommand::DecryptToMemory},
        {CreateSelfExtractingfile1, links::MainCommand::CreateSfx},
        {CreateSFXandEmailit1, links::MainCommand::CreateSfxAndEmail},
        {CompressFiles1, links::MainCommand::Compress},
        {DecompressFiles1, links::MainCommand::Decompress},
        {Viewselectedimages1, links::MainCommand::ThumbnailSelectedImages}};
    // Viewselectedimages1 goes out as a main window command, while the toolbar's tbn_show_images
    // emits FrameButton::ShowImages; a change to one path does not affect the other.
    relay(this, main_commands, &TShelly_Frame::main_command_chosen);
    const std::pair<QAction *, links::PathCommand> path_commands[] = {
        {Viewcontentsoffile1, links::PathCommand::ViewContents},
        {ShowdirectoryInformation1, links::PathCommand::FolderInformation},
        {Opencontainingfolder1, links::PathCommand::OpenFolder},
        {Usewindowsopen1, links::PathCommand::UseDesktopToOpen}};
    // The signal carries just the command; the path it applies to has to be read from the frame,
    // for example with selected_item_path().
    relay(this, path_commands, &TShelly_Frame::path_command_chosen);
}

// Builds two views over one model and one selection model, stacked so that one shows at a time.
// Switching views thus keeps the selection. Calling setModel() on either view later would give it
// a fresh selection model and break the sharing.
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
    // The view may measure one item and use that size for all of them, which keeps large folders
    // quick; the delegate has to give every item the same size.
    sh_lv_icons->setUniformItemSizes(true);
    sh_lv_icons->setItemDelegate(new CellDelegate(sh_lv_icons));
    sh_lv_icons->setLayoutMode(QListView::Batched);
    // Items are laid out 500 at a time with the event loop running in between. A folder of 1,800
    // entries takes four batches: 500, 500, 500 and 300.
    sh_lv_icons->setBatchSize(500);
    sh_lv_icons->setResizeMode(QListView::Adjust);
    sh_lv_icons->setMovement(QListView::Static);
    // The view starts no drags of its own; drag_from_list() runs them with data supplied by the
    // caller.
    sh_lv_icons->setDragEnabled(false);

    sh_lv_details = new QTableView(sh_lv);
    sh_lv_details->setObjectName(QStringLiteral("sh_lv_details"));
    sh_lv_details->setModel(model_);
    // setModel() has just created this selection model, and setSelectionModel() does not delete
    // the one it replaces. It is therefore fetched before the swap and deleted after it.
    QItemSelectionModel *own = sh_lv_details->selectionModel();
    sh_lv_details->setSelectionModel(sh_lv_icons->selectionModel());
    delete own;
    sh_lv_details->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Selecting a file here selects a cell in each column of its row, so code that counts the
    // selection must count rows, not indexes.
    sh_lv_details->setSelectionBehavior(QAbstractItemView::SelectRows);
    sh_lv_details->setEditTriggers(QAbstractItemView::SelectedClicked);
    sh_lv_details->setShowGrid(true);
    sh_lv_details->setGridStyle(Qt::DotLine);
    sh_lv_details->setWordWrap(false);
    sh_lv_details->setIconSize(QSize(16, 16));
    sh_lv_details->verticalHeader()->hide();
    sh_lv_details->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A fixed height of 20 leaves 2 pixels above and below the 16-pixel icons, and spares the view
    // from measuring each row.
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
    // The last column takes whatever width is left over, so its own set width gives way to that.
    h->setStretchLastSection(true);
    connect(h, &QHeaderView::sectionClicked, this, [this](int section) {
        // The view does not sort; the host is asked to. Columns 0 to 2 are passed on, while a
        // click on column 3 or with no host does nothing. host_ is read at click time, so one set
        // later through set_host() is used.
        if (section >= 0 && section <= 2 && host_)
            host_->sort_column_clicked(section);
    });

    // The model calls back here when a label has been edited, and the returned bool tells it
    // whether the rename went through.
    model_->set_renamer([this](int row, const QString &name) { return rename_in_place(row, name); });

    // The order of adding fixes the page numbers in the stack: icons 0, details 1.
    sh_lv->addWidget(sh_lv_icons);
    sh_lv->addWidget(sh_lv_details);
    for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(sh_lv_icons), static_cast<QAbstractItemView *>(sh_lv_details)}) {
        v->installEventFilter(this);
        v->setAutoFillBackground(true);
        connect(v, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) { list_double_clicked(i); });
    }
    // One connection covers both views because they share this selection model. The work is put
    // off through schedule_selection(), since a single user action can change the selection
    // several times.
    connect(sh_lv_icons->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { schedule_selection(); });
    // Comes last because both views must exist by now; style 0 matches the initial value of
    // view_style_.
    change_view(0);
}

// The picture, the failure label and the information panel lie over one another without a layout,
// so place_preview_children() has to position them. Widgets created later are stacked higher:
// file_info_pnl, with its filled background, covers the picture while it is shown.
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
    // The pixmap is stretched to the label's size, so the label must be given the picture's
    // proportions or the picture looks distorted.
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
    dock->setSpacing(0);
    dock_grip = new browser::DockGrip(dock_pnl);
    dock->addWidget(dock_grip);
    connect(dock_grip, &browser::DockGrip::float_requested, this, [this](QPoint at) { dock_pnlUnDock(at); });
    connect(dock_grip, &browser::DockGrip::close_requested, this, [this] {
        // docked_ is a QPointer and turns null if the list window is destroyed, hence the test on
        // each click.
        if (docked_)
            docked_->close();
    });
    dock_pnl->hide();
    // While visible, the dock takes all the spare height. While it is hidden, the stretch added
    // below takes it instead and keeps the labels at the top.
    info->addWidget(dock_pnl, 1);
    info->addStretch(0);
}

void TShelly_Frame::place_preview_children()
{
    // contentsRect() leaves out the frame's border, so the children do not paint over it.
    file_info_pnl->setGeometry(preview_panel->contentsRect());
    lbl_no_load->setGeometry(preview_panel->contentsRect());
    reset_image();
}

// Handles the events of child widgets that need no subclass of their own. Double clicks on the
// picture and clicks on the meter are used up here by returning true; the other cases react and
// then let the event go on to its widget.
bool TShelly_Frame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == preview_panel && event->type() == QEvent::Resize) {
        place_preview_children();
    } else if (watched == Splitter2 && event->type() == QEvent::Resize) {
        // The pane keeps a third of the frame's height (the frame fills the
        // main window's left panel) whenever the window changes size; the
        // splitter has its new size here, before it shares it out.
        if (!host_ || !host_->is_iconed()) {
            // A minimized window is skipped so that its passing size does not disturb the pane.
            // Otherwise the division is whole: a frame height of 601 gives a pane of 200. With no
            // host the window counts as not minimized.
            set_preview_height(height() / 3);
            reset_image();
        }
    } else if (watched == docked_ && event->type() == QEvent::Hide) {
        // A widget also gets a Hide event when a window above it is hidden, but isHidden() is true
        // only if it was hidden itself. So hiding the main window leaves the dock open, while
        // closing the docked list collapses it. The parent test leaves out a list that is
        // floating.
        if (docked_->parentWidget() == dock_pnl && docked_->isHidden())
            dock_pnl->hide();
    } else if (watched == im && event->type() == QEvent::MouseButtonDblClick) {
        imDblClick();
        return true;
    } else if ((watched == pnl_system_info && event->type() == QEvent::MouseButtonDblClick) ||
               (watched == sh1 && event->type() == QEvent::MouseButtonPress)) {
        SHOWsystemInfo();
        return true;
    } else if (watched == sh_lv_icons || watched == sh_lv_details) {
        if (event->type() == QEvent::FocusIn) {
            // Switching to another window or opening a menu also moves the focus, but the user has
            // not left the list then. Ignoring those two reasons keeps the list's colour from
            // changing each time the popup opens.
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

// Puts the frame back into its empty state; it may be called again later, but only after build(),
// as it uses the widgets without testing them.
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
    // preview_maker_ starts out null, so it is tested first. The running preview is dropped before
    // the kept picture is cleared.
    if (preview_maker_)
        preview_maker_->drop();
    preview_jpeg_ = QPixmap();
}

// Qt calls the filter installed last first, so filter sees the views' events before the frame's
// own eventFilter(). If it returns true for a focus event, sh_lvEnter() and sh_lvExit() are not
// reached.
void TShelly_Frame::watch_input(QObject *filter)
{
    for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(sh_lv_icons), static_cast<QAbstractItemView *>(sh_lv_details)}) {
        // The list has no type-ahead, no editing and no select-all of its own.
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->installEventFilter(filter);
        // Keys go to the view but mouse events go to its viewport, so both need the filter.
        v->viewport()->installEventFilter(filter);
    }
    sh_tv->installEventFilter(filter);
    sh_tv->viewport()->installEventFilter(filter);
}

// Both list views give the same answer, whichever of them is showing. Views and viewports are told
// apart because keys arrive at the former and mouse events at the latter; other objects, and null,
// give Other.
browser::FramePart TShelly_Frame::part_of(const QObject *o) const
{
    if (o == sh_lv_icons || o == sh_lv_details)
        return browser::FramePart::List;
    if (o == sh_lv_icons->viewport() || o == sh_lv_details->viewport())
        return browser::FramePart::ListViewport;
    if (o == sh_tv)
        return browser::FramePart::Tree;
    if (o == sh_tv->viewport())
        return browser::FramePart::TreeViewport;
    return browser::FramePart::Other;
}

bool TShelly_Frame::can_go_up() const
{
    return tbn_up_dir->isEnabled();
}

void TShelly_Frame::hide_file_info()
{
    file_info_pnl->hide();
    im->hide();
}

void TShelly_Frame::hide_picture()
{
    im->hide();
}

void TShelly_Frame::show_info_text(const QString &name, const QString &type, const QString &attributes)
{
    lbl_fn->setText(name);
    lbl_type->setText(type);
    lbl_attr->setText(attributes);
    file_info_pnl->show();
}

void TShelly_Frame::popup_menu(QPoint at)
{
    // popup() returns at once and does not wait for a choice; the choice arrives later through the
    // signals connected in build_popup().
    shelly_popup->popup(at);
}

void TShelly_Frame::set_popup_caption(const QString &caption)
{
    Hello1->setText(caption);
}

void TShelly_Frame::focus_list()
{
    // The focus goes to the visible view, not to the stack around it. Its FocusIn then passes
    // through eventFilter(), which calls sh_lvEnter().
    list_view()->setFocus();
}

void TShelly_Frame::drag_from_list(QMimeData *data)
{
    // Qt deletes the drag object itself once the drag is over, so it must not be deleted here.
    auto *drag = new QDrag(list_view()->viewport());
    drag->setMimeData(data);
    // exec() runs an event loop until the drop, so timers and other events are handled meanwhile
    // and the list may have changed on return. Copy is the only action offered, so a target cannot
    // ask for a move.
    drag->exec(Qt::CopyAction);
    list_view()->viewport()->update();
}
