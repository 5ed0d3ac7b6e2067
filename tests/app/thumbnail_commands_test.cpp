// The thumbnail commands on a fake context and a recording thumbnails window.

#include "fake_context.h"

#include "app/thumbnail_commands.h"
#include "links/program_flags.h"
#include "platform/prompter.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A thumbnails window that records what it is asked.
class RecordingPictures : public links::PictureLink {
public:
    bool available() const override { return true; }
    void show_thumbnails(bool on_top) override { calls << (on_top ? "show on top" : "show"); }
    int thumbnail_count() const override { return int(files.size()); }
    // Only files is emptied. exts keeps its older entries, so the two lists match by index only
    // until thumbnails are cleared.
    void clear_thumbnails() override
    {
        calls << "clear";
        files.clear();
    }
    void arrange_thumbnails() override {}
    // The hook is called after the file is recorded and before the index is returned, which lets a
    // test step into the middle of a run. The index is the new size less one, so the first
    // thumbnail is 0.
    int thumbnail_file(const QString &path, const QString &ext) override
    {
        files << path;
        exts << ext;
        if (after_thumbnail)
            after_thumbnail();
        return int(files.size()) - 1;
    }
    void set_thumbnail_timer(bool on) override { timer = on; }
    void set_thumbnail_status(int panel, const QString &text) override { status[panel] << text; }
    void scroll_thumbnails_to_end() override { calls << "scroll to end"; }

    QStringList files, exts, calls;
    // One list per panel, with texts added in order, so a test sees the whole course of a run and
    // not just its last text.
    QStringList status[3];
    // Starts as true, so a false at the end shows that the run itself turned the timer off.
    bool timer = true;
    std::function<void()> after_thumbnail;
};

// The order of the members matters: the prompter is built before the fake context that takes it,
// and stop_thumbs before the runs object that takes it. Tests raise or read the stop flag directly
// through stop_thumbs.
struct ThumbnailCommandsTest : ::testing::Test {
    platform::ScriptedPrompter prompter;
    app_test::FakeContext fake{prompter};
    bool stop_thumbs = false;
    app::ThumbnailRuns runs{stop_thumbs};
    RecordingPictures pictures;
    test_support::ScratchDir dir;

    QList<int> runs_done;  // what each folder run that went through said

    // The start flag and the pause flag are globals that outlive a test. They are set here to a
    // started, unpaused program, and the destructor sets both to false so that no test passes its
    // state on.
    ThumbnailCommandsTest()
    {
        links::startup_done = true;
        links::thumbs_paused = false;
        runs.folder_run_done = [this](int thumbnails) { runs_done << thumbnails; };
    }
    ~ThumbnailCommandsTest() override
    {
        links::startup_done = false;
        links::thumbs_paused = false;
    }

    // Makes a new context and a new commands object for each call, so whatever must last between
    // two calls lives in runs, pictures or fake. An empty folder name means the scratch folder.
    void run(const std::function<void(app::ThumbnailCommands &)> &f, bool clear_many = true,
             const QString &folder = QString())
    {
        app::CommandContext ctx = fake.context();
        app::ThumbnailCommands c(ctx, runs, pictures, folder.isEmpty() ? dir.path() : folder, clear_many);
        f(c);
    }
};

}  // namespace

// A half goes to the even neighbour: 37.5 goes up to 38, but 12.5 goes down to 12, where common
// rounding would give 13. A total of 0 gives 0 instead of dividing by it.
TEST(FolderRunPercent, RoundsHalvesToEven)
{
    EXPECT_EQ(app::folder_run_percent(1, 3), 33);
    EXPECT_EQ(app::folder_run_percent(3, 8), 38);  // 37.5
    EXPECT_EQ(app::folder_run_percent(1, 8), 12);  // 12.5
    EXPECT_EQ(app::folder_run_percent(8, 8), 100);
    EXPECT_EQ(app::folder_run_percent(1, 0), 0);
}

TEST_F(ThumbnailCommandsTest, SelectionWithoutFilesSaysSo)
{
    run([](app::ThumbnailCommands &c) { c.show_selected_images(); });
    EXPECT_EQ(prompter.box_texts(), QStringList{QStringLiteral("You have not selected any files to display.")});
    // The browser is told to deselect even though nothing was selected.
    EXPECT_EQ(fake.browser->calls, QStringList{QStringLiteral("deselect")});
    EXPECT_TRUE(pictures.files.isEmpty());
}

TEST_F(ThumbnailCommandsTest, SelectedPicturesBecomeThumbnailsAndOthersLogRows)
{
    // The text file stands between two pictures to show that it does not end the run. B.GIF keeps
    // its case in the path, while its extension is handed on in lower case.
    fake.selection = {dir.path() + "a.jpg", dir.path() + "notes.txt", dir.path() + "B.GIF"};
    run([](app::ThumbnailCommands &c) { c.show_selected_images(); });
    EXPECT_EQ(pictures.calls.mid(0, 2), (QStringList{"show on top", "clear"}));  // several: cleared first
    EXPECT_EQ(pictures.files, (QStringList{dir.path() + "a.jpg", dir.path() + "B.GIF"}));
    EXPECT_EQ(pictures.exts, (QStringList{".jpg", ".gif"}));
    ASSERT_EQ(fake.rows.size(), 1);
    EXPECT_EQ(fake.rows[0].first, QStringLiteral("notes.txt is not viewable image. Cannot display it."));
    EXPECT_EQ(fake.rows[0].second, QStringLiteral("File Type"));
    EXPECT_EQ(fake.logs_shown, 1);
    EXPECT_EQ(fake.log_headings, QStringList{QStringLiteral("Log created while trying to Display Images.")});
    // The lock is taken once for the whole run and released at the end, not once per file.
    EXPECT_EQ(fake.lock_changes, (QList<bool>{true, false}));
    // Each file is listed as it is read; a picture counts when its thumbnail arrives.
    EXPECT_EQ(fake.progress, (QStringList{"open Making thumbnails of <3> files.", "[1] File: <a.jpg>",
                                          "[2] File: <notes.txt>", "step", "[3] File: <B.GIF>", "step", "step",
                                          "close"}));
    // The selection is used up by the run, so it has to be filled again before each of the calls
    // below.
    EXPECT_TRUE(fake.selection.isEmpty());

    // One picture is added to the others, and the window scrolls to it.
    pictures.calls.clear();
    fake.selection = {dir.path() + "c.jpg"};
    run([](app::ThumbnailCommands &c) { c.show_selected_images(); });
    EXPECT_FALSE(pictures.calls.contains("clear"));
    EXPECT_EQ(pictures.calls.last(), QStringLiteral("scroll to end"));
    // Several without the option keep the old ones.
    pictures.calls.clear();
    fake.selection = {dir.path() + "d.jpg", dir.path() + "e.jpg"};
    run([](app::ThumbnailCommands &c) { c.show_selected_images(); }, false);
    EXPECT_FALSE(pictures.calls.contains("clear"));
    // Two files from the first call, one from the second and two from the third: nothing was
    // cleared since the first.
    EXPECT_EQ(pictures.files.size(), 5);
}

TEST_F(ThumbnailCommandsTest, ThumbnailSelectedStopsAFolderRunFirst)
{
    // A waiting queue plays a folder run that is still under way. Its x.jpg must leave the queue
    // without becoming a thumbnail.
    runs.queue = {dir.path() + "x.jpg"};
    fake.options.auto_load_images = true;
    fake.selection = {dir.path() + "a.jpg"};
    run([](app::ThumbnailCommands &c) { c.put_in_panels_images(); });
    EXPECT_TRUE(stop_thumbs);
    EXPECT_TRUE(runs.queue.isEmpty());
    EXPECT_EQ(pictures.files, QStringList{dir.path() + "a.jpg"});
}

TEST_F(ThumbnailCommandsTest, FolderRunThumbnailsThePicturesOfTheFolder)
{
    for (const char *name : {"a.jpg", "b.bmp", "c.ico", "notes.txt", ".hidden.jpg"})
        dir.write(QString::fromLatin1(name), "x");
    // A folder with a picture's name must not be taken for a picture.
    QDir(dir.path()).mkdir(QStringLiteral("sub.jpg"));
    run([&](app::ThumbnailCommands &c) { c.thumb_the_dir(dir.path()); });
    QStringList made = pictures.files;
    // Sorted because the order in which the folder is read is not part of this check.
    made.sort();
    EXPECT_EQ(made, (QStringList{dir.path() + "a.jpg", dir.path() + "b.bmp", dir.path() + "c.ico"}));
    // One of three is 33.3, two of three 66.7 and three of three 100, each rounded. The text file,
    // the hidden file and the folder are not in the total, or the steps would be smaller.
    EXPECT_EQ(pictures.status[1], (QStringList{"33", "67", "100"}));
    EXPECT_EQ(pictures.status[0], (QStringList{"Loading thumbs.", "-"}));
    EXPECT_TRUE(pictures.timer);
    EXPECT_TRUE(runs.queue.isEmpty());
    EXPECT_EQ(runs.thumbs_dir, dir.path());
    EXPECT_EQ(runs_done, QList<int>{3});
}

TEST_F(ThumbnailCommandsTest, FolderWithoutPicturesClearsAndReturnsToRest)
{
    dir.write(QStringLiteral("notes.txt"), "x");
    // A thumbnail from an earlier folder is put in place, so that an empty list afterwards proves
    // the clearing. The run still counts as gone through and reports 0.
    pictures.files = {QStringLiteral("/old/one.jpg")};
    run([&](app::ThumbnailCommands &c) { c.thumb_the_dir(dir.path()); });
    EXPECT_TRUE(pictures.files.isEmpty());
    EXPECT_EQ(pictures.status[0].last(), QStringLiteral("-"));
    EXPECT_TRUE(pictures.timer);
    EXPECT_EQ(runs_done, QList<int>{0});
}

TEST_F(ThumbnailCommandsTest, StopDuringARunLeavesTheTimerOff)
{
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        dir.write(QString::fromLatin1(name), "x");
    // The stop arrives while the first thumbnail is being made, so one of the three files is done
    // and the other two are never reached.
    pictures.after_thumbnail = [this] {
        // The stop message: the flag and an empty queue.
        stop_thumbs = true;
        runs.queue.clear();
    };
    run([&](app::ThumbnailCommands &c) { c.thumb_the_dir(dir.path()); });
    EXPECT_EQ(pictures.files.size(), 1);
    EXPECT_FALSE(pictures.timer);
    // The resting text "-" is missing because a stopped run leaves without going back to rest.
    EXPECT_EQ(pictures.status[0], QStringList{QStringLiteral("Loading thumbs.")});
    EXPECT_TRUE(runs_done.isEmpty());  // a stopped run did not go through
}

TEST_F(ThumbnailCommandsTest, FilesOfAnotherFolderAndPausedRunsArePassedOver)
{
    runs.thumbs_dir = dir.path();
    // Starts at a value none of the checks expect, so the first 0 has to come from the call.
    int result = -5;
    run([&](app::ThumbnailCommands &c) { result = c.make_one_thumb_in_panels("/elsewhere/a.jpg", ".jpg"); });
    EXPECT_EQ(result, 0);
    // The folder is right this time, but the extension is empty, and that alone is enough to pass
    // the file over.
    run([&](app::ThumbnailCommands &c) { result = c.make_one_thumb_in_panels(dir.path() + "a.jpg", ""); });
    EXPECT_EQ(result, 0);
    links::thumbs_paused = true;
    run([&](app::ThumbnailCommands &c) { result = c.make_one_thumb_in_panels(dir.path() + "a.jpg", ".jpg"); });
    EXPECT_EQ(result, 0);
    // A paused maker keeps a new run from starting at all.
    runs.queue = {dir.path() + "a.jpg"};
    run([](app::ThumbnailCommands &c) { c.load_dir_images(); });
    // The file stays in the queue and the old thumbnails are not cleared, so the paused call has
    // changed neither.
    EXPECT_EQ(runs.queue.size(), 1);
    EXPECT_FALSE(pictures.calls.contains("clear"));
    links::thumbs_paused = false;
    run([&](app::ThumbnailCommands &c) { result = c.make_one_thumb_in_panels(dir.path() + "a.jpg", ".jpg"); });
    EXPECT_EQ(result, 0);  // the first thumbnail's index
    // A file passed over also gives 0, so the count is what tells that this one was really made.
    EXPECT_EQ(pictures.files.size(), 1);
}

TEST_F(ThumbnailCommandsTest, NothingBeforeTheStartHasFinished)
{
    // The fixture has set this flag, so it is taken back here. The run must then end before it
    // writes even its first status text.
    links::startup_done = false;
    dir.write(QStringLiteral("a.jpg"), "x");
    run([&](app::ThumbnailCommands &c) { c.thumb_the_dir(dir.path()); });
    EXPECT_TRUE(pictures.files.isEmpty());
    EXPECT_TRUE(pictures.status[0].isEmpty());
}
