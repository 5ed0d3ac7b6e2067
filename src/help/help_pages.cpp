/*
 * Finds the help page for an id, a window class or a widget in three constant tables.
 * help_page_for ties them together: it climbs from the widget through its parents and at each step
 * tries the id, then the control's name, then the class, so the nearest widget with a match
 * decides. Each table lookup answers an empty string when nothing matches, which lets the climb go
 * on. The tables are constants, so calls share no changing state and may come in any order.
 */
#include "help/help_pages.h"

#include "help/help_entries.h"

#include <QWidget>

#include <algorithm>
#include <iterator>

namespace settings {

namespace {

// The page may carry an anchor after "#", and several ids may share one page: 63, 65, 66, 68 and
// 69 lead to the same place.
struct IdPage {
    int id;
    const char *page;
};

// In id order. Every id a control carries has a row, also 404, which has
// no live-help entry of its own.
constexpr IdPage kIdPages[] = {
    {1, "encrypt.html"},
    {2, "decrypt.html"},
    {3, "decrypt-to-memory.html"},
    {4, "options.html"},
    {5, "logs.html"},
    {6, "thumbnails.html#dock"},
    {7, "live-help.html"},
    {8, "main-window.html#exit"},
    {9, "help-window.html"},
    {10, "browser.html#tree"},
    {11, "browser.html#select-folder"},
    {12, "browser.html#select-tree"},
    {13, "browser.html#refresh"},
    {14, "wipe.html"},
    {15, "thumbnails.html"},
    {16, "selected-files.html"},
    {17, "browser.html#list"},
    {18, "browser.html#preview"},
    {19, "logs.html#status-memo"},
    {21, "browser.html#memory"},
    {25, "archive-create.html"},
    {26, "archive-open.html"},
    {27, "main-window.html#about"},
    {30, "thumbnails.html#dock"},
    {31, "thumbnails.html#clear"},
    {32, "thumbnails.html#stick"},
    {33, "picture-viewer.html#slide-show"},
    {34, "picture-viewer.html#full-screen"},
    {40, "options-files.html#delete"},
    {41, "options-files.html#read-only"},
    {42, "options-files.html#no-extension"},
    {43, "options-interface.html#focus"},
    {44, "options-interface.html#captions"},
    {45, "options-interface.html#video-on-top"},
    {46, "options-images.html#fit"},
    {47, "options-images.html#thumbnail-size"},
    {48, "threads.html"},
    {49, "options-advanced.html#random-names"},
    {50, "options-interface.html#tips"},
    {52, "options-advanced.html#wipe"},
    {53, "options-interface.html#id3"},
    {54, "options-images.html#clear"},
    {55, "options-advanced.html#clear-password"},
    {56, "options-shell-view.html#auto-thumbnails"},
    {57, "options-images.html#names"},
    {58, "options-shell-view.html#colours"},
    {59, "options-advanced.html#retype"},
    {60, "picture-viewer.html#next"},
    {61, "picture-viewer.html#fit"},
    {62, "picture-viewer.html#zoom"},
    {63, "picture-viewer.html#colours"},
    {65, "picture-viewer.html#colours"},
    {66, "picture-viewer.html#colours"},
    {67, "picture-viewer.html#rotate"},
    {68, "picture-viewer.html#colours"},
    {69, "picture-viewer.html#colours"},
    {70, "picture-viewer.html#wallpaper"},
    {71, "picture-viewer.html#save"},
    {72, "options-interface.html#look"},
    {73, "options-interface.html#look"},
    {74, "options-files.html#hidden"},
    {75, "app-lock.html"},
    {76, "options-app-lock.html#password"},
    {77, "options-app-lock.html#password"},
    {78, "options-app-lock.html#change"},
    {79, "options-app-lock.html#password"},
    {80, "options-images.html#slide-show"},
    {81, "options-images.html#slide-show"},
    {82, "options-advanced.html#integrity"},
    {83, "options-advanced.html#cipher"},
    {85, "byte-viewer.html#pages"},
    {86, "byte-viewer.html#pages"},
    {87, "byte-viewer.html#hex"},
    {88, "byte-viewer.html"},
    {90, "mp3-tag.html"},
    {100, "thumbnails.html#thumbnail"},
    {300, "archive-open.html#extract"},
    {302, "archive-open.html#select"},
    {304, "archive-open.html#select"},
    {306, "archive-open.html"},
    {308, "archive-open.html#list"},
    {310, "archive-open.html#destination"},
    {312, "archive-open.html#relative"},
    {400, "archive-create.html"},
    {404, "archive-create.html#destination"},
    {405, "archive-create.html#name"},
    {410, "archive-create.html#password"},
    {415, "archive-create.html#list"},
    {420, "archive-create.html#destination"},
    {421, "archive-create.html#destination"},
    {425, "archive-create.html#list"},
    {430, "archive-create.html#password"},
    {801, "options-shell-view.html#desktop"},
};

// The class name must match exactly, so renaming a window class means changing its row too;
// otherwise the climb passes that window by.
struct WindowPage {
    const char *class_name;
    const char *page;
};

// Rows may stand in any order, as this table is searched from the top; if a class had two rows,
// the first would win.
constexpr WindowPage kWindowPages[] = {
    {"Tcrypt_frm", "main-window.html"},
    {"TShelly_Frame", "browser.html"},
    {"Tlist_of_selected_frm", "selected-files.html"},
    {"TFileList_frm", "selected-files.html#confirm"},
    {"Toptions_frm", "options.html"},
    {"Tpass_frm", "passwords.html"},
    {"Tset_super_pass_frm", "app-lock.html"},
    {"Tlog_frm", "logs.html#log-window"},
    {"Tmessage_frm", "logs.html#progress"},
    {"Tboxes_frm", "logs.html#progress"},
    {"Twhich_threads_frm", "threads.html#running"},
    {"Twait_frm", "threads.html#wait"},
    {"Tbubble_frm", "live-help.html"},
    {"Ttip_frm", "main-window.html#tips"},
    {"Tabout_frm", "main-window.html#about"},
    {"Tpanels_frm", "thumbnails.html"},
    {"TPanelaki", "thumbnails.html#thumbnail"},
    {"Tchange_pnl_wid_frm", "thumbnails.html#size"},
    {"Tpic_frm", "picture-viewer.html"},
    {"Ttext_frm", "text-viewer.html"},
    {"Tweb_frm", "web-viewer.html"},
    {"Tview_bytes_frm", "byte-viewer.html"},
    {"Tavi_frm", "media-player.html"},
    {"Tid3_set_frm", "mp3-tag.html"},
    {"Tcopy_to_frm", "file-commands.html#copy"},
    {"Tchange_file_name_frm", "file-commands.html#rename"},
    {"Tarchive_frm", "archive-open.html"},
    {"Tenter_compressed_file_password_frm", "archive-open.html#password"},
    {"Tcompress_dlg_frm", "archive-create.html"},
    {"Tcompressing_wait_frm", "archive-create.html#progress"},
    {"Tcompressor_frame", "archive-format.html"},
    {"Tmail_creation_frm", "mail.html"},
    {"Thelp_frm", "help-window.html"},
};

// Controls without a live-help id of their own that have a page: the
// options window's category buttons and their pages.
struct ControlPage {
    // Ties the row to one window, so a control with the same object name in another window does
    // not get this page.
    const char *window_class;
    const char *control;
    const char *page;
};

// Object names are compared with regard to case, so "AppLock_btn" and "appLock_pnl" must be
// spelled just as the controls are.
constexpr ControlPage kControlPages[] = {
    {"Toptions_frm", "files_btn", "options-files.html"},
    {"Toptions_frm", "files_pnl", "options-files.html"},
    {"Toptions_frm", "interface_btn", "options-interface.html"},
    {"Toptions_frm", "interface_pnl", "options-interface.html"},
    {"Toptions_frm", "directory_btn", "options-shell-view.html"},
    {"Toptions_frm", "directory_pnl", "options-shell-view.html"},
    {"Toptions_frm", "image_btn", "options-images.html"},
    {"Toptions_frm", "image_pnl", "options-images.html"},
    {"Toptions_frm", "advanced_btn", "options-advanced.html"},
    {"Toptions_frm", "advanced_pnl", "options-advanced.html"},
    {"Toptions_frm", "AppLock_btn", "options-app-lock.html"},
    {"Toptions_frm", "appLock_pnl", "options-app-lock.html"},
};

// Needs both the widget's object name and the class of its top-level window to match a row. A
// widget named "files_pnl" in a Toptions_frm gives "options-files.html"; an unnamed one gives an
// empty string at once.
QString help_page_of_control(const QWidget *w)
{
    const QString name = w->objectName();
    if (name.isEmpty())
        return {};
    // For a widget that is itself a window, window() returns that widget. The name comes from the
    // meta-object, so it is the class of the actual object, not of the QWidget pointer.
    const char *window_class = w->window()->metaObject()->className();
    for (const ControlPage &c : kControlPages)
        if (name == QLatin1String(c.control) && qstrcmp(window_class, c.window_class) == 0)
            return QString::fromLatin1(c.page);
    return {};
}

}  // namespace

QString help_page_of_id(int id)
{
    // Binary search for the first row whose id is not below the wanted one, which works only while
    // kIdPages stays in ascending order. Id 20 lands on the row of 21, and 900 on the end.
    const auto it = std::lower_bound(std::begin(kIdPages), std::end(kIdPages), id,
                                     [](const IdPage &p, int v) { return p.id < v; });
    // Both misses end here: past the last row, or on a row with a higher id. The end must be
    // tested first, since it may not be dereferenced. Id 0, a control without help, lands on row 1
    // and gives an empty string.
    if (it == std::end(kIdPages) || it->id != id)
        return {};
    return QString::fromLatin1(it->page);
}

QString help_page_of_window_class(const QString &class_name)
{
    for (const WindowPage &w : kWindowPages)
        if (class_name == QLatin1String(w.class_name))
            return QString::fromLatin1(w.page);
    return {};
}

// Answers a page even for a null widget, so callers need no check of their own for an empty
// result.
QString help_page_for(const QWidget *w)
{
    // parentWidget() also leads from a child window to its owner, so a dialog without a page of
    // its own can get the page of the window that owns it.
    for (; w != nullptr; w = w->parentWidget()) {
        // The id comes first because it is the most exact: a control with id 40 gets
        // "options-files.html#delete", even inside "files_pnl", whose own page is only reached by
        // children without an id.
        QString page = help_page_of_id(help_id(w));
        if (page.isEmpty())
            page = help_page_of_control(w);
        // Tried for every widget on the way up and not just for windows, so a class used for an
        // embedded widget can have a row too.
        if (page.isEmpty())
            page = help_page_of_window_class(QString::fromLatin1(w->metaObject()->className()));
        if (!page.isEmpty())
            return page;
    }
    return QString::fromLatin1(kHelpFirstPage);
}

QList<int> help_ids_with_pages()
{
    // Keeps the table's ascending order.
    QList<int> ids;
    for (const IdPage &p : kIdPages)
        ids << p.id;
    return ids;
}

QStringList window_classes_with_pages()
{
    // Lists the classes in table order. The classes in kControlPages are not added from there;
    // Toptions_frm appears through its own window row.
    QStringList names;
    for (const WindowPage &w : kWindowPages)
        names << QString::fromLatin1(w.class_name);
    return names;
}

}  // namespace settings
