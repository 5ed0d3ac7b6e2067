#pragma once

// The main window's toolbar, menus and keys as data: the window builds its
// controls from these tables and connects each to the command it names.

#include <Qt>

#include <optional>
#include <span>

namespace app {

enum class Command {
    Encrypt,
    Decrypt,
    DecryptToMemory,
    Wipe,
    Compress,
    Decompress,
    Options,
    Dock,
    LiveHelp,
    Help,          // F1: the page of the control in focus
    HelpContents,  // the first page of the help
    About,
    CopyFiles,
    MoveFiles,
    CompatibilityDecryption,
    DirectoryInformation,
    DriveInformation,
    MakeDirectory,
    RemoveDirectory,
    Exit,
    CreateSfx,
    CreateSfxAndEmail,
    Iconify,
    SortByName,
    SortByType,
    SortBySize,
    SortAscending,
    ShowImagePreview,
    ShowSelectedFiles,
    ShowLogs,
    ShowToolbar,
    ViewIcons,
    ViewDetails,
    ViewSmallIcons,
    ViewList,
    MyDocuments,
    Desktop,
    Contact,
    ShowTempDir,
    Minimize,
    Splash,
};

inline constexpr int kNoImage = -1;

struct ToolbarButtonDef {
    const char *name;
    const char *caption;
    int tag;    // live-help entry
    int image;  // picture number
    const char *hint;
    Command command;
    bool separator_before;
    bool enabled_at_start;
};

// The toolbar's buttons in their order.
std::span<const ToolbarButtonDef> toolbar_buttons();
const ToolbarButtonDef *toolbar_button(Command command);

enum MenuItemFlag : unsigned {
    Separator = 1u << 0,
    Checkable = 1u << 1,
    CheckedAtStart = 1u << 2,
    DisabledAtStart = 1u << 3,
    // The item flips its own check before its command runs.
    ChecksItself = 1u << 4,
};

struct MenuItemDef {
    const char *name;
    const char *caption;
    int image;
    Command command;
    unsigned flags;
};

struct MenuDef {
    const char *name;
    const char *caption;
    std::span<const MenuItemDef> items;
};

// The main menu bar, left to right.
std::span<const MenuDef> main_menus();

struct KeyDef {
    Qt::Key key;
    bool ctrl;  // held Ctrl needed; the other keys act whatever is held
    Command command;
};

// The keys the main window sees before its controls.
std::span<const KeyDef> window_keys();
// The command of a key press, or nothing when the window leaves the key to
// the control that has the focus.
std::optional<Command> command_for_key(int key, Qt::KeyboardModifiers modifiers);

// Where the view menu's items send the browser (0 icons, 1 list, 2 details,
// 3 small icons).
int view_style_of(Command command);

}  // namespace app
