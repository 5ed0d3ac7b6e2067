#pragma once

// The browser's rules that need no widget: the kind of a selected item and
// the commands it switches, the texts of the information panel and of the
// status bar, the memory meter, the preview's shrink factor and the path
// steps of the folder tree.
//
// Paths keep their spelling on disk; folder paths end with "/".

#include "links/browser_link.h"

#include <QColor>
#include <QLocale>
#include <QString>

#include <functional>

namespace browser {

// The kind of one selected item (file or folder) by its extension.
struct Kind {
    QString text;      // "Text ", "Sound ", ..., "Directory " ...; may be empty
    int code = -1;     // the kind icon's index, -1 for none
    bool archive = false;
    bool no_desktop_open = false;  // the desktop's opener is not offered
    bool old_format = false;       // the compatibility decryption is offered
};

// ext: the lower-case extension of the item's name with its dot (also for
// folders); decrypt_no_extension: files without extension count as
// containers.
Kind kind_of(const QString &ext, bool is_folder, bool has_subfolders, bool decrypt_no_extension);

// The information panel's kind line of one item: the kind text, followed by
// "File." for a file of a known kind.
QString kind_line(const Kind &kind, bool is_folder);

enum class Selection { None, Several, File, Folder };

// Which commands the selection switches on (frame and main window alike).
struct CommandStates {
    bool select_all_files = false;      // "Select all files"
    bool compress = false;              // compress_btn, CompressFiles1
    bool decompress = false;            // decompress_btn, DecompressFiles1, main Decompress1
    bool view_selected_images = false;  // Viewselectedimages1
    bool sfx = false;                   // main Selfextractingfile1, CreateSelfExtractingfile1
    bool sfx_mail = false;              // CreateSFXandEmailit1, main and frame
    bool view_contents = false;         // Viewcontentsoffile1
    bool desktop_open = false;          // Usewindowsopen1
    bool folder_info = false;           // ShowdirectoryInformation1
    bool id3 = false;                   // tbn_id3_view, EditID3tag1
    bool old_format = false;            // main CompatibilityDecryption1
};

// ext and kind as above (for None and Several they are not read).
CommandStates command_states(Selection selection, const QString &ext, const Kind &kind, bool outlook_available);

// What the main window takes of the command states.
links::MainCommandStates main_commands(const CommandStates &states);

// ---- texts --------------------------------------------------------------

// bytes / 1024 rounded to the nearest integer, halves to the even one.
qint64 kb_rounded(qint64 bytes);
// The single file's size in the status bar: kb_rounded with thousands
// separators + " KB".
QString size_kb_text(qint64 bytes);
// "[Read only] " and/or "[Hidden]".
QString attribute_text(bool read_only, bool hidden);
// "[" + items + "] items selected." and, when the selected-files list holds
// another number, " [" + files (thousands) + "] files selected.".
QString several_text(int items, int files);

// ---- memory meter and system information --------------------------------

struct Meter {
    int width = 0;
    QColor colour;
    QString hint;
};
// load: memory in use in percent; panel_width: the meter panel's width.
Meter memory_meter(qint64 load, int panel_width);

// x / 1024 rounded and grouped by the locale ("" for 0), followed by " KB".
QString kb_figure(qint64 bytes, const QLocale &locale);

struct SystemFigures {
    qint64 total_phys = 0, avail_phys = 0, load = 0;
    qint64 total_page = 0, avail_page = 0;
    qint64 total_virtual = 0, avail_virtual = 0;
    QString processor, platform;
};
QString system_information_text(const SystemFigures &f, const QLocale &locale);

// The text of the encrypted-file information box.
QString encrypted_information_text(const QString &path, int cipher_code, bool has_record);

// ---- preview ------------------------------------------------------------

// The preview's shrink factor: the integer part of the larger of the two
// picture-to-pane ratios, kept within 1..10.
int preview_factor(int picture_width, int picture_height, int pane_width, int pane_height);

// ---- paths --------------------------------------------------------------

// folder with a trailing "/".
QString with_slash(const QString &folder);
// What goto_path shows for path: path itself when it is a folder, else its
// folder part ("/x.txt" gives "/"); always with a trailing "/". Empty for a
// path that is not absolute.
QString folder_to_show(const QString &path);
// The parent of folder with its trailing "/"; empty at "/".
QString parent_folder(const QString &folder);
// The Up button is offered below the root.
inline bool up_enabled(const QString &current_folder) { return current_folder.size() > 1; }
// The last component of path (a folder's without its "/").
QString item_name(const QString &path);

// path shortened to fit max_width (as measured by width_of): the folders
// after the root are replaced by "..." from the first on until the text
// fits; the name itself is kept whole.
QString shorten_path(const QString &path, int max_width, const std::function<int(const QString &)> &width_of);

}  // namespace browser
