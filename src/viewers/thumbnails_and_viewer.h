#pragma once

// How the thumbnails window and the picture viewer reach each other.

#include "engine/password_bytes.h"

#include <QString>

namespace viewers {

// The thumbnails as the picture viewer steps through them.
class ThumbnailSource {
public:
    virtual ~ThumbnailSource() = default;
    // 1 with the thumbnail's file, encrypted flag and password; -1 when
    // there are no thumbnails; -2 when index is out of range.
    virtual int get_panel_info(int index, QString &file_name, bool &encrypted,
                               engine::PasswordBytes &password) = 0;
    // The number of thumbnails; has_next when one follows index, has_prev
    // when one comes before it.
    virtual int get_prev_next(int index, bool &has_next, bool &has_prev) = 0;
    virtual int panelakia_count() const = 0;
    // The viewer closed: the window stays on top again and its slide-show
    // button is up and enabled.
    virtual void viewer_closed() = 0;
    // The slide-show button shows running (down) and whether it may be
    // pressed.
    virtual void set_slide_button(bool down, bool enabled) = 0;
};

// The picture viewer as the thumbnails window opens pictures in it.
class PictureShower {
public:
    virtual ~PictureShower() = default;
    // Shows the viewer and the picture of file_name (decrypted again with
    // password when encrypted); false when the file does not exist.
    virtual bool show_picture(const QString &file_name, bool encrypted, const engine::PasswordBytes &password,
                              int index) = 0;
    virtual void start_slide_show() = 0;
    virtual void stop_slide_show() = 0;
};

}  // namespace viewers
