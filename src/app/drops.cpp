#include "app/drops.h"

#include "app/open_by_kind.h"
#include "app/seen_files.h"
#include "platform/prompter.h"
#include "utilities/some_utility_functions.h"

#include <QFileInfo>
#include <QMimeData>

#include <algorithm>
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
    const QString ext = lower_extension(path);
    if (ext == QLatin1String(".mvo"))
        return DropWork::OldFormatRefused;
    if (ext == QLatin1String(".mvn") || (ext.isEmpty() && decrypt_no_extension))
        return DropWork::Decrypt;
    return DropWork::Encrypt;
}

void DropRun::run(const QStringList &names)
{
    host_.deselect_all();
    same_password_ = false;
    password_.reset();
    if (!collect(names))
        return;

    // A folder and a file inside it, a file dropped twice or a link to a
    // file of the drop bring the same file twice; it is worked on once.
    // Repeats are found before anything is worked on, while every name
    // still leads to its file.
    std::vector<bool> repeats;
    SeenFiles seen;
    for (int i = 0; i < host_.selected_count(); ++i)
        repeats.push_back(seen.seen_before(host_.peek_selected(i)));
    const int count = int(std::count(repeats.begin(), repeats.end(), false));
    if (count >= 2 &&
        platform::prompter().confirm(QStringLiteral(
            "Are you going to use the same password for All the files?\rIf not, the application will request for a password for every file."))) {
        same_password_ = true;
        // A password that encrypts many files is typed twice: one typo must
        // not lock them all.
        bool encrypts = false;
        for (int i = 0; i < host_.selected_count() && !encrypts; ++i)
            encrypts = drop_work(host_.peek_selected(i), host_.option_decrypt_no_extension()) == DropWork::Encrypt;
        password_ = host_.ask_password(encrypts ? 1 : 4, QStringLiteral("File count: ") + QString::number(count),
                                       encrypts);
    }

    struct Unlock {
        DropHost &h;
        ~Unlock() { h.set_list_locked(false); }
    } unlock{host_};
    host_.set_list_locked(true);
    for (std::size_t i = 0; host_.selected_count() > 0; ++i) {
        const QString path = host_.take_selected();
        if (i < repeats.size() && repeats[i])
            continue;
        worked_ << path;
        work_on(path);
    }
    if (password_)
        password_->fill(QChar(0));
}

bool DropRun::collect(const QStringList &names)
{
    for (const QString &name : names) {
        if (host_.list_locked())
            return false;  // another command holds the list
        const QFileInfo info(name);
        if (info.isFile()) {
            host_.put_file(name);
        } else if (info.isDir()) {
            QString folder = name;
            if (!folder.endsWith(QLatin1Char('/')))
                folder += QLatin1Char('/');
            if (platform::prompter().confirm(
                    QStringLiteral("Are you sure you want to \"drag && drop\" the entire directory: \r[") + folder +
                    QStringLiteral("]\r\rThis will select ALL files within this directory and all subdirectories within it.\r")))
                host_.put_folder_tree(folder);
        } else {
            platform::prompter().warning(QStringLiteral("File does not exist:\r\r") + name);
        }
    }
    return true;
}

std::optional<QString> DropRun::password_for(const QString &path, int mode)
{
    if (same_password_)
        return password_;
    return host_.ask_password(mode, path, false);
}

void DropRun::work_on(const QString &path)
{
    switch (drop_work(path, host_.option_decrypt_no_extension())) {
    case DropWork::OldFormatRefused:
        platform::prompter().warning(QStringLiteral("File: ") + path +
                                     QStringLiteral("\r\rThis type of file can only be decrypted in compatibility mode.\rYou may not use the \"Drag and Drop\" automated decryption for this type of file."));
        return;
    case DropWork::Decrypt: {
        struct Enable {
            DropHost &h;
            ~Enable() { h.set_browser_enabled(true); }
        } enable{host_};
        host_.set_browser_enabled(false);
        std::optional<QString> pw = password_for(path, 2);
        if (!pw || pw->isEmpty())
            return;
        host_.decrypt_dropped(path, *pw);
        pw->fill(QChar(0));
        return;
    }
    case DropWork::Encrypt: {
        std::optional<QString> pw = password_for(path, 1);
        if (!pw)
            return;
        if (pw->isEmpty()) {
            platform::prompter().information(QStringLiteral("The encryption of file:\r") + path +
                                             QStringLiteral("\r\rwas aborted as the password you entered was blank"));
            return;
        }
        if (host_.encrypt_dropped(path, *pw) < 0)
            platform::prompter().warning(QStringLiteral("The encryption of file:\r") + path +
                                         QStringLiteral("\r\rDid not complete successfully."));
        pw->fill(QChar(0));
        return;
    }
    }
}

}  // namespace app
