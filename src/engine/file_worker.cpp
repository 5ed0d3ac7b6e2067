#include "engine/file_worker.h"

#include "engine/engine_paths.h"
#include "engine/wipe_core.h"
#include "utilities/some_utility_functions.h"
#include "utilities/path_parts.h"

namespace engine {

namespace {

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

FileWorker::FileWorker(const QString &file_name, const QString &input, const QString &output_name,
                       platform::WindowHandle main_wnd, platform::WindowHandle wait_wnd,
                       platform::WindowHandle threads_wnd, int wipe_passes, bool report,
                       StatusSink into_m3, QString operation, QString list_tag, QString wipe_start)
    : path_(file_name),
      name_(utilities::file_name_part(file_name)),
      input_(input),
      input_name_(utilities::file_name_part(input)),
      output_name_(output_name),
      main_wnd_(main_wnd),
      wait_wnd_(wait_wnd),
      threads_wnd_(threads_wnd),
      wipe_passes_(wipe_passes),
      report_(report),
      into_m3_(std::move(into_m3)),
      operation_(std::move(operation)),
      list_tag_(std::move(list_tag)),
      wipe_start_(std::move(wipe_start))
{
}

void FileWorker::send_text(platform::WindowHandle target, const QString &text)
{
    platform::send_copydata(target, thread_handle(), text.toUtf8());
}

void FileWorker::set_status(const QString &text)
{
    status_ = text;
    // Queued, not waited for: the worker goes on while the window thread
    // shows the lines, in order, and repaints once for all that are waiting.
    auto show = [sink = into_m3_, wait = wait_wnd_, sender = thread_handle(), text,
                                 operation = QStringLiteral("1") + operation_ + input_name_, size = size_] {
        if (sink)
            sink(text + QLatin1Char('#'));
        platform::send_copydata(wait, sender, (QStringLiteral("2[") + text + QLatin1Char(']')).toUtf8());
        platform::send_copydata(wait, sender, operation.toUtf8());
        if (size > 0)
            platform::send_copydata(wait, sender, (QStringLiteral("3 Size: ") + int_to_str_thousands(size)).toUtf8());
    };
    if (waits_for_status_)
        synchronize(show);
    else
        platform::run_on_gui_queued(std::move(show));
}

int FileWorker::wipe_file(const QString &path)
{
    WorkerWipe observer(path, wipe_start_, [this](const QString &text) { set_status(text); });
    return wipe_file_with(path, wipe_passes_, WipeMode::Worker, observer);
}

int FileWorker::wipe_unchanged(const QString &path, const container::FileState &state)
{
    if (!container::unchanged(engine::native_path(path), state)) {
        set_status(QStringLiteral("The file: ") + path
                   + QStringLiteral(" changed after it was read; it was not wiped."));
        return -1;
    }
    return wipe_file(path);
}

void FileWorker::list_thread()
{
    if (report_)
        send_text(threads_wnd_, QStringLiteral("1") + thread_list_entry());
}

void FileWorker::finish(unsigned done_msg, const QString &result_line)
{
    if (on_files_changed_) {
        QStringList paths{input_};
        if (!output_name_.isEmpty() && output_name_ != input_)
            paths << output_name_;
        on_files_changed_(paths);
    }
    platform::send_message(main_wnd_, done_msg);
    platform::send_message(wait_wnd_, platform::WM_CLOSE_WAIT);
    send_text(main_wnd_, result_line);
    if (report_)
        send_text(threads_wnd_, QStringLiteral("2") + thread_list_entry());
}

void FileWorker::post_failed(unsigned msg)
{
    platform::post_message(main_wnd_, msg);
}

}  // namespace engine
