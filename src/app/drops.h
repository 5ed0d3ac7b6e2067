#pragma once

// Files dropped on the main window from a file manager, and the browser's
// own drags dropped on the toolbar buttons, apart from the windows: what is
// collected, what is asked, and what is done with each file. Questions go
// through the prompter.

#include "app/command_context.h"

#include "links/browser_link.h"

#include <QString>
#include <QStringList>

#include <memory>

class QMimeData;

namespace app {

// The format the browser's file list puts on its own drags; the toolbar
// buttons take nothing else.
inline constexpr const char *kBrowserDragFormat = links::kSelectedFilesDrag;

// True for a drag the buttons take: one of the browser's own, started in
// this program.
bool accepts_browser_drag(const QMimeData *data, bool from_this_program);

enum class DropButton { Encrypt, Decrypt, DecryptToMemory, Wipe };

// The question asked before a button's command runs on count selected
// files; empty when the button asks nothing.
QString drop_button_question(DropButton button, int count);

// What a dropped file gets.
enum class DropWork {
    OldFormatRefused,  // ".mvo": only the compatibility command decrypts it
    Decrypt,           // ".mvn", or no extension while such files count as containers
    Encrypt,           // everything else
};
DropWork drop_work(const QString &path, bool decrypt_no_extension);

// One drop: collect the names, ask once or per file, then work on each file.
// An encryption is waited for: the next file comes when its worker has
// ended, and the list stays locked until the last one.
class DropRun {
public:
    explicit DropRun(CommandContext &ctx);
    void run(const QStringList &names);

    // The files collected (in the order they were worked on).
    const QStringList &worked() const;

private:
    class Work;
    std::shared_ptr<Work> work_;
};

}  // namespace app
