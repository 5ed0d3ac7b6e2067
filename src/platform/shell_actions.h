#pragma once

// The file managers' context-menu items "Encrypt with Morvane" and "Decrypt
// with Morvane", for the current user: a Dolphin service menu, Nautilus and
// Nemo scripts, and two Thunar custom actions in its uca.xml (where the other
// actions stay as they were). Each starts the program with "e" or "d" and the
// chosen files. Removal takes away only what was written here.

#include "platform/plain/status.h"

#include <QString>
#include <QStringList>

namespace platform {

class OutputFileOps;

// Writes every action for the program at program (its full path). A failure
// carries its message (actions written before it stay). Both write their
// files through outputs (none: the real file operations).
Status install_shell_actions(const QString &program, OutputFileOps *outputs = nullptr);
// Removes them; missing ones are no failure.
Status remove_shell_actions(OutputFileOps *outputs = nullptr);

// The files the actions live in (Thunar's uca.xml last).
QStringList shell_action_files();

}  // namespace platform
