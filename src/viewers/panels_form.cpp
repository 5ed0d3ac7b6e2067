/*
 * Shows thumbnails of pictures in a window that floats beside the main window or is docked in it.
 * Pictures come in one at a time or through a ThumbnailWork queue, and both ways end in
 * add_panelaki(), which appends a panel to panels_; the arranging methods then give it a place in
 * the scrolled holder. A panel's id must equal its index in panels_, so removing panels calls for
 * renumber() and a new arrangement. A one-second timer refreshes the count, the buttons and the
 * place beside the main window. Opening a panel or starting a slide show hands the picture to
 * viewer_, when there is one.
 */
#include "viewers/panels_form.h"

#include "links/picture_link.h"
#include "platform/prompter.h"
#include "platform/window_messages.h"
#include "help/help_entries.h"
#include "looks/image_list.h"
#include "looks/toolbar_background.h"
#include "looks/key_preview.h"
#include "settings/my_registry.h"
#include "settings/show_boxes.h"
#include "dialogs/window_helpers.h"
#include "utilities/some_utility_functions.h"
#include "viewers/jpeg_codec.h"
#include "viewers/picture_file.h"
#include "viewers/thumbnail_maker.h"
#include "viewers/thumbnail_messages.h"
#include "viewers/thumbnail_work.h"
#include "viewers/viewer_options.h"
#include "settings/program_settings.h"

#include <QAction>

#include <algorithm>
#include <QApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QString name_part(const QString &path)
{
    return QFileInfo(path).fileName();
}

}  // namespace

// ---- Tpanels_frm ----------------------------------------------------------

Tpanels_frm::Tpanels_frm(settings::ProgramSettings &settings, platform::Prompter &prompter, links::PictureHost &host,
                         QWidget *parent)
    : QWidget(parent, Qt::Window), settings_(settings), prompter_(prompter), host_(host),
      busy_([this](bool busy) { host_.thumbnails_busy(busy); })
{
    setObjectName(QStringLiteral("panels_frm"));
    setWindowTitle(QStringLiteral("Images."));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The builders run in this order because later ones use what earlier ones made: the status bar
    // goes into the layout, and the timer and the work must exist before the first tick below.
    build_toolbar();
    layout->addWidget(panels_frm_tb1);
    build_thumbnail_area();
    layout->addWidget(container_panel, 1);
    build_status_bar();
    build_popup_menu();
    start_watching();
    new settings::KeyPreview(this, [this](QKeyEvent *e) { return keyDown(e); });

    resize(380, 375);
    readIni();
    update_stick_buttons();
    keep_beside_main = true;
    // Two sizes are kept: thumb_w and thumb_h lay out the panels now shown, new_thumb_w and
    // new_thumb_h are those new thumbnails are made at. They start equal and can differ after
    // choose_thumb_size() until the panels are cleared.
    new_thumb_w = thumb_w;
    new_thumb_h = thumb_h;
    quality = viewers::thumb_quality_for_size(new_thumb_w, new_thumb_h);
    columns = 1;
    setMinimumSize(thumb_w + 10, thumb_h);
    floating_bounds = geometry();
    Timer1->start();
    // The first tick is run by hand, so that the count and the buttons are right without waiting a
    // second.
    Timer1Timer();
}

void Tpanels_frm::build_toolbar()
{
    panels_frm_tb1 = new QToolBar(this);
    panels_frm_tb1->setObjectName(QStringLiteral("panels_frm_tb1"));
    panels_frm_tb1->setIconSize(QSize(16, 16));
    panels_frm_tb1->setFont(QFont(QStringLiteral("Tahoma"), 8));
    settings::paper_toolbar(panels_frm_tb1, [this] { return host_.serious_look(); });
    auto add = [this](const char *name, int image, const QString &caption, const QString &hint, int tag) {
        return settings::add_toolbar_button(panels_frm_tb1, name, image, caption, hint, tag);
    };
    dock_btn = add("dock_btn", 6, QStringLiteral("Dock"), QStringLiteral("Dock the window."), 30);
    clear_all_images_btn = add("clear_all_images_btn", 59, QStringLiteral("Clear"),
                               QStringLiteral("Clear all (thumbnail) images."), 31);
    Left_btn = add("Left_btn", 60, QStringLiteral("Stick Left"), QString(), 32);
    right_btn = add("right_btn", 61, QStringLiteral("Stick Right"), QString(), 32);
    slide_show_btn = add("slide_show_btn", 57, QStringLiteral("SlideShow"),
                         QStringLiteral("Start/Stop slide show of the thumbnailed images"), 33);
    tbn_stop_thubing = add("tbn_stop_thubing", 57, QStringLiteral("stop"), QString(), 0);
    settings::show_toolbar_captions(panels_frm_tb1, true);
    tbn_stop_thubing->setVisible(false);
    Left_btn->setCheckable(true);
    right_btn->setCheckable(true);
    slide_show_btn->setCheckable(true);

    connect(dock_btn, &QAction::triggered, this, [this] { dock_btnClick(); });
    connect(clear_all_images_btn, &QAction::triggered, this, [this] { clear_all_images(); });
    connect(Left_btn, &QAction::triggered, this, [this] { Left_btnClick(); });
    connect(right_btn, &QAction::triggered, this, [this] { right_btnClick(); });
    connect(slide_show_btn, &QAction::triggered, this, [this] { slide_show_btnClick(); });
    connect(tbn_stop_thubing, &QAction::triggered, this, [this] { host_.stop_thumbnails(); });
}

void Tpanels_frm::build_thumbnail_area()
{
    container_panel = new QScrollArea(this);
    container_panel->setObjectName(QStringLiteral("container_panel"));
    // The holder is not stretched to the viewport; arrange_panels() sets its width and height
    // itself.
    container_panel->setWidgetResizable(false);
    container_panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    container_panel->setFrameShape(QFrame::NoFrame);
    // Its context menu is the options window's (handed in).
    container_panel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(container_panel, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (context_menu_)
            context_menu_->popup(container_panel->mapToGlobal(at));
    });
    panel_pics = new QWidget;
    panel_pics->setObjectName(QStringLiteral("panel_pics"));
    container_panel->setWidget(panel_pics);
    // The viewport gets wheel events before this window does; eventFilter() catches them there.
    container_panel->viewport()->installEventFilter(this);
    panel_pics->hide();
}

void Tpanels_frm::build_status_bar()
{
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("sb1"));
    bar->setSizeGripEnabled(false);
    sb_name = new QLabel(bar);
    sb_count = new PercentPanel(bar);
    sb_enc = new QLabel(bar);
    bar->addWidget(sb_name, 2);
    bar->addWidget(sb_count, 1);
    bar->addWidget(sb_enc, 1);
    layout()->addWidget(bar);
}

void Tpanels_frm::start_watching()
{
    // While thumbnails are made the main window holds back a folder run.
    work_ = new viewers::ThumbnailWork(0, this);
    // Passes the start and end of the queued work on to the host; the thumbnails made directly are
    // handed the same callback.
    work_->busy_changed = busy_;

    folders_ = new QFileSystemWatcher(this);
    connect(folders_, &QFileSystemWatcher::directoryChanged, this,
            [this](const QString &folder) { folder_changed(folder); });

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

Tpanels_frm::~Tpanels_frm()
{
    // The callback is cut before the work is deleted, so that nothing reported during the teardown
    // reaches the host from a window half destroyed.
    work_->busy_changed = nullptr;
    delete work_;
    work_ = nullptr;
    if (settings_.save_on_exit())
        WriteIni();
    // The panels are children of the holder, yet deleting them here is sound: a deleted QObject
    // leaves its parent, which therefore does not delete it a second time.
    for (TPanelaki *p : panels_)
        delete p;
    panels_.clear();
}

// The menu is borrowed: this window pops it up but does not delete it.
void Tpanels_frm::set_context_menu(QMenu *menu)
{
    context_menu_ = menu;
}

void Tpanels_frm::readIni()
{
    settings::ThumbsWindowSettings s;
    // A failed read may leave s partly filled, so the defaults replace all of it.
    if (!thumbs_window_registry(false, s, settings_.outputs()).ok())
        s = settings::ThumbsWindowSettings::defaults();
    setGeometry(s.pos_left, s.pos_top, s.pos_width, s.pos_height);
    thumb_w = s.panel_w;
    thumb_h = s.panel_h;
    stick_left = s.Stick_left;
    // The window can stick to one side only; if both flags were stored, left wins.
    stick_right = s.Stick_right && !s.Stick_left;
}

void Tpanels_frm::WriteIni()
{
    settings::ThumbsWindowSettings s;
    // While docked, geometry() is the place inside the main window, so the bounds remembered from
    // floating are stored instead.
    const QRect r = docked_ ? floating_bounds : geometry();
    s.pos_left = r.left();
    s.pos_top = r.top();
    s.pos_width = r.width();
    s.pos_height = r.height();
    s.panel_w = thumb_w;
    s.panel_h = thumb_h;
    s.Stick_left = stick_left;
    s.Stick_right = stick_right;
    // On a failure the window's place is lost.
    settings::log_unwritten_settings(thumbs_window_registry(true, s, settings_.outputs()));
}

// Gives null for an index out of range, -1 included, so callers can pass on an id unchecked and
// test the result.
TPanelaki *Tpanels_frm::panel(int index) const
{
    return index >= 0 && index < panelakia_count() ? panels_[std::size_t(index)] : nullptr;
}

// Appends a panel for the JPEG data in Stream and returns its index, or -1 after telling the user
// why not. The panel is not given its place here: the caller has to follow with place_panel() or
// arrange_panels(). The shown picture may be null; when given, it spares decoding the stream.
int Tpanels_frm::add_panelaki(const QByteArray &Stream, const QString &FileName, const QString &Ext,
                              const engine::PasswordBytes &Password, bool Encrypted, int Factor, int Quality,
                              const QImage &shown)
{
    auto &prompter = prompter_;
    if (Stream.isEmpty()) {
        prompter.information(QStringLiteral("The file: ") + FileName + QStringLiteral("\r") +
                             QStringLiteral("was not loaded as the image could not be processed.") +
                             QStringLiteral("\r") +
                             QStringLiteral("This is probably due to the information within the file not corresponding to the file type standard."));
        return -1;
    }
    static const QStringList accepted{".jpg", ".gif", ".jpe", ".jpeg", ".wmf", ".emf", ".bmp", ".ico"};
    // The comparison is exact, so Ext must be in lower case with its dot: ".jpg" passes, ".JPG"
    // does not.
    if (!accepted.contains(Ext)) {
        prompter.show_message(QStringLiteral("Extension not recognized. Ext:") + Ext);
        return -1;
    }
    auto *p = new TPanelaki(panel_pics, thumb_w, thumb_h, host_.cursor(5, Qt::ArrowCursor));
    connect(p, &TPanelaki::pressed, this, &Tpanels_frm::panel_pressed);
    connect(p, &TPanelaki::open_requested, this, [this](int id) { open_panel(id, viewers::kDeletedTail); });
    // The count before the append is the index the panel will get: with three panels present the
    // new one is number 3.
    p->set_panel_id(panelakia_count());
    p->set_origin(FileName, Ext, Encrypted, Password, Factor, Quality);
    viewers::JpegHeader header;
    bool decoded = false;
    // With a ready picture only the header is read, for the true size of the JPEG, since the
    // picture may be scaled. If the header cannot be read, the stream is decoded in full after
    // all.
    if (!shown.isNull()) {
        const platform::Result<viewers::JpegHeader> read = viewers::read_jpeg_header(Stream);
        decoded = read.ok();
        header = read.value;
    }
    // A picture that cannot be decoded is null; the box below says so.
    const QImage picture = decoded ? shown : viewers::decode_jpeg(Stream, 1).value;
    // An undecodable picture does not stop the add: the panel is still made, with a null picture,
    // and its index returned.
    if (picture.isNull())
        prompter.information(QStringLiteral("Could not load the jpeg image of file: ") + FileName);
    p->show_thumbnail(picture, decoded ? QSize(header.width, header.height) : picture.size(), int(Stream.size()),
                      viewers::option_show_thumb_hint(settings_));
    const QString folder = QFileInfo(FileName).absolutePath();
    // A folder is watched once, however many of its pictures are shown; folder_changed() goes
    // through all the panels anyway.
    if (!folders_->directories().contains(folder))
        folders_->addPath(folder);
    panels_.push_back(p);
    return p->panel_id();
}

// Returns 1 with the out parameters filled, -1 when there are no panels and -2 when Index is out
// of range; in the last two cases the parameters stay untouched.
int Tpanels_frm::get_panel_info(int Index, QString &FileName, bool &Encrypted, engine::PasswordBytes &Password)
{
    if (panels_.empty())
        return -1;
    TPanelaki *p = panel(Index);
    if (!p)
        return -2;
    int id = 0;
    p->get_panelaki_info(Encrypted, FileName, id, Password);
    return 1;
}

// With three panels, index 0 has a next but no previous and index 2 a previous but no next.
// Returns the number of panels.
int Tpanels_frm::get_prev_next(int Index, bool &HasNext, bool &HasPrev)
{
    const int count = panelakia_count();
    HasNext = count > Index + 1;
    HasPrev = Index >= 1;
    return count;
}

int Tpanels_frm::get_selected() const
{
    for (const TPanelaki *p : panels_)
        if (p->selected())
            return p->panel_id();
    return -1;
}

// Also forgets the path of the popup's target, so folder_changed() can no longer tie the popup to
// a panel by that path.
void Tpanels_frm::clear_selected()
{
    for (TPanelaki *p : panels_)
        p->set_panelaki_selected(false);
    popup_target.path.clear();
}

void Tpanels_frm::select_panel(int index)
{
    // An index out of range leaves the present selection alone instead of clearing it.
    if (TPanelaki *p = panel(index)) {
        clear_selected();
        p->set_panelaki_selected(true);
    }
}

int Tpanels_frm::index_of(const TPanelaki *p) const
{
    const auto it = std::find(panels_.begin(), panels_.end(), p);
    return it == panels_.end() ? -1 : int(it - panels_.begin());
}

// Restores the rule that id and index agree; needed after each erase, since get_selected() returns
// an id that others use as an index.
void Tpanels_frm::renumber()
{
    for (std::size_t i = 0; i < panels_.size(); ++i)
        panels_[i]->set_panel_id(int(i));
}

// Takes one thumbnail out of the window. The panel leaves panels_ before it is deleted, so the
// list never holds a dangling pointer, and the ids are set right before the layout reads them.
void Tpanels_frm::bash_a_panel(int Index)
{
    TPanelaki *p = panel(Index);
    if (!p)
        return;
    panels_.erase(panels_.begin() + Index);
    delete p;  // wipes the password it held
    renumber();
    arrange_panels();
    host_.refresh_file_list();
}

// Drops the panels whose files are gone from the folder that changed. The watcher tells only the
// folder, not the file, so each panel from it is checked on disk.
void Tpanels_frm::folder_changed(const QString &folder)
{
    bool removed = false;
    // Runs from the end because an erase shifts only the panels already checked: after removing
    // index 2 of four, the old 3 becomes 2 and the loop goes on with 1.
    for (std::size_t i = panels_.size(); i-- > 0;) {
        TPanelaki *p = panels_[i];
        if (QFileInfo(p->file_name()).absolutePath() != folder || QFileInfo::exists(p->file_name()))
            continue;
        panels_.erase(panels_.begin() + std::ptrdiff_t(i));
        delete p;
        removed = true;
    }
    if (!removed)
        return;
    renumber();
    // The popup's commands follow their thumbnail.
    popup_target.id = -1;
    for (const TPanelaki *p : panels_)
        if (p->file_name() == popup_target.path)
            popup_target.id = p->panel_id();
    arrange_panels();
    // Brings the count and the buttons up to date at once rather than at the next tick.
    if (panels_.empty())
        Timer1Timer();
}

// Empties the window and puts the chosen thumbnail size into effect. The timer, the queued work,
// the folder watch and the slide show are stopped before the panels are deleted, as each of them
// can lead back to a panel.
void Tpanels_frm::clear_all_images()
{
    Timer1->stop();
    stop_thumbnail_files();
    // QFileSystemWatcher warns when asked to remove an empty list.
    if (!folders_->directories().isEmpty())
        folders_->removePaths(folders_->directories());
    if (viewer_)
        viewer_->stop_slide_show();
    for (TPanelaki *p : panels_)
        delete p;
    panels_.clear();
    // With no panel left, the layout can change to the new size without mixing thumbnails of two
    // sizes.
    thumb_w = new_thumb_w;
    thumb_h = new_thumb_h;
    setMinimumSize(thumb_w + 10, thumb_h);
    arrange_panels();
    sb_name->clear();
    sb_enc->clear();
    sb_count->setText(QStringLiteral("Zero Thumbs"));
    Timer1->start();
}

void Tpanels_frm::arrange_panels()
{
    if (panels_.empty()) {
        panel_pics->hide();
        return;
    }
    panel_pics->show();
    // A scroll area moves its widget by the scroll value. The holder is set back to the top below,
    // so the bar must stand at 0 to agree with it; the selected panel is scrolled to again at the
    // end.
    container_panel->verticalScrollBar()->setValue(0);
    const int width = container_panel->viewport()->width() - 2;
    columns = viewers::layout_columns(width, thumb_w);
    panel_pics->setGeometry(0, 4, width, viewers::holder_height(panelakia_count(), columns, thumb_h));
    for (int i = 0; i < panelakia_count(); ++i) {
        TPanelaki *p = panels_[std::size_t(i)];
        const QPoint slot = viewers::layout_slot(i, columns, thumb_w, thumb_h);
        p->place_at(slot);
    }
    const int selected = get_selected();
    if (selected >= 0 && container_panel->verticalScrollBar()->maximum() > 0)
        container_panel->verticalScrollBar()->setValue(panels_[std::size_t(selected)]->slot_top());
}

// Places one added panel without moving the others or the scroll position, which is cheaper than a
// full arrangement for each arrival. The first panel, or a hidden holder, still needs
// arrange_panels() to show the holder and work out the columns.
void Tpanels_frm::place_panel(int index)
{
    TPanelaki *p = panel(index);
    if (!p)
        return;
    if (index == 0 || panel_pics->isHidden()) {
        arrange_panels();
        return;
    }
    const QPoint slot = viewers::layout_slot(index, columns, thumb_w, thumb_h);
    const int height = viewers::holder_height(panelakia_count(), columns, thumb_h);
    if (panel_pics->height() != height)
        panel_pics->resize(panel_pics->width(), height);
    p->place_at(slot);
}

void Tpanels_frm::scroll(bool Up)
{
    QScrollBar *bar = container_panel->verticalScrollBar();
    // One step is half a thumbnail: with a height of 120 the bar moves by 60. The scroll bar
    // itself holds the value within its range.
    const int step = thumb_h / 2;
    bar->setValue(bar->value() + (Up ? -step : step));
}

void Tpanels_frm::scroll_to_end()
{
    QScrollBar *bar = container_panel->verticalScrollBar();
    if (!panels_.empty() && bar->maximum() > 0)
        bar->setValue(bar->maximum());
}

// Makes a thumbnail from bytes already in memory and keeps the password and the encrypted flag
// with the panel. Returns the new index, or -1 when no thumbnail could be made. Unlike
// thumbnail_file_to_panels(), it does not arrange the panels.
int Tpanels_frm::thumbnail_stream(const QByteArray &Source, const QString &FileName, const QString &Ext,
                                  const engine::PasswordBytes &Password, bool Encrypted)
{
    QByteArray thumb;
    int used_quality = 0;
    const int factor = viewers::make_thumb_for_panels(prompter_, Source, FileName, Ext, thumb, used_quality,
                                                      QSize(new_thumb_w, new_thumb_h), quality, busy_);
    if (factor < 1)
        return -1;
    return add_panelaki(thumb, FileName, Ext, Password, Encrypted, factor, used_quality);
}

// Reads and shrinks one plain file while the caller waits. A file that cannot be read gives -1
// without a box from here; the panels are arranged in either case.
int Tpanels_frm::thumbnail_file_to_panels(const QString &FileName, const QString &Ext)
{
    int index = -1;
    if (const platform::Result<QByteArray> read = viewers::read_picture_file(FileName); read.ok()) {
        const QByteArray &source = read.value;
        QByteArray thumb;
        int used_quality = 0;
        const QString ext = utilities::ascii_lower(Ext);
        const int factor = viewers::make_thumb_for_panels(prompter_, source, FileName, ext, thumb, used_quality,
                                                          QSize(new_thumb_w, new_thumb_h), quality, busy_);
        // The thumbnail's own data is a JPEG, whatever the file was.
        if (factor > 0)
            index = add_panelaki(thumb, FileName, QStringLiteral(".jpg"), engine::PasswordBytes(), false, factor, used_quality);
    }
    arrange_panels();
    return index;
}

// Queues files to be made into thumbnails. For each outcome a panel is added and placed before
// arrived is told its index, or -1 when there is none; the answer of arrived goes back to the
// work, and without a callback that answer is true.
void Tpanels_frm::thumbnail_files(const QStringList &paths, std::function<bool(const QString &, int)> arrived,
                                  std::function<void(bool)> ended)
{
    // Copied now because choose_thumb_size() may change quality while the files wait; the panels
    // must record the value their thumbnails were made with.
    const int made_quality = quality;
    auto added = [this, made_quality, arrived = std::move(arrived)](const QString &path,
                                                                    viewers::ThumbOutcome &outcome) {
        if (outcome.metafile_not_drawn)
            prompter_.error(QStringLiteral("Not able to draw metafile:") + path);
        int index = -1;
        // The thumbnail's own data is a JPEG, whatever the file was.
        if (outcome.factor > 0) {
            index = add_panelaki(outcome.jpeg, path, QStringLiteral(".jpg"), engine::PasswordBytes(), false,
                                 outcome.factor, made_quality, outcome.shown);
            place_panel(index);
        }
        return !arrived || arrived(path, index);
    };
    // Two sizes go along: the one the thumbnail is made at and the one the present panels are laid
    // out with.
    work_->add(paths, QSize(new_thumb_w, new_thumb_h), quality, QSize(thumb_w, thumb_h), std::move(added),
               std::move(ended));
}

void Tpanels_frm::stop_thumbnail_files()
{
    work_->stop();
}

bool Tpanels_frm::making_thumbnails() const
{
    return work_->busy();
}

int Tpanels_frm::thumbnail_threads() const
{
    return work_->threads();
}

// Shows the panel's picture in the viewer. Nothing happens for an index out of range, and a file
// gone from disk is reported with missing_tail as the end of the message.
void Tpanels_frm::open_panel(int index, const QString &missing_tail)
{
    TPanelaki *p = panel(index);
    if (!p)
        return;
    if (!QFileInfo::exists(p->file_name())) {
        prompter_.information(viewers::missing_file_text(p->file_name(), missing_tail));
        return;
    }
    // A window kept on top would cover the viewer; viewer_closed() puts it on top again.
    set_stay_on_top(false);
    if (viewer_)
        p->show_in(*viewer_);
}

// A press with any button selects the panel and fills the status bar; the right button then opens
// the popup menu, unless the file has gone.
void Tpanels_frm::panel_pressed(TPanelaki *p, Qt::MouseButton button)
{
    const QString enc = p->encrypted() ? QStringLiteral("Encrypted") : QStringLiteral("Not Encrypted");
    if (!p->selected()) {
        clear_selected();
        p->set_panelaki_selected(true);
    }
    sb_enc->setText(enc);
    sb_name->setText(name_part(p->file_name()));
    if (!QFileInfo::exists(p->file_name())) {
        prompter_.information(viewers::missing_file_text(p->file_name(), viewers::kDeletedRenamedTail));
        return;
    }
    if (button == Qt::RightButton) {
        // Opened just to learn its size; if that fails, the menu gets an empty size text.
        QFile file(p->file_name());
        const QString size = file.open(QIODevice::ReadOnly) ? int_to_str_thousands(file.size()) : QString();
        pop_the_menu(p->file_name(), p->encrypted(), p->shrink_factor(), p->jpeg_quality(), size, p->thumb_size(),
                     p->panel_id());
    }
}

void Tpanels_frm::slide_show_btnClick()
{
    if (panelakia_count() < 2) {
        // A click has already toggled the checkable button, so a show that cannot start must set
        // it back; the missing file below undoes the toggle likewise.
        slide_show_btn->setChecked(false);
        prompter_.information(QStringLiteral("You must have more than one images in the \"Thumbnails window\" in order to see a slide show.\r"));
        return;
    }
    // The show starts at the selected picture, or at the first one when none is selected.
    int s = get_selected();
    if (s < 0)
        s = 0;
    TPanelaki *p = panel(s);
    if (!QFileInfo::exists(p->file_name())) {
        slide_show_btn->setChecked(!slide_show_btn->isChecked());
        prompter_.information(viewers::missing_file_text(p->file_name(), viewers::kDeletedRenamedTail));
        return;
    }
    set_stay_on_top(false);
    if (viewer_) {
        p->show_in(*viewer_);
        viewer_->start_slide_show();
    }
}

void Tpanels_frm::set_timer(bool on)
{
    if (on)
        Timer1->start();
    else
        Timer1->stop();
}

void Tpanels_frm::set_status_text(int panel, const QString &text)
{
    if (panel == 0)
        sb_name->setText(text);
    else if (panel == 1)
        sb_count->setText(text);
    else
        sb_enc->setText(text);
}

QString Tpanels_frm::status_text(int panel) const
{
    return panel == 0 ? sb_name->text() : panel == 1 ? sb_count->text() : sb_enc->text();
}

// Runs each second and also directly, wherever the display should not wait for the next tick. A
// slide show needs two thumbnails or more, and decrypting to memory switches its button off
// whatever the count.
void Tpanels_frm::Timer1Timer()
{
    const int count = panelakia_count();
    if (count >= 2) {
        sb_count->setText(QString::number(count) + QStringLiteral(" thumbs."));
        slide_show_btn->setEnabled(true);
    } else if (count == 1) {
        sb_count->setText(QStringLiteral("1 thumbnail."));
        slide_show_btn->setEnabled(false);
    } else {
        slide_show_btn->setEnabled(false);
        sb_count->setText(QStringLiteral("Zero thumbs."));
    }
    clear_all_images_btn->setEnabled(count >= 1);
    if (host_.decrypting_to_memory())
        slide_show_btn->setEnabled(false);
    if (keep_beside_main)
        follow_main_window();
}

// Hands the window's frame, the stick flags and the main window's frame to the viewers function of
// the same name, then applies the state that comes back. Does nothing when neither side is stuck
// or there is no main window.
void Tpanels_frm::follow_main_window()
{
    QWidget *main = host_.main_window();
    if (!main || (!stick_left && !stick_right))
        return;
    const QScreen *screen = main->screen() ? main->screen() : QApplication::primaryScreen();
    const int screen_width = screen ? screen->geometry().width() : 1024;
    viewers::StickState s;
    s.stick_left = stick_left;
    s.stick_right = stick_right;
    s.window = frameGeometry();
    const viewers::StickState after = viewers::follow_main_window(s, main->frameGeometry(), screen_width);
    // The result may carry changed stick flags, so the buttons are redrawn from them.
    stick_left = after.stick_left;
    stick_right = after.stick_right;
    update_stick_buttons();
    QRect r = after.window;
    // Wide enough for one thumbnail, by the same margin as the minimum size.
    r.setWidth(std::max(r.width(), thumb_w + 10));
    if (r != frameGeometry()) {
        move(r.topLeft());
        // The rectangle includes the window frame, but resize() takes the size without it. For a
        // wanted width of 400, with a frame of 396 around a window of 380, the borders take 16 and
        // the window gets 384.
        resize(r.width() - (frameGeometry().width() - width()), r.height() - (frameGeometry().height() - height()));
    }
    if (after.show && !panels_.empty())
        show();
}

void Tpanels_frm::update_stick_buttons()
{
    Left_btn->setChecked(stick_left);
    right_btn->setChecked(stick_right);
    // A stuck button shows the pin.
    Left_btn->setIcon(settings::image_list_icon(stick_left ? 62 : 60));
    right_btn->setIcon(settings::image_list_icon(stick_right ? 62 : 61));
}

// Sticking left lets go of the right side; a second click lets go of both. The tick at the end
// moves the window at once.
void Tpanels_frm::Left_btnClick()
{
    stick_left = !stick_left;
    if (stick_left)
        stick_right = false;
    update_stick_buttons();
    Timer1->start();
    Timer1Timer();
}

void Tpanels_frm::right_btnClick()
{
    stick_right = !stick_right;
    if (stick_right)
        stick_left = false;
    update_stick_buttons();
    Timer1->start();
    Timer1Timer();
}

void Tpanels_frm::dock_btnClick()
{
    // Taken before docking, while geometry() is still the floating place; WriteIni() and
    // undocked_bounds() rely on it.
    floating_bounds = geometry();
    // The main window docks it, shows its right panel and keeps the state.
    host_.dock_thumbnails(this);
}

// Records the state only; moving the window between parents is done elsewhere. A docked window
// must not follow the main window, so following and the buttons for it are switched off together.
void Tpanels_frm::set_docked(bool docked)
{
    docked_ = docked;
    keep_beside_main = !docked;
    dock_btn->setEnabled(!docked);
    Left_btn->setEnabled(!docked);
    right_btn->setEnabled(!docked);
}

void Tpanels_frm::set_stay_on_top(bool on)
{
    // The flag has a meaning only for a window of its own, not for a docked child.
    if (docked_ || !isWindow())
        return;
    settings::set_stays_on_top(this, on);
}

void Tpanels_frm::set_cursor_to_all_controls(const QCursor &cursor)
{
    setCursor(cursor);
    panels_frm_tb1->setCursor(cursor);
    container_panel->setCursor(cursor);
}

void Tpanels_frm::refresh_looks(bool live_help)
{
    panels_frm_tb1->update();
    set_cursor_to_all_controls(live_help ? host_.cursor(14, Qt::WhatsThisCursor)
                                         : host_.cursor(5, Qt::ArrowCursor));
}

void Tpanels_frm::show_toolbar_captions(bool on)
{
    settings::show_toolbar_captions(panels_frm_tb1, on);
}

// The remembered place, but wide enough for four thumbnails of the chosen size: a width of 100
// gives 460.
QRect Tpanels_frm::undocked_bounds() const
{
    QRect r = floating_bounds;
    r.setWidth(4 * new_thumb_w + 60);
    return r;
}

// Sets what new thumbnails are made at. An empty window takes the size over at once through
// clear_all_images(); otherwise the present panels keep their layout until they are cleared.
void Tpanels_frm::choose_thumb_size(const QSize &size, int Quality)
{
    new_thumb_w = size.width();
    new_thumb_h = size.height();
    quality = Quality;
    if (panelakia_count() == 0)
        clear_all_images();
    arrange_panels();
}

void Tpanels_frm::viewer_closed()
{
    set_stay_on_top(true);
    set_slide_button(false, true);
}

void Tpanels_frm::set_slide_button(bool down, bool enabled)
{
    slide_show_btn->setChecked(down);
    slide_show_btn->setEnabled(enabled && panelakia_count() >= 2);
}

// Called through the KeyPreview set up in the constructor; true means the key was used here.
bool Tpanels_frm::keyDown(QKeyEvent *event)
{
    // Keys act only while a thumbnail is selected.
    const int s = get_selected();
    if (s < 0)
        return false;
    if (event->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    viewers::MoveKey key;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        open_panel(s, viewers::kDeletedRenamedTail);
        return true;
    case Qt::Key_Left:
        key = viewers::MoveKey::Left;
        break;
    case Qt::Key_Right:
        key = viewers::MoveKey::Right;
        break;
    case Qt::Key_Up:
        key = viewers::MoveKey::Up;
        break;
    case Qt::Key_Down:
        key = viewers::MoveKey::Down;
        break;
    default:
        return false;
    }
    // Moves by the columns of the last arrangement, so up and down match the rows on screen. The
    // result indexes panels_ directly below and must therefore lie within the list.
    const int next = viewers::key_move(key, s, panelakia_count(), columns);
    select_panel(next);
    QScrollBar *bar = container_panel->verticalScrollBar();
    if (bar->maximum() > 0)
        bar->setValue(viewers::scroll_after_move(key, panels_[std::size_t(next)]->slot_top(), bar->value()));
    return true;
}

void Tpanels_frm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Another width can mean another number of columns, so the panels are laid out anew.
    arrange_panels();
}

void Tpanels_frm::wheelEvent(QWheelEvent *event)
{
    scroll(event->angleDelta().y() > 0);
    event->accept();
}

bool Tpanels_frm::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel over the thumbnails steps as over the rest of the window.
    if (watched == container_panel->viewport() && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent *>(event));
        // Returning true keeps the scroll area from scrolling a second time for the same event.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Tpanels_frm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (QWidget *main = host_.main_window(); main && keep_beside_main) {
        // Stick left means that this window's left edge touches the main window's right edge.
        // QRect::right() is left + width - 1, hence the + 1: a frame at 100 that is 800 wide has
        // right() 899, and this window goes to 900.
        if (stick_left)
            move(main->frameGeometry().right() + 1, y());
        else if (stick_right)
            move(main->frameGeometry().left() - frameGeometry().width(), y());
    }
}

// Closing hides the window and ends the queued work but keeps the panels. A docked window is
// floated first, so that it is closed as a window of its own.
void Tpanels_frm::closeEvent(QCloseEvent *event)
{
    stop_thumbnail_files();
    if (docked_) {
        // Floated again (and hidden) by the main window that docked it.
        host_.undock_thumbnails();
        // Applies when the host has left the window a child; setParent() then makes it a top-level
        // window that stays on top.
        if (!isWindow())
            setParent(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
        set_docked(false);
    } else {
        // Remembers where the window floated when it was closed.
        floating_bounds = geometry();
    }
    host_.show_right_panel(false);
    QWidget::closeEvent(event);
    hide();
}
