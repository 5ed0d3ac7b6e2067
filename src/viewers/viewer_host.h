#pragma once

// The main window as the file viewers (the player, the byte viewer) reach
// it. app::Program answers; the base class answers while there is none.

#include "engine/status_output.h"
#include "looks/cursor_source.h"

#include <QCursor>

class QWidget;

namespace viewers {

class ViewerHost : public looks::CursorSource {
public:
    virtual ~ViewerHost() = default;
    // The main window (its caption tells of a clean-up); nullptr when none.
    virtual QWidget *main_window() const { return nullptr; }
    // The main window's live help: whether it is on, and its switch.
    virtual bool live_help_on() const { return false; }
    virtual void toggle_live_help() {}
    // The plain look of the tool bars (the colourful one when false).
    virtual bool serious_look() const { return true; }
    // The program's cursor of a number, or fallback while it has none.
    QCursor cursor(int /*number*/, Qt::CursorShape fallback) const override { return QCursor(fallback); }
    // The main window's status memo for the viewer's wipes; it drops the
    // lines once the main window is gone.
    virtual engine::StatusSink status_memo() const { return {}; }
};

// host's status memo; none without a host.
inline engine::StatusSink host_status_memo(const ViewerHost *host)
{
    return host ? host->status_memo() : engine::StatusSink();
}

}  // namespace viewers
