#pragma once

// The live-help entries: a title and a short text for every help id that a
// control carries in its "Tag" property. Texts break their lines with "\r".

#include <QString>

class QObject;

#include <span>

namespace settings {

struct HelpEntry {
    int id;
    const char *title;
    const char *text;
};

// Every entry, in id order.
std::span<const HelpEntry> help_entries();

// The entry of id, or nullptr when id has none.
const HelpEntry *help_entry(int id);

// The help id a control carries (0 when it has none). Every window sets its
// controls' ids through set_help_id, so that live help finds them.
int help_id(const QObject *control);
void set_help_id(QObject *control, int id);

}  // namespace settings
