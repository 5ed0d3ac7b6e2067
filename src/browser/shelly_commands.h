#pragma once

// How the user works the browser frame: the keys of the file list and the
// folder tree, the mouse in both, drags of the selection, the frame's
// toolbar buttons and its popup menu. The selection is made here; the
// commands themselves are the main window's, reached through BrowserHost.

#include "links/browser_link.h"

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QString>

namespace platform {
class Prompter;
}

class BrowserHost;
class QKeyEvent;
class QMouseEvent;
class TShelly_Frame;

namespace browser {

// The popup's first caption for count selected files.
QString selection_caption(int count);

class ShellyCommands : public QObject {
public:
    // Installs itself on frame's list views, tree and popup; host is not
    // owned and may be null.
    ShellyCommands(TShelly_Frame &frame, platform::Prompter &prompter, BrowserHost *host);

    // The toolbar buttons (and their keys and popup items).
    void tbn_select_files_in_dirClick();
    void clever_select(bool Recursive);
    void tbn_up_dirClick();
    void tbn_refreshClick();
    void tbn_show_imagesClick();
    void tbn_id3_viewClick();
    // The popup: its first caption when it opens, its first item.
    void shelly_popupPopup();
    void Hello1Click();
    // Opens the popup at the mouse cursor.
    void popit(QPoint at);

    // The keys; true when the key was used up.
    bool sh_lvKeyDown(QKeyEvent *key);
    void sh_lvKeyUp(QKeyEvent *key);
    bool sh_tvKeyDown(QKeyEvent *key);
    void sh_tvKeyUp(QKeyEvent *key);
    // A file of the list was double clicked.
    void file_double_clicked(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void list_pressed(Qt::MouseButton button, QPoint global);
    void tree_pressed();
    bool start_drag(QMouseEvent *move);
    void enter_on(const QString &path, const QString &ext, bool folder);
    void open_file(const QString &path, const QString &ext, links::PathCommand picture_command);
    bool is_list(QObject *o) const;
    bool is_list_viewport(QObject *o) const;

    TShelly_Frame &frame_;
    platform::Prompter &prompter_;
    BrowserHost *host_;
    QPoint press_at_;
    bool press_left_ = false;
    QHash<int, QObject *> keys_down_;  // key -> the list or tree that got its press
};

}  // namespace browser
