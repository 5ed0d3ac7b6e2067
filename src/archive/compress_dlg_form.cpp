/*
 * Builds and runs the dialog that collects what is needed to create a ".cmp" archive: its name,
 * its folder and an optional password; it compresses nothing itself. The constructor makes the
 * widgets and wires their signals to the handlers, which keep password_on and files_list_shown_ in
 * step with what is visible. Pressing Start runs a chain of checks that fills archive_password and
 * archive_path and ends the dialog with result 1 only when all of them pass; closing gives -1.
 * Questions and messages go through the Prompter handed to the constructor. The caller supplies
 * the name, folder and file list through the setters.
 */
#include "archive/compress_dlg_form.h"

#include "archive/folder_chooser.h"
#include "archive/live_help_button.h"
#include "help/bubble_form.h"
#include "platform/prompter.h"
#include "help/help_entries.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>


namespace {

constexpr int form_width = 493;
constexpr int side_panel_width = 260;

// Makes one of the two password fields. It starts disabled because the dialog opens with the
// password off; enable_password_btnClick enables both fields together. Input beyond 16 characters
// is cut by the field itself.
QLineEdit *password_edit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(16);
    e->setEchoMode(QLineEdit::Password);
    e->setEnabled(false);
    settings::set_help_id(e, 430);
    return e;
}

}  // namespace

// Widgets are created before any signal is connected, and the help cursor is set last, because
// set_cursor_to_all_controls goes through help_controls(), which needs every listed widget to
// exist.
Tcompress_dlg_frm::Tcompress_dlg_frm(platform::Prompter &prompter, QWidget *parent)
    : QDialog(parent), prompter_(prompter)
{
    setObjectName(QStringLiteral("compress_dlg_frm"));
    setWindowTitle(QStringLiteral("Compress Files"));
    setWindowFlags(Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *main = new QWidget(this);
    // The fixed width makes the dialog grow when the file list is shown beside the form, instead
    // of squeezing the form.
    main->setFixedWidth(form_width);
    outer->addWidget(main);
    auto *column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);

    auto *bar = new QToolBar(main);
    start_btn = archive::add_tool_button(bar, QStringLiteral("start_btn"), QStringLiteral("&Start"), 400);
    enable_password_btn = archive::add_tool_button(bar, QStringLiteral("enable_password_btn"), QStringLiteral("&Password"), 410);
    enable_password_btn->setCheckable(true);
    show_files_btn = archive::add_tool_button(bar, QStringLiteral("show_files_btn"), QStringLiteral("Sho&w Files"), 425);
    show_files_btn->setCheckable(true);
    bar->addSeparator();
    live_help_btn = archive::add_tool_button(bar, QStringLiteral("live_help_btn"), QStringLiteral("&Live Help"), 7);
    help_btn = archive::add_tool_button(bar, QStringLiteral("help_btn"), QStringLiteral("&Help"), 9);
    cancel_btn = archive::add_tool_button(bar, QStringLiteral("cancel_btn"), QStringLiteral("&Close"), 0);
    column->addWidget(bar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 4, 8, 4);
    body->addWidget(new QLabel(QStringLiteral("Name of the archive:"), main));
    auto *name_row = new QHBoxLayout;
    ed1 = new QLineEdit(main);
    ed1->setObjectName(QStringLiteral("ed1"));
    ed1->setMaxLength(127);
    settings::set_help_id(ed1, 405);
    name_row->addWidget(ed1, 1);
    name_row->addWidget(new QLabel(QStringLiteral(".cmp"), main));
    body->addLayout(name_row);

    body->addWidget(new QLabel(QStringLiteral("Folder of the archive:"), main));
    chooser = new archive::FolderChooser(main);
    chooser->setObjectName(QStringLiteral("chooser"));
    chooser->drives->setObjectName(QStringLiteral("DriveComboBox1"));
    settings::set_help_id(chooser->drives, 421);
    chooser->folders->setObjectName(QStringLiteral("DirectoryListBox1"));
    settings::set_help_id(chooser->folders, 420);
    chooser->folders->setMinimumHeight(150);
    chooser->label->setObjectName(QStringLiteral("dir_lbl"));
    settings::set_help_id(chooser->label, 404);
    body->addWidget(chooser->drives);
    body->addWidget(chooser->folders, 1);
    body->addWidget(chooser->label);

    not_protected_lbl = new QLabel(QStringLiteral("Not password protected"), main);
    not_protected_lbl->setAlignment(Qt::AlignCenter);
    not_protected_lbl->setFrameShape(QFrame::Panel);
    not_protected_lbl->setMinimumHeight(70);
    body->addWidget(not_protected_lbl);
    gb_password = new QGroupBox(QStringLiteral("Password protect"), main);
    gb_password->setObjectName(QStringLiteral("gb_password"));
    auto *pw = new QVBoxLayout(gb_password);
    pw->addWidget(new QLabel(QStringLiteral("Password you want to use:"), gb_password));
    ped1 = password_edit(gb_password, QStringLiteral("ped1"));
    pw->addWidget(ped1);
    ped2_lbl = new QLabel(QStringLiteral("Retype the Password "), gb_password);
    pw->addWidget(ped2_lbl);
    ped2 = password_edit(gb_password, QStringLiteral("ped2"));
    pw->addWidget(ped2);
    cb_show_password = new QCheckBox(QStringLiteral("Sho&w password."), gb_password);
    cb_show_password->setObjectName(QStringLiteral("cb_show_password"));
    settings::set_help_id(cb_show_password, 430);
    pw->addWidget(cb_show_password);
    // The box and not_protected_lbl take turns in the same place; hiding the box here matches
    // password_on being false at the start.
    gb_password->hide();
    gb_password->setEnabled(false);
    body->addWidget(gb_password);
    column->addLayout(body, 1);

    sb1 = new QStatusBar(main);
    sb1->setSizeGripEnabled(false);
    sb_panel0 = new QLabel(sb1);
    sb_panel0->setObjectName(QStringLiteral("sb_panel0"));
    sb1->addWidget(sb_panel0, 1);
    column->addWidget(sb1);

    list_of_files_pnl = new QWidget(this);
    list_of_files_pnl->setFixedWidth(side_panel_width);
    auto *side = new QVBoxLayout(list_of_files_pnl);
    side->addWidget(new QLabel(QStringLiteral("Files that will be compressed."), list_of_files_pnl));
    lb_files_to_comressed = new QListWidget(list_of_files_pnl);
    lb_files_to_comressed->setObjectName(QStringLiteral("lb_files_to_comressed"));
    settings::set_help_id(lb_files_to_comressed, 415);
    side->addWidget(lb_files_to_comressed);
    list_of_files_pnl->hide();
    outer->addWidget(list_of_files_pnl);

    connect(start_btn, &QToolButton::clicked, this, [this] { start_btnClick(); });
    connect(enable_password_btn, &QToolButton::clicked, this, [this] { enable_password_btnClick(); });
    connect(show_files_btn, &QToolButton::clicked, this, [this] { show_files_btnClick(); });
    connect(cancel_btn, &QToolButton::clicked, this, [this] { reject(); });
    connect(help_btn, &QToolButton::clicked, this, [] { archive::open_help(); });
    connect(live_help_btn, &QToolButton::clicked, this, [this] {
        // The value 14 turns the live help display on for the controls and 5 turns it off;
        // set_cursor_to_all_controls tests only for 14.
        set_cursor_to_all_controls(archive::toggle_live_help(live_help_switch_, live_help_btn) ? 14 : 5);
    });
    // textEdited is emitted for the user's edits only, so the setText inside ed1_edited does not
    // call the handler again, and a name given through set_name is not checked for dots.
    connect(ed1, &QLineEdit::textEdited, this, [this](const QString &t) { ed1_edited(t); });
    connect(cb_show_password, &QCheckBox::toggled, this, [this](bool on) { show_password_toggled(on); });
    // While the password is shown, ped2 is hidden and has to follow ped1, or the comparison at
    // Start would fail. textChanged also covers changes made by code, such as clear().
    connect(ped1, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (cb_show_password->isChecked())
            ped2->setText(t);
    });
    connect(lb_files_to_comressed, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        prompter_.information(QStringLiteral("File name :\r") + item->text()
                                         + QStringLiteral("\r\rAll files listed shall be compressed. \rThe list is for "
                                                          "informational purposes only."));
    });

    archive_path.clear();
    password_on = false;
    set_cursor_to_all_controls(5);
    adjustSize();
}

// The child widgets are still alive here, since the base class deletes them after this body, so
// both fields can be emptied along with the stored password.
Tcompress_dlg_frm::~Tcompress_dlg_frm()
{
    ped1->clear();
    ped2->clear();
    archive_password.clear();
}

QList<QWidget *> Tcompress_dlg_frm::help_controls() const
{
    return {start_btn, enable_password_btn, cancel_btn, help_btn, show_files_btn, live_help_btn, ed1,
            chooser->folders, chooser->drives, ped1, ped2, cb_show_password, chooser->label};
}

// Applies the new cursors at once, keeping live help on or off as its button shows.
void Tcompress_dlg_frm::set_cursor_source(const looks::CursorSource *cursors)
{
    cursors_ = cursors;
    set_cursor_to_all_controls(live_help_btn->isChecked() ? 14 : 5);
}

void Tcompress_dlg_frm::set_cursor_to_all_controls(int Cursor)
{
    archive::show_live_help(live_help_btn, help_controls(), Cursor == 14, cursors_);
}

QString Tcompress_dlg_frm::folder() const { return chooser->folder(); }
void Tcompress_dlg_frm::set_folder(const QString &folder) { chooser->set_folder(folder); }
void Tcompress_dlg_frm::set_status(const QString &text) { sb_panel0->setText(text); }
void Tcompress_dlg_frm::set_name(const QString &name) { ed1->setText(name); }

// Replaces the list. These texts are also what start_btnClick compares with the archive's path, so
// they must be full paths for a match to be found.
void Tcompress_dlg_frm::set_files(const QStringList &files)
{
    lb_files_to_comressed->clear();
    lb_files_to_comressed->addItems(files);
}

void Tcompress_dlg_frm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ed1->setFocus();
}

// The Close button, Escape and the window's close button all come through here. Since -1 is
// neither Accepted nor Rejected, QDialog emits finished(-1) but not rejected().
void Tcompress_dlg_frm::reject() { done(-1); }

void Tcompress_dlg_frm::set_live_help_bubble(Tbubble_frm *bubble) { bubble_ = bubble; }

// Both ways out, Start with 1 and reject with -1, pass through this override, so the help bubble
// is closed before the dialog ends.
void Tcompress_dlg_frm::done(int result)
{
    archive::close_live_help_bubble(bubble_);
    QDialog::done(result);
}

// Takes out every dot, not just the last typed, so pasting "a.b.c" leaves "abc". The field is
// corrected before the message appears.
void Tcompress_dlg_frm::ed1_edited(const QString &text)
{
    if (!text.contains(QLatin1Char('.')))
        return;
    QString without = text;
    without.remove(QLatin1Char('.'));
    ed1->setText(without);
    prompter_.information(QStringLiteral("No dot is allowed within the file name."));
}

void Tcompress_dlg_frm::enable_password_btnClick()
{
    // password_on is the state that counts; the checkable button has already flipped itself on the
    // click and is set again so that it agrees.
    password_on = !password_on;
    enable_password_btn->setChecked(password_on);
    gb_password->setVisible(password_on);
    gb_password->setEnabled(password_on);
    not_protected_lbl->setVisible(!password_on);
    ped1->setEnabled(password_on);
    ped2->setEnabled(password_on);
    // Emptying the fields when the password is turned off matters beyond looks: start_btnClick
    // copies ped1 whatever password_on says, and an empty password means an archive without one.
    if (!password_on) {
        ped1->clear();
        ped2->clear();
    } else {
        ped1->setFocus();
    }
}

// Showing the password makes retyping pointless, so ped2 is filled from ped1 and hidden. Hiding it
// again empties ped2: with "abc" in ped1, Start then reports a mismatch until "abc" is retyped.
void Tcompress_dlg_frm::show_password_toggled(bool on)
{
    ped1->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    if (on)
        ped2->setText(ped1->text());
    else
        ped2->clear();
    ped2->setVisible(!on);
    ped2_lbl->setVisible(!on);
    ped1->setFocus();
}

void Tcompress_dlg_frm::show_files_btnClick()
{
    files_list_shown_ = !files_list_shown_;
    show_files_btn->setChecked(files_list_shown_);
    list_of_files_pnl->setVisible(files_list_shown_);
    // Resizes the window to its new content, wider or narrower by the side panel.
    adjustSize();
}

// Each failed check tells the user why and returns with the dialog still open, so the entries can
// be corrected. archive_password and archive_path are set along the way and count as the user's
// answer only once the result is 1.
void Tcompress_dlg_frm::start_btnClick()
{
    platform::Prompter &ask = prompter_;
    if (password_on) {
        // Compared before the blank test, so two blank fields pass here and get the message about
        // a blank password instead.
        if (ped1->text() != ped2->text()) {
            ask.information(QStringLiteral(
                "The second entry of the password is not the same the initial one.\rOperation aborted"));
            return;
        }
        if (ped1->text().isEmpty()) {
            ask.information(QStringLiteral("The password can not be blank.\rOperation aborted"));
            return;
        }
    }
    // Overwritten on every press that gets this far, so a password from an earlier refused attempt
    // does not linger.
    archive_password.assign(ped1->text());
    // The literal text "enter_name" counts as no name given.
    if (ed1->text() == QLatin1String("enter_name")) {
        ask.warning(QStringLiteral("The name of the archive to be created is not defined.\rPlease enter the name and "
                                   "then start."));
        ed1->setFocus();
        return;
    }
    QString dir = folder();
    // A root folder such as "/" already ends with the separator. Folder "/home/a" and name "docs"
    // give "/home/a/docs.cmp".
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    archive_path = dir + ed1->text() + QStringLiteral(".cmp");
    // With an empty name the path just built would be only ".cmp" in the folder; returning here
    // keeps it from being used.
    if (ed1->text().isEmpty()) {
        ask.information(QStringLiteral("The file name selected in not valid."));
        return;
    }
    // The archive must not take the place of one of its own sources. The match is on the exact
    // text of the path.
    for (int i = 0; i < lb_files_to_comressed->count(); ++i) {
        if (lb_files_to_comressed->item(i)->text() == archive_path) {
            ask.warning(QStringLiteral("The file name of the resulting compressed file can not exist in the files to "
                                       "be compressed.\rPlease change the name of the file OR the destination "
                                       "directory.\r\rArchive operation aborted."));
            ed1->setFocus();
            return;
        }
    }
    // An existing archive is replaced only once the new one is whole.
    if (QFileInfo::exists(archive_path)
        && !ask.confirm(QStringLiteral("The file you have selected for the archive exists already in the directory.\r"
                                       "File name: ")
                        + archive_path + QStringLiteral("\r\rDo you want to delete this file ?"))) {
        ask.information(QStringLiteral("Operation was aborted."));
        return;
    }
    done(1);
}
