#include "viewers/web_offline.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QPointer>
#include <QRandomGenerator>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace viewers {

namespace {

constexpr char kPageScheme[] = "morvane-page";

bool is_ours(const QUrl &url)
{
    return url.scheme() == QLatin1String(kPageScheme);
}

QByteArray mime_of(const QString &name)
{
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return mime.isDefault() ? QByteArray("text/html") : mime.name().toLatin1();
}

// The regular file at path inside folder (both canonical), or empty: a
// name that leads out of the folder, through ".." or a link, is not found.
QString file_inside(const QString &folder, const QString &path)
{
    if (path.contains(QChar(0)))
        return {};
    const QString file = QFileInfo(folder + QLatin1Char('/') + path).canonicalFilePath();
    if (!file.startsWith(folder + QLatin1Char('/')) || !QFileInfo(file).isFile())
        return {};
    return file;
}

}  // namespace

// The sites: one address each for pages held in memory, a folder each for
// pages from disk, every one under a host name of its own that no page can
// guess. A site answers only requests of its own pages.
class Sites : public QWebEngineUrlSchemeHandler {
public:
    explicit Sites(QObject *parent) : QWebEngineUrlSchemeHandler(parent) {}

    QUrl add_page(const QByteArray &bytes, const QString &name)
    {
        const QUrl url = new_site(QLatin1Char('/') + name);
        sites_.insert(url.host(), {QString(), url.path(), bytes});
        return url;
    }
    QUrl add_folder(const QString &folder, const QString &name)
    {
        const QUrl url = new_site(QLatin1Char('/') + name);
        sites_.insert(url.host(), {folder, QString(), QByteArray()});
        return url;
    }
    void remove(const QUrl &url) { sites_.remove(url.host()); }
    QString folder_of(const QUrl &url) const { return sites_.value(url.host()).folder; }

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        const QUrl url = job->requestUrl();
        const QUrl from = job->initiator();
        if (job->requestMethod() != "GET" || (!from.isEmpty() && (!is_ours(from) || from.host() != url.host()))) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const auto site = sites_.constFind(url.host());
        if (site == sites_.constEnd()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        if (site->folder.isEmpty()) {
            if (url.path() != site->page) {
                job->fail(QWebEngineUrlRequestJob::UrlNotFound);
                return;
            }
            auto *buffer = new QBuffer(job);
            buffer->setData(site->bytes);
            buffer->open(QIODevice::ReadOnly);
            job->reply(mime_of(site->page), buffer);
            return;
        }
        const QString file = file_inside(site->folder, url.path(QUrl::FullyDecoded));
        auto *device = new QFile(file, job);
        if (file.isEmpty() || !device->open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        job->reply(mime_of(file), device);
    }

private:
    struct Site {
        QString folder;    // a page from disk: its folder, canonical
        QString page;      // a page from memory: its path
        QByteArray bytes;  // and its bytes
    };

    static QUrl new_site(const QString &path)
    {
        QUrl url;
        url.setScheme(QString::fromLatin1(kPageScheme));
        url.setHost(QString::number(QRandomGenerator::system()->generate64(), 16));
        url.setPath(path);
        return url;
    }

    QHash<QString, Site> sites_;
};

namespace {

// Every request that leaves our scheme is blocked: the network, files, and
// whatever else a page names. Data and blob addresses hold their contents.
class Offline : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != QLatin1String(kPageScheme) && scheme != QLatin1String("data") && scheme != QLatin1String("blob"))
            info.block(true);
    }
};

}  // namespace

void register_page_scheme()
{
    // Once per process: a scheme is registered before the first page.
    static const bool registered = [] {
        QWebEngineUrlScheme scheme(kPageScheme);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        // Secure, and open to requests of the page for its own site.
        scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
        QWebEngineUrlScheme::registerScheme(scheme);
        return true;
    }();
    (void)registered;
}

QWebEngineProfile *OfflineWeb::profile()
{
    if (!profile_) {
        // No storage name: off the record, no cache, cookie or history on disk.
        profile_ = new QWebEngineProfile(QCoreApplication::instance());
        sites_ = new Sites(profile_);
        profile_->installUrlSchemeHandler(kPageScheme, sites_);
        profile_->setUrlRequestInterceptor(new Offline(profile_));
        QWebEngineSettings *s = profile_->settings();
        // A page's scripts stay off: peer connections reach their STUN and
        // TURN servers on ways no interceptor sees, and no script injected
        // ahead of the page removes them from every frame and window.
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
        s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
        s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    }
    return profile_;
}

Sites *OfflineWeb::sites()
{
    profile();
    return sites_;
}

QUrl OfflineWeb::serve_page(const QByteArray &bytes, const QString &name)
{
    return sites()->add_page(bytes, name);
}

QUrl OfflineWeb::serve_file_page(const QString &file)
{
    const QFileInfo info(QFileInfo(file).canonicalFilePath());
    if (!info.isFile())
        return {};
    return sites()->add_folder(info.absolutePath(), info.fileName());
}

void OfflineWeb::stop_serving(const QUrl &url)
{
    if (sites_)
        sites_->remove(url);
}

bool stays_offline(const QUrl &url, const QUrl &site, bool is_main_frame)
{
    if (is_ours(url))
        return !site.isEmpty() && url.host() == site.host();
    return !is_main_frame && url.scheme() == QLatin1String("about");
}

QString OfflineWeb::known_address(const QUrl &url) const
{
    if (!is_ours(url))
        return url.toDisplayString();
    const QString folder = sites_ ? sites_->folder_of(url) : QString();
    if (folder.isEmpty())
        return url.fileName();
    return QUrl::fromLocalFile(folder + url.path(QUrl::FullyDecoded)).toDisplayString();
}

}  // namespace viewers
