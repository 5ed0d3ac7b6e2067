#pragma once

// Which help page explains what: the page (and anchor) of every live-help
// id, of every window, and of the control a user asks about with F1. Page
// names are relative to the help collection's document folder
// ("encrypt.html", "options-advanced.html#threads").

#include <QString>
#include <QStringList>

class QWidget;

namespace settings {

// The help collection that ships beside the program, and the compressed
// help file it registers (both are needed).
inline constexpr const char *kHelpCollection = "Morvane.qhc";
inline constexpr const char *kHelpDocumentation = "Morvane.qch";
// The namespace and folder of the pages inside the collection.
inline constexpr const char *kHelpNamespace = "org.morvane.help";
inline constexpr const char *kHelpFolder = "doc";
// The page Contents opens.
inline constexpr const char *kHelpFirstPage = "index.html";

// The page of a live-help id; empty when the id has none.
QString help_page_of_id(int id);
// The page of a window by its class name ("Toptions_frm"); empty when none.
QString help_page_of_window_class(const QString &class_name);
// The page that explains w: on the way up from w, the first page of a
// live-help id, of a named control that has a page of its own (the options
// window's category buttons and pages) or of a window class; else the
// first page.
QString help_page_for(const QWidget *w);

// Every live-help id and window class the tables know, for checks.
QList<int> help_ids_with_pages();
QStringList window_classes_with_pages();

// The full address of a page inside the collection (inline: the help
// module builds it too).
inline QString help_url(const QString &page)
{
    return QStringLiteral("qthelp://%1/%2/%3").arg(QLatin1String(kHelpNamespace), QLatin1String(kHelpFolder), page);
}

}  // namespace settings
