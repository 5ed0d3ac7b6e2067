#pragma once

// The viewers by the kind of file, one row each: the extensions of the kind,
// whether a decrypted file of it is viewed from memory, how a file of it is
// opened, and what the browser calls it. Opening by kind, decrypting to
// memory and the browser's kind line all read this table; a new viewer is a
// row here plus its own files.

#include "links/viewer_link.h"

#include <QByteArray>
#include <QString>

#include <span>
#include <string_view>

namespace links {

enum class ViewerKind { Images, Text, Web, Media, Archive };

// What an opener may ask of the program besides the viewers.
class OpenHost {
public:
    virtual ~OpenHost() = default;
    virtual ViewerLink &viewers() = 0;
    // The selection becomes file alone, unless it holds it already.
    virtual void select_only(const QString &file) = 0;
    // The browser shows what the viewer may have changed.
    virtual void refresh_browser() = 0;
};

// The browser's kind text ("Text ", ...) and the kind icon's index; no
// text: the browser names no kind.
struct KindLabel {
    const char *text = nullptr;
    int code = -1;
};

// Lower-case extensions, each with its dot.
using Extensions = std::span<const std::string_view>;

struct ViewerRow {
    ViewerKind kind;
    Extensions extensions;
    // The viewer a file of the kind needs (in ViewerKinds).
    bool ViewerKinds::*viewer;
    // A decrypted file of the kind is viewed from memory (never written to
    // the disk); the others are decrypted to a file to be opened.
    bool viewable_in_memory;
    // The wait cursor is up while the viewer opens.
    bool busy;
    // Opens a file on disk; delete_after: file is a plaintext copy the
    // viewer owns and wipes.
    void (*open)(OpenHost &host, const QString &file, const QString &ext, bool delete_after);
    // Shows a decrypted file held in memory under name, its stored name;
    // null where files of the kind are not shown from memory by their
    // viewer (pictures go to the thumbnails instead).
    void (*open_memory)(ViewerLink &viewers, const QByteArray &bytes, const QString &name, const QString &ext);
    KindLabel label;
    // A narrower label for some of the extensions (sounds among the media).
    Extensions narrow_extensions;
    KindLabel narrow_label;
};

std::span<const ViewerRow> viewer_table();

// The row of ext (with its dot, any case); null when no viewer takes it.
const ViewerRow *viewer_row(const QString &ext);
const ViewerRow &viewer_row(ViewerKind kind);

// A decrypted file of extension ext may be viewed from memory.
bool viewable_in_memory(const QString &ext);

// The label the browser gives ext (the row's, or its narrower one); none
// for an extension no viewer takes.
KindLabel kind_label(const QString &ext);

}  // namespace links
