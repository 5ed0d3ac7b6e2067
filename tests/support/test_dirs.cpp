/*
 * Gives tests folders and environment variables of their own, and puts things back when the
 * objects go. ScratchDir is the base: it owns one temporary folder, and IsolatedEnvironment holds
 * three of them and points the environment at them. BlockedConfigFolder works on the folder of a
 * living IsolatedEnvironment, so it has to be destroyed before that object. The last function
 * stands apart and looks up this process's own open files in /proc.
 */
#include "support/test_dirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace test_support {

ScratchDir::ScratchDir() : dir_(QDir::tempPath() + QStringLiteral("/morvane-test-XXXXXX")) {}

QString ScratchDir::path() const { return dir_.path() + QLatin1Char('/'); }

QString ScratchDir::file(const QString &name) const { return path() + name; }

// The name may hold subfolders, which are made first. A failure ends the whole test program, so
// callers can use the returned path without a check.
QString ScratchDir::write(const QString &name, const QByteArray &bytes) const
{
    const QString p = file(name);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write test file %s", qPrintable(p));
    return p;
}

// A file that cannot be opened gives a null array, which isEmpty() does not tell from an empty
// file.
QByteArray ScratchDir::read(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The three folders are members, so they are made before this body changes TMPDIR and lie under
// the outer temporary folder. A ScratchDir made later lands inside temp_.
IsolatedEnvironment::IsolatedEnvironment()
{
    const std::pair<const char *, QString> values[] = {
        {"MORVANE_CONFIG_DIR", config_.path()},
        {"TMPDIR", temp_.path()},
        {"HOME", home_.path()},
        {"XDG_DATA_HOME", data_home()},
        {"XDG_CONFIG_HOME", config_home()},
    };
    for (const auto &[name, value] : values) {
        saved_.emplace_back(name, qgetenv(name));
        qputenv(name, value.toUtf8());
    }
}

IsolatedEnvironment::~IsolatedEnvironment()
{
    // A null value means the variable was not set, so it is removed again instead of being left
    // empty. The folders are deleted after this body, when the variables no longer name them.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second.isNull())
            qunsetenv(it->first);
        else
            qputenv(it->first, it->second);
    }
}

QString IsolatedEnvironment::config_dir() const { return config_.path(); }

BlockedConfigFolder::BlockedConfigFolder(const IsolatedEnvironment &env) : folder_(env.config_dir())
{
    // Drops the final "/", since a plain file cannot be opened under a path that ends in one.
    folder_.chop(1);
    QFile blocker(folder_);
    // Opening for writing creates the file, and it stays when blocker closes. If the folder cannot
    // be removed, no file is tried and blocked() stays false.
    blocked_ = QDir(folder_).removeRecursively() && blocker.open(QIODevice::WriteOnly);
}

BlockedConfigFolder::~BlockedConfigFolder()
{
    QFile::remove(folder_);
    QDir().mkpath(folder_);
}
QString IsolatedEnvironment::temp_dir() const { return temp_.path(); }
QString IsolatedEnvironment::home_dir() const { return home_.path(); }
QString IsolatedEnvironment::data_home() const { return home_.path() + QStringLiteral(".local/share/"); }
QString IsolatedEnvironment::config_home() const { return home_.path() + QStringLiteral(".config/"); }

QList<mode_t> unnamed_file_modes(const QString &folder)
{
    // The links in /proc show resolved paths, so a folder reached through a symbolic link would
    // not match without this.
    QString canonical = QFileInfo(folder).canonicalFilePath();
    if (!canonical.endsWith(QLatin1Char('/')))
        canonical += QLatin1Char('/');
    QList<mode_t> modes;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // QDir::System is needed because a link whose target has no name counts as broken and would be
    // left out.
    for (const QString &fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString link = fds.filePath(fd);
        char buffer[4096];
        const ssize_t n = ::readlink(QFile::encodeName(link).constData(), buffer, sizeof buffer);
        if (n <= 0)
            continue;
        const QString target = QFile::decodeName(QByteArray(buffer, n));
        // An unnamed file in /tmp/a shows as "/tmp/a/#123 (deleted)". A further "/" after the
        // folder means the file lies in a subfolder.
        if (!target.startsWith(canonical + QLatin1Char('#'))
            || !target.endsWith(QStringLiteral(" (deleted)")) || target.mid(canonical.size()).contains(QLatin1Char('/')))
            continue;
        struct stat st {};
        // stat goes through the link to the open file itself, so it works though the file has no
        // name. The mask drops the file type bits.
        if (::stat(QFile::encodeName(link).constData(), &st) == 0)
            modes << (st.st_mode & 07777);
    }
    return modes;
}

} // namespace test_support
