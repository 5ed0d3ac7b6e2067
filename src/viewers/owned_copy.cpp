#include "viewers/owned_copy.h"

#include "engine/delete_dir_unit.h"
#include "settings/show_boxes.h"

#include <utility>

namespace viewers {

void OwnedCopy::take(const QString &path, bool owned)
{
    release();
    if (owned)
        path_ = path;
}

void OwnedCopy::release()
{
    const QString path = std::exchange(path_, QString());
    settings::show_boxes(platform::prompter(), wipe_or_remove(path));
}

}  // namespace viewers
