/*
 * Turns the keys, mouse actions, buttons and menu choices of the browser frame into calls on the
 * frame and commands for the host. The constructor hands this object to the frame as input watcher
 * and connects its signals; eventFilter then sorts events by the part of the frame they reach and
 * passes them to the key, press and drag handlers. The highlighted items, selected_files() and
 * confirmation_list() are separate states, so handlers that start a new selection clear the two
 * lists explicitly. The host may be null, and each use of it is guarded.
 */
#include "browser/shelly_commands.h"

#include "browser/browser_rules.h"
#include "browser/shelly_fame.h"
#include "platform/prompter.h"
#include "dialogs/FileList_form.h"
#include "utilities/some_utility_functions.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

namespace browser {

namespace {

// A missing list counts as an empty one, so callers need no null check before asking for the
// count.
int selected_count_of_list(const links::SelectedFiles *list)
{
    return list ? list->count() : 0;
}

void clear_selected_list(links::SelectedFiles *list)
{
    if (list)
        list->clear();
}

void clear_confirmation_list(TFileList_frm *confirm)
{
    if (confirm)
        confirm->clear_files();
}

bool is_picture(const QString &ext)
{
    return is_image_file(ext.toLower());
}

}  // namespace

QString selection_caption(int count)
{
    if (count <= 0)
        return QStringLiteral("No files selected.");
    if (count == 1)
        return QStringLiteral("One file selected.");
    return QStringLiteral("[") + int_to_str_thousands(count) + QStringLiteral("] files selected.");
}

ShellyCommands::ShellyCommands(TShelly_Frame &frame, platform::Prompter &prompter, BrowserHost *host)
    : QObject(&frame), frame_(frame), prompter_(prompter), host_(host)
{
    // From here on eventFilter sees the frame's input. The frame is also this object's parent, so
    // the reference frame_ stays good for as long as this object lives.
    frame_.watch_input(this);
    connect(&frame_, &TShelly_Frame::file_double_clicked, this,
            [this](const QString &path) { file_double_clicked(path); });
    connect(&frame_, &TShelly_Frame::button_clicked, this, [this](FrameButton button) {
        switch (button) {
        case FrameButton::SelectFilesInDir:
            tbn_select_files_in_dirClick();
            break;
        case FrameButton::SelectAllAndSubdirs:
            clever_select(true);
            break;
        case FrameButton::UpDir:
            tbn_up_dirClick();
            break;
        case FrameButton::Refresh:
            tbn_refreshClick();
            break;
        case FrameButton::ShowImages:
            tbn_show_imagesClick();
            break;
        case FrameButton::Id3View:
            tbn_id3_viewClick();
            break;
        case FrameButton::Hello:
            Hello1Click();
            break;
        }
    });
    connect(&frame_, &TShelly_Frame::popup_opening, this, [this] { shelly_popupPopup(); });
    connect(&frame_, &TShelly_Frame::main_command_chosen, this, [this](links::MainCommand command) {
        if (host_)
            host_->run_main_command(command);
    });
    connect(&frame_, &TShelly_Frame::path_command_chosen, this, [this](links::PathCommand command) {
        // OpenFolder works on the folder shown in the tree; the other path commands work on the
        // item selected in the list.
        QString path = command == links::PathCommand::OpenFolder ? frame_.tree_path() : frame_.selected_item_path();
        if (command == links::PathCommand::FolderInformation && !path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        if (host_ && !path.isEmpty())
            host_->run_path_command(command, path);
    });
}

bool ShellyCommands::is_list(QObject *o) const
{
    return frame_.part_of(o) == FramePart::List;
}

bool ShellyCommands::is_list_viewport(QObject *o) const
{
    return frame_.part_of(o) == FramePart::ListViewport;
}

bool ShellyCommands::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Ctrl+A is the list's own select-all otherwise.
        if (is_list(watched)) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (k->key() == Qt::Key_A && (k->modifiers() & Qt::ControlModifier)) {
                // An accepted override makes Qt deliver the key as an ordinary KeyPress instead of
                // firing a shortcut, and sh_lvKeyDown then does the selecting.
                event->accept();
                return true;
            }
        }
        break;
    case QEvent::KeyPress:
        // The widget that got the press is noted before the handler runs, since the handler may
        // open a dialog or move the focus; the FocusOut case can then remove the entry again.
        if (is_list(watched) || frame_.part_of(watched) == FramePart::Tree)
            keys_down_.insert(static_cast<QKeyEvent *>(event)->key(), watched);
        if (is_list(watched))
            return sh_lvKeyDown(static_cast<QKeyEvent *>(event));
        if (frame_.part_of(watched) == FramePart::Tree)
            return sh_tvKeyDown(static_cast<QKeyEvent *>(event));
        break;
    case QEvent::KeyRelease: {
        // A release whose press went elsewhere (the Return that closed a
        // dialog) is not the user's key here.
        auto *k = static_cast<QKeyEvent *>(event);
        // A key without an entry yields null, which equals no watched object, so its release is
        // ignored.
        const bool pressed_here = keys_down_.value(k->key()) == watched;
        // A held key can send releases while it is still down; the entry stays until the real one.
        if (!k->isAutoRepeat())
            keys_down_.remove(k->key());
        if (!pressed_here)
            break;
        if (is_list(watched))
            sh_lvKeyUp(k);
        else if (frame_.part_of(watched) == FramePart::Tree)
            sh_tvKeyUp(k);
        break;
    }
    case QEvent::FocusOut:
        // Keys held when the focus leaves are released elsewhere.
        keys_down_.removeIf([watched](const auto &down) { return down.value() == watched; });
        break;
    case QEvent::MouseButtonPress: {
        auto *m = static_cast<QMouseEvent *>(event);
        if (is_list_viewport(watched)) {
            press_at_ = m->position().toPoint();
            press_left_ = m->button() == Qt::LeftButton;
            // The view changes its selection first.
            const Qt::MouseButton button = m->button();
            // The event is gone when the timer fires, so the button and the position are copied
            // for the lambda.
            const QPoint global = m->globalPosition().toPoint();
            QTimer::singleShot(0, this, [this, button, global] { list_pressed(button, global); });
        } else if (frame_.part_of(watched) == FramePart::TreeViewport && m->button() == Qt::LeftButton) {
            tree_pressed();
        }
        break;
    }
    case QEvent::MouseMove:
        // press_left_ is needed beside the button state: it says that the press began on the list,
        // and start_drag clears it so that one press starts one drag at most.
        if (is_list_viewport(watched) && press_left_ &&
            (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton))
            return start_drag(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseButtonRelease:
        press_left_ = false;
        break;
    default:
        break;
    }
    // Events not claimed above go on to the widget, so the views still do their own selecting and
    // scrolling.
    return QObject::eventFilter(watched, event);
}

// ---- Keys -------------------------------------------------------------------

bool ShellyCommands::sh_lvKeyDown(QKeyEvent *key)
{
    // While the host is iconed the list's keys are swallowed: true ends the event here.
    if (host_ && host_->is_iconed())
        return true;
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    auto main = [this](links::MainCommand c) {
        if (host_)
            host_->run_main_command(c);
    };
    switch (key->key()) {
    case Qt::Key_F5:
        frame_.sh_lv_refresh();
        return true;
    case Qt::Key_Delete:
        main(links::MainCommand::Wipe);
        return true;
    case Qt::Key_F7:
        main(links::MainCommand::MakeDirectory);
        return true;
    case Qt::Key_F3:
        main(links::MainCommand::CopyMany);
        frame_.sh_lv_refresh();
        return true;
    case Qt::Key_F4:
        main(links::MainCommand::MoveMany);
        frame_.sh_lv_refresh();
        return true;
    default:
        break;
    }
    if (ctrl && key->key() == Qt::Key_PageUp) {
        // The key is consumed even when there is no way up, so that the view does not page
        // instead.
        if (frame_.can_go_up())
            tbn_up_dirClick();
        return true;
    }
    if (ctrl && key->key() == Qt::Key_A) {
        frame_.hide_file_info();
        tbn_select_files_in_dirClick();
        return true;
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter || key->key() == Qt::Key_F2) {
        QString path, ext;
        bool folder = false, subfolders = false, can_rename = false, read_only = false, hidden = false;
        // Enter and F2 act on exactly one item; with another count the key is consumed and nothing
        // is opened or renamed.
        const int n = frame_.get_info_of_selected(path, ext, folder, subfolders, can_rename, read_only, hidden);
        if (n != 1) {
            if (key->key() == Qt::Key_F2)
                prompter_.information(QStringLiteral("You cannot rename multiple files."));
            return true;
        }
        if (enter) {
            // Enter opens files and folders alike, while F2 leaves a folder as it is.
            enter_on(path, ext, folder);
        } else if (!folder) {
            if (host_ && host_->rename_file(path))
                frame_.sh_lv_refresh();
            frame_.one_was_selected();
        }
        return true;
    }
    // Typed characters find nothing: the list has no type-ahead search.
    if (!key->text().isEmpty() && key->text().at(0).isPrint() && !ctrl &&
        !(key->modifiers() & Qt::AltModifier))
        return true;
    return false;
}

void ShellyCommands::sh_lvKeyUp(QKeyEvent *key)
{
    if (host_ && host_->is_iconed())
        return;
    // The view has moved its current item on the press, so by the release one_was_selected finds
    // the new one.
    switch (key->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        frame_.one_was_selected();
        break;
    default:
        break;
    }
}

bool ShellyCommands::sh_tvKeyDown(QKeyEvent *key)
{
    if (key->key() == Qt::Key_F5) {
        frame_.refresh_lv_TV(true);
        return true;
    }
    return false;
}

void ShellyCommands::sh_tvKeyUp(QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The focus moves on the release, not the press, so the list does not receive the end of
        // this same Return.
        frame_.focus_list();
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
        frame_.hide_file_info();
        break;
    default:
        break;
    }
}

void ShellyCommands::enter_on(const QString &path, const QString &ext, bool folder)
{
    if (folder) {
        // The path must change first: enter_lv_and_select picks the first row of the list as it
        // then stands, if nothing is selected.
        frame_.goto_path(path);
        frame_.enter_lv_and_select();
        return;
    }
    // A picture opened with Enter also joins the thumbnails.
    open_file(path, ext, links::PathCommand::ViewPictureWithThumbnail);
}

void ShellyCommands::open_file(const QString &path, const QString &ext, links::PathCommand picture_command)
{
    if (host_ == nullptr)
        return;
    // Only pictures use the caller's command: Enter asks for the view with a thumbnail, a double
    // click for the plain view. The rest is opened by its kind.
    host_->run_path_command(is_picture(ext) ? picture_command : links::PathCommand::OpenByKind, path);
}

void ShellyCommands::file_double_clicked(const QString &path)
{
    // Folders stop here, before the lists are touched.
    if (QFileInfo(path).isDir())
        return;
    // Both lists are emptied before the path is added, so they hold this one file, whatever was
    // selected before.
    clear_selected_list(frame_.selected_files());
    if (links::SelectedFiles *list = frame_.selected_files())
        list->put(path);
    clear_confirmation_list(frame_.confirmation_list());
    if (TFileList_frm *confirm = frame_.confirmation_list())
        confirm->add(path);
    const QString name = QFileInfo(path).fileName();
    // The extension keeps its dot: "photo.JPG" gives ".JPG". A dot in first place does not count,
    // so ".profile" has no extension, and neither has "README".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    open_file(path, dot > 0 ? name.mid(dot) : QString(), links::PathCommand::ViewPicture);
}

// ---- Mouse and drags --------------------------------------------------------

void ShellyCommands::list_pressed(Qt::MouseButton button, QPoint global)
{
    // Runs after the view has handled the press. The popup comes last, because its caption is
    // counted from selected_files(), which must be up to date by then.
    clear_selected_list(frame_.selected_files());
    clear_confirmation_list(frame_.confirmation_list());
    frame_.one_was_selected();
    if (button == Qt::RightButton)
        popit(global);
}

void ShellyCommands::tree_pressed()
{
    clear_selected_list(frame_.selected_files());
    clear_confirmation_list(frame_.confirmation_list());
    frame_.deselect_all();
}

bool ShellyCommands::start_drag(QMouseEvent *move)
{
    // The distance is the sum of both axes. With a start distance of 10, a move of 6 across and 3
    // down is still a click, while 6 and 4 starts the drag. Returning false leaves the move to the
    // view.
    if ((move->position().toPoint() - press_at_).manhattanLength() < QApplication::startDragDistance())
        return false;
    press_left_ = false;
    if (frame_.selected_names().isEmpty())
        return false;
    // A single folder carries every file below it.
    if (selected_count_of_list(frame_.selected_files()) == 0)
        clever_select(false);
    auto *data = new QMimeData;
    QByteArray paths;
    if (links::SelectedFiles *list = frame_.selected_files()) {
        // One UTF-8 path per line, each ended by a newline: two files give "/a/x\n/a/y\n".
        for (const QString &p : list->items())
            paths += p.toUtf8() + '\n';
    }
    data->setData(QLatin1String(links::kSelectedFilesDrag), paths);
    frame_.drag_from_list(data);
    return true;
}

// ---- Toolbar ----------------------------------------------------------------

void ShellyCommands::tbn_select_files_in_dirClick()
{
    // The wait state set here is ended at the bottom of the method, after either outcome; a return
    // added in between would have to end it too.
    if (host_)
        host_->wait_onoff(true, 6);
    frame_.deselect_folders();
    frame_.shlv_select(QStringLiteral(".*.*"));
    bool folders = false;
    // The number added only decides which message appears; the count shown to the user is that of
    // the highlighted names.
    const int added = frame_.put_selected_in_lb(folders);
    if (added > 0) {
        frame_.show_info_text(QStringLiteral("Multiple selection"), QString(),
                              QStringLiteral("[") + QString::number(frame_.selected_names().size()) +
                                  QStringLiteral("] items selected."));
        frame_.hide_picture();
    } else {
        prompter_.information(QStringLiteral("No files were found within the directory."));
    }
    if (host_)
        host_->wait_onoff(false, 5);
}

void ShellyCommands::clever_select(bool Recursive)
{
    QString folder;
    QString path, ext;
    bool is_folder = false, subfolders = false, can_rename = false, read_only = false, hidden = false;
    // A single selected folder is taken itself and a single file stands for the folder it lies in:
    // "/a/b/c.txt" gives "/a/b". With no selection or several items, the host's current folder is
    // used.
    if (frame_.get_info_of_selected(path, ext, is_folder, subfolders, can_rename, read_only, hidden) == 1) {
        folder = is_folder ? path : QFileInfo(path).path();
        // An item that has vanished from the disk leaves folder empty, and the method ends without
        // a message.
        if (!QFileInfo(folder).isDir())
            folder.clear();
    } else if (host_) {
        folder = host_->current_folder();
    }
    if (folder.isEmpty())
        return;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Recursive decides whether the user is asked here and shown the list below; the files are
    // gathered with the same arguments either way. A drag passes false and so runs without these
    // questions.
    if (Recursive &&
        !prompter_.confirm(QStringLiteral("Do you want to select all files of the directory:\r\r[") +
                                      folder + QStringLiteral("]\r\rThis selection will include all files included "
                                                              "in all subfolders also.")))
        return;
    // Input stays off while the host collects files. Each way out below turns it on again, and
    // before a message is shown, so a new return must do the same.
    frame_.shelly_onoff(false);
    const int found = host_ ? host_->put_folder_files(folder, true) : 0;
    if (found == 0) {
        frame_.shelly_onoff(true);
        prompter_.information(QStringLiteral("No files were selected.\r"));
        return;
    }
    frame_.goto_path(folder);
    frame_.shlv_select(QString());
    // A result of -1 discards what was gathered: the highlight and the list are both cleared, and
    // the focus shade and first-row selection are set up afresh.
    if (Recursive && host_ && host_->showselected_files() == -1) {
        frame_.deselect_all();
        clear_selected_list(frame_.selected_files());
        frame_.shelly_onoff(true);
        frame_.enter_lv_and_select();
        return;
    }
    frame_.shelly_onoff(true);
    frame_.show_info_text(QStringLiteral("Multiple selection."), QString(), QString());
}

void ShellyCommands::tbn_up_dirClick()
{
    const QString parent = parent_folder(frame_.tree_path());
    // At the top there is no parent, and the selection is then kept.
    if (parent.isEmpty())
        return;
    // The selection belongs to the folder being left, so it goes before the move.
    clear_selected_list(frame_.selected_files());
    frame_.deselect_all();
    frame_.goto_path(parent);
}

void ShellyCommands::tbn_refreshClick()
{
    frame_.refresh_lv_TV(false);
}

void ShellyCommands::tbn_show_imagesClick()
{
    // Thumbnails still loading are stopped first, before the selected images are asked for; this
    // happens even when nothing is selected.
    if (host_ && host_->auto_load_images())
        host_->run_main_command(links::MainCommand::StopThumbnails);
    if (selected_count_of_list(frame_.selected_files()) > 0) {
        frame_.shelly_onoff(false);
        if (host_)
            host_->run_main_command(links::MainCommand::ShowSelectedImages);
        frame_.shelly_onoff(true);
        // The highlight is dropped first, because enter_lv_and_select picks the first row only
        // when nothing is selected.
        frame_.deselect_all();
        frame_.enter_lv_and_select();
    } else {
        prompter_.information(QStringLiteral("You have not selected any files to display."));
        frame_.deselect_all();
    }
}

void ShellyCommands::tbn_id3_viewClick()
{
    const int n = selected_count_of_list(frame_.selected_files());
    if (n == 0)
        return;
    if (n >= 2) {
        prompter_.information(QStringLiteral("Only one MP3 file can be edited at a time."));
        return;
    }
    // A count of 1 proves that the list exists, so it is used here without a null check.
    const QString path = frame_.selected_files()->peek(0);
    if (path.isEmpty())
        return;
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    // The comparison ignores case, so ".MP3" passes, while the message shows the extension as the
    // file has it.
    if (ext.toLower() != QLatin1String(".mp3")) {
        prompter_.information(QStringLiteral("File is not [mp3]\rFile: ") + path + QStringLiteral("\r") +
                                         ext);
        return;
    }
    if (host_)
        host_->run_path_command(links::PathCommand::EditTag, path);
}

// ---- Popup ------------------------------------------------------------------

void ShellyCommands::popit(QPoint at)
{
    frame_.popup_menu(at);
}

void ShellyCommands::shelly_popupPopup()
{
    // The caption is made anew at each opening, so it matches the selection of that moment.
    frame_.set_popup_caption(selection_caption(selected_count_of_list(frame_.selected_files())));
}

void ShellyCommands::Hello1Click()
{
    if (selected_count_of_list(frame_.selected_files()) == 0) {
        prompter_.information(QStringLiteral("No files have been selected."));
        return;
    }
    // As in clever_select, -1 drops the highlight and starts again at the first row; other results
    // leave the selection as it is.
    if (host_ && host_->showselected_files() == -1) {
        frame_.deselect_all();
        frame_.enter_lv_and_select();
    }
}

}  // namespace browser
