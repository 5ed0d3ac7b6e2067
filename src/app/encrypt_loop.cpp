/*
 * Works through the host's selected files in one plain loop and has the host encrypt each file
 * that passes the checks. run first settles the all-at-once limit and looks for missing files,
 * then takes paths off the list, drops repeats, lets ask_about_file decide and calls encrypt_one.
 * Everything outside the loop is reached through EncryptHost, except the questions, which go to
 * the prompter.
 */
#include "app/encrypt_loop.h"

#include "app/command_line.h"
#include "platform/prompter.h"

#include <QFileInfo>

namespace app {

namespace {

const QString kSkipped = QStringLiteral("Skipped");

// A folder, or a link whose target is gone, counts as not there.
bool exists_as_file(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

}  // namespace

bool EncryptLoop::check_all_exist()
{
    // Looks before anything is taken, so one missing file among many means that none is encrypted
    // and started() stays 0.
    for (int i = 0; i < host_.selected_count(); ++i) {
        const QString path = host_.peek_selected(i);
        if (!exists_as_file(path)) {
            host_.into_m3(QStringLiteral("File not found.") + path + QStringLiteral("#"));
            platform::prompter().warning(QStringLiteral("The file: \r") + path +
                                         QStringLiteral("\r\rwas not found in the directory specified."));
            return false;
        }
    }
    return true;
}

// The read-only rule, the attributes and the extension; false skips the file.
bool EncryptLoop::ask_about_file(const QString &path)
{
    bool read_only = false;
    if (!host_.is_read_only(path, &read_only))
        return false;
    // Without the option a read-only file is not asked about; its attributes are cleared below all
    // the same.
    if (read_only && host_.option_read_only_ask()) {
        host_.bring_up();
        if (!platform::prompter().confirm(QStringLiteral("The file:") + path +
                                          QStringLiteral("\ris marked as readonly.\rDo you want to continue with the encryption?")))
            return false;
    }
    if (!host_.clear_file_attributes(path)) {
        host_.bring_up();
        platform::prompter().error(QStringLiteral("Could not clear attributes of the the file: \r") + path +
                                   QStringLiteral("\r\rSkipping the encryption of the file now.\rCheck that the file is not write protected."));
        return false;
    }
    const QString ext = CommandLine::extension_of(path);
    if (ext == QLatin1String(".mvo"))
        return false;
    if (ext == QLatin1String(".mvn")) {
        if (no_to_all_)
            return false;
        host_.bring_up();
        const platform::Answer a = platform::prompter().message_box(
            platform::BoxKind::Warning, platform::Buttons::YesNoNoToAll,
            QStringLiteral("The extension of this file shows that is is encrypted\rAre you sure you want to encrypt it?\r"));
        // Remembered for the life of this loop object, so later ".mvn" files are skipped without a
        // question. For this file NoToAll counts as No.
        if (a == platform::Answer::NoToAll)
            no_to_all_ = true;
        return a == platform::Answer::Yes;
    }
    return true;
}

void EncryptLoop::run()
{
    if (host_.selected_count() == 0) {
        platform::prompter().information(QStringLiteral("You have not selected any files to encrypt."));
        return;
    }
    if (host_.option_all_at_once() && host_.selected_count() > kMaxWorkersAtOnce) {
        platform::prompter().information(QStringLiteral(
            "The number of selected files exceeds 200.\rSpawning of all encryption threads at once for so many files is not allowed.\rThreads will be executed one at a time.\r"));
        host_.set_option_all_at_once(false);
    }
    // Cleared before the loop, or a stop left from an earlier command would end this one before
    // its first file.
    host_.set_stop_requested(false);
    missing_ = !check_all_exist();

    while (!missing_ && host_.selected_count() > 0 && !host_.stop_requested()) {
        const QString path = host_.take_selected();
        if (seen_.seen_before(path))
            continue;  // already encrypted in this run
        if (!ask_about_file(path)) {
            host_.log_row(path, kSkipped);
            continue;
        }
        const QString new_name = host_.option_random_names() ? host_.random_name() : QString();
        const int result = host_.encrypt_one(path, new_name);
        // A failure is reported and the loop goes on, unless the host has set the stop flag: after
        // -3 the while condition ends it before another file is taken. After -1 the next file gets
        // its turn.
        if (result < 0) {
            host_.bring_up();
            platform::prompter().warning(QStringLiteral("An error occured during encryption."));
        } else {
            ++started_;
        }
    }
}

}  // namespace app
