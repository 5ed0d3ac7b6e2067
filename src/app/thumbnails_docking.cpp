/*
 * Moves one window between a layout inside the main window and a free top-level window. A click on
 * the button, or dock_now, leads to the same switch, which reparents the window, stores the new
 * state, and brings the button's look and the dock's own state into line. The docked_ flag records
 * where the window really is, while the button's checked state is only its display and may briefly
 * differ.
 */
#include "app/thumbnails_docking.h"

#include "app/docked_wheel.h"
#include "app/thumbnails_dock.h"
#include "looks/image_list.h"
#include "settings/my_registry.h"
#include "settings/show_boxes.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace app {

ThumbnailsDocking::ThumbnailsDocking(QToolButton *button, QWidget *site, std::function<void(bool)> show_right_panel,
                                     std::function<void()> narrow, platform::OutputFileOps *outputs,
                                     QObject *parent)
    : QObject(parent), button_(button), site_(site), show_right_panel_(std::move(show_right_panel)),
      narrow_(std::move(narrow)), outputs_(outputs)
{
}

void ThumbnailsDocking::set_thumbnails_dock(ThumbnailsDock *dock)
{
    dock_ = dock;
    // Made once. The handler reads dock_ at each wheel turn, so a later change of dock needs no
    // new wheel object.
    if (!wheel_) {
        // The wheel over the docked thumbnails scrolls them by half a
        // thumbnail, whichever control is under the pointer.
        wheel_ = new DockedWheel(
            [this](QWidget *under, bool up) {
                if (!docked_ || dock_ == nullptr || !is_over_thumbnails(under))
                    return false;
                dock_->scroll(up);
                return true;
            },
            this);
    }
}

bool ThumbnailsDocking::thumbnails_docked() const
{
    return button_->isChecked();
}

bool ThumbnailsDocking::dock_now()
{
    if (dock_ == nullptr || dock_->window() == nullptr)
        return false;
    if (!thumbnails_docked())
        tbn_doc_itClick();
    return thumbnails_docked();
}

void ThumbnailsDocking::tbn_doc_itClick()
{
    if (dock_ == nullptr || dock_->window() == nullptr) {
        // A click may already have flipped the button, so it is put back to the real state.
        button_->setChecked(docked_);
        return;
    }
    QWidget *panels = dock_->window();
    if (site_->layout() == nullptr) {
        auto *site = new QVBoxLayout(site_);
        site->setContentsMargins(0, 0, 0, 0);
    }
    // Decided by docked_ and not by the button, which a click has already flipped but dock_now has
    // not.
    if (!docked_) {
        panels->setParent(site_);
        site_->layout()->addWidget(panels);
        show_right_panel_(true);
        settings::log_unwritten_settings(write_docked_panels(true, outputs_));
        panels->show();
        docked_into_site();
    } else {
        show_right_panel_(false);
        site_->layout()->removeWidget(panels);
        // Qt hides a widget when its parent changes, so show() has to follow; it comes after the
        // floating geometry is set.
        panels->setParent(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
        undocked_from_site();
        panels->show();
        settings::log_unwritten_settings(write_docked_panels(false, outputs_));
    }
    dock_->arrange_panels();
}

void ThumbnailsDocking::docked_into_site()
{
    docked_ = true;
    dock_->set_docked(true);
    button_->setChecked(true);
    button_->setText(QStringLiteral("Undoc&k"));
    button_->setIcon(settings::image_list_icon(7));
}

void ThumbnailsDocking::undocked_from_site()
{
    docked_ = false;
    button_->setText(QStringLiteral("Doc&k"));
    button_->setIcon(settings::image_list_icon(6));
    button_->setChecked(false);
    dock_->set_docked(false);
    dock_->window()->setGeometry(dock_->floating_bounds());
    show_right_panel_(false);
    narrow_();
}

}  // namespace app
