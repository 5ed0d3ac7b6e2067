#pragma once

// The thumbnails window and the picture viewer as the main window and the
// browser reach them (PictureLink), and the main window as those two reach
// it (PictureHost). app::Program hands each to the other side; the base
// classes are stand-ins that do nothing.

#include "engine/password_bytes.h"
#include "engine/status_output.h"

#include <QByteArray>
#include <QCursor>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace links {

class PictureLink {
public:
    virtual ~PictureLink() = default;

    // The thumbnails window and the picture viewer exist.
    virtual bool available() const { return false; }

    // ---- Thumbnails window ----
    virtual void show_thumbnails(bool stay_on_top) { (void)stay_on_top; }
    virtual int thumbnail_count() const { return 0; }
    virtual void clear_thumbnails() {}
    // Removes the thumbnail at index (nothing for an index out of range).
    virtual void remove_thumbnail(int index) { (void)index; }
    virtual void arrange_thumbnails() {}
    // Makes the thumbnail of a plain picture file and adds it: its index, or
    // -1 when none could be made.
    virtual int thumbnail_file(const QString &path, const QString &ext)
    {
        (void)path;
        (void)ext;
        return -1;
    }
    // One file of a batch had its turn: the new thumbnail's index, or -1
    // when none could be made. false stops the batch (and all others).
    using ThumbnailArrived = std::function<bool(const QString &path, int index)>;
    // The batch is over; stopped when it was stopped before its end.
    using ThumbnailsEnded = std::function<void(bool stopped)>;
    // Thumbnails of plain picture files, added in the order of paths; the
    // window makes them on worker threads and returns at once. This
    // stand-in makes them one by one with thumbnail_file before it returns.
    virtual void thumbnail_files(const QStringList &paths, ThumbnailArrived arrived, ThumbnailsEnded ended);
    // Every batch stops: files not yet added get no thumbnail.
    virtual void stop_thumbnail_files() {}
    // The same for a picture decrypted into memory: the password it was
    // decrypted with stays with the thumbnail (and goes with it).
    virtual int thumbnail_decrypted(const QByteArray &picture, const QString &container,
                                    const QString &inner_ext, const engine::PasswordBytes &password)
    {
        (void)picture;
        (void)container;
        (void)inner_ext;
        (void)password;
        return -1;
    }
    // The window's one-second timer (counts, following the main window).
    virtual void set_thumbnail_timer(bool on) { (void)on; }
    // Panel 0 (text) or 1 (a percentage 1..100 or a text) of its status bar.
    virtual void set_thumbnail_status(int panel, const QString &text)
    {
        (void)panel;
        (void)text;
    }
    // Scrolls the thumbnails to their end when the window scrolls at all.
    virtual void scroll_thumbnails_to_end() {}
    // The thumbnail-size dialog, modal.
    virtual void show_thumb_size_dialog() {}
    // The thumbnails window as a widget (to dock it); nullptr when none.
    virtual QWidget *thumbnails_window() { return nullptr; }
    // Docking: the main window docked the window into its right panel, or
    // floated it again.
    virtual void thumbnails_docked(bool docked) { (void)docked; }
    // A floating window above the others, or a normal one.
    virtual void set_thumbnails_on_top(bool on) { (void)on; }

    // ---- Picture viewer ----
    // Shows a plain picture file, as the first of the thumbnails.
    virtual bool view_picture(const QString &path)
    {
        (void)path;
        return false;
    }
    // The viewer stays above the other windows (the thumbnails window too).
    virtual void keep_viewer_on_top() {}
    // The slide show's delay (seconds, 1..30) after the options changed.
    virtual void set_slide_show_delay(int seconds) { (void)seconds; }
    // Cursors and looks changed (live help, the plain look): repaint.
    virtual void refresh_looks() {}
    // Both windows' toolbar captions on or off.
    virtual void show_toolbar_captions(bool on) { (void)on; }
};

class PictureHost {
public:
    virtual ~PictureHost() = default;

    // Decrypts container into picture (memory only) with password; 0 on
    // success, with inner_ext the extension stored in the container; any
    // other value after the main window's own message.
    virtual int decrypt_picture(const QString &container, const engine::PasswordBytes &password,
                                QByteArray &picture, QString &inner_ext)
    {
        (void)container;
        (void)password;
        (void)picture;
        (void)inner_ext;
        return -1;
    }
    // The main window's current folder, ending with "/".
    virtual QString current_folder() const { return QString(); }
    // The browser's file list is read again.
    virtual void refresh_file_list() {}
    // The main window decrypts to memory now.
    virtual bool decrypting_to_memory() const { return false; }
    // Docks window into the main window's right panel; false when it has
    // none. undock_thumbnails floats it again.
    virtual bool dock_thumbnails(QWidget *window)
    {
        (void)window;
        return false;
    }
    virtual void undock_thumbnails() {}
    virtual void show_right_panel(bool show) { (void)show; }
    // The rename dialog: the new name for name, empty when cancelled.
    virtual QString ask_new_name(const QString &name)
    {
        (void)name;
        return QString();
    }
    // The plain look of the tool bars (the colourful one when false).
    virtual bool serious_look() const { return false; }
    // The main window's command that shows the pictures of the
    // selected-files list as thumbnails.
    virtual void show_selected_images() {}
    // The destination dialog: a folder ending with "/", empty when
    // cancelled.
    virtual QString ask_destination(const QString &path)
    {
        (void)path;
        return QString();
    }
    // Moves source to destination (a full path) as the main window's move
    // does: its questions, the progress grid, the source wiped once the copy
    // is in place. 0 moved; 1 nothing done; -1 the copy failed; -10 copied
    // but the source could not be wiped.
    virtual int move_file(const QString &source, const QString &destination)
    {
        (void)source;
        (void)destination;
        return 1;
    }

    // ---- The main window itself ----
    // The window the thumbnails stick beside; nullptr when none.
    virtual QWidget *main_window() const { return nullptr; }
    // The thumbnails' Stop button: the main window stops its folder run
    // once its messages run (posted).
    virtual void stop_thumbnails() {}
    // Thumbnails are being made (busy) or no longer: the main window holds
    // back its folder run meanwhile.
    virtual void thumbnails_busy(bool busy) { (void)busy; }
    // The main window's live help: whether it is on, and its switch.
    virtual bool live_help_on() const { return false; }
    virtual void toggle_live_help() {}
    // The main window's status memo for the windows' wipes.
    virtual engine::StatusSink status_memo() const { return {}; }
    // Runs body on a worker thread as the main window's commands do (the
    // program waits for it before it goes); end runs on the GUI thread once
    // body has returned. Without workers both run here, one after the other.
    virtual void run_on_worker(std::function<void()> body, std::function<void()> end)
    {
        body();
        end();
    }
    // The program's cursor of a number, or fallback while it has none.
    virtual QCursor cursor(int number, Qt::CursorShape fallback) const
    {
        (void)number;
        return QCursor(fallback);
    }
};

}  // namespace links
