#include "viewers/thumb_file_ops.h"

#include "engine/container/container_io.h"
#include "engine/delete_dir_unit.h"
#include "utilities/some_utility_functions.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>
#include <vector>

namespace viewers {

bool plain_file_name(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

RenameResult rename_keeping_others(const QString &path, const QString &new_name, QString *new_path)
{
    if (!plain_file_name(new_name))
        return RenameResult::BadName;
    const QString target = QFileInfo(path).absolutePath() + QLatin1Char('/') + new_name;
    if (new_path)
        *new_path = target;
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return RenameResult::Taken;
    const int result = container::rename_no_replace(path.toStdString(), target.toStdString());
    return result == 0 ? RenameResult::Done : result == EEXIST ? RenameResult::Taken : RenameResult::Failed;
}

int move_to_folder(const QString &path, const QString &folder, QString *written, engine::Boxes &boxes)
{
    const QString name = QFileInfo(path).fileName();
    QString target = folder + name;
    std::string error;
    container::File source = container::File::open_read(path.toStdString(), &error);
    if (!source.is_open() || !source.is_regular())
        return -1;
    const std::int64_t size = source.size(&error);
    if (size < 0)
        return -1;
    try {
        container::AtomicOutput out;
        if (!out.open(target.toStdString(), &error, container::Placement::keep_others))
            return -1;
        container::FdReader reader(source.fd(), 0, size);
        std::vector<char> buffer(std::size_t(1) << 20);
        for (;;) {
            const std::size_t n = reader.Read(buffer.data(), buffer.size());
            if (n == 0)
                break;
            out.stream().Write(buffer.data(), n);
        }
        struct stat st {};
        const mode_t mode = ::fstat(source.fd(), &st) == 0 ? mode_t(st.st_mode & 07777) : mode_t(0600);
        if (!out.commit(size, mode, &error))
            return -1;
        target = QString::fromStdString(out.target());
    } catch (const std::exception &) {
        return -1;
    }
    if (written)
        *written = target;
    try {
        return wipe_file(path, boxes) < 0 ? -10 : 0;
    } catch (const std::exception &) {
        return -10;
    }
}

}  // namespace viewers
