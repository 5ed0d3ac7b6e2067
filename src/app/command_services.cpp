/*
 * Carries out the command interfaces on the real main window, its forms, the selected-files list
 * and the run state. Most methods only pass a call on; the output methods fetch the log or
 * progress form from the shared windows on each call and do nothing when there is none. The longer
 * work is turning the status memo into a log: m3DblClick prepares the forms and starts a timer,
 * and walk_memo_slice then runs once per timeout until the text is walked or a stop is requested.
 */
#include "app/command_services.h"

#include "app/configuration.h"
#include "app/main_window.h"
#include "app/run_state.h"
#include "app/status_memo.h"
#include "links/selected_files.h"
#include "platform/prompter.h"
#include "platform/status_text.h"
#include "dialogs/log_form.h"
#include "dialogs/message_form.h"
#include "dialogs/choice_form.h"
#include "dialogs/enter_string_form.h"
#include "dialogs/pass_form.h"
#include "dialogs/run_windows.h"
#include "dialogs/which_threads_form.h"
#include "utilities/some_utility_functions.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>

namespace app {

// ---- Selection ----

int MainSelection::count() const
{
    return files_.count();
}

QString MainSelection::peek(int index) const
{
    return files_.peek(index);
}

QString MainSelection::take()
{
    return files_.take();
}

bool MainSelection::put(const QString &path)
{
    return files_.put(path);
}

void MainSelection::put_folder_tree(const QString &folder)
{
    // The list is emptied only after the folder has been walked.
    get_all_files_of_dir_and_put_in_lb1(folder, true);
}

void MainSelection::clear()
{
    files_.clear();
}

bool MainSelection::locked() const
{
    return files_.work_in_progress();
}

void MainSelection::set_locked(bool on)
{
    files_.set_work_in_progress(on);
}

// Lists the files below Dir, then puts them into the selection in the order found. The result
// counts the files found, not those the list accepted: if 10 are found and the fourth is refused,
// 3 are added and 10 is returned.
int MainSelection::get_all_files_of_dir_and_put_in_lb1(const QString &Dir, bool ClearFirst)
{
    QString folder = Dir;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QStringList files;
    const platform::Status listed = list_files_of_dir(
        folder + QStringLiteral("*.*"), true, files, configuration_.main(&settings::MainSettings::sh),
        configuration_.main(&settings::MainSettings::exclude_lnk) ? QStringLiteral(".lnk") : QString());
    // A folder that is gone adds nothing and says nothing; a walk cut short
    // adds what it found and says so.
    if (!listed && !listed.error().empty())
        prompter_.show_message(platform::reason(listed));
    // This also happens after a failed walk, so with ClearFirst the old selection is gone even
    // when nothing new was found.
    if (ClearFirst)
        files_.clear();
    // The first refusal ends the loop; the files after it are not tried.
    for (const QString &f : files)
        if (!files_.put(f))
            break;
    return int(files.size());
}

// ---- Status ----

Tlog_frm *MainStatus::log() const
{
    return windows_.log;
}

void MainStatus::line(const QString &text)
{
    window_.into_m3(text);
}

void MainStatus::clear_lines()
{
    window_.clear_m3();
}

void MainStatus::log_row(const QString &text, const QString &status)
{
    // The verdict is noted before the log form is looked for, so command line results are counted
    // even when there is no log form.
    state_.command_line_results().note(status);
    if (log())
        log()->into_memo(text, status);
}

void MainStatus::start_log(const QString &heading, bool show_now)
{
    if (!log())
        return;
    log()->clear_memo();
    log()->set_heading(heading);
    if (show_now) {
        log()->move(window_.x(), window_.y() + 1);
        log()->show();
    } else {
        // Only the position changes here; the log stays hidden or visible as it was.
        log()->move(window_.pos());
    }
}

void MainStatus::show_log_if_any()
{
    if (log() && log()->has_items())
        log()->show();
}

void MainStatus::show_log()
{
    if (log())
        log()->show();
}

void MainStatus::hide_log()
{
    if (log())
        log()->hide();
}

void MainStatus::close_log_keep_failures()
{
    if (!log())
        return;
    log()->close();
    // The rows are asked about after close(), so closing the log form must not empty it.
    if (log()->has_nonok_items()) {
        log()->move(window_.x() + 6, window_.y());
        log()->show();
    }
}

namespace {

// Gives a window its old modality back once it is hidden, then goes.
class ModalityRestorer : public QObject {
public:
    // Being a child of w, the restorer is destroyed with the window if that goes before it is ever
    // hidden.
    ModalityRestorer(QWidget *w, Qt::WindowModality old) : QObject(w), old_(old) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide) {
            static_cast<QWidget *>(watched)->setWindowModality(old_);
            // deleteLater, not delete, because the object is still inside its own event filter.
            // Returning false lets the window handle the hide event as usual.
            deleteLater();
        }
        return false;
    }

private:
    Qt::WindowModality old_;
};

// Shows w modal to the application until it is hidden again; the caller
// goes on at once.
void show_modally(QWidget *w)
{
    if (w == nullptr)
        return;
    // The old modality has to be read before the next line replaces it. Qt applies a changed
    // modality only when a window is next shown, so w should be hidden when it gets here;
    // walk_memo_slice closes the log beforehand.
    new ModalityRestorer(w, w->windowModality());
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
}

}  // namespace

// Starts building a log from the memo's text and returns while the work is still to be done. The
// walk covers the text as it stands now; lines written to the memo later are not in it.
void MainStatus::m3DblClick()
{
    if (making_log())
        return;  // one log at a time
    const QString text = window_.m3_text();
    if (status_memo_is_huge(text.size()) &&
        !prompter_.confirm(QStringLiteral(
            "The length of the output is huge.\rThis can be very-very time consuming.\rDo you want to continue?")))
        return;
    // A stop left over from an earlier command would otherwise end the walk after its first slice.
    state_.set_stop_requested(false);
    const QPointer<Tmessage_frm> progress = windows_.progress;
    if (progress) {
        progress->set_texts(QStringLiteral("Making log."), QStringLiteral("Please wait."));
        progress->start(false);
        progress->show();
        // The text size can exceed an int, so it is capped at INT_MAX; walk_memo_slice caps the
        // position the same way, so the two stay comparable.
        progress->set_range(int(qMin<qsizetype>(text.size(), INT_MAX)));
    }
    const QPointer<Tlog_frm> log = windows_.log;
    if (log) {
        log->clear_memo();
        log->set_heading(QStringLiteral("List of operations performed"));
    }
    // A slice of the memo per turn of the message loop, which reads a stop
    // between slices.
    memo_walk_ = std::make_unique<StatusMemoWalk>(text);
    // The timer is made and connected once, then reused. Connecting on every run would walk
    // several slices per timeout.
    if (!memo_slices_) {
        memo_slices_ = std::make_unique<QTimer>();
        // An interval of 0 fires as soon as the pending events are handled, so the Stop button and
        // repaints get their turn between slices.
        memo_slices_->setInterval(0);
        QObject::connect(memo_slices_.get(), &QTimer::timeout, memo_slices_.get(), [this] { walk_memo_slice(); });
    }
    memo_slices_->start();
}

// Walks up to kMemoSlice steps and, on the last slice, writes the log. The form pointers are
// fetched anew because a form may have been destroyed since the slice before.
void MainStatus::walk_memo_slice()
{
    const QPointer<Tmessage_frm> progress = windows_.progress;
    const QPointer<Tlog_frm> log = windows_.log;
    StatusMemoWalk &walk = *memo_walk_;
    for (qsizetype n = 0; n < kMemoSlice && !walk.done(); ++n)
        walk.step();
    if (progress)
        progress->set_position(int(qMin<qsizetype>(walk.walked(), INT_MAX)));
    // A stop is seen only here, after a full slice. It does not discard the work: the rows found
    // so far are still written and shown below.
    if (!walk.done() && !state_.stop_requested())
        return;
    memo_slices_->stop();
    // Moving the walk out leaves memo_walk_ empty, while the walk itself lives until this function
    // returns, so its rows can still be read.
    const std::unique_ptr<StatusMemoWalk> ended = std::move(memo_walk_);
    if (log) {
        for (const auto &row : ended->rows())
            log->into_memo(row.text, row.status);
        log->close();
    }
    if (progress)
        progress->close();
    // The pointer is read again here: had the form been destroyed while closing, data() would give
    // null, which show_modally accepts.
    show_modally(log.data());
}

// ---- Progress ----

void MainProgress::open(const QString &heading, const QString &text, bool stop_button, int steps)
{
    Tmessage_frm *progress = windows_.progress;
    if (!progress)
        return;
    progress->set_texts(heading, text);
    if (steps > 0) {
        progress->show();
        progress->start(stop_button);
        // The range ends at steps - 1: 5 steps give 4, a single step gives 0.
        progress->set_range(qMax(0, steps - 1));
    } else {
        progress->start(stop_button);
        progress->show();
    }
}

void MainProgress::add_line(const QString &text)
{
    Tmessage_frm *progress = windows_.progress;
    if (progress)
        progress->add_line(text);
}

void MainProgress::step()
{
    Tmessage_frm *progress = windows_.progress;
    if (!progress)
        return;
    progress->step();
}

void MainProgress::close()
{
    Tmessage_frm *progress = windows_.progress;
    if (progress)
        progress->close();
}

// ---- Window ----

bool MainCommandWindow::stop_requested() const
{
    return state_.stop_requested();
}

void MainCommandWindow::set_stop_requested(bool on)
{
    state_.set_stop_requested(on);
}

void MainCommandWindow::bring_up()
{
    window_.bring_up();
}

void MainCommandWindow::set_busy(bool on, int cursor)
{
    window_.wait_onoff(on, cursor);
}

void MainCommandWindow::set_busy_look(bool on, int cursor)
{
    window_.set_busy_look(on, cursor);
}

void MainCommandWindow::show_status_panel(bool show)
{
    window_.show_hide_panel_memos(show);
}

void MainCommandWindow::stop_thumbnails()
{
    stop_thumbnails_();
}

void MainCommandWindow::close_threads_window_when_empty()
{
    // The form is not closed from here; it is sent the command "C" and acts on that itself.
    // Without the form nothing is sent.
    if (Twhich_threads_frm *threads = windows_.threads)
        send_progress_command(threads->handle(), handle_, QStringLiteral("C"));
}

void MainCommandWindow::set_all_at_once(bool encryption, bool on)
{
    configuration_.set_all_at_once(encryption, on);
}

std::optional<engine::PasswordBytes> MainCommandWindow::ask_password(int mode, bool retype, const QString &text)
{
    settings::PasswordResult r = settings::ask_password(prompter_, windows_.password, mode, retype, text, &window_);
    // Only the cancelled flag becomes nullopt. A blank password is returned as empty bytes, and
    // CommandContext::ask_decrypt_password relies on that difference.
    if (r.cancelled)
        return std::nullopt;
    // A member of a local is not moved by a plain return, so std::move is what keeps the password
    // bytes from being copied.
    return std::move(r.password);
}

int MainCommandWindow::ask_choice(const QString &file_name)
{
    return settings::ask_choice(prompter_, windows_.choice, file_name, &window_);
}

std::optional<QString> MainCommandWindow::enter_string(const QString &prompt, bool ban)
{
    return settings::enter_string(prompter_, prompt, ban, &window_);
}

void MainCommandWindow::set_decrypting_to_memory(bool on)
{
    state_.set_decrypting_to_memory(on);
}

void MainCommandWindow::focus_browser()
{
    window_.browser().widget()->setFocus();
}

}  // namespace app
