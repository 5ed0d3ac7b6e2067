#pragma once

// The read-only rule before a file or folder is changed, asked by the
// window that changes it: one that is not read-only may be changed at once;
// a read-only one is asked about through the prompter (when the option
// "when read only ask me" is on) and loses its read-only bit.

#include "platform/prompter.h"

#include <QString>

#include <functional>

namespace settings {

// false when the test itself fails (a missing file); *read_only otherwise.
using ReadOnlyTest = std::function<bool(const QString &path, bool *read_only)>;
// Clears only the read-only bit; false when it stays.
using ReadOnlyClear = std::function<bool(const QString &path)>;

// The question asked about a read-only path.
QString read_only_question(const QString &path);

// True when path may be changed now: it is not read-only (or cannot be
// tested), or the user said Yes (or was not asked) and its bit is cleared.
// test and clear default to the file system's own.
bool read_only_rule(platform::Prompter &prompter, const QString &path, bool ask, const ReadOnlyTest &test = {},
                    const ReadOnlyClear &clear = {});

}  // namespace settings
