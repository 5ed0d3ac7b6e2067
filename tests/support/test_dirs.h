#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <utility>
#include <vector>

#include <sys/types.h>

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

// Points the program's configuration and temporary folders, and the home
// folder with the desktop's data and configuration folders (HOME,
// XDG_DATA_HOME, XDG_CONFIG_HOME), at private folders for the lifetime of the
// object, and restores them afterwards.
class IsolatedEnvironment {
public:
    IsolatedEnvironment();
    ~IsolatedEnvironment();
    QString config_dir() const;
    QString temp_dir() const;
    QString home_dir() const;     // ends with "/"
    QString data_home() const;    // home_dir() + ".local/share/"
    QString config_home() const;  // home_dir() + ".config/"

private:
    ScratchDir config_;
    ScratchDir temp_;
    ScratchDir home_;
    std::vector<std::pair<const char *, QByteArray>> saved_;
};

// Puts a file where env's configuration folder was, so that every write of
// the settings fails while what was loaded stays readable; the folder comes
// back, empty, when this goes.
class BlockedConfigFolder {
public:
    explicit BlockedConfigFolder(const IsolatedEnvironment &env);
    ~BlockedConfigFolder();
    BlockedConfigFolder(const BlockedConfigFolder &) = delete;
    BlockedConfigFolder &operator=(const BlockedConfigFolder &) = delete;
    bool blocked() const { return blocked_; }

private:
    QString folder_;
    bool blocked_ = false;
};

// The permission bits of the unnamed files (O_TMPFILE) this process holds
// open in folder, found through /proc/self/fd.
QList<mode_t> unnamed_file_modes(const QString &folder);

} // namespace test_support
