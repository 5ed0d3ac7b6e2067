/*
 * Shortens the names of temporary copies for display and wipes an owned copy when it is replaced
 * or released.
 */
#include "viewers/owned_copy.h"

#include "engine/delete_dir_unit.h"
#include "settings/show_boxes.h"
#include "settings/wipe_run.h"
#include "utilities/path_parts.h"

#include <utility>

namespace viewers {

QString shown_name(const QString &path, bool temporary_copy)
{
    const QString name = utilities::file_name_part(path);
    if (!temporary_copy || !name.startsWith(QLatin1String("~@~!")))
        return name;
    // "~@~!7_a.txt" gives "a.txt"; "~@~!7_" has nothing after the tag and stays whole.
    const qsizetype tag_end = name.indexOf(QLatin1Char('_'));
    return tag_end > 0 && tag_end + 1 < name.size() ? name.mid(tag_end + 1) : name;
}

void OwnedCopy::take(const QString &path, bool owned)
{
    release();
    if (owned)
        path_ = path;
}

void OwnedCopy::release()
{
    // Emptied before the wipe, so a nested release() finds no copy to wipe twice.
    const QString path = std::exchange(path_, QString());
    settings::show_boxes(prompter_,
                         wipe_or_remove(path, settings::interactive_wipe(settings_, memo_)));
}

}  // namespace viewers
