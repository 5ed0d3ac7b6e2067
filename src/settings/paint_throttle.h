#pragma once

// Bounds how often a few widgets repaint while their contents change fast
// (one line per file of a batch). The contents change at once; only the
// painting waits: the first change paints at the next turn of the event
// loop, further changes within the interval are painted together when it
// ends, so the last state is always shown.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace settings {

class PaintThrottle : public QObject {
public:
    static constexpr int kDefaultIntervalMs = 80;

    PaintThrottle(QList<QWidget *> widgets, QObject *parent, int interval_ms = kDefaultIntervalMs);

    // Call after each change of the widgets' contents.
    void changed();
    // Paints what is held back now (at the next turn of the event loop).
    void flush();
    bool holding() const { return holding_; }

private:
    void interval_ended();

    QList<QPointer<QWidget>> widgets_;
    QTimer timer_;
    bool holding_ = false;
};

}  // namespace settings
