#pragma once

// The archive routines' progress shown in the program's progress window.

#include "archive/big_archive_ops.h"

namespace archive {

// Drives message_frm (heading, file lines, bar; its Stop button stays off).
ArchiveProgress &progress_window();

}  // namespace archive
