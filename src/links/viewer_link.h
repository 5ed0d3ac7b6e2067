#pragma once

// The windows that show a file of a kind: the thumbnails window, the text,
// web and media viewers, the byte viewer and the archive window. The main
// window opens files through this one interface, which the program's start
// hands to the program (this class itself is the stand-in with no viewer).
// Until a viewer is there, available() says
// so and the main window's path ends in the choice dialog or the desktop's
// own opener instead.

#include "links/picture_link.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace links {

struct ViewerKinds {
    bool thumbnails = false;  // the thumbnails window
    bool text = false;        // the text viewer
    bool web = false;         // the web viewer
    bool media = false;       // the media player
    bool bytes = false;       // the byte viewer
    bool archive = false;     // the archive contents window
    bool id3 = false;         // the MP3 tag form
};

class ViewerLink {
public:
    virtual ~ViewerLink() = default;

    virtual ViewerKinds available() const { return {}; }

    // ---- Thumbnails window ----
    // Adds a thumbnail of a picture decrypted into memory (it never touches
    // the disk). password is what the container was decrypted with, for the
    // viewer that reopens it. 0 added, -1 no thumbnail could be made.
    virtual int add_picture_thumbnail(const QByteArray &picture, const QString &container,
                                      const QString &inner_ext, const engine::PasswordBytes &password)
    {
        (void)picture;
        (void)container;
        (void)inner_ext;
        (void)password;
        return -1;
    }
    virtual void arrange_thumbnails() {}
    virtual bool has_thumbnails() const { return false; }
    // Shows the window, above the others when stay_on_top.
    virtual void show_thumbnails(bool stay_on_top) { (void)stay_on_top; }
    // Shows the pictures of the selected-files list as thumbnails (the main
    // window's command).
    virtual void show_selected_images() {}

    // ---- Viewers ----
    // A viewer given delete_after true owns file: it wipes it on every way
    // out, when it closes and when it cannot load the file.
    // modal: returns once the viewer is closed.
    virtual void show_text(const QString &file, bool delete_after, bool modal)
    {
        (void)file;
        (void)delete_after;
        (void)modal;
    }
    // Shows lines (no file) in the text viewer, with panel0 and panel1 in
    // its status bar.
    virtual void show_text_lines(const QStringList &lines, const QString &panel0, const QString &panel1,
                                 bool modal)
    {
        (void)lines;
        (void)panel0;
        (void)panel1;
        (void)modal;
    }
    virtual void show_web(const QString &file) { (void)file; }
    // false when the player cannot load file (after its warning box).
    virtual bool play_media(const QString &file, const QString &ext, bool delete_after)
    {
        (void)file;
        (void)ext;
        (void)delete_after;
        return false;
    }
    virtual void view_bytes(const QString &file, bool delete_after)
    {
        (void)file;
        (void)delete_after;
    }
    // ---- Decrypted files, from memory ----
    // A decrypted file that never touches the disk: name is the name it was
    // stored under (what the viewer shows), ext its lower-case extension
    // with its dot. The viewer keeps a share of bytes and wipes them where
    // they lie when it closes (or cannot show them).
    virtual void show_text_memory(const QByteArray &bytes, const QString &name, bool modal)
    {
        (void)bytes;
        (void)name;
        (void)modal;
    }
    // false when the player cannot play bytes (after its warning box).
    virtual bool play_media_memory(const QByteArray &bytes, const QString &name, const QString &ext)
    {
        (void)bytes;
        (void)name;
        (void)ext;
        return false;
    }
    // Modal.
    virtual void view_bytes_memory(const QByteArray &bytes, const QString &name)
    {
        (void)bytes;
        (void)name;
    }

    // Shows the MP3 tag of file in the tag form; editable offers Save and
    // makes the form modal (the browser's command), read-only it is not.
    virtual void show_id3_tag(const QString &file, bool editable)
    {
        (void)file;
        (void)editable;
    }
    // Opens an archive in its contents window.
    virtual void open_archive(const QString &file) { (void)file; }
};

// The kinds link offers.
ViewerKinds available_viewers(const ViewerLink &link);

}  // namespace links
