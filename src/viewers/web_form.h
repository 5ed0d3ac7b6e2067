#pragma once

// The web viewer "Web Viewer": a page in Qt WebEngine with its address box,
// its loading state, and the box that lets a page open new windows. It is
// offline: a page reaches nothing beyond its own site (web_offline.h).

#include "viewers/web_media_module.h"
#include "viewers/web_offline.h"

#include <QByteArray>
#include <QUrl>
#include <QWebEnginePage>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QWebEngineView;
class Tweb_frm;

namespace viewers {

// The page of a web viewer: goes nowhere but its own site, shows each
// navigation's target in the address box and lets a new window open only
// while the viewer's box is ticked.
class WebPage : public QWebEnginePage {
    Q_OBJECT
public:
    WebPage(Tweb_frm *viewer, QObject *parent);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool is_main_frame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    Tweb_frm *viewer_;
};

}  // namespace viewers

class Tweb_frm : public QWidget {
    Q_OBJECT
public:
    // web: the profile and sites of the viewers (outliving the viewer).
    explicit Tweb_frm(viewers::OfflineWeb &web, QWidget *parent = nullptr);
    ~Tweb_frm() override;

    // Navigates to a file path (or its file address): the page and the files
    // of its folder are shown, nothing else. Any other address is refused.
    void go_to(const QString &url);
    // Shows a decrypted page held in memory under name (the name the user
    // knows; its extension tells the kind). The viewer keeps a share of
    // bytes and wipes them when it closes. Links inside the page that lead
    // elsewhere in memory are not found.
    void show_page(const QByteArray &bytes, const QString &name);

signals:
    // A page has finished loading (ok: it loaded).
    void page_loaded(bool ok);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    friend class viewers::WebPage;
    void forget_page();

    viewers::OfflineWeb &web_;
    QLineEdit *ed1 = nullptr;
    QWebEngineView *wb1 = nullptr;
    QLabel *Label1 = nullptr;
    QCheckBox *cb_allow_new_windows = nullptr;

    QByteArray memory_;
    // The site this viewer made (forgotten at close), and the site its page
    // may show (a new window shows its opener's).
    QUrl page_url_;
    QUrl site_;
    // A new viewer for a page's new window; null when refused.
    QWebEnginePage *new_window();
};
