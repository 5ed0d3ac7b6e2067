#pragma once

// The archive contents window ("Decompress Archive"): lists an archive's
// entries in a grid, lets the user mark the entries to extract, choose the
// destination folder and whether the entries' folders are restored, and
// extracts them on a worker thread. It answers the extraction's questions
// with boxes. Closed during an extraction, it closes at the extraction's
// end; freed, it stops the extraction after the entry in hand.

#include "archive/archive_job.h"
#include "archive/archive_progress_window.h"
#include "archive/live_help_button.h"
#include "engine/password_bytes.h"
#include "platform/worker_thread.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

namespace platform {
class OutputFileOps;
class Prompter;
}

class QCheckBox;
class QLabel;
class QMenu;
class QStatusBar;
class QTableWidget;
class QToolButton;
class Tbubble_frm;

namespace archive {
class FolderChooser;
struct ArchiveContents;
}

class Tarchive_frm : public QDialog, public archive::ArchiveQuestions {
    Q_OBJECT
public:
    // start_folder: where the destination folder list opens (the main
    // window's current folder).
    Tarchive_frm(const QString &start_folder, platform::Prompter &prompter, QWidget *parent = nullptr);
    // An extraction still running stops after the entry in hand; it no
    // longer reaches the window.
    ~Tarchive_frm() override;

    // The archive the window extracts from; its name shows in the window.
    void set_archive_name(const QString &name);
    // Lists the archive in the grid; false when it could not be read.
    bool read_the_header(const QString &ArchiveName);
    // Extracts the marked entries on a worker thread and shows the reader's
    // boxes; extraction_ended then brings the result: the number of files
    // extracted, -1 when the extraction failed, 0 when none is marked (then
    // at once). Does nothing while an extraction runs.
    void decompress_files(const QString &ArchiveName, const engine::PasswordBytes &Password);
    bool extracting() const { return stop_ != nullptr; }
    // Whether the archive listed last is protected.
    bool archive_is_protected() const { return archive_is_protected_; }
    // Where the reader's progress goes (not owned; by default the progress
    // window without a sender).
    void set_progress(archive::ArchiveProgress *progress) { progress_ = progress; }
    // The file operations of the extracted files (not owned; by default the
    // real ones).
    void set_outputs(platform::OutputFileOps *outputs) { outputs_ = outputs; }
    // Who runs the extraction's worker (none: a thread of its own).
    void set_worker_start(platform::WorkerStart start) { worker_start_ = std::move(start); }

    // The extraction's questions.
    Overwrite overwrite(const QString &target) override;
    bool go_on_after_failure(const engine::Box &failure, const QString &entry) override;
    void extract_now_btnClick();
    void clear_sg();
    void refresh_sb1_filecount();
    void set_cursor_to_all_controls(int Cursor);
    // Marks every entry row, or none.
    void mark_all(bool on);
    // The destination folder, ending with "/".
    QString destination_folder() const;
    void set_destination_folder(const QString &folder);
    // Live help shown as on (set by the opener when the mode is on).
    void set_live_help_shown(bool on);
    // The live-help bubble, closed with this window (not owned).
    void set_live_help_bubble(Tbubble_frm *bubble);
    // The main window's live-help switch, worked by the Live Help button.
    void set_live_help_switch(archive::LiveHelpToggle toggle) { live_help_switch_ = std::move(toggle); }
    // The program's cursors for the window's controls (not owned).
    void set_cursor_source(const looks::CursorSource *cursors);

    int entry_rows() const;
    bool is_marked(int entry) const;
    void toggle_mark(int entry);

    // Closing the window also closes the live-help bubble. During an
    // extraction the window closes at its end.
    void done(int result) override;

signals:
    void extraction_ended(int result);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    platform::Prompter &prompter_;
    QList<QWidget *> help_controls() const;

    QString archive_name;

    QTableWidget *sg1 = nullptr;
    QStatusBar *sb1 = nullptr;
    QLabel *sb_panels[3] = {nullptr, nullptr, nullptr};
    QLabel *archive_lbl = nullptr;
    archive::FolderChooser *destination = nullptr;
    QCheckBox *cb_restore_relative_path = nullptr;
    QToolButton *extract_now_btn = nullptr;
    QToolButton *select_all_tbn = nullptr;
    QToolButton *select_none_tbn = nullptr;
    QToolButton *live_help_btn = nullptr;
    QToolButton *exit_btn = nullptr;
    QMenu *archive_frm_popUp = nullptr;

    archive::LiveHelpToggle live_help_switch_;
    const looks::CursorSource *cursors_ = nullptr;
    bool archive_is_protected_ = false;
    QPointer<Tbubble_frm> bubble_;
    archive::ProgressWindow own_progress_;
    archive::ArchiveProgress *progress_ = &own_progress_;
    platform::OutputFileOps *outputs_ = nullptr;
    platform::WorkerStart worker_start_;
    // Set while an extraction runs: its stop.
    std::shared_ptr<std::atomic<bool>> stop_;
    // A close asked for during the extraction, done at its end.
    std::optional<int> close_after_extraction_;
    void extraction_done(const archive::ArchiveContents &read);
};
