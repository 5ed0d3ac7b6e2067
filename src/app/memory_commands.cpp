// Decrypting containers to memory for viewing, and opening a file by its
// kind.

#include "app/command_scopes.h"
#include "app/command_windows.h"
#include "app/open_by_kind.h"
#include "app/selected_list.h"
#include "app/main_window.h"
#include "links/viewer_link.h"
#include "app/viewing_copy.h"
#include "cipher/CXcrypt.h"
#include "engine/container/container_crypt.h"
#include "engine/enc_decr.h"
#include "platform/process.h"
#include "platform/prompter.h"
#include "settings/choice_form.h"
#include "settings/list_of_selected_form.h"
#include "settings/log_form.h"
#include "settings/message_form.h"
#include "utilities/some_utility_functions.h"

#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

namespace {

using app::BusyState;
using app::file_name_part;

// Clears decrypted bytes this side holds alone (a viewer that kept a
// share of them owns that share).
void drop_bytes(QByteArray &bytes)
{
    // Zeros are written only to an unshared buffer. On a shared one, data() would first make a
    // private copy, so the zeros would land in that copy and the viewer's bytes would stay as they
    // were.
    if (bytes.isDetached())
        cipher::secure_zero(bytes.data(), std::size_t(bytes.size()));
    // For a shared buffer this only gives up our reference; the bytes live on until the last
    // holder lets go.
    bytes.clear();
}

// The browser sets the selection to the file it opens; a file opened from
// elsewhere becomes the selection.
void select_only(const QString &path)
{
    if (!list_of_selected_frm)
        return;
    // A path already in the list leaves the list as it is, other entries included: with a, b and c
    // selected, opening b keeps all three. Only a path not found replaces the whole list.
    for (int i = 0; i < list_of_selected_frm->countLb1(); ++i) {
        QString p;
        list_of_selected_frm->peek(i, p);
        if (p == path)
            return;
    }
    list_of_selected_frm->clear_lb1();
    list_of_selected_frm->put_into_lb1(path);
}

// Opens path with the desktop's own opener. false after its box.
bool open_with_desktop(Tcrypt_frm &w, const QString &path)
{
    BusyState busy(w, 6);
    if (platform::open_document(path))
        return true;
    // The desktop tells no reason; 31 is the code for "no application
    // associated", which is what the box explains.
    platform::prompter().information(QStringLiteral("Could open this file: ") + file_name_part(path) +
                                     QStringLiteral("\rUsing windows.\r\rThe most common reason for this is,\rthat there is no application associated with this file type.\rError Code:31"));
    return false;
}

// The last step of opening a file: the viewer, program or dialog of road.
void open_by_road(Tcrypt_frm &w, app::OpenRoad road, const QString &file, const QString &ext, bool delete_after)
{
    // The switch handles the roads that have a viewer or program of their own and returns from
    // each. What it doesn't name falls through to the choice dialog below.
    links::ViewerLink &viewers = links::viewer_link();
    using app::OpenRoad;
    switch (road) {
    case OpenRoad::Program: {
        BusyState busy(w, 9);
        // The last argument is the program's own folder without its file name: for /opt/tool/run
        // it is /opt/tool.
        if (!platform::start_program(file, {}, QFileInfo(file).absolutePath()))
            platform::prompter().show_message(QStringLiteral("Could not open the file:\r[") + file +
                                              QStringLiteral("]\rusing windows."));
        return;
    }
    case OpenRoad::Archive:
        viewers.open_archive(file);
        w.browser().refresh_lv_TV();
        return;
    case OpenRoad::Images: {
        BusyState busy(w, 9);
        select_only(file);
        viewers.show_selected_images();
        return;
    }
    case OpenRoad::Text: {
        BusyState busy(w, 9);
        viewers.show_text(file, delete_after, false);
        return;
    }
    case OpenRoad::Web: {
        BusyState busy(w, 9);
        viewers.show_web(file);
        return;
    }
    case OpenRoad::Media: {
        BusyState busy(w, 9);
        // The order of the two tests matters. A true result means the player has taken the file
        // over along with delete_after, so the copy is discarded here only when playing failed and
        // the file was a copy at all.
        if (!viewers.play_media(file, ext, delete_after) && delete_after)
            app::discard_viewing_copy(file);
        return;
    }
    default:
        break;
    }

    // The choice dialog. A viewing copy that nothing opens is wiped at once;
    // one handed to the desktop stays until the end of the run.
    switch (settings::ask_choice(file_name_part(file))) {
    case 1:
        // A copy the desktop did open must stay on disk, since the other program may still be
        // reading it; only the failed case discards it.
        if (!open_with_desktop(w, file) && delete_after)
            app::discard_viewing_copy(file);
        return;
    case 2:
        // The byte viewer receives delete_after and with it the duty to remove the copy. Without
        // that viewer the choice behaves exactly like the first one.
        if (viewers.available().bytes)
            viewers.view_bytes(file, delete_after);
        else if (!open_with_desktop(w, file) && delete_after)
            app::discard_viewing_copy(file);
        return;
    case 3: {
        {
            // The inner braces end the busy state before the copy is discarded. The folder opened
            // is the window's current one, which need not be the folder that holds file.
            BusyState busy(w, 6);
            if (!platform::open_document(w.dir))
                platform::prompter().warning(QStringLiteral("Could not open the directory. The open directory function failed."));
        }
        if (delete_after)
            app::discard_viewing_copy(file);
        return;
    }
    // Closing the dialog without a usable choice also lands here, so a plaintext copy is not left
    // behind by a cancelled dialog.
    default:
        if (delete_after)
            app::discard_viewing_copy(file);
        return;
    }
}

}  // namespace

// ---- Decrypt to memory --------------------------------------------------

void Tcrypt_frm::tbn_decr_to_memClick()
{
    // Locals are destroyed in reverse order: the flag goes back to false first, then the list is
    // unlocked. Both happen on every return, including a cancelled password.
    app::SelectedListLock lock;
    decrypting_to_memory = true;
    app::ScopeExit done([this] { decrypting_to_memory = false; });
    Decrypt_selected_files_to_memory();
}

// Shared by the button above and operate_on_file, which calls it for a picked container. The lock
// and the decrypting_to_memory flag belong to the button's handler and are not set here.
void Tcrypt_frm::Decrypt_selected_files_to_memory()
{
    m3->clear();
    const int count = app::selected_count();
    if (count == 0) {
        platform::prompter().information(QStringLiteral("You have not selected any files to decrypt to memory."));
        show_hide_panel_memos(false);
        browser_->deselect_all();
        return;
    }
    // One password serves the whole run. It is asked for before the progress and log windows are
    // touched, so cancelling has nothing to close.
    std::optional<QString> password = get_decrypt_password(QString(), count, true);
    if (!password)
        return;
    // Registered only after the check above, because the lambda dereferences the optional. It
    // clears the password on every later way out.
    app::ScopeExit clear_pw([&password] { app::clear_secret(*password); });

    if (message_frm) {
        message_frm->m1->clear();
        message_frm->lbl_heading->setText(QStringLiteral("Decrypting <") + QString::number(count) +
                                          QStringLiteral("> files to memory."));
        message_frm->show();
        message_frm->start(true);
        // The range has one value per file: 0 to 2 for three files. For a single file it is 0 to
        // 0, which Qt draws as a busy indicator instead of a percentage.
        message_frm->pb1->setRange(0, qMax(0, count - 1));
    }
    // Reset before the loop, or a stop left over from an earlier run would end this one before its
    // first file.
    stop_requested = false;
    if (log_frm) {
        log_frm->set_heading(QStringLiteral("Decrypting to memory."));
        log_frm->clear_memo();
        log_frm->move(pos());
    }
    links::ViewerLink &viewers = links::viewer_link();
    int n = count;
    // The stop flag is read only here, so a stop asked for during a file takes effect before the
    // next one; the current file is finished and gets its log row. The loop also relies on
    // get_from_lb1 taking the entry out, as nothing else in the body shortens the list.
    while (list_of_selected_frm->countLb1() > 0 && !stop_requested) {
        // Shown on each pass, so a log the user has closed comes back with the next file.
        if (log_frm)
            log_frm->show();
        QString path;
        list_of_selected_frm->get_from_lb1(path);
        if (message_frm)
            message_frm->m1->appendPlainText(QStringLiteral("[") + QString::number(n) + QStringLiteral("] ") +
                                             file_name_part(path));
        // The number in brackets counts down to the files still to do: three files are listed as
        // [3], [2] and [1].
        --n;
        QByteArray stream;
        int result = 0;
        QString inner_ext;
        {
            BusyState busy(*this, 7);
            if (message_frm) {
                message_frm->pb1->setValue(message_frm->pb1->value() + 1);
                // The decryption below is a direct call on this thread, so the bar is painted now
                // instead of waiting for the event loop.
                message_frm->pb1->repaint();
            }
            processMsgs();
            result = decrypt_to_memory(path, inner_ext, *password, stream, true);
            // After a failure inner_ext holds "err" or "hash" instead of a real extension, so this
            // test normally passes only for a decrypted picture.
            if (is_image_file(inner_ext) && viewers.available().thumbnails)
                viewers.show_thumbnails(true);
        }
        if (const auto row = app::memory_result_row(result, path); row && log_frm)
            log_frm->into_memo(row->text, row->status);
        // Done for every result, as decrypt_to_memory can return with the plaintext still in
        // stream. A thumbnail that kept a share keeps its bytes.
        drop_bytes(stream);
    }
    show_hide_panel_memos(false);
    if (message_frm)
        message_frm->close();
    if (viewers.has_thumbnails()) {
        viewers.arrange_thumbnails();
        viewers.show_thumbnails(false);
    }
    if (log_frm) {
        log_frm->close();
        // The log is closed in either case and comes back, 6 pixels right of the window's left
        // edge, only when it holds rows that are not OK.
        if (log_frm->has_nonok_items()) {
            log_frm->move(x() + 6, y());
            log_frm->show();
        }
    }
}

// Returns one of the memory_ codes. InnerExt doubles as the error channel of the decryption, so it
// must be tested before it is used as an extension. Whatever is left in Stream is the caller's to
// clear.
int Tcrypt_frm::decrypt_to_memory(const QString &FileName, QString &InnerExt, const QString &Password,
                                  QByteArray &Stream, bool AddThumbnail)
{
    QString stored_name;
    decrypt_file_to_memory(FileName, stored_name, Password, Stream, InnerExt);
    if (InnerExt == QLatin1String("err"))
        return app::memory_not_decrypted;
    if (InnerExt == QLatin1String("hash"))
        return app::memory_wrong_password;

    // A container with an integrity record is checked here too: a mismatch
    // is a failure, and nothing of it is shown.
    QString header_text, record, signature;
    int cipher_code = 0, version = 0;
    bool has_record = false;
    qint64 payload_offset = 0;
    // Zero means the header was read. Any other value leaves has_record and record unreliable, so
    // the plaintext is dropped instead of being shown unchecked.
    if (read_encrypted_header(FileName, header_text, record, cipher_code, version, has_record, false, signature,
                              payload_offset) != 0) {
        drop_bytes(Stream);
        InnerExt = QStringLiteral("err");
        return app::memory_not_decrypted;
    }
    // The record is compared with the SHA-1 of the decrypted bytes as hex text. The comparison is
    // case-sensitive, so the stored record must use the same letter case as sha1_hex. A container
    // without a record skips the check.
    if (has_record &&
        QString::fromStdString(container::sha1_hex(std::string_view(Stream.constData(), std::size_t(Stream.size())))) !=
            record) {
        drop_bytes(Stream);
        InnerExt = QStringLiteral("err");
        report_decrypt_status(QStringLiteral("ERROR. Integrity Record does not match resulting file."));
        return app::memory_record_mismatch;
    }

    links::ViewerLink &viewers = links::viewer_link();
    const bool image = is_image_file(InnerExt);
    if (!image && !is_temp_viewable_file(InnerExt)) {
        platform::prompter().information(QStringLiteral("This type of file: ") + InnerExt +
                                         QStringLiteral(" cannot be viewed in memory."));
        return app::memory_not_viewable;
    }
    if (image && !AddThumbnail)
        return app::memory_ok;  // the caller shows the picture from Stream
    if (image && viewers.available().thumbnails) {
        // Zero means the thumbnail was made. The thumbnails are arranged even after a failure.
        const int made = viewers.add_picture_thumbnail(Stream, FileName, InnerExt, Password);
        viewers.arrange_thumbnails();
        return made == 0 ? app::memory_ok : app::memory_no_thumbnail;
    }

    // Text and media (and pictures while there is no thumbnails window) are
    // opened from a viewing copy of their own.
    QString error;
    const QString copy = app::write_viewing_copy(temp_dir, stored_name, Stream, &error);
    if (copy.isEmpty()) {
        platform::prompter().error(QStringLiteral("Could not create the temporary files needed for decryption.\rDecryption was aborted."));
        return app::memory_not_decrypted;
    }
    // This re-enters operate_on_file with a plaintext file in place of the container. Passing true
    // hands over the copy, so this method must not touch or delete it afterwards.
    operate_on_file(copy, true);
    return app::memory_ok;
}

// ---- Opening a file by its kind -----------------------------------------

int Tcrypt_frm::operate_on_file(const QString &FileName, bool DeleteAfter)
{
    app::OpenFacts facts;
    facts.exists = QFileInfo::exists(FileName);
    facts.executable = platform::is_executable_file(FileName);
    facts.decrypt_no_extension = option_decrypt_no_extension();
    facts.web_viewer_available = web_viewer_available;
    facts.viewing_copy = DeleteAfter;
    facts.viewers = links::viewer_link().available();

    using app::OpenRoad;
    // The road is chosen once from the facts gathered above. The cases below either finish the job
    // and return, or leave the switch to open the file by its road.
    OpenRoad road = app::open_road(FileName, facts);
    QString file = FileName;
    QString ext = app::lower_extension(FileName);
    switch (road) {
    case OpenRoad::Missing:
        platform::prompter().warning(QStringLiteral("The file:") + FileName + QStringLiteral("\rdoes not exist."));
        return -1;
    case OpenRoad::OldFormat: {
        if (!platform::prompter().confirm(QStringLiteral("The File: [") + FileName +
                                          QStringLiteral("]\rHas been created by an earlier version of MVN and\rcan only be decrypted in Compatibility mode.\rSee the Help file for more information.\r\rDo you want to decrypt the file using compatibility mode? ")))
            return 0;
        std::optional<QString> password = get_password(2, FileName, 1);
        // An empty password counts as a cancel, yet the string is still cleared below.
        if (password && !password->isEmpty())
            do_a_compatibility_decrpyption(FileName, *password);
        if (password)
            app::clear_secret(*password);
        return 0;
    }
    case OpenRoad::ContainerToMemory:
    case OpenRoad::NoExtensionToMemory: {
        select_only(FileName);
        BusyState busy(*this, 7);
        // Works on the whole selection, not on FileName, which is why select_only has to come
        // first.
        Decrypt_selected_files_to_memory();
        return 0;
    }
    case OpenRoad::ContainerToFile:
        if (platform::prompter().confirm(QStringLiteral("This file cannot be dealt with unless decrypted to file.\rDo you want to decrypt it now?")))
            decrypt_one_to_file(FileName);
        return 0;
    case OpenRoad::ContainerViewingCopy: {
        const QString inner_name = app::container_inner_name(FileName);
        if (!platform::prompter().confirm(QStringLiteral("Even if you decrpypt this file:") + inner_name +
                                          QStringLiteral("\rto memory you cannot view it.\rDo you want to decrypt it to a temporary file and view it?")))
            return 0;
        std::optional<QString> password = get_password(2, FileName, 1);
        if (!password || password->isEmpty())
            return 0;
        // Several returns follow, so the clearing is tied to the scope instead of being repeated
        // at each.
        app::ScopeExit clear_pw([&password] { app::clear_secret(*password); });
        const QString copy = app::create_viewing_copy(temp_dir, inner_name);
        if (copy.isEmpty()) {
            platform::prompter().error(QStringLiteral("Could not create the temporary files needed for decryption.\rDecryption was aborted."));
            return 0;
        }
        int code = 0;
        QString result;
        {
            BusyState busy(*this, 6);
            app::DecryptingProgress progress(FileName);
            decrypt_file_to_file(FileName, copy, *password, code, result);
        }
        // Failure is told by the text in result: "hash" for a wrong password, "err" for the rest.
        // code only singles out the record mismatch, -15, for its log row.
        if (result == QLatin1String("hash") || result == QLatin1String("err")) {
            // Whatever was written (also a copy that failed its integrity
            // record) is never opened.
            app::discard_viewing_copy(copy);
            if (result == QLatin1String("hash")) {
                platform::prompter().information(QStringLiteral("The password used is not correct for the file."));
            } else {
                if (code == -15)
                    app::log_record_mismatch(FileName);
                platform::prompter().information(QStringLiteral("An error occured while trying to decrypt the file."));
            }
            return 0;
        }
        // From here the request is about the copy: path, ownership, extension and road must change
        // together, or open_by_road would get the container or leave the copy undeleted. The
        // extension comes from the inner name, since FileName's describes the container.
        file = copy;
        DeleteAfter = true;
        ext = app::lower_extension(inner_name);
        facts.viewing_copy = true;
        road = app::kind_road(ext, facts);
        break;
    }
    default:
        break;
    }
    open_by_road(*this, road, file, ext, DeleteAfter);
    return 0;
}

void Tcrypt_frm::a_node_was_picked(const QString &FileName)
{
    if (FileName.isEmpty())
        return;
    // Only a missing path gives -1. A declined question or a wrong password gives 0, so the focus
    // returns to the browser then too, if the option is on.
    if (operate_on_file(FileName, false) == -1)
        platform::prompter().information(QStringLiteral("The file:") + FileName + QStringLiteral("\rdoes not exist."));
    else if (option_return_focus_after_viewer())
        browser_->widget()->setFocus();
}
