#pragma once

// The windows that live for the whole run. The program's start makes them
// and hands this set (by reference) to the windows and objects that talk to
// them; a window not made yet, or already destroyed, reads as null.

#include <QPointer>

class TFileList_frm;
class Tboxes_frm;
class Tbubble_frm;
class Tchoice_frm;
class Tcompressing_wait_frm;
class Tlist_of_selected_frm;
class Tlog_frm;
class Tmessage_frm;
class Toptions_frm;
class Tpass_frm;
class Twhich_threads_frm;

namespace settings {

struct RunWindows {
    QPointer<Tlog_frm> log;
    QPointer<Tpass_frm> password;
    QPointer<Toptions_frm> options;
    // The progress window of commands that run on the main thread.
    QPointer<Tmessage_frm> progress;
    QPointer<Tcompressing_wait_frm> compressing;
    QPointer<Tchoice_frm> choice;
    // The confirmation list of the selected files.
    QPointer<TFileList_frm> file_list;
    QPointer<Tlist_of_selected_frm> selected;
    // The progress grid of the file commands.
    QPointer<Tboxes_frm> boxes;
    QPointer<Twhich_threads_frm> threads;
    // The live-help bubble; the main window makes it when none is given.
    QPointer<Tbubble_frm> bubble;
};

}  // namespace settings
