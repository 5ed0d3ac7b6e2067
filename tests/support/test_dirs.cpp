#include "support/test_dirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace test_support {

ScratchDir::ScratchDir() : dir_(QDir::tempPath() + QStringLiteral("/morvane-test-XXXXXX")) {}

QString ScratchDir::path() const { return dir_.path() + QLatin1Char('/'); }

QString ScratchDir::file(const QString &name) const { return path() + name; }

QString ScratchDir::write(const QString &name, const QByteArray &bytes) const
{
    const QString p = file(name);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write test file %s", qPrintable(p));
    return p;
}

QByteArray ScratchDir::read(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

IsolatedEnvironment::IsolatedEnvironment()
    : old_config_(qgetenv("MORVANE_CONFIG_DIR")), old_tmp_(qgetenv("TMPDIR"))
{
    qputenv("MORVANE_CONFIG_DIR", config_.path().toUtf8());
    qputenv("TMPDIR", temp_.path().toUtf8());
}

IsolatedEnvironment::~IsolatedEnvironment()
{
    if (old_config_.isNull())
        qunsetenv("MORVANE_CONFIG_DIR");
    else
        qputenv("MORVANE_CONFIG_DIR", old_config_);
    if (old_tmp_.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", old_tmp_);
}

QString IsolatedEnvironment::config_dir() const { return config_.path(); }
QString IsolatedEnvironment::temp_dir() const { return temp_.path(); }

} // namespace test_support
