// The main window's frame: the toolbar and menus built from their tables,
// the keys, docking the thumbnails window, the sort and view menus, the quick
// jumps, help, about and the comments link, the floating icon and live help.

#include "app/docked_wheel.h"
#include "app/floating_icon.h"
#include "app/main_window_tables.h"
#include "app/main_window.h"
#include "app/thumbnails_dock.h"
#include "links/picture_link.h"
#include "platform/process.h"
#include "platform/prompter.h"
#include "settings/about_form.h"
#include "settings/bubble_form.h"
#include "settings/help_entries.h"
#include "settings/help_pages.h"
#include "settings/help_window.h"
#include "settings/image_list.h"
#include "settings/key_preview.h"
#include "settings/list_of_selected_form.h"
#include "settings/live_help.h"
#include "settings/menu_look.h"
#include "settings/my_registry.h"
#include "settings/option_form.h"
#include "settings/splash.h"
#include "settings/toolbar_background.h"
#include "utilities/globals.h"
#include "links/program_flags.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

// ---- Toolbar and menus --------------------------------------------------

void Tcrypt_frm::build_toolbar()
{
    // Its background is the toolbar bitmap as a pattern, unless the plain
    // look is on.
    tb1 = new settings::PatternToolBar(
        QStringLiteral("tb1"), this, [this] { return serious_look; }, [this] { return toolbar_bitmap; });
    tb1->setObjectName(QStringLiteral("tb1"));
    tb1->setMovable(false);
    tb1->setFloatable(false);
    tb1->setContextMenuPolicy(Qt::PreventContextMenu);
    tb1->setFixedHeight(38);
    tb1->setIconSize(QSize(16, 16));
    tb1->setFont(QFont(QStringLiteral("Tahoma"), 8));
    addToolBar(Qt::TopToolBarArea, tb1);
    for (const app::ToolbarButtonDef &def : app::toolbar_buttons()) {
        if (def.separator_before)
            tb1->addSeparator();
        auto *button = new QToolButton(tb1);
        button->setObjectName(QString::fromLatin1(def.name));
        button->setText(QString::fromLatin1(def.caption));
        button->setToolTip(QString::fromLatin1(def.hint));
        settings::set_help_id(button, def.tag);
        button->setIcon(settings::image_list_icon(def.image));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setFixedSize(75, 36);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setEnabled(def.enabled_at_start);
        const app::Command command = def.command;
        connect(button, &QToolButton::clicked, this, [this, command] { run_command(command); });
        tb1->addWidget(button);
    }
    auto button = [this](const char *name) { return tb1->findChild<QToolButton *>(QString::fromLatin1(name)); };
    tbn_encrypt_selected = button("tbn_encrypt_selected");
    tbn_decr = button("tbn_decr");
    tbn_decr_to_mem = button("tbn_decr_to_mem");
    wipe_file_btn = button("wipe_file_btn");
    compress_btn = button("compress_btn");
    decompress_btn = button("decompress_btn");
    tbn_show_options = button("tbn_show_options");
    tbn_doc_it = button("tbn_doc_it");
    popbub_btn = button("popbub_btn");
    help_btn = button("help_btn");
    tbn_about = button("tbn_about");
    tbn_doc_it->setCheckable(true);
    popbub_btn->setCheckable(true);
    // A press with the right button shows the splash.
    tbn_about->installEventFilter(this);
    offer_cut_off_buttons();
}

// The toolbar keeps its one row: in a window too narrow for every button,
// its extension button offers the buttons that were cut off as a menu.
void Tcrypt_frm::offer_cut_off_buttons()
{
    auto *more = tb1->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    if (more == nullptr)
        return;
    // Its own handler would grow the toolbar, which keeps its height.
    QObject::disconnect(more, nullptr, tb1->layout(), nullptr);
    more->setCheckable(false);
    auto *menu = new QMenu(more);
    menu->setObjectName(QStringLiteral("tb1_cut_off"));
    settings::apply_menu_look(menu);
    connect(more, &QToolButton::clicked, this, [this, more, menu] {
        menu->clear();
        for (QAction *a : tb1->actions()) {
            auto *b = qobject_cast<QToolButton *>(tb1->widgetForAction(a));
            if (b == nullptr || b->isVisible())
                continue;
            QAction *item = menu->addAction(b->icon(), b->text());
            item->setEnabled(b->isEnabled());
            item->setCheckable(b->isCheckable());
            item->setChecked(b->isChecked());
            connect(item, &QAction::triggered, b, [b] { b->click(); });
        }
        menu->popup(more->mapToGlobal(QPoint(0, more->height())));
    });
}

void Tcrypt_frm::build_menus()
{
    for (const app::MenuDef &def : app::main_menus()) {
        QMenu *menu = menuBar()->addMenu(QString::fromLatin1(def.caption));
        menu->setObjectName(QString::fromLatin1(def.name));
        for (const app::MenuItemDef &item : def.items) {
            if (item.flags & app::Separator) {
                menu->addSeparator();
                continue;
            }
            QAction *a = menu->addAction(QString::fromLatin1(item.caption));
            a->setObjectName(QString::fromLatin1(item.name));
            if (item.image != app::kNoImage)
                a->setIcon(settings::image_list_icon(item.image));
            a->setCheckable(item.flags & app::Checkable);
            a->setChecked(item.flags & app::CheckedAtStart);
            a->setEnabled(!(item.flags & app::DisabledAtStart));
            const app::Command command = item.command;
            const bool checks_itself = item.flags & app::ChecksItself;
            connect(a, &QAction::triggered, this, [this, a, command, checks_itself] {
                // Qt flips a checkable item as it is chosen; the other items'
                // checks are set by their commands.
                if (a->isCheckable() && !checks_itself)
                    a->setChecked(!a->isChecked());
                run_command(command);
            });
        }
        settings::apply_menu_look(menu);
    }
    auto menu = [this](const char *name) { return menuBar()->findChild<QMenu *>(QString::fromLatin1(name)); };
    File1 = menu("File1");
    SFXfile1 = menu("SFXfile1");
    Options1 = menu("Options1");
    Sortby1 = menu("Sortby1");
    View1 = menu("View1");
    QuickGoto1 = menu("QuickGoto1");
    Help1 = menu("Help1");
    Encrypt1 = menu_action("Encrypt1");
    Decrypt1 = menu_action("Decrypt1");
    Decrypttomemory1 = menu_action("Decrypttomemory1");
    CompatibilityDecryption1 = menu_action("CompatibilityDecryption1");
    Exit1 = menu_action("Exit1");
    CreateSFXandEmailit1 = menu_action("CreateSFXandEmailit1");
    Setoptions1 = menu_action("Setoptions1");
    Vanish1 = menu_action("Vanish1");
    sort_by_name = menu_action("sort_by_name");
    sort_by_type = menu_action("sort_by_type");
    sort_by_size = menu_action("sort_by_size");
    SortAscending1 = menu_action("SortAscending1");
    Showimagepreview1 = menu_action("Showimagepreview1");
    ShowSelectedFiles1 = menu_action("ShowSelectedFiles1");
    ViewLogs1 = menu_action("ViewLogs1");
    Showtoolbar1 = menu_action("Showtoolbar1");
    LiveHelp1 = menu_action("LiveHelp1");
}

QAction *Tcrypt_frm::menu_action(const char *name) const
{
    const QString n = QString::fromLatin1(name);
    for (QMenu *m : menuBar()->findChildren<QMenu *>())
        for (QAction *a : m->actions())
            if (a->objectName() == n)
                return a;
    return nullptr;
}

void Tcrypt_frm::run_command(app::Command command)
{
    using app::Command;
    switch (command) {
    case Command::Encrypt:
        tbn_encrypt_selectedClick();
        break;
    case Command::Decrypt:
        tbn_decrClick();
        break;
    case Command::DecryptToMemory:
        tbn_decr_to_memClick();
        break;
    case Command::CompatibilityDecryption:
        CompatibilityDecryption1Click();
        break;
    case Command::Decompress:
        decompress_btnClick();
        break;
    case Command::Options:
        tbn_show_optionsClick();
        break;
    case Command::Dock:
        tbn_doc_itClick();
        break;
    case Command::LiveHelp:
        popbub_btnClick();
        break;
    case Command::Help:
        start_help();
        break;
    case Command::HelpContents:
        help_contents();
        break;
    case Command::About:
        tbn_aboutClick();
        break;
    case Command::Exit:
        close();
        break;
    case Command::Iconify:
        Vanish1Click();
        break;
    case Command::SortByName:
        sort_by_column(0);
        break;
    case Command::SortBySize:
        sort_by_column(1);
        break;
    case Command::SortByType:
        sort_by_column(2);
        break;
    case Command::SortAscending:
        SortAscending1Click();
        break;
    case Command::ShowImagePreview:
        browser_->one_was_selected();
        break;
    case Command::ShowSelectedFiles:
        ShowSelectedFiles1Click();
        break;
    case Command::ShowLogs:
        show_hide_panel_memos(!panel_memos->isVisible());
        break;
    case Command::ShowToolbar:
        tb1->setVisible(Showtoolbar1->isChecked());
        break;
    case Command::ViewIcons:
    case Command::ViewDetails:
    case Command::ViewSmallIcons:
    case Command::ViewList:
        change_shelly_view(app::view_style_of(command));
        update_column_captions();
        break;
    case Command::MyDocuments:
        browser_->goto_path(special_folder(QStandardPaths::DocumentsLocation));
        break;
    case Command::Desktop:
        browser_->goto_path(special_folder(QStandardPaths::DesktopLocation));
        break;
    case Command::Contact:
        Contactus1Click();
        break;
    case Command::ShowTempDir:
        platform::prompter().information(QStringLiteral("The temporary directory used is:\r") + temp_dir);
        break;
    case Command::Minimize:
        showMinimized();
        break;
    case Command::Splash:
        showsplash();
        break;
    case Command::Compress:
        compress_btnClick();
        break;
    case Command::CreateSfx:
        Selfextractingfile1Click();
        break;
    case Command::CreateSfxAndEmail:
        CreateSFXandEmailit1Click();
        break;
    case Command::Wipe:
        WipeFile1Click();
        break;
    case Command::CopyFiles:
        copy_many();
        break;
    case Command::MoveFiles:
        move_many();
        break;
    case Command::DirectoryInformation:
        get_dir_information(dir);
        break;
    case Command::DriveInformation:
        Driveinformation1Click();
        break;
    case Command::MakeDirectory:
        MakeDirectory1Click();
        break;
    case Command::RemoveDirectory:
        remove_this_dir(dir);
        break;
    }
}

// The keys the window sees before its controls.
bool Tcrypt_frm::window_key(QKeyEvent *key)
{
    if (is_iconed)
        return false;
    // A list label being renamed in place keeps its keys (Esc cancels,
    // Ctrl+X cuts).
    if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
        if (edit->parentWidget() && qobject_cast<QAbstractItemView *>(edit->parentWidget()->parentWidget()))
            return false;
    const std::optional<app::Command> command = app::command_for_key(key->key(), key->modifiers());
    if (!command)
        return false;
    run_command(*command);
    return true;
}

void Tcrypt_frm::show_captions(bool on)
{
    tb1->setFixedHeight(on ? 38 : 25);
    for (QToolButton *b : tb1->findChildren<QToolButton *>()) {
        if (b->property("Tag").isNull())
            continue;
        b->setToolButtonStyle(on ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
        b->setFixedSize(on ? QSize(75, 36) : QSize(30, 23));
    }
    links::picture_link().show_toolbar_captions(on);
}

// ---- Docking the thumbnails window ---------------------------------------

void Tcrypt_frm::set_thumbnails_dock(app::ThumbnailsDock *dock)
{
    thumbnails_dock_ = dock;
    if (!docked_wheel_) {
        // The wheel over the docked thumbnails scrolls them by half a
        // thumbnail, whichever control is under the pointer.
        docked_wheel_ = new app::DockedWheel(
            [this](QWidget *under, bool up) {
                if (!thumbnails_docked_ || thumbnails_dock_ == nullptr || !app::is_over_thumbnails(under))
                    return false;
                thumbnails_dock_->scroll(up);
                return true;
            },
            this);
    }
}

bool Tcrypt_frm::thumbnails_docked() const
{
    return tbn_doc_it->isChecked();
}

void Tcrypt_frm::tbn_doc_itClick()
{
    if (thumbnails_dock_ == nullptr || thumbnails_dock_->window() == nullptr) {
        tbn_doc_it->setChecked(thumbnails_docked_);
        return;
    }
    QWidget *panels = thumbnails_dock_->window();
    if (right_panel_docksite->layout() == nullptr) {
        auto *site = new QVBoxLayout(right_panel_docksite);
        site->setContentsMargins(0, 0, 0, 0);
    }
    if (!thumbnails_docked_) {
        panels->setParent(right_panel_docksite);
        right_panel_docksite->layout()->addWidget(panels);
        hide_show_right_panel(true);
        write_docked_panels(true);
        panels->show();
        docked_into_site();
    } else {
        hide_show_right_panel(false);
        right_panel_docksite->layout()->removeWidget(panels);
        panels->setParent(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
        undocked_from_site();
        panels->show();
        write_docked_panels(false);
    }
    thumbnails_dock_->arrange_panels();
}

void Tcrypt_frm::docked_into_site()
{
    thumbnails_docked_ = true;
    thumbnails_dock_->set_docked(true);
    tbn_doc_it->setChecked(true);
    tbn_doc_it->setText(QStringLiteral("Undoc&k"));
    tbn_doc_it->setIcon(settings::image_list_icon(7));
}

void Tcrypt_frm::undocked_from_site()
{
    thumbnails_docked_ = false;
    tbn_doc_it->setText(QStringLiteral("Doc&k"));
    tbn_doc_it->setIcon(settings::image_list_icon(6));
    tbn_doc_it->setChecked(false);
    thumbnails_dock_->set_docked(false);
    thumbnails_dock_->window()->setGeometry(thumbnails_dock_->floating_bounds());
    hide_show_right_panel(false);
    resize(612, height());
}

// ---- Sorting and views ---------------------------------------------------

void Tcrypt_frm::sort_by_column(int column)
{
    sort_by_name->setChecked(column == 0);
    sort_by_size->setChecked(column == 1);
    sort_by_type->setChecked(column == 2);
    if (settings_.get(&settings::MainSettings::sort_type) == column)
        settings_.set_sort_ascending(!settings_.sort_ascending());
    else
        settings_.set(&settings::MainSettings::sort_type, column);
    browser_->resort();
    update_column_captions();
}

void Tcrypt_frm::change_shelly_view(int code)
{
    browser_->change_shelly_view(code);
    clear_check_marks();
    static const char *const items[] = {"Icons1", "List1", "Details1", "SmallIcons1"};
    if (code >= 0 && code <= 3)
        if (QAction *a = menu_action(items[code]))
            a->setChecked(true);
}

void Tcrypt_frm::clear_check_marks()
{
    for (const char *name : {"Icons1", "SmallIcons1", "List1", "Details1"})
        if (QAction *a = menu_action(name))
            a->setChecked(false);
}

void Tcrypt_frm::SortAscending1Click()
{
    settings_.set_sort_ascending(!settings_.sort_ascending());
    browser_->resort();
    update_column_captions();
}

void Tcrypt_frm::ShowSelectedFiles1Click()
{
    if (!ShowSelectedFiles1->isChecked()) {
        browser_->show_file_info_panel();
        browser_->dock_list();
        if (windows_.selected)
            windows_.selected->show();
    } else if (windows_.selected) {
        windows_.selected->hide();
    }
    ShowSelectedFiles1->setChecked(!ShowSelectedFiles1->isChecked());
}

QString Tcrypt_frm::special_folder(int location)
{
    QString path = QStandardPaths::writableLocation(QStandardPaths::StandardLocation(location));
    if (path.isEmpty() || !QDir().mkpath(path))
        return QStringLiteral("/");
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// ---- Help, about, splash and the comments link ---------------------------

void Tcrypt_frm::start_help()
{
    open_help_page(settings::help_page_for(QApplication::focusWidget()));
}

void Tcrypt_frm::help_contents()
{
    open_help_page(QString::fromLatin1(settings::kHelpFirstPage));
}

void Tcrypt_frm::open_help_page(const QString &page)
{
    if (!settings::show_help(app_dir + QLatin1String(settings::kHelpCollection), page))
        platform::prompter().error(QStringLiteral(
            "Unable to open the help file.\rCheck that the file: 'Morvane.qhc' exists in the application directory."));
}

void Tcrypt_frm::tbn_aboutClick()
{
    Tabout_frm about(this);
    about.exec();
}

void Tcrypt_frm::showsplash()
{
    auto *splash = new Tsplash_frm(this);
    splash->setWindowFlag(Qt::Window);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->setWindowModality(Qt::ApplicationModal);
    splash->show();
}

QString Tcrypt_frm::comments_link() const
{
    return QStringLiteral("mailto:") + comments_address +
           QStringLiteral("?subject=Feedback about Morvane  Version 4.03.01&body=Comments about the application: ");
}

void Tcrypt_frm::Contactus1Click()
{
    if (!platform::open_document(comments_link()))
        platform::prompter().error(
            QStringLiteral("The automatic email creation needs a mail program set up on this desktop.\r"));
}

// ---- Floating icon --------------------------------------------------------

void Tcrypt_frm::Vanish1Click()
{
    const QPoint at = QCursor::pos();
    kripseme(false, at.x(), at.y());
}

void Tcrypt_frm::Runasnormalwindow1Click()
{
    kripseme(true, 20, 20);
}

void Tcrypt_frm::kripseme(bool Full, int X, int Y)
{
    is_iconed = !Full;
    hide();
    if (!floating_icon_) {
        // Files dropped on the icon take the window's own drop path.
        floating_icon_ = new app::FloatingIcon([this](QDropEvent *e) {
            switch (e->type()) {
            case QEvent::DragEnter:
                dragEnterEvent(static_cast<QDragEnterEvent *>(e));
                break;
            case QEvent::DragMove:
                dragMoveEvent(static_cast<QDragMoveEvent *>(e));
                break;
            case QEvent::Drop:
                dropEvent(e);
                break;
            default:
                break;
            }
        });
        connect(floating_icon_, &app::FloatingIcon::full_size_requested, this, [this] { Runasnormalwindow1Click(); });
        connect(floating_icon_, &app::FloatingIcon::minimize_requested, this,
                [this] { floating_icon_->showMinimized(); });
        connect(floating_icon_, &app::FloatingIcon::help_requested, this, [this] { help_contents(); });
        connect(floating_icon_, &app::FloatingIcon::exit_requested, this, [this] { close(); });
        connect(floating_icon_, &app::FloatingIcon::about_requested, this, [this] { tbn_aboutClick(); });
    }
    if (!Full && thumbnails_dock_ && thumbnails_dock_->window() && !thumbnails_docked_)
        thumbnails_dock_->window()->close();
    Left_panel->setVisible(Full);
    if (thumbnails_docked_) {
        right_panel->setVisible(Full);
        rightleft_splitter->setVisible(Full);
    }
    tb1->setVisible(Full && Showtoolbar1->isChecked());
    for (QMenu *m : {File1, SFXfile1, View1, Sortby1, Options1, Help1, QuickGoto1})
        m->menuAction()->setVisible(Full);
    if (Full) {
        floating_icon_->hide();
        setGeometry(QRect());
        move(20, 20);
        resize(615, 550);
        show_again();
    } else {
        floating_icon_->show_at(QPoint(X, Y));
    }
}

app::FloatingIcon *Tcrypt_frm::floating_icon() const
{
    return floating_icon_;
}

// ---- Live help ------------------------------------------------------------

void Tcrypt_frm::popbub_btnClick()
{
    start_stop_live_help();
}

void Tcrypt_frm::toggle_live_help()
{
    start_stop_live_help();
}

void Tcrypt_frm::start_stop_live_help()
{
    live_help_on = !live_help_on;
    popbub_btn->setChecked(live_help_on);
    const QIcon picture =
        settings::image_list_icon(live_help_on ? settings::kLiveHelpOnImage : settings::kLiveHelpOffImage);
    popbub_btn->setIcon(picture);
    LiveHelp1->setIcon(picture);
    if (windows_.options) {
        windows_.options->OptionsEnableLiveHelp1->setText(live_help_on ? QStringLiteral("Stop Live Help.")
                                                                   : QStringLiteral("Enable Live Help."));
        windows_.options->start_li_help_btn->setChecked(live_help_on);
        windows_.options->start_li_help_btn->setIcon(picture);
        windows_.options->cusror_to_all(live_help_on ? 14 : 5);
    }
    set_cursor_to_all_controls(live_help_on ? 14 : 5);
    links::picture_link().refresh_looks();
    if (!live_help_on && windows_.bubble)
        windows_.bubble->close();
}

void Tcrypt_frm::start_live_help_routing()
{
    if (!windows_.bubble) {
        owned_bubble_ = std::make_unique<Tbubble_frm>();
        windows_.bubble = owned_bubble_.get();
    }
    windows_.bubble->set_stop_live_help([this] { popbub_btnClick(); });
    hints_ = new settings::HintRouter([this] { return live_help_on; }, windows_.bubble, this);
    hints_->install();
}
