/*
 * Shows one page at a time in a window and serves it from a site made for that viewer. go_to and
 * show_page drop the old site, get a new address from OfflineWeb, keep it in page_url_ and site_
 * and only then load it, because the page's navigation rule tests targets against site_. A window
 * opened by a page borrows its opener's site_ but leaves page_url_ empty, so closing it does not
 * stop the opener's site.
 */
#include "viewers/web_form.h"

#include "looks/key_preview.h"
#include "viewers/memory_bytes.h"

#include <QCloseEvent>

#include <QCheckBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace viewers {

// The viewer is still being built here, but web_ is set in its initializer list, before the
// constructor body makes this page.
WebPage::WebPage(Tweb_frm *viewer, QObject *parent)
    : QWebEnginePage(viewer->web_.profile(), parent), viewer_(viewer)
{
}

bool WebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool is_main_frame)
{
    if (!stays_offline(url, viewer_->site_, is_main_frame))
        return false;
    // Frames inside the page leave the address box alone.
    if (is_main_frame)
        viewer_->ed1->setText(viewer_->web_.known_address(url));
    return QWebEnginePage::acceptNavigationRequest(url, type, is_main_frame);
}

QWebEnginePage *WebPage::createWindow(WebWindowType)
{
    return viewer_->new_window();
}

}  // namespace viewers

namespace {

// A file path becomes a file address; anything else is read as typed.
QUrl address_of(const QString &text)
{
    if (QFileInfo(text).isAbsolute() || QFileInfo::exists(text))
        return QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
    return QUrl::fromUserInput(text);
}

}  // namespace

Tweb_frm::Tweb_frm(viewers::OfflineWeb &web, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), web_(web)
{
    setObjectName("web_frm");
    setWindowTitle(QStringLiteral("Web Viewer"));
    setAttribute(Qt::WA_DeleteOnClose);

    ed1 = new QLineEdit(this);
    ed1->setObjectName("ed1");
    wb1 = new QWebEngineView(this);
    wb1->setObjectName("wb1");
    wb1->setPage(new viewers::WebPage(this, wb1));
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    cb_allow_new_windows = new QCheckBox(QStringLiteral("Allow new windows to pop"), this);
    cb_allow_new_windows->setObjectName("cb_allow_new_windows");

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Label1, 1);
    bottom->addWidget(cb_allow_new_windows);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(ed1);
    layout->addWidget(wb1, 1);
    layout->addLayout(bottom);
    resize(640, 480);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(ed1, &QLineEdit::returnPressed, this, [this] { go_to(ed1->text()); });
    connect(wb1, &QWebEngineView::loadStarted, this, [this] { Label1->setText(QStringLiteral("Downloading")); });
    connect(wb1, &QWebEngineView::loadFinished, this, [this](bool ok) {
        Label1->setText(QStringLiteral("Complete"));
        emit page_loaded(ok);
    });
    settings::close_on_escape(this);
    ed1->clear();
}

Tweb_frm::~Tweb_frm()
{
    forget_page();
}

void Tweb_frm::go_to(const QString &url)
{
    const QUrl address = address_of(url);
    const QUrl page = address.isLocalFile() ? web_.serve_file_page(address.toLocalFile()) : QUrl();
    // A folder or a missing file gives an empty address too, and so goes the refused way.
    if (page.isEmpty()) {
        // Refused on its way (the page's navigation rule); the page shown stays.
        wb1->setUrl(address);
        return;
    }
    // The old site goes only now that the new one exists, so a mistyped path leaves the shown page
    // served.
    forget_page();
    page_url_ = page;
    site_ = page;
    wb1->setUrl(page);
}

void Tweb_frm::show_page(const QByteArray &bytes, const QString &name)
{
    forget_page();
    memory_ = bytes;
    page_url_ = web_.serve_page(memory_, name);
    site_ = page_url_;
    wb1->setUrl(page_url_);
}

void Tweb_frm::forget_page()
{
    // The site holds a share of memory_, so it goes before the bytes are wiped. A second call,
    // from the destructor after closeEvent, finds page_url_ empty and skips this.
    if (!page_url_.isEmpty())
        web_.stop_serving(page_url_);
    page_url_.clear();
    site_.clear();
    viewers::wipe_bytes(memory_);
}

void Tweb_frm::closeEvent(QCloseEvent *event)
{
    wb1->stop();
    forget_page();
    QWidget::closeEvent(event);
}

QWebEnginePage *Tweb_frm::new_window()
{
    if (!cb_allow_new_windows->isChecked())
        return nullptr;
    auto *viewer = new Tweb_frm(web_);
    viewer->site_ = site_;
    viewer->show();
    return viewer->wb1->page();
}
