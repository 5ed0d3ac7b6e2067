#include "links/viewer_link.h"

namespace links {

ViewerKinds available_viewers(const ViewerLink &link)
{
    ViewerKinds kinds = link.available();
    kinds.thumbnails = kinds.thumbnails || picture_link().available();
    return kinds;
}

}  // namespace links
