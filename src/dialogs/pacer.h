#pragma once

// Runs a screen update at most once per interval: the first request of a
// quiet spell runs it at once, the requests that follow within the interval
// run it once when the interval ends. For texts that change with every file
// of a batch, faster than anyone reads them.

#include <QObject>

#include <functional>

class QTimer;

namespace settings {

// The interval of the texts a batch changes with every file.
constexpr int kPaceInterval = 100;

class Pacer : public QObject {
    Q_OBJECT
public:
    Pacer(int interval_ms, std::function<void()> update, QObject *parent);

    void request();
    // Runs a waiting update now.
    void flush();
    // Forgets a waiting update.
    void drop() { waiting_ = false; }

private:
    QTimer *timer_;
    std::function<void()> update_;
    bool waiting_ = false;
};

}  // namespace settings
