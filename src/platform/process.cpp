#include "platform/process.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMetaObject>
#include <QPointer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <unistd.h>

namespace platform {

bool start_program(const QString &program, const QStringList &arguments, const QString &working_dir)
{
    if (program.isEmpty())
        return false;
    // The program and each argument are handed over as they are: no shell
    // ever sees them.
    return QProcess::startDetached(program, arguments, working_dir);
}

int run_program(const QString &program, const QStringList &arguments, QByteArray *output)
{
    if (program.isEmpty())
        return -1;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return -1;
    process.waitForFinished(-1);
    if (output)
        *output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

void run_program_async(const QString &program, const QStringList &arguments, QObject *context, ProgramDone done)
{
    // The process owns itself: it is freed once it has ended, whatever
    // became of context.
    auto *process = new QProcess;
    process->setProcessChannelMode(QProcess::SeparateChannels);
    QPointer<QObject> target(context);
    auto finish = [process, target, done = std::move(done)](int code) {
        const QByteArray output = code == -1 ? QByteArray() : process->readAllStandardOutput();
        process->deleteLater();
        if (target && done)
            QMetaObject::invokeMethod(target, [done, code, output] { done(code, output); }, Qt::QueuedConnection);
    };
    // A program that cannot be started gives errorOccurred only; one that
    // ends, normally or not, gives finished.
    QObject::connect(process, &QProcess::finished, process, [finish](int code, QProcess::ExitStatus status) {
        finish(status == QProcess::NormalExit ? code : -1);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(-1);
    });
    if (program.isEmpty()) {
        finish(-1);
        return;
    }
    process->start(program, arguments);
}

QUrl document_url(const QString &path_or_url)
{
    if (path_or_url.isEmpty())
        return {};
    // An existing file or a path is always a file, whatever its name looks
    // like ("http:x" in the current folder stays a file).
    if (path_or_url.startsWith(QLatin1Char('/')) || QFileInfo::exists(path_or_url))
        return QUrl::fromLocalFile(QFileInfo(path_or_url).absoluteFilePath());
    const QUrl url(path_or_url, QUrl::StrictMode);
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromUserInput(path_or_url);
}

bool open_document(const QString &path_or_url)
{
    const QUrl url = document_url(path_or_url);
    if (!url.isValid() || url.isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

bool is_executable_file(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.isFile() && ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

QString application_dir()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString application_file_path()
{
    return QCoreApplication::applicationFilePath();
}

}  // namespace platform
