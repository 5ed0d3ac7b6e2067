/*
 * Passes on the link's own answer about which viewers it offers.
 */
#include "links/viewer_link.h"

namespace links {

ViewerKinds available_viewers(const ViewerLink &link)
{
    return link.available();
}

}  // namespace links
