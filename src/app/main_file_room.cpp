/*
 * Passes the file room's display calls to the boxes form and the wait window, and document opening
 * to the platform layer. The methods are thin and keep no state of their own between calls.
 */
#include "app/main_file_room.h"

#include "app/main_archive_room.h"
#include "app/main_window.h"
#include "platform/process.h"
#include "platform/prompter.h"
#include "settings/boxes_form.h"
#include "utilities/some_utility_functions.h"

#include <QVariant>

namespace app {

QString MainFileRoom::choose_destination(const QString &start, const QString &operation, const QString &count)
{
    (void)start; (void)operation; (void)count;
    return QString();  // TEMP
}

QString MainFileRoom::ask_new_name(const QString &old_name)
{
    (void)old_name;
    return QString();  // TEMP
}

int MainFileRoom::copy(const QString &source, const QString &destination)
{
    (void)source; (void)destination;
    return 1;  // TEMP
}

int MainFileRoom::move(const QString &source, const QString &destination)
{
    (void)source; (void)destination;
    return 1;  // TEMP
}

int MainFileRoom::rename(const QString &path, const QString &new_name)
{
    (void)path; (void)new_name;
    return 1;  // TEMP
}

void MainFileRoom::close_progress_grid()
{
    // The grid belongs to the boxes form, so without that form there is nothing to close and no
    // command is sent. The main window's handle goes along as the second handle.
    if (boxes_frm)
        send_progress_command(boxes_frm->handle(), w_.handle(), QStringLiteral("X"));
}

void MainFileRoom::show_working(const QString &text)
{
    // Needs a matching hide_working, since nothing here takes the wait window down by itself.
    show_compress_wait_frm(text);
}

void MainFileRoom::hide_working()
{
    hide_compress_wait_frm();
}

bool MainFileRoom::open_document(const QString &path)
{
    // The platform's result is returned unchanged, so the caller has to deal with a failure.
    return platform::open_document(path);
}

}  // namespace app
