/*
 * Holds the help texts by numeric id and ties those ids to the controls they explain. The fixed
 * table kEntries is copied once, on first use, into an array in which the one text that depends on
 * the cipher table is filled in; lookups go to that copy, not to kEntries. A control carries its
 * id as a property, written by set_help_id and read by help_id, and the number read there can be
 * given to help_entry to get the title and text. An id of 0 stands for a control without help.
 */
#include "help/help_entries.h"

#include "cipher/CXcipher_table.h"

#include <QObject>
#include <QVariant>

#include <algorithm>
#include <array>
#include <string>

namespace settings {

namespace {

// Ids 72 and 73, and 420 and 421, share one text.
constexpr const char *kLookText =
    "\rChoose how the application looks.\r\r"
    "Serious: plain toolbars and menus in quiet colours.\r"
    "Colourful: a patterned toolbar background and warmer menu highlights.\r\r"
    "The change is applied when the options window is closed.";
// The texts are stored with "\r" as the line break and are converted where they are shown, so a
// new text should use the same break. A leading "\r" leaves an empty line above the first words.
constexpr const char *kDestinationText =
    "\rChoose the folder in which the new archive is created.\r\r"
    "The archive takes the name typed in the name box, with the extension \".cmp\".";

// The cipher choice's text names the ciphers of the table; it is filled in
// by entries().
constexpr int kCipherChoiceId = 83;

// The rows must stay in strictly ascending order of id, because help_entry finds them by binary
// search: a row out of place may not be found, and of two rows with one id only the first would be
// returned. Gaps are fine, as between 19 and 21. Id 0 must stay free, since help_id gives it for a
// control without help. Ids from 300 on make the bubble hide its stop button, so the number given
// to a new row also decides that. The texts are read as UTF-8.
constexpr HelpEntry kEntries[] = {
    {1, "Encrypt Button",
     "\rEncrypts the files you have selected in the file list.\r\r"
     "You are asked for a password, and every selected file is turned into an encrypted \".mvn\" file.\r"
     "You may also drag files from the file list and drop them on this button.\r\r"
     "Keyboard: Ctrl+E"},
    {2, "Decrypt to file Button",
     "\rDecrypts the selected \".mvn\" files and writes the decrypted files on the disk, beside the encrypted ones.\r\r"
     "You are asked for the password that was used to encrypt them.\r"
     "You may also drop files on this button.\r\rKeyboard: Ctrl+D"},
    {3, "Decrypt to Memory.",
     "\rDecrypts the selected \".mvn\" files without writing the decrypted file on the disk.\r\r"
     "Pictures are shown straight from memory; text, sound and video are shown from a private copy that is wiped "
     "when the viewer closes.\r\rKeyboard: Ctrl+M"},
    {4, "Options.",
     "\rOpens the options window, where you choose the cipher, the number of wipe passes, how the application "
     "looks and how it treats your files.\r\rKeyboard: Ctrl+O"},
    {5, "Logs.",
     "\rShows or hides the status of operations: the lines written while files are encrypted, decrypted or "
     "wiped.\r\rKeyboard: Ctrl+L"},
    {6, "Dock/Undock.",
     "\rPuts the thumbnails window into the right-hand side of the main window, or lets it float as a window of its "
     "own again.\r\rKeyboard: Ctrl+K"},
    {7, "Live Help",
     "\rSwitches live help on and off.\r\r"
     "While it is on, pointing at a part of the application opens a small window like this one that explains it."},
    {8, "Exit.", "\rCloses the application.\r\rFiles still being worked on are finished first when you agree."},
    {9, "Help.", "\rOpens the help file of the application.\r\rKeyboard: F1"},
    {10, "Directory Tree",
     "\rThe folders of your computer.\r\r"
     "Click a folder to see its contents in the file list. Press F5 to read the tree again."},
    {11, "Select all files of this dir.",
     "\rSelects every file of the folder shown in the file list (folders are left out).\r\rKeyboard: Ctrl+A"},
    {12, "Select all children files.",
     "\rSelects every file of the folder and of all its subfolders.\r\r"
     "You are asked to confirm, and the list of the selected files is shown before anything is done with them."},
    {13, "Refresh Directory", "\rReads the contents of the folder again.\r\rKeyboard: F5"},
    {14, "Wipe File(s)",
     "\rWipes the selected files: each file is overwritten with random bytes, renamed to a random name and deleted.\r\r"
     "A wiped file cannot be brought back. The number of passes is set in the options.\r\rKeyboard: Delete"},
    {15, "Show Image Files", "\rShows the selected picture files as thumbnails."},
    {16, "Selected files.",
     "\rThe files that the next command will work on.\r\r"
     "The list is filled when you select files in the file list, and emptied as the command works through it."},
    {17, "Contents of location.",
     "\rThe files and folders of the folder chosen in the tree.\r\r"
     "Double click a folder to open it, or a file to view it. Enter does the same. "
     "Right click for the commands of the selected files."},
    {18, "File type image", "\rThe picture of the selected file's kind, or a preview when the file is a picture."},
    {19, "Log Operations",
     "\rThe status of operations.\r\rDouble click it to see the lines in a larger window, where they are easier to "
     "read."},
    {21, "Memory usage Indicator", "\rShows how much of the computer's memory is in use."},
    {25, "Compress File",
     "\rCompresses the selected files into an archive.\r\rYou may protect the archive with a password."},
    {26, "Decompress File",
     "\rOpens the selected archive or compressed file, so that you can take its files out."},
    {27, "About the Application",
     "\rShows the version of the application and who made it.\r\r"
     "A right click on the button shows the start picture."},
    {30, "Dock Window", "\rPuts the thumbnails window into the main window, at its right-hand side."},
    {31, "Clear Thumbnails", "\rRemoves every thumbnail from the thumbnails window."},
    {32, "Stick!",
     "\rKeeps the thumbnails window beside the main window, so that it follows the main window when that moves."},
    {33, "Slide Show", "\rShows the pictures one after the other, with the delay set in the options."},
    {34, "Full Screen", "\rShows the picture on the whole screen.\r\rPress Escape to come back."},
    {40, "Deletion of files.",
     "\rWhen this is on, the original file is wiped after it has been encrypted (or the encrypted file after it has "
     "been decrypted).\r\rThe file is only wiped when the new file has been written completely."},
    {41, "Read only?",
     "\rWhen this is on, you are asked before a read-only file is encrypted or decrypted.\r\r"
     "When it is off, such files are left alone."},
    {42, "No Extension files.",
     "\rDecides what happens to a decrypted file whose name has no extension: it can still be decrypted to the "
     "disk, but it cannot be viewed from memory."},
    {43, "Focus Control",
     "\rWhen this is on, the main window takes the focus back when a viewer window is closed."},
    {44, "ToolBar Captions",
     "\rShows or hides the captions under the toolbar buttons.\r\rWithout captions the toolbars take less space."},
    {45, "Video OnTop", "\rKeeps the media player above the other windows."},
    {46, "Fit to screen.",
     "\rWhen this is on, a picture larger than the screen is shrunk to fit when the picture viewer opens it."},
    {47, "Thumbnail size", "\rSets the width and height of the thumbnails."},
    {48, "Threads Start",
     "\rThis application is a based on thread spawning for encryption and decryption.\r"
     "If you have a very powerful PC you may chose to start more than one threads at once.\r\r"
     "This is option should only be used by advanced users (see the help file for more information."},
    {49, "Random File names",
     "\rWhen this is on, every encrypted file gets a random name, so that nobody can guess what it holds from its "
     "name.\r\rThe real name is kept inside the encrypted file and comes back when it is decrypted."},
    {50, "Show Tips", "\rShows a tip about the application every time it starts."},
    {52, "File wipe rotations",
     "\rHow many times a file is overwritten with random bytes before it is deleted.\r\r"
     "More passes take longer."},
    {53, "Show ID3 info.", "\rShows the title, artist and album stored in MP3 files when one is selected."},
    {54, "Clear Thumbnails.",
     "\rWhen this is on, the thumbnails of a folder are removed before the thumbnails of another folder are made."},
    {55, "Clear Password",
     "\rWhen this is on, the password window forgets the password when it closes.\r\r"
     "When it is off, the password is kept in memory for the next command only while the application runs."},
    {56, "Auto Load thumbs",
     "\rWhen this is on, thumbnails of the pictures of a folder are made as soon as you open the folder."},
    {57, "Filename of Thumbs", "\rShows the file name under every thumbnail."},
    {58, "Set Font and Color", "\rChooses the font and the colours of the file list and the folder tree."},
    {59, "Retype the Encryption password",
     "\rWhen this is on, you type the password twice when you encrypt, so that a typing mistake cannot lock you out "
     "of your files."},
    {60, "Next/Previous", "\rShows the next or the previous picture of the folder."},
    {61, "Full Size - Fit to screen", "\rSwitches between the picture at its real size and the picture fitted to the window."},
    {62, "Zoom In - Out", "\rMakes the picture larger or smaller."},
    {63, "Enhance Picture", "\rOpens the colour tools of the picture viewer."},
    {65, "Brighter/Darker", "\rMakes the picture brighter or darker, one step at a time."},
    {66, "R G B up/down", "\rRaises or lowers the red, green or blue of the picture."},
    {67, "Rotate Image", "\rTurns the picture by a quarter turn."},
    {68, "GrayScale", "\rShows the picture in shades of grey."},
    {69, "Black and White", "\rShows the picture in black and white only."},
    {70, "Set Wallpaper", "\rMakes the picture the background of your desktop."},
    {71, "Save to file",
     "\rSaves the picture as you see it now, with its changes, to a file of your choice.\r\r"
     "A decrypted picture is only written to the disk when you ask for it here."},
    {72, "Look of the application", kLookText},
    {73, "Look of the application", kLookText},
    {74, "Hidden & Link Files",
     "\rDecides whether hidden files and link files are shown in the file list and taken when a whole folder is "
     "selected."},
    {75, "Enable/Disable Application Lock",
     "\rWhen the application lock is on, the application asks for its own password every time it starts."},
    {76, "Application Lock Password", "\rType the password that unlocks the application."},
    {77, "Set Application Lock Password", "\rStores the password you typed as the application lock password."},
    {78, "Change Application Lock Password",
     "\rLets you change the application lock password.\r\rShows the fields in which you type the new password "
     "(twice, unless the password entry is shown); \"Set the password\" then stores it in place of the old one."},
    {79, "Show Password Entry", "\rShows the characters you type in the password fields instead of hiding them."},
    {80, "Slideshow Full Screen", "\rRuns the slide show on the whole screen."},
    {81, "Slideshow Delay", "\rHow many seconds every picture of the slide show stays on the screen (1 to 30)."},
    {82, "Integrity Record",
     "\rIntegrity checking is a very powerful checking tool when you are decrypting a file.\r"
     "If when you encrypt a file you have this option enabled, a special code is generated that is checked at the "
     "time of decrpytion.\r"
     "If for some reason the resulting decrypted file is not exactly the same as the original file which was "
     "encrpyted you will be alerted.\r"},
    {kCipherChoiceId, "Algorithms used", nullptr},
    {85, "Forward - Back Arrows", "\rMoves through the bytes of the file one page forward or back."},
    {86, "Navigation label.", "\rShows which part of the file you see now."},
    {87, "Hexadecimal view.", "\rShows the bytes of the file as hexadecimal numbers beside their characters."},
    {88, "File viewer.", "\rShows the contents of the file."},
    {90, "MP3 Tag", "\rThe title, artist, album, year, comment and genre stored in the MP3 file.\r\rYou may change them and save them back into the file."},
    {100, "Thumbnail",
     "This is a thumbnail of an image.\r"
     "If you double click on it, the picture viewer will be shown with the full image displayed.\r\r"
     "Thumbnails are not stored on the hard disk and each time you select an image from the directory tree its "
     "thumbnail is created anew.\r\r"
     "Note: You may change the size of the thumbnails from the options menu (image handling).\r"},
    {300, "Extract Files", "\rTakes the checked files out of the archive into the destination folder."},
    {302, "Select All", "\rChecks every file of the archive."},
    {304, "Deselect All", "\rUnchecks every file of the archive."},
    {306, "Exit", "\rCloses this window."},
    {308, "List of files", "\rThe files held in the archive, with their sizes.\r\rOnly the checked files are taken out."},
    {310, "Drive box and Directory tree.", "\rChoose the folder where the files are written."},
    {312, "Relative path",
     "\rWhen this is on, the files are written into the folders they had when the archive was made, below the "
     "destination folder.\r\rWhen it is off, they are all written into the destination folder itself."},
    {400, "Start Compression", "\rMakes the archive from the files in the list."},
    {405, "Compressed File name.", "\rThe name of the archive that is made."},
    {410, "Enable/Disable Password",
     "\rWhen this is on, the archive is protected with a password that is asked before its files can be taken out."},
    {415, "List of  Files", "\rThe files that go into the archive."},
    {420, "Select Destination directory", kDestinationText},
    {421, "Select Destination directory", kDestinationText},
    {425, "Show/Hide Files", "\rShows or hides the list of the files that go into the archive."},
    {430, "Password Entry fields", "\rType the archive's password twice, the same both times."},
    {801, "Desktop Shell Options",
     "\rConnects the application with your desktop.\r\r"
     "Associate: encrypted files and archives open in this application when you open them from your file manager.\r"
     "Menu: adds encrypt and decrypt to your file manager's menus."},
};

// Builds the text from the rows of the cipher table, in their order, so a cipher added there
// appears here without a change to this code. The result is a string made at run time, which is
// why it cannot stand in the constant table and has to be kept alive by entries().
std::string cipher_choice_text()
{
    std::string t = "\rChoose the cipher that encrypts your files: ";
    const std::span<const cipher::CipherRow> rows = cipher::cipher_table();
    // The separator goes before a name and depends on whether that name is the last. With three
    // rows A, B and C, i = 1 gives ", " because 2 is not 3, and i = 2 gives " or " because 3
    // equals 3: "A, B or C". Two rows give "A or B", and a single row gets no separator.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0)
            t += i + 1 == rows.size() ? " or " : ", ";
        t += rows[i].help_name;
    }
    // The full stop closes the list of names, and the two breaks after it leave an empty line
    // before the last sentence.
    return t + ".\r\rDecryption finds the cipher in the encrypted file by itself.";
}

// Gives the finished table, built on the first call and the same array on later ones. Both statics
// are initialised once, even when several threads make the first call together. Building on first
// use also means that the cipher table is not read during the start-up of this file's globals,
// when the order between source files is not fixed.
const std::array<HelpEntry, std::size(kEntries)> &entries()
{
    // Must be declared before the array, whose initialiser takes a pointer into this string. It is
    // static and const, so the characters neither move nor change while the entries point at them;
    // a local string would leave that pointer dangling after the first call. Being declared first,
    // it is also destroyed after the array.
    static const std::string cipher_text = cipher_choice_text();
    // The lambda needs no capture for cipher_text, because a static variable can be named in it
    // directly. Running the whole fill inside the initialiser lets the array be const afterwards.
    static const std::array<HelpEntry, std::size(kEntries)> all = [] {
        std::array<HelpEntry, std::size(kEntries)> a;
        // The array takes its length from kEntries, so the copy fills it exactly, and a row added
        // to the table needs no count changed elsewhere.
        std::copy(std::begin(kEntries), std::end(kEntries), a.begin());
        // Replaces only the text pointer of the row whose text is null in kEntries. The ids and
        // their order stay as they were, so the binary search in help_entry holds for the copy
        // too. Another row with a run-time text would need the same treatment here, with a string
        // that lives as long as the table.
        for (HelpEntry &e : a)
            if (e.id == kCipherChoiceId)
                e.text = cipher_text.c_str();
        return a;
    }();
    return all;
}

}  // namespace

// The span looks into the static table and owns nothing: the caller has nothing to free, and the
// span stays usable after the call returns. The rows come in ascending order of id, with the
// cipher text already filled in.
std::span<const HelpEntry> help_entries()
{
    return entries();
}

// Finds the row with exactly this id, or gives null when there is none; callers have to test for
// that, as load_show does. The pointer leads into the static table, so it may be kept but not
// deleted.
const HelpEntry *help_entry(int id)
{
    const auto &all = entries();
    // lower_bound stops at the first row whose id is not less than the one asked for, which need
    // not be a match. For 20 it stops at row 21, for 0 or a negative id at row 1, and for 900 at
    // the end.
    const auto it = std::lower_bound(all.begin(), all.end(), id,
                                     [](const HelpEntry &e, int v) { return e.id < v; });
    // The end is tested first, because there is no row to read there. The second test turns the
    // near misses into null: asking for 20 stops at 21, and 21 != 20.
    if (it == all.end() || it->id != id)
        return nullptr;
    return &*it;
}

namespace {
// One name for both functions below, so that what set_help_id stores is what help_id reads. On an
// object whose class declares no property of this name, Qt keeps the value as a dynamic property
// of that object, so a control of any class can carry an id.
constexpr char kHelpIdProperty[] = "Tag";
}

// Reads the id from the control itself and does not look at its parents, so a child without an id
// gives 0 even when the panel around it has one. A null control gives 0 too.
int help_id(const QObject *control)
{
    // A property that was not set comes back as an invalid QVariant, which toInt turns into 0. A
    // value that cannot be read as a number gives 0 as well, so no separate check is needed.
    return control ? control->property(kHelpIdProperty).toInt() : 0;
}

// Attaches an id to a control, replacing an earlier one. The id is not checked against the table:
// one without a row is stored all the same, and help_entry gives null for it later. Storing 0
// makes the control read as having no help.
void set_help_id(QObject *control, int id)
{
    // A null control is skipped without a report, matching help_id, which answers 0 for it.
    if (control)
        control->setProperty(kHelpIdProperty, id);
}

}  // namespace settings
