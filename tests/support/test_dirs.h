#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace test_support {

// A private temporary folder for one test; removed when it goes out of scope.
class ScratchDir {
public:
    ScratchDir();
    QString path() const;                          // ends with "/"
    QString file(const QString &name) const;       // path() + name
    QString write(const QString &name, const QByteArray &bytes) const;
    static QByteArray read(const QString &path);

private:
    QTemporaryDir dir_;
};

// Points the program's configuration and temporary folders at private
// folders for the lifetime of the object, and restores them afterwards.
class IsolatedEnvironment {
public:
    IsolatedEnvironment();
    ~IsolatedEnvironment();
    QString config_dir() const;
    QString temp_dir() const;

private:
    ScratchDir config_;
    ScratchDir temp_;
    QByteArray old_config_;
    QByteArray old_tmp_;
};

} // namespace test_support
