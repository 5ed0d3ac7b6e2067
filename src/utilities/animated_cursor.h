#pragma once

// Animated cursors: the RIFF "ACON" file format read by hand (its header,
// rates, sequence and the .cur/.ico frames) and a cursor that steps through
// its frames on a timer on the widgets it is attached to.

#include <QByteArray>
#include <QCursor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

class QWidget;

namespace utilities {

// One frame of a cursor: its picture (32-bit with alpha) and hot spot.
struct CursorFrame {
    QImage image;
    QPoint hotspot;
};

// The contents of an animated-cursor file.
struct AniCursorData {
    std::vector<CursorFrame> frames;
    // One entry per step of the animation: the frame shown and for how long.
    std::vector<int> sequence;  // frame index of each step
    std::vector<int> rates_ms;  // display time of each step in milliseconds
};

// Decodes one .cur or .ico file held in data: the image closest to 32 pixels
// wide, with its hot spot (the centre for an icon). Raises
// utilities::SystemError when it cannot be read.
CursorFrame decode_cursor_image(const QByteArray &data);

// Reads an animated-cursor file. Raises utilities::SystemError when the data
// is not one or is damaged.
AniCursorData parse_animated_cursor(const QByteArray &data);

// The frame of an animated-cursor file shown first (its first step's), the
// only one decoded. Raises utilities::SystemError like
// parse_animated_cursor for a damaged file or that frame.
CursorFrame animated_cursor_first_frame(const QByteArray &data);

}  // namespace utilities

// A cursor that animates: attach it to widgets and it gives them its frames
// in turn, each for its step's time, while at least one of them lives.
class AnimatedCursor : public QObject {
    Q_OBJECT
public:
    explicit AnimatedCursor(utilities::AniCursorData data, QObject *parent = nullptr);
    ~AnimatedCursor() override;

    // Raise utilities::SystemError when the data is damaged or the file
    // cannot be read.
    static std::unique_ptr<AnimatedCursor> from_data(const QByteArray &data);
    static std::unique_ptr<AnimatedCursor> from_file(const QString &path);

    int frame_count() const { return int(data_.frames.size()); }
    int step_count() const { return int(data_.sequence.size()); }
    const utilities::AniCursorData &data() const { return data_; }

    int current_step() const { return step_; }
    // The cursor of the current step.
    QCursor current_cursor() const;
    QCursor cursor_for_step(int step) const;

    // Gives the cursor to widget now and keeps it animated there until
    // detached or destroyed. Attaching twice changes nothing.
    void attach(QWidget *widget);
    // Stops animating widget (its cursor stays as it is).
    void detach(QWidget *widget);
    void detach_all();
    int attached_count() const;
    bool is_running() const { return timer_.isActive(); }

    // Moves to the next step and shows it on the attached widgets (the timer
    // calls it).
    void advance();

private:
    void apply();
    void schedule();
    void prune();

    utilities::AniCursorData data_;
    mutable std::vector<QCursor> cursors_;  // one per frame, made on first use
    int step_ = 0;
    QTimer timer_;
    QList<QPointer<QWidget>> widgets_;
};

// The program's animated cursor res_name (type "ANICURSOR"). Raises
// utilities::SystemError when it is missing or cannot be read.
std::unique_ptr<AnimatedCursor> load_animated_cursor(const QString &res_name);
