/*
 * Builds the menu once, fills it for one thumbnail and carries out its commands. The commands take
 * no arguments: they read popup_target, so pop_the_menu or set_popup_target has to fill it first.
 * Rename, move and wipe copy the path and hold the panel by QPointer, because a panel can go while
 * a question is open or a worker runs. The wipe is the one command that ends later, in wipe_ended.
 */
#include "viewers/panels_form.h"

#include "engine/delete_dir_unit.h"
#include "engine/outcome.h"
#include "links/picture_link.h"
#include "platform/prompter.h"
#include "settings/options.h"
#include "settings/program_settings.h"
#include "settings/read_only_rule.h"
#include "settings/show_boxes.h"
#include "settings/wipe_run.h"
#include "dialogs/window_helpers.h"
#include "utilities/some_utility_functions.h"
#include "viewers/thumb_file_ops.h"
#include "viewers/thumbnail_messages.h"
#include "viewers/viewer_options.h"

#include <QAction>
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>

#include <memory>

// The thumbnails' popup menu: what it tells of a thumbnail, and its
// commands on the thumbnail's file (view, rename, move, wipe).

namespace {

// Only splits the string, so the file need not exist: "/pics/a.jpg" gives "a.jpg".
QString name_part(const QString &path)
{
    return QFileInfo(path).fileName();
}

}  // namespace

// Must run before pop_the_menu, which writes to the actions created here without checking them for
// null.
void Tpanels_frm::build_popup_menu()
{
    panelaki_pop_menu = new QMenu(this);
    panelaki_pop_menu->setObjectName(QStringLiteral("panelaki_pop_menu"));
    auto item = [this](const char *name, const QString &caption) {
        return settings::add_menu_item(panelaki_pop_menu, name, caption);
    };
    connect(item("Viewimage1", QStringLiteral("View image")), &QAction::triggered, this,
            [this] { Viewimage1Click(); });
    connect(item("Rename1", QStringLiteral("Rename")), &QAction::triggered, this, [this] { Rename1Click(); });
    connect(item("MoveFile1", QStringLiteral("Move File")), &QAction::triggered, this,
            [this] { MoveFile1Click(); });
    connect(item("DeleteFile1", QStringLiteral("Delete File")), &QAction::triggered, this,
            [this] { DeleteFile1Click(); });
    panelaki_pop_menu->addSeparator();
    // These five start without text; pop_the_menu writes them anew for each thumbnail. They are
    // disabled below because they only inform and have no command behind them.
    fn1 = item("fn1", QString());
    Enc1 = item("Enc1", QString());
    Factor1 = item("Factor1", QString());
    fsizemenu1 = item("fsizemenu1", QString());
    humbsize1 = item("humbsize1", QString());
    for (QAction *a : {fn1, Enc1, Factor1, fsizemenu1, humbsize1})
        a->setEnabled(false);
    // Kept out of sight in the menu. Its slot reads popup_target.id when it is triggered, not when
    // the menu is built.
    QAction *bash1 = item("bash1", QStringLiteral("bash"));
    bash1->setVisible(false);
    connect(bash1, &QAction::triggered, this, [this] { bash_a_panel(popup_target.id); });
}

void Tpanels_frm::pop_the_menu(const QString &Path, bool Encrypted, int Factor, int Quality,
                               const QString &FileSizeText, int ThumbSize, int Id)
{
    // For "/pics/a.jpg" with Id 3 this reads "a.jpg [Id:3]".
    fn1->setText(name_part(Path) + QStringLiteral(" [Id:") + QString::number(Id) + QLatin1Char(']'));
    Enc1->setText(Encrypted ? QStringLiteral("Encrpyted") : QStringLiteral("Not Encrpyted"));
    fsizemenu1->setText(QStringLiteral("File size: ") + FileSizeText);
    humbsize1->setText(QStringLiteral("Thumb size: ") + int_to_str_thousands(ThumbSize));
    // Factor 2 and quality 80 give "[Factor: 2]    [Qu:80%]".
    Factor1->setText(QStringLiteral("[Factor: ") + QString::number(Factor) + QStringLiteral("]    [Qu:") +
                     QString::number(Quality) + QStringLiteral("%]"));
    // The target is stored before the menu opens: popup() returns at once, and the chosen command
    // runs later with nothing but popup_target to go by.
    popup_target.path = Path;
    popup_target.encrypted = Encrypted;
    popup_target.id = Id;
    panelaki_pop_menu->popup(QCursor::pos());
}

// Chooses the target without opening the menu. An index with no panel leaves an empty path and
// encrypted false, while the id is stored as given.
void Tpanels_frm::set_popup_target(int index)
{
    const TPanelaki *p = panel(index);
    popup_target.path = p ? p->file_name() : QString();
    popup_target.encrypted = p && p->encrypted();
    popup_target.id = index;
}

void Tpanels_frm::Viewimage1Click()
{
    open_panel(popup_target.id, viewers::kDeletedTail);
}

void Tpanels_frm::Rename1Click()
{
    auto &prompter = prompter_;
    // A copy, so that the questions, the rename and the messages below all speak of the same file
    // even if popup_target changes meanwhile.
    const QString path = popup_target.path;
    // Checked before asking, so the user is not made to type a name for a file that has gone.
    if (!QFileInfo::exists(path)) {
        prompter.information(viewers::missing_file_text(path, viewers::kDeletedTail));
        return;
    }
    const QString name = host_.ask_new_name(name_part(path));
    if (name.isEmpty())
        return;
    // The thumbnail itself: others may go while the questions are open.
    const QPointer<TPanelaki> renamed = panel(popup_target.id);
    // Handed to rename_keeping_others by address; the Done and Failed branches use it as the new
    // path.
    QString target;
    switch (viewers::rename_keeping_others(path, name, &target)) {
    case viewers::RenameResult::Taken:
        prompter.warning(QStringLiteral("You can not rename the file to: [") + name + QStringLiteral("]") +
                         QStringLiteral("\r") +
                         QStringLiteral("as the new name you have chosen already exists in the directory."));
        return;
    case viewers::RenameResult::Done:
        // The panel is touched only if it still exists and still shows the old path; otherwise
        // just the file has been renamed.
        if (renamed && renamed->file_name() == path)
            renamed->rename(target, viewers::option_show_thumb_hint(settings_));
        // Without this a second command on the same target would look for the old name and report
        // the file missing.
        popup_target.path = target;
        host_.refresh_file_list();
        return;
    case viewers::RenameResult::Failed:
        prompter.error(QStringLiteral("Could not rename the file:\r") + path +
                       QStringLiteral("\rto the new name:") + QStringLiteral("\r") + target +
                       QStringLiteral("\r") + QStringLiteral("\r") +
                       QStringLiteral("Make sure the file is not in use."));
        return;
    case viewers::RenameResult::BadName:
        prompter.error(QStringLiteral("Error.\rCould not rename the file."));
        return;
    }
}

void Tpanels_frm::MoveFile1Click()
{
    auto &prompter = prompter_;
    const QString path = popup_target.path;
    // Taken before the destination is asked for, while the id still belongs to this thumbnail; the
    // pointer turns null if the panel is destroyed meanwhile.
    const QPointer<TPanelaki> moved = panel(popup_target.id);
    QString folder = host_.ask_destination(path);
    if (folder.isEmpty())
        return;
    // "/dest" becomes "/dest/", and "/dest/" stays as it is, so the file name can simply be
    // appended.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // 0 means moved, -1 that the copy failed, -10 that the copy was made but the original stayed.
    // Any other value gets only the general message below, while -1 and -10 get their own message
    // first.
    const int result = host_.move_file(path, folder + name_part(path));
    if (result == -10)
        prompter.warning(QStringLiteral("After copying the file: [") + path + QStringLiteral("]") +
                         QStringLiteral("\rThe original file could not be wiped off the media.") +
                         QStringLiteral("\r") + QStringLiteral("\r") +
                         QStringLiteral("Note: You can not move a file that is write protected."));
    else if (result == -1)
        prompter.error(QStringLiteral("Could Not complete move of file: \r") + path +
                       QStringLiteral("\rThe initial copying to the new destination failed."));
    if (result == 0) {
        // It may have gone already when its folder changed.
        if (moved)
            bash_a_panel(index_of(moved));
        else
            host_.refresh_file_list();
    } else {
        prompter.information(QStringLiteral("Did not move the file."));
        host_.refresh_file_list();
    }
}

void Tpanels_frm::DeleteFile1Click()
{
    auto &prompter = prompter_;
    const QString path = popup_target.path;
    const QPointer<TPanelaki> wiped = panel(popup_target.id);
    if (!prompter.confirm(QStringLiteral("Are you sure you want to wipe selected file.\rFile Name : ") + path +
                          QStringLiteral("\r") + QStringLiteral("\r") +
                          QStringLiteral("This action completely erases the files from the disk.")))
        return;
    // Asked after the confirmation and before any work is handed over; a false answer ends the
    // command with the file untouched.
    if (!settings::read_only_rule(prompter, path, settings_.get(&settings::Options::read_only_ask))) {
        prompter.information(QStringLiteral("Could not erase the file. It may be in use."));
        return;
    }
    engine::WipeRun run = settings::interactive_wipe(settings_, host_.status_memo());
    run.ops = wipe_ops_;
    // The wipe runs on a worker; its end comes back here while the window
    // lives.
    auto wipe = std::make_shared<engine::FileWipe>();
    // The first function fills the shared result and the second reads it. Both hold the
    // shared_ptr, and path and run are copied, because this method returns without waiting for the
    // wipe.
    host_.run_on_worker([wipe, path, run] { *wipe = wipe_file(path, run); },
                        [wipe, path, wiped, self = QPointer<Tpanels_frm>(this)] {
                            // The QPointer is null once the window is destroyed; the result is
                            // then dropped without touching the window.
                            if (self)
                                self->wipe_ended(*wipe, path, wiped);
                        });
}

void Tpanels_frm::wipe_ended(const engine::FileWipe &wipe, const QString &path, const QPointer<TPanelaki> &wiped)
{
    // The messages gathered during the wipe are shown here rather than on the worker.
    settings::show_boxes(prompter_, wipe.outcome.boxes);
    // The thumbnail goes with its file (bash_a_panel refreshes the browser's
    // list); a file the wipe left keeps it. It may have gone already when its
    // folder changed.
    if (wiped && !QFileInfo::exists(path))
        bash_a_panel(index_of(wiped));
    else
        host_.refresh_file_list();
    // Separate from the test above: a wipe can report a failure although the file is gone, and
    // then the thumbnail goes and the message still appears.
    if (!wipe.outcome.ok())
        prompter_.information(QStringLiteral("Could not erase the file."));
}
