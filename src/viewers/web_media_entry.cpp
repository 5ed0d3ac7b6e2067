// The entry of the web and media module: the program finds it by name when
// a user first opens a page or a media file.

#include "viewers/multimedia_backend.h"
#include "viewers/web_form.h"
#include "viewers/web_media_module.h"

namespace viewers {

namespace {

class QtWebMedia : public WebMediaModule {
public:
    QWidget *show_web(const QString &address) override
    {
        auto *viewer = new Tweb_frm(web_);
        viewer->go_to(address);
        viewer->show();
        return viewer;
    }

    std::unique_ptr<MediaBackend> make_media_backend(QWidget *parent) override
    {
        return make_multimedia_backend(parent);
    }

private:
    // What every web viewer of the run shows its pages through.
    OfflineWeb web_;
};

}  // namespace

}  // namespace viewers

extern "C" Q_DECL_EXPORT viewers::WebMediaModule *morvane_web_media_module()
{
    // The scheme must be known before the first page exists.
    viewers::register_page_scheme();
    static viewers::QtWebMedia module;
    return &module;
}
