#include "viewers/web_form.h"

#include "settings/key_preview.h"
#include "viewers/memory_bytes.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QHash>
#include <QMimeDatabase>
#include <QPointer>
#include <QRandomGenerator>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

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

namespace {

constexpr char kPageScheme[] = "morvane-page";

// The pages held in memory, each under an address of its own. Every other
// address of the scheme (a relative link inside such a page, a typed one)
// is not found: nothing reaches the disk through it.
class PageStore : public QWebEngineUrlSchemeHandler {
public:
    explicit PageStore(QObject *parent) : QWebEngineUrlSchemeHandler(parent) {}

    QUrl add(const QByteArray &bytes, const QString &name)
    {
        const QString tag = QString::number(QRandomGenerator::system()->generate64(), 16);
        QUrl url;
        url.setScheme(QString::fromLatin1(kPageScheme));
        url.setHost(tag);
        url.setPath(QLatin1Char('/') + name);
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
        pages_.insert(key(url), {bytes, mime.isDefault() ? QByteArray("text/html") : mime.name().toLatin1()});
        return url;
    }
    void remove(const QUrl &url) { pages_.remove(key(url)); }

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        const auto page = pages_.constFind(key(job->requestUrl()));
        if (page == pages_.constEnd() || job->requestMethod() != "GET") {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto *buffer = new QBuffer(job);
        buffer->setData(page->bytes);
        buffer->open(QIODevice::ReadOnly);
        job->reply(page->mime, buffer);
    }

private:
    struct Page {
        QByteArray bytes;
        QByteArray mime;
    };
    static QString key(const QUrl &url) { return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString(); }

    QHash<QString, Page> pages_;
};

QPointer<PageStore> page_store;

// The profile of every web viewer: off the record, so that no cache,
// cookie or history reaches the disk, with the pages held in memory.
QWebEngineProfile *viewer_profile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile(QCoreApplication::instance());
        page_store = new PageStore(profile);
        profile->installUrlSchemeHandler(kPageScheme, page_store);
    }
    return profile;
}

}  // namespace

void register_page_scheme()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    QWebEngineUrlScheme scheme(kPageScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

WebPage::WebPage(Tweb_frm *viewer, QObject *parent)
    : QWebEnginePage(viewer_profile(), parent), viewer_(viewer)
{
}

bool WebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool is_main_frame)
{
    // A page from memory is shown by its name.
    if (is_main_frame)
        viewer_->ed1->setText(url.scheme() == QLatin1String(kPageScheme) ? url.fileName()
                                                                            : url.toDisplayString());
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

Tweb_frm::Tweb_frm(QWidget *parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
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
    wb1->setUrl(address_of(url));
}

void Tweb_frm::show_page(const QByteArray &bytes, const QString &name)
{
    forget_page();
    viewers::viewer_profile();
    memory_ = bytes;
    page_url_ = viewers::page_store->add(memory_, name);
    wb1->setUrl(page_url_);
}

void Tweb_frm::forget_page()
{
    if (!page_url_.isEmpty() && viewers::page_store)
        viewers::page_store->remove(page_url_);
    page_url_.clear();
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
    auto *viewer = new Tweb_frm;
    viewer->show();
    return viewer->wb1->page();
}
