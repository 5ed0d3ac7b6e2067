/*
 * Keeps one on/off flag and brings the button, the menu item, the options window, the cursor and
 * the bubble into line with it. The flag changes only in start_stop_live_help, which the bubble
 * can call too, and the hint router reads it through a callback.
 */
#include "app/live_help_switch.h"

#include "help/bubble_form.h"
#include "looks/image_list.h"
#include "help/live_help.h"
#include "options/option_form.h"
#include "dialogs/run_windows.h"

#include <QAction>
#include <QToolButton>

namespace app {

LiveHelpSwitch::LiveHelpSwitch(QToolButton *button, QAction *item, std::function<void(int)> set_cursor,
                               settings::RunWindows &windows, const looks::CursorSource &cursors,
                               QObject *parent)
    : QObject(parent), button_(button), item_(item), set_cursor_(std::move(set_cursor)), windows_(windows)
{
    // A bubble made here is owned by this object, while one already in windows_ belongs to the
    // run. The destructor relies on that difference.
    if (!windows_.bubble) {
        owned_bubble_ = std::make_unique<Tbubble_frm>();
        windows_.bubble = owned_bubble_.get();
    }
    windows_.bubble->set_stop_live_help([this] { start_stop_live_help(); });
    windows_.bubble->set_cursor_source(&cursors);
    auto *hints = new settings::HintRouter([this] { return on_; }, windows_.bubble, this);
    hints->install();
}

LiveHelpSwitch::~LiveHelpSwitch()
{
    // A bubble of the run outlives the main window and its cursors.
    if (windows_.bubble && windows_.bubble != owned_bubble_.get())
        windows_.bubble->set_cursor_source(nullptr);
}

void LiveHelpSwitch::start_stop_live_help()
{
    // Flipped first, because the steps below show the new state.
    on_ = !on_;
    button_->setChecked(on_);
    const QIcon picture = settings::image_list_icon(on_ ? settings::kLiveHelpOnImage : settings::kLiveHelpOffImage);
    button_->setIcon(picture);
    item_->setIcon(picture);
    if (Toptions_frm *options = windows_.options)
        options->show_live_help(on_);
    set_cursor_(on_ ? 14 : 5);
    if (!on_ && windows_.bubble)
        windows_.bubble->close();
}

}  // namespace app
