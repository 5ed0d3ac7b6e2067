/*
 * Shows one tip at a time from a fixed table and lets the user step through it in a ring. The
 * position is the 1-based number in current_tip_; the constructor, the buttons and show_tip_number
 * change it and then call show_tip, which fetches the text through tip_text. The free functions
 * hold the range and wrap rules, so the button handlers do no arithmetic of their own. The window
 * frees itself on close and centres over its parent when shown.
 */
#include "dialogs/tips_frm.h"

#include "looks/keep_on_screen.h"
#include "looks/key_preview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include <array>

namespace settings {

namespace {

// A tip's number is its place here plus one, so inserting a tip renumbers those after it. Adjacent
// literals join into one tip and the comma ends it: a lost comma would merge two tips and leave a
// null pointer in the last slot, and that still compiles. tip_count must grow with the table,
// since surplus strings do not compile.
const std::array<const char *, tip_count> tips = {
    // 1
    "Select a folder in the browser and every file in it, and in the folders below it, "
    "goes into the selected-files list at once.",
    "You can drag files from your desktop or file manager and drop them on the main window: "
    "they are added to the list of selected files.",
    "Drop files on the Encrypt or Decrypt button of the toolbar and the command starts on "
    "those files straight away.",
    "Morvane can make a self-extracting file: one program that carries your files and "
    "unpacks them on a machine where Morvane is not installed.",
    "The files inside a self-extracting file can be encrypted; they then share one password, "
    "which is asked when the file is opened.",
    "Six ciphers are at your service: Blowfish, RC4, Triple DES, Twofish, Serpent and "
    "Rijndael. Choose the one you trust in the options.",
    "Rijndael is the cipher that was chosen as the Advanced Encryption Standard (AES).",
    "Twofish and Serpent were both finalists of the AES contest; either is a strong choice "
    "for your files.",
    "The application lock asks for a password before Morvane starts. Switch it on in the "
    "options if others use your machine.",
    "Forgot where an option lives? Open the options window: every setting of Morvane is "
    "there, page by page.",
    // 11
    "An integrity record can be stored inside every encrypted file, so that damage to the "
    "file is found when it is decrypted.",
    "Press F2 to give the selected file a new name.",
    "Pressing F4 you may move a file to a new location.\n"
    "The location the file had prior to the move is wiped (no trace of file is left).",
    "Pressing F3 you may copy a file to new location.",
    "Press F9 to open Morvane's temporary folder, where files decrypted for viewing are kept "
    "until the viewer closes.",
    "Press Delete to wipe the selected files: they are overwritten with random bytes, renamed "
    "and only then deleted.",
    "Press Ctrl+X to leave Morvane.",
    "Wiping a file overwrites it with random bytes as many times as the options say; more "
    "passes take longer but leave less behind.",
    "A wiped file is also renamed to a random name before it is deleted, so even its name "
    "does not stay on the disk.",
    "Decrypt to memory: pictures are shown straight from memory, and never touch the disk in "
    "the clear.",
    // 21
    "Text, sound and video files decrypted for viewing go to a temporary copy that is wiped "
    "as soon as the viewer closes.",
    "The thumbnails window shows a whole folder of pictures at a glance. Double click a "
    "thumbnail to open the picture.",
    "Encrypted pictures can be shown as thumbnails too: they are decrypted into memory only.",
    "Change the size of the thumbnails to see more of them, or to see them better.",
    "The picture viewer zooms in and out, fits a picture to the window and shows it full "
    "screen.",
    "Run a slide show of a folder's pictures from the picture viewer; the delay between "
    "pictures is set in the options.",
    "Have you noticed that the application can also play MP3s!",
    "The media player plays sound and video files, also encrypted ones, from a temporary copy "
    "that is wiped afterwards.",
    "The media player shows and edits the ID3 tags of your MP3 files: title, artist, album, "
    "year and comment.",
    "Any picture in the viewer can become your desktop wallpaper.",
    // 31
    "The picture viewer can turn a picture a quarter turn at a time and adjust its colours.",
    "The byte viewer shows the raw contents of any file, byte by byte.",
    "Text files open in Morvane's own text viewer; web pages in its web viewer.",
    "Open a file of a kind Morvane does not know and it asks what to do: open it with the "
    "desktop, view its bytes or open its folder.",
    "When many files are encrypted, the log window tells you, file by file, what happened.",
    "Double click the status lines at the bottom of the main window to read them as a log.",
    "The progress window has a Stop button: the current file is finished, the rest of the "
    "files are left as they are.",
    "Let Morvane start all encryptions at once: every file gets its own thread and the "
    "running-threads window lists them.",
    "Morvane can give an encrypted file a random name, so that not even the name tells what "
    "is inside.",
    "Ask Morvane to warn you before it encrypts a read-only file; the option is in the "
    "options window.",
    // 41
    "Morvane can empty the password boxes every time the password dialog closes; see the "
    "options.",
    "Tick \"Show password\" in the password dialog to see what you type; the retype box is "
    "then not needed.",
    "Compress files into a Morvane archive, optionally guarded by a password check, and "
    "extract them with or without their folders.",
    "Send your files by mail: Morvane makes a self-extracting file and hands it to your mail "
    "program as an attachment.",
    "The selected-files list can be docked into the browser or float on its own; the button "
    "beside \"Clear the list\" docks it.",
    "Before a command runs you can look over the selected files and say whether to use them.",
    "Live help explains every control of Morvane: switch it on and point at what you want to "
    "know about.",
};

}  // namespace

// Maps the 1-based number to a 0-based slot: 1 reads tips[0], 47 reads tips[46]. The range check
// must come first, because 0 would become a huge unsigned index.
QString tip_text(int n)
{
    if (n < 1 || n > tip_count)
        return {};
    return QString::fromUtf8(tips[std::size_t(n - 1)]);
}

// Wraps after the last tip: 46 gives 47, 47 gives 1. A number beyond the table, such as 60, also
// gives 1.
int next_tip(int n)
{
    return n + 1 > tip_count ? 1 : n + 1;
}

// The mirror of next_tip: 2 gives 1, and 1 gives 47. Zero also lands on 47.
int previous_tip(int n)
{
    return n - 1 < 1 ? tip_count : n - 1;
}

}  // namespace settings

Ttip_frm::Ttip_frm(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName("tip_frm");
    // Closing an auxiliary window never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle("Tips");
    // close() deletes the window, so it must be created with new, and a pointer kept past the
    // close dangles unless it is a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);

    Label4 = new QLabel("[0]Morvane Tip", this);
    Label4->setObjectName("Label4");
    QFont heading = Label4->font();
    heading.setBold(true);
    Label4->setFont(heading);
    lbl_tip = new QLabel(this);
    lbl_tip->setObjectName("lbl_tip");
    // Tips differ in length and one holds a line break. Wrapping and the minimum height make room
    // for them, and the stretch factor in the layout gives this label the spare height.
    lbl_tip->setWordWrap(true);
    lbl_tip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbl_tip->setMinimumHeight(80);

    prev_tip = new QPushButton("&Previous", this);
    prev_tip->setObjectName("prev_tip");
    next_tip = new QPushButton("&Next", this);
    next_tip->setObjectName("next_tip");
    close_btn = new QPushButton("&Close", this);
    close_btn->setObjectName("close_btn");
    for (QPushButton *b : {prev_tip, next_tip, close_btn})
        b->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(prev_tip);
    buttons->addWidget(next_tip);
    buttons->addStretch(1);
    buttons->addWidget(close_btn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label4);
    layout->addWidget(lbl_tip, 1);
    layout->addLayout(buttons);

    // The settings:: prefix is needed: inside the class next_tip is the button, which hides the
    // function of that name. The number must change before show_tip reads it.
    connect(next_tip, &QPushButton::clicked, this, [this] {
        current_tip_ = settings::next_tip(current_tip_);
        show_tip();
    });
    connect(prev_tip, &QPushButton::clicked, this, [this] {
        current_tip_ = settings::previous_tip(current_tip_);
        show_tip();
    });
    connect(close_btn, &QPushButton::clicked, this, [this] { close(); });
    settings::close_on_escape(this);

    resize(380, 180);

    // bounded gives 0 to 46, so adding one gives 1 to 47, the range tip_text accepts. lbl_tip must
    // exist by now, as show_tip writes to it.
    current_tip_ = int(QRandomGenerator::global()->bounded(settings::tip_count)) + 1;
    show_tip();
}

// Takes n unchecked: outside 1 to 47 the label goes blank. The buttons carry on from that number,
// so after 60 Next shows tip 1.
void Ttip_frm::show_tip_number(int n)
{
    current_tip_ = n;
    show_tip();
}

// Must follow each change of current_tip_, or the window goes on showing the old tip.
void Ttip_frm::show_tip()
{
    lbl_tip->setText(settings::tip_text(current_tip_));
}

// Runs at each show, not just the first, so with a parent a place the user dragged the window to
// is not kept over a hide.
void Ttip_frm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // owner->window() is the top-level window around the parent, so a nested parent still gives
    // the whole frame to centre on. Without a parent the position is left alone.
    if (QWidget *owner = parentWidget())
        move(settings::centre_over(owner->window()->frameGeometry(), frameGeometry().size()));
}
