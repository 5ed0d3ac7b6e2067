/*
 * Decides whether a path may be changed now by testing it, asking if required, and then clearing
 * its read-only bit.
 */
#include "settings/read_only_rule.h"

#include "utilities/some_utility_functions.h"

namespace settings {

QString read_only_question(const QString &path)
{
    return QStringLiteral("File :") + path + QStringLiteral(" is marked as read only.\r") +
           QStringLiteral("Do you want to proceed?");
}

bool read_only_rule(platform::Prompter &prompter, const QString &path, bool ask, const ReadOnlyTest &test,
                    const ReadOnlyClear &clear)
{
    bool read_only = false;
    // A supplied test replaces the file system's own, which counts as done only when it returns 1.
    const bool tested = test ? test(path, &read_only) : ::is_read_only(path, read_only) == 1;
    if (!tested || !read_only)
        return true;
    // Answering No returns before the bit is touched.
    if (ask && !prompter.confirm(read_only_question(path)))
        return false;
    // A bit that cannot be cleared leaves a file that cannot be changed.
    return clear ? clear(path) : ::clear_read_only(path);
}

}  // namespace settings
