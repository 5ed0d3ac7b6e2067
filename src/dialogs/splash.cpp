/*
 * Shows a picture and the version text while a timer started in the constructor runs.
 * wait_for_timer holds its caller in a local event loop until timer_switched_off is emitted, by
 * the timeout or by an early dismissal. A click or Escape goes through close_now, which releases
 * the waiting caller and closes the window; the timeout alone does not close it.
 */
#include "dialogs/splash.h"

#include "platform/process.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QRegion>
#include <QResource>
#include <QScreen>
#include <QTimer>

Tsplash_frm::Tsplash_frm(QWidget *parent, const QString &resource_file)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName("splash_frm");
    // Closing an auxiliary window never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(447, 221);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(rect());
    Image1->setScaledContents(true);

    lbl_ver = new QLabel(settings::version_text, this);
    lbl_ver->setObjectName("lbl_ver");
    lbl_ver->adjustSize();
    lbl_ver->move(6, height() - lbl_ver->height() - 4);
    lbl_ver->installEventFilter(this);

    // Corners rounded by a 2 x 2 ellipse: the corner pixels are cut off.
    QRegion shape(rect());
    for (const QPoint &corner : {QPoint(0, 0), QPoint(width() - 1, 0), QPoint(0, height() - 1),
                                 QPoint(width() - 1, height() - 1)})
        shape -= QRegion(corner.x(), corner.y(), 1, 1);
    setMask(shape);

    // The file name is appended directly, so the directory has to end with a separator.
    const QString bundle =
        resource_file.isEmpty() ? platform::application_dir() + "mvn_res.dll" : resource_file;
    // The bundle is registered only while the picture is read; the pixmap keeps its own pixels
    // afterwards. If the bundle or picture cannot be loaded, the splash still runs without it.
    if (QResource::registerResource(bundle, settings::splash_resource_root)) {
        const QPixmap picture(settings::splash_resource_path);
        if (!picture.isNull())
            Image1->setPixmap(picture);
        QResource::unregisterResource(bundle, settings::splash_resource_root);
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setSingleShot(true);
    Timer1->setInterval(3500);
    connect(Timer1, &QTimer::timeout, this, [this] { switch_timer_off(); });
    Timer1->start();

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

Tsplash_frm::~Tsplash_frm() = default;

bool Tsplash_frm::timer_on() const
{
    return Timer1->isActive();
}

bool Tsplash_frm::has_picture() const
{
    return !Image1->pixmap().isNull();
}

void Tsplash_frm::wait_for_timer()
{
    // Once the timer is off its signal may already have passed, and the loop below would wait for
    // a signal that need not come.
    if (!timer_on())
        return;
    // Reason: the start goes on only once the splash's time is up.
    QEventLoop loop;
    connect(this, &Tsplash_frm::timer_switched_off, &loop, &QEventLoop::quit);
    loop.exec();
}

void Tsplash_frm::switch_timer_off()
{
    // Stopped before the signal, so timer_on() is already false for whoever receives it.
    Timer1->stop();
    emit timer_switched_off();
}

void Tsplash_frm::close_now()
{
    switch_timer_off();
    close();
}

bool Tsplash_frm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lbl_ver && event->type() == QEvent::MouseButtonPress) {
        close_now();
        // Consumes the press; otherwise it would pass from the label to this window and run
        // close_now a second time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Tsplash_frm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close_now();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Tsplash_frm::mousePressEvent(QMouseEvent *)
{
    close_now();
}
