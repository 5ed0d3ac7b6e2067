// The entry of the help module: the program finds it by name when a user
// first opens the help, and keeps the one help window through it.

#include "help/help_module.h"
#include "help/help_pages.h"
#include "help/help_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

namespace settings {

namespace {

// Fits the window into the screen, centred.
void fit_and_centre(QWidget *w)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect free_area = screen->availableGeometry();
    const QSize size = w->size().boundedTo(free_area.size() - QSize(40, 60));
    w->resize(size);
    w->move(free_area.center() - QPoint(size.width() / 2, size.height() / 2));
}

// Keeps the help window above the window it was asked from (tool windows
// stay above ordinary ones otherwise) and out of the reach of that
// window's modality: a modal window blocks every window but its own.
void keep_above(QWidget *w, QWidget *owner)
{
    if (owner == w)
        owner = nullptr;
    w->winId();
    QWindow *handle = w->windowHandle();
    QWindow *above = owner != nullptr ? owner->window()->windowHandle() : nullptr;
    if (handle == nullptr || handle->transientParent() == above)
        return;
    // The blocked state is worked out when a window is shown.
    w->hide();
    handle->setTransientParent(above);
}

class OneHelpWindow : public HelpModule {
public:
    bool show(const QString &shipped_collection, const QString &page) override
    {
        const QString copy = help_working_copy(shipped_collection, help_working_folder());
        if (copy.isEmpty())
            return false;
        if (!window_.isNull() && window_->collection() != copy)
            delete window_.data();
        if (window_.isNull()) {
            auto *made = new Thelp_frm;
            if (!made->open(copy)) {
                delete made;
                return false;
            }
            window_ = made;
        }
        Thelp_frm *w = window_.data();
        if (!w->show_page(page))
            w->show_page(QString::fromLatin1(kHelpFirstPage));
        if (!w->isVisible())
            fit_and_centre(w);
        keep_above(w, QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                        : QApplication::activeWindow());
        w->show();
        w->raise();
        w->activateWindow();
        return true;
    }

    QWidget *window() override { return window_.data(); }

    void close() override { delete window_.data(); }

private:
    QPointer<Thelp_frm> window_;
};

}  // namespace

}  // namespace settings

extern "C" Q_DECL_EXPORT settings::HelpModule *morvane_help_module()
{
    static settings::OneHelpWindow module;
    return &module;
}
