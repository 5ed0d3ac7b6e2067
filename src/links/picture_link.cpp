#include "links/picture_link.h"

namespace links {

namespace {

PictureLink *installed_link = nullptr;
PictureHost *installed_host = nullptr;

}  // namespace

void PictureLink::thumbnail_files(const QStringList &paths, ThumbnailArrived arrived, ThumbnailsEnded ended)
{
    for (const QString &path : paths) {
        const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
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

PictureLink &picture_link()
{
    static PictureLink none;
    return installed_link ? *installed_link : none;
}

void set_picture_link(PictureLink *link)
{
    installed_link = link;
}

PictureHost &picture_host()
{
    static PictureHost none;
    return installed_host ? *installed_host : none;
}

void set_picture_host(PictureHost *host)
{
    installed_host = host;
}

}  // namespace links
