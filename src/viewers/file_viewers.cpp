#include "viewers/file_viewers.h"

#include "platform/prompter.h"
#include "viewers/avi_form.h"
#include "viewers/id3_set_form.h"
#include "viewers/text_form.h"
#include "viewers/view_bytes_form.h"
#include "viewers/web_form.h"

#include <QEventLoop>
#include <QPointer>

namespace viewers {

FileViewers::~FileViewers()
{
    for (const QPointer<QWidget> &w : std::as_const(open_))
        if (w)
            w->close();
}

QWidget *FileViewers::keep(QWidget *viewer)
{
    open_.removeAll(nullptr);
    open_.append(viewer);
    return viewer;
}

links::ViewerKinds FileViewers::available() const
{
    links::ViewerKinds k;
    k.text = true;
    k.web = web_viewer_available();
    k.media = true;
    k.bytes = true;
    k.id3 = true;
    return k;
}

void FileViewers::show_text(const QString &file, bool delete_after, bool modal)
{
    auto *viewer = new Ttext_frm;
    keep(viewer);
    QPointer<Ttext_frm> alive(viewer);
    if (modal)
        viewer->setWindowModality(Qt::ApplicationModal);
    viewer->show();
    viewer->load(file, delete_after);
    if (modal && alive && alive->isVisible()) {
        QEventLoop loop;
        QObject::connect(viewer, &Ttext_frm::closed, &loop, &QEventLoop::quit);
        QObject::connect(viewer, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void FileViewers::show_web(const QString &file)
{
    auto *viewer = new Tweb_frm;
    keep(viewer);
    viewer->go_to(file);
    viewer->show();
}

bool FileViewers::play_media(const QString &file, const QString &ext, bool delete_after)
{
    auto *player = new Tavi_frm;
    if (!player->loadOne(file, ext, delete_after)) {
        delete player;
        return false;
    }
    keep(player);
    player->show();
    player->play_it();
    return true;
}

void FileViewers::view_bytes(const QString &file, bool delete_after)
{
    Tview_bytes_frm viewer;
    if (!viewer.load_file(file, delete_after)) {
        platform::prompter().error(QStringLiteral("Could not open file:") + file);
        return;
    }
    viewer.exec();
}

void FileViewers::show_id3_tag(const QString &file, bool editable)
{
    Tid3_set_frm &form = id3_set_frm();
    form.load_fields(file, editable);
    form.show();
    form.raise();
}

}  // namespace viewers
