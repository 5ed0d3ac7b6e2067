/*
 * Turns picture files into thumbnails along two paths that end in the same call on the picture
 * link. The selection path empties the selected list, logs what is not an image and counts
 * arriving pictures in a progress window. The folder path clears the old state, scans the folder
 * into the shared queue, then hands the queue over and reports a percentage. Both pass callbacks
 * that answer whether to go on, and the folder path watches the shared stop flag before, during
 * and after its scan.
 */
#include "app/thumbnail_commands.h"

#include "app/command_worker.h"
#include "utilities/some_utility_functions.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <memory>

namespace app {

namespace {

QString folder_of(const QString &path)
{
    // Keeps the slash, so "/pics/a.png" gives "/pics/" and a file name can be added directly; a
    // path without a slash gives an empty folder.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString lower_ext(const QString &path)
{
    return utilities::ascii_lower(utilities::extract_file_ext(path));
}

}  // namespace

int folder_run_percent(int done, int total)
{
    if (total <= 0)
        return 0;
    // One of 8 files is 12.5 and becomes 12, while 3 of 8 is 37.5 and becomes 38.
    return int(std::nearbyint(100.0 / total * done));
}

void ThumbnailCommands::put_in_panels_images()
{
    if (ctx_.options.auto_load_images) {
        // The flag stays set after this, until thumb_the_dir clears it for the next folder run.
        runs_.stop_thumbs = true;
        runs_.queue.clear();
        pictures_.stop_thumbnail_files();
    }
    show_selected_images();
}

void ThumbnailCommands::show_selected_images()
{
    const int n = ctx_.selection.count();
    if (n == 0) {
        ctx_.prompter.information(QStringLiteral("You have not selected any files to display."));
        ctx_.browser.deselect_all();
        return;
    }
    pictures_.show_thumbnails(true);
    if (n >= 2 && clear_many_)
        pictures_.clear_thumbnails();
    ctx_.status.start_log(QStringLiteral("Log created while trying to Display Images."));
    ctx_.progress.open(QStringLiteral("Making thumbnails of <") + QString::number(n) + QStringLiteral("> files."),
                       QString(), true, n);
    // The list is read at once; the pictures are made on the window's
    // workers and counted as they arrive.
    QStringList images;
    {
        // The lock lasts only for this block and is released before the pictures are requested.
        // The loop ends because each take() removes the front path.
        SelectionLock lock(ctx_.selection);
        int count = 0;
        while (ctx_.selection.count() > 0) {
            const QString path = ctx_.selection.take();
            ++count;
            const QString name = QFileInfo(path).fileName();
            ctx_.progress.add_line(progress_line_text(count, name));
            if (is_image_file(lower_ext(path))) {
                images << path;
            } else {
                // These files never reach the picture callback, so they are counted here to let
                // the progress reach n.
                ctx_.progress.step();
                ctx_.status.log_row(name + QStringLiteral(" is not viewable image. Cannot display it."),
                                    QStringLiteral("File Type"));
            }
        }
    }
    // The callbacks capture these references instead of this, so they do not need the command
    // object to exist when they run. The referenced objects must outlive the run.
    links::PictureLink &pictures = pictures_;
    ProgressOutput &progress = ctx_.progress;
    StatusOutput &status = ctx_.status;
    CommandWindow &window = ctx_.window;
    // A stop request left from an earlier run would end this one at its first picture.
    window.set_stop_requested(false);
    pictures_.thumbnail_files(
        images,
        [&progress, &window](const QString &, int) {
            progress.step();
            // The progress window's Stop.
            return !window.stop_requested();
        },
        [&pictures, &progress, &status, n](bool) {
            progress.close();
            status.show_log_if_any();
            if (n < 2 && pictures.thumbnail_count() > 0)
                pictures.scroll_thumbnails_to_end();
        });
}

void ThumbnailCommands::view_browser_picture(const QString &path, bool thumbnail)
{
    pictures_.view_picture(path);
    if (thumbnail && !ctx_.options.auto_load_images) {
        pictures_.thumbnail_files(QStringList{path}, nullptr, nullptr);
        pictures_.show_thumbnails(true);
    }
    pictures_.keep_viewer_on_top();
}

void ThumbnailCommands::view_preview_picture(const QString &path)
{
    if (pictures_.view_picture(path))
        pictures_.set_thumbnails_on_top(false);
}

void ThumbnailCommands::thumb_the_dir(const QString &dir)
{
    if (!runs_.startup_done)
        return;
    pictures_.set_thumbnail_timer(false);
    pictures_.set_thumbnail_status(0, QStringLiteral("Loading thumbs."));
    runs_.queue.clear();
    // Must come before the scan, which breaks off at its first entry while the flag is set.
    runs_.stop_thumbs = false;
    pictures_.clear_thumbnails();
    pictures_.set_thumbnail_timer(false);
    small_file_look(dir + QStringLiteral("*.*"));
    // A stop raised during the scan ends here, with the timer off and the loading text still
    // shown.
    if (runs_.stop_thumbs)
        return;
    load_dir_images();
}

bool ThumbnailCommands::small_file_look(const QString &mask)
{
    const QString folder = folder_of(mask);
    QDir d(folder);
    if (folder.isEmpty() || !d.exists())
        return false;
    runs_.queue.clear();
    const QString pattern = QFileInfo(mask).fileName();
    const QFileInfoList entries = d.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        if (runs_.stop_thumbs)
            break;
        const QString name = entry.fileName();
        // The listing asks for hidden files too, but names that begin with a dot are dropped here,
        // and so are symbolic links.
        if (name.startsWith(QLatin1Char('.')) || entry.isDir() || entry.isSymLink())
            continue;
        if (!utilities::mask_matches(pattern, name))
            continue;
        if (is_image_file(lower_ext(name)) && !runs_.stop_thumbs)
            runs_.queue << folder + name;
    }
    // A stopped scan leaves no half-filled queue. The result is still true, because it tells only
    // that the folder exists.
    if (runs_.stop_thumbs)
        runs_.queue.clear();
    return true;
}

void ThumbnailCommands::load_dir_images()
{
    if (runs_.paused)
        return;
    pictures_.clear_thumbnails();
    pictures_.set_thumbnail_timer(false);
    links::PictureLink &pictures = pictures_;
    ThumbnailRuns &runs = runs_;
    // The run's end: a run that was stopped leaves the timer off and its
    // text shown.
    auto ended = [&pictures, &runs](bool stopped) {
        if (stopped || runs.stop_thumbs)
            return;
        runs.queue.clear();
        pictures.set_thumbnail_status(0, QStringLiteral("-"));
        pictures.set_thumbnail_timer(true);
        if (runs.folder_run_done)
            runs.folder_run_done(pictures.thumbnail_count());
    };
    // A folder without pictures counts as a completed run: the status is reset, the timer restarts
    // and folder_run_done is told.
    if (runs_.queue.isEmpty()) {
        ended(false);
        return;
    }
    ctx_.window.set_stop_requested(false);
    pictures_.show_thumbnails(false);
    const int total = int(runs_.queue.size());
    // make_one_thumb_in_panels compares against this folder to pass over files from another one.
    runs_.thumbs_dir = dir_;
    // Files that vanished since the scan are passed over.
    QStringList files;
    for (const QString &path : std::as_const(runs_.queue))
        if (QFileInfo::exists(path))
            files << path;
    // Shared because the callback may run after this function has returned, and copies of it must
    // go on with the same count.
    auto done = std::make_shared<int>(0);
    pictures_.thumbnail_files(
        files,
        [&pictures, &runs, done, total](const QString &path, int) {
            // A stop message (the flag and an empty queue) ends the run.
            if (runs.stop_thumbs)
                return false;
            // The queue shrinks as pictures arrive, so it holds the files still to come.
            runs.queue.removeOne(path);
            ++*done;
            pictures.set_thumbnail_status(1, QString::number(folder_run_percent(*done, total)));
            return !runs.stop_thumbs;
        },
        ended);
    // A stopped run keeps the thumbnails it made.
}

int ThumbnailCommands::make_one_thumb_in_panels(const QString &file, const QString &ext)
{
    // folder_of keeps the final slash, so the folder matches only when thumbs_dir ends with one as
    // well.
    if (file.isEmpty() || ext.isEmpty() || runs_.paused || folder_of(file) != runs_.thumbs_dir)
        return 0;
    if (!is_image_file(ext))
        return 0;
    int result = -1;
    // With the stop flag set the result stays -1, yet the thumbnails are still arranged.
    if (!runs_.stop_thumbs)
        result = pictures_.thumbnail_file(file, ext);
    pictures_.arrange_thumbnails();
    return result;
}

}  // namespace app
