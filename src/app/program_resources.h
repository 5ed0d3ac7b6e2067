#pragma once

// The pictures the main window draws with: the toolbar's pattern and the
// program's cursors by number (5 the arrow, 6 the stopwatch, 7 blocks,
// 9 the disk, 10 the fish, 11 the dog, 12 the hand, 14 live help).

#include <QCursor>
#include <QHash>
#include <QList>
#include <QPixmap>

#include <memory>

class AnimatedCursor;
class QWidget;

namespace app {

class ProgramResources {
public:
    ProgramResources();
    ~ProgramResources();
    ProgramResources(const ProgramResources &) = delete;
    ProgramResources &operator=(const ProgramResources &) = delete;

    // Loads the toolbar bitmap and the animated cursors; false when any of
    // them could not be loaded.
    bool load();
    const QPixmap &toolbar_bitmap() const { return toolbar_bitmap_; }
    // The cursor registered under number (the arrow when none is).
    QCursor cursor(int number) const;
    // Every control shows the cursor number (an animated one moves).
    void set_cursor(const QList<QWidget *> &controls, int number);

private:
    QPixmap toolbar_bitmap_;
    QHash<int, QCursor> static_cursors_;
    QHash<int, std::shared_ptr<AnimatedCursor>> animated_cursors_;
};

}  // namespace app
