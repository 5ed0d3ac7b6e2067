#include "app/main_window.h"

#include "app/main_window_archive_services.h"
#include "archive/mail_sender.h"

#include "app/command_scopes.h"
#include "app/help_key.h"
#include "settings/show_boxes.h"
#include "app/configuration_rules.h"
#include "app/encrypt_command.h"
#include "app/main_context.h"
#include "app/main_pictures.h"
#include "app/list_updates.h"
#include "app/lock_check.h"
#include "app/null_browser.h"
#include "app/status_memo.h"
#include "engine/delete_dir_unit.h"
#include "engine/file_worker.h"
#include "engine/status_output.h"
#include "links/picture_link.h"
#include "platform/prompter.h"
#include "platform/registry.h"
#include "app/floating_icon.h"
#include "settings/bubble_form.h"
#include "settings/compressing_wait_form.h"
#include "settings/key_preview.h"
#include "settings/list_of_selected_form.h"
#include "settings/log_form.h"
#include "links/viewer_link.h"
#include "settings/main_window_link.h"
#include "settings/message_form.h"
#include "settings/my_registry.h"
#include "settings/option_form.h"
#include "settings/pass_form.h"
#include "settings/splash.h"
#include "settings/tips_frm.h"
#include "settings/wait_form.h"
#include "settings/shell_integration.h"
#include "settings/super_password_functions.h"
#include "settings/which_threads_form.h"
#include "viewers/viewer_options.h"
#include "utilities/animated_cursor.h"
#include "utilities/globals.h"
#include "utilities/some_utility_functions.h"
#include "links/program_flags.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

Tcrypt_frm *crypt_frm = nullptr;


namespace {

const QString kProductName = QStringLiteral("Morvane");

// Shows w modally and returns when it is hidden again.
void show_modally(QWidget *w)
{
    if (w == nullptr)
        return;
    const Qt::WindowModality old = w->windowModality();
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    QPointer<QWidget> guard(w);
    while (guard && guard->isVisible())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (guard)
        guard->setWindowModality(old);
}

bool stored_app_lock()
{
    try {
        platform::Registry reg(platform::RegistryRoot::LocalMachine);
        if (!reg.open_key(QStringLiteral("software\\Morvane"), false))
            return false;
        return reg.read_bool(QStringLiteral("app_lock"));
    } catch (const platform::RegistryError &) {
        return false;
    }
}

}  // namespace

Tcrypt_frm::Tcrypt_frm(const app::CommandLine &command_line, settings::RunWindows &windows, QWidget *parent,
                       const std::function<std::unique_ptr<BrowserLink>(Tcrypt_frm &)> &make_browser)
    : QMainWindow(parent),
      command_line_(command_line),
      windows_(windows),
      browser_(std::make_unique<NullBrowser>()),
      command_parts_(std::make_unique<app::MainCommandParts>(*this)),
      memo_capacity_(app::kStatusMemoCapacity)
{
    crypt_frm = this;
    if (make_browser)
        browser_ = make_browser(*this);
    list_updates_ = new app::ListUpdates([this](const QStringList &paths) { browser_->update_entries(paths); }, this);
    settings::main_window_link().window = this;
    platform::QtPrompter::set_dialog_parent(this);
    build_layout();
    register_messages();
    {
        settings::MainWindowLink &link = settings::main_window_link();
        link.handle = handle();
        link.request_stop = [this] { stop_requested = true; };
        link.cursor = [this](int number) { return cursor(number); };
        link.live_help_on = [this] { return live_help_on; };
        link.toggle_live_help = [this] { toggle_live_help(); };
        link.serious_look = [this] { return serious_look; };
    }
    engine::set_status_memo([this](const QString &text) { into_m3(text); });
    FormCreate();
}

Tcrypt_frm::~Tcrypt_frm()
{
    FormDestroy();
    pictures_.reset();
    engine::set_status_memo({});
    engine::set_progress_status({});
    if (settings::main_window_link().window == this)
        settings::main_window_link() = settings::MainWindowLink{};
    platform::QtPrompter::set_dialog_parent(nullptr);
    for (auto &c : animated_cursors_)
        c->detach_all();
    delete floating_icon_;
    if (crypt_frm == this)
        crypt_frm = nullptr;
}

// ---- Layout -------------------------------------------------------------

void Tcrypt_frm::build_layout()
{
    setObjectName(QStringLiteral("crypt_frm"));
    resize(837, 502);
    setMinimumSize(100, 140);

    build_menus();
    build_toolbar();
    add_decrypt_controls();
    add_archive_controls();

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    mvn_image = new QLabel(central);
    mvn_image->setObjectName(QStringLiteral("mvn_image"));
    mvn_image->hide();
    column->addWidget(mvn_image);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row, 1);

    Left_panel = new QWidget(central);
    Left_panel->setObjectName(QStringLiteral("Left_panel"));
    auto *left = new QHBoxLayout(Left_panel);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    browser_slot_ = new QVBoxLayout;
    browser_slot_->setContentsMargins(0, 0, 0, 0);
    browser_slot_->addWidget(browser_->widget());
    left->addLayout(browser_slot_, 1);

    panel_memos = new QFrame(Left_panel);
    panel_memos->setObjectName(QStringLiteral("panel_memos"));
    panel_memos->setFrameShape(QFrame::StyledPanel);
    auto *memos = new QVBoxLayout(panel_memos);
    memos->setContentsMargins(2, 2, 2, 2);
    logs_lbl = new QLabel(QStringLiteral("Status of operations"), panel_memos);
    logs_lbl->setObjectName(QStringLiteral("logs_lbl"));
    logs_lbl->installEventFilter(this);
    memos->addWidget(logs_lbl);
    Panel_memos_inside = new QLabel(panel_memos);
    Panel_memos_inside->setMaximumHeight(16);
    Panel_memos_inside->setObjectName(QStringLiteral("Panel_memos_inside"));
    memos->addWidget(Panel_memos_inside);
    m3 = new QPlainTextEdit(panel_memos);
    m3->setObjectName(QStringLiteral("m3"));
    m3->setReadOnly(true);
    m3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m3->setToolTip(QStringLiteral("Double click to expand the view. (easier to read!!)"));
    m3->viewport()->installEventFilter(this);
    memos->addWidget(m3, 1);
    lb2 = new QListWidget(panel_memos);
    lb2->setObjectName(QStringLiteral("lb2"));
    lb2->hide();
    memos->addWidget(lb2);
    panel_memos->hide();
    left->addWidget(panel_memos);
    row->addWidget(Left_panel, 1);

    rightleft_splitter = new QFrame(central);
    rightleft_splitter->setObjectName(QStringLiteral("rightleft_splitter"));
    rightleft_splitter->setFixedWidth(2);
    rightleft_splitter->setStyleSheet(QStringLiteral("background: blue;"));
    rightleft_splitter->hide();
    row->addWidget(rightleft_splitter);
    right_panel = new QFrame(central);
    right_panel->setObjectName(QStringLiteral("right_panel"));
    right_panel->setFixedWidth(195);
    auto *right = new QVBoxLayout(right_panel);
    right->setContentsMargins(0, 0, 0, 0);
    right_panel_docksite = new QWidget(right_panel);
    right_panel_docksite->setObjectName(QStringLiteral("right_panel_docksite"));
    right->addWidget(right_panel_docksite);
    right_panel->hide();
    row->addWidget(right_panel);

    setCentralWidget(central);

    // The window sees its keys before its controls.
    new settings::KeyPreview(this, [this](QKeyEvent *key) { return window_key(key); });
    new app::HelpKey(this, [this] { start_help(); });
    start_live_help_routing();
}

void Tcrypt_frm::set_browser(std::unique_ptr<BrowserLink> browser)
{
    if (!browser)
        return;
    QWidget *old = browser_->widget();
    browser_slot_->removeWidget(old);
    old->hide();
    browser_slot_->addWidget(browser->widget());
    browser_ = std::move(browser);
    old->deleteLater();
}

bool Tcrypt_frm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m3->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        m3DblClick();
        return true;
    }
    if (watched == tbn_about && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        showsplash();
        return true;
    }
    if (watched == logs_lbl && event->type() == QEvent::MouseButtonPress) {
        show_hide_panel_memos(false);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Tcrypt_frm::show_hide_panel_memos(bool Show)
{
    panel_memos->setVisible(Show);
    ViewLogs1->setChecked(Show);
}

void Tcrypt_frm::hide_show_right_panel(bool Show)
{
    if (!Show) {
        rightleft_splitter->hide();
        right_panel->hide();
        processMsgs();
    } else {
        processMsgs();
        right_panel->show();
        rightleft_splitter->show();
    }
}

QCursor Tcrypt_frm::cursor(int number) const
{
    if (auto it = animated_cursors_.find(number); it != animated_cursors_.end())
        return (*it)->current_cursor();
    return static_cursors_.value(number, QCursor(Qt::ArrowCursor));
}

void Tcrypt_frm::set_cursor_to_all_controls(int Cursor)
{
    current_cursor_ = Cursor;
    QList<QWidget *> controls{tb1, m3};
    for (const char *name : {"sh_lv", "sh_tv", "im", "preview_panel", "file_info_pnl", "shelly_toolbar"})
        if (QWidget *w = browser_->widget()->findChild<QWidget *>(QString::fromLatin1(name)))
            controls << w;
    for (QToolButton *b : tb1->findChildren<QToolButton *>())
        controls << b;
    for (QWidget *c : controls) {
        if (c == nullptr)
            continue;
        for (auto &a : animated_cursors_)
            a->detach(c);
        if (auto it = animated_cursors_.find(Cursor); it != animated_cursors_.end())
            (*it)->attach(c);
        else
            c->setCursor(static_cursors_.value(Cursor, QCursor(Qt::ArrowCursor)));
    }
}

void Tcrypt_frm::wait_onoff(bool On, int Cursor)
{
    setWindowTitle(On ? main_caption + QStringLiteral(" Busy..") : main_caption);
    const int c = (!On && live_help_on) ? 14 : Cursor;
    set_cursor_to_all_controls(c);
    processMsgs();
}

void Tcrypt_frm::bring_up()
{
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
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void Tcrypt_frm::processMsgs()
{
    QCoreApplication::processEvents();
}

void Tcrypt_frm::Delay(quint16 Seconds, quint16 Milliseconds)
{
    // Sleeps in the event loop: messages run, the core is not spun.
    QEventLoop loop;
    QTimer::singleShot(int(Seconds) * 1000 + Milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// ---- Creation -----------------------------------------------------------

void Tcrypt_frm::request_terminate()
{
    terminate_requested_ = true;
}

void Tcrypt_frm::load_resources()
{
    bool ok = toolbar_bitmap.load(QStringLiteral(":/BITMAP/papera"));
    static_cursors_.insert(5, QCursor(Qt::ArrowCursor));
    static_cursors_.insert(12, QCursor(Qt::PointingHandCursor));
    static_cursors_.insert(14, QCursor(Qt::WhatsThisCursor));
    const struct {
        int number;
        const char *name;
    } animated[] = {{6, "stopwatch"}, {7, "blocks"}, {9, "hd1"}, {10, "fish"}, {11, "dog"}};
    for (const auto &a : animated) {
        try {
            std::shared_ptr<AnimatedCursor> c(load_animated_cursor(QString::fromLatin1(a.name)).release());
            if (c)
                animated_cursors_.insert(a.number, c);
            else
                ok = false;
        } catch (const std::exception &) {
            ok = false;
        }
    }
    if (!ok)
        platform::prompter().error(QStringLiteral("Could not load one or more of the resources."));
}

void Tcrypt_frm::FormCreate()
{
    cipher = 1;
    original_hash = false;
    settings_.set_save_on_exit(true);
    is_iconed = false;
    setAcceptDrops(true);
    lb2->clear();
    decrypting_to_memory = false;
    pictures_ = std::make_unique<app::MainPictures>(*this);

    // The reset switches, only as the one parameter; both check the lock first.
    const bool reset_del = command_line_.reset_del();
    if (reset_del || command_line_.reset_clr()) {
        bool allowed = true;
        // The lock never locks its owner out: without a readable lock file
        // /clr switches it off (whoever can remove that file can edit the
        // settings as well).
        const bool lock_on = stored_app_lock();
        const bool no_lock_file = lock_on && !reset_del && !lock_file_exists();
        const bool bad_lock_file = lock_on && !reset_del && !no_lock_file && !lock_file_readable();
        if (no_lock_file || bad_lock_file) {
            platform::prompter().warning(
                QStringLiteral("\rAlthough the application settings indicate that the application is locked,\rThe corresponding password file could not be ")
                + (no_lock_file ? QStringLiteral("found") : QStringLiteral("read"))
                + QStringLiteral(".\r\rThe application lock will now be switched off.\r"));
        } else if (lock_on) {
            switch (app::run_start_lock_check(this)) {
            case app::LockCheckResult::Passed:
                break;
            case app::LockCheckResult::MissingFile:
                platform::prompter().error(QStringLiteral(
                    "\rAlthough the application settings indicate that the application is locked,\rThe corresponding password file could not be found.\r\rMorvane application will now exit.\r"));
                allowed = false;
                break;
            case app::LockCheckResult::WrongPassword:
                platform::prompter().warning(QStringLiteral(
                    "\rThe application lock password you entered is Not correct.\r\rThe application will now exit.\r"));
                allowed = false;
                break;
            }
        }
        if (!allowed) {
            // Nothing is reset and nothing is written back.
            settings_.set_save_on_exit(false);
            request_terminate();
            return;
        }
        if (reset_del) {
            platform::prompter().show_message(QStringLiteral("Going to reset the registry of Morvane."));
            settings::show_boxes(platform::prompter(), delete_registry_key().boxes);
            if (settings::ShellIntegration *s = settings::shell_integration())
                s->disassociate_extensions(false);
            settings_.set_save_on_exit(false);
            done_switch_ = true;
        } else {
            const engine::Outcome cleared = clear_app_lock();
            if (cleared.ok())
                done_switch_ = true;
            else
                settings::show_boxes(platform::prompter(), cleared.boxes);
        }
        request_terminate();
    }

    serious_look = true;
    live_help_on = false;
    stop_thumbs = false;
    links::thumbs_paused = false;
    // The web viewer can show pages in this run (see the viewers' link).
    web_viewer_available = links::viewer_link().available().web;

    QString d;
    get_temp_dir(d);
    if (d == QLatin1String("error"))
        request_terminate();

    panel_memos->setFixedWidth(210);
    if (!command_line_.has_parameters())
        show_splash();
    load_resources();
    set_cursor_to_all_controls(5);
    m3->clear();
    Panel_memos_inside->clear();

    if (reset_del)
        return;
    settings_.set_options(settings::Options());
    if (!settings_.read_options(geometry(), QSize(340, 280)).ok())
        settings_.set_options(settings::Options());
    if (!ReadConfiguration()) {
        close_splash();
        return;
    }
    browser_->set_preview_height(Left_panel->height() / 3);
    main_caption = kProductName;
    setWindowTitle(main_caption);
    close_splash();
    update_column_captions();
    if (showTips && !command_line_.has_parameters() && !is_iconed) {
        auto *tips = new Ttip_frm(this);
        tips->show();
    }
}

void Tcrypt_frm::show_splash()
{
    splash_ = new Tsplash_frm(nullptr);
    splash_->setAttribute(Qt::WA_DeleteOnClose);
    splash_->show();
    processMsgs();
}

void Tcrypt_frm::close_splash()
{
    if (!splash_)
        return;
    splash_->wait_for_timer();
    if (splash_)
        splash_->close();
}

void Tcrypt_frm::get_temp_dir(QString &Dir)
{
    temp_dir = program_temp_dir_path();
    ::temp_dir = temp_dir;
    Dir = temp_dir;
    QString error;
    bool ok = make_program_temp_dir(&error);
    if (ok) {
        try {
            const QString probe = get_temp_file_name();
            QFile::remove(probe);  // an empty probe holds nothing to wipe
        } catch (const std::exception &) {
            ok = false;
        }
    }
    if (!ok) {
        platform::prompter().error(QStringLiteral("Could not create file in the temporary directory:\r") + temp_dir +
                                   QStringLiteral("\rProgram cannot start if temporary directory is not possible to be written to.\rApplication will now exit"));
        Dir = QStringLiteral("error");
    }
}

bool Tcrypt_frm::ReadConfiguration()
{
    const engine::Outcome read = settings_.read_main();
    if (!read.ok()) {
        settings::show_boxes(platform::prompter(), read.boxes);
        settings::show_boxes(platform::prompter(), settings_.recover_main(lock_file_exists()).boxes);
        // The defaults just written are what the next start reads.
        settings_.set_save_on_exit(false);
        request_terminate();
        return false;
    }

    const settings::MainSettings s = settings_.main();
    wipe_loop = qMax(1, s.wipe_loop);
    dir = s.dir;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    showTips = s.showTips;
    clear_many = s.clear_many;
    retype = s.retype_password_on_decrypt;
    app_lock = s.app_lock;
    cipher = s.cipher;
    original_hash = s.original_hash;
    engine::set_wipe_passes(wipe_loop);

    change_shelly_view(s.view_type);
    stv_red = s.stv_red;
    stv_green = s.stv_green;
    stv_blue = s.stv_blue;
    ShowSelectedFiles1->setChecked(s.show_selected);
    Showimagepreview1->setChecked(s.show_preview);
    Showtoolbar1->setChecked(s.show_tb1);
    apply_sort(s.sort_type);

    // The mail items are offered when the desktop has a mail program.
    links::outlook_available = archive::has_default_mail_program() == 1;
    CreateSFXandEmailit1->setEnabled(links::outlook_available);

    if (app_lock) {
        switch (app::run_start_lock_check(this)) {
        case app::LockCheckResult::Passed:
            break;
        case app::LockCheckResult::MissingFile:
            platform::prompter().error(QStringLiteral(
                "\rAlthough the application settings indicate that the application is locked,\rThe corresponding password file could not be found.\r\rMorvane application will now exit.\r"));
            request_terminate();
            return false;
        case app::LockCheckResult::WrongPassword:
            platform::prompter().warning(QStringLiteral(
                "\rThe application lock password you entered is Not correct.\r\rThe application will now exit.\r"));
            request_terminate();
            return false;
        }
    }

    if (const auto colour = app::stored_list_colour(stv_red, stv_green, stv_blue))
        browser_->set_color(*colour);

    QFont font = browser_->list_font();
    font.setFamily(s.s_fnt.isEmpty() ? QStringLiteral("Verdana") : s.s_fnt);
    font.setPointSize(s.s_fnt_sz > 0 ? s.s_fnt_sz : 8);
    app::apply_stored_font_style(font, s.s_fnt_st);
    browser_->set_list_font(font);
    browser_->set_font_colour(QColor(qBound(0, s.shlv_font_r, 255), qBound(0, s.shlv_font_g, 255),
                                     qBound(0, s.shlv_font_b, 255)));

    sh = s.sh;
    browser_->shelly_show_hidden(sh);

    move(s.pos_left, s.pos_top);
    resize(width(), s.pos_height);
    if (s.docked_panels && pictures_ && pictures_->dock_thumbnails(pictures_->pictures().thumbnails_window())) {
        resize(s.pos_width, height());
    } else {
        hide_show_right_panel(false);
        resize(s.pos_width, height());
    }

    if (s.is_iconed && !command_line_.has_parameters())
        kripseme(false, x(), y());

    if (!command_line_.has_parameters() && !browser_->goto_path(dir))
        platform::prompter().warning(QStringLiteral("Could not go to the directory specified.\rDirectory: [") + dir +
                                     QStringLiteral("]\rCould not be found."));
    update();
    processMsgs();
    return true;
}

void Tcrypt_frm::apply_sort(int stored_sort_type)
{
    const app::StoredSort s = app::sort_from_stored(stored_sort_type);
    settings_.set(&settings::MainSettings::sort_type, s.state.sort_type);
    settings_.set_sort_ascending(s.state.sort_ascending);
    sort_by_name->setChecked(s.checked == app::SortColumn::Name);
    sort_by_size->setChecked(s.checked == app::SortColumn::Size);
    sort_by_type->setChecked(s.checked == app::SortColumn::Type);
    browser_->resort();
}

void Tcrypt_frm::update_column_captions()
{
    SortAscending1->setText(settings_.sort_ascending() ? QStringLiteral("Sort Order [Ascending]")
                                           : QStringLiteral("Sort Order [Descending]"));
    browser_->update_column_captions();
}

void Tcrypt_frm::WriteConfiguration()
{
    if (!settings_.save_on_exit())
        return;
    // A failure is only logged: the window is going away.
    settings_.set_main(current_settings());
    for (const engine::Box &box : settings_.save_main().boxes)
        qWarning("Morvane: the settings could not be written: %s", qPrintable(box.text));
}

settings::MainSettings Tcrypt_frm::current_settings()
{
    settings::MainSettings s = settings_.main();
    // The same measures move() and resize() take at start.
    // In the icon mode the icon's place is the one the next start uses.
    const QPoint at = is_iconed && floating_icon_ ? floating_icon_->pos() : pos();
    s.pos_left = at.x();
    s.pos_top = at.y();
    s.pos_width = width();
    s.pos_height = height();
    s.wipe_loop = wipe_loop;
    s.view_type = browser_->get_view_style();
    s.dir = dir;
    s.sh = sh;
    s.sort_type = settings_.get(&settings::MainSettings::sort_type);
    s.exclude_lnk = settings_.get(&settings::MainSettings::exclude_lnk);
    s.cipher = cipher;
    s.original_hash = original_hash;
    s.showTips = showTips;
    s.app_lock = app_lock;
    s.retype_password_on_decrypt = retype;
    s.clear_many = clear_many;
    s.is_iconed = is_iconed;
    s.show_preview = Showimagepreview1->isChecked();
    s.show_selected = ShowSelectedFiles1->isChecked();
    s.show_tb1 = Showtoolbar1->isChecked();
    const QFont f = browser_->list_font();
    s.s_fnt = f.family();
    s.s_fnt_sz = f.pointSize() > 0 ? f.pointSize() : 8;
    s.s_fnt_st = app::font_style_code(f);
    s.stv_red = stv_red;
    s.stv_green = stv_green;
    s.stv_blue = stv_blue;
    const QColor fc = browser_->font_colour();
    s.shlv_font_r = fc.red();
    s.shlv_font_g = fc.green();
    s.shlv_font_b = fc.blue();
    return s;
}

// ---- Closing ------------------------------------------------------------

void Tcrypt_frm::closeEvent(QCloseEvent *event)
{
    if (closing_) {
        event->accept();
        return;
    }
    if (!FormClose()) {
        event->ignore();
        return;
    }
    closing_ = true;
    event->accept();
    // Closing the main window ends the program, whatever else is shown.
    QCoreApplication::quit();
}

bool Tcrypt_frm::FormClose()
{
    const int listed = windows_.threads ? windows_.threads->count() : 0;
    if (live_workers_ > 0 || listed > 0) {
        if (windows_.threads)
            windows_.threads->show();
        if (!platform::prompter().confirm(QStringLiteral(
                "You have still threads in operation.\rExiting the application now could cause serious integrity problems to the files being processed.\rAre you sure you want to exit")))
            return false;
    }
    hide();
    if (floating_icon_)
        floating_icon_->hide();
    if (windows_.bubble)
        windows_.bubble->close();
    stop_requested = true;
    stop_thumbs = true;
    if (windows_.selected) {
        windows_.selected->set_Work_isin_progress(false);
        windows_.selected->clear_lb1();
    }
    processMsgs();
    if (windows_.log)
        windows_.log->close();
    // Workers still running keep their temporary files until they end; the
    // sweep below must not wipe a file under a worker.
    wait_for_workers();
    sweep_temp_dir();
    return true;
}

void Tcrypt_frm::wait_for_workers()
{
    while (live_workers_ > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void Tcrypt_frm::worker_ended()
{
    if (live_workers_ > 0)
        --live_workers_;
}

void Tcrypt_frm::sweep_temp_dir()
{
    if (temp_dir.isEmpty())
        return;
    engine::Boxes boxes;
    wipe_dir_files(temp_dir + QStringLiteral("~@~*.*"), boxes);
    settings::show_boxes(platform::prompter(), boxes);
}

void Tcrypt_frm::FormDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    toolbar_bitmap = QPixmap();
    WriteConfiguration();
    // A command that was running when the window closed may have written a
    // viewing copy after the closing sweep; the end of the run wipes it.
    if (live_workers_ == 0)
        sweep_temp_dir();
}

// ---- Status memo and messages -------------------------------------------

void Tcrypt_frm::into_m3(const QString &Text)
{
    const qsizetype current = m3->document()->characterCount() - 1;
    if (!app::status_memo_fits(current, Text.size(), memo_capacity_)) {
        m3->clear();
        return;
    }
    m3->appendPlainText(Text);
}

void Tcrypt_frm::m3DblClick()
{
    const QString text = m3->toPlainText();
    if (app::status_memo_is_huge(text.size()) &&
        !platform::prompter().confirm(QStringLiteral(
            "The length of the output is huge.\rThis can be very-very time consuming.\rDo you want to continue?")))
        return;
    stop_requested = false;
    if (windows_.progress) {
        windows_.progress->lbl_heading->setText(QStringLiteral("Making log."));
        windows_.progress->m1->setPlainText(QStringLiteral("Please wait."));
        windows_.progress->start(false);
        windows_.progress->show();
        windows_.progress->pb1->setRange(0, int(qMin<qsizetype>(text.size(), INT_MAX)));
    }
    processMsgs();
    if (windows_.log) {
        windows_.log->clear_memo();
        windows_.log->set_heading(QStringLiteral("List of operations performed"));
    }
    const auto rows = app::status_memo_rows(
        text, [this] { return stop_requested; },
        [this](qsizetype walked) {
            if (walked % 64 != 0)
                return;
            if (windows_.progress)
                windows_.progress->pb1->setValue(int(qMin<qsizetype>(walked, INT_MAX)));
            processMsgs();
        });
    if (windows_.log) {
        for (const auto &row : rows)
            windows_.log->into_memo(row.text, row.status);
        windows_.log->close();
    }
    if (windows_.progress)
        windows_.progress->close();
    show_modally(windows_.log);
}

void Tcrypt_frm::register_messages()
{
    platform::MessageHandlers h;
    h.on_message = [this](unsigned msg, quintptr, qintptr) { return on_message(msg); };
    h.on_copydata = [this](quintptr, const platform::CopyData &data) { WMCopyData(data.text()); };
    handle_ = platform::register_window(this, h);
    platform::set_window_class(handle_, QStringLiteral("TCrypt_frm"));
}

qintptr Tcrypt_frm::on_message(unsigned msg)
{
    switch (msg) {
    case platform::WM_ENCRYPTION_DONE:
        WMEncryptionDone();
        break;
    case platform::WM_ENCRYPTION_FAILED:
        WMEncryptionFailed();
        break;
    case platform::WM_ENCRYPT_THREAD_FAILED:
        WMEncryptThreadFailed();
        break;
    case platform::WM_DECRYPTION_DONE:
        WMDecryptionDone();
        break;
    case platform::WM_DECRYPTION_FAILED:
        WMBusyOff();
        break;
    case platform::WM_DECRYPT_THREAD_FAILED:
        WMDecryptThreadFailed();
        break;
    case platform::WM_STOP_REQUESTED:
        WMStopRequested();
        break;
    case platform::WM_STOP_ALL:
        WMStopAll();
        break;
    case platform::WM_STOP_THUMBNAILS:
        WMStopThumbnails();
        break;
    case platform::WM_PAUSE_THUMBNAILS:
        links::thumbs_paused = true;
        break;
    case platform::WM_RESUME_THUMBNAILS:
        links::thumbs_paused = false;
        break;
    default:
        app::handle_compress_message(windows_.compressing, msg);
        break;
    }
    return 0;
}

void Tcrypt_frm::WMEncryptionDone()
{
    worker_ended();
    wait_onoff(false, 5);
    // The list follows the worker's own files (watch_worker_files), not a
    // new reading of the folder.
    processMsgs();
}

void Tcrypt_frm::watch_worker_files(engine::FileWorker *worker)
{
    QPointer<app::ListUpdates> updates(list_updates_);
    worker->set_on_files_changed([updates](const QStringList &paths) {
        if (updates)
            updates->files_changed(paths);
    });
}

QPointer<Twait_frm> Tcrypt_frm::wait_window_for_worker(bool waited_for,
                                                       std::shared_ptr<settings::WaitLatch> &latch)
{
    if (!waited_for || worker_batches_ == 0) {
        QPointer<Twait_frm> wait = new Twait_frm(this, windows_.log);
        latch = wait->latch();
        return wait;
    }
    if (!batch_wait_) {
        batch_wait_ = new Twait_frm(this, windows_.log);
        batch_wait_->set_kept_open(true);
    }
    latch = batch_wait_->next_worker();
    return batch_wait_;
}

void Tcrypt_frm::begin_worker_batch()
{
    ++worker_batches_;
}

void Tcrypt_frm::end_worker_batch()
{
    if (worker_batches_ > 0 && --worker_batches_ > 0)
        return;
    if (batch_wait_) {
        if (batch_wait_->isVisible())
            batch_wait_->set_kept_open(false);
        else
            batch_wait_->deleteLater();
    }
    batch_wait_ = nullptr;
    list_updates_->flush();
}

void Tcrypt_frm::WMDecryptionDone()
{
    WMEncryptionDone();
}

void Tcrypt_frm::WMEncryptionFailed()
{
    stop_requested = true;
    wait_onoff(false, 5);
    platform::prompter().error(QStringLiteral("An error occured while encypting.\rEcryption will now stop."));
}

void Tcrypt_frm::WMEncryptThreadFailed()
{
    platform::prompter().warning(QStringLiteral("Could not create the Encryption thread."));
}

void Tcrypt_frm::WMBusyOff()
{
    wait_onoff(false, 5);
}

void Tcrypt_frm::WMDecryptThreadFailed()
{
    platform::prompter().warning(QStringLiteral("Could not create the decryption thread."));
}

void Tcrypt_frm::WMStopRequested()
{
    stop_requested = true;
    wait_onoff(false, 5);
}

void Tcrypt_frm::WMStopAll()
{
    stop_requested = true;
    wait_onoff(false, 5);
    if (windows_.selected) {
        windows_.selected->set_Work_isin_progress(false);
        browser_->shelly_onoff(true);
        windows_.selected->clear_lb1();
    } else {
        browser_->shelly_onoff(true);
    }
    browser_->deselect_all();
}

void Tcrypt_frm::WMStopThumbnails()
{
    stop_folder_run();
    platform::prompter().show_message(QStringLiteral("Message to stop thumbing was received."));
}

void Tcrypt_frm::WMCopyData(const QByteArray &text)
{
    const auto row = app::result_line_row(QString::fromUtf8(text));
    if (row && windows_.log)
        windows_.log->into_memo(row->text, row->status);
}

// ---- Options ------------------------------------------------------------
// The options live in settings_ (the program's settings); the options
// window edits them there.

bool Tcrypt_frm::option_all_encryption_at_once() const
{
    return settings_.get(&settings::Options::all_threads_enc);
}

void Tcrypt_frm::set_option_all_encryption_at_once(bool on)
{
    settings_.set(&settings::Options::all_threads_enc, on);
    if (windows_.options)
        windows_.options->show_settings();
}

bool Tcrypt_frm::option_read_only_ask() const
{
    return settings_.get(&settings::Options::read_only_ask);
}

bool Tcrypt_frm::option_random_names() const
{
    return settings_.get(&settings::Options::random_names);
}

bool Tcrypt_frm::option_auto_load_images() const
{
    return settings_.get(&settings::Options::auto_load_images);
}

bool Tcrypt_frm::option_delete_after_encryption() const
{
    return settings_.get(&settings::Options::del_after_enc);
}

void Tcrypt_frm::set_serious_look(bool serious)
{
    serious_look = serious;
    tb1->update();
}

void Tcrypt_frm::show_thumb_size_dialog()
{
    links::picture_link().show_thumb_size_dialog();
}

void Tcrypt_frm::thumb_the_dir(const QString &Dir)
{
    if (pictures_)
        pictures_->run([&Dir](app::ThumbnailCommands &c) { c.thumb_the_dir(Dir); });
}

void Tcrypt_frm::stop_folder_run()
{
    stop_thumbs = true;
    lb2->clear();
    if (pictures_) {
        pictures_->runs().queue.clear();
        pictures_->pictures().stop_thumbnail_files();
    }
}

void Tcrypt_frm::put_in_panels_images()
{
    if (pictures_)
        pictures_->run([](app::ThumbnailCommands &c) { c.put_in_panels_images(); });
}

void Tcrypt_frm::show_selected_images_file_in_panel_frm()
{
    if (pictures_)
        pictures_->run([](app::ThumbnailCommands &c) { c.show_selected_images(); });
}

QFont Tcrypt_frm::browser_font() const
{
    return browser_->list_font();
}

void Tcrypt_frm::set_browser_font(const QFont &font)
{
    browser_->set_list_font(font);
}

void Tcrypt_frm::options_closed()
{
    const settings::MainSettings s = settings_.main();
    showTips = s.showTips;
    wipe_loop = qBound(1, s.wipe_loop, 4);
    engine::set_wipe_passes(wipe_loop);
    clear_many = s.clear_many;
    retype = s.retype_password_on_decrypt;
    browser_->set_tree_change_delay(settings_.get(&settings::Options::auto_load_images) ? 800 : 0);
    serious_look = !settings_.get(&settings::Options::nice_look);
    app_lock = s.app_lock;
    links::picture_link().set_slide_show_delay(viewers::option_slide_delay());
    links::picture_link().refresh_looks();
    tb1->update();
    update();
}

void Tcrypt_frm::tbn_show_optionsClick()
{
    browser_->deselect_all();
    if (!windows_.options)
        return;
    if (windows_.bubble)
        windows_.bubble->close();
    // The window's own values go to the settings the options window edits.
    settings_.set_main(current_settings());
    windows_.options->show_settings();
    windows_.options->exec();
    // The rest was taken at the options window's close.
    const settings::MainSettings s = settings_.main();
    original_hash = s.original_hash;
    if (s.cipher >= 1 && s.cipher <= 6)
        cipher = s.cipher;
    browser_->sh_lv_refresh();
    if (s.sh != sh) {
        sh = s.sh;
        browser_->shelly_show_hidden(sh);
    }
    stv_red = s.stv_red;
    stv_green = s.stv_green;
    stv_blue = s.stv_blue;
    browser_->set_color(QColor(stv_red, stv_green, stv_blue));
}

// ---- Selection and the command line -------------------------------------

int Tcrypt_frm::get_all_files_of_dir_and_put_in_lb1(const QString &Dir, bool ClearFirst)
{
    QString folder = Dir;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QStringList files;
    QString aborted;
    list_files_of_dir(folder + QStringLiteral("*.*"), true, files, sh,
                      settings_.get(&settings::MainSettings::exclude_lnk) ? QStringLiteral(".lnk") : QString(), &aborted);
    if (!aborted.isEmpty())
        platform::prompter().show_message(aborted);
    if (windows_.selected) {
        if (ClearFirst)
            windows_.selected->clear_lb1();
        for (const QString &f : files)
            if (!windows_.selected->put_into_lb1(f))
                break;
    }
    return int(files.size());
}

bool Tcrypt_frm::treat_command_line()
{
    const app::StartRequest r = command_line_.request();
    using Run = app::StartRequest::Run;
    switch (r.kind) {
    case app::StartRequest::Kind::Nothing:
        break;
    case app::StartRequest::Kind::Several:
        for (const auto &item : r.items) {
            if (item.folder)
                get_all_files_of_dir_and_put_in_lb1(item.path, false);
            else if (windows_.selected)
                windows_.selected->put_into_lb1(item.path);
        }
        if (r.show_window) {
            show();
            browser_->show_file_info_panel();
            browser_->dock_list();
            if (windows_.selected)
                windows_.selected->show();
            dir = r.folder;
            browser_->goto_path(dir);
        }
        if ((r.run == Run::Encrypt || r.run == Run::Decrypt) && windows_.selected)
            command_line_files_ = windows_.selected->countLb1();
        if (r.run == Run::Encrypt)
            tbn_encrypt_selectedClick();
        else if (r.run == Run::Decrypt)
            tbn_decrClick();
        break;
    case app::StartRequest::Kind::SingleFile:
        try {
            treat_single_file(r);
        } catch (...) {
            platform::prompter().error(QStringLiteral("Error reading the input parameter: [") + r.file +
                                       QStringLiteral("]\r\rThe Morvane application will now exit."));
            request_terminate();
            return false;
        }
        break;
    }
    return true;
}

bool Tcrypt_frm::command_line_files_done() const
{
    if (command_line_files_ == 0)
        return true;
    if (!windows_.log)
        return false;
    const settings::LogRows &rows = windows_.log->rows();
    int done = 0;
    for (int i = 0; i < rows.count(); ++i) {
        const QString &status = rows.row(i).status;
        if (status.compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0)
            ++done;
        else if (!status.isEmpty())
            return false;
    }
    return done >= command_line_files_;
}

void Tcrypt_frm::treat_single_file(const app::StartRequest &r)
{
    using Run = app::StartRequest::Run;
    {
        dir = r.folder;
        browser_->goto_path(dir);
        show();
        if (windows_.selected)
            windows_.selected->put_into_lb1(r.file);
        switch (r.run) {
        case Run::OldFormatNotice:
            platform::prompter().information(
                QStringLiteral("This type of file must be decrypted using compatibility mode decryption."));
            break;
        case Run::Decrypt:
            command_line_files_ = 1;
            tbn_decrClick();
            break;
        case Run::OpenArchive:
            decompress_btnClick();
            break;
        case Run::Encrypt:
            command_line_files_ = 1;
            tbn_encrypt_selectedClick();
            break;
        case Run::None:
            break;
        }
    }
}

// ---- The encrypt command ------------------------------------------------

void Tcrypt_frm::tbn_encrypt_selectedClick()
{
    app::CommandContext ctx = command_context();
    app::EncryptCommand(ctx).run();
}

// ---- Commands -----------------------------------------------------------

app::CommandOptions Tcrypt_frm::command_options() const
{
    app::CommandOptions o;
    o.all_at_once_encrypt = option_all_encryption_at_once();
    o.all_at_once_decrypt = option_all_decryption_at_once();
    o.read_only_ask = option_read_only_ask();
    o.random_names = option_random_names();
    o.auto_load_images = option_auto_load_images();
    o.delete_after_encrypt = option_delete_after_encryption();
    o.delete_after_decrypt = option_delete_after_decryption();
    o.decrypt_no_extension = option_decrypt_no_extension();
    o.return_focus_after_viewer = option_return_focus_after_viewer();
    o.retype = retype;
    o.cipher = cipher;
    o.integrity_record = original_hash;
    o.wipe_passes = wipe_loop;
    return o;
}

app::CommandContext Tcrypt_frm::command_context()
{
    app::MainCommandParts &p = *command_parts_;
    return app::CommandContext{p.selection,
                               command_options(),
                               platform::prompter(),
                               p.status,
                               p.workers,
                               *browser_,
                               p.window,
                               app::real_file_ops(),
                               p.progress,
                               links::viewer_link(),
                               temp_dir,
                               dir,
                               app_dir,
                               web_viewer_available};
}
