/*
 * The picture viewer window. A plain file is read, or an encrypted one decrypted through the host,
 * then decoded into picture_ and shown by a label that scales it inside a scrollable canvas. The
 * view mode and zoom_ decide the label's size, and postion_image then sizes the canvas, centres
 * the label and updates the status texts. The Next and Previous commands, the wheel and the slide
 * show ask the thumbnails window for the file beside current_index_ and go through load_file
 * again. The build functions must run before connect_commands, which uses the actions they make.
 */
#include "viewers/pic_form.h"

#include "cipher/secure_zero.h"
#include "links/picture_link.h"
#include "platform/prompter.h"
#include "looks/toolbar_background.h"
#include "dialogs/window_helpers.h"
#include "utilities/some_utility_functions.h"
#include "viewers/picture_file.h"
#include "viewers/viewer_options.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using viewers::PictureKind;
using viewers::ViewMode;

namespace {

QString name_part(const QString &path)
{
    return QFileInfo(path).fileName();
}

// Clears decrypted bytes this side holds alone.
void drop_bytes(QByteArray &bytes)
{
    // data() on a shared array would first make a private copy, and the zeroing would then hit
    // that copy and leave the original bytes as they were. A shared array is therefore just let
    // go.
    if (bytes.isDetached())
        cipher::secure_zero(bytes.data(), std::size_t(bytes.size()));
    bytes.clear();
}

}  // namespace

Tpic_frm::Tpic_frm(const settings::ProgramSettings &settings, links::PictureHost &host, QWidget *parent)
    : QWidget(parent, Qt::Window), settings_(settings), host_(host)
{
    setObjectName(QStringLiteral("pic_frm"));
    setWindowTitle(QStringLiteral("Image."));
    setMinimumSize(240, 240);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    build_toolbar();
    layout->addWidget(tb1);
    layout->addLayout(build_picture_area(), 1);
    build_status_row();
    layout->addWidget(Panel2);
    build_popup_menu();
    connect_commands();

    resize(620, 480);
    // Centred on the primary screen, after resize because it uses the new size: on 1920 x 1080 the
    // corner lands at 960 - 310 = 650 and 540 - 240 = 300.
    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->geometry().width() / 2 - width() / 2, screen->geometry().height() / 2 - height() / 2);
    // Touches toolbar actions and menu items alike, so it has to come after both are built.
    apply_mode_checks();
}

void Tpic_frm::build_toolbar()
{
    tb1 = new QToolBar(this);
    tb1->setObjectName(QStringLiteral("tb1"));
    tb1->setIconSize(QSize(16, 16));
    // Without this the window colour set in the palette below would not be painted.
    tb1->setAutoFillBackground(true);
    QPalette tb_palette = tb1->palette();
    tb_palette.setColor(QPalette::Window, QColor(221, 227, 226));
    tb1->setPalette(tb_palette);
    // The main toolbar's caption font, so that captions fit its height.
    tb1->setFont(QFont(QStringLiteral("Tahoma"), 8));
    settings::paper_toolbar(tb1, [this] { return host_.serious_look(); });
    auto add = [this](const char *name, int image, const QString &caption, const QString &hint, int tag) {
        return settings::add_toolbar_button(tb1, name, image, caption, hint, tag);
    };
    prev_btn = add("prev_btn", 50, QStringLiteral("  &Prev  "), QStringLiteral("See previous image. (PgUp)"), 60);
    next_btn = add("next_btn", 51, QStringLiteral("  &Next  "), QStringLiteral("See next image. (PgDn)"), 60);
    tb_full_sz =
        add("tb_full_sz", 52, QStringLiteral("    Ful&l    "), QStringLiteral("View the image in full size."), 61);
    tb_fit_image = add("tb_fit_image", 53, QStringLiteral("    F&it    "),
                       QStringLiteral("Make the image fit in the current window."), 61);
    tb_zoom_in = add("tb_zoom_in", 54, QStringLiteral("&Zoom+"), QString(), 62);
    tb_zoom_out = add("tb_zoom_out", 55, QStringLiteral("Z&oom-"), QString(), 62);
    tb_enhance = add("tb_enhance", 56, QStringLiteral("&Enhance"),
                     QStringLiteral("Show the options panel. (Image manipulation)"), 63);
    slide_show_btn = add("slide_show_btn", 57, QStringLiteral("Slide &Show"), QString(), 33);
    full_scr_btn = add("full_scr_btn", 58, QStringLiteral("F&ull Screen"),
                       QStringLiteral("View this image in full screen mode."), 34);
    settings::show_toolbar_captions(tb1, true);
    // Qt flips a checkable action before it sends triggered, so the handlers set the check again
    // from the real state instead of relying on the click.
    for (QAction *a : {tb_full_sz, tb_fit_image, tb_enhance, slide_show_btn})
        a->setCheckable(true);
}

// Nests the label im in canvas and canvas in the scroll area panel1, with the Enhance panel to the
// right. The returned layout has no parent until the constructor adds it to the window's layout.
QHBoxLayout *Tpic_frm::build_picture_area()
{
    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    panel1 = new QScrollArea(this);
    panel1->setObjectName(QStringLiteral("panel1"));
    panel1->setFrameShape(QFrame::NoFrame);
    // The canvas size is set by postion_image; a resizable scroll area would override it.
    panel1->setWidgetResizable(false);
    QPalette black = panel1->palette();
    black.setColor(QPalette::Window, Qt::black);
    panel1->setPalette(black);
    panel1->setBackgroundRole(QPalette::Window);
    panel1->setAutoFillBackground(true);
    // Made without a parent because setWidget below takes ownership of it.
    canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("canvas"));
    canvas->setPalette(black);
    canvas->setAutoFillBackground(true);
    panel1->setWidget(canvas);
    im = new QLabel(canvas);
    im->setObjectName(QStringLiteral("im"));
    // Zooming just resizes the label; picture_ keeps its own pixels, so a zoom loses nothing.
    im->setScaledContents(true);
    // Mouse events go to the label or the canvas, not to the window, so both are watched by
    // eventFilter for dragging and double clicks.
    im->installEventFilter(this);
    canvas->installEventFilter(this);
    // A child of panel1 and not of the canvas, so it stays in the corner while the picture
    // scrolls. do_full_screen shows it, since the toolbar is hidden then.
    close_on_image_btn = new QPushButton(QStringLiteral("X"), panel1);
    close_on_image_btn->setObjectName(QStringLiteral("close_on_image_btn"));
    close_on_image_btn->setToolTip(QStringLiteral("View this image in normal window."));
    close_on_image_btn->setFixedSize(24, 24);
    close_on_image_btn->move(1, 1);
    close_on_image_btn->hide();
    middle->addWidget(panel1, 1);
    build_colors_panel();
    middle->addWidget(colors_panel);
    return middle;
}

// Builds the four status labels and the Close button. Label 0 shows the file name, 1 the progress,
// 2 the shown area in percent and 3 the sizes; callers of set_status use these numbers.
void Tpic_frm::build_status_row()
{
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *bottom = new QHBoxLayout(Panel2);
    bottom->setContentsMargins(2, 1, 2, 1);
    const int stretch[4] = {3, 1, 1, 3};
    for (int i = 0; i < 4; ++i) {
        sb[i] = new QLabel(Panel2);
        sb[i]->setObjectName(QStringLiteral("sb1_%1").arg(i));
        sb[i]->setFrameShape(QFrame::Panel);
        sb[i]->setFrameShadow(QFrame::Sunken);
        bottom->addWidget(sb[i], stretch[i]);
        set_status(i, QString());
    }
    close_btn = new QPushButton(QStringLiteral("&Close"), Panel2);
    close_btn->setObjectName(QStringLiteral("close_btn"));
    close_btn->setToolTip(QStringLiteral("[esc] Closes the window."));
    bottom->addWidget(close_btn);
}

void Tpic_frm::build_popup_menu()
{
    pic_popup = new QMenu(this);
    pic_popup->setObjectName(QStringLiteral("pic_popup"));
    auto item = [this](const char *name, const QString &caption) {
        return settings::add_menu_item(pic_popup, name, caption);
    };
    Nextimage1 = item("Nextimage1", QStringLiteral("Next image"));
    Previousimage1 = item("Previousimage1", QStringLiteral("Previous image"));
    FittoScreen1 = item("FittoScreen1", QStringLiteral("Fit to Screen"));
    Fullsize1 = item("Fullsize1", QStringLiteral("Full size"));
    FullScreen1 = item("FullScreen1", QStringLiteral("Full Screen"));
    EnableLiveHelp1 = item("EnableLiveHelp1", QStringLiteral("Enable Live Help"));
    for (QAction *a : {FittoScreen1, Fullsize1, FullScreen1})
        a->setCheckable(true);
    // One menu serves five widgets. The requested point is in the coordinates of the widget
    // clicked, so each connection captures its own widget to map it to the screen.
    for (QWidget *w : std::initializer_list<QWidget *>{panel1, canvas, im, tb1, close_btn}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint &p) {
            pic_popup->popup(w->mapToGlobal(p));
        });
    }
}

// Toolbar actions and their menu twins call the same methods, so both behave alike. The signal
// triggered is not sent by setChecked, which is why apply_mode_checks can set checks without
// starting a command again.
void Tpic_frm::connect_commands()
{
    slide_show_tmr = new QTimer(this);
    // Two seconds between pictures until set_slide_show_delay changes it.
    slide_show_tmr->setInterval(2000);
    connect(slide_show_tmr, &QTimer::timeout, this, [this] { slide_show_tmrTimer(); });

    connect(prev_btn, &QAction::triggered, this, [this] { prev_pnl(); });
    connect(next_btn, &QAction::triggered, this, [this] { next_pnl(); });
    connect(Previousimage1, &QAction::triggered, this, [this] { prev_pnl(); });
    connect(Nextimage1, &QAction::triggered, this, [this] { next_pnl(); });
    connect(tb_fit_image, &QAction::triggered, this, [this] { tb_fit_imageClick(); });
    connect(FittoScreen1, &QAction::triggered, this, [this] { tb_fit_imageClick(); });
    connect(tb_full_sz, &QAction::triggered, this, [this] { tb_full_szClick(); });
    connect(Fullsize1, &QAction::triggered, this, [this] { tb_full_szClick(); });
    connect(tb_zoom_in, &QAction::triggered, this, [this] { tb_zoom_inClick(); });
    connect(tb_zoom_out, &QAction::triggered, this, [this] { tb_zoom_outClick(); });
    connect(tb_enhance, &QAction::triggered, this, [this] { tb_enhanceClick(); });
    connect(slide_show_btn, &QAction::triggered, this, [this] { start_slide_show(); });
    connect(full_scr_btn, &QAction::triggered, this, [this] { do_full_screen(); });
    connect(close_on_image_btn, &QPushButton::clicked, this, [this] { do_normal_screen(); });
    connect(FullScreen1, &QAction::triggered, this, [this] {
        if (full_screen_)
            do_normal_screen();
        else
            do_full_screen();
    });
    connect(EnableLiveHelp1, &QAction::triggered, this, [this] { host_.toggle_live_help(); });
    connect(close_btn, &QPushButton::clicked, this, &QWidget::close);
}

Tpic_frm::~Tpic_frm()
{
}

// Writes one status label and picks its style from the text. The two busy texts are compared
// letter for letter, so rewording them in a caller drops the bold red look.
void Tpic_frm::set_status(int panel, const QString &text)
{
    QLabel *l = sb[panel];
    l->setText(text);
    if (text == QLatin1String("Decrypting.") || text == QLatin1String("Working"))
        l->setStyleSheet(QStringLiteral("background: white; color: #800000; font-weight: bold; font-size: 8pt;"));
    else
        l->setStyleSheet(QStringLiteral("color: #000080; font-size: 7pt;"));
    // Painted now and not at the next event, because the callers go on with long work that holds
    // up the event loop.
    l->repaint();
}

QString Tpic_frm::status_text(int panel) const
{
    return sb[panel]->text();
}

// Sets the cursor on the window and its main parts one by one, since a child that has a cursor of
// its own does not follow its parent's.
void Tpic_frm::set_cur(int cursor_number)
{
    // Cursor 5 is what callers set when work ends. With live help on it is swapped here, so they
    // need not know about live help.
    if (cursor_number == 5 && host_.live_help_on())
        cursor_number = 14;
    const QCursor c = host_.cursor(cursor_number, cursor_number == 5 ? Qt::ArrowCursor : Qt::WaitCursor);
    for (QWidget *w : std::initializer_list<QWidget *>{this, im, panel1, canvas, tb1, colors_panel})
        w->setCursor(c);
}

void Tpic_frm::refresh_looks(bool live_help)
{
    EnableLiveHelp1->setText(live_help ? QStringLiteral("Stop Live help") : QStringLiteral("Start Live help"));
    // set_cur asks the host about live help and does not see the parameter, so the host must have
    // switched its state before this is called.
    set_cur(5);
    tb1->update();
}

void Tpic_frm::show_toolbar_captions(bool on)
{
    settings::show_toolbar_captions(tb1, on);
}

// Brings the toolbar and the popup menu in line with mode_ and zoom_, so it must follow a change
// of either. In Zoomed mode neither Fit nor Full is checked.
void Tpic_frm::apply_mode_checks()
{
    tb_fit_image->setChecked(mode_ == ViewMode::Fit);
    FittoScreen1->setChecked(mode_ == ViewMode::Fit);
    tb_full_sz->setChecked(mode_ == ViewMode::FullSize);
    Fullsize1->setChecked(mode_ == ViewMode::FullSize);
    tb_zoom_in->setEnabled(zoom_.in_enabled);
    tb_zoom_out->setEnabled(zoom_.out_enabled);
}

void Tpic_frm::show_picture_image(const QImage &image)
{
    // Set before the recalculation below, which reads the picture's size from here.
    picture_ = image;
    im->setPixmap(QPixmap::fromImage(image));
    do_recalc_if_needed();
    im->update();
}

void Tpic_frm::clear_picture()
{
    picture_ = QImage();
    // Goes with the picture: a plain file loaded after a decrypted one must not bring up the
    // wallpaper question about unencrypted writing.
    from_container_ = false;
    im->clear();
    im->resize(0, 0);
    set_status(2, QString());
    set_status(3, QString());
}

bool Tpic_frm::show_picture(const QString &file_name, bool encrypted, const engine::PasswordBytes &password, int index)
{
    // Shown before the load, because a repaint of a hidden window does nothing and the progress
    // texts would not appear.
    show();
    raise();
    activateWindow();
    return load_file(file_name, encrypted, password, index);
}

// Replaces the shown picture by the file at PanelIndex. False means that the file does not exist,
// and the old picture then stays. True does not promise a picture: a failed decryption or decoding
// ends with an empty viewer and still gives true.
bool Tpic_frm::load_file(const QString &FileName, bool Encrypted, const engine::PasswordBytes &Password, int PanelIndex)
{
    // Moved before the check for the file, so that after a missing file Next and Previous go on
    // from its place and do not meet it again at once.
    current_index_ = PanelIndex;
    if (!QFileInfo::exists(FileName)) {
        platform::prompter().information(QStringLiteral("File:\r") + FileName + QStringLiteral("\r\r") +
                                         QStringLiteral("Does not exist in the directory."));
        return false;
    }
    set_status(2, QString());
    zoom_ = viewers::Zoom();
    mode_ = viewers::mode_on_load(mode_, viewers::option_restore_fit(settings_));
    apply_mode_checks();
    // Hidden until the load is over, so the label is not seen at sizes in between.
    im->hide();
    // Whatever the outcome, the picture of another file is not shown
    // under this one's name.
    clear_picture();

    // The status line repaints at once (set_status); no events run while a
    // picture loads, so no key, click or slide-show tick starts another
    // load in the middle of this one.
    const QString ext = utilities::ascii_lower(utilities::extract_file_ext(FileName));
    if (!Encrypted) {
        if (is_image_file(ext)) {
            tb_enhance->setEnabled(!slide_show_running());
            set_status(1, QStringLiteral("Loading."));
            colors_panel->hide();
            tb_enhance->setChecked(false);
            const PictureKind kind = viewers::picture_kind(ext);
            if (kind == PictureKind::Unknown) {
                platform::prompter().show_message(QStringLiteral("Could not find handler for an image extension file..."));
            } else {
                // A file that cannot be read is shown as an empty one.
                load_decoded(viewers::read_picture_file(FileName).value, kind, true, FileName);
            }
            // Comes after the load and overrides the enabling above: icons and metafiles get no
            // Enhance tools.
            if (kind == PictureKind::Icon || kind == PictureKind::Metafile)
                tb_enhance->setEnabled(false);
            set_status(1, QStringLiteral("-"));
        }
    } else {
        set_cur(7);
        set_status(1, QStringLiteral("Decrypting."));
        QByteArray bytes;
        QString inner_ext;
        // 0 means success. The extension found inside the container, not that of FileName, decides
        // how the bytes are decoded.
        const int result = host_.decrypt_picture(FileName, Password, bytes, inner_ext);
        if (result != 0) {
            set_cur(5);
            platform::prompter().error(QStringLiteral("Error occured while trying to decrypt file:\r<") + FileName +
                                       QStringLiteral(">") + QStringLiteral("\rto memory."));
            set_status(1, QStringLiteral("-"));
        } else {
            set_status(1, QStringLiteral("Loading."));
            load_strm(bytes, inner_ext, FileName);
            // Set after load_strm, not before: a failed decoding calls clear_picture, which resets
            // the mark, and without a picture there is nothing to mark.
            if (!picture_.isNull())
                from_container_ = true;
            set_status(1, QStringLiteral("-"));
        }
        // Runs after success and failure alike, so bytes from a decryption that broke off are
        // dropped too. The decoded picture lives on in picture_.
        drop_bytes(bytes);
    }
    set_cur(5);
    set_status(0, name_part(FileName));
    im->show();
    bool has_next = false, has_prev = false;
    // The answer for next comes before the one for previous, against the order in the method's
    // name. Without a source of thumbnails both stay false and the buttons are disabled.
    if (thumbnails_)
        thumbnails_->get_prev_next(current_index_, has_next, has_prev);
    next_btn->setEnabled(has_next);
    Nextimage1->setEnabled(has_next);
    prev_btn->setEnabled(has_prev);
    Previousimage1->setEnabled(has_prev);
    return true;
}

// The way in for decrypted bytes. It differs from the plain branch of load_file in that messages
// leave out the file name, and a cursor or an unknown kind gives no message and leaves the viewer
// empty.
void Tpic_frm::load_strm(const QByteArray &Stream, const QString &Ext, const QString &FileName)
{
    tb_enhance->setEnabled(!slide_show_running());
    colors_panel->hide();
    tb_enhance->setChecked(false);
    const PictureKind kind = viewers::picture_kind(Ext);
    switch (kind) {
    case PictureKind::Jpeg:
    case PictureKind::Bitmap:
    case PictureKind::Gif:
        load_decoded(Stream, kind, false, FileName);
        break;
    case PictureKind::Icon:
    case PictureKind::Metafile:
        load_decoded(Stream, kind, false, FileName);
        // Must follow the enabling at the top of this method, which it overrides for these two
        // kinds.
        tb_enhance->setEnabled(false);
        break;
    default:
        // Cursors are read only from files; other kinds are not pictures.
        break;
    }
    set_status(0, name_part(FileName));
}

void Tpic_frm::load_decoded(const QByteArray &bytes, PictureKind kind, bool from_file, const QString &FileName)
{
    // A metafile is drawn no larger than the screen: fitted, it is shown
    // smaller still, and zoomed past the screen it is enlarged.
    const QScreen *on = screen() ? screen() : QGuiApplication::primaryScreen();
    // A fixed size stands in when Qt reports no screen, so that the limit is not empty.
    const QSize largest = on ? on->size() : QSize(1920, 1080);
    // The decoder is handed a function because the picture's own size is not known until the bytes
    // are being read.
    const viewers::DecodedPicture d =
        viewers::decode_picture(bytes, kind, 1, false, [largest](const QSize &own) {
            return viewers::shown_reduction(own, largest);
        });
    if (d.ok()) {
        show_picture_image(d.image);
        // A metafile whose records cannot be drawn shows blank, and says why.
        if (d.metafile_not_drawn)
            platform::prompter().error(d.error + (from_file ? QStringLiteral("\rFile: ") + FileName : QString()));
        return;
    }
    clear_picture();
    auto &prompter = platform::prompter();
    switch (kind) {
    // A load from memory has no file of its own to name, so its messages are shorter than those
    // for a file.
    case PictureKind::Jpeg:
        if (from_file)
            prompter.information(QStringLiteral("Could not Load the file:") + FileName + QStringLiteral(" to the jpeg.") +
                                 QStringLiteral("\r") + QStringLiteral("Check if file still exists"));
        else
            prompter.show_message(QStringLiteral("Could not Load the mem stream to the jpeg."));
        break;
    case PictureKind::Bitmap:
        if (from_file)
            prompter.show_message(QStringLiteral("Could not Load the file:") + FileName +
                                  QStringLiteral(" to the Bitmap.\r") + d.error);
        else
            prompter.show_message(QStringLiteral("Could not Load the mem stream to the Bitmap."));
        break;
    case PictureKind::Gif:
    case PictureKind::Icon:
    case PictureKind::Metafile:
        prompter.error(d.error + (from_file ? QStringLiteral("\rFile: ") + FileName : QString()));
        break;
    default:
        // A cursor that cannot be read ends its load silently.
        break;
    }
}

// Sizes the label for Fit or FullSize and places it. In Zoomed mode it does nothing, because the
// zoom commands set the size themselves; a caller that needs the canvas updated in that mode calls
// postion_image too.
void Tpic_frm::do_recalc_if_needed()
{
    if (picture_.isNull())
        return;
    if (mode_ == ViewMode::Fit) {
        // The box is 10 pixels smaller than the viewport in both directions, so a fitted picture
        // has a black margin and leaves the scroll bars nothing to do.
        fit_image_in_box(picture_.width(), picture_.height(), panel1->viewport()->width() - 10,
                         panel1->viewport()->height() - 10, im, true);
        postion_image(true);
    } else if (mode_ == ViewMode::FullSize) {
        im->resize(picture_.size());
        postion_image(true);
    }
}

// Places the label on the canvas after a change of its size or of the viewport. Center moves the
// scroll bars to the middle; otherwise they stay at the top left.
void Tpic_frm::postion_image(bool Center)
{
    const QSize view = panel1->viewport()->size();
    // The canvas is at least as large as the viewport and as the picture. With a 600 x 400 view
    // and an 800 x 300 picture it is 800 x 400: the picture scrolls sideways and sits 50 pixels
    // from the top, while left is -100 raised to 0.
    canvas->resize(std::max(view.width(), im->width()), std::max(view.height(), im->height()));
    panel1->horizontalScrollBar()->setValue(0);
    panel1->verticalScrollBar()->setValue(0);
    const int top = std::max(0, viewers::round_half_even((view.height() - im->height()) / 2.0));
    const int left = std::max(0, viewers::round_half_even((view.width() - im->width()) / 2.0));
    im->move(left, top);
    if (Center)
        centre_scroll_bars();
    // Without a picture or with an empty label there is no ratio to show, and labels 2 and 3 keep
    // their text.
    if (!picture_.isNull() && im->width() > 0 && im->height() > 0) {
        set_status(2, viewers::percent_text(viewers::area_percent(picture_.size(), im->size())));
        set_status(3, viewers::sizes_text(picture_.size(), im->size()));
    }
}

void Tpic_frm::centre_scroll_bars()
{
    // Relies on the ranges that the canvas size has just given the bars: a maximum of 200 puts the
    // bar at 100, and a bar with nothing to scroll stays at 0.
    for (QScrollBar *bar : {panel1->horizontalScrollBar(), panel1->verticalScrollBar()})
        bar->setValue(viewers::round_half_even(bar->maximum() / 2.0));
}

void Tpic_frm::tb_fit_imageClick()
{
    // Fit and Full start the zoom afresh, so the next zoom step counts from the default and not
    // from an earlier zoom.
    zoom_ = viewers::Zoom();
    mode_ = viewers::fit_pressed(mode_);
    apply_mode_checks();
    do_recalc_if_needed();
    // Called again because do_recalc_if_needed returns without placing anything when no picture is
    // loaded; the canvas must match the viewport then too.
    postion_image(true);
}

void Tpic_frm::tb_full_szClick()
{
    zoom_ = viewers::Zoom();
    mode_ = viewers::full_pressed(mode_);
    apply_mode_checks();
    do_recalc_if_needed();
    postion_image(true);
}

// Goes one zoom step further. The step leaves Fit or FullSize, so later resizes of the window keep
// the zoomed size.
void Tpic_frm::tb_zoom_inClick()
{
    zoom_ = viewers::zoom_in(zoom_);
    mode_ = ViewMode::Zoomed;
    apply_mode_checks();
    // Worked out from the picture's own size, not from the label's present one, so rounding does
    // not build up over several steps.
    im->resize(viewers::zoomed_size(picture_.size(), zoom_));
    postion_image(true);
}

void Tpic_frm::tb_zoom_outClick()
{
    zoom_ = viewers::zoom_out(zoom_);
    mode_ = ViewMode::Zoomed;
    apply_mode_checks();
    im->resize(viewers::zoomed_size(picture_.size(), zoom_));
    postion_image(true);
}

void Tpic_frm::tb_enhanceClick()
{
    colors_panel->setVisible(!colors_panel->isVisible());
    tb_enhance->setChecked(colors_panel->isVisible());
    // Showing or hiding the panel changes the width left for the picture. The layout is applied
    // now, since the fit below would otherwise read the old viewport.
    layout()->activate();
    do_recalc_if_needed();
    postion_image(true);
    // The panel and the slide show exclude each other: while it is open the slide show button is
    // disabled here and in the thumbnails window, and start_slide_show in turn closes the panel.
    const bool free = !colors_panel->isVisible();
    slide_show_btn->setEnabled(free);
    if (thumbnails_)
        thumbnails_->set_slide_button(slide_show_running(), free);
}

void Tpic_frm::do_full_screen()
{
    full_screen_ = true;
    FullScreen1->setChecked(true);
    tb1->hide();
    Panel2->hide();
    close_on_image_btn->show();
    // Raised above the canvas, its sibling in the scroll area, which would cover it otherwise.
    close_on_image_btn->raise();
    showFullScreen();
    // Fits to the size known now. If the window system gives the final size later, resizeEvent
    // fits the picture again.
    do_recalc_if_needed();
    postion_image(true);
}

void Tpic_frm::do_normal_screen()
{
    // showNormal also makes a hidden window visible, so closeEvent calls this method before the
    // close goes on.
    showNormal();
    tb1->show();
    Panel2->show();
    close_on_image_btn->hide();
    do_recalc_if_needed();
    postion_image(true);
    full_screen_ = false;
    FullScreen1->setChecked(false);
}

// Loads the thumbnail after the current one, or beeps when get_panel_info does not answer 1, as
// past the end. With current_index_ at -1 it asks for thumbnail 0.
void Tpic_frm::next_pnl()
{
    QString file;
    engine::PasswordBytes password;
    bool encrypted = false;
    if (thumbnails_ && thumbnails_->get_panel_info(current_index_ + 1, file, encrypted, password) == 1)
        load_file(file, encrypted, password, current_index_ + 1);
    else
        platform::prompter().beep();
}

void Tpic_frm::prev_pnl()
{
    QString file;
    engine::PasswordBytes password;
    bool encrypted = false;
    // current_index_ is left to load_file, so a beep at the first picture does not move the place.
    if (thumbnails_ && thumbnails_->get_panel_info(current_index_ - 1, file, encrypted, password) == 1)
        load_file(file, encrypted, password, current_index_ - 1);
    else
        platform::prompter().beep();
}

// ---- Slide show ---------------------------------------------------------------

bool Tpic_frm::slide_show_running() const
{
    return slide_show_tmr->isActive();
}

void Tpic_frm::set_slide_show_delay(int seconds)
{
    // Seconds become milliseconds: 3 gives 3000. A delay of 0 would fire whenever the event loop
    // is idle, so seconds should be at least 1. On a running slide show Qt starts the wait anew.
    slide_show_tmr->setInterval(seconds * 1000);
}

// Works as a switch: starts the slide show, or stops it when it is running. It keeps the button
// here and the one in the thumbnails window in step.
void Tpic_frm::start_slide_show()
{
    if (!thumbnails_ || thumbnails_->panelakia_count() < 2) {
        // The click has already flipped the check, so it is put back to the real state before the
        // message.
        slide_show_btn->setChecked(slide_show_running());
        platform::prompter().information(QStringLiteral("You must have more than one images in the \"Thumbnails window\" in order to see a slide show.\r"));
        return;
    }
    if (slide_show_running())
        slide_show_tmr->stop();
    else
        slide_show_tmr->start();
    const bool running = slide_show_running();
    slide_show_btn->setChecked(running);
    thumbnails_->set_slide_button(running, true);
    // Enhance is held off while pictures change by themselves; load_file keeps it off by asking
    // slide_show_running.
    tb_enhance->setEnabled(!running);
    if (running) {
        if (viewers::option_slide_full_screen(settings_))
            do_full_screen();
        if (colors_panel->isVisible()) {
            colors_panel->hide();
            tb_enhance->setChecked(false);
        }
    } else {
        do_normal_screen();
    }
}

// Stops without asking whether a slide show runs, so it can be called at any time after
// construction. Unlike a second press of the button it leaves the full screen state alone.
void Tpic_frm::stop_slide_show()
{
    slide_show_tmr->stop();
    slide_show_btn->setChecked(false);
    if (thumbnails_)
        thumbnails_->set_slide_button(false, true);
}

void Tpic_frm::slide_show_tmrTimer()
{
    const int count = thumbnails_ ? thumbnails_->panelakia_count() : 0;
    // With no source of thumbnails the count is 0. slide_show_next must give a negative number
    // then, because thumbnails_ is used below without another check.
    const int next = viewers::slide_show_next(current_index_, count);
    QString file;
    engine::PasswordBytes password;
    bool encrypted = false;
    // When no picture can be had the index falls back to -1 and the timer runs on, so the next
    // tick chooses again from there.
    if (next >= 0 && thumbnails_->get_panel_info(next, file, encrypted, password) == 1)
        load_file(file, encrypted, password, next);
    else
        current_index_ = -1;
}

// ---- Events ---------------------------------------------------------------------

void Tpic_frm::step_scroll_bars(int dx, int dy)
{
    QScrollBar *h = panel1->horizontalScrollBar();
    QScrollBar *v = panel1->verticalScrollBar();
    // Held within the bar's range: from 190 a step of 30 with a maximum of 200 stops at 200, and a
    // bar with nothing to scroll stays at 0.
    h->setValue(std::clamp(h->value() + dx, 0, h->maximum()));
    v->setValue(std::clamp(v->value() + dy, 0, v->maximum()));
}

// Returns true for a key it used; keyPressEvent passes the others on to QWidget. The scroll steps
// come from the label's shown size, so they follow the zoom.
bool Tpic_frm::keyDown(QKeyEvent *event)
{
    const int sx = viewers::key_scroll_step(im->width());
    const int sy = viewers::key_scroll_step(im->height());
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape works in two stages: the first press leaves full screen, the next closes the
        // window.
        if (full_screen_)
            do_normal_screen();
        else
            close();
        return true;
    case Qt::Key_PageUp:
        prev_pnl();
        return true;
    case Qt::Key_PageDown:
        next_pnl();
        return true;
    case Qt::Key_Left:
        step_scroll_bars(-sx, 0);
        return true;
    case Qt::Key_Right:
        step_scroll_bars(sx, 0);
        return true;
    case Qt::Key_Up:
        step_scroll_bars(0, -sy);
        return true;
    case Qt::Key_Down:
        step_scroll_bars(0, sy);
        return true;
    default:
        return false;
    }
}

void Tpic_frm::keyPressEvent(QKeyEvent *event)
{
    if (!keyDown(event))
        QWidget::keyPressEvent(event);
}

void Tpic_frm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    do_recalc_if_needed();
    // Covers what do_recalc_if_needed skips. In those cases the canvas still has to follow the new
    // viewport, and the scroll bars go to the top left.
    if (picture_.isNull() || mode_ == ViewMode::Zoomed)
        postion_image(false);
    im->update();
}

void Tpic_frm::wheelEvent(QWheelEvent *event)
{
    // One event moves one picture, however far the wheel turned. A purely sideways turn has 0 here
    // and changes nothing.
    if (event->angleDelta().y() > 0)
        prev_pnl();
    else if (event->angleDelta().y() < 0)
        next_pnl();
    event->accept();
}

bool Tpic_frm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != im && watched != canvas)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            break;
        // The closed hand appears just when there is something to scroll. It is an override
        // cursor, so the release has to take it off again.
        if (panel1->horizontalScrollBar()->maximum() > 0 || panel1->verticalScrollBar()->maximum() > 0)
            QApplication::setOverrideCursor(host_.cursor(12, Qt::ClosedHandCursor));
        drag_ = e->position().toPoint();
        dragging_ = true;
        return true;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (!dragging_ || !(e->buttons() & Qt::LeftButton))
            break;
        const QPoint p = e->position().toPoint();
        // A fitted picture has nothing to scroll, so a drag moves the whole window instead, and
        // that just while the toolbar is hidden.
        if (mode_ == ViewMode::Fit) {
            if (tb1->isHidden())
                move(e->globalPosition().toPoint() - drag_);
            return true;
        }
        set_status(1, QString());
        const int step = viewers::drag_step(im->width());
        // The direction counts and the distance does not: a move from 100 to 103 scrolls by one
        // step, as does a move from 100 to 140. A pointer that stays level on an axis leaves that
        // axis alone.
        const int dx = p.x() > drag_.x() ? step : p.x() < drag_.x() ? -step : 0;
        const int dy = p.y() > drag_.y() ? step : p.y() < drag_.y() ? -step : 0;
        step_scroll_bars(dx, dy);
        drag_ = p;
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (dragging_) {
            dragging_ = false;
            // Override cursors pile up in Qt, so the loop takes them off until none is left.
            while (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
        }
        break;
    case QEvent::MouseButtonDblClick:
        // Ignored during a slide show, which may hold the window in full screen.
        if (!slide_show_running()) {
            if (isMaximized())
                showNormal();
            else
                showMaximized();
        }
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void Tpic_frm::closeEvent(QCloseEvent *event)
{
    // The thumbnails window hears of the closing first, while the viewer's state is still as it
    // was.
    if (thumbnails_)
        thumbnails_->viewer_closed();
    set_cur(5);
    slide_show_tmr->stop();
    // An open Enhance panel has disabled this button, and load_file hides the panel without
    // enabling it again; without this line the next opening could start with a dead button.
    slide_show_btn->setEnabled(true);
    if (full_screen_)
        do_normal_screen();
    // The timer is already stopped; this call is for the check mark and the button in the
    // thumbnails window.
    stop_slide_show();
    // A normal window again once it is closed (the next opening decides).
    if (windowFlags() & Qt::WindowStaysOnTopHint)
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
    QWidget::closeEvent(event);
}
