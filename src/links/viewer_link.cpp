#include "links/viewer_link.h"

namespace links {

namespace {

ViewerLink *installed = nullptr;

}  // namespace

ViewerLink &viewer_link()
{
    static ViewerLink none;
    return installed ? *installed : none;
}

void set_viewer_link(ViewerLink *link)
{
    installed = link;
}

ViewerKinds available_viewers(const ViewerLink &link)
{
    return link.available();
}

}  // namespace links
