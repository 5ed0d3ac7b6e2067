#pragma once

// Files dropped on the main window from a file manager, and the browser's
// own drags dropped on the toolbar buttons, apart from the windows: what is
// collected, what is asked, and what is done with each file. Questions go
// through the prompter.

#include <QString>
#include <QStringList>

#include <optional>

class QMimeData;

namespace app {

// The format the browser's file list puts on its own drags; the toolbar
// buttons take nothing else.
inline constexpr char kBrowserDragFormat[] = "application/x-morvane-selected-files";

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

// What one drop needs from the main window.
class DropHost {
public:
    virtual ~DropHost() = default;
    // The selected-files list.
    virtual bool list_locked() const = 0;
    virtual void set_list_locked(bool on) = 0;
    // Deselects everything in the browser, which empties the list.
    virtual void deselect_all() = 0;
    virtual bool put_file(const QString &path) = 0;
    // Empties the list, then puts every file below folder (ending "/") in it.
    virtual void put_folder_tree(const QString &folder) = 0;
    virtual int selected_count() const = 0;
    virtual QString peek_selected(int index) const = 0;
    virtual QString take_selected() = 0;
    virtual bool option_decrypt_no_extension() const = 0;
    // The password dialog: the password (maybe empty) or nullopt for a cancel.
    // force_retype asks for the password twice whatever the settings say.
    virtual std::optional<QString> ask_password(int mode, const QString &text, bool force_retype) = 0;
    virtual void set_browser_enabled(bool on) = 0;
    // Decrypts a container beside itself on the calling thread.
    virtual void decrypt_dropped(const QString &path, const QString &password) = 0;
    // Encrypts one file with one worker and waits for it; negative when the
    // worker could not be started.
    virtual int encrypt_dropped(const QString &path, const QString &password) = 0;
};

// One drop: collect the names, ask once or per file, then work on each file.
class DropRun {
public:
    explicit DropRun(DropHost &host) : host_(host) {}
    void run(const QStringList &names);

    // The files collected (in the order they were worked on).
    const QStringList &worked() const { return worked_; }

private:
    bool collect(const QStringList &names);
    void work_on(const QString &path);
    std::optional<QString> password_for(const QString &path, int mode);

    DropHost &host_;
    bool same_password_ = false;
    std::optional<QString> password_;
    QStringList worked_;
};

}  // namespace app
