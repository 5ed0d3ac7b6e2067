/*
 * Keeps a first-in, first-out list of paths together with two display texts that describe it.
 * Adding and clearing are refused while the work-in-progress flag is set, but taking from the
 * front is not, so a running job can drain a list that cannot grow meanwhile. Both texts are
 * rewritten with every change of the list.
 */
#include "settings/selected_files.h"

#include "utilities/some_utility_functions.h"
#include "utilities/path_parts.h"

namespace settings {

namespace {
QString bracketed(qint64 n)
{
    return "[" + int_to_str_thousands(n) + "]";
}
}  // namespace

SelectedFiles::SelectedFiles()
    : count_text_("File Count : [0]"), selection_text_("Selected files: [0]")
{
}

bool SelectedFiles::put(const QString &path)
{
    if (work_in_progress_)
        return false;
    items_.append(path);
    refresh_texts(Change::Added);
    return true;
}

bool SelectedFiles::put_many(const QStringList &paths)
{
    if (work_in_progress_)
        return false;
    // An empty list counts as success and leaves both texts untouched.
    if (paths.isEmpty())
        return true;
    items_.append(paths);
    refresh_texts(Change::Added);
    return true;
}

QString SelectedFiles::take()
{
    if (items_.isEmpty())
        return QString();
    QString path = items_.takeFirst();
    refresh_texts(Change::Taken);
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
    if (work_in_progress_)
        return false;
    items_.clear();
    count_text_ = "Selected files: " + bracketed(0);
    selection_text_ = "-";
    return true;
}

QString SelectedFiles::browser_busy_text() const
{
    return work_in_progress_ ? QStringLiteral("Busy") : QString();
}

QString SelectedFiles::work_text() const
{
    return work_in_progress_ ? QStringLiteral("Work is in progress.") : QString();
}

// With two or more paths left the wording depends on the change: adding a third gives "Selected
// files: [3]", taking one of three gives "[2] Selected files."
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

}  // namespace settings
