// The main window's frame: the toolbar and menus built from their tables,
// the keys, the frame's own commands and the floating icon.

#include "app/floating_icon.h"
#include "app/help_commands.h"
#include "app/main_window.h"
#include "app/thumbnails_dock.h"
#include "app/window_host.h"
#include "links/picture_link.h"
#include "help/help_entries.h"
#include "looks/image_list.h"
#include "looks/menu_look.h"
#include "looks/toolbar_background.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QStyle>
#include <QToolButton>

namespace {

// show_captions() writes the same 75 as a literal when it restores the captions, so the two must
// change together.
constexpr int kButtonWidth = 75;
// Encrypt, decrypt to a file, decrypt to memory.
constexpr int kMainCommands = 3;

// Makes a toolbar button a drop target for the browser's own drags.
class BrowserDropTarget : public QObject {
public:
    // The button is both the watched object and the parent, so the filter is freed with it and
    // needs no other owner.
    BrowserDropTarget(QToolButton *button, std::function<void()> on_drop)
        : QObject(button), on_drop_(std::move(on_drop))
    {
        // Without this Qt would send the button no drag events, and the filter would see nothing.
        button->setAcceptDrops(true);
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            // Qt's drag-enter and drag-move events derive from QDropEvent, so one cast serves all
            // three cases.
            auto *drop = static_cast<QDropEvent *>(event);
            // source() is null for a drag that began in another program, which is how the check
            // tells the browser's own drags apart.
            if (!app::accepts_browser_drag(drop->mimeData(), drop->source() != nullptr))
                return false;  // not ours: the window behind may take it
            // Enter and move must be accepted too, or Qt would not deliver the drop.
            drop->acceptProposedAction();
            // The command waits for the next turn of the event loop, so that the drop is finished
            // before a command can open a dialog. With this object as context, the call is
            // cancelled if the button goes first.
            if (event->type() == QEvent::Drop)
                QTimer::singleShot(0, this, on_drop_);
            // Stops the event here, so the button does not handle it a second time.
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    std::function<void()> on_drop_;
};

}  // namespace

// ---- Toolbar and menus --------------------------------------------------

void Tcrypt_frm::build_toolbar()
{
    // Its background is the toolbar bitmap as a pattern, unless the plain
    // look is on.
    auto *tb1 = new settings::PatternToolBar(
        QStringLiteral("tb1"), this, [this] { return host_.serious_look(); },
        [this] { return resources_.toolbar_bitmap(); });
    tb1->setObjectName(QStringLiteral("tb1"));
    tb1->setMovable(false);
    tb1->setFloatable(false);
    // Otherwise a right click would bring up the main window's own menu for hiding toolbars, and
    // the check on Showtoolbar1 would no longer match what is seen.
    tb1->setContextMenuPolicy(Qt::PreventContextMenu);
    tb1->setFixedHeight(38);
    tb1->setIconSize(QSize(16, 16));
    tb1->setFont(QFont(QStringLiteral("Tahoma"), 8));
    addToolBar(Qt::TopToolBarArea, tb1);
    for (const app::ToolbarButtonDef &def : app::toolbar_buttons()) {
        if (def.separator_before)
            tb1->addSeparator();
        auto *button = new QToolButton(tb1);
        // The object name is the key by which the code below, and code elsewhere, finds the button
        // again.
        button->setObjectName(QString::fromLatin1(def.name));
        button->setText(QString::fromLatin1(def.caption));
        button->setToolTip(QString::fromLatin1(def.hint));
        settings::set_help_id(button, def.tag);
        button->setIcon(settings::image_list_icon(def.image));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setFixedSize(kButtonWidth, 36);
        button->setAutoRaise(true);
        // A click leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setEnabled(def.enabled_at_start);
        // Copied into a local so that the handler holds the value itself and not a reference to
        // the loop's table entry.
        const app::Command command = def.command;
        connect(button, &QToolButton::clicked, this, [this, command] { run_command(command); });
        tb1->addWidget(button);
    }
    // However narrow the window, the first three commands stay on the
    // toolbar beside the button that offers the others.
    const QStyle *st = tb1->style();
    // Adds up the three buttons with their spacing, the extension button, both edges and the
    // handle. In a style with spacing 4, extension 12, frame 1, margin 2 and handle 10 that is 3 *
    // 79 + 12 + 2 * 3 + 10 = 265 pixels.
    tb1->setMinimumWidth(kMainCommands * (kButtonWidth + st->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, tb1)) +
                         st->pixelMetric(QStyle::PM_ToolBarExtensionExtent, nullptr, tb1) +
                         2 * (st->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, tb1) +
                              st->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, tb1)) +
                         st->pixelMetric(QStyle::PM_ToolBarHandleExtent, nullptr, tb1));
    // Gives null for an unknown name, and the results are used unchecked, so each name asked for
    // below must exist in the toolbar table.
    auto button = [tb1](const char *name) { return tb1->findChild<QToolButton *>(QString::fromLatin1(name)); };
    // On a checkable button Qt flips the check before it emits clicked, so the command runs with
    // the new state already showing.
    button("tbn_doc_it")->setCheckable(true);
    button("popbub_btn")->setCheckable(true);
    // A press with the right button shows the splash.
    button("tbn_about")->installEventFilter(this);
    // The browser's drags dropped on these buttons run their commands.
    const struct {
        const char *name;
        app::DropButton which;
    } drop_targets[] = {{"tbn_encrypt_selected", app::DropButton::Encrypt},
                        {"tbn_decr", app::DropButton::Decrypt},
                        {"tbn_decr_to_mem", app::DropButton::DecryptToMemory},
                        {"wipe_file_btn", app::DropButton::Wipe}};
    // The handler copies the value out of t, because the array is gone when this function returns.
    // Each target belongs to its button.
    for (const auto &t : drop_targets)
        new BrowserDropTarget(button(t.name), [this, which = t.which] { host_.button_drop(which); });
    offer_cut_off_buttons();
}

// The toolbar keeps its one row: in a window too narrow for every button,
// its extension button offers the buttons that were cut off as a menu.
void Tcrypt_frm::offer_cut_off_buttons()
{
    auto *tb1 = findChild<QToolBar *>(QStringLiteral("tb1"));
    // This is the name Qt itself gives the extension button. If it is not found, the toolbar keeps
    // Qt's standard behaviour.
    auto *more = tb1->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    if (more == nullptr)
        return;
    // Its own handler would grow the toolbar, which keeps its height.
    QObject::disconnect(more, nullptr, tb1->layout(), nullptr);
    // A click now only opens the menu and leaves no pressed state behind.
    more->setCheckable(false);
    auto *menu = new QMenu(more);
    menu->setObjectName(QStringLiteral("tb1_cut_off"));
    settings::apply_menu_look(menu);
    connect(more, &QToolButton::clicked, this, [tb1, more, menu] {
        // Rebuilt at each click, since the buttons cut off depend on the width at that moment.
        // clear() also deletes the old items, and their connections go with them.
        menu->clear();
        for (QAction *a : tb1->actions()) {
            // Separators are not tool buttons, so the cast gives null and they are left out of the
            // menu.
            auto *b = qobject_cast<QToolButton *>(tb1->widgetForAction(a));
            if (b == nullptr || b->isVisible())
                continue;
            QAction *item = menu->addAction(b->icon(), b->text());
            item->setEnabled(b->isEnabled());
            item->setCheckable(b->isCheckable());
            item->setChecked(b->isChecked());
            // Choosing the item clicks the hidden button, so it takes the same path as on the
            // toolbar, including the flip of a checkable button. The item's own check does not
            // matter afterwards, as the next click builds new items.
            connect(item, &QAction::triggered, b, [b] { b->click(); });
        }
        // popup() returns at once, unlike exec(); the menu opens at the lower left corner of the
        // extension button.
        menu->popup(more->mapToGlobal(QPoint(0, more->height())));
    });
}

void Tcrypt_frm::build_menus()
{
    for (const app::MenuDef &def : app::main_menus()) {
        QMenu *menu = menuBar()->addMenu(QString::fromLatin1(def.caption));
        menu->setObjectName(QString::fromLatin1(def.name));
        for (const app::MenuItemDef &item : def.items) {
            // Only the flag counts for a separator: its name, caption, picture and command are
            // never read here.
            if (item.flags & app::Separator) {
                menu->addSeparator();
                continue;
            }
            QAction *a = menu->addAction(QString::fromLatin1(item.caption));
            a->setObjectName(QString::fromLatin1(item.name));
            if (item.image != app::kNoImage)
                a->setIcon(settings::image_list_icon(item.image));
            // Must come before setChecked(), which Qt ignores on an item that is not checkable.
            a->setCheckable(item.flags & app::Checkable);
            a->setChecked(item.flags & app::CheckedAtStart);
            a->setEnabled(!(item.flags & app::DisabledAtStart));
            const app::Command command = item.command;
            const bool checks_itself = item.flags & app::ChecksItself;
            // For an item such as sort_by_name, Qt checks it, the handler puts it back and the
            // command decides the mark. For Showtoolbar1, which has ChecksItself, Qt's flip stands
            // and the command reads it. setChecked() does not emit triggered, so putting the mark
            // back cannot start the handler again.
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
}

// Searches the menus under the menu bar for an item with this object name and returns the first,
// or null if there is none. The callers in this file use the result unchecked, so the names they
// pass must stay in the menu tables.
QAction *Tcrypt_frm::menu_action(const char *name) const
{
    const QString n = QString::fromLatin1(name);
    for (QMenu *m : menuBar()->findChildren<QMenu *>())
        for (QAction *a : m->actions())
            if (a->objectName() == n)
                return a;
    return nullptr;
}

// The one place where toolbar buttons, menu items and window keys meet, so a command does the same
// however it was given. Commands of the frame itself are handled here; the others fall through to
// host_.
void Tcrypt_frm::run_command(app::Command command)
{
    using app::Command;
    switch (command) {
    case Command::Dock:
        docking_->tbn_doc_itClick();
        break;
    case Command::LiveHelp:
        live_help_->start_stop_live_help();
        break;
    case Command::Help:
        app::start_help(prompter_);
        break;
    case Command::HelpContents:
        app::help_contents(prompter_);
        break;
    case Command::About:
        app::tbn_aboutClick(prompter_, this, this);
        break;
    case Command::Exit:
        close();
        break;
    case Command::Iconify:
        Vanish1Click();
        break;
    case Command::SortByName:
    case Command::SortBySize:
    case Command::SortByType:
        // The numbers are the browser's columns: name 0, size 1, type 2. The order differs from
        // that of the Sort by menu, where type stands before size.
        view_menus_.sort_by_column(command == Command::SortByName ? 0 : command == Command::SortBySize ? 1 : 2);
        break;
    case Command::SortAscending:
        view_menus_.SortAscending1Click();
        break;
    case Command::ShowImagePreview:
        browser_->one_was_selected();
        break;
    case Command::ShowSelectedFiles:
        view_menus_.ShowSelectedFiles1Click();
        break;
    case Command::ShowLogs:
        // Goes by whether the panel is really visible and not by a menu check, so Ctrl+L, which
        // flips no check, toggles it just as the menu does.
        show_hide_panel_memos(!findChild<QFrame *>(QStringLiteral("panel_memos"))->isVisible());
        break;
    case Command::ShowToolbar:
        // The item has already been flipped by Qt, so its check is the wanted state. This holds
        // only while its table entry keeps ChecksItself.
        findChild<QToolBar *>(QStringLiteral("tb1"))->setVisible(menu_action("Showtoolbar1")->isChecked());
        break;
    case Command::ViewIcons:
    case Command::ViewDetails:
    case Command::ViewSmallIcons:
    case Command::ViewList:
        // The style is changed before the column captions are updated, so that the captions follow
        // the new view.
        view_menus_.change_shelly_view(app::view_style_of(command));
        view_menus_.update_column_captions();
        break;
    case Command::MyDocuments:
        browser_->goto_path(app::special_folder(QStandardPaths::DocumentsLocation));
        break;
    case Command::Desktop:
        browser_->goto_path(app::special_folder(QStandardPaths::DesktopLocation));
        break;
    case Command::Contact:
        app::Contactus1Click(prompter_);
        break;
    case Command::Minimize:
        showMinimized();
        break;
    case Command::Splash:
        app::showsplash(this);
        break;
    default:
        // The commands on files, folders and settings.
        host_.run_command(command);
        break;
    }
}

// The keys the window sees before its controls.
bool Tcrypt_frm::window_key(QKeyEvent *key)
{
    // While only the floating icon is shown, no key is taken; false means the key was not used
    // here.
    if (is_iconed_)
        return false;
    // A list label being renamed in place keeps its keys (Esc cancels,
    // Ctrl+X cuts).
    if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
        if (edit->parentWidget() && qobject_cast<QAbstractItemView *>(edit->parentWidget()->parentWidget()))
            return false;
    // Empty for a key that is not in the table, which is then left to the controls.
    const std::optional<app::Command> command = app::command_for_key(key->key(), key->modifiers());
    if (!command)
        return false;
    run_command(*command);
    return true;
}

// Switches the toolbar between text under the pictures (38 high, buttons 75 by 36) and pictures
// alone (25 high, buttons 30 by 23). The bar stays two pixels higher than its buttons in both, so
// change the sizes in pairs.
void Tcrypt_frm::show_captions(bool on)
{
    auto *tb1 = findChild<QToolBar *>(QStringLiteral("tb1"));
    tb1->setFixedHeight(on ? 38 : 25);
    for (QToolButton *b : tb1->findChildren<QToolButton *>()) {
        // The search also finds Qt's own extension button; a button without a Tag property keeps
        // its style and size.
        if (b->property("Tag").isNull())
            continue;
        b->setToolButtonStyle(on ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
        b->setFixedSize(on ? QSize(75, 36) : QSize(30, 23));
    }
    host_.captions_shown(on);
}

void Tcrypt_frm::repaint_toolbar()
{
    findChild<QToolBar *>(QStringLiteral("tb1"))->update();
}

// ---- Floating icon --------------------------------------------------------

void Tcrypt_frm::Vanish1Click()
{
    // The icon appears where the mouse pointer is.
    const QPoint at = QCursor::pos();
    kripseme(false, at.x(), at.y());
}

// Swaps the full window and the floating icon. With Full false the window hides and the icon shows
// at X, Y; with Full true the icon hides and the window returns at a fixed place and size,
// whatever X and Y are.
void Tcrypt_frm::kripseme(bool Full, int X, int Y)
{
    // Set before anything is hidden or shown, as window_key() goes by it.
    is_iconed_ = !Full;
    hide();
    // Made on the first call and then reused, so the connections below are made only once.
    if (!floating_icon_) {
        // Files dropped on the icon take the window's own drop path.
        floating_icon_ = new app::FloatingIcon([this](QDropEvent *e) {
            // The event type tells which class the event really is, which is what makes the casts
            // below valid.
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
        // Runasnormalwindow1Click: the full window at the corner.
        connect(floating_icon_, &app::FloatingIcon::full_size_requested, this, [this] { kripseme(true, 20, 20); });
        connect(floating_icon_, &app::FloatingIcon::minimize_requested, this,
                [this] { floating_icon_->showMinimized(); });
        connect(floating_icon_, &app::FloatingIcon::help_requested, this, [this] { app::help_contents(prompter_); });
        connect(floating_icon_, &app::FloatingIcon::exit_requested, this, [this] { close(); });
        connect(floating_icon_, &app::FloatingIcon::about_requested, this, [this] { app::tbn_aboutClick(prompter_, this, this); });
    }
    app::ThumbnailsDock *dock = docking_->dock();
    // A viewer floating on its own would stay on the screen beside the icon, so it is closed. A
    // docked one is hidden with its panel below.
    if (!Full && dock && dock->window() && !docking_->in_site())
        dock->window()->close();
    findChild<QWidget *>(QStringLiteral("Left_panel"))->setVisible(Full);
    // The right panel and its splitter are touched only while the viewer is docked; otherwise they
    // stay as they are.
    if (docking_->in_site()) {
        findChild<QWidget *>(QStringLiteral("right_panel"))->setVisible(Full);
        findChild<QWidget *>(QStringLiteral("rightleft_splitter"))->setVisible(Full);
    }
    // On the way back the toolbar returns only if Showtoolbar1 is checked, so a toolbar the user
    // had hidden stays hidden.
    findChild<QToolBar *>(QStringLiteral("tb1"))->setVisible(Full && menu_action("Showtoolbar1")->isChecked());
    // These names must match the menu table, since each lookup is used unchecked. Hiding the
    // menu's action takes its title off the bar.
    for (const char *name : {"File1", "SFXfile1", "View1", "Sortby1", "Options1", "Help1", "QuickGoto1"})
        menuBar()->findChild<QMenu *>(QString::fromLatin1(name))->menuAction()->setVisible(Full);
    if (Full) {
        floating_icon_->hide();
        setGeometry(QRect());
        move(20, 20);
        // The size is fixed: a size the user had chosen before iconifying is not brought back.
        resize(615, 550);
        // Shown last, when its place and size are already set.
        show_again();
    } else {
        floating_icon_->show_at(QPoint(X, Y));
    }
}
