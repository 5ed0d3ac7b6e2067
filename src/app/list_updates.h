#pragma once

// The browser's rows of the files that workers made or removed. Workers
// report their paths as they end; the rows follow at most once every 100 ms
// (and at once on flush), with one stat per path and no reading of the
// folder.

#include <QObject>
#include <QStringList>

#include <functional>

class QTimer;

namespace app {

class ListUpdates : public QObject {
public:
    // apply gets the paths gathered since the last update (each once).
    explicit ListUpdates(std::function<void(const QStringList &)> apply, QObject *parent = nullptr);

    static constexpr int kIntervalMs = 100;

    // Paths a worker made, changed or removed.
    void files_changed(const QStringList &paths);
    // Applies what is pending now.
    void flush();
    bool pending() const { return !paths_.isEmpty(); }

private:
    std::function<void(const QStringList &)> apply_;
    QStringList paths_;
    QTimer *timer_;
};

}  // namespace app
