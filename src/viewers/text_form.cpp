/*
 * Shows a file, a decrypted file held in memory or a list of lines as plain text, with a name and
 * a length in the status bar. load and load_memory both go through begin_load, announce_size and
 * show_contents, and refresh runs the events between these steps so that closing the window ends
 * the load. copy_ and memory_ hold what has to be given up or wiped when the window goes. The
 * place and size are read in the constructor and written on closing.
 */
#include "viewers/text_form.h"

#include "cipher/secure_zero.h"
#include "platform/prompter.h"
#include "looks/key_preview.h"
#include "settings/my_registry.h"
#include "settings/program_settings.h"
#include "settings/show_boxes.h"
#include "utilities/some_utility_functions.h"
#include "viewers/memory_bytes.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTextDocument>
#include <QVBoxLayout>

Ttext_frm::Ttext_frm(const settings::ProgramSettings &settings, platform::Prompter &prompter, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), prompter_(prompter), outputs_(settings.outputs()),
      copy_(settings, prompter)
{
    setObjectName("text_frm");
    setWindowTitle(QStringLiteral("Text."));
    // Closing frees the object, so it must be made with new, and code that lets events run must
    // check that it still exists.
    setAttribute(Qt::WA_DeleteOnClose);

    re1 = new QPlainTextEdit(this);
    re1->setObjectName("re1");
    re1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    re1->setToolTip(QStringLiteral("Ctrl+C to copy text to clipboard"));
    sb1 = new QStatusBar(this);
    sb1->setObjectName("sb1");
    sb1_name = new QLabel(this);
    sb1_name->setObjectName("sb1_name");
    sb1_length = new QLabel(this);
    sb1_length->setObjectName("sb1_length");
    sb1->addWidget(sb1_name, 1);
    sb1->addWidget(sb1_length, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(re1, 1);
    layout->addWidget(sb1);

    settings::TextWindowSettings s = settings::TextWindowSettings::defaults();
    if (!text_window_registry(false, s, outputs_).ok())
        s = settings::TextWindowSettings::defaults();
    move(s.pos_left, s.pos_top);
    // A stored size below the minimum is raised side by side: 100 x 400 becomes 200 x 400.
    resize(QSize(s.pos_width, s.pos_height).expandedTo(minimum_size));

    // This also fires for text set by the program, so show_contents and show_lines write the
    // length label after setting the text, or theirs would be overwritten.
    connect(re1, &QPlainTextEdit::textChanged, this,
            [this] { sb1_length->setText(QString::number(text_length()) + QStringLiteral(" bytes")); });
    settings::close_on_escape(this);
}

Ttext_frm::~Ttext_frm()
{
    // closeEvent does the same, but a window destroyed without being closed gets only this.
    copy_.release();
    viewers::wipe_bytes(memory_);
}

void Ttext_frm::resizeEvent(QResizeEvent *event)
{
    const QSize size = event->size();
    if (size.width() < minimum_size.width() || size.height() < minimum_size.height()) {
        // Refused: the window goes back to the size it had.
        prompter_.beep();
        // Going from 300 x 200 to 150 x 200 brings back 300 x 200. A first resize has no valid old
        // size, and expandedTo then gives the minimum itself.
        resize(event->oldSize().expandedTo(minimum_size));
        return;
    }
    QWidget::resizeEvent(event);
}

bool Ttext_frm::refresh()
{
    // The window may be closed, and freed, while the events run.
    QPointer<Ttext_frm> self(this);
    re1->repaint();
    // Reason: the load runs on this thread; closing the window is how the
    // user stops it, and a close is only seen when the events run.
    QCoreApplication::processEvents();
    // self is tested first because isVisible() must not run on a freed window. Visibility is
    // compared with its state when loading began, so a load started while the window is still
    // hidden can go on.
    return self && isVisible() == shown_at_load_;
}

void Ttext_frm::load(const QString &file, bool temp)
{
    // The file is handed over before any step that can end the load, so copy_ has it even when
    // loading stops early.
    copy_.take(file, temp);
    if (!begin_load(file, temp))
        return;
    QFile f(file);
    // A file that does not open skips the size line and reaches show_contents with read false,
    // which reports the error.
    const bool opened = f.open(QIODevice::ReadOnly);
    if (opened && !announce_size(f.size()))
        return;
    const QByteArray bytes = opened ? f.readAll() : QByteArray();
    show_contents(file, bytes, opened && f.error() == QFileDevice::NoError);
}

void Ttext_frm::load_memory(const QByteArray &bytes, const QString &name)
{
    copy_.release();
    // The old bytes are wiped before the assignment, which would otherwise let go of them unwiped.
    viewers::wipe_bytes(memory_);
    memory_ = bytes;
    if (!begin_load(name, false) || !announce_size(memory_.size()))
        return;
    show_contents(name, memory_, true);
}

bool Ttext_frm::begin_load(const QString &file, bool temp)
{
    file_path = file;
    is_temp = temp;
    re1->setPlainText(QStringLiteral("LOADING FILE: ") + file);
    // Must be set before refresh, which compares against it.
    shown_at_load_ = isVisible();
    if (!refresh())
        return false;

    const QString ext = utilities::ascii_lower(utilities::extract_file_ext(file));
    if (!is_text_file(ext)) {
        prompter_.information(QStringLiteral("The file:") + file + QStringLiteral(" has extension: ") + ext +
                                         QStringLiteral("\rThis is not a valid text file extension."));
        re1->clear();
        return false;
    }
    return true;
}

bool Ttext_frm::announce_size(qint64 size)
{
    re1->appendPlainText(QStringLiteral("File size: ") + int_to_str_thousands(size) + QStringLiteral(" bytes."));
    re1->appendPlainText(QStringLiteral("Loading the file now. Please wait.."));
    return refresh();
}

// The line-ending flag is set only when all breaks are CR LF: "a\r\nb\n" has one pair but two LFs,
// so it counts as plain. The test for at least one pair keeps a text without breaks, where 0
// equals 0, from setting it.
void Ttext_frm::show_contents(const QString &file, const QByteArray &bytes, bool read)
{
    if (!read) {
        re1->setPlainText(QStringLiteral("Error while loading file: ") + file);
        prompter_.error(QStringLiteral("An error occured while reading the file:\r") + file);
        sb1_name->setText(QStringLiteral("-"));
    } else {
        // The control keeps a line break as one character; a file whose
        // lines end in CR LF counts two for each.
        crlf_lines_ = bytes.contains("\r\n") && bytes.count("\r\n") == bytes.count('\n');
        // Latin-1 gives one character for each byte, so no input fails to convert. The wipe
        // further down needs the string unshared, because data() on a shared one would first make
        // a new copy and zero that instead.
        QString text = QString::fromLatin1(bytes);
        re1->setPlainText(text);
        // The document holds its own copy; this one is not left behind.
        if (text.isDetached())
            cipher::secure_zero(text.data(), std::size_t(text.size()) * sizeof(QChar));
        sb1_name->setText(viewers::shown_name(file, is_temp));
        sb1_length->setText(int_to_str_thousands(bytes.size()) + QStringLiteral(" bytes"));
    }
    refresh();
}

qint64 Ttext_frm::text_length() const
{
    const QTextDocument *doc = re1->document();
    // characterCount includes the document's closing separator, hence the - 1. For "ab\r\ncd" it
    // is 6 with 2 blocks, so 6 - 1 + 1 = 6 bytes, as in the file.
    return doc->characterCount() - 1 + (crlf_lines_ ? doc->blockCount() - 1 : 0);
}

void Ttext_frm::show_lines(const QStringList &lines, const QString &panel0, const QString &panel1)
{
    crlf_lines_ = false;
    re1->setPlainText(lines.join(QLatin1Char('\n')));
    sb1_name->setText(panel0);
    sb1_length->setText(panel1);
}

void Ttext_frm::closeEvent(QCloseEvent *event)
{
    copy_.release();
    if (!memory_.isEmpty()) {
        viewers::wipe_bytes(memory_);
        // The editor holds its own copy of the decrypted text, so it is emptied too.
        re1->clear();
    }
    settings::TextWindowSettings s{x(), y(), width(), height()};
    // On a failure the place is not kept this time.
    settings::log_unwritten_settings(text_window_registry(true, s, outputs_));
    QWidget::closeEvent(event);
    // The object is freed only after this handler returns, so receivers called directly still find
    // the window alive.
    emit closed();
}
