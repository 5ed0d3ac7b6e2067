#pragma once

// Shows the boxes an engine routine handed back, in order, each with an OK
// button.

#include "engine/outcome.h"
#include "platform/prompter.h"

#include <QtGlobal>

namespace settings {

inline void show_boxes(platform::Prompter &prompter, const engine::Boxes &boxes)
{
    for (const engine::Box &box : boxes)
        prompter.message_box(box.kind, platform::Buttons::Ok, box.text);
}

// Logs the boxes of a settings write that failed where none is shown (a
// window going away).
inline void log_unwritten_settings(const engine::Outcome &written)
{
    for (const engine::Box &box : written.boxes)
        qWarning("Morvane: the settings could not be written: %s", qPrintable(box.text));
}

}  // namespace settings
