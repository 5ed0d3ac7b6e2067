/*
 * Shows one file's ID3 tag in a small tool window and, when editing is allowed, writes the changed
 * fields back. Both load calls run prepare first, which empties the form and sets the file name,
 * and then hand the parsed tag to show_tag, which relies on that clean state. Save starts out
 * disabled; a key press in a field or a genre choice enables it, and a successful save or closing
 * the form disables it again. Saving packs the fields into a record and writes it to the
 * remembered file.
 */
#include "viewers/id3_set_form.h"

#include "platform/prompter.h"
#include "help/help_entries.h"
#include "looks/key_preview.h"
#include "utilities/some_utility_functions.h"
#include "viewers/id3_tag.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kLiveHelpTag = 90;

// Keys that move or confirm rather than change a field.
bool changes_field(int key)
{
    // A key not listed here counts as a change, Backspace and Delete included, so a new navigation
    // key has to be added to the list to leave Save alone.
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Escape:
        return false;
    default:
        return true;
    }
}

}  // namespace

Tid3_set_frm::Tid3_set_frm(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName("id3_set_frm");
    setWindowTitle(QStringLiteral("MP3 Information."));

    lbl_fn = new QLabel(this);
    lbl_fn->setObjectName("lbl_fn");
    lbl_fn->setFrameShape(QFrame::Panel);
    lbl_fn->setFrameShadow(QFrame::Sunken);

    // The length limits equal the byte widths of the text fields in TID3Record, one Latin-1 byte
    // per character, so typed text fits without being cut on saving. QLineEdit applies the limit
    // to setText as well: the messages shown in ed_title must stay within 30 characters.
    auto edit = [this](const char *name, int length) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaxLength(length);
        settings::set_help_id(e, kLiveHelpTag);
        return e;
    };
    ed_title = edit("ed_title", 30);
    ed_artist = edit("ed_artist", 30);
    ed_album = edit("ed_album", 30);
    ed_year = edit("ed_year", 4);
    ed_comment = edit("ed_comment", 30);
    cb1 = new QComboBox(this);
    cb1->setObjectName("cb1");
    cb1->setEditable(false);
    cb1->addItems(id3_genres());
    settings::set_help_id(cb1, kLiveHelpTag);

    save_btn = new QPushButton(QStringLiteral("&Save"), this);
    save_btn->setObjectName("save_btn");
    save_btn->setEnabled(false);
    close_btn = new QPushButton(QStringLiteral("&Close"), this);
    close_btn->setObjectName("close_btn");
    for (QPushButton *b : {save_btn, close_btn})
        b->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Title"), ed_title);
    form->addRow(QStringLiteral("Artist"), ed_artist);
    form->addRow(QStringLiteral("Album"), ed_album);
    form->addRow(QStringLiteral("Year"), ed_year);
    form->addRow(QStringLiteral("Comment"), ed_comment);
    form->addRow(QStringLiteral("Genre"), cb1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save_btn);
    buttons->addWidget(close_btn);
    // The inner layouts are created without a parent; addLayout hands them to this one, which the
    // window owns, so none of them needs a delete.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbl_fn);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(300, 250);

    connect(save_btn, &QPushButton::clicked, this, &Tid3_set_frm::save_btnClick);
    connect(close_btn, &QPushButton::clicked, this, &QWidget::close);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // filling the box in show_tag leaves Save disabled.
    connect(cb1, &QComboBox::activated, this, [this] { save_btn->setEnabled(true); });
    for (QWidget *w : std::initializer_list<QWidget *>{ed_title, ed_artist, ed_album, ed_year, ed_comment, cb1})
        w->installEventFilter(this);
    settings::close_on_escape(this);
}

// Sees each key before the field does and passes it on, so the field still handles it. The cast to
// QWidget holds because the constructor installs this filter on widgets alone. The isEnabled test
// keeps Save from being enabled through a read-only field.
bool Tid3_set_frm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QWidget *>(watched)->isEnabled() &&
        changes_field(static_cast<QKeyEvent *>(event)->key()))
        save_btn->setEnabled(true);
    return QWidget::eventFilter(watched, event);
}

// The genre box is not a line edit and is missing here, so callers treat cb1 separately.
QList<QLineEdit *> Tid3_set_frm::edits() const
{
    return {ed_title, ed_artist, ed_album, ed_year, ed_comment};
}

// Hides Save in read-only use instead of disabling it, because the button's enabled state has its
// own meaning: there are changes to write.
void Tid3_set_frm::enable_edits(bool enable)
{
    for (QLineEdit *e : edits())
        e->setEnabled(enable);
    cb1->setEnabled(enable);
    save_btn->setVisible(enable);
}

// The prompter is kept as a plain pointer and used later by save_btnClick, so it must live as long
// as the form can save.
void Tid3_set_frm::load_fields(platform::Prompter &prompter, const QString &file, bool enable_edit)
{
    prompter_ = &prompter;
    prepare(file, enable_edit);
    Id3Fields tag;
    show_tag(read_id3_tag(file, tag), tag);
}

void Tid3_set_frm::load_fields_of(const QByteArray &bytes, const QString &name)
{
    // The empty file name clears tag_file_name, and prepare also sets the label from it. The name
    // the user knows therefore has to be put into the label afterwards.
    prepare(QString(), false);
    lbl_fn->setText(name_from_path(name));
    Id3Fields tag;
    show_tag(parse_id3_tag(bytes.constData(), std::size_t(bytes.size()), tag), tag);
}

void Tid3_set_frm::prepare(const QString &file, bool enable_edit)
{
    // Editing holds the other windows until the form closes; the tag shown
    // beside the player does not. The modality changes only while hidden.
    const Qt::WindowModality modality = enable_edit ? Qt::ApplicationModal : Qt::NonModal;
    // Qt applies a new modality when a window is next shown. A form standing open beside the
    // player and now loaded for editing is hidden here, made application modal, and appears again
    // with the caller's show.
    if (windowModality() != modality) {
        hide();
        setWindowModality(modality);
    }
    tag_file_name = file;
    lbl_fn->setText(name_from_path(file));
    enable_edits(enable_edit);
    // Stands in the title until show_tag replaces it, which it does in each of its branches.
    ed_title->setText(QStringLiteral("Could not get Info."));
    for (QLineEdit *e : edits())
        if (e != ed_title)
            e->clear();
    // Without both resets the genre of the previous file, chosen or shown as a placeholder number,
    // would remain.
    cb1->setCurrentIndex(-1);
    cb1->setPlaceholderText(QString());
}

void Tid3_set_frm::show_tag(bool read, const Id3Fields &tag)
{
    // A file that could not be read turns editing off even when the caller asked for it. A
    // readable file without a tag keeps the editing state set by prepare, so a first tag can be
    // entered.
    if (!read) {
        ed_title->setText(QStringLiteral("Error could not access file."));
        enable_edits(false);
        return;
    }
    if (!tag.found) {
        ed_title->setText(QStringLiteral("No id3 tag info."));
        return;
    }
    ed_title->setText(tag.title);
    ed_artist->setText(tag.artist);
    ed_album->setText(tag.album);
    ed_year->setText(tag.year);
    ed_comment->setText(tag.comment);
    // A genre byte past the list shows its number; the box holds only names.
    const int index = cb1->findText(tag.genre);
    if (index >= 0)
        cb1->setCurrentIndex(index);
    else
        cb1->setPlaceholderText(tag.genre);
}

void Tid3_set_frm::save_btnClick()
{
    // With no genre chosen currentText is empty, which make_id3_record turns into genre byte 255.
    const TID3Record tag = make_id3_record(ed_title->text(), ed_artist->text(), ed_album->text(),
                                           ed_year->text(), ed_comment->text(), cb1->currentText());
    // The pointer is null until load_fields has run. Testing it before the write means that no
    // file is changed without the result being reported.
    if (prompter_ == nullptr)
        return;
    if (write_id3_tag(tag, tag_file_name)) {
        prompter_->information(QStringLiteral("Ok. Saved the ID3 tag to the file."));
        save_btn->setEnabled(false);
    } else {
        // Save stays enabled after a failure, so the user can try again.
        prompter_->error(QStringLiteral("Could not save the ID3 tag to the file."));
    }
}

// Ignoring the event keeps the form alive for the next load; hiding is done by hand because an
// ignored close leaves the window open. Save is disabled here so the next file does not start out
// as changed.
void Tid3_set_frm::closeEvent(QCloseEvent *event)
{
    save_btn->setEnabled(false);
    hide();
    event->ignore();
}

Tid3_set_frm &id3_set_frm()
{
    // QPointer turns null when the form is destroyed elsewhere, and the next call then makes a new
    // one instead of returning a dangling reference.
    static QPointer<Tid3_set_frm> form;
    if (!form)
        form = new Tid3_set_frm;
    return *form;
}
