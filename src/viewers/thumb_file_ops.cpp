/*
 * Renames a file within its own folder and turns the numeric result into a RenameResult.
 */
#include "viewers/thumb_file_ops.h"

#include "engine/file_copy.h"

#include <QFileInfo>

#include <cerrno>

namespace viewers {

bool plain_file_name(const QString &name)
{
    return engine::is_single_name(name);
}

RenameResult rename_keeping_others(const QString &path, const QString &new_name, QString *new_path)
{
    if (!plain_file_name(new_name))
        return RenameResult::BadName;
    // Filled in before the rename is tried, so it is set for Taken and Failed too, but left alone
    // for BadName.
    if (new_path)
        *new_path = QFileInfo(path).absolutePath() + QLatin1Char('/') + new_name;
    const int result = engine::rename_in_folder(path, new_name);
    return result == 0 ? RenameResult::Done : result == EEXIST ? RenameResult::Taken : RenameResult::Failed;
}

}  // namespace viewers
