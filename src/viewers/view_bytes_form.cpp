/*
 * Shows a file or a block of memory page by page in a table. load_file and load_memory first
 * release what was shown, then point byte_stream_ at the new source and go through show_first_page
 * to load_page, which reads one page into the model and brings buttons and label into line. Paging
 * and the hexadecimal switch come back to load_page. release undoes a load; it runs before the
 * next one, when the dialog finishes and on destruction.
 */
#include "viewers/view_bytes_form.h"

#include "help/help_entries.h"
#include "looks/key_preview.h"
#include "looks/keep_on_screen.h"
#include "utilities/some_utility_functions.h"
#include "viewers/memory_bytes.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Two hexadecimal digits must fit a cell 14 pixels wide: a small font of
// fixed pixel size.
QFont grid_font(bool hex)
{
    QFont f(hex ? QStringLiteral("Small Fonts") : QStringLiteral("Tahoma"));
    // The hint guides Qt to a similar font where the named family is not installed.
    f.setStyleHint(hex ? QFont::Monospace : QFont::SansSerif);
    if (hex) {
        f.setPixelSize(8);
        f.setStretch(QFont::SemiCondensed);
    } else {
        f.setPointSize(8);
    }
    return f;
}

}  // namespace

Tview_bytes_frm::Tview_bytes_frm(const settings::ProgramSettings &settings, platform::Prompter &prompter,
                                 QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowCloseButtonHint),
      copy_(settings, prompter)
{
    setObjectName("view_bytes_frm");
    setWindowTitle(QStringLiteral("File view"));

    prev_btn = new QToolButton(this);
    prev_btn->setObjectName("prev_btn");
    prev_btn->setArrowType(Qt::LeftArrow);
    prev_btn->setToolTip(QStringLiteral("View previous page. (Ctrl+PgUp)"));
    settings::set_help_id(prev_btn, 85);
    next_btn = new QToolButton(this);
    next_btn->setObjectName("next_btn");
    next_btn->setArrowType(Qt::RightArrow);
    next_btn->setToolTip(QStringLiteral("View next page. (Ctrl+PgDn)"));
    settings::set_help_id(next_btn, 85);
    cb_hex = new QCheckBox(QStringLiteral("Convert to &Hexadecimal."), this);
    cb_hex->setObjectName("cb_hex");
    settings::set_help_id(cb_hex, 87);
    lbl_where = new QLabel(this);
    lbl_where->setObjectName("lbl_where");
    settings::set_help_id(lbl_where, 86);
    live_help_btn = new QToolButton(this);
    live_help_btn->setObjectName("live_help_btn");
    live_help_btn->setText(QStringLiteral("?"));
    live_help_btn->setCheckable(true);
    live_help_btn->setToolTip(QStringLiteral("Enable/Disable live help"));

    sg1 = new QTableView(this);
    sg1->setObjectName("sg1");
    // The view does not own the model; model_ is a member of the dialog.
    sg1->setModel(&model_);
    settings::set_help_id(sg1, 88);
    sg1->horizontalHeader()->hide();
    sg1->verticalHeader()->hide();
    // A minimum of 1 leaves room for cells as small as the 14 by 16 pixels set here.
    sg1->horizontalHeader()->setMinimumSectionSize(1);
    sg1->horizontalHeader()->setDefaultSectionSize(14);
    sg1->verticalHeader()->setMinimumSectionSize(1);
    sg1->verticalHeader()->setDefaultSectionSize(16);
    sg1->setFont(grid_font(false));
    // Without this a character too wide for its cell would be replaced by an ellipsis.
    sg1->setTextElideMode(Qt::ElideNone);
    sg1->setWordWrap(false);
    sg1->setStyleSheet(QStringLiteral("QTableView::item { padding: 0px; }"));

    sb1 = new QStatusBar(this);
    sb1->setObjectName("sb1");
    sb1->setSizeGripEnabled(false);
    sb1_name = new QLabel(this);
    sb1_name->setObjectName("sb1_name");
    sb1_size = new QLabel(this);
    sb1_size->setObjectName("sb1_size");
    sb1->addWidget(sb1_name, 1);
    sb1->addWidget(sb1_size, 1);

    auto *bar = new QHBoxLayout;
    bar->addWidget(prev_btn);
    bar->addWidget(next_btn);
    bar->addWidget(cb_hex);
    bar->addWidget(lbl_where, 1);
    bar->addWidget(live_help_btn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->setSpacing(2);
    layout->addLayout(bar);
    layout->addWidget(sg1, 1);
    layout->addWidget(sb1);

    setMinimumWidth(220);
    // 32 columns of 14 pixels take 448, which leaves 72 for the scroll bar, the frame and the
    // margins; a wider request below would be cut to 520.
    setMaximumWidth(520);
    // The grid's 32 columns and its scroll bar fill the width.
    resize(viewers::kByteColumns * 14 + sg1->verticalScrollBar()->sizeHint().width() + 2 * sg1->frameWidth() + 6, 420);
    // Comes after the resize because rect() must already have the final size. Without a screen the
    // window stays where the system puts it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(prev_btn, &QToolButton::clicked, this, &Tview_bytes_frm::prev_btnClick);
    connect(next_btn, &QToolButton::clicked, this, &Tview_bytes_frm::next_btnClick);
    connect(cb_hex, &QCheckBox::clicked, this, &Tview_bytes_frm::cb_hexClick);
    connect(live_help_btn, &QToolButton::clicked, this, &Tview_bytes_frm::live_help_btnClick);
    // True tells that the key was dealt with, false that it was not. Escape closes; Ctrl+PgUp and
    // Ctrl+PgDn press the page buttons.
    new settings::KeyPreview(this, [this](QKeyEvent *key) {
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        if (!(key->modifiers() & Qt::ControlModifier))
            return false;
        QToolButton *b = key->key() == Qt::Key_PageUp ? prev_btn : key->key() == Qt::Key_PageDown ? next_btn : nullptr;
        if (!b)
            return false;
        // At the first or last page the button is disabled: nothing moves, yet the key still
        // counts as dealt with.
        if (b->isEnabled())
            b->click();
        return true;
    });

    // Closing the dialog lets go of the contents at once, even if the object lives on.
    connect(this, &QDialog::finished, this, &Tview_bytes_frm::release);

    Timer1 = new QTimer(this);
    Timer1->setInterval(2000);
    // Live help can be switched elsewhere, so the button is brought up to date every two seconds.
    // setChecked does not emit clicked, so this never toggles the host.
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (host_)
            live_help_btn->setChecked(host_->live_help_on());
    });
    Timer1->start();
    // These two come last because they work on the widgets created above.
    set_buttons();
    set_host(nullptr);
}

void Tview_bytes_frm::set_host(viewers::ViewerHost *host)
{
    host_ = host;
    // The memo is replaced along with the host; a null host gives an empty sink, so the old
    // window's memo is not kept.
    copy_.set_memo(viewers::host_status_memo(host_));
    const QCursor arrow = looks::source_cursor(host_, 5, Qt::ArrowCursor);
    for (QWidget *w : std::initializer_list<QWidget *>{sg1, prev_btn, next_btn, lbl_where, cb_hex})
        w->setCursor(arrow);
    if (host_) {
        live_help_state = host_->live_help_on();
        live_help_btn->setChecked(live_help_state);
    }
}

Tview_bytes_frm::~Tview_bytes_frm()
{
    // Covers a dialog destroyed without having finished.
    release();
}

bool Tview_bytes_frm::load_file(const QString &file, bool delete_after)
{
    release();
    // Taken before the open, so that copy_.release() below also deals with a decrypted copy that
    // could not be opened.
    copy_.take(file, delete_after);
    // The file name may only be changed while the QFile is closed, which release() has seen to.
    file_.setFileName(file);
    if (!file_.open(QIODevice::ReadOnly)) {
        copy_.release();
        return false;
    }
    byte_stream_ = &file_;
    show_first_page(viewers::shown_name(file, delete_after));
    return true;
}

void Tview_bytes_frm::load_memory(const QByteArray &bytes, const QString &name)
{
    release();
    memory_ = bytes;
    // QBuffer ignores setData while it is open; release() has closed it.
    buffer_.setData(memory_);
    buffer_.open(QIODevice::ReadOnly);
    byte_stream_ = &buffer_;
    show_first_page(name_from_path(name));
}

void Tview_bytes_frm::show_first_page(const QString &shown)
{
    const qint64 size = byte_stream_->size();
    sb1_size->setText(int_to_str_thousands(size) + QStringLiteral(" bytes."));
    // Must be set before load_page, which uses it for the buttons and the label.
    last_page = viewers::last_byte_page(size);
    current_page = 0;
    load_page(0);
    sb1_name->setText(shown);
}

// The page number is not checked here; the two button methods keep it between 0 and last_page.
// With pages of 16384 bytes, page 2 starts at byte 32768. The last page may be shorter, and
// without an open stream or after a failed seek the grid is empty.
void Tview_bytes_frm::load_page(qint64 page)
{
    current_page = page;
    QByteArray bytes;
    if (byte_stream_ && byte_stream_->isOpen() && byte_stream_->seek(page * viewers::kBytePageSize))
        bytes = byte_stream_->read(viewers::kBytePageSize);
    model_.set_page(bytes);
    set_buttons();
    lbl_where->setText(viewers::byte_page_label(page, last_page));
}

void Tview_bytes_frm::set_buttons()
{
    // With a single page both numbers are 0 and both buttons are off.
    next_btn->setEnabled(last_page > current_page);
    prev_btn->setEnabled(current_page > 0);
}

void Tview_bytes_frm::prev_btnClick()
{
    // Checked again although the button is disabled on page 0, because the method is public and
    // can be called directly.
    if (current_page > 0)
        load_page(current_page - 1);
}

void Tview_bytes_frm::next_btnClick()
{
    if (current_page < last_page)
        load_page(current_page + 1);
}

void Tview_bytes_frm::cb_hexClick()
{
    model_.set_hex(cb_hex->isChecked());
    // The same page is read again after the switch, so the position is kept.
    load_page(current_page);
    sg1->setFont(grid_font(cb_hex->isChecked()));
    // Gives the keyboard back to the grid for scrolling.
    sg1->setFocus();
}

void Tview_bytes_frm::live_help_btnClick()
{
    live_help_state = !live_help_state;
    live_help_btn->setChecked(live_help_state);
    // Without a host only the button changes.
    if (host_)
        host_->toggle_live_help();
}

void Tview_bytes_frm::release()
{
    // The order matters: the stream pointer goes first so nothing points at a closed device,
    // buffer_ is closed so that setData takes effect, and it gives up its share of the bytes
    // before memory_ is wiped. The file is closed before copy_ deals with it.
    byte_stream_ = nullptr;
    file_.close();
    buffer_.close();
    buffer_.setData(QByteArray());
    model_.set_page({});
    viewers::wipe_bytes(memory_);
    copy_.release();
}

