#pragma once

// What a web viewer may reach. Every page is shown offline through a scheme
// of our own: a page held in memory is one address that answers only with
// itself, a page from disk gets a site of its own that answers only with
// regular files inside the page's folder (never a listing, never a link
// leading out). The profile of the viewers blocks every other address, file
// and network alike.

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUrl>

class QWebEngineProfile;

namespace viewers {

class Sites;

// Makes the scheme known; before the first web viewer is made (a later call
// does nothing).
void register_page_scheme();

// The profile of the web viewers, off the record and offline, and the sites
// it serves. The web module makes one and hands it to every viewer. The
// profile is made on first use as a child of the application, since pages
// may still use it while the application ends.
class OfflineWeb {
public:
    OfflineWeb() = default;
    OfflineWeb(const OfflineWeb &) = delete;
    OfflineWeb &operator=(const OfflineWeb &) = delete;

    QWebEngineProfile *profile();
    // A page held in memory under name (its extension tells the kind); the
    // bytes are shared, not copied.
    QUrl serve_page(const QByteArray &bytes, const QString &name);
    // The page at file, served from its folder; empty when file is not a
    // regular file.
    QUrl serve_file_page(const QString &file);
    // Forgets the site of an address given above.
    void stop_serving(const QUrl &url);
    // The address a user knows for url: the name of a page from memory, the
    // file address of a page from disk.
    QString known_address(const QUrl &url) const;

private:
    Sites *sites();

    QPointer<QWebEngineProfile> profile_;
    QPointer<Sites> sites_;
};

// True when a frame showing site may go to url: the site itself (a page
// from disk may follow links inside its folder), and for frames inside
// the page an empty page too.
bool stays_offline(const QUrl &url, const QUrl &site, bool is_main_frame);

}  // namespace viewers
