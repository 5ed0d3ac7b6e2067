#pragma once

// Starts the real program, offscreen, from a private copy of its folder with
// its own settings, temporary and runtime folders, and answers its questions
// through the test script it reads.

#include "app/main_block.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <functional>
#include <memory>

#include <unistd.h>

namespace program_test {

inline const QString kBinDir = QStringLiteral(MORVANE_BIN_DIR) + QLatin1Char('/');

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *d : {"bin", "cfg", "tmp", "rt", "data", "home"})
            ASSERT_TRUE(QDir().mkpath(root.path() + QLatin1String(d)));
        QFile::setPermissions(root.path() + QStringLiteral("rt"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QStringList names = app::companion_files();
        names << QStringLiteral("morvane");
        for (const QString &n : names)
            ASSERT_TRUE(QFile::copy(kBinDir + n, bin() + n)) << n.toStdString() << " is not built";
    }

    QString bin() const { return root.path() + QStringLiteral("bin/"); }
    QString home() const { return root.path() + QStringLiteral("home/"); }
    QString data(const QString &name = QString()) const { return root.path() + QStringLiteral("data/") + name; }
    QString temp_folder() const
    {
        return root.path() + QStringLiteral("tmp/dovitemp-") + QString::number(::getuid()) + QLatin1Char('/');
    }
    bool temp_folder_empty() const
    {
        return QDir(temp_folder()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty();
    }

    // Starts the program in the data folder with the script lines script
    // (written as name + ".script").
    std::unique_ptr<QProcess> start(const QStringList &args, const QStringList &script, const QString &name)
    {
        const QString script_file = root.write(name + QStringLiteral(".script"), script.join('\n').toUtf8());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MORVANE_CONFIG_DIR"), root.path() + QStringLiteral("cfg"));
        env.insert(QStringLiteral("TMPDIR"), root.path() + QStringLiteral("tmp"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.path() + QStringLiteral("rt"));
        // The first start writes the file types into the user's desktop files.
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral(".local/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral(".config"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("MORVANE_TEST_SCRIPT"), script_file);
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(data());
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (child_setup)
            p->setChildProcessModifier(child_setup);
        p->start(bin() + QStringLiteral("morvane"), args);
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }

    // Runs the program to its end; the transcript it wrote.
    QStringList run(const QStringList &args, QStringList script, int *exit_code,
                    const QString &name = QStringLiteral("run"))
    {
        const QString transcript = root.path() + name + QStringLiteral(".transcript");
        script << QStringLiteral("transcript ") + transcript;
        auto p = start(args, script, name);
        EXPECT_TRUE(p->waitForFinished(300000));
        *exit_code = p->exitCode();
        return read_transcript(transcript);
    }

    static QStringList read_transcript(const QString &path)
    {
        return QString::fromUtf8(test_support::ScratchDir::read(path)).split('\n', Qt::SkipEmptyParts);
    }

    static QStringList with_prefix(const QStringList &lines, const QString &prefix)
    {
        QStringList out;
        for (const QString &l : lines)
            if (l.startsWith(prefix))
                out << l.mid(prefix.size());
        return out;
    }

    test_support::ScratchDir root;
    // Runs in the program's process before it starts (limits, signals;
    // nothing that allocates).
    std::function<void()> child_setup;
};

}  // namespace program_test
