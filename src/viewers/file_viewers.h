#pragma once

// The file viewers' part of links::ViewerLink: the text, web and byte
// viewers, the media player and the MP3 tag form. Each file gets a viewer
// window of its own, made here and freed when it closes.

#include "links/viewer_link.h"

namespace viewers {

class FileViewers : public links::ViewerLink {
public:
    links::ViewerKinds available() const override;

    void show_text(const QString &file, bool delete_after, bool modal) override;
    void show_web(const QString &file) override;
    bool play_media(const QString &file, const QString &ext, bool delete_after) override;
    // Modal; a file that cannot be opened is reported.
    void view_bytes(const QString &file, bool delete_after) override;
    void show_id3_tag(const QString &file, bool editable) override;
};

}  // namespace viewers
