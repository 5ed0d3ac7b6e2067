/*
 * Decides from a file's name and a few facts how it is to be opened, without opening it.
 * way_for_file settles missing files, containers and names without extension, and passes the rest
 * to way_for_kind, which looks in the viewer table. Viewer ways share their numbers with the
 * viewer kinds, so a cast leads from row to way and a search leads back. The remaining functions
 * make texts for boxes and the log.
 */
#include "app/open_by_kind.h"

#include "utilities/some_utility_functions.h"
#include "utilities/path_parts.h"

namespace app {

QString desktop_open_failed_text(const QString &shown)
{
    // The desktop's opener reports no result code, so the box gives none.
    return QStringLiteral("Could open this file: ") + shown +
           QStringLiteral("\rUsing the desktop.\r\rThe most common reason for this is,\rthat there is no application "
                          "associated with this file type.");
}

QString container_inner_name(const QString &path)
{
    // Four is the length of ".mvn": "cat.jpg.mvn" gives "cat.jpg", whose own extension then
    // counts. qMin keeps the cut within a shorter name, which becomes empty.
    return utilities::file_name_part(path).chopped(qMin<qsizetype>(4, utilities::file_name_part(path).size()));
}

const links::ViewerRow *viewer_of_way(OpenWay way)
{
    for (const links::ViewerRow &row : links::viewer_table())
        if (viewer_way(row.kind) == way)
            return &row;
    return nullptr;
}

OpenWay way_for_kind(const QString &ext, const OpenFacts &facts)
{
    if (ext == QLatin1String(".exe"))
        return facts.executable ? OpenWay::Program : OpenWay::Choice;
    const links::ViewerRow *row = links::viewer_row(ext);
    if (!row)
        return OpenWay::Choice;
    links::ViewerKinds v = facts.viewers;
    // Works on a copy of the flags: the web viewer counts only if it is both among the viewers and
    // found usable.
    v.web = v.web && facts.web_viewer_available;
    // row->viewer is a pointer to a member of ViewerKinds, so this reads the flag of the one
    // viewer the row needs.
    if (!(v.*row->viewer) || (facts.in_memory && !row->open_memory))
        return OpenWay::Choice;
    return viewer_way(row->kind);
}

OpenWay way_for_file(const QString &path, const OpenFacts &facts)
{
    // Comes before the name is looked at, so a missing container is reported missing and no
    // decryption is offered.
    if (!facts.exists)
        return OpenWay::Missing;
    const QString ext = utilities::lower_extension(path);
    if (ext == QLatin1String(".mvo"))
        return OpenWay::OldFormat;
    if (ext == QLatin1String(".mvn")) {
        const QString inner = utilities::lower_extension(container_inner_name(path));
        // The picture test comes first, so a picture that is also viewable in memory still takes
        // the picture way.
        if (is_picture_file(inner))
            return OpenWay::ContainerToMemory;
        if (links::viewable_in_memory(inner))
            return OpenWay::ContainerToViewer;
        return OpenWay::ContainerToFile;
    }
    // With the option off, such a name goes on to way_for_kind.
    if (ext.isEmpty() && facts.decrypt_no_extension)
        return OpenWay::NoExtensionToMemory;
    return way_for_kind(ext, facts);
}

std::optional<LogRow> memory_result_row(int result, const QString &path)
{
    const QString name = utilities::file_name_part(path);
    switch (result) {
    case memory_ok:
        return LogRow{QStringLiteral("Decrypted: ") + path, QStringLiteral("ok")};
    case memory_not_decrypted:
        return LogRow{QStringLiteral("Could not decrypt. ") + path, QStringLiteral("Error")};
    case memory_wrong_password:
        return LogRow{QStringLiteral("Incorrect password for: ") + name, QStringLiteral("Password?")};
    case memory_not_viewable:
        return LogRow{name + QStringLiteral(" is not viewable image. Cannot display it."), QStringLiteral("File type")};
    case memory_no_thumbnail:
        return LogRow{QStringLiteral("Could not make thumbnail of: ") + path, QStringLiteral("Error")};
    case memory_record_mismatch:
        return LogRow{QStringLiteral("Integrity Record does not match the resulting file: ") + path,
                      QStringLiteral("Error")};
    default:
        return std::nullopt;
    }
}

}  // namespace app
