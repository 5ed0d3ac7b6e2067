/*
 * Holds what workers share besides their own body: status reporting, wiping, and the announcement
 * and end of a run. During the body, set_status turns one text into signals for the memo and the
 * wait window, and WorkerWipe feeds the events of a wipe into that same path. announce() must come
 * before the run and finish() after it; they add and remove the worker's entry in the
 * running-threads window.
 */
#include "engine/file_worker.h"

#include "engine/engine_paths.h"
#include "engine/wipe_core.h"
#include "utilities/some_utility_functions.h"
#include "utilities/path_parts.h"

namespace engine {

namespace {

// Translates the events of one wipe into status lines. It lives on the stack of
// FileWorker::wipe_file, and its status function calls back into that worker.
class WorkerWipe : public WipeObserver {
public:
    WorkerWipe(const QString &path, const QString &start, std::function<void(const QString &)> status)
        : path_(path), start_(start), status_(std::move(status))
    {
    }
    void started() override { status_(start_); }
    void missing() override
    {
        status_(QStringLiteral("The file: ") + path_ + QStringLiteral(" does not exist in the directory."));
    }
    void attributes_not_cleared() override
    {
        status_(QStringLiteral("Could not clear attributes of file: ") + path_);
    }
    void has_other_links() override
    {
        status_(QStringLiteral("The file: ") + path_
                + QStringLiteral(" has other hard links; it was not wiped."));
    }
    void pass_started(int pass, int passes) override
    {
        status_(QStringLiteral("Wipe pass: ") + QString::number(pass) + QStringLiteral(" of ")
                + QString::number(passes));
    }
    void record_not_written(bool final_record) override
    {
        // The flag changes only the wording; the result code comes from the wipe itself.
        status_(final_record ? QStringLiteral("Did not make byte write.")
                             : QStringLiteral("ERROR. Did not make byte write."));
    }
    void rename_failed(const QString &path, const QString &new_name) override
    {
        status_(QStringLiteral("Error could not rename file:") + path + QStringLiteral(" to: ") + new_name);
    }
    void delete_failed(const QString &name) override
    {
        status_(QStringLiteral("#ERROR. Could not delete file (the renamed file) :") + name);
    }
    void finished() override { status_(QStringLiteral("Finished wipe of file.")); }

private:
    QString path_;
    QString start_;
    std::function<void(const QString &)> status_;
};

}  // namespace

// password is duplicated with copy(), so the worker has its own bytes whatever the creator does
// with the original. path_ names the worker in lists, while input_ is the name shown in the wait
// window and reported as changed.
FileWorker::FileWorker(const QString &file_name, const QString &input, const QString &output_name,
                       const PasswordBytes &password, int wipe_passes, bool report, QString operation,
                       QString list_tag, QString wipe_start)
    : path_(file_name),
      name_(utilities::file_name_part(file_name)),
      input_(input),
      input_name_(utilities::file_name_part(input)),
      output_name_(output_name),
      password_(password.copy()),
      wipe_passes_(wipe_passes),
      report_(report),
      operation_(std::move(operation)),
      list_tag_(std::move(list_tag)),
      wipe_start_(std::move(wipe_start))
{
}

bool FileWorker::announce()
{
    if (!create_ok()) {
        // The body will never run, so the password is cleared now instead of waiting for the
        // creator to delete the worker.
        password_.clear();
        report_thread_failed();
        return false;
    }
    if (report_)
        emit threads_text(QStringLiteral("1") + thread_list_entry());
    return true;
}

void FileWorker::set_status(const QString &text)
{
    // Not waited for: the worker goes on while the window thread shows the
    // lines, in order, and repaints once for all that are waiting.
    emit status_line(text + QLatin1Char('#'));
    // The leading digit is the command. The text "Wiping" goes out as "Wiping#" to the memo and as
    // "2[Wiping]" here; the size line is left out while size_ is still 0.
    emit wait_text(QStringLiteral("2[") + text + QLatin1Char(']'));
    emit wait_text(QStringLiteral("1") + operation_ + input_name_);
    if (size_ > 0)
        emit wait_text(QStringLiteral("3 Size: ") + int_to_str_thousands(size_));
}

int FileWorker::wipe_file(const QString &path)
{
    WorkerWipe observer(path, wipe_start_, [this](const QString &text) { set_status(text); });
    return wipe_file_with(path, wipe_passes_, WipeMode::Worker, observer, wipe_ops_);
}

int FileWorker::wipe_unchanged(const QString &path, const container::FileState &state)
{
    // Compared just before the wipe, so a file that was replaced or altered since it was read is
    // not destroyed. The -1 is the same value as for a wipe that failed; the status line tells
    // them apart.
    if (!container::unchanged(engine::native_path(path), state)) {
        set_status(QStringLiteral("The file: ") + path
                   + QStringLiteral(" changed after it was read; it was not wiped."));
        return -1;
    }
    return wipe_file(path);
}

void FileWorker::finish(const QString &result_line)
{
    // Runs before the done signal, so whoever reacts to that signal comes after the handler has
    // been told. An output equal to the input is not added, which keeps one path from being listed
    // twice.
    if (on_files_changed_) {
        QStringList paths{input_};
        if (!output_name_.isEmpty() && output_name_ != input_)
            paths << output_name_;
        on_files_changed_(paths);
    }
    report_done();
    emit close_wait();
    emit result_text(result_line);
    // Uses the same condition as announce(), so an entry is taken out only if it was put in.
    if (report_)
        emit threads_text(QStringLiteral("2") + thread_list_entry());
}

}  // namespace engine
