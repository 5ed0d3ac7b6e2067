/*
 * Builds the main window and routes its events, handing to the host whatever is not the frame's
 * own business. The constructor lays out menus, toolbar, browser slot, status memo and right
 * panel, then creates the docking and live help helpers that look up those controls. Later methods
 * find most controls again by object name, so the names set in build_layout are part of how the
 * code works. A placeholder browser fills the slot until set_browser replaces it. Cursor changes
 * all pass through set_cursor_to_all_controls, which remembers the last number set.
 */
#include "app/main_window.h"

#include "app/drops.h"
#include "app/floating_icon.h"
#include "app/help_commands.h"
#include "app/help_key.h"
#include "app/null_browser.h"
#include "app/status_memo.h"
#include "app/status_memo_view.h"
#include "app/window_host.h"
#include "archive/compressor_frame.h"
#include "platform/prompter.h"
#include "looks/key_preview.h"
#include "settings/program_settings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kProductName = QStringLiteral("Morvane");

// Searches the whole tree below parent and returns null when no object has both this name and this
// type. Most callers use the result unchecked, so renaming a control or changing its class means
// changing every lookup of it too.
template <typename T>
T *child(const QObject *parent, const char *name)
{
    return parent->findChild<T *>(QString::fromLatin1(name));
}

// The local files of a drop, in its order.
QStringList local_files(const QMimeData *data)
{
    QStringList names;
    if (data == nullptr || !data->hasUrls())
        return names;
    // Entries that are not local files are dropped one by one: a web address dragged together with
    // two files gives two names, and the drop is still taken.
    for (const QUrl &url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            names << url.toLocalFile();
    return names;
}

// Files come from other programs; the browser's own drags go to the buttons.
bool takes_file_drop(const QDropEvent *event)
{
    return event->source() == nullptr && !local_files(event->mimeData()).isEmpty();
}

}  // namespace

// The placeholder browser is made before view_menus_, so browser() always has an object to return.
// The menus get functions instead of pointers: they fetch the browser at the moment of use and so
// follow a later set_browser.
Tcrypt_frm::Tcrypt_frm(app::WindowHost &host, settings::ProgramSettings &settings, settings::RunWindows &windows,
                       platform::Prompter &prompter, QWidget *parent)
    : QMainWindow(parent),
      host_(host),
      prompter_(prompter),
      browser_(std::make_unique<NullBrowser>()),
      view_menus_([this](const char *name) { return menu_action(name); },
                  [this]() -> BrowserLink & { return *browser_; }, settings, windows)
{
    prompter_.set_dialog_parent(this);
    build_layout(windows, settings.outputs());
    setAcceptDrops(true);
}

Tcrypt_frm::~Tcrypt_frm()
{
    // The prompter is only borrowed and may be used after this window, so it must not keep a
    // parent that is being destroyed.
    prompter_.set_dialog_parent(nullptr);
    delete floating_icon_;
}

// ---- Layout -------------------------------------------------------------

void Tcrypt_frm::build_layout(settings::RunWindows &windows, platform::OutputFileOps *outputs)
{
    setObjectName(QStringLiteral("crypt_frm"));
    resize(837, 502);
    // No minimum of its own: the window is never smaller than its contents
    // need (the toolbar's main commands, the browser's panes, the status
    // panel when shown).

    build_menus();
    // Menus and toolbar have to exist before the docking and live help helpers at the end of this
    // method, which look up their buttons and menu item by name.
    build_toolbar();

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *mvn_image = new QLabel(central);
    mvn_image->setObjectName(QStringLiteral("mvn_image"));
    mvn_image->hide();
    column->addWidget(mvn_image);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row, 1);

    auto *Left_panel = new QWidget(central);
    Left_panel->setObjectName(QStringLiteral("Left_panel"));
    auto *left = new QHBoxLayout(Left_panel);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    browser_slot_ = new QVBoxLayout;
    browser_slot_->setContentsMargins(0, 0, 0, 0);
    // The placeholder's widget holds this place until set_browser swaps it for the real one.
    browser_slot_->addWidget(browser_->widget());
    left->addLayout(browser_slot_, 1);

    auto *panel_memos = new QFrame(Left_panel);
    panel_memos->setObjectName(QStringLiteral("panel_memos"));
    panel_memos->setFrameShape(QFrame::StyledPanel);
    auto *memos = new QVBoxLayout(panel_memos);
    memos->setContentsMargins(2, 2, 2, 2);
    auto *logs_lbl = new QLabel(QStringLiteral("Status of operations"), panel_memos);
    logs_lbl->setObjectName(QStringLiteral("logs_lbl"));
    logs_lbl->installEventFilter(this);
    memos->addWidget(logs_lbl);
    auto *Panel_memos_inside = new QLabel(panel_memos);
    Panel_memos_inside->setMaximumHeight(16);
    Panel_memos_inside->setObjectName(QStringLiteral("Panel_memos_inside"));
    memos->addWidget(Panel_memos_inside);
    auto *m3 = new QPlainTextEdit(panel_memos);
    m3->setObjectName(QStringLiteral("m3"));
    m3->setReadOnly(true);
    m3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m3->setToolTip(QStringLiteral("Double click to expand the view. (easier to read!!)"));
    // The filter sits on the viewport because a scrolling text control receives its mouse events
    // there, not on the control itself.
    m3->viewport()->installEventFilter(this);
    memo_ = new app::StatusMemoView(m3);
    memos->addWidget(m3, 1);
    auto *lb2 = new QListWidget(panel_memos);
    lb2->setObjectName(QStringLiteral("lb2"));
    lb2->hide();
    memos->addWidget(lb2);
    panel_memos->hide();
    panel_memos->setFixedWidth(210);
    left->addWidget(panel_memos);
    // Only the browser stretches; the other columns have fixed widths. With both side panels shown
    // in a central area 837 wide, the browser gets 837 - 210 - 2 - 195 = 430.
    row->addWidget(Left_panel, 1);

    auto *rightleft_splitter = new QFrame(central);
    rightleft_splitter->setObjectName(QStringLiteral("rightleft_splitter"));
    rightleft_splitter->setFixedWidth(2);
    rightleft_splitter->setStyleSheet(QStringLiteral("background: blue;"));
    rightleft_splitter->hide();
    row->addWidget(rightleft_splitter);
    auto *right_panel = new QFrame(central);
    right_panel->setObjectName(QStringLiteral("right_panel"));
    right_panel->setFixedWidth(195);
    auto *right = new QVBoxLayout(right_panel);
    right->setContentsMargins(0, 0, 0, 0);
    auto *right_panel_docksite = new QWidget(right_panel);
    right_panel_docksite->setObjectName(QStringLiteral("right_panel_docksite"));
    right->addWidget(right_panel_docksite);
    right_panel->hide();
    row->addWidget(right_panel);

    setCentralWidget(central);
    // The archive windows' frame, kept hidden.
    (new Tcompressor_frame(windows, prompter_, this))->hide();

    // The docking code needs the dock site made above and reaches the rest of the window only
    // through these two functions: one shows or hides the right panel, the other changes the width
    // to 612 and keeps the height.
    docking_ = new app::ThumbnailsDocking(
        child<QToolButton>(this, "tbn_doc_it"), right_panel_docksite,
        [this](bool show) { hide_show_right_panel(show); }, [this] { resize(612, height()); }, outputs, this);
    // The window sees its keys before its controls.
    new settings::KeyPreview(this, [this](QKeyEvent *key) { return window_key(key); });
    new app::HelpKey(this, [this] { host_.start_help(); });
    // From here on live_help_ is set. set_busy_look dereferences it when the busy state ends, so
    // that must not happen earlier in the construction.
    live_help_ = new app::LiveHelpSwitch(child<QToolButton>(this, "popbub_btn"), menu_action("LiveHelp1"),
                                         [this](int c) {
                                             set_cursor_to_all_controls(c);
                                             host_.looks_changed();
                                         },
                                         windows, *this, this);
}

void Tcrypt_frm::set_browser(std::unique_ptr<BrowserLink> browser)
{
    // A null browser is ignored and the present one stays, which keeps browser() valid.
    if (!browser)
        return;
    // Fetched before browser_ is replaced, as the old link is the only way to its widget.
    QWidget *old = browser_->widget();
    browser_slot_->removeWidget(old);
    old->hide();
    browser_slot_->addWidget(browser->widget());
    // Destroys the old link, yet its widget is still used on the next line. A BrowserLink must
    // therefore leave its widget alone when it is destroyed; the window disposes of it.
    browser_ = std::move(browser);
    old->deleteLater();
    cursor_shown_ = -1;  // the new browser's controls have none of ours yet
}

bool Tcrypt_frm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == child<QPlainTextEdit>(this, "m3")->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        host_.m3DblClick();
        // True ends the event here, so the text control does not also select the word under the
        // double click.
        return true;
    }
    // Only the right button is taken. A left press falls through to the base class and works the
    // button as usual.
    if (watched == child<QToolButton>(this, "tbn_about") && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        app::showsplash(this);
        return true;
    }
    if (watched == child<QLabel>(this, "logs_lbl") && event->type() == QEvent::MouseButtonPress) {
        show_hide_panel_memos(false);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Status memo ----------------------------------------------------------

void Tcrypt_frm::into_m3(const QString &Text)
{
    memo_->add(Text);
}

void Tcrypt_frm::clear_m3()
{
    memo_->clear();
    // The label above the memo is cleared along with it, so no text from earlier operations stays
    // behind.
    child<QLabel>(this, "Panel_memos_inside")->clear();
}

QString Tcrypt_frm::m3_text()
{
    return memo_->text();
}

void Tcrypt_frm::set_memo_capacity(qsizetype c)
{
    memo_->set_capacity(c);
}

// ---- Layout and busy state ------------------------------------------------

void Tcrypt_frm::show_hide_panel_memos(bool Show)
{
    child<QFrame>(this, "panel_memos")->setVisible(Show);
    // Keeps the menu's check mark in step however the panel was changed, for example by a click on
    // its heading. In Qt, setChecked emits toggled but not triggered, so a command tied to
    // triggered does not run again.
    menu_action("ViewLogs1")->setChecked(Show);
}

void Tcrypt_frm::hide_show_right_panel(bool Show)
{
    auto *splitter = child<QFrame>(this, "rightleft_splitter");
    auto *panel = child<QFrame>(this, "right_panel");
    if (!Show) {
        // The dividing line goes before the panel here and comes after it below, so it is never
        // shown without the panel beside it.
        splitter->hide();
        panel->hide();
    } else {
        panel->show();
        splitter->show();
    }
}

void Tcrypt_frm::set_cursor_to_all_controls(int Cursor)
{
    // Every file of a batch ends with the busy look off: the cursors are
    // only set again when they change.
    if (Cursor == cursor_shown_)
        return;
    cursor_shown_ = Cursor;
    auto *tb1 = child<QToolBar>(this, "tb1");
    QList<QWidget *> controls{tb1, child<QPlainTextEdit>(this, "m3")};
    // These controls belong to the browser and may be absent, as with a browser that lacks some of
    // them; a name that is not found is skipped.
    for (const char *name : {"sh_lv", "sh_tv", "im", "preview_panel", "file_info_pnl", "shelly_toolbar"})
        if (QWidget *w = browser_->widget()->findChild<QWidget *>(QString::fromLatin1(name)))
            controls << w;
    // The buttons are collected at each change, so those added to the toolbar since the last one
    // are included.
    for (QToolButton *b : tb1->findChildren<QToolButton *>())
        controls << b;
    resources_.set_cursor(controls, Cursor);
}

void Tcrypt_frm::load_resources()
{
    // A failed load is reported but does not stop the program.
    if (!resources_.load())
        prompter_.error(QStringLiteral("Could not load one or more of the resources."));
}

void Tcrypt_frm::wait_onoff(bool On, int Cursor)
{
    set_busy_look(On, Cursor);
}

void Tcrypt_frm::set_busy_look(bool On, int Cursor)
{
    setWindowTitle(On ? kProductName + QStringLiteral(" Busy..") : kProductName);
    // Cursor 14 replaces the requested one when the busy state ends during live help. With live
    // help on, (false, 0) sets 14 and (true, 5) sets 5; with it off, (false, 0) sets 0.
    const int c = (!On && live_help_->on()) ? 14 : Cursor;
    set_cursor_to_all_controls(c);
}

void Tcrypt_frm::bring_up()
{
    // A maximized window is brought back to normal size too, not only a minimized one. In any
    // other state nothing happens: unlike show_again, this neither raises nor activates the
    // window.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) {
        show();
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    }
}

void Tcrypt_frm::show_again()
{
    if (!isVisible() && windowHandle() != nullptr) {
        // A window once minimised keeps "start iconic" in its X hints even
        // after the window manager restored it, and the window manager
        // honours that hint when the window is shown again. Asking for the
        // minimised state and back rewrites the hint.
        setWindowState(windowState() | Qt::WindowMinimized);
    }
    // Clears the minimized bit alone, so a window that was maximized when it was hidden comes back
    // maximized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void Tcrypt_frm::hideEvent(QHideEvent *event)
{
    // The window system tells no control that the mouse left when the window
    // hides under it (an archive dialog opened by a key, the floating icon):
    // a toolbar button would stay drawn raised after the window is back.
    for (QWidget *c : findChildren<QWidget *>()) {
        // Only controls that believe the mouse is over them get the event, so no control sees a
        // leave without having been entered.
        if (!c->testAttribute(Qt::WA_UnderMouse))
            continue;
        // Cleared before the repaint is requested, because styles take the mouse-over look from
        // this attribute and would draw the button raised again.
        c->setAttribute(Qt::WA_UnderMouse, false);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(c, &leave);
        c->update();
    }
    QMainWindow::hideEvent(event);
}

// ---- Drops and closing ------------------------------------------------------
// Every drop is accepted at once and worked on right after, so the program
// that dragged is never held by a question.

void Tcrypt_frm::dragEnterEvent(QDragEnterEvent *event)
{
    if (takes_file_drop(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void Tcrypt_frm::dragMoveEvent(QDragMoveEvent *event)
{
    if (takes_file_drop(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void Tcrypt_frm::dropEvent(QDropEvent *event)
{
    if (!takes_file_drop(event)) {
        event->ignore();
        return;
    }
    // The names are copied out now, since the dragged data is valid only while the drop event is
    // being handled.
    const QStringList names = local_files(event->mimeData());
    event->acceptProposedAction();
    // A zero delay runs the host's work once control is back in the event loop. With the window as
    // context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this, names] { host_.WMDropFiles(names); });
}

void Tcrypt_frm::closeEvent(QCloseEvent *event)
{
    // Once a close has been agreed, any further close event is accepted without asking the host a
    // second time.
    if (closing_) {
        event->accept();
        return;
    }
    // The host can refuse; the window then stays open and closing_ stays false, so the next
    // attempt asks again.
    if (!host_.FormClose()) {
        event->ignore();
        return;
    }
    // Set before quitting, because quitting may itself try to close the windows and bring control
    // back here.
    closing_ = true;
    event->accept();
    // Closing the main window ends the program, whatever else is shown.
    QCoreApplication::quit();
}
