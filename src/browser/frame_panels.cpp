// The panels around the list: the docked selected-files list, the
// status bar, the picture preview, the memory meter and the information
// boxes.

#include "browser/shelly_fame.h"

#include "browser/preview.h"
#include "engine/enc_decr.h"
#include "platform/prompter.h"
#include "dialogs/pacer.h"
#include "settings/show_boxes.h"
#include "utilities/some_utility_functions.h"

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLocale>

// Works the panels around the list and the boxes opened from the browser. Docking moves one
// selected-files window between dock_pnl and a window of its own, with docked_ pointing to it and
// float_size_ remembering its free size. A preview takes two steps: load_preview_image keeps the
// path and the status text and sends a request, and preview_made later shows either the picture,
// fitted by reset_image, or the failure label. The memory meter and the information boxes fetch
// their figures and leave the wording to functions in browser.
void TShelly_Frame::dock_list()
{
    if (!selected_list_)
        return;
    docked_ = selected_list_;
    dock_pnl->show();
    if (docked_->parentWidget() != dock_pnl) {
        // The size is taken before setParent, because the panel's layout resizes the list once it
        // is a child. dock_pnlUnDock gives this size back.
        if (docked_->isWindow())
            float_size_ = docked_->size();
        docked_->setParent(dock_pnl, Qt::Widget);
        dock_pnl->layout()->addWidget(docked_);
        // Hidden on its own, the list takes its panel and bar with it.
        docked_->removeEventFilter(this);
        docked_->installEventFilter(this);
    }
    docked_->show_docked(true);
    // Qt hides a widget when its parent changes, so the list must be shown again even if it was
    // visible before.
    docked_->show();
}

void TShelly_Frame::dock_pnlUnDock(QPoint at)
{
    if (!docked_)
        return;
    Tlist_of_selected_frm *list = docked_;
    docked_ = nullptr;
    dock_pnl->layout()->removeWidget(list);
    // The list window belongs to the run, not to the browser.
    list->setParent(nullptr, Qt::Tool);
    list->show_docked(false);
    dock_pnl->hide();
    // The larger value wins in each direction: a kept size of 300x200 with a minimum of 320x150
    // gives 320x200.
    list->resize(float_size_.expandedTo(list->minimumSize()));
    list->move(at);
    list->show();
}

void TShelly_Frame::set_status_panel(int panel, const QString &text)
{
    if (panel != 2) {
        sb1->set_text(panel, text);
        sb1->repaint();
        return;
    }
    // The count of the selected files changes with every file added or
    // taken: it is shown paced (the first change at once).
    count_text_ = text;
    // The callback reads count_text_ when it runs, not when it was requested, so several changes
    // between two runs end with the newest text on the bar.
    if (!count_pacer_)
        count_pacer_ = new settings::Pacer(settings::kPaceInterval, [this] {
            sb1->set_text(2, count_text_);
            sb1->repaint();
        }, this);
    count_pacer_->request();
}

void TShelly_Frame::list_window_closed()
{
    dock_pnl->hide();
    if (host_)
        host_->list_window_closed();
}

void TShelly_Frame::load_preview_image(const QString &FileName)
{
    im->setToolTip(QStringLiteral("Double click to enlarge\n\n") + FileName);
    preview_file_path_ = FileName;
    // Must be read before the next line overwrites panel 1. preview_made puts the picture's size
    // behind this text.
    preview_kept_status_ = sb1->text(1);
    sb1->set_text(1, QStringLiteral("Loading preview"));
    // The new selection and the status are on the screen while the picture
    // is made (painted now, without running the event loop).
    if (isVisible())
        repaint();
    if (!preview_maker_) {
        preview_maker_ = new browser::PreviewMaker(this);
        connect(preview_maker_, &browser::PreviewMaker::made, this, &TShelly_Frame::preview_made);
    }
    preview_maker_->request(FileName, preview_panel->contentsRect().size());
}

// Also false before the first preview, when no maker has been created yet.
bool TShelly_Frame::preview_loading() const
{
    return preview_maker_ && preview_maker_->pending();
}

void TShelly_Frame::preview_made(const browser::PreviewResult &result)
{
    if (result.metafile_not_drawn)
        prompter_.error(QStringLiteral("Not able to draw metafile:") + result.file_name);
    QPixmap pm;
    // A negative factor and bytes that do not load as JPEG end alike: the label replaces the
    // picture, and reset_image then does nothing because im is hidden.
    if (result.factor < 0 || !pm.loadFromData(result.jpeg, "JPG")) {
        sb1->set_text(1, QString());
        im->hide();
        lbl_no_load->show();
        return;
    }
    preview_jpeg_ = pm;
    preview_picture_size_ = pm.size();
    im->setPixmap(preview_jpeg_);
    sb1->set_text(1, preview_kept_status_ + QStringLiteral("   [") + QString::number(result.height) +
                         QLatin1Char('x') + QString::number(result.width) + QLatin1Char(']'));
    // Shown before the fitting, since reset_image returns at once for a hidden picture.
    im->show();
    reset_image();
}

void TShelly_Frame::reset_image()
{
    if (!im->isVisibleTo(this) || preview_jpeg_.isNull())
        return;
    const QRect box = preview_panel->contentsRect();
    // The 6 leaves a margin: a panel of 206x156 inside gives the picture a box of 200x150.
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
    // The bar keeps 2 pixels free above and below: in a panel 20 high it is 16 high. A negative
    // width from the meter becomes 0.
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
    prompter_.information(browser::system_information_text(f, QLocale::system()));
}

void TShelly_Frame::EncyptedFileInformation1Click()
{
    const QString path = selected_item_path_;
    const QFileInfo fi(path);
    // isFile is false for a folder and for a path that no longer exists, so both get the same
    // request as an empty path.
    if (path.isEmpty() || !fi.isFile()) {
        prompter_.information(QStringLiteral("Please select a file."));
        return;
    }
    const engine::HeaderRead read = engine::read_container_header(path);
    // Whatever the reading reported is shown first, on success too; the general message below
    // comes on top of it only after a failure.
    settings::show_boxes(prompter_, read.outcome.boxes);
    if (!read.outcome.ok()) {
        prompter_.information(
            QStringLiteral("This file: [") + path +
            QStringLiteral("]\rIs either not in valid <MVN> encrypted format,\rOr it is not be accessible (check if it is in use)."));
        return;
    }
    prompter_.information(browser::encrypted_information_text(path, read.header.cipher_code, read.header.has_record));
}
