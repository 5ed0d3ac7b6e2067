#pragma once

// Docking the thumbnails window into the main window's right-hand side and
// floating it again, with the Dock button and the wheel over the docked
// thumbnails.

#include <QObject>

#include <functional>

class QToolButton;
class QWidget;

namespace platform {
class OutputFileOps;
}

namespace app {

class DockedWheel;
class ThumbnailsDock;

class ThumbnailsDocking : public QObject {
public:
    // site: where the window docks; show_right_panel shows or hides the
    // right-hand side; narrow makes the main window narrow again after the
    // window floats; the docked switch is stored through outputs (not owned).
    ThumbnailsDocking(QToolButton *button, QWidget *site, std::function<void(bool)> show_right_panel,
                      std::function<void()> narrow, platform::OutputFileOps *outputs, QObject *parent);

    // The thumbnails window that the Dock button docks (not owned).
    void set_thumbnails_dock(ThumbnailsDock *dock);
    ThumbnailsDock *dock() const { return dock_; }
    // The Dock button is down.
    bool thumbnails_docked() const;
    // The window sits in the site now.
    bool in_site() const { return docked_; }
    void tbn_doc_itClick();
    // Docks the window when it is not yet; true when it is docked then.
    bool dock_now();

private:
    void docked_into_site();
    void undocked_from_site();

    QToolButton *button_;
    QWidget *site_;
    std::function<void(bool)> show_right_panel_;
    std::function<void()> narrow_;
    platform::OutputFileOps *outputs_;
    ThumbnailsDock *dock_ = nullptr;
    bool docked_ = false;
    DockedWheel *wheel_ = nullptr;
};

}  // namespace app
