#pragma once

// Help, about, the splash and the comments link of the main window and the
// floating icon.

#include <QString>

namespace platform {
class Prompter;
}

class QWidget;
namespace looks {
class CursorSource;
}

namespace app {

// F1: the help page of the window or control in focus.
void start_help(platform::Prompter &prompter);
// Contents, the Help button and the floating icon's Help: the first page.
void help_contents(platform::Prompter &prompter);
void open_help_page(platform::Prompter &prompter, const QString &page);
// The about window over parent, with the cursors of cursors.
void tbn_aboutClick(platform::Prompter &prompter, QWidget *parent, const looks::CursorSource *cursors);
// The splash as a modal window of parent.
void showsplash(QWidget *parent);
// Where the comments mail goes, and its mail link.
inline constexpr const char *kCommentsAddress = "kelnorsoft@example.com";
QString comments_link();
void Contactus1Click(platform::Prompter &prompter);
// The folder of a desktop standard place (made when missing), "/" when
// there is none.
QString special_folder(int location);

}  // namespace app
