/*
 * Holds the constant tables from which the main window builds its toolbar and menus and reads its
 * keys, with the functions that look things up in them. Buttons, menu items and keys carry the
 * same Command values, so one command can be reached in several ways and still be run in one
 * place. The frame uses the names in the tables as object names and later finds the widgets by
 * them, so a changed name must be changed there too. The tables never change at run time.
 */
#include "app/main_window_tables.h"

#include <algorithm>
#include <iterator>

namespace app {

namespace {

// The order is that on the screen from left to right. The first three are the ones the toolbar's
// minimum width keeps in view, so a button put before them would push one out. The picture numbers
// agree with those in the menus: Wipe has 13 and Compress 15 in both.
constexpr ToolbarButtonDef kToolbar[] = {
    {"tbn_encrypt_selected", " &Encrypt ", 1, 0, "Encrypt selected files.", Command::Encrypt, false, true},
    {"tbn_decr", "&Decr.to file", 2, 1, "Decrypt Selected files (and create the decrypted file on the drive)",
     Command::Decrypt, false, true},
    {"tbn_decr_to_mem", "Decr.to &mem", 3, 2,
     "Decrypt Selected files (decryption in memory only). If file can be viewed it shall be opened in a new window.",
     Command::DecryptToMemory, false, true},
    {"wipe_file_btn", "&Wipe file", 14, 13, "Wipe the selected file.", Command::Wipe, false, true},
    {"compress_btn", "&Compess", 25, 15, "Compress the selected files", Command::Compress, true, false},
    {"decompress_btn", "Decom&press", 26, 14, "Decompress selected files.", Command::Decompress, false, false},
    {"tbn_show_options", "&Options", 4, 3, "Set the Options of the program", Command::Options, true, true},
    {"tbn_doc_it", "Doc&k", 6, 6, "Dock/Undock the viewed images in the main window.", Command::Dock, false, true},
    {"popbub_btn", "LiveHel&p", 7, 8,
     "Enable/Disable the live help. (small window shown when mouse goes over a component of the application)",
     Command::LiveHelp, false, true},
    {"help_btn", "He&lp", 9, 12, "Show the help file.", Command::HelpContents, true, true},
    {"tbn_about", "&About", 27, 11, "Show information about the application.", Command::About, false, true},
};

// Only the Separator flag matters; Exit merely fills the command field and is never run from here.
constexpr MenuItemDef kSeparator{"", "", kNoImage, Command::Exit, Separator};

// Key names in the captions are plain text and bind nothing. Ctrl+X works because of its row in
// kKeys.
constexpr MenuItemDef kFile[] = {
    {"Encrypt1", "Encrypt", 0, Command::Encrypt, 0},
    {"Decrypt1", "Decrypt", 1, Command::Decrypt, 0},
    {"Decrypttomemory1", "Decrypt to memory", 2, Command::DecryptToMemory, 0},
    kSeparator,
    {"Wipe1", "Wipe", 13, Command::Wipe, 0},
    kSeparator,
    {"Compress1", "Compress", 15, Command::Compress, 0},
    {"Decompress1", "Decompress", 14, Command::Decompress, 0},
    kSeparator,
    {"CopyFile1", "Copy Files   F3", kNoImage, Command::CopyFiles, 0},
    {"MoveFile1", "Move Files   F4", kNoImage, Command::MoveFiles, 0},
    kSeparator,
    {"CompatibilityDecryption1", "Compatibility Decryption", 38, Command::CompatibilityDecryption, DisabledAtStart},
    kSeparator,
    {"DirectoryInformation1", "Directory Information", 17, Command::DirectoryInformation, 0},
    {"Driveinformation1", "Drive information", 30, Command::DriveInformation, 0},
    {"MakeDirectory1", "Make a Directory", 18, Command::MakeDirectory, 0},
    {"RemoveDirectory2", "Remove Directory", kNoImage, Command::RemoveDirectory, 0},
    kSeparator,
    {"Exit1", "Exit      Ctrl+X", 10, Command::Exit, 0},
};

constexpr MenuItemDef kSfx[] = {
    {"Selfextractingfile1", "Create Self extracting file", 33, Command::CreateSfx, 0},
    {"CreateSFXandEmailit1", "Create SFX and Email it.", 40, Command::CreateSfxAndEmail, 0},
};

constexpr MenuItemDef kOptions[] = {
    {"Setoptions1", "Set options", 3, Command::Options, 0},
    {"Vanish1", "Iconify the application !", 36, Command::Iconify, 0},
};

// None of these has ChecksItself, so Qt's flip is undone when one is chosen and the marks are left
// to the sort commands.
constexpr MenuItemDef kSort[] = {
    {"sort_by_name", "File Name", kNoImage, Command::SortByName, Checkable},
    {"sort_by_type", "File Type", kNoImage, Command::SortByType, Checkable},
    {"sort_by_size", "File Size", kNoImage, Command::SortBySize, Checkable},
    {"SortAscending1", "Sort order [Ascending]", kNoImage, Command::SortAscending, Checkable | CheckedAtStart},
};

// Showtoolbar1 needs ChecksItself, because its command reads the new check to decide whether to
// show the toolbar. ViewLogs1 does without it, as its command goes by the panel itself.
constexpr MenuItemDef kView[] = {
    {"Showimagepreview1", "Show image preview", kNoImage, Command::ShowImagePreview, Checkable | ChecksItself},
    {"ShowSelectedFiles1", "Show Selected Files", kNoImage, Command::ShowSelectedFiles, Checkable | CheckedAtStart},
    {"ViewLogs1", "Show Logs", kNoImage, Command::ShowLogs, Checkable},
    {"Showtoolbar1", "Show toolbar", kNoImage, Command::ShowToolbar, Checkable | CheckedAtStart | ChecksItself},
    kSeparator,
    {"Icons1", "Icons", kNoImage, Command::ViewIcons, Checkable},
    {"Details1", "Details", kNoImage, Command::ViewDetails, Checkable},
    {"SmallIcons1", "Small Icons", kNoImage, Command::ViewSmallIcons, Checkable},
    {"List1", "List", kNoImage, Command::ViewList, Checkable},
};

constexpr MenuItemDef kQuickGoto[] = {
    {"MyDocuments1", "My Documents", kNoImage, Command::MyDocuments, 0},
    {"Desktop1", "Desktop", 41, Command::Desktop, 0},
};

// LiveHelp1 is not checkable, unlike the toolbar button for the same command, so the menu shows no
// mark for it.
constexpr MenuItemDef kHelp[] = {
    {"LiveHelp1", "Live Help", 8, Command::LiveHelp, 0},
    {"Help2", "Contents", 12, Command::HelpContents, 0},
    kSeparator,
    {"Contactus1", "Contact us", 39, Command::Contact, 0},
    kSeparator,
    {"About1", "About MVN         ", 11, Command::About, 0},
};

// The order here is the order on the menu bar. The frame hides and shows these menus by name when
// it switches to the floating icon and back.
constexpr MenuDef kMenus[] = {
    {"File1", "File", kFile},
    {"SFXfile1", "SFX file", kSfx},
    {"Options1", "Options", kOptions},
    {"Sortby1", "Sort by", kSort},
    {"View1", "View", kView},
    {"QuickGoto1", "QuickGoto", kQuickGoto},
    {"Help1", "Help", kHelp},
};

// The middle value says whether Ctrl must be held. F1 gives Help, while the help button and the
// Contents item give HelpContents, which is handled separately.
constexpr KeyDef kKeys[] = {
    {Qt::Key_F1, false, Command::Help},
    {Qt::Key_F9, false, Command::ShowTempDir},
    {Qt::Key_Escape, false, Command::Minimize},
    {Qt::Key_F10, false, Command::Splash},
    {Qt::Key_D, true, Command::Decrypt},
    {Qt::Key_E, true, Command::Encrypt},
    {Qt::Key_K, true, Command::Dock},
    {Qt::Key_L, true, Command::ShowLogs},
    {Qt::Key_M, true, Command::DecryptToMemory},
    {Qt::Key_O, true, Command::Options},
    {Qt::Key_X, true, Command::Exit},
};

}  // namespace

// The span refers to a constant table that lives as long as the program, so callers may keep it.
std::span<const ToolbarButtonDef> toolbar_buttons()
{
    return kToolbar;
}

// Finds the first button that runs the command and returns a pointer into the table, not to be
// freed. The result is null for a command without a button, such as Exit.
const ToolbarButtonDef *toolbar_button(Command command)
{
    const auto it = std::find_if(std::begin(kToolbar), std::end(kToolbar),
                                 [command](const ToolbarButtonDef &b) { return b.command == command; });
    return it == std::end(kToolbar) ? nullptr : &*it;
}

std::span<const MenuDef> main_menus()
{
    return kMenus;
}

std::span<const KeyDef> window_keys()
{
    return kKeys;
}

// The first row that fits wins. Ctrl+D gives Decrypt, D alone gives nothing, and F9 gives
// ShowTempDir.
std::optional<Command> command_for_key(int key, Qt::KeyboardModifiers modifiers)
{
    for (const KeyDef &k : kKeys) {
        if (k.key != key)
            continue;
        // Ctrl is checked only where the row asks for it, and other modifiers are not looked at:
        // Ctrl+Shift+E still encrypts, and Shift+F1 still gives Help. A row that fails here does
        // not end the search.
        if (k.ctrl && !(modifiers & Qt::ControlModifier))
            continue;
        return k.command;
    }
    return std::nullopt;
}

// Turns a view command into the number the browser's view change takes. The numbers do not follow
// the menu's order: List is 1 though it stands last there, and Small Icons is 3.
int view_style_of(Command command)
{
    switch (command) {
    case Command::ViewIcons:
        return 0;
    case Command::ViewList:
        return 1;
    case Command::ViewDetails:
        return 2;
    case Command::ViewSmallIcons:
        return 3;
    default:
        // Any command that is not a view gives -1; run_command() passes only the four above.
        return -1;
    }
}

}  // namespace app
