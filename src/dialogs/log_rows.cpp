/*
 * Both queries scan the rows and stop at the first match, so an empty log answers false to each.
 */
#include "dialogs/log_rows.h"

namespace settings {

bool LogRows::has_items() const
{
    for (const LogRow &r : rows_)
        if (!r.text.isEmpty() || !r.status.isEmpty())
            return true;
    return false;
}

bool LogRows::has_nonok_items() const
{
    // The comparison is exact: "Ok" counts as not ok.
    for (const LogRow &r : rows_)
        if (!r.status.isEmpty() && r.status != "ok" && r.status != "OK")
            return true;
    return false;
}

}  // namespace settings
