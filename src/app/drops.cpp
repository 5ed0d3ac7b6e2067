#include "app/drops.h"

#include "app/decrypt_command.h"
#include "app/open_by_kind.h"
#include "app/seen_files.h"
#include "app/worker_loop.h"
#include "platform/prompter.h"
#include "utilities/some_utility_functions.h"
#include "utilities/path_parts.h"

#include <QFileInfo>
#include <QMimeData>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace app {

bool accepts_browser_drag(const QMimeData *data, bool from_this_program)
{
    return from_this_program && data != nullptr && data->hasFormat(QLatin1String(kBrowserDragFormat));
}

QString drop_button_question(DropButton button, int count)
{
    const QString n = int_to_str_thousands(count);
    switch (button) {
    case DropButton::Encrypt:
        return QStringLiteral("Do you want to encrypt: [") + n + QStringLiteral("] files ?");
    case DropButton::Decrypt:
        return QStringLiteral("Do you want to decrypt: [") + n + QStringLiteral("] files ?");
    case DropButton::DecryptToMemory:
        return QStringLiteral("Do you want to decrypt to memory : [") + n + QStringLiteral("] files ?");
    case DropButton::Wipe:
        break;
    }
    return QString();
}

DropWork drop_work(const QString &path, bool decrypt_no_extension)
{
    const QString ext = utilities::lower_extension(path);
    if (ext == QLatin1String(".mvo"))
        return DropWork::OldFormatRefused;
    if (ext == QLatin1String(".mvn") || (ext.isEmpty() && decrypt_no_extension))
        return DropWork::Decrypt;
    return DropWork::Encrypt;
}

class DropRun::Work : public std::enable_shared_from_this<Work> {
public:
    explicit Work(const CommandContext &ctx) : ctx_(ctx) {}
    void run(const QStringList &names);
    const QStringList &worked() const { return worked_; }

private:
    bool collect(const QStringList &names);
    // The next file of the drop; false when none is left.
    bool next_file();
    void work_on(const QString &path);
    // The shared password, or one asked for path (nullopt for a cancel).
    const engine::PasswordBytes *password_for(const QString &path, int mode,
                                              std::optional<engine::PasswordBytes> &own);
    void decrypt(const QString &path, const engine::PasswordBytes &password);
    void wipe_container(const QString &path);

    CommandContext ctx_;
    bool same_password_ = false;
    std::optional<engine::PasswordBytes> password_;
    QStringList worked_;
    std::optional<SelectionLock> lock_;
    std::optional<CommandHold> hold_;
    // Which files of the list repeat an earlier one, and the next one's place.
    std::vector<bool> repeats_;
    std::size_t next_ = 0;
    WorkerLoop files_;
};

DropRun::DropRun(CommandContext &ctx) : work_(std::make_shared<Work>(ctx)) {}

void DropRun::run(const QStringList &names)
{
    work_->run(names);
}

const QStringList &DropRun::worked() const
{
    return work_->worked();
}

void DropRun::Work::run(const QStringList &names)
{
    ctx_.browser.deselect_all();
    ctx_.selection.clear();
    same_password_ = false;
    password_.reset();
    if (!collect(names))
        return;
    lock_.emplace(ctx_.selection);

    // A folder and a file inside it, a file dropped twice or a link to a
    // file of the drop bring the same file twice; it is worked on once.
    // Repeats are found before anything is worked on, while every name
    // still leads to its file.
    repeats_.clear();
    SeenFiles seen;
    for (int i = 0; i < ctx_.selection.count(); ++i)
        repeats_.push_back(seen.seen_before(ctx_.selection.peek(i)));
    const int count = int(std::count(repeats_.begin(), repeats_.end(), false));
    if (count >= 2 &&
        ctx_.prompter.confirm(QStringLiteral(
            "Are you going to use the same password for All the files?\rIf not, the application will request for a password for every file."))) {
        same_password_ = true;
        // A password that encrypts many files is typed twice: one typo must
        // not lock them all.
        bool encrypts = false;
        for (int i = 0; i < ctx_.selection.count() && !encrypts; ++i)
            encrypts = drop_work(ctx_.selection.peek(i), ctx_.options.decrypt_no_extension) == DropWork::Encrypt;
        password_ = ctx_.ask_password(encrypts ? 1 : 4, QStringLiteral("File count: ") + QString::number(count),
                                      encrypts);
    }

    next_ = 0;
    hold_.emplace(ctx_.workers);
    // The drop keeps itself until its last file is done.
    files_.start([this] { return next_file(); },
                 [self = shared_from_this()] {
                     self->password_.reset();
                     self->lock_.reset();
                     self->hold_.reset();
                 });
}

bool DropRun::Work::next_file()
{
    if (ctx_.selection.count() == 0)
        return false;
    const std::size_t i = next_++;
    const QString path = ctx_.selection.take();
    if (i < repeats_.size() && repeats_[i])
        return true;
    worked_ << path;
    work_on(path);
    return true;
}

bool DropRun::Work::collect(const QStringList &names)
{
    for (const QString &name : names) {
        if (ctx_.selection.locked())
            return false;  // another command holds the list
        const QFileInfo info(name);
        if (info.isFile()) {
            ctx_.selection.put(name);
        } else if (info.isDir()) {
            QString folder = name;
            if (!folder.endsWith(QLatin1Char('/')))
                folder += QLatin1Char('/');
            if (ctx_.prompter.confirm(
                    QStringLiteral("Are you sure you want to \"drag && drop\" the entire directory: \r[") + folder +
                    QStringLiteral("]\r\rThis will select ALL files within this directory and all subdirectories within it.\r")))
                ctx_.selection.put_folder_tree(folder);
        } else {
            ctx_.prompter.warning(QStringLiteral("File does not exist:\r\r") + name);
        }
    }
    return true;
}

const engine::PasswordBytes *DropRun::Work::password_for(const QString &path, int mode,
                                                   std::optional<engine::PasswordBytes> &own)
{
    if (same_password_)
        return password_ ? &*password_ : nullptr;
    own = ctx_.ask_password(mode, path);
    return own ? &*own : nullptr;
}

// Decrypts a container beside itself on this thread; the container is wiped
// afterwards when the options say so and the decryption succeeded.
void DropRun::Work::decrypt(const QString &path, const engine::PasswordBytes &password)
{
    BusyGuard busy(ctx_.window, 6);
    ProgressGuard progress(ctx_.progress, QStringLiteral("Decrypting."), utilities::file_name_part(path));
    const engine::Decryption outcome = ctx_.workers.decrypt_here(path, QString(), password);
    if (outcome.wrong_password) {
        ctx_.prompter.information(QStringLiteral("The password entered is not correct for file."));
    } else if (!outcome.ok()) {
        // A decrypted file that fails its integrity record is a failure:
        // the container stays whatever the options say.
        if (outcome.step == -15)
            log_record_mismatch(ctx_.status, path);
        ctx_.prompter.information(QStringLiteral("An error occured while trying to decrypt the file."));
    } else if (ctx_.options.delete_after_decrypt) {
        wipe_container(path);
    }
}

// The wipe runs on a command's worker; a second command waits for its end,
// where a wipe that did not complete is told and the list follows.
void DropRun::Work::wipe_container(const QString &path)
{
    auto ctx = std::make_shared<CommandContext>(ctx_);
    auto wiped = std::make_shared<bool>(false);
    ctx_.workers.run_command([ctx, wiped, path] { *wiped = ctx->files.wipe(path); },
                             [ctx, wiped, path] {
                                 if (!*wiped)
                                     ctx->prompter.warning(QStringLiteral("Could Not complete wipe of: \r") + path);
                                 ctx->browser.sh_lv_refresh();
                             });
}

void DropRun::Work::work_on(const QString &path)
{
    std::optional<engine::PasswordBytes> own;
    switch (drop_work(path, ctx_.options.decrypt_no_extension)) {
    case DropWork::OldFormatRefused:
        ctx_.prompter.warning(QStringLiteral("File: ") + path +
                              QStringLiteral("\r\rThis type of file can only be decrypted in compatibility mode.\rYou may not use the \"Drag and Drop\" automated decryption for this type of file."));
        return;
    case DropWork::Decrypt: {
        struct Enable {
            CommandContext &c;
            ~Enable()
            {
                c.browser.shelly_onoff(true);
                c.browser.sh_lv_refresh();
            }
        } enable{ctx_};
        ctx_.browser.shelly_onoff(false);
        const engine::PasswordBytes *pw = password_for(path, 2, own);
        if (pw == nullptr || pw->empty())
            return;
        decrypt(path, *pw);
        return;
    }
    case DropWork::Encrypt: {
        const engine::PasswordBytes *pw = password_for(path, 1, own);
        if (pw == nullptr)
            return;
        if (pw->empty()) {
            ctx_.prompter.information(QStringLiteral("The encryption of file:\r") + path +
                                      QStringLiteral("\r\rwas aborted as the password you entered was blank"));
            return;
        }
        EncryptJob job;
        job.path = path;
        job.may_run_all_at_once = false;
        job.clear_attributes_first = true;
        job.cipher = ctx_.options.cipher;
        job.integrity_record = ctx_.options.integrity_record;
        if (ctx_.workers.encrypt(job, *pw, files_.hold()) < 0)
            ctx_.prompter.warning(QStringLiteral("The encryption of file:\r") + path +
                                  QStringLiteral("\r\rDid not complete successfully."));
        return;
    }
    }
}

}  // namespace app
