#pragma once

// Small pieces the browser frame's files share: the tree items' roles,
// selections of whole rows, work kept off the window's thread, and the icon
// views' cells.

#include <QAbstractItemModel>
#include <QColor>
#include <QCoreApplication>
#include <QEventLoop>
#include <QItemSelection>
#include <QPointer>
#include <QStyledItemDelegate>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace browser::frame {

inline constexpr int kPathRole = Qt::UserRole;
inline constexpr int kFilledRole = Qt::UserRole + 1;

// rows (ascending, without repeats) as whole-row ranges, neighbours joined:
// a selection of thousands of rows stays a few ranges.
inline QItemSelection row_ranges(const QAbstractItemModel *model, const QList<int> &rows)
{
    QItemSelection sel;
    const int last_column = model->columnCount() - 1;
    for (int i = 0; i < rows.size();) {
        int j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        sel.append(QItemSelectionRange(model->index(rows[i], 0), model->index(rows[j], last_column)));
        i = j + 1;
    }
    return sel;
}

// Runs work on a helper thread. Work done within a few milliseconds is
// simply waited for; while longer work runs, the event loop goes on (the
// user's input waits), so the window never hangs.
template <typename Result>
Result without_holding(std::function<Result()> work)
{
    struct Shared {
        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        Result result{};
        // Reason: the loop below, touched on the window's thread only.
        QPointer<QEventLoop> loop;
    };
    auto shared = std::make_shared<Shared>();
    std::thread helper([shared, work = std::move(work)] {
        Result r = work();
        {
            const std::lock_guard<std::mutex> g(shared->lock);
            shared->result = std::move(r);
            shared->done = true;
        }
        shared->finished.notify_all();
        QMetaObject::invokeMethod(
            qApp, [shared] {
                if (shared->loop)
                    shared->loop->quit();
            },
            Qt::QueuedConnection);
    });
    bool done = false;
    {
        std::unique_lock<std::mutex> g(shared->lock);
        done = shared->finished.wait_for(g, std::chrono::milliseconds(20), [&] { return shared->done; });
    }
    if (!done) {
        // Reason: the browser's callers go on with the listing in place
        // (select, scroll); the loop takes no user input meanwhile.
        // The helper's quit is queued: it arrives inside exec.
        QEventLoop loop;
        shared->loop = &loop;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        shared->loop = nullptr;
    }
    {
        // exec also ends when the program quits.
        std::unique_lock<std::mutex> g(shared->lock);
        shared->finished.wait(g, [&] { return shared->done; });
    }
    helper.join();
    return std::move(shared->result);
}

// Every item of the icon views takes its whole cell of the grid, so that a
// name is wrapped or cut to the cell's width, not to the first item's.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void set_cell(const QSize &cell) { cell_ = cell; }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return cell_.isValid() ? cell_ : QStyledItemDelegate::sizeHint(option, index);
    }

private:
    QSize cell_;
};

inline QColor clamped(int r, int g, int b)
{
    return QColor(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
}

}  // namespace browser::frame
