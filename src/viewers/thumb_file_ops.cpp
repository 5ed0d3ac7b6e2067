#include "viewers/thumb_file_ops.h"

#include "engine/container/container_io.h"
#include "engine/delete_dir_unit.h"
#include "utilities/some_utility_functions.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

namespace viewers {

bool plain_file_name(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QString free_name_in(const QString &folder, const QString &name)
{
    if (!QFileInfo::exists(folder + name) && !QFileInfo(folder + name).isSymLink())
        return name;
    const QString ext = utilities::extract_file_ext(name);
    const QString stem = name.left(name.size() - ext.size());
    for (int n = 1;; ++n) {
        const QString candidate = stem + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + ext;
        if (!QFileInfo::exists(folder + candidate) && !QFileInfo(folder + candidate).isSymLink())
            return candidate;
    }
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
    // QFile::rename never replaces an existing file.
    return QFile::rename(path, target) ? RenameResult::Done : RenameResult::Failed;
}

int move_to_folder(const QString &path, const QString &folder, QString *written)
{
    const QString name = QFileInfo(path).fileName();
    const QString target = folder + free_name_in(folder, name);
    std::string error;
    container::File source = container::File::open_read(path.toStdString(), &error);
    if (!source.is_open() || !source.is_regular())
        return -1;
    const std::int64_t size = source.size(&error);
    if (size < 0)
        return -1;
    try {
        container::AtomicOutput out;
        if (!out.open(target.toStdString(), &error))
            return -1;
        container::FdReader reader(source.fd(), 0, size);
        std::vector<char> buffer(std::size_t(1) << 20);
        for (;;) {
            const std::size_t n = reader.Read(buffer.data(), buffer.size());
            if (n == 0)
                break;
            out.stream().Write(buffer.data(), n);
        }
        if (!out.commit(size, &error))
            return -1;
    } catch (const std::exception &) {
        return -1;
    }
    QFile::setPermissions(target, QFile::permissions(path));
    if (written)
        *written = target;
    try {
        return wipe_file(path) < 0 ? -10 : 0;
    } catch (const std::exception &) {
        return -10;
    }
}

}  // namespace viewers
