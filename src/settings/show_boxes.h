#pragma once

// Shows the boxes an engine routine handed back, in order, each with an OK
// button.

#include "engine/outcome.h"
#include "platform/prompter.h"

namespace settings {

inline void show_boxes(platform::Prompter &prompter, const engine::Boxes &boxes)
{
    for (const engine::Box &box : boxes)
        prompter.message_box(box.kind, platform::Buttons::Ok, box.text);
}

}  // namespace settings
