// The list's selection: the selected-files list, the information panel,
// the command states, and renaming in place.

#include "browser/shelly_fame.h"

#include "browser/frame_support.h"
#include "engine/file_copy.h"
#include "links/program_flags.h"
#include "platform/prompter.h"
#include "utilities/some_utility_functions.h"

#include <QAction>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cerrno>

using namespace browser::frame;

using browser::ListItem;

// Turns the rows selected in the list into the files handed on, the text on the information panel
// and the commands that are enabled. schedule_selection starts a timer for a change, and
// one_was_selected does the work: it resets everything, passes the files to selected_files_ and
// then handles no item, several items or one. The methods share selected_rows for reading the
// selection and apply_states for switching the commands here and in the main window. in_selection_
// is set around changes the frame makes itself, so that they start no timer.
QList<int> TShelly_Frame::selected_rows() const
{
    QList<int> rows;
    const QItemSelection sel = sh_lv_icons->selectionModel()->selection();
    for (const QItemSelectionRange &r : sel)
        for (int row = r.top(); row <= r.bottom(); ++row)
            rows << row;
    // Ranges come in the order they were selected and can name a row more than once, for instance
    // by column. Ranges 4-5, 1-2 and 5-5 give 4, 5, 1, 2, 5 and end as 1, 2, 4, 5. row_ranges
    // relies on this order and on there being no repeats.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int TShelly_Frame::selected_row_count() const
{
    return int(selected_rows().size());
}

QStringList TShelly_Frame::selected_names() const
{
    QStringList names;
    for (int r : selected_rows())
        names << model_->item(r).name;
    return names;
}

// Works by name, so it holds when the same items stand in other rows than before. Names that are
// not listed are passed over, letter case counts, and an empty list clears the selection.
void TShelly_Frame::select_names(const QStringList &names)
{
    if (model_->shows_places())
        return;
    const QSet<QString> wanted(names.begin(), names.end());
    QList<int> rows;
    for (int r = 0; r < model_->rowCount(); ++r)
        if (wanted.contains(model_->item(r).name))
            rows << r;
    sh_lv_icons->selectionModel()->select(row_ranges(model_, rows), QItemSelectionModel::ClearAndSelect);
}

QAbstractItemView *TShelly_Frame::list_view() const
{
    // Only style 2 uses the details table. The casts give both branches one type, which the
    // conditional operator needs.
    return view_style_ == 2 ? static_cast<QAbstractItemView *>(sh_lv_details)
                            : static_cast<QAbstractItemView *>(sh_lv_icons);
}

void TShelly_Frame::schedule_selection()
{
    // A preview on its way is for a selection that is gone.
    if (preview_maker_)
        preview_maker_->drop();
    // Starting a running timer begins its wait anew, so a quick series of changes is handled once,
    // after the last one.
    if (!in_selection_)
        selection_timer_->start();
}

// Returns the number of selected rows, folders included, and not the number of files that reached
// selected_files_.
int TShelly_Frame::selection_in_gui()
{
    const int n = selected_row_count();
    if (n > 0) {
        bool has_folders = false;
        put_selected_in_lb(has_folders);
        if (list_view()->isVisible())
            list_view()->setFocus();
    }
    return n;
}

int TShelly_Frame::put_selected_in_lb(bool &HasFolders)
{
    HasFolders = false;
    if (!selected_files_)
        return 0;
    // When the list refuses to be emptied, the rows are deselected, so that the view does not show
    // a selection the list never took.
    if (!selected_files_->clear()) {
        deselect_all();
        return 0;
    }
    QStringList paths;
    for (int r : selected_rows()) {
        if (model_->item(r).folder)
            HasFolders = true;
        else
            paths << model_->path(r);
    }
    // Folders are reported through HasFolders only. With two folders and three files selected,
    // three paths are handed over and 3 is returned, or 0 if put_many fails.
    return selected_files_->put_many(paths) ? int(paths.size()) : 0;
}

// The results are valid only when 1 is returned. For any other number of rows only Ext is touched,
// so callers must test the return value before using the rest.
int TShelly_Frame::get_info_of_selected(QString &Path, QString &Ext, bool &IsFolder, bool &HasSubfolders,
                                        bool &CanRename, bool &ReadOnly, bool &Hidden)
{
    Ext.clear();
    const QList<int> rows = selected_rows();
    if (rows.size() != 1)
        return int(rows.size());
    const int r = rows.first();
    const ListItem &it = model_->item(r);
    Path = model_->path(r);
    bool system = false, archive = false;
    ::get_file_attributes(Path, ReadOnly, Hidden, system, archive);
    // Replaces the value just read from the file with the list's own flag; ReadOnly keeps the
    // value read from the file.
    Hidden = it.hidden;
    // A rename changes the entry in the folder, so the folder's write permission decides and not
    // that of the item.
    CanRename = QFileInfo(model_->folder()).isWritable();
    IsFolder = it.folder;
    HasSubfolders = it.folder && browser::has_subfolders(browser::with_slash(Path), show_hidden_);
    if (!IsFolder)
        Ext = it.ext;
    return 1;
}

// Appends to List without clearing it and returns only the number added by this call.
int TShelly_Frame::are_folders_in_the_selection(QStringList &List)
{
    int added = 0;
    for (int r : selected_rows())
        if (model_->item(r).folder) {
            List << browser::with_slash(model_->path(r));
            ++added;
        }
    return added;
}

void TShelly_Frame::deselect_folders()
{
    QList<int> rows;
    for (int r : selected_rows())
        if (model_->item(r).folder)
            rows << r;
    sh_lv_icons->selectionModel()->select(row_ranges(model_, rows), QItemSelectionModel::Deselect);
}

// An empty Mask selects every row, folders and links too. Any other mask concerns plain files
// only: ".*.*" takes them all, and otherwise the extension must equal Mask exactly, letter case
// included.
void TShelly_Frame::shlv_select(const QString &Mask)
{
    if (model_->shows_places())
        return;
    QList<int> on, off;
    for (int r = 0; r < model_->rowCount(); ++r) {
        const ListItem &it = model_->item(r);
        const bool file = !it.folder && !it.link;
        // Folders and links skipped here go into neither list and keep their state. With a
        // selected folder and three files of which one matches, one file is selected, two are
        // deselected and the folder stays selected.
        if (!file && !Mask.isEmpty())
            continue;
        const bool pick = Mask.isEmpty() || Mask == QLatin1String(".*.*") ||
                          utilities::extract_file_ext(it.name) == Mask;
        (pick ? on : off) << r;
    }
    sh_lv_icons->selectionModel()->select(row_ranges(model_, off), QItemSelectionModel::Deselect);
    sh_lv_icons->selectionModel()->select(row_ranges(model_, on), QItemSelectionModel::Select);
}

void TShelly_Frame::deselect_all()
{
    // Counted before unselect_all, since afterwards the count is 0 and the refresh would never
    // happen.
    const bool any = selected_row_count() > 0;
    unselect_all();
    if (any) {
        sh_lv_refresh();
        // The list shows the change before the caller's work begins.
        if (isVisible())
            repaint();
    }
}

void TShelly_Frame::unselect_all()
{
    // The selected-files list is left alone while work is in progress, as that work may still be
    // going through it, and until startup is done.
    if (links::startup_done && selected_files_ && !selected_files_->work_in_progress())
        selected_files_->clear();
    if (selected_row_count() > 0) {
        // The flag keeps this clearing from starting the selection timer; the result is applied
        // directly two lines below.
        in_selection_ = true;
        sh_lv_icons->selectionModel()->clearSelection();
        in_selection_ = false;
        show_nothing_selected();
        return;
    }
    // Also when the rows went with a folder change: the commands never
    // outlive the selection they were switched on for. The information
    // panel stays as it is (it may hold the docked list).
    selection_timer_->stop();
    apply_nothing_selected_states();
}

// Stops the timer and drops the preview before clearing, so that neither a waiting selection nor a
// late picture fills the panels again afterwards.
void TShelly_Frame::show_nothing_selected()
{
    selection_timer_->stop();
    if (preview_maker_)
        preview_maker_->drop();
    lbl_fn->clear();
    lbl_attr->clear();
    lbl_type->clear();
    sb1->set_text(1, QString());
    lbl_no_load->hide();
    file_info_pnl->hide();
    im->hide();
    apply_nothing_selected_states();
}

void TShelly_Frame::apply_nothing_selected_states()
{
    browser::CommandStates s;
    s.select_all_files = true;
    apply_states(s);
}

// Keeps the states and passes the same set on to the main window, so that its commands agree with
// the browser's. Without a host only the browser's own actions change.
void TShelly_Frame::apply_states(const browser::CommandStates &s)
{
    states_ = s;
    SelectallfilesctrlA1->setEnabled(s.select_all_files);
    // The archive buttons live on the main window's toolbar (main_commands).
    CompressFiles1->setEnabled(s.compress);
    DecompressFiles1->setEnabled(s.decompress);
    Viewselectedimages1->setEnabled(s.view_selected_images);
    CreateSelfExtractingfile1->setEnabled(s.sfx);
    // Offered only where a mail program can take the file, as in the main
    // menu.
    CreateSFXandEmailit1->setEnabled(s.sfx_mail);
    Viewcontentsoffile1->setEnabled(s.view_contents);
    Usewindowsopen1->setEnabled(s.desktop_open);
    ShowdirectoryInformation1->setEnabled(s.folder_info);
    tbn_id3_view->setEnabled(s.id3);
    EditID3tag1->setEnabled(s.id3);
    if (host_)
        host_->set_main_commands(browser::main_commands(s));
}

void TShelly_Frame::one_was_selected()
{
    // 1. reset; 2. nothing selected
    show_nothing_selected();
    const int n = selection_in_gui();
    if (n == 0)
        return;
    // The reset above left "select all" on. From here each command has its default state until the
    // kind of selection is known, and the early return below leaves it so.
    apply_states(browser::CommandStates{});

    // 3. several items
    if (n >= 2) {
        QStringList folders;
        are_folders_in_the_selection(folders);
        for (const QString &f : folders) {
            // The browser is switched off around each folder while the host works through it, and
            // on again before the next one.
            shelly_onoff(false);
            if (host_)
                host_->put_folder_files(f, false);
            shelly_onoff(true);
        }
        im_type->hide();
        im->hide();
        file_info_pnl->show();
        lbl_fn->setText(QStringLiteral("Multiple selection"));
        lbl_type->clear();
        // Read after the loop, because handling the folders can change the count. n counts
        // selected rows, so two rows may stand for many more files.
        const int files = selected_files_ ? selected_files_->count() : 0;
        lbl_attr->setText(browser::several_text(n, files));
        apply_states(browser::command_states(browser::Selection::Several, QString(), browser::Kind{},
                                             host_ && host_->outlook_available()));
        return;
    }

    // 4. one item
    QString path, ext;
    bool is_folder = false, has_sub = false, can_rename = false, read_only = false, hidden = false;
    // The rows are read afresh. If selected_files_ could not be cleared, put_selected_in_lb has
    // deselected everything, and the count is no longer 1 although n was.
    if (get_info_of_selected(path, ext, is_folder, has_sub, can_rename, read_only, hidden) != 1)
        return;
    const QString name = browser::item_name(path);
    // Replaces the extension from the call above with a lower-case one, so that names differing
    // only in letter case are treated alike. A folder gets one from its name too, which is why
    // is_folder is passed and tested separately.
    ext = utilities::ascii_lower(utilities::extract_file_ext(name));
    selected_item_path_ = path;
    const browser::Kind kind =
        browser::kind_of(ext, is_folder, has_sub, host_ && host_->decrypt_no_extension_files());
    if (!is_folder) {
        const int row = selected_rows().first();
        // Must come before load_preview_image, which keeps this text and restores it when the
        // picture is ready.
        sb1->set_text(1, browser::size_kb_text(model_->item(row).size));
    }
    lbl_type->setText(browser::kind_line(kind, is_folder));
    if (is_folder) {
        const QFontMetrics fm(lbl_fn->font());
        lbl_fn->setText(browser::shorten_path(browser::with_slash(path), file_info_pnl->width() - 4,
                                              [&fm](const QString &t) { return fm.horizontalAdvance(t); }));
    } else {
        lbl_fn->setText(name);
    }
    apply_states(browser::command_states(is_folder ? browser::Selection::Folder : browser::Selection::File, ext,
                                         kind, host_ && host_->outlook_available()));
    lbl_attr->setText(browser::attribute_text(read_only, hidden));
    do_type_image(kind.code);
    // Must follow apply_states, which sets the same action and would overwrite this.
    Viewselectedimages1->setEnabled(true);
    // The folder test comes first: a folder whose name ends like a picture's gets the information
    // panel and no preview.
    if (is_folder || !is_image_file(ext)) {
        file_info_pnl->show();
        im->hide();
        return;
    }
    if (host_ && host_->preview_wanted()) {
        file_info_pnl->hide();
        load_preview_image(path);
    } else {
        file_info_pnl->show();
        // Replaces the icon chosen from kind.code above when a picture is selected but no preview
        // is wanted.
        do_type_image(7);
    }
}

// Gives the path of a single selected item, folder or file, and an empty string for none or
// several.
QString TShelly_Frame::get_file_name_of_selected()
{
    QString path, ext;
    bool a = false, b = false, c = false, d = false, e = false;
    if (get_info_of_selected(path, ext, a, b, c, d, e) == 1)
        return path;
    return QString();
}

// A negative index means no icon and hides the label.
void TShelly_Frame::do_type_image(int Index)
{
    if (Index >= 0) {
        im_type->setPixmap(browser::kind_icon(Index));
        im_type->show();
    } else {
        im_type->hide();
    }
}

bool TShelly_Frame::rename_in_place(int row, const QString &name)
{
    // A copy and not a reference, so it stays usable if the list changes during the rename or
    // while a message is open.
    const ListItem item = model_->item(row);
    const QString path = model_->path(row);
    const QString taken = QStringLiteral("You can not rename the file to: [") + name +
                          QStringLiteral("]\ras the new name you have chosen already exists in the directory.");
    const QString not_a_name = QStringLiteral("You can not rename the file to: [") + name +
                               QStringLiteral("]\ras a file name may not contain \"/\" and may not be \".\" or \"..\".");
    // Tested before the disk is touched: a name such as "../a" would otherwise move the item to
    // another folder instead of renaming it.
    if (!engine::is_single_name(name)) {
        prompter_.warning(not_a_name);
        return false;
    }
    // Never over another item.
    const int r = engine::rename_in_folder(path, name);
    // A folder with content that is in the way can be reported by the system under either code, so
    // both lead to the same message.
    if (r == EEXIST || r == ENOTEMPTY) {
        prompter_.warning(taken);
        return false;
    }
    if (r != 0) {
        prompter_.error(QStringLiteral("Could not rename the file:\r") + path +
                                   QStringLiteral("\rto the new name:\r") + model_->folder() + name +
                                   QStringLiteral("\r\rMake sure the file is not in use."));
        return false;
    }
    // The parent's node is refilled with again set, because a node already filled would be skipped
    // and keep the old name. A folder outside the tree's places has no node and needs nothing.
    if (item.folder)
        if (QTreeWidgetItem *node = tree_node_for(model_->folder()))
            fill_tree_node(node, true);
    // The selected-files list and the information panel take the new name.
    if (sh_lv_icons->selectionModel()->isRowSelected(row))
        schedule_selection();
    return true;
}

// A folder is opened in the browser itself; a file is only announced by the signal, and the
// receiver decides what to do with it.
void TShelly_Frame::list_double_clicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QString path = model_->path(index.row());
    if (model_->item(index.row()).folder) {
        goto_path(path);
        return;
    }
    emit file_double_clicked(path);
}
