#pragma once

// What an engine routine hands back besides its result: the boxes the app
// layer shows for it, in order, each with an OK button. The engine shows
// none itself.

#include "platform/prompter.h"

#include <QList>
#include <QString>

namespace engine {

struct Box {
    platform::BoxKind kind = platform::BoxKind::Information;
    QString text;

    bool operator==(const Box &) const = default;
};

using Boxes = QList<Box>;

}  // namespace engine
