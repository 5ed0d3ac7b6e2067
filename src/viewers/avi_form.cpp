/*
 * Runs a media player window around a MediaBackend: a tool panel, popup menu, position bar and
 * half-second timer send it commands and show its state. loadOne and load_memory first take charge
 * of the source, as a viewing copy or as bytes in memory_, then share load, which opens the
 * backend and lays the window out for sound or for a picture. The build steps run before anything
 * else in the constructor, because the backend's display, the settings and the host's look are all
 * applied to finished widgets. state_ carries sizes, shape, volume and loop between loads and into
 * the stored settings. On closing, the timer stops first, then the backend is stopped and
 * released, and only then are the copy and the bytes wiped.
 */
#include "viewers/avi_form.h"
#include "settings/program_settings.h"

#include "platform/process.h"
#include "platform/prompter.h"
#include "looks/key_preview.h"
#include "settings/my_registry.h"
#include "settings/show_boxes.h"
#include "settings/options.h"
#include "utilities/some_utility_functions.h"
#include "viewers/id3_set_form.h"
#include "viewers/media_arithmetic.h"
#include "viewers/memory_bytes.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QStackedLayout>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace viewers {

// Reports a left press as an x in the bar's own coordinates. The receivers divide it against the
// bar's width, so the signal carries no percentage and knows nothing of the range.
void ClickBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked_at(int(event->position().x()));
    QProgressBar::mousePressEvent(event);
}

}  // namespace viewers

namespace {

using viewers::MediaMode;

// The sound animation: a clock whose hand goes round in 14 steps.
const std::array<QPixmap, viewers::kEffectFrames> &effect_pictures()
{
    // Drawn on the first call and kept for the rest of the run. QPixmap needs a running
    // QGuiApplication, so nothing may call this during static initialisation.
    static const std::array<QPixmap, viewers::kEffectFrames> pictures = [] {
        std::array<QPixmap, viewers::kEffectFrames> p;
        for (int i = 0; i < viewers::kEffectFrames; ++i) {
            QPixmap pm(32, 32);
            pm.fill(Qt::transparent);
            QPainter g(&pm);
            g.setRenderHint(QPainter::Antialiasing);
            g.setPen(QPen(QColor(0, 0, 128), 2));
            g.setBrush(QColor(255, 240, 200));
            g.drawEllipse(QRectF(2, 2, 28, 28));
            g.translate(16, 16);
            // The origin was moved to the centre of the face, so the turn goes round (16, 16). The
            // hand is drawn pointing up: frame 0 shows it upright, and frame 7 is turned by 360 *
            // 7 / 14 = 180 degrees and points down.
            g.rotate(360.0 * i / viewers::kEffectFrames);
            g.setPen(QPen(QColor(200, 60, 0), 3, Qt::SolidLine, Qt::RoundCap));
            g.drawLine(QPointF(0, 0), QPointF(0, -11));
            g.end();
            p[i] = pm;
        }
        return p;
    }();
    return pictures;
}

// Programs that show the system's sound settings, tried in order.
const QList<QStringList> &sound_settings_programs()
{
    // In each entry the first text is the executable and the rest are its arguments;
    // sound_propetries_btnClick splits them with first() and mid(1). An entry must therefore never
    // be empty.
    static const QList<QStringList> programs = {
        {QStringLiteral("pavucontrol")},
        {QStringLiteral("pavucontrol-qt")},
        {QStringLiteral("gnome-control-center"), QStringLiteral("sound")},
        {QStringLiteral("systemsettings"), QStringLiteral("kcm_pulseaudio")},
    };
    return programs;
}

QToolButton *tool_button(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFixedSize(24, 22);
    return b;
}

QAction *menu_item(QMenu *menu, const char *name, const QString &text)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(name);
    return a;
}

}  // namespace

// backend must not be null: it is used here without a test and in nearly every command. prompter
// and settings are kept for later use, so they have to outlive the window.
Tavi_frm::Tavi_frm(const settings::ProgramSettings &settings, platform::Prompter &prompter,
                   std::unique_ptr<viewers::MediaBackend> backend, QWidget *parent)
    : QWidget(parent, Qt::Window), settings_(settings), prompter_(prompter), backend_(std::move(backend))
{
    setObjectName("avi_frm");
    setWindowTitle(QStringLiteral("Media File."));
    // Closing destroys the window, so a caller must not use its pointer after close() unless it
    // tracks the object's lifetime.
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    // A backend without a display leaves the caption as the only page. The video widget lies over
    // the panel and receives the mouse itself, so it needs the same event filter; its own context
    // menu is off because the filter opens PopupMenu1 on a right press.
    if (QWidget *video = backend_->display()) {
        video->setParent(dipslay_pnl);
        auto *display = static_cast<QStackedLayout *>(dipslay_pnl->layout());
        display->addWidget(video);
        display->setCurrentWidget(video);
        video->installEventFilter(this);
        video->setContextMenuPolicy(Qt::NoContextMenu);
    }

    if (settings_.get(&settings::Options::avi_on_top))
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Gives the window a complete look without a host; a later call with the real host replaces
    // it.
    set_host(nullptr);

    settings::AviWindowSettings s = settings::AviWindowSettings::defaults();
    // A failed read goes back to the full defaults, whatever it had already put into s.
    if (!avi_window_registry(false, s, settings_.outputs()).ok())
        s = settings::AviWindowSettings::defaults();
    move(s.pos_left, s.pos_top);
    state_.take_settings(s);
    original_size_btn->setChecked(state_.OriginalSize);
    if (state_.OriginalSize)
        set_maximize_icon(false);
    // Starts with the video size; load changes to the music size when a sound file is opened.
    resize(state_.pos_width_video, state_.pos_height_video);

    platform::MessageHandlers handlers;
    // Lets other parts close the player by message. Every other message is ignored and answered
    // with 0.
    handlers.on_message = [this](unsigned msg, quintptr, qintptr) -> qintptr {
        if (msg == platform::WM_CLOSE_PLAYER)
            close();
        return 0;
    };
    handle_ = platform::register_window(this, std::move(handlers));
}

// A null host is allowed and means the serious grey look. It may be called again at any time,
// since it only replaces the host, the memo and the panel's style.
void Tavi_frm::set_host(viewers::ViewerHost *host)
{
    host_ = host;
    copy_.set_memo(viewers::host_status_memo(host_));
    const bool serious = host_ ? host_->serious_look() : true;
    tool_pnl->setStyleSheet(serious ? QStringLiteral("#tool_pnl { background: #c0c0c0; }")
                                    : QStringLiteral("#tool_pnl { background: #ffa040; }"));
}

Tavi_frm::~Tavi_frm()
{
    // closeEvent has already released the backend after a normal close; this covers a window
    // destroyed without one. The backend goes first so that the copy and the bytes are not wiped
    // while it still has them open.
    if (!released_)
        backend_->release();
    // After a normal close both calls run for the second time, so they must accept having nothing
    // left to do.
    copy_.release();
    viewers::wipe_bytes(memory_);
}

void Tavi_frm::build()
{
    build_tool_panel();
    build_display();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tool_pnl);
    // The picture and sound panels both have stretch 1, and load shows just one of them, so the
    // visible one takes all the spare height.
    layout->addWidget(dipslay_pnl, 1);
    layout->addWidget(sound_pnl, 1);
    layout->addWidget(position_pnl);
    layout->addWidget(sb1);
    build_popup_menu();
    // Comes last because the connections use the buttons, bars and menu entries made by the
    // earlier build steps.
    connect_commands();
}

void Tavi_frm::build_tool_panel()
{
    tool_pnl = new QFrame(this);
    // The style sheet in set_host selects the panel by this object name; with another name the
    // background colour would not apply.
    tool_pnl->setObjectName("tool_pnl");
    Play_btn = tool_button(tool_pnl, "Play_btn", QStringLiteral("\u25B6"), QStringLiteral("Play the media file."));
    pause_btn = tool_button(tool_pnl, "pause_btn", QStringLiteral("\u2016"), QStringLiteral("Pause."));
    pause_btn->setCheckable(true);
    stop_btn = tool_button(tool_pnl, "stop_btn", QStringLiteral("\u25A0"), QStringLiteral("Stop."));
    tb_step_back = tool_button(tool_pnl, "tb_step_back", QStringLiteral("\u25C0\u25C0"), QStringLiteral("Step backward (10%)"));
    tb_step_forw = tool_button(tool_pnl, "tb_step_forw", QStringLiteral("\u25B6\u25B6"), QStringLiteral("Step forward (10%)"));
    original_size_btn = tool_button(tool_pnl, "original_size_btn", QStringLiteral("1:1"),
                                    QStringLiteral("Set this if you want movie files to be shown in the original size of the movie."));
    original_size_btn->setCheckable(true);
    sound_propetries_btn = tool_button(tool_pnl, "sound_propetries_btn", QStringLiteral("\u266B"),
                                       QStringLiteral("Show the system's sound options."));
    cb_loop = new QCheckBox(QStringLiteral("Loop"), tool_pnl);
    cb_loop->setObjectName("cb_loop");
    cb_loop->setToolTip(QStringLiteral("Check this if you want the media to play continuously"));
    sb_ixos = new viewers::ClickBar(tool_pnl);
    sb_ixos->setObjectName("sb_ixos");
    sb_ixos->setRange(0, 100);
    sb_ixos->setTextVisible(false);
    sb_ixos->setFixedSize(44, 10);
    sb_ixos->setToolTip(QStringLiteral("Click on bar to adjust the sound volume."));
    auto *tools = new QHBoxLayout(tool_pnl);
    tools->setContentsMargins(2, 1, 2, 1);
    tools->setSpacing(0);
    for (QWidget *w : std::initializer_list<QWidget *>{Play_btn, pause_btn, stop_btn, tb_step_back, tb_step_forw,
                                                       original_size_btn, sound_propetries_btn, cb_loop})
        tools->addWidget(w);
    // The stretch takes the spare width and so keeps the volume bar at the right edge.
    tools->addStretch(1);
    tools->addWidget(sb_ixos);
}

// The picture (or the sound animation), the position bar and the status bar.
void Tavi_frm::build_display()
{
    dipslay_pnl = new QFrame(this);
    dipslay_pnl->setObjectName("dipslay_pnl");
    dipslay_pnl->setFrameShape(QFrame::Panel);
    dipslay_pnl->setFrameShadow(QFrame::Sunken);
    dipslay_pnl->setStyleSheet(QStringLiteral("#dipslay_pnl { background: black; color: white; }"));
    // The caption shows while no picture covers it.
    auto *display = new QStackedLayout(dipslay_pnl);
    display->setStackingMode(QStackedLayout::StackAll);
    display->setContentsMargins(2, 2, 2, 2);
    auto *no_display = new QLabel(QStringLiteral("Unable to display (or rewind) media."), dipslay_pnl);
    no_display->setAlignment(Qt::AlignCenter);
    no_display->setWordWrap(true);
    display->addWidget(no_display);
    // The panel handles presses where no video widget lies over it, so the window can be dragged
    // and the menu opened there too.
    dipslay_pnl->installEventFilter(this);
    dipslay_pnl->setCursor(Qt::OpenHandCursor);

    // The sound animation, drawn at (4, 6) where a video would be.
    sound_pnl = new QWidget(this);
    sound_pnl->setObjectName("sound_pnl");
    effect_lbl = new QLabel(sound_pnl);
    effect_lbl->setObjectName("effect_lbl");
    effect_lbl->setGeometry(4, 6, 32, 32);
    effect_lbl->setPixmap(effect_pictures()[0]);
    sound_pnl->hide();

    position_pnl = new QFrame(this);
    position_pnl->setObjectName("position_pnl");
    pb1 = new viewers::ClickBar(position_pnl);
    pb1->setObjectName("pb1");
    pb1->setRange(0, 100);
    pb1->setTextVisible(false);
    pb1->setFixedHeight(10);
    pb1->setToolTip(QStringLiteral("Click to move to new position in file."));
    auto *position = new QHBoxLayout(position_pnl);
    position->setContentsMargins(2, 2, 2, 2);
    position->addWidget(pb1);

    sb1 = new QStatusBar(this);
    sb1->setObjectName("sb1");
    sb1->setSizeGripEnabled(false);
    sb1->setStyleSheet(QStringLiteral("QStatusBar { background: silver; } QLabel { color: navy; font-size: 7pt; }"));
    for (int i = 0; i < 3; ++i) {
        sb1_panels[i] = new QLabel(sb1);
        sb1_panels[i]->setObjectName(QStringLiteral("sb1_panel%1").arg(i));
        // Spare width is shared 3 : 1 : 1, so the first panel, which holds the file's name, gets
        // the largest part.
        sb1->addWidget(sb1_panels[i], i == 0 ? 3 : 1);
    }
}

void Tavi_frm::build_popup_menu()
{
    PopupMenu1 = new QMenu(this);
    // A QActionGroup is exclusive by default: checking one of the three shapes unchecks the
    // others. That is why the code elsewhere only ever calls setChecked(true) on them.
    shape_group_ = new QActionGroup(this);
    TinyWindow1 = menu_item(PopupMenu1, "TinyWindow1", QStringLiteral("Tiny Window"));
    NormalWindow1 = menu_item(PopupMenu1, "NormalWindow1", QStringLiteral("Normal Window"));
    Originalsize1 = menu_item(PopupMenu1, "Originalsize1", QStringLiteral("Original size"));
    for (QAction *a : {TinyWindow1, NormalWindow1, Originalsize1}) {
        a->setCheckable(true);
        shape_group_->addAction(a);
    }
    PopupMenu1->addSeparator();
    Play1 = menu_item(PopupMenu1, "Play1", QStringLiteral("Play"));
    Stop1 = menu_item(PopupMenu1, "Stop1", QStringLiteral("Stop"));
    AutoRestartloop1 = menu_item(PopupMenu1, "AutoRestartloop1", QStringLiteral("Auto Restart (loop)"));
    AutoRestartloop1->setCheckable(true);
    Mutesound1 = menu_item(PopupMenu1, "Mutesound1", QStringLiteral("Mute sound."));
    PopupMenu1->addSeparator();
    Closeplayer1 = menu_item(PopupMenu1, "Closeplayer1", QStringLiteral("Close player"));
    HideShowBorder1 = menu_item(PopupMenu1, "HideShowBorder1", QStringLiteral("Hide/show border"));
    HideShowBorder1->setVisible(false);
    // The text is chosen from the volume bar as the menu opens, so the routines that change the
    // volume need not keep it up to date.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
        Mutesound1->setText(sb_ixos->value() > 0 ? QStringLiteral("Mute Sound.") : QStringLiteral("Sound On."));
    });
}

void Tavi_frm::connect_commands()
{
    connect(Play_btn, &QToolButton::clicked, this, &Tavi_frm::Play_btnClick);
    connect(Play1, &QAction::triggered, this, &Tavi_frm::Play_btnClick);
    connect(pause_btn, &QToolButton::clicked, this, &Tavi_frm::pause_btnClick);
    connect(stop_btn, &QToolButton::clicked, this, &Tavi_frm::stop_btnClick);
    connect(Stop1, &QAction::triggered, this, &Tavi_frm::stop_btnClick);
    connect(tb_step_back, &QToolButton::clicked, this, &Tavi_frm::step_back);
    connect(tb_step_forw, &QToolButton::clicked, this, &Tavi_frm::step_forward);
    connect(original_size_btn, &QToolButton::clicked, this, &Tavi_frm::toggle_original_size);
    connect(Originalsize1, &QAction::triggered, this, &Tavi_frm::toggle_original_size);
    connect(sound_propetries_btn, &QToolButton::clicked, this, &Tavi_frm::sound_propetries_btnClick);
    connect(pb1, &viewers::ClickBar::clicked_at, this, &Tavi_frm::position_click);
    connect(sb_ixos, &viewers::ClickBar::clicked_at, this, &Tavi_frm::volume_click);
    connect(TinyWindow1, &QAction::triggered, this, &Tavi_frm::makeTiny);
    connect(NormalWindow1, &QAction::triggered, this, &Tavi_frm::make_normal);
    connect(AutoRestartloop1, &QAction::triggered, this, &Tavi_frm::toggle_loop);
    connect(Mutesound1, &QAction::triggered, this, &Tavi_frm::mute_click);
    connect(Closeplayer1, &QAction::triggered, this, &QWidget::close);
    connect(HideShowBorder1, &QAction::triggered, this, [this] { hide_show_border(!state_.border_shown); });
    // Escape hides the picture before closing, so it is gone from view even while closeEvent is
    // still busy. Returning false leaves every other key to its usual receiver.
    new settings::KeyPreview(this, [this](QKeyEvent *key) {
        if (key->key() != Qt::Key_Escape)
            return false;
        dipslay_pnl->hide();
        close();
        return true;
    });

    Timer1 = new QTimer(this);
    // At two ticks a second the 14-frame sound animation takes 7 seconds for one round. The timer
    // is not started here but at the end of a successful load.
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &Tavi_frm::Timer1Timer);
}

void Tavi_frm::set_cursor_number(int number)
{
    setCursor(looks::source_cursor(host_, number, Qt::ArrowCursor));
}

// Adds or removes the maximize button. CustomizeWindowHint makes the listed title-bar parts count
// one by one, and flags already set, such as staying on top, are kept.
void Tavi_frm::set_maximize_icon(bool shown)
{
    const bool visible = isVisible();
    Qt::WindowFlags f = windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    f.setFlag(Qt::WindowMaximizeButtonHint, shown);
    setWindowFlags(f);
    // setWindowFlags hides a visible window, so it has to be shown again; one that was still
    // hidden stays hidden.
    if (visible)
        QWidget::show();
}

void Tavi_frm::error_box_unless(bool ok, const QString &text)
{
    if (!ok)
        prompter_.error(text);
}

// True freezes the window at its present size, false lifts both limits. A fixed window clamps
// resize() to its limits, so callers unfix it, resize it, and then fix it again if the size is to
// hold.
void Tavi_frm::set_fixed(bool fixed)
{
    if (fixed) {
        setFixedSize(size());
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

bool Tavi_frm::loadOne(const QString &file, const QString &ext, bool temp)
{
    copy_.take(file, temp);
    return load(file, nullptr, ext, temp);
}

// name only stands in for a file name, for the caption, the tag window and the backend; nothing is
// read from disk under it. load gets the address of memory_, not of the caller's array, so the
// bytes handed to the backend stay held by this window.
bool Tavi_frm::load_memory(const QByteArray &bytes, const QString &name, const QString &ext)
{
    copy_.release();
    viewers::wipe_bytes(memory_);
    memory_ = bytes;
    return load(name, &memory_, ext, false);
}

// The common part of both loads: bytes is null when file is a real path. ext must come in lower
// case with its dot, because ".mp3" and ".cda" are compared exactly here. On failure it warns,
// gives up the copy and the bytes, and returns false with file_path still naming the earlier
// medium.
bool Tavi_frm::load(const QString &file, const QByteArray *bytes, const QString &ext, bool temp)
{
    if (ext == QLatin1String(".mp3") && settings_.get(&settings::Options::show_id3) && tag_form_) {
        Tid3_set_frm &tag = tag_form_->get();
        if (bytes)
            tag.load_fields_of(*bytes, file);
        else
            tag.load_fields(prompter_, file, false);
        // The tag window goes to the left of the player with a gap of 5 pixels: with the player at
        // x = 600 and a tag window 300 wide, it lands at 600 - 5 - 300 = 295.
        const QRect frame = frameGeometry();
        tag.move(frame.left() - 5 - tag.frameGeometry().width(), frame.top());
        tag.show();
    }

    state_.display_name = viewers::shown_name(file, temp);
    sb1_panels[0]->setText(state_.display_name);
    if (!(bytes ? backend_->open_memory(*bytes, file) : backend_->open(file))) {
        prompter_.warning(QStringLiteral(
            "MVN was not able to start/play this media file.\r\rCould not initialize the device to play this media file.\r"
            "Possible Reasons for this may be:\r1> The file may be corrupt.\r2> A driver for this media type was found.\r"
            "3> The file may be in use by other application."));
        copy_.release();
        viewers::wipe_bytes(memory_);
        return false;
    }
    state_.file_path = file;
    state_.is_temp = temp;
    state_.is_cd_audio = false;

    if (is_sound_file(ext)) {
        const bool volume = ext == QLatin1String(".mp3");
        // Volume can be changed for ".mp3" among the sound files; the other kinds lose both the
        // bar and the mute entry.
        sb_ixos->setVisible(volume);
        Mutesound1->setEnabled(volume);
        state_.is_cd_audio = ext == QLatin1String(".cda");
        state_.OriginalSize = false;
        original_size_btn->setChecked(false);
        dipslay_pnl->hide();
        sound_pnl->show();
        state_.sound_mode = true;
        // An earlier video may have been tiny and without a border, so the panels and the frame
        // are brought back before the music size is set.
        hide_show_border(true);
        // The size may still be fixed from an earlier sound file or from original size, and
        // resize() would then have no effect.
        set_fixed(false);
        resize(state_.pos_width_music, state_.pos_height_music);
        set_fixed(true);
        set_cursor_number(10);
        Originalsize1->setEnabled(false);
        original_size_btn->setEnabled(false);
        set_maximize_icon(false);
    } else {
        // This can still be empty for a video just opened; Timer1Timer asks again until the
        // backend knows the size.
        state_.native_size = backend_->native_size();
        original_size_btn->setEnabled(true);
        Originalsize1->setEnabled(true);
        if (state_.isTiny) {
            resize(state_.pos_width_video, state_.pos_height_video);
            makeTiny();
        } else if (state_.OriginalSize) {
            state_.OriginalSize = false;
            resize_to_Original_size();
            state_.OriginalSize = true;
            set_fixed(true);
            Originalsize1->setChecked(true);
            // Reason: the new frame and size reach the window system before
            // the player goes on with the window's geometry.
            QCoreApplication::processEvents();
        } else {
            resize(state_.pos_width_video, state_.pos_height_video);
            NormalWindow1->setChecked(true);
        }
        set_cursor_number(5);
        dipslay_pnl->show();
        sound_pnl->hide();
        state_.sound_mode = false;
    }

    Timer1->start();
    Resize_me();
    // Both step buttons move by this amount, so it is worked out anew for each medium's length.
    state_.step_size = viewers::step_size(backend_->length());
    // Carries the level last chosen on the volume bar over to the new medium, even when the
    // previous one was muted.
    set_volume_percent(state_.volumeset);
    return true;
}

void Tavi_frm::set_volume_percent(int percent)
{
    sb_ixos->setValue(percent);
    // The backend's scale is ten times the percentage and ends at 1000: 45 becomes 450, and
    // anything above 100 is held at 1000. volumeset is left alone here, so muting does not
    // overwrite the chosen level.
    backend_->set_volume(qMin(percent * 10, 1000));
}

// Starts from the beginning; if the rewind fails, play() is not tried and the error box appears.
// Play_btnClick differs in going on from the present position.
void Tavi_frm::play_it()
{
    const bool ok = backend_->set_position(0) && backend_->play();
    set_cursor_number(10);
    error_box_unless(ok, QStringLiteral("Could not play the media file."));
}

void Tavi_frm::Play_btnClick()
{
    const bool ok = backend_->play();
    // The pause button is released only when the backend confirms that it is playing, not merely
    // because play() succeeded.
    if (ok && backend_->mode() == MediaMode::Playing)
        pause_btn->setChecked(false);
    set_cursor_number(10);
    error_box_unless(ok, QStringLiteral("Could not play the media file."));
}

void Tavi_frm::stop_now()
{
    // The rewind is tried only after a successful stop; a failure of either gives the same error
    // text.
    const bool ok = backend_->stop() && backend_->set_position(0);
    set_cursor_number(11);
    error_box_unless(ok, QStringLiteral("Could not stop the media file."));
}

void Tavi_frm::stop_btnClick()
{
    stop_now();
}

void Tavi_frm::pause_btnClick()
{
    const bool ok = backend_->pause();
    error_box_unless(ok, QStringLiteral("Could not pause the media file."));
    // The click has already flipped the checkable button, so its state is set again from the
    // backend. If pausing fails while the media plays, the button springs back up.
    pause_btn->setChecked(backend_->mode() == MediaMode::Paused);
}

void Tavi_frm::step_back()
{
    // Sent only while playing, so media that is stopped or already paused gets no pause command.
    if (backend_->mode() == MediaMode::Playing)
        backend_->pause();
    backend_->set_position(viewers::step_back(backend_->position(), state_.step_size));
}

void Tavi_frm::step_forward()
{
    backend_->set_position(viewers::step_forward(backend_->position(), state_.step_size, backend_->length()));
}

void Tavi_frm::position_click(int x)
{
    const qint64 to = viewers::seek_position(x, pb1->width(), backend_->length());
    // A negative result means the click gives no usable position; nothing is moved or started.
    if (to < 0)
        return;
    backend_->set_position(to);
    // Playing follows the seek, so a click on the bar also starts media that was stopped or
    // paused.
    Play_btnClick();
}

void Tavi_frm::volume_click(int x)
{
    const int p = viewers::volume_percent(x, sb_ixos->width());
    set_volume_percent(p);
    // Remembered for the next load; this is the only place in these methods where the user's
    // choice of level is stored.
    state_.volumeset = p;
    sb_ixos->setToolTip(QStringLiteral("Sound level:%1%").arg(p));
}

void Tavi_frm::mute_click()
{
    // Decides by the bar alone and returns at a set level: from 70 the first click gives 0 and the
    // next gives 50. The remembered level stays 70 and applies again at the next load.
    set_volume_percent(sb_ixos->value() == 0 ? 50 : 0);
}

void Tavi_frm::toggle_loop()
{
    state_.loop_flag = !state_.loop_flag;
    AutoRestartloop1->setChecked(state_.loop_flag);
    cb_loop->setChecked(state_.loop_flag);
}

void Tavi_frm::Timer1Timer()
{
    const qint64 position = backend_->position();
    const qint64 length = backend_->length();
    const int percent = viewers::position_percent(position, length);
    // QProgressBar ignores a value outside its range, so the percentage is bounded for the bar; a
    // result of 104 would show as 100 there, while the label shows it as it is.
    pb1->setValue(qBound(0, percent, 100));
    sb1_panels[1]->setText(QString::number(percent) + QLatin1Char('%'));
    // The hand moves only while sound is playing, so it stands still during a pause or after a
    // stop.
    if (state_.sound_mode && backend_->mode() == MediaMode::Playing) {
        state_.effect_frame = viewers::next_effect_frame(state_.effect_frame);
        effect_lbl->setPixmap(effect_pictures()[state_.effect_frame]);
    }
    // A video tells its own size only once its first picture is decoded.
    if (!state_.sound_mode && state_.native_size.isEmpty()) {
        state_.native_size = backend_->native_size();
        // Original size was wanted, but the size was unknown when the file was opened, so the
        // resizing is made up for here. Once native_size is filled this block is not entered again
        // for the same medium.
        if (state_.OriginalSize && !state_.native_size.isEmpty()) {
            state_.OriginalSize = false;
            resize_to_Original_size();
            state_.OriginalSize = true;
            set_fixed(true);
        }
    }
    if (viewers::reached_end(position, length, state_.is_cd_audio)) {
        // Stopping and rewinding come before the loop test, so a repeat begins at the start and
        // the next tick does not meet the same end again. The check box is read at this moment, so
        // a change made during playback still counts.
        backend_->stop();
        backend_->set_position(0);
        if (cb_loop->isChecked())
            backend_->play();
        else
            set_cursor_number(11);
    }
}

void Tavi_frm::hide_show_border(bool show)
{
    tool_pnl->setVisible(show);
    sb1->setVisible(show);
    // Equal values mean the frame has to change: frameless while the border is wanted, or framed
    // while it is not. When the frame is already right the flag is left alone, which spares the
    // window being hidden and shown again.
    if (bool(windowFlags() & Qt::FramelessWindowHint) == show) {
        const bool shown = isVisible();
        setWindowFlag(Qt::FramelessWindowHint, !show);
        if (shown)
            QWidget::show();
    }
    state_.border_shown = show;
    Resize_me();
}

// Only asks for a repaint; the sizes of the panel and of the video in it are set by the layouts.
void Tavi_frm::Resize_me()
{
    dipslay_pnl->update();
}

// Also ends original size and its fixed dimensions, so the window can shrink to 124 by 100. isTiny
// stays set, which makes load bring the next video up tiny as well.
void Tavi_frm::makeTiny()
{
    hide_show_border(false);
    // Reason: the frame change reaches the window system before the tiny
    // window's geometry is set.
    QCoreApplication::processEvents();
    state_.OriginalSize = false;
    original_size_btn->setChecked(false);
    TinyWindow1->setChecked(true);
    state_.isTiny = true;
    set_fixed(false);
    resize(124, 100);
    sb1->hide();
    Resize_me();
}

void Tavi_frm::make_normal()
{
    hide_show_border(true);
    state_.OriginalSize = false;
    state_.isTiny = false;
    original_size_btn->setChecked(false);
    NormalWindow1->setChecked(true);
    set_fixed(false);
    // A set size, not the stored video size, so this entry gives the same window whatever its
    // shape was before.
    resize(290, 265);
    Resize_me();
}

void Tavi_frm::toggle_original_size()
{
    state_.OriginalSize = !state_.OriginalSize;
    original_size_btn->setChecked(state_.OriginalSize);
    Originalsize1->setChecked(true);
    if (state_.OriginalSize) {
        state_.OriginalSize = false;
        resize_to_Original_size();
        state_.OriginalSize = true;
        set_fixed(true);
        state_.isTiny = false;
    } else {
        // Switching off only lets the window be resized again; it keeps the dimensions it has.
        set_fixed(false);
    }
}

// Needs the border shown, because the heights of the tool panel, position bar and status bar are
// added to the picture's. The heights come from size hints, so they hold even before the layout
// has placed the panels.
void Tavi_frm::resize_to_Original_size()
{
    hide_show_border(true);
    if (state_.native_size.isEmpty())
        state_.native_size = backend_->native_size();
    // Leaves the window's size and limits as they are while the picture's size is unknown; the
    // timer calls again when it is.
    if (state_.native_size.isEmpty())
        return;
    set_fixed(false);
    // The panel's frame and margin lie around the picture.
    const int edge = 2 * (dipslay_pnl->frameWidth() + 2);
    resize(viewers::original_window_size(state_.native_size + QSize(edge, edge), tool_pnl->sizeHint().height(),
                                         position_pnl->sizeHint().height(), sb1->sizeHint().height()));
}

void Tavi_frm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!state_.sound_mode)
        Resize_me();
}

// Lets the picture act as a handle for the whole window: a left drag moves it, a right press opens
// the menu. Returning true keeps the event from the watched widget; events not used here go on to
// the base class.
bool Tavi_frm::eventFilter(QObject *watched, QEvent *event)
{
    const bool on_video = watched == dipslay_pnl || watched == backend_->display();
    if (!on_video)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *m = static_cast<QMouseEvent *>(event);
        if (m->button() == Qt::RightButton) {
            PopupMenu1->popup(m->globalPosition().toPoint());
            return true;
        }
        if (m->button() == Qt::LeftButton) {
            dragging_ = true;
            dipslay_pnl->setCursor(looks::source_cursor(host_, 12, Qt::ClosedHandCursor));
            return true;
        }
        break;
    }
    case QEvent::MouseMove:
        if (dragging_) {
            const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            // The window is placed so that the pointer lies 50 right of and 60 below its corner: a
            // pointer at (400, 300) puts it at (350, 240). Screen coordinates are needed, since
            // positions within the widget shift as the window moves.
            move(at.x() - 50, at.y() - 60);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        // Releasing whichever button ends the drag, as only the flag is tested.
        if (dragging_) {
            dragging_ = false;
            dipslay_pnl->setCursor(Qt::OpenHandCursor);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Tries the programs in turn and stops at the first that starts. One that is not installed, or is
// found but fails to start, leads on to the next; the error appears only when the list is used up.
void Tavi_frm::sound_propetries_btnClick()
{
    for (const QStringList &program : sound_settings_programs()) {
        if (QStandardPaths::findExecutable(program.first()).isEmpty())
            continue;
        if (platform::start_program(program.first(), program.mid(1)))
            return;
    }
    prompter_.error(QStringLiteral("Could not start the sound options of the system."));
}

void Tavi_frm::closeEvent(QCloseEvent *event)
{
    hide();
    // Stopped before the backend is released, so no tick can ask a released backend for its
    // position.
    Timer1->stop();
    if (!released_) {
        // Set before the message below can appear, so a second close event arriving meanwhile does
        // not stop or release the backend again.
        released_ = true;
        if (!backend_->stop())
            prompter_.information(QStringLiteral("Could not stop the media player."));
        backend_->release();
    }

    // The place and size are taken at closing, so the next player window opens with them.
    settings::AviWindowSettings s = state_.settings_at(pos(), size());
    // On a failure the player's place and shape are not kept this time.
    settings::log_unwritten_settings(avi_window_registry(true, s, settings_.outputs()));

    // The title change and the event processing are skipped when there is nothing to wipe. Without
    // a main window the wiping still runs, just without a notice.
    if (copy_.owned() || !memory_.isEmpty()) {
        QWidget *main = host_ ? host_->main_window() : nullptr;
        const QString caption = main ? main->windowTitle() : QString();
        if (main)
            main->setWindowTitle(caption + QStringLiteral(" Cleaning up.."));
        // Reason: the title shows before the viewing copy is wiped, which
        // blocks this thread.
        QCoreApplication::processEvents();
        copy_.release();
        viewers::wipe_bytes(memory_);
        // Puts back the title as it was read before the notice was added, so the suffix does not
        // pile up over several closings.
        if (main)
            main->setWindowTitle(caption);
    }
    QWidget::closeEvent(event);
}
