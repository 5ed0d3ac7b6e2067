/*
 * Makes thumbnails one by one on the calling thread, so both callbacks run before the call
 * returns.
 */
#include "links/picture_link.h"

namespace links {

void PictureLink::thumbnail_files(const QStringList &paths, ThumbnailArrived arrived, ThumbnailsEnded ended)
{
    for (const QString &path : paths) {
        const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        // A dot counts only after the last slash: "/a/P.JPG" gives ".jpg", "/a.b/c" gives an empty
        // extension.
        const QString ext = dot > slash ? path.mid(dot).toLower() : QString();
        const int index = thumbnail_file(path, ext);
        arrange_thumbnails();
        if (arrived && !arrived(path, index)) {
            if (ended)
                ended(true);
            return;
        }
    }
    if (ended)
        ended(false);
}

}  // namespace links
