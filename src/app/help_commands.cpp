/*
 * Opens the help, the about window, the splash and a comments mail, and finds the desktop's
 * standard folders. Both help commands only choose a page; open_help_page shows it and reports a
 * failure through the prompter.
 */
#include "app/help_commands.h"

#include "platform/process.h"
#include "platform/prompter.h"
#include "dialogs/about_form.h"
#include "help/help_pages.h"
#include "help/help_module.h"
#include "dialogs/splash.h"
#include "utilities/globals.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

namespace app {

void start_help(platform::Prompter &prompter)
{
    // focusWidget gives null when no widget of the program has the focus, and that null is passed
    // on.
    open_help_page(prompter, settings::help_page_for(QApplication::focusWidget()));
}

void help_contents(platform::Prompter &prompter)
{
    open_help_page(prompter, QString::fromLatin1(settings::kHelpFirstPage));
}

void open_help_page(platform::Prompter &prompter, const QString &page)
{
    if (!settings::show_help(app_dir + QLatin1String(settings::kHelpCollection), page))
        prompter.error(QStringLiteral(
            "Unable to open the help file.\rCheck that the file: 'Morvane.qhc' exists in the application directory."));
}

void tbn_aboutClick(platform::Prompter &prompter, QWidget *parent, const looks::CursorSource *cursors)
{
    // exec returns only when the window is closed, so it can live on the stack.
    Tabout_frm about(prompter, parent, cursors);
    about.exec();
}

void showsplash(QWidget *parent)
{
    // show returns at once, so the splash is on the heap and deletes itself when closed. The
    // window flag makes it a top-level window despite its parent, and the modality has to be set
    // before show to take effect.
    auto *splash = new Tsplash_frm(parent);
    splash->setWindowFlag(Qt::Window);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->setWindowModality(Qt::ApplicationModal);
    splash->show();
}

QString comments_link()
{
    return QStringLiteral("mailto:") + QLatin1String(kCommentsAddress) +
           QStringLiteral("?subject=Feedback about Morvane  Version 4.03.01&body=Comments about the application: ");
}

void Contactus1Click(platform::Prompter &prompter)
{
    if (!platform::open_document(comments_link()))
        prompter.error(
            QStringLiteral("The automatic email creation needs a mail program set up on this desktop.\r"));
}

// location is a StandardLocation value passed as an int. The result ends with a slash, so a file
// name can be appended directly: "/home/u/Documents" gives "/home/u/Documents/".
QString special_folder(int location)
{
    QString path = QStandardPaths::writableLocation(QStandardPaths::StandardLocation(location));
    if (path.isEmpty() || !QDir().mkpath(path))
        return QStringLiteral("/");
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

}  // namespace app
