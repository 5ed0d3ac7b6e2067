#pragma once

// The selected-files list: the one queue of paths that every file command
// consumes from its front, with its work-in-progress lock and the count texts
// that the list window and the browser's status bar show. The program owns
// it and hands it to the browser, the commands and the list window; they
// follow its signals.
//
// Paths are kept exactly as given (their real spelling), duplicates too.

#include <QObject>
#include <QString>
#include <QStringList>

namespace platform {
class Prompter;
}

namespace links {

class SelectedFiles : public QObject {
    Q_OBJECT
public:
    explicit SelectedFiles(platform::Prompter &prompter, QObject *parent = nullptr);

    // Appends path; refused with a beep (false, nothing changed) while the
    // lock is set.
    bool put(const QString &path);
    // Appends paths as put does, one after the other, at once (one beep when
    // refused).
    bool put_many(const QStringList &paths);
    // Removes and returns the front path; "" when the list is empty. Works
    // whether or not the lock is set.
    QString take();
    // The path at index, or "" when there is none. Nothing changes.
    QString peek(int index) const;
    int count() const { return int(items_.size()); }
    // Removes every path; refused with a beep (false, nothing changed) while
    // locked.
    bool clear();

    void set_work_in_progress(bool on);
    bool work_in_progress() const { return work_in_progress_; }

    const QStringList &items() const { return items_; }

    // The count label of the list window.
    const QString &count_text() const { return count_text_; }
    // Panel 2 of the browser's status bar (the selection).
    const QString &browser_selection_text() const { return selection_text_; }
    // Panel 1 of the browser's status bar: "Busy" while locked.
    QString browser_busy_text() const;
    // The lock label of the list window.
    QString work_text() const;

signals:
    // count paths were appended from index first on.
    void appended(int first, int count);
    // The front path was taken.
    void taken_first();
    void cleared();
    void lock_changed(bool on);
    // After each of the above.
    void changed();

private:
    platform::Prompter &prompter_;
    enum class Change { Added, Taken };
    void refresh_texts(Change change);
    bool refused() const;

    QStringList items_;
    bool work_in_progress_ = false;
    QString count_text_;
    QString selection_text_;
};

}  // namespace links
