/*
 * Shows an archive's entries in a grid, lets the user mark them, and extracts the marked ones
 * through a worker. read_the_header fills the grid and notes whether the archive is protected;
 * extract_now_btnClick gets the password and a confirmation, and decompress_files turns the marked
 * rows into a request. The result comes back through extraction_done, which emits
 * extraction_ended. While stop_ is set an extraction is running: new ones are turned away and a
 * close is put off. The marks live in the grid itself, as the text of its last column.
 */
#include "archive/archive_form.h"

#include "archive/big_archive_ops.h"
#include "archive/enter_compressed_file_password_form.h"
#include "archive/extraction_run.h"
#include "archive/folder_chooser.h"
#include "archive/live_help_button.h"
#include "help/bubble_form.h"
#include "platform/prompter.h"
#include "settings/show_boxes.h"
#include "help/help_entries.h"
#include "utilities/some_utility_functions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>


namespace {

// A row is marked when its cell in this column holds "1", and unmarked when the text is empty or
// the cell has no item. The painting, the counting and the extraction all read this one cell.
constexpr int mark_column = 4;

// A little flag: red when the row is marked, white when not.
QPixmap flag_picture(bool marked)
{
    QPixmap p(14, 14);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QColor(60, 60, 60));
    g.drawLine(2, 1, 2, 13);
    g.setBrush(marked ? QColor(210, 20, 20) : QColor(Qt::white));
    g.drawPolygon(QPolygon({QPoint(3, 1), QPoint(12, 4), QPoint(3, 8)}));
    return p;
}

// Draws the grid as the window shows it: flags in the number and mark
// columns, navy text on marked rows and grey on the others.
class GridDelegate : public QStyledItemDelegate {
public:
    // The grid is also the delegate's parent, so Qt deletes the delegate with the grid and grid_
    // stays valid for as long as it is used.
    explicit GridDelegate(QTableWidget *grid) : QStyledItemDelegate(grid), grid_(grid) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->fillRect(option.rect, Qt::white);
        // The mark is looked up for the row, whichever cell is being painted, so that one mark
        // colours the whole row. The empty row left by clear_sg has no item here and is drawn as
        // unmarked.
        const QTableWidgetItem *mark = grid_->item(index.row(), mark_column);
        const bool marked = mark && mark->text() == QLatin1String("1");
        QFont font(QStringLiteral("tahoma"), 8);
        painter->setFont(font);
        // The row number kept as text in column 0 is not drawn; the flag takes its place.
        if (index.column() == 0 || index.column() == mark_column) {
            painter->drawPixmap(option.rect.topLeft(), flag_picture(marked));
        } else {
            painter->setPen(marked ? QColor(Qt::darkBlue) : QColor(Qt::gray));
            painter->drawText(option.rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                              index.data().toString());
        }
        painter->restore();
    }

private:
    QTableWidget *grid_;
};

}  // namespace

Tarchive_frm::Tarchive_frm(const QString &start_folder, platform::Prompter &prompter, QWidget *parent)
    : QDialog(parent), prompter_(prompter)
{
    setObjectName(QStringLiteral("archive_frm"));
    setWindowTitle(QStringLiteral("Decompress Archive"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(760, 460);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QToolBar(this);
    extract_now_btn = archive::add_tool_button(bar, QStringLiteral("extract_now_btn"), QStringLiteral("&Extract"), 300);
    select_all_tbn = archive::add_tool_button(bar, QStringLiteral("select_all_tbn"), QStringLiteral("Select &all"), 302);
    select_none_tbn = archive::add_tool_button(bar, QStringLiteral("select_none_tbn"), QStringLiteral("&Deselect all"), 304);
    bar->addSeparator();
    live_help_btn = archive::add_tool_button(bar, QStringLiteral("live_help_btn"), QStringLiteral("Live &Help"), 7);
    exit_btn = archive::add_tool_button(bar, QStringLiteral("exit_btn"), QStringLiteral("E&xit"), 306);
    live_help_btn->setCheckable(true);
    column->addWidget(bar);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(4, 4, 4, 4);
    sg1 = new QTableWidget(this);
    sg1->setObjectName(QStringLiteral("sg1"));
    settings::set_help_id(sg1, 308);
    sg1->setColumnCount(5);
    sg1->verticalHeader()->hide();
    sg1->verticalHeader()->setDefaultSectionSize(18);
    sg1->horizontalHeader()->setFixedHeight(20);
    sg1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    sg1->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: navy; color: white; font-weight: bold; "
                       "font-family: tahoma; font-size: 8pt; padding-left: 6px; padding-top: 2px; }"));
    const int widths[] = {28, 130, 65, 240, 18};
    for (int c = 0; c < 5; ++c)
        sg1->setColumnWidth(c, widths[c]);
    sg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sg1->setSelectionMode(QAbstractItemView::NoSelection);
    sg1->setFocusPolicy(Qt::ClickFocus);
    sg1->setItemDelegate(new GridDelegate(sg1));
    // Key presses on the grid go to eventFilter, which answers them with a hint. ClickFocus above
    // means the grid takes the keyboard only after a click on it.
    sg1->installEventFilter(this);
    sg1->setContextMenuPolicy(Qt::CustomContextMenu);
    row->addWidget(sg1, 1);

    auto *side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("File name of archive:"), this));
    archive_lbl = new QLabel(this);
    archive_lbl->setObjectName(QStringLiteral("archive_lbl"));
    QFont bold = archive_lbl->font();
    bold.setBold(true);
    archive_lbl->setFont(bold);
    side->addWidget(archive_lbl);
    side->addWidget(new QLabel(QStringLiteral("Extract to:"), this));
    destination = new archive::FolderChooser(this);
    destination->setObjectName(QStringLiteral("destination"));
    destination->drives->setObjectName(QStringLiteral("drv_combo"));
    destination->folders->setObjectName(QStringLiteral("directory_box"));
    destination->label->setObjectName(QStringLiteral("dir_lbl"));
    settings::set_help_id(destination->drives, 310);
    settings::set_help_id(destination->folders, 310);
    // The box and its edit field are separate widgets and either can receive the keys, so both are
    // watched. lineEdit() is null for a combo box that is not editable, so the chooser has to
    // supply an editable one.
    destination->drives->installEventFilter(this);
    destination->drives->lineEdit()->installEventFilter(this);
    side->addWidget(destination->drives);
    side->addWidget(destination->folders, 1);
    side->addWidget(destination->label);
    cb_restore_relative_path = new QCheckBox(QStringLiteral("Restore relative paths."), this);
    cb_restore_relative_path->setObjectName(QStringLiteral("cb_restore_relative_path"));
    settings::set_help_id(cb_restore_relative_path, 312);
    side->addWidget(cb_restore_relative_path);
    auto *side_widget = new QWidget(this);
    side_widget->setLayout(side);
    side_widget->setFixedWidth(230);
    row->addWidget(side_widget);
    column->addLayout(row, 1);

    sb1 = new QStatusBar(this);
    sb1->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        sb_panels[i] = new QLabel(QStringLiteral("-"), sb1);
        sb_panels[i]->setObjectName(QStringLiteral("sb_panel%1").arg(i));
        sb_panels[i]->setMinimumWidth(i == 0 ? 260 : 150);
        sb1->addWidget(sb_panels[i], i == 0 ? 0 : 1);
    }
    column->addWidget(sb1);

    archive_frm_popUp = new QMenu(this);
    archive_frm_popUp->addAction(QStringLiteral("Select All"), this, [this] { mark_all(true); });
    archive_frm_popUp->addAction(QStringLiteral("Deselect All"), this, [this] { mark_all(false); });
    connect(sg1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { archive_frm_popUp->popup(sg1->viewport()->mapToGlobal(at)); });
    // The column is ignored: a click on any cell of a row turns that row's mark over.
    connect(sg1, &QTableWidget::cellClicked, this, [this](int r, int) { toggle_mark(r); });
    connect(extract_now_btn, &QToolButton::clicked, this, [this] { extract_now_btnClick(); });
    connect(select_all_tbn, &QToolButton::clicked, this, [this] { mark_all(true); });
    connect(select_none_tbn, &QToolButton::clicked, this, [this] { mark_all(false); });
    connect(exit_btn, &QToolButton::clicked, this, [this] { close(); });
    // The cursors follow the state that toggle_live_help returns, not the checked state Qt gave
    // the button on the click.
    connect(live_help_btn, &QToolButton::clicked, this,
            [this] { set_live_help_shown(archive::toggle_live_help(live_help_switch_, live_help_btn)); });

    // These calls come last because they use the widgets made above: clear_sg writes to the grid
    // and the first status panel, and the cursor call goes through each widget of help_controls.
    destination->set_folder(start_folder);
    clear_sg();
    set_cursor_to_all_controls(5);
}

QList<QWidget *> Tarchive_frm::help_controls() const
{
    return {extract_now_btn, exit_btn, live_help_btn, destination->drives, destination->folders,
            sg1, cb_restore_relative_path, select_all_tbn, select_none_tbn};
}

void Tarchive_frm::set_cursor_source(const looks::CursorSource *cursors)
{
    cursors_ = cursors;
    // The constructor set the cursors while no source was known, so they are set again here, with
    // the button's checked state telling which of the two applies.
    set_cursor_to_all_controls(live_help_btn->isChecked() ? 14 : 5);
}

void Tarchive_frm::set_cursor_to_all_controls(int Cursor)
{
    // Only 14 means live help is on; any other number, such as the 5 used in this class, turns it
    // off.
    archive::show_live_help(live_help_btn, help_controls(), Cursor == 14, cursors_);
}

void Tarchive_frm::set_live_help_shown(bool on) { set_cursor_to_all_controls(on ? 14 : 5); }

void Tarchive_frm::set_live_help_bubble(Tbubble_frm *bubble) { bubble_ = bubble; }

Tarchive_frm::~Tarchive_frm()
{
    // This only raises the flag and does not wait for the worker. The flag is held by shared_ptr,
    // so it can outlive the window.
    if (stop_)
        stop_->store(true);
}

void Tarchive_frm::done(int result)
{
    // Closing, accepting and rejecting a visible QDialog all pass through done, so this one test
    // covers them. The window stays open and the result is kept for extraction_done; a second
    // close during the same extraction replaces the first result.
    if (stop_) {
        close_after_extraction_ = result;
        return;
    }
    archive::close_live_help_bubble(bubble_);
    QDialog::done(result);
}

void Tarchive_frm::set_archive_name(const QString &name)
{
    // The full name is kept for the question and the extraction, while the label shows only its
    // last part: "/a/b/mail.x" appears as "mail.x".
    archive_name = name;
    archive_lbl->setText(QFileInfo(name).fileName());
}

QString Tarchive_frm::destination_folder() const { return destination->folder(); }
void Tarchive_frm::set_destination_folder(const QString &folder) { destination->set_folder(folder); }

void Tarchive_frm::clear_sg()
{
    sg1->clearContents();
    // One row without items remains so that the grid does not look bare. entry_rows does not count
    // it, as it has no item in the name column.
    sg1->setRowCount(1);
    sg1->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("FileName"), QStringLiteral("Size"), QStringLiteral("Path"), QString()});
    sb_panels[0]->setText(QStringLiteral("-"));
}

int Tarchive_frm::entry_rows() const
{
    int n = 0;
    // Entries fill the rows from 0 without gaps, so the count also serves the other methods as the
    // upper bound of the row numbers.
    for (int r = 0; r < sg1->rowCount(); ++r)
        if (sg1->item(r, 1))
            ++n;
    return n;
}

bool Tarchive_frm::is_marked(int entry) const
{
    const QTableWidgetItem *item = sg1->item(entry, mark_column);
    return item && item->text() == QLatin1String("1");
}

void Tarchive_frm::toggle_mark(int entry)
{
    QTableWidgetItem *item = sg1->item(entry, mark_column);
    // A click on the empty row of a cleared grid ends here, since that row has no item to change.
    if (!item)
        return;
    item->setText(item->text() == QLatin1String("1") ? QString() : QStringLiteral("1"));
    // The whole view is repainted because the mark changes the colour of the other cells in the
    // row, not just of the cell whose text was set.
    sg1->viewport()->update();
    refresh_sb1_filecount();
}

void Tarchive_frm::mark_all(bool on)
{
    // With no entries the panel keeps the "-" set by clear_sg instead of showing a count of zero.
    if (entry_rows() == 0)
        return;
    for (int r = 0; r < entry_rows(); ++r)
        sg1->item(r, mark_column)->setText(on ? QStringLiteral("1") : QString());
    sg1->viewport()->update();
    refresh_sb1_filecount();
}

void Tarchive_frm::refresh_sb1_filecount()
{
    int marked = 0;
    for (int r = 0; r < entry_rows(); ++r)
        marked += is_marked(r) ? 1 : 0;
    // With 3 of 12 rows marked this reads "Selected files: [3] of total: [12]".
    sb_panels[0]->setText(QStringLiteral("Selected files: [") + int_to_str_thousands(marked)
                          + QStringLiteral("] of total: [") + int_to_str_thousands(entry_rows())
                          + QLatin1Char(']'));
}

bool Tarchive_frm::read_the_header(const QString &ArchiveName)
{
    // Cleared before reading, so that a failed read does not leave the entries of the previous
    // archive on show.
    clear_sg();
    archive::ReadRequest request;
    request.archive = ArchiveName;
    request.dest_dir = destination_folder();
    request.progress = progress_;
    const archive::ArchiveContents listed = archive::read_archive(request);
    // The boxes are shown before the outcome is tested, so messages that come with a successful
    // read reach the user as well.
    settings::show_boxes(prompter_, listed.outcome.boxes);
    if (!listed.outcome.ok())
        return false;
    const QStringList &names = listed.names;
    sg1->setRowCount(int(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        // value(i) gives a default value should there be fewer sizes than names, where an index
        // with [] would be out of range.
        const QString size = int_to_str_thousands(listed.sizes.value(i));
        // The order matches the five columns. The last "1" means that each entry starts out
        // marked, and decompress_files later reads the size back from column 2. Entry i must go to
        // row i, since the row number is what names an entry to the extraction.
        const QString cells[] = {QString::number(i + 1), archive::entry_file_name(names[i]), size,
                                 archive::relative_dir_of(names[i]), QStringLiteral("1")};
        for (int c = 0; c < 5; ++c)
            sg1->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    sb_panels[0]->setText(QStringLiteral("Selected files: [") + int_to_str_thousands(names.size())
                          + QLatin1Char(']'));
    sb_panels[1]->setText(listed.is_protected ? QStringLiteral("Password Protected.") : QStringLiteral("-"));
    // Decides later whether extract_now_btnClick asks for a password and whether the request has
    // it checked.
    archive_is_protected_ = listed.is_protected;
    sg1->viewport()->update();
    return true;
}

void Tarchive_frm::decompress_files(const QString &ArchiveName, const engine::PasswordBytes &Password)
{
    if (extracting())
        return;
    platform::Prompter &ask = prompter_;
    // The grid is off until the total has been shown, so that a click cannot change marks after
    // the selection has been collected from them.
    sg1->setEnabled(false);
    archive::ReadRequest request;
    qint64 total = 0;
    for (int r = 0; r < entry_rows(); ++r) {
        if (!is_marked(r))
            continue;
        // The row number serves as the entry's index in the archive, so ArchiveName has to be the
        // archive that the grid lists.
        request.selected.append(r);
        bool ok = false;
        // The cell holds the size as formatted for display, so the commas are taken out before it
        // is read as a number.
        const qint64 size = sg1->item(r, 2)->text().remove(QLatin1Char(',')).toLongLong(&ok);
        // Sizes of 100 and 250 add up to 350. One size that cannot be read turns the total to -1,
        // and the test for total >= 0 then keeps it there for the remaining rows.
        total = (ok && total >= 0) ? total + size : -1;
    }
    ask.information(QStringLiteral("Total size of files (in compressed form) to be extracted: [")
                    + int_to_str_thousands(total) + QStringLiteral("] bytes"));
    sg1->setEnabled(true);
    if (request.selected.isEmpty()) {
        ask.information(QStringLiteral("You have not selected any files from the archive to be decompressed."));
        // The signal is sent here too, because extract_now_btnClick has already changed the
        // caption and waits for it to put the caption back.
        emit extraction_ended(0);
        return;
    }
    request.archive = ArchiveName;
    request.extract = true;
    request.restore_paths = cb_restore_relative_path->isChecked();
    request.dest_dir = destination_folder();
    request.check_password = archive_is_protected_;
    // The request needs bytes of its own: extract_now_btnClick clears its password as soon as this
    // method returns, when the worker may still need it.
    request.password = Password.copy();
    request.progress = progress_;
    request.questions = this;
    request.outputs = outputs_;
    // The returned flag does two jobs: setting it asks the worker to stop, and holding it marks
    // the window as busy for extracting() and done.
    stop_ = archive::start_extraction(std::move(request), this,
                                      [this](const archive::ArchiveContents &read) { extraction_done(read); },
                                      worker_start_);
}

void Tarchive_frm::extraction_done(const archive::ArchiveContents &read)
{
    // Released first, so that a slot of extraction_ended finds the window idle, and so that the
    // done call below closes the window instead of putting the close off again.
    stop_.reset();
    settings::show_boxes(prompter_, read.outcome.boxes);
    // A failed outcome gives -1 even when some files were written before the failure; otherwise
    // the result is the number of files written.
    emit extraction_ended(read.outcome.code == engine::Outcome::Code::Failed ? -1 : int(read.outcome.written.size()));
    if (close_after_extraction_) {
        const int result = *close_after_extraction_;
        // Emptied before done is called. Should a slot of extraction_ended have started another
        // extraction, done stores the result here again, and emptying it afterwards would lose
        // that close.
        close_after_extraction_.reset();
        done(result);
    }
}

Tarchive_frm::Overwrite Tarchive_frm::overwrite(const QString &target)
{
    const platform::Answer answer = prompter_.message_box(
        platform::BoxKind::Confirmation, platform::Buttons::YesNoYesToAll,
        QStringLiteral("The file :\r") + target
            + QStringLiteral("\rAlready exists in the directory.\rDo you want to ovewrite it?"));
    if (answer == platform::Answer::YesToAll)
        return Overwrite::YesToAll;
    // Any answer other than the two kinds of yes counts as no, so the existing file is kept unless
    // the user agrees.
    return answer == platform::Answer::Yes ? Overwrite::Yes : Overwrite::No;
}

bool Tarchive_frm::go_on_after_failure(const engine::Box &failure, const QString &entry)
{
    platform::Prompter &ask = prompter_;
    // Two boxes follow each other: the failure itself with only OK, then the question whether to
    // go on. Only a clear Yes continues the extraction.
    ask.message_box(failure.kind, platform::Buttons::Ok, failure.text);
    return ask.message_box(platform::BoxKind::Confirmation, platform::Buttons::YesNo,
                           QStringLiteral("Could not decompress file:") + entry
                               + QStringLiteral("\rDo you want to continue the decompression of the archive?"))
           == platform::Answer::Yes;
}

void Tarchive_frm::extract_now_btnClick()
{
    if (extracting())
        return;
    platform::Prompter &ask = prompter_;
    engine::PasswordBytes password;
    if (archive_is_protected_) {
        std::optional<engine::PasswordBytes> typed = archive::ask_archive_password(prompter_, this);
        // No password means that the user gave up. Nothing in the window has changed yet, so there
        // is nothing to put back.
        if (!typed)
            return;
        password = std::move(*typed);
    } else {
        // An unprotected archive is still extracted with a password, the word that
        // archive_password_word returns.
        password.assign(archive::archive_password_word());
    }
    const QString how = cb_restore_relative_path->isChecked()
                            ? QStringLiteral("The relative path of each decompressed file will be recreated")
                            : QStringLiteral("Relative path of each decompressed file will NOT be recreated");
    const QString question =
        QStringLiteral("Ready to start decompression.\r\r1> You selected to decompress files from the archive:\r"
                       "Archive File: ")
        + archive_name + QStringLiteral("\r\r2> ") + how
        + QStringLiteral("\r\r3> The directory to which the exctraction will take place is:\r") + destination_folder()
        + QStringLiteral("\r\rDo you want to start the operation ?\r");
    if (ask.message_box(platform::BoxKind::Confirmation, platform::Buttons::YesNo, question) != platform::Answer::Yes)
        return;
    sb_panels[2]->setText(QStringLiteral("Extracting Files Now."));
    // Taken before the suffix is added, so that the handler below can restore the exact caption.
    // The handler must be connected before decompress_files, which emits the signal during the
    // call when no entry is marked.
    const QString caption = windowTitle();
    setWindowTitle(caption + QStringLiteral("    [Extracting files]"));
    // The caption and the panel show while the reader runs on its worker.
    connect(
        this, &Tarchive_frm::extraction_ended, this,
        [this, caption](int result) {
            // The connection is single-shot, so it goes away after one result; otherwise each
            // further click would add another handler and its boxes would appear several times.
            setWindowTitle(caption);
            sb_panels[2]->setText(QStringLiteral("-"));
            // A result of 0 only restores the caption and the panel. When nothing was marked,
            // decompress_files has already told the user.
            if (result < 0)
                prompter_.warning(QStringLiteral("An error occured during Decompression.\rThe file was not extracted."));
            else if (result > 0)
                prompter_.information(QStringLiteral("Decompression of: [%1] selected files completed.").arg(result));
        },
        Qt::SingleShotConnection);
    decompress_files(archive_name, password);
    password.clear();
}

bool Tarchive_frm::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true swallows the key, so neither the grid nor the drive box acts on it and both
    // are worked with the mouse. Other events, and keys for other watched objects, go on to
    // QDialog.
    if (event->type() == QEvent::KeyPress) {
        if (watched == sg1) {
            prompter_.information(QStringLiteral("Use the mouse to select and deselect files."));
            return true;
        }
        if (watched == destination->drives || watched == destination->drives->lineEdit())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
