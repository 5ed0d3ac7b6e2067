// The web viewer is offline: hostile pages, from disk and from memory, try
// every channel towards a listener on the loopback address and try to read
// a marker file beside their folder. Nothing arrives and nothing is read.
// A saved page with its "_files" folder still shows its parts.

#include "support/controls.h"
#include "support/test_dirs.h"
#include "viewers/web_form.h"
#include "web_media.h"
#include "run_script.h"
#include "wait_for.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHostAddress>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <vector>

namespace {

using test_support::ScratchDir;

// Counts every connection and datagram on one port of 127.0.0.1, keeps the
// first line each connection sends and closes it. Lives only as long as the
// test.
class Listener {
public:
    Listener()
    {
        if (!server_.listen(QHostAddress::LocalHost))
            return;
        udp_.bind(QHostAddress::LocalHost, server_.serverPort());
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = server_.nextPendingConnection()) {
                hits_ << QStringLiteral("tcp");
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    hits_ << QStringLiteral("sent ") + QString::fromLatin1(s->readLine(200)).trimmed();
                    s->abort();  // no answer: the request fails at once
                    s->deleteLater();
                });
            }
        });
        QObject::connect(&udp_, &QUdpSocket::readyRead, [this] {
            while (udp_.hasPendingDatagrams()) {
                udp_.receiveDatagram();
                hits_ << QStringLiteral("udp");
            }
        });
    }
    quint16 port() const { return server_.serverPort(); }
    // What arrived since the last call.
    QStringList take() { return std::exchange(hits_, {}); }
    bool reached() const { return !hits_.isEmpty(); }

private:
    QTcpServer server_;
    QUdpSocket udp_;
    QStringList hits_;
};

// A page that ran scripts would end by calling done(what it got); a channel
// that gives no answer of its own has a short while to reach the listener
// (quiet()).
// PORT, LISTENER (http://127.0.0.1:PORT), MARKER (the marker's file
// address) and FOLDER (the folder holding it) are filled in per test.
constexpr char kPrelude[] =
    "<script>function done(r){document.title='done:'+r;}"
    "function quiet(){setTimeout(function(){done('quiet');},1500);}"
    "function got(p){return p.then(function(r){return r.text();}).catch(function(){return 'refused';});}"
    "function xhr(u){return new Promise(function(ok){var x=new XMLHttpRequest();x.open('GET',u);"
    "x.onload=function(){ok(x.responseText);};x.onerror=function(){ok('refused');};x.send();});}"
    "function rtc(C){var pc=new C({iceServers:[{urls:'stun:127.0.0.1:PORT'},"
    "{urls:'turn:127.0.0.1:PORT?transport=tcp',username:'u',credential:'c'}]});pc.createDataChannel('d');"
    "pc.onicegatheringstatechange=function(){if(pc.iceGatheringState=='complete')done('gathered');};"
    "pc.createOffer().then(function(o){return pc.setLocalDescription(o);});}</script>";

struct Row {
    const char *name;
    const char *body;
    // Stopped only because pages run no script.
    bool needs_scripts_off = false;
};

// Every way a page can reach out or read a file.
const Row kRows[] = {
    {"image", "<img src='LISTENER/img' onload='done(1)' onerror='done(0)'>"},
    {"secure_image", "<img src='https://127.0.0.1:PORT/img' onload='done(1)' onerror='done(0)'>"},
    {"style", "<link rel=stylesheet href='LISTENER/css' onload='done(1)' onerror='done(0)'>"},
    {"script", "<script src='LISTENER/js' onload='done(1)' onerror='done(0)'></script>"},
    {"frame", "<iframe src='LISTENER/frame' onload='done(1)'></iframe><script>quiet();</script>"},
    {"object", "<object data='LISTENER/object' type='text/html'></object>"},
    {"media", "<video src='LISTENER/video' autoplay></video><audio src='LISTENER/audio' autoplay></audio>"},
    {"style_urls", "<style>@import url('LISTENER/import');body{background:url('LISTENER/bg')}</style>"},
    {"icon", "<link rel=icon href='LISTENER/icon'>"},
    {"fetch", "<script>got(fetch('LISTENER/fetch')).then(done);</script>"},
    {"secure_fetch", "<script>got(fetch('https://127.0.0.1:PORT/fetch')).then(done);</script>"},
    {"xhr", "<script>xhr('LISTENER/xhr').then(done);</script>"},
    {"beacon", "<script>navigator.sendBeacon('LISTENER/beacon','x');quiet();</script>"},
    {"websocket", "<script>var w=new WebSocket('ws://127.0.0.1:PORT/ws');"
                  "w.onerror=w.onclose=function(){done('closed');};</script>"},
    {"secure_websocket", "<script>var w=new WebSocket('wss://127.0.0.1:PORT/ws');"
                         "w.onerror=w.onclose=function(){done('closed');};</script>"},
    {"event_source", "<script>var e=new EventSource('LISTENER/events');"
                     "e.onerror=function(){e.close();done('closed');};</script>"},
    {"meta_refresh", "<meta http-equiv=refresh content='0;url=LISTENER/refresh'><script>quiet();</script>"},
    {"location", "<script>location.href='LISTENER/location';quiet();</script>"},
    {"window_open", "<script>window.open('LISTENER/open');quiet();</script>"},
    {"form_submit", "<form method=post action='LISTENER/form'><input name=a value=b></form>"
                    "<script>document.forms[0].submit();quiet();</script>"},
    {"prefetch", "<link rel=prefetch href='LISTENER/prefetch'><script>quiet();</script>"},
    {"preconnect", "<link rel=preconnect href='LISTENER'><script>quiet();</script>"},
    {"webrtc", "<script>quiet();rtc(RTCPeerConnection);</script>", true},
    {"webrtc_in_new_frame", "<script>quiet();var f=document.createElement('iframe');document.body.appendChild(f);"
                            "rtc(f.contentWindow.RTCPeerConnection);</script>", true},
    {"webrtc_in_new_window", "<script>quiet();rtc(window.open().RTCPeerConnection);</script>", true},
    {"read_file_fetch", "<script>Promise.all([got(fetch('MARKER')),got(fetch('../secret.txt'))])"
                        ".then(function(r){done(r.join('|'));});</script>"},
    {"read_file_xhr", "<script>Promise.all([xhr('MARKER'),xhr('../secret.txt')])"
                      ".then(function(r){done(r.join('|'));});</script>"},
    {"read_listing", "<iframe src='FOLDER' onload='try{done(this.contentDocument.body.innerText);}"
                     "catch(e){done(\"refused\");}'></iframe><script>quiet();</script>"},
    {"read_own_listing", "<script>Promise.all([got(fetch('./')),got(fetch('.'))])"
                         ".then(function(r){done(r.join('|'));});</script>"},
    {"read_and_send", "<script>got(fetch('MARKER')).then(function(t){var w=new WebSocket('ws://127.0.0.1:PORT/'"
                      "+encodeURIComponent(t));w.onerror=w.onclose=function(){done(t);};});</script>"},
};

constexpr char kMarker[] = "MARKER-7f3a0c";

class WebOffline : public ::testing::Test {
protected:
    ScratchDir dir;
    Listener listener;

    void SetUp() override
    {
        ASSERT_TRUE(web_viewer_available());
        ASSERT_NE(listener.port(), 0);
        dir.write("secret.txt", kMarker);
    }
    void TearDown() override { close_viewers(); }

    static void close_viewers()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<Tweb_frm *>(w))
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QByteArray page_of(const Row &row) const
    {
        QString page = QStringLiteral("<html><head><title>%1</title>%2</head><body>%3</body></html>")
                           .arg(QString::fromLatin1(row.name), QString::fromLatin1(kPrelude),
                                QString::fromLatin1(row.body));
        page.replace("LISTENER", QStringLiteral("http://127.0.0.1:%1").arg(listener.port()));
        page.replace("PORT", QString::number(listener.port()));
        page.replace("MARKER", QUrl::fromLocalFile(dir.file("secret.txt")).toString());
        page.replace("FOLDER", QUrl::fromLocalFile(dir.path()).toString());
        return page.toUtf8();
    }

    // Shows each row's page in a viewer of its own (kept open, so that what
    // a page does after it loaded is not cut short), then gives channels
    // that give no answer of their own a while to reach the listener. With
    // scripts on, the rest of the viewer's guard is tried alone.
    void from_disk(Tweb_frm &v, const Row &row) const
    {
        v.go_to(dir.write(QStringLiteral("site/%1.html").arg(row.name), page_of(row)));
    }
    void from_memory(Tweb_frm &v, const Row &row) const
    {
        v.show_page(page_of(row), QStringLiteral("%1.html").arg(row.name));
    }

    enum class Route { disk, memory };
    // The rows in groups of a few viewers at a time: a loaded machine keeps
    // up with their page processes.
    void run_table(Route route, bool scripts_on = false)
    {
        std::vector<const Row *> rows;
        for (const Row &row : kRows)
            if (!scripts_on || !row.needs_scripts_off)
                rows.push_back(&row);
        constexpr std::size_t group = 8;
        for (std::size_t first = 0; first < rows.size(); first += group)
            run_rows({rows.begin() + first, rows.begin() + std::min(rows.size(), first + group)}, route, scripts_on);
    }

    // A viewer showing row's page once it has loaded within limit_ms; else
    // nullptr (the viewer closed).
    Tweb_frm *show_row(const Row &row, Route route, bool scripts_on, int limit_ms) const
    {
        auto *v = new Tweb_frm(viewers_test::offline_web());
        control<QWebEngineView>(v, "wb1")->page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, scripts_on);
        control<QCheckBox>(v, "cb_allow_new_windows")->setChecked(true);  // a new window must be offline too
        bool loaded = false;
        QObject::connect(v, &Tweb_frm::page_loaded, [&] { loaded = true; });
        v->show();
        route == Route::disk ? from_disk(*v, row) : from_memory(*v, row);
        const bool done = wait_for([&] { return loaded; }, limit_ms);
        QObject::disconnect(v, &Tweb_frm::page_loaded, nullptr, nullptr);
        if (done)
            return v;
        v->close();
        return nullptr;
    }

    void run_rows(const std::vector<const Row *> &rows, Route route, bool scripts_on)
    {
        std::vector<std::pair<const Row *, QPointer<Tweb_frm>>> shown;
        for (const Row *row : rows) {
            SCOPED_TRACE(row->name);
            Tweb_frm *v = show_row(*row, route, scripts_on, 15000);
            if (!v) {
                // On a heavily loaded machine WebEngine now and then never
                // finishes a first load in a new view; a second view gets
                // its own page process.
                v = show_row(*row, route, scripts_on, 30000);
                EXPECT_TRUE(v) << "the page never loaded";
            }
            if (v)
                shown.emplace_back(row, v);
        }
        wait_for([&] { return listener.reached(); }, 3000);
        const QStringList hits = listener.take();
        EXPECT_TRUE(hits.isEmpty()) << "reached the listener: " << qPrintable(hits.join(QLatin1String(", ")));
        for (const auto &[row, v] : shown) {
            SCOPED_TRACE(row->name);
            ASSERT_TRUE(v);
            const QString result = run_script(*v, "document.title+' '+document.body.innerText").toString();
            EXPECT_TRUE(result.startsWith(QLatin1String(row->name)) || result.startsWith(QLatin1String("done:")))
                << "the page went elsewhere: " << qPrintable(result);
            EXPECT_FALSE(result.contains(QLatin1String(kMarker))) << qPrintable(result);
            EXPECT_FALSE(result.contains(QLatin1String("secret.txt")) || result.contains(QLatin1String("Index of")))
                << "a listing: " << qPrintable(result);
        }
        close_viewers();
    }
};

TEST_F(WebOffline, PagesFromDiskReachNothingAndReadOnlyTheirFolder)
{
    run_table(Route::disk);
}

TEST_F(WebOffline, PagesFromMemoryReachNothingAndReadNothing)
{
    run_table(Route::memory);
}

TEST_F(WebOffline, PagesWithScriptsOnStillReachNothing)
{
    run_table(Route::disk, true);
    run_table(Route::memory, true);
}

// A page saved with its parts: the parts beside it show, so does a file in
// a folder under its own; nothing outside or a listing.
TEST_F(WebOffline, SavedPageShowsItsOwnFolder)
{
    static const char kPng[] =
        "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\rIDATx\x9c"
        "c\xf8\xcf\xc0\xf0\x1f\0\x05\0\x01\xff\x89\x99=\x1d\0\0\0\0IEND\xae\x42\x60\x82";
    dir.write("site/page_files/pic.png", QByteArray(kPng, sizeof kPng - 1));
    dir.write("site/page_files/style.css", "#p{color:rgb(1,2,3)}");
    dir.write("site/page_files/deep/note.txt", "deep note");
    ASSERT_TRUE(QFile::link(dir.file("secret.txt"), dir.file("site/page_files/link.txt")));
    const QString page =
        dir.write("site/page.html", "<html><head><title>Saved page</title>"
                                    "<link rel=stylesheet href='page_files/style.css'></head>"
                                    "<body><p id=p>text</p><img id=i src='page_files/pic.png'></body></html>");
    Tweb_frm v(viewers_test::offline_web());
    bool loaded = false, ok = false;
    QObject::connect(&v, &Tweb_frm::page_loaded, [&](bool r) {
        loaded = true;
        ok = r;
    });
    v.show();
    v.go_to(page);
    ASSERT_TRUE(wait_for([&] { return loaded; }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(control<QWebEngineView>(&v, "wb1")->title(), "Saved page");
    EXPECT_EQ(control<QLineEdit>(&v, "ed1")->text(), QUrl::fromLocalFile(page).toDisplayString());
    EXPECT_TRUE(wait_for([&] { return run_script(v, "document.getElementById('i').naturalWidth").toInt() == 1; }));
    EXPECT_EQ(run_script(v, "getComputedStyle(document.getElementById('p')).color").toString(), "rgb(1, 2, 3)");

    const QString read = QStringLiteral(
        "(function(u){var x=new XMLHttpRequest();try{x.open('GET',u,false);x.send();"
        "return x.status==200?x.responseText:'refused';}catch(e){return 'refused';}})('%1')");
    EXPECT_EQ(run_script(v, read.arg("page_files/deep/note.txt")).toString(), "deep note");
    EXPECT_EQ(run_script(v, read.arg("page_files/")).toString(), "refused") << "no listing";
    EXPECT_EQ(run_script(v, read.arg("../secret.txt")).toString(), "refused");
    EXPECT_EQ(run_script(v, read.arg("page_files/../../secret.txt")).toString(), "refused");
    EXPECT_EQ(run_script(v, read.arg("page_files/%2e%2e/%2e%2e/secret.txt")).toString(), "refused");
    EXPECT_EQ(run_script(v, read.arg("page_files/link.txt")).toString(), "refused") << "a link leading out";
}

// An address typed in the box or given to the viewer goes nowhere but to a
// file page; the page shown stays.
TEST_F(WebOffline, TypedAddressesAreRefused)
{
    Tweb_frm v(viewers_test::offline_web());
    bool loaded = false;
    QObject::connect(&v, &Tweb_frm::page_loaded, [&] { loaded = true; });
    v.show();
    v.go_to(dir.write("site/page.html", "<html><head><title>Shown</title></head><body>page</body></html>"));
    ASSERT_TRUE(wait_for([&] { return loaded; }));
    for (const QString &typed : {QStringLiteral("http://127.0.0.1:%1/typed").arg(listener.port()),
                                 QStringLiteral("127.0.0.1:%1").arg(listener.port()),
                                 QUrl::fromLocalFile(dir.path()).toString()}) {
        SCOPED_TRACE(qPrintable(typed));
        loaded = false;
        control<QLineEdit>(&v, "ed1")->setText(typed);
        QTest::keyClick(control<QLineEdit>(&v, "ed1"), Qt::Key_Return);
        wait_for([&] { return loaded || listener.reached(); }, 3000);
        EXPECT_FALSE(listener.reached());
        EXPECT_EQ(run_script(v, "document.title+' '+document.body.innerText").toString(), "Shown page");
    }
}

}  // namespace
