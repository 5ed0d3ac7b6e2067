#pragma once

// Starting programs and opening documents with the desktop. Libraries are
// loaded with QLibrary directly by their users.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QObject;

namespace platform {

// Starts program with arguments, detached, never through a shell. false when
// it cannot be started.
bool start_program(const QString &program, const QStringList &arguments,
                   const QString &working_dir = QString());

// Runs program with arguments (never through a shell), waits for it and
// returns its exit code; -1 when it cannot be started or does not end
// normally. output, when given, receives what it wrote to its standard
// output. The calling thread waits without running its event loop: for
// short programs (a query); a program that may run long is started with
// run_program_async.
int run_program(const QString &program, const QStringList &arguments, QByteArray *output = nullptr);
// What run_program_async hands back: the exit code (-1 as run_program) and
// what the program wrote to its standard output.
using ProgramDone = std::function<void(int code, const QByteArray &output)>;
// Starts program with arguments (never through a shell) and returns at
// once; done runs later, queued on context's thread, when the program has
// ended (or could not be started), unless context is gone by then. The
// program is not stopped when context goes.
void run_program_async(const QString &program, const QStringList &arguments, QObject *context, ProgramDone done);
// Opens a file or address with the desktop's own opener. false when none.
bool open_document(const QString &path_or_url);
// The address open_document hands to the desktop: an absolute path or an
// existing file becomes a file address, a text with a scheme ("https:",
// "mailto:") stays as it is, anything else is read as user input.
QUrl document_url(const QString &path_or_url);

// True when path is a regular file that this user may execute.
bool is_executable_file(const QString &path);

// The folder of the running program, ending with "/", and its full path.
QString application_dir();
QString application_file_path();

}  // namespace platform
