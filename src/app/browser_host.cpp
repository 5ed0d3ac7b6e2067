#include "app/browser_host.h"

#include "app/main_window.h"
#include "browser/shelly_fame.h"
#include "utilities/globals.h"

#include <QAction>
#include <QListWidget>
#include <QObject>

namespace app {

namespace {

class MainBrowserHost : public QObject, public BrowserHost {
public:
    MainBrowserHost(Tcrypt_frm &w, QObject *parent) : QObject(parent), w_(w) {}

    void folder_changed(const QString &folder) override
    {
        w_.dir = folder;
        w_.lb2->clear();
        w_.stop_thumbs = true;
        w_.lb2->clear();
        // A folder's thumbnail run sees the stop before the next one starts.
        if (w_.option_auto_load_images())
            Tcrypt_frm::Delay(0, 500);
    }
    void wait_onoff(bool on, int cursor) override { w_.wait_onoff(on, cursor); }
    int put_folder_files(const QString &folder, bool clear_first) override
    {
        return w_.get_all_files_of_dir_and_put_in_lb1(folder, clear_first);
    }
    bool decrypt_no_extension_files() const override { return w_.option_decrypt_no_extension(); }
    bool preview_wanted() const override { return w_.Showimagepreview1 && w_.Showimagepreview1->isChecked(); }
    bool outlook_available() const override { return ::outlook_available; }
    void set_main_commands(const links::MainCommandStates &s) override
    {
        if (w_.CompatibilityDecryption1)
            w_.CompatibilityDecryption1->setEnabled(s.old_format);
        if (w_.CreateSFXandEmailit1)
            w_.CreateSFXandEmailit1->setEnabled(s.sfx_mail);
    }
    void list_window_closed() override
    {
        if (w_.ShowSelectedFiles1)
            w_.ShowSelectedFiles1->setChecked(false);
    }
    void sort_column_clicked(int column) override
    {
        if (sort_type == column)
            sort_ascending = !sort_ascending;
        else
            sort_type = column;
        w_.browser().resort();
    }
    void view_picture(const QString &path) override { w_.a_node_was_picked(path); }

private:
    Tcrypt_frm &w_;
};

}  // namespace

std::unique_ptr<BrowserLink> make_browser_frame(Tcrypt_frm &w)
{
    auto frame = std::make_unique<TShelly_Frame>(nullptr);
    auto *host = new MainBrowserHost(w, frame.get());
    frame->set_host(host);
    return frame;
}

}  // namespace app
