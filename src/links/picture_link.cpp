#include "links/picture_link.h"

namespace links {

namespace {

PictureLink *installed_link = nullptr;
PictureHost *installed_host = nullptr;

}  // namespace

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
