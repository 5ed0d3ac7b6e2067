/*
 * Holds the checks and questions that commands share before they touch a file, and the disk side
 * of FileOps. The refuse functions return true to mean "stop here", while read_only_rule returns
 * true to mean "go on", so callers must not mix them up. Both password functions end in the
 * window's dialog, and nullopt from either ends the command. Commands reach the file operations
 * only through the FileOps interface, whose implementation is local to this file and is made by
 * real_file_ops.
 */
#include "app/command_context.h"

#include "app/command_scopes.h"
#include "settings/read_only_rule.h"
#include "settings/show_boxes.h"
#include "settings/wipe_run.h"
#include "engine/delete_dir_unit.h"
#include "engine/wipe_core.h"
#include "platform/files.h"
#include "utilities/some_utility_functions.h"

#include <QFileInfo>

#include <utility>

namespace app {

std::optional<engine::PasswordBytes> CommandContext::ask_password(int mode, const QString &text, bool force_retype)
{
    // Either flag is enough to ask twice: with options.retype true, passing force_retype false
    // still asks twice.
    return window.ask_password(mode, force_retype || options.retype, text);
}

bool CommandContext::refuse_empty_selection(const QString &box)
{
    if (selection.count() != 0)
        return false;
    prompter.information(box);
    window.show_status_panel(false);
    browser.deselect_all();
    return true;
}

bool CommandContext::refuse_while_list_busy()
{
    // After Stop the list is free again while a worker ends its file in
    // hand; a new command waits for that worker.
    if (!selection.locked() && !workers.command_running())
        return false;
    prompter.information(QStringLiteral(
        "Another operation is working on the selected files.\rTry again when it has finished."));
    return true;
}

bool CommandContext::read_only_rule(const QString &path)
{
    // The rule reaches the disk only through these two callbacks, so whatever FileOps the context
    // holds decides what is tested and cleared.
    return settings::read_only_rule(
        prompter, path, options.read_only_ask,
        [this](const QString &p, bool *read_only) { return files.is_read_only(p, read_only); },
        [this](const QString &p) { return files.clear_read_only(p); });
}

std::optional<engine::PasswordBytes> CommandContext::ask_decrypt_password(const QString &text, int count,
                                                                        bool hide_on_cancel)
{
    // With an empty text and count 3 the prompt is "File count: 3"; with a text given, count is
    // not used.
    const QString prompt = text.isEmpty() ? QStringLiteral("File count: ") + QString::number(count) : text;
    std::optional<engine::PasswordBytes> password = ask_password(2, prompt);
    if (!password) {
        if (hide_on_cancel)
            window.show_status_panel(false);
        return std::nullopt;
    }
    // Empty bytes are a confirmed but blank entry, not a cancel, so the panel is hidden here
    // whatever hide_on_cancel says.
    if (password->empty()) {
        window.show_status_panel(false);
        prompter.information(QStringLiteral("You may not use blank password.\rOperation aborted."));
        return std::nullopt;
    }
    return password;
}

namespace {

class RealFileOps : public FileOps {
public:
    RealFileOps(const settings::ProgramSettings &settings, engine::StatusSink memo, platform::Prompter &prompter)
        : settings_(settings), memo_(std::move(memo)), prompter_(prompter)
    {
    }
    bool is_read_only(const QString &path, bool *read_only) override
    {
        // A missing path returns false and leaves *read_only as it was, so the caller has to look
        // at the result before the flag.
        if (!QFileInfo::exists(path))
            return false;
        bool ro = false;
        ::is_read_only(path, ro);
        *read_only = ro;
        return true;
    }
    bool clear_attributes(const QString &path) override { return ::clear_file_attributes(path); }
    // The leading :: is needed: without it the name finds this member, which would call itself
    // without end. The same holds for random_name.
    bool clear_read_only(const QString &path) override { return ::clear_read_only(path); }
    QString random_name() override { return ::random_name(); }
    bool wipe(const QString &path) override
    {
        // Called on a command's worker: the boxes go to the window's thread
        // through the prompter.
        const engine::WipeRun run = settings::interactive_wipe(settings_, memo_);
        const engine::FileWipe wipe = wipe_file(path, run);
        // The boxes are shown before the result is looked at, so a wipe that succeeded can show
        // some too.
        settings::show_boxes(prompter_, wipe.outcome.boxes);
        return wipe.outcome.ok();
    }

private:
    const settings::ProgramSettings &settings_;
    const engine::StatusSink memo_;
    platform::Prompter &prompter_;
};

}  // namespace

// The returned object keeps references to settings and prompter, so both must outlive it; the memo
// sink is moved in and owned.
std::unique_ptr<FileOps> real_file_ops(const settings::ProgramSettings &settings, engine::StatusSink memo,
                                       platform::Prompter &prompter)
{
    return std::make_unique<RealFileOps>(settings, std::move(memo), prompter);
}

}  // namespace app
