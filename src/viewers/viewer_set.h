#pragma once

// The viewers as the main window reaches them: one links::ViewerLink made of
// two parts, the thumbnails (with the picture viewer) and the file viewers
// (text, web, media, bytes, ID3 tags). Each part is a ViewerLink of its own
// that answers only its calls; a part not set yet answers as the stand-in.

#include "links/viewer_link.h"

namespace viewers {

class ViewerSet : public links::ViewerLink {
public:
    // Parts are not owned; nullptr leaves a part out.
    void set_thumbnails(links::ViewerLink *part) { thumbnails_ = part; }
    void set_file_viewers(links::ViewerLink *part) { files_ = part; }

    links::ViewerKinds available() const override;

    int add_picture_thumbnail(const QByteArray &picture, const QString &container,
                              const QString &inner_ext, const engine::PasswordBytes &password) override
    {
        return thumbnails().add_picture_thumbnail(picture, container, inner_ext, password);
    }
    void arrange_thumbnails() override { thumbnails().arrange_thumbnails(); }
    bool has_thumbnails() const override { return thumbnails().has_thumbnails(); }
    void show_thumbnails(bool stay_on_top) override { thumbnails().show_thumbnails(stay_on_top); }
    void show_selected_images() override { thumbnails().show_selected_images(); }

    void show_text(const QString &file, bool delete_after, bool modal) override
    {
        files().show_text(file, delete_after, modal);
    }
    void show_text_lines(const QStringList &lines, const QString &panel0, const QString &panel1,
                         bool modal) override
    {
        files().show_text_lines(lines, panel0, panel1, modal);
    }
    void show_web(const QString &file) override { files().show_web(file); }
    bool play_media(const QString &file, const QString &ext, bool delete_after) override
    {
        return files().play_media(file, ext, delete_after);
    }
    void view_bytes(const QString &file, bool delete_after) override
    {
        files().view_bytes(file, delete_after);
    }
    void show_text_memory(const QByteArray &bytes, const QString &name, bool modal) override
    {
        files().show_text_memory(bytes, name, modal);
    }
    bool play_media_memory(const QByteArray &bytes, const QString &name, const QString &ext) override
    {
        return files().play_media_memory(bytes, name, ext);
    }
    void view_bytes_memory(const QByteArray &bytes, const QString &name) override
    {
        files().view_bytes_memory(bytes, name);
    }
    void show_id3_tag(const QString &file, bool editable) override
    {
        files().show_id3_tag(file, editable);
    }
    void open_archive(const QString &file) override { archive().open_archive(file); }

    // The archive window lives in another layer; it may be set here too.
    void set_archive(links::ViewerLink *part) { archive_ = part; }

private:
    links::ViewerLink &thumbnails() const { return thumbnails_ ? *thumbnails_ : none(); }
    links::ViewerLink &files() const { return files_ ? *files_ : none(); }
    links::ViewerLink &archive() const { return archive_ ? *archive_ : none(); }
    static links::ViewerLink &none();

    links::ViewerLink *thumbnails_ = nullptr;
    links::ViewerLink *files_ = nullptr;
    links::ViewerLink *archive_ = nullptr;
};

}  // namespace viewers
