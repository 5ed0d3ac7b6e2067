#pragma once

// The file viewers' part of links::ViewerLink: the text, web and byte
// viewers, the media player and the MP3 tag form. Each file gets a viewer
// window of its own, made here and freed when it closes. The web viewer and
// the player's device come from the web and media module, loaded when the
// first of them opens; without it they answer with an error box.

#include "links/viewer_link.h"
#include "viewers/viewer_host.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class Tavi_frm;

namespace settings {
class ProgramSettings;
}

namespace viewers {

class WebMediaLoader;
class WebMediaModule;

class FileViewers : public links::ViewerLink {
public:
    // web_media null: the module beside the program. The players read their
    // options in settings.
    explicit FileViewers(const settings::ProgramSettings &settings, WebMediaLoader *web_media = nullptr);
    FileViewers(const FileViewers &) = delete;
    FileViewers &operator=(const FileViewers &) = delete;
    // Closes the viewers still open.
    ~FileViewers() override;
    // The main window the viewers reach (not owned; may be null).
    void set_host(ViewerHost *host) { host_ = host; }

    links::ViewerKinds available() const override;

    void show_text(const QString &file, bool delete_after, bool modal) override;
    void show_text_lines(const QStringList &lines, const QString &panel0, const QString &panel1,
                         bool modal) override;
    void show_web(const QString &file) override;
    bool play_media(const QString &file, const QString &ext, bool delete_after) override;
    // Modal; a file that cannot be opened is reported.
    void view_bytes(const QString &file, bool delete_after) override;
    void show_text_memory(const QByteArray &bytes, const QString &name, bool modal) override;
    bool play_media_memory(const QByteArray &bytes, const QString &name, const QString &ext) override;
    void view_bytes_memory(const QByteArray &bytes, const QString &name) override;
    void show_id3_tag(const QString &file, bool editable) override;

private:
    QWidget *keep(QWidget *viewer);
    // The loaded module's viewers; null after the error box.
    WebMediaModule *web_media();
    // Starts a player that load has filled; false (and no player) when it
    // could not load.
    bool start_player(WebMediaModule &module, const std::function<bool(Tavi_frm &)> &load);

    const settings::ProgramSettings &settings_;
    WebMediaLoader *web_media_;
    ViewerHost *host_ = nullptr;
    QList<QPointer<QWidget>> open_;
};

}  // namespace viewers
