#pragma once

// Which way opening a file by its kind takes, and what decrypting a
// container to memory leaves in the log, apart from the windows.

#include "app/status_memo.h"
#include "links/viewer_link.h"
#include "links/viewer_table.h"

#include <QString>

#include <optional>

namespace app {

enum class OpenWay {
    // A viewer of the viewer table: the numbers of links::ViewerKind (a
    // kind without a name here is still a way).
    Images = int(links::ViewerKind::Images),  // the selected pictures as thumbnails
    Text = int(links::ViewerKind::Text),      // the text viewer
    Web = int(links::ViewerKind::Web),        // the web viewer
    Media = int(links::ViewerKind::Media),    // the media player
    Archive = int(links::ViewerKind::Archive),  // the archive window
    Missing = 100,        // no such file
    OldFormat,            // ".mvo": offer compatibility decryption
    ContainerToMemory,    // ".mvn" holding a picture: decrypt it to memory
    ContainerToViewer,    // ".mvn" holding another kind viewable in memory: ask, then decrypt it to memory for its viewer
    ContainerToFile,      // ".mvn" holding anything else: offer decryption to a file
    NoExtensionToMemory,  // no extension, and such files count as containers
    Program,              // ".exe" that is an executable file: start it
    Choice,               // the choice dialog
};

// The way of a viewer's row, and the row of a way (null for the ways that
// are not a viewer).
inline OpenWay viewer_way(links::ViewerKind kind) { return OpenWay(int(kind)); }
const links::ViewerRow *viewer_of_way(OpenWay way);

// What the way depends on besides the name.
struct OpenFacts {
    bool exists = true;
    // The file may be run (a regular file this user may execute).
    bool executable = false;
    // The option to decrypt files without extension.
    bool decrypt_no_extension = false;
    // The main window found a web viewer it may use.
    bool web_viewer_available = false;
    // The file is a decrypted file held in memory (no file on disk).
    bool in_memory = false;
    links::ViewerKinds viewers;
};

// The way for path (its extension decides, compared without case).
OpenWay way_for_file(const QString &path, const OpenFacts &facts);

// The way of a file that is not a container by its extension ext (with
// its dot, any case): the last step of the dispatch, also taken for a
// decrypted file in memory by its inner extension. A viewer's way when the
// viewer table has a row for ext whose viewer is there (and, in memory,
// that shows files from memory); else the choice dialog.
OpenWay way_for_kind(const QString &ext, const OpenFacts &facts);

// The name a ".mvn" container's own name says it holds: the file-name part
// of path without its last four characters.
QString container_inner_name(const QString &path);

// The box when the desktop's own opener could not open shown (a file's
// name or path).
QString desktop_open_failed_text(const QString &shown);

// Results of decrypting one container to memory.
enum MemoryResult : int {
    memory_ok = 0,
    memory_not_decrypted = 1,
    memory_wrong_password = 2,
    memory_not_viewable = 3,
    memory_no_thumbnail = -1,
    memory_record_mismatch = -15,
};

// The log row the decrypt-to-memory command makes of a result for the
// container path; none for other results.
std::optional<LogRow> memory_result_row(int result, const QString &path);

}  // namespace app
