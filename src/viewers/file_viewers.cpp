/*
 * Opens viewers for files on disk, for bytes in memory and for lines of text. Text, web and player
 * windows are noted in open_ through keep, so the destructor can close those still open; byte
 * viewers live on the stack and block in exec. Web pages and players first need the module from
 * web_media, and both play functions then meet in start_player. A modal text viewer blocks too, in
 * an event loop that runs until it closes.
 */
#include "viewers/file_viewers.h"

#include "platform/prompter.h"
#include "viewers/avi_form.h"
#include "viewers/id3_set_form.h"
#include "viewers/memory_bytes.h"
#include "viewers/owned_copy.h"
#include "viewers/text_form.h"
#include "viewers/view_bytes_form.h"
#include "viewers/web_media_module.h"

#include <QEventLoop>
#include <QPointer>

namespace viewers {

// A loader passed in is only borrowed; a private one is made just when web_media is null, and
// web_media_ points to whichever applies.
FileViewers::FileViewers(const settings::ProgramSettings &settings, platform::Prompter &prompter,
                         WebMediaLoader *web_media)
    : settings_(settings),
      prompter_(prompter),
      own_web_media_(web_media ? nullptr : std::make_unique<WebMediaLoader>()),
      web_media_(web_media ? web_media : own_web_media_.get())
{
}

FileViewers::~FileViewers()
{
    // The guarded pointers turn null when a window is freed, so viewers that are already gone are
    // skipped.
    for (const QPointer<QWidget> &w : std::as_const(open_))
        if (w)
            w->close();
}

QWidget *FileViewers::keep(QWidget *viewer)
{
    // Entries of freed viewers have become null; dropping them here keeps the list from growing
    // with each file opened.
    open_.removeAll(nullptr);
    open_.append(viewer);
    return viewer;
}

WebMediaModule *FileViewers::web_media()
{
    WebMediaModule *module = web_media_->module();
    if (!module)
        prompter_.error(web_media_->box_text());
    return module;
}

links::ViewerKinds FileViewers::available() const
{
    links::ViewerKinds k;
    k.text = true;
    k.web = web_viewer_available();
    // Media counts as available even when the module cannot be loaded; play_media then shows the
    // error box and returns false.
    k.media = true;
    k.bytes = true;
    k.id3 = true;
    return k;
}

namespace {

// A shown text viewer; with modal it holds the other windows.
Ttext_frm *shown_text_viewer(const settings::ProgramSettings &settings, platform::Prompter &prompter,
                             const ViewerHost *host, bool modal)
{
    auto *viewer = new Ttext_frm(settings, prompter);
    viewer->set_status_memo(host_status_memo(host));
    // Qt applies a change of modality only when a window is next shown, so this has to come before
    // show.
    if (modal)
        viewer->setWindowModality(Qt::ApplicationModal);
    viewer->show();
    return viewer;
}

// Returns once viewer is closed (at once when it is gone already).
void wait_until_closed(const QPointer<Ttext_frm> &viewer)
{
    // A viewer that closed while it was loading may have sent its signal already, and a loop
    // started now would then wait for a signal that never comes.
    if (!viewer || !viewer->isVisible())
        return;
    // Reason: a modal viewer answers like a modal box: its caller goes on
    // once it is closed.
    QEventLoop loop;
    QObject::connect(viewer, &Ttext_frm::closed, &loop, &QEventLoop::quit);
    // Ends the wait also when the viewer is deleted without sending closed.
    QObject::connect(viewer, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

void FileViewers::show_text(const QString &file, bool delete_after, bool modal)
{
    QPointer<Ttext_frm> viewer = shown_text_viewer(settings_, prompter_, host_, modal);
    keep(viewer);
    viewer->load(file, delete_after);
    if (modal)
        wait_until_closed(viewer);
}

void FileViewers::show_text_lines(const QStringList &lines, const QString &panel0, const QString &panel1,
                                  bool modal)
{
    QPointer<Ttext_frm> viewer = shown_text_viewer(settings_, prompter_, host_, modal);
    keep(viewer);
    viewer->show_lines(lines, panel0, panel1);
    if (modal)
        wait_until_closed(viewer);
}

void FileViewers::show_web(const QString &file)
{
    if (WebMediaModule *module = web_media())
        keep(module->show_web(file));
}

bool FileViewers::start_player(WebMediaModule &module, const std::function<bool(Tavi_frm &)> &load)
{
    auto *player = new Tavi_frm(settings_, prompter_, module.make_media_backend(nullptr));
    player->set_host(host_);
    player->set_tag_form(&tag_form_);
    // Loading comes before keep and show, so a player that fails is not yet in open_ and can
    // simply be deleted.
    if (!load(*player)) {
        delete player;
        return false;
    }
    keep(player);
    player->show();
    player->play_it();
    return true;
}

bool FileViewers::play_media(const QString &file, const QString &ext, bool delete_after)
{
    WebMediaModule *module = web_media();
    if (!module) {
        // The player would have owned the copy.
        OwnedCopy copy(settings_, prompter_);
        copy.set_memo(host_status_memo(host_));
        copy.take(file, delete_after);
        return false;
    }
    // Capturing by reference works because start_player calls the function before it returns.
    return start_player(*module, [&](Tavi_frm &player) { return player.loadOne(file, ext, delete_after); });
}

void FileViewers::view_bytes(const QString &file, bool delete_after)
{
    Tview_bytes_frm viewer(settings_, prompter_);
    viewer.set_host(host_);
    if (!viewer.load_file(file, delete_after)) {
        prompter_.error(QStringLiteral("Could not open file:") + file);
        return;
    }
    viewer.exec();
}

void FileViewers::show_text_memory(const QByteArray &bytes, const QString &name, bool modal)
{
    QPointer<Ttext_frm> viewer = shown_text_viewer(settings_, prompter_, host_, modal);
    keep(viewer);
    viewer->load_memory(bytes, name);
    if (modal)
        wait_until_closed(viewer);
}

bool FileViewers::play_media_memory(const QByteArray &bytes, const QString &name, const QString &ext)
{
    WebMediaModule *module = web_media();
    if (!module) {
        QByteArray share = bytes;
        wipe_bytes(share);
        return false;
    }
    return start_player(*module, [&](Tavi_frm &player) { return player.load_memory(bytes, name, ext); });
}

void FileViewers::view_bytes_memory(const QByteArray &bytes, const QString &name)
{
    Tview_bytes_frm viewer(settings_, prompter_);
    viewer.set_host(host_);
    viewer.load_memory(bytes, name);
    viewer.exec();
}

void FileViewers::show_id3_tag(const QString &file, bool editable)
{
    // Players are given the same tag_form_, so a new call refills the shared form; raise brings it
    // to the front if it was already open.
    Tid3_set_frm &form = tag_form_.get();
    form.load_fields(prompter_, file, editable);
    form.show();
    form.raise();
}

}  // namespace viewers
