/*
 * Keeps a queue of paths that grows at the back and is consumed from the front. Each change
 * updates the items and the stored texts first and emits its specific signal next, then changed(),
 * so slots read the new state. The work lock blocks adding and clearing, but not taking.
 */
#include "links/selected_files.h"

#include "platform/prompter.h"
#include "utilities/path_parts.h"
#include "utilities/some_utility_functions.h"

namespace links {

namespace {
QString bracketed(qint64 n)
{
    return "[" + int_to_str_thousands(n) + "]";
}
}  // namespace

SelectedFiles::SelectedFiles(platform::Prompter &prompter, QObject *parent)
    : QObject(parent), prompter_(prompter), count_text_("File Count : [0]"), selection_text_("Selected files: [0]")
{
}

bool SelectedFiles::refused() const
{
    if (!work_in_progress_)
        return false;
    prompter_.beep();
    return true;
}

bool SelectedFiles::put(const QString &path)
{
    return put_many({path});
}

bool SelectedFiles::put_many(const QStringList &paths)
{
    if (refused())
        return false;
    // An empty batch succeeds without any signal, though while locked it has already been refused
    // above.
    if (paths.isEmpty())
        return true;
    // Read before the append: adding two paths to three emits appended(3, 2).
    const int first = count();
    items_.append(paths);
    refresh_texts(Change::Added);
    emit appended(first, int(paths.size()));
    emit changed();
    return true;
}

QString SelectedFiles::take()
{
    if (items_.isEmpty())
        return QString();
    // The lock is not checked here, so a running command can drain the queue while it holds the
    // lock.
    QString path = items_.takeFirst();
    refresh_texts(Change::Taken);
    emit taken_first();
    emit changed();
    return path;
}

QString SelectedFiles::peek(int index) const
{
    if (index < 0 || index >= items_.size())
        return QString();
    return items_.at(index);
}

bool SelectedFiles::clear()
{
    if (refused())
        return false;
    items_.clear();
    count_text_ = "Selected files: " + bracketed(0);
    selection_text_ = "-";
    emit cleared();
    emit changed();
    return true;
}

void SelectedFiles::set_work_in_progress(bool on)
{
    work_in_progress_ = on;
    emit lock_changed(on);
    emit changed();
}

QString SelectedFiles::browser_busy_text() const
{
    return work_in_progress_ ? QStringLiteral("Busy") : QString();
}

QString SelectedFiles::work_text() const
{
    return work_in_progress_ ? QStringLiteral("Work is in progress.") : QString();
}

// The wording depends on the last change: adding up to three paths gives "Selected files: [3]",
// and taking one then gives "[2] Selected files." A single remaining path shows its file name
// instead.
void SelectedFiles::refresh_texts(Change change)
{
    const qint64 n = items_.size();
    count_text_ = "Selected files: " + bracketed(n);
    if (n == 0)
        selection_text_ = "-";
    else if (n == 1)
        selection_text_ = "[" + utilities::file_name_part(items_.first()) + "]";
    else if (change == Change::Added)
        selection_text_ = "Selected files: " + bracketed(n);
    else
        selection_text_ = bracketed(n) + " Selected files.";
}

}  // namespace links
