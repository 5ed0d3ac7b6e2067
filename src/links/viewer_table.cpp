/*
 * Maps a file's extension to the viewer that takes it, through one constant table. viewer_row()
 * finds a row by extension or by kind; viewable_in_memory() and kind_label() answer from the row
 * found. The rows' function pointers do the opening: open works through an OpenHost on a file on
 * disk, open_memory hands decrypted bytes straight to a ViewerLink. An extension in no row yields
 * null, false or an empty label.
 */
#include "links/viewer_table.h"

#include "utilities/myConstants.h"
#include "utilities/some_utility_functions.h"

#include <algorithm>
#include <array>

namespace links {

namespace {

constexpr std::array<std::string_view, 1> archive_extensions = {".cmp"};

bool holds(Extensions list, const QString &ext)
{
    if (ext.isEmpty())
        return false;
    // Extensions are compared whole, dot included: .CMP is lowered and matches .cmp, while cmp
    // without its dot does not. lower must outlive wanted, which only points into its buffer.
    const QByteArray lower = utilities::ascii_lower(ext).toUtf8();
    const std::string_view wanted(lower.constData(), size_t(lower.size()));
    return std::find(list.begin(), list.end(), wanted) != list.end();
}

// Order matters only for an extension two rows would hold; none does.
const ViewerRow rows[] = {
    {ViewerKind::Images, image_extensions, &ViewerKinds::thumbnails, true, true,
     [](OpenHost &host, const QString &file, const QString &, bool) {
         // The thumbnails show the selection, which holds files on disk.
         host.select_only(file);
         host.viewers().show_selected_images();
     },
     nullptr, {}, {}, {}},
    {ViewerKind::Text, text_extensions, &ViewerKinds::text, true, true,
     [](OpenHost &host, const QString &file, const QString &, bool delete_after) {
         host.viewers().show_text(file, delete_after, false);
     },
     [](ViewerLink &viewers, const QByteArray &bytes, const QString &name, const QString &) {
         viewers.show_text_memory(bytes, name, false);
     },
     {"Text ", 0}, {}, {}},
    {ViewerKind::Web, web_extensions, &ViewerKinds::web, false, true,
     [](OpenHost &host, const QString &file, const QString &, bool) { host.viewers().show_web(file); }, nullptr,
     {"Web ", 5}, {}, {}},
    {ViewerKind::Media, multimedia_extensions, &ViewerKinds::media, true, true,
     [](OpenHost &host, const QString &file, const QString &ext, bool delete_after) {
         // A player that cannot load a copy wipes it itself.
         host.viewers().play_media(file, ext, delete_after);
     },
     [](ViewerLink &viewers, const QByteArray &bytes, const QString &name, const QString &ext) {
         viewers.play_media_memory(bytes, name, ext);
     },
     {"Multimedia ", 2}, sound_extensions, {"Sound ", 1}},
    // The archive window is modal: no wait cursor over it.
    {ViewerKind::Archive, archive_extensions, &ViewerKinds::archive, false, false,
     [](OpenHost &host, const QString &file, const QString &, bool) {
         host.viewers().open_archive(file);
         // open_archive() returns once the modal window is closed, so the refresh picks up what
         // was done there.
         host.refresh_browser();
     },
     nullptr, {"Compressed ", 6}, {}, {}},
};

}  // namespace

std::span<const ViewerRow> viewer_table()
{
    return rows;
}

const ViewerRow *viewer_row(const QString &ext)
{
    for (const ViewerRow &row : rows)
        if (holds(row.extensions, ext))
            return &row;
    return nullptr;
}

const ViewerRow &viewer_row(ViewerKind kind)
{
    // The result is dereferenced without a test for the end, so each ViewerKind must have its row;
    // add the row together with the enumerator.
    return *std::find_if(std::begin(rows), std::end(rows), [kind](const ViewerRow &row) { return row.kind == kind; });
}

bool viewable_in_memory(const QString &ext)
{
    const ViewerRow *row = viewer_row(ext);
    return row && row->viewable_in_memory;
}

KindLabel kind_label(const QString &ext)
{
    const ViewerRow *row = viewer_row(ext);
    if (!row)
        return {};
    // The narrow list is consulted only after the row matched, so its extensions must stand in the
    // row's own list too. A sound gets code 1, other media code 2.
    return holds(row->narrow_extensions, ext) ? row->narrow_label : row->label;
}

}  // namespace links
