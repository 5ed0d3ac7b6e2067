/*
 * Wipes single files, or the files in a folder tree whose names match a mask, and gathers the
 * message boxes for the caller instead of showing them. wipe_file runs the wipe core with an
 * observer that turns its events into boxes and memo lines. wipe_dir_files calls it for matching
 * regular files and itself for matching subfolders, while wipe_or_remove adds a plain removal when
 * the wipe fails.
 */
#include "engine/delete_dir_unit.h"

#include "engine/wipe_core.h"
#include "utilities/path_parts.h"
#include "utilities/some_utility_functions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Keeps references to the box list and the run, so both must outlive it; wipe_file holds it on the
// stack beside the result it fills.
class InteractiveWipe : public engine::WipeObserver {
public:
    InteractiveWipe(const QString &path, engine::Boxes &boxes, const engine::WipeRun &run)
        : path_(path), boxes_(boxes), run_(run)
    {
    }

    void started() override { memo(QStringLiteral("Wiping file:") + path_ + QLatin1Char('#')); }
    void missing() override
    {
        box(platform::BoxKind::Information, QStringLiteral("Could not wipe the file.\rFile: ") + path_
                                                + QStringLiteral(" does not exist in the directory."));
    }
    void has_other_links() override
    {
        memo(QStringLiteral("The file: ") + path_
                                  + QStringLiteral(" has other hard links; it was not wiped.#"));
    }
    void pass_started(int pass, int passes) override
    {
        memo(QStringLiteral("Wipe pass:") + QString::number(pass)
                                  + QStringLiteral(" of ") + QString::number(passes) + QLatin1Char('#'));
    }
    void record_not_written(bool) override
    {
        box(platform::BoxKind::Error, QStringLiteral("Could not erase the file. A byte write was not possible."));
    }
    void progress() override
    {
        if (run_.progress)
            run_.progress();
    }
    void close_failed() override
    {
        box(platform::BoxKind::Error, QStringLiteral("Could not erase the file. The file close was not possible."));
    }
    void rename_failed(const QString &path, const QString &new_name) override
    {
        box(platform::BoxKind::Plain,
            QStringLiteral("Error could not rename file:") + path + QStringLiteral(" TO: ") + new_name);
    }
    void delete_failed(const QString &name) override
    {
        box(platform::BoxKind::Error, QStringLiteral("Could not delete the temporary file: ") + name);
        memo(QStringLiteral("#ERROR. Could not delete file :") + name);
    }
    void finished() override
    {
        memo(QStringLiteral("Finished wipe of file:") + path_ + QLatin1Char('#'));
    }

private:
    void box(platform::BoxKind kind, const QString &text) { boxes_.append({kind, text}); }
    void memo(const QString &text)
    {
        if (run_.memo)
            run_.memo(text);
    }

    QString path_;
    engine::Boxes &boxes_;
    const engine::WipeRun &run_;
};

bool mask_matches_name(const QString &mask, const QString &name)
{
    // With the mask "x*.*" and the name "x1", this test fails for want of a dot; dropping the last
    // two characters leaves "x*", which matches.
    if (utilities::mask_matches(mask, name))
        return true;
    // "x*.*" also matches names without a dot, as the system's search does.
    return mask.endsWith(QLatin1String(".*")) && utilities::mask_matches(mask.chopped(2), name);
}

}  // namespace

engine::FileWipe wipe_file(const QString &path, const engine::WipeRun &run)
{
    engine::FileWipe wipe;
    InteractiveWipe observer(path, wipe.outcome.boxes, run);
    try {
        wipe.code = engine::wipe_file_with(path, run.passes, engine::WipeMode::Interactive, observer, run.ops);
    } catch (const std::exception &e) {
        // An exception becomes a code and a text without a box, so a folder sweep can go on to its
        // next file. Boxes gathered before the throw are kept.
        wipe.code = engine::wipe_not_reopened;
        wipe.reopen_error = QString::fromStdString(e.what());
    }
    if (wipe.code != 0)
        wipe.outcome.code = engine::Outcome::Code::Failed;
    return wipe;
}

// The code is Failed only when the folder itself cannot be used; trouble with single files or
// subfolders reaches the caller through the boxes.
engine::Outcome wipe_dir_files(const QString &mask_path, const engine::WipeRun &run)
{
    engine::Outcome swept;
    const QString folder = utilities::folder_part(mask_path);
    const QString mask = utilities::file_name_part(mask_path);
    struct stat st {};
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &st) != 0
        || !S_ISDIR(st.st_mode)) {
        swept.code = engine::Outcome::Code::Failed;
        return swept;
    }

    // The names are listed in full before the first wipe, so renames and deletions do not disturb
    // the loop. An entry gone by its turn fails lstat and is skipped.
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
    for (const QString &name : names) {
        // The mask applies to subfolders too: with "*.txt" a folder "old" is not entered, but
        // "old.txt" is.
        if (name.startsWith(QLatin1Char('.')) || !mask_matches_name(mask, name))
            continue;
        const QString full = folder + name;
        // lstat does not follow links, so a symbolic link is neither a regular file nor a folder
        // here and is passed over.
        if (::lstat(QFile::encodeName(full).constData(), &st) != 0)
            continue;
        if (S_ISREG(st.st_mode)) {
            if (run.memo)
                run.memo(full);
            // One file that cannot be wiped does not keep the others.
            const engine::FileWipe wipe = wipe_file(full, run);
            swept.boxes.append(wipe.outcome.boxes);
            if (wipe.code == engine::wipe_not_reopened && run.memo)
                run.memo(wipe.reopen_error);
            engine::remove_leftover(full);
        } else if (S_ISDIR(st.st_mode)) {
            swept.boxes.append(wipe_dir_files(full + QLatin1Char('/') + mask, run).boxes);
        }
    }
    return swept;
}

engine::Boxes wipe_or_remove(const QString &path, const engine::WipeRun &run)
{
    if (path.isEmpty() || !QFile::exists(path))
        return {};
    const engine::FileWipe wipe = wipe_file(path, run);
    // This fallback unlinks the file without overwriting its contents; the boxes of the failed
    // wipe are still returned.
    if (!wipe.outcome.ok())
        QFile::remove(path);
    return wipe.outcome.boxes;
}
