#pragma once

// The main window's thumbnail commands: the pictures of the selection as
// thumbnails, and the folder run that thumbnails every picture of the
// browser's folder after a change of folder. The run goes through a queue,
// stops on the stop flag, is skipped while the thumbnail maker works
// (ThumbnailRuns::paused) and drops the files of a folder the user has left.

#include "app/command_context.h"
#include "links/picture_link.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace app {

// What lives between runs: the queue of the folder run, the folder it
// began in, the stop flag and the start's flag (the program's) and whether
// the thumbnail maker has paused the runs.
struct ThumbnailRuns {
    ThumbnailRuns(bool &stop, const bool &started) : stop_thumbs(stop), startup_done(started) {}
    bool &stop_thumbs;
    // No folder run before the windows of the start exist.
    const bool &startup_done;
    // The thumbnail maker works: no folder run goes on meanwhile.
    bool paused = false;
    QStringList queue;
    QString thumbs_dir;
    // Told when a folder run went through its whole folder, with the number
    // of thumbnails then shown.
    std::function<void(int thumbnails)> folder_run_done;
};

// The percent of a folder run after done of total files (halves to even).
int folder_run_percent(int done, int total);

class ThumbnailCommands {
public:
    // dir: the main window's current folder; clear_many: several selected
    // pictures clear the old thumbnails first.
    ThumbnailCommands(CommandContext &ctx, ThumbnailRuns &runs, links::PictureLink &pictures,
                      const QString &dir, bool clear_many)
        : ctx_(ctx), runs_(runs), pictures_(pictures), dir_(dir), clear_many_(clear_many)
    {
    }

    // The browser's "Thumbnail selected images": a folder run stops first.
    void put_in_panels_images();
    // The pictures of the selection become thumbnails; other files become
    // log rows.
    void show_selected_images();

    // A picture of the browser in the viewer, above the other windows. With
    // thumbnail (Enter in the list) it is also added to the thumbnails,
    // unless the folder's pictures are thumbnailed anyway.
    void view_browser_picture(const QString &path, bool thumbnail);
    // The preview's picture in the viewer; the thumbnails window then stops
    // staying above it.
    void view_preview_picture(const QString &path);

    // The folder run for dir (ending with "/").
    void thumb_the_dir(const QString &dir);
    // Queues the pictures of mask's folder (folder + "*.*"); false when the
    // folder does not exist.
    bool small_file_look(const QString &mask);
    // Thumbnails the queue.
    void load_dir_images();
    // One file of the run: its thumbnail's index, -1 when none could be
    // made, 0 when it was passed over.
    int make_one_thumb_in_panels(const QString &file, const QString &ext);

private:
    CommandContext &ctx_;
    ThumbnailRuns &runs_;
    links::PictureLink &pictures_;
    QString dir_;
    bool clear_many_;
};

}  // namespace app
