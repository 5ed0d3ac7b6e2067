/*
 * Tests the media player from the inside out: its arithmetic, the settings it stores, the form
 * over a fake device, and one real playback of a short sound. The fake backend records into a
 * FakeDevice that the fixture owns, so a test sets a position there, calls a method of the form or
 * its timer handler directly, and reads the effect back from the same struct. Time does not pass
 * in the fake, which makes these tests independent of the event loop. A player ends by being
 * deleted or by being closed, and after a close it is freed when the deferred deletions are
 * delivered.
 */
#include "platform/prompter.h"
#include "platform/window_messages.h"
#include "settings/my_registry.h"
#include "support/controls.h"
#include "support/test_dirs.h"
#include "viewers/avi_form.h"
#include "viewers/file_viewers.h"
#include "viewers/media_arithmetic.h"
#include "viewers/player_state.h"
#include "media_fixtures.h"
#include "wait_for.h"

#include "settings/program_settings.h"
#include "support/run_settings.h"
#include "viewer_host_stand_in.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QtEndian>

#include <cmath>

namespace {

using test_support::IsolatedEnvironment;
using test_support::ScratchDir;
using viewers::MediaMode;

// ---- the arithmetic ----

struct VolumeCase {
    // A click at x on a bar of the given width, and the volume expected from it.
    int x, width, percent;
};

TEST(MediaArithmetic, VolumeClicks)
{
    // Clicks near the ends snap to them: 89 of 100 already counts as 100 and 6 counts as 0, while
    // 88 and 7 stand as they are. The snapping goes by percent, as 30 on a bar of 60 gives 50. A
    // bar without width gives 0 instead of a division by zero.
    const VolumeCase cases[] = {
        {90, 100, 100}, {89, 100, 100}, {88, 100, 88}, {5, 100, 0}, {6, 100, 0},
        {7, 100, 7},    {30, 60, 50},   {0, 60, 0},    {60, 60, 100}, {10, 0, 0},
    };
    for (const VolumeCase &c : cases)
        EXPECT_EQ(viewers::volume_percent(c.x, c.width), c.percent) << c.x << " of " << c.width;
}

TEST(MediaArithmetic, PercentStepAndSeek)
{
    test_support::RunSettings run_settings;
    // A length of 0 counts as 100 percent at whatever position is listed. The other values are
    // rounded to the nearest, so one third gives 33 and two thirds 67.
    struct {
        qint64 position, length;
        int percent;
    } percents[] = {{0, 0, 100}, {5, 0, 100}, {0, 1000, 0}, {500, 1000, 50}, {1, 3, 33}, {2, 3, 67}, {1000, 1000, 100}};
    for (const auto &c : percents)
        EXPECT_EQ(viewers::position_percent(c.position, c.length), c.percent) << c.position << "/" << c.length;

    // A step is a hundredth of the length, rounded: 149 gives 1 and 150 gives 2. A length of 40
    // gives 0, and such a step moves nothing.
    EXPECT_EQ(viewers::step_size(10000), 100);
    EXPECT_EQ(viewers::step_size(149), 1);
    EXPECT_EQ(viewers::step_size(150), 2);
    EXPECT_EQ(viewers::step_size(40), 0);

    // Both directions stop at the ends of a medium of length 10000: from 50 a step back lands on
    // 0, and from 9950 a step forward lands on 10000, not 10050.
    struct {
        qint64 position, step, back, forward;
    } steps[] = {{500, 100, 400, 600}, {100, 100, 0, 200}, {101, 100, 1, 201}, {50, 100, 0, 150}, {9950, 100, 9850, 10000},
                 {9900, 100, 9800, 10000}};
    for (const auto &c : steps) {
        EXPECT_EQ(viewers::step_back(c.position, c.step), c.back) << c.position;
        EXPECT_EQ(viewers::step_forward(c.position, c.step, 10000), c.forward) << c.position;
    }

    // (length / 100, rounded) x (the click's percent, rounded).
    EXPECT_EQ(viewers::seek_position(50, 100, 12345), 123 * 50);
    // Both factors are rounded before they are multiplied, so this click lands on 4059 and not on
    // 4115, the exact third of the length.
    EXPECT_EQ(viewers::seek_position(1, 3, 12345), 123 * 33);
    // Without a length there is nowhere to seek to, and -1 tells that apart from position 0.
    EXPECT_EQ(viewers::seek_position(50, 100, 0), -1);

    EXPECT_TRUE(viewers::reached_end(1000, 1000, false));
    EXPECT_FALSE(viewers::reached_end(999, 1000, false));
    EXPECT_FALSE(viewers::reached_end(1000, 1000, true)) << "CD tracks";
    EXPECT_FALSE(viewers::reached_end(0, 0, false)) << "a length not known yet";

    // The three heights around the picture, 24 + 14 + 18 = 56, are added to 240, and the width
    // stays that of the picture.
    EXPECT_EQ(viewers::original_window_size(QSize(320, 240), 24, 14, 18), QSize(320, 296));
    // The frames run from 0 to 13 and then start over.
    EXPECT_EQ(viewers::next_effect_frame(12), 13);
    EXPECT_EQ(viewers::next_effect_frame(13), 0);
}

// The stored shape: read back bounded, written under the sizes of the kind
// that plays.
TEST(PlayerShape, StoredSizesFollowTheKindPlayed)
{
    settings::AviWindowSettings stored{.pos_width_music = 300,
                                       .pos_height_music = 160,
                                       .pos_width_video = 400,
                                       .pos_height_video = 350,
                                       .isTiny = true,
                                       .OriginalSize = true};
    const struct {
        int volume, taken;
    } volumes[] = {{0, 0}, {60, 60}, {100, 100}};  // the store bounds it when it reads it
    for (const auto &v : volumes) {
        stored.volumeset = v.volume;
        viewers::PlayerState state;
        state.take_settings(stored);
        EXPECT_EQ(state.volumeset, v.taken) << v.volume;
        EXPECT_EQ(QSize(state.pos_width_music, state.pos_height_music), QSize(300, 160));
        EXPECT_EQ(QSize(state.pos_width_video, state.pos_height_video), QSize(400, 350));
        EXPECT_TRUE(state.isTiny);
        EXPECT_TRUE(state.OriginalSize);
    }

    viewers::PlayerState state;
    state.volumeset = 40;
    state.isTiny = true;
    // One window size comes in, and sound_mode decides which of the two pairs receives it. The
    // other pair is 0 by 0 here.
    for (const bool sound : {false, true}) {
        state.sound_mode = sound;
        const settings::AviWindowSettings s = state.settings_at(QPoint(12, 34), QSize(210, 120));
        EXPECT_EQ(QPoint(s.pos_left, s.pos_top), QPoint(12, 34));
        EXPECT_EQ(QSize(s.pos_width_music, s.pos_height_music), sound ? QSize(210, 120) : QSize(0, 0)) << sound;
        EXPECT_EQ(QSize(s.pos_width_video, s.pos_height_video), sound ? QSize(0, 0) : QSize(210, 120)) << sound;
        EXPECT_EQ(s.volumeset, 40);
        EXPECT_TRUE(s.isTiny);
        EXPECT_FALSE(s.OriginalSize);
    }
}

// ---- the player behind a fake device ----

struct FakeDevice {
    bool opens = true;
    qint64 length = 10000;
    qint64 position = 0;
    MediaMode mode = MediaMode::Stopped;
    QSize native{320, 240};
    std::vector<int> volumes;
    int plays = 0, stops = 0, releases = 0;
    QString opened;
    qsizetype memory_size = -1;
};

class FakeBackend : public viewers::MediaBackend {
public:
    // Keeps a reference, so the device has to outlive the player that owns this backend.
    explicit FakeBackend(FakeDevice &d) : d_(d) {}
    bool open(const QString &file) override
    {
        d_.opened = file;
        return d_.opens;
    }
    bool open_memory(const QByteArray &bytes, const QString &name) override
    {
        d_.opened = name;
        d_.memory_size = bytes.size();
        return d_.opens;
    }
    void release() override { ++d_.releases; }
    bool play() override
    {
        ++d_.plays;
        d_.mode = MediaMode::Playing;
        return true;
    }
    bool pause() override
    {
        // Pausing is a toggle: playing becomes paused, paused becomes playing, and a stopped
        // device stays stopped.
        d_.mode = d_.mode == MediaMode::Playing ? MediaMode::Paused : d_.mode == MediaMode::Paused ? MediaMode::Playing : d_.mode;
        return true;
    }
    bool stop() override
    {
        // The position is left where it was. When a test finds it at 0 after the end of a medium,
        // the player itself has rewound.
        ++d_.stops;
        d_.mode = MediaMode::Stopped;
        return true;
    }
    bool set_position(qint64 p) override
    {
        d_.position = p;
        return true;
    }
    qint64 position() const override { return d_.position; }
    qint64 length() const override { return d_.length; }
    MediaMode mode() const override { return d_.mode; }
    void set_volume(int value) override { d_.volumes.push_back(value); }
    QSize native_size() const override { return d_.native; }
    // The fake has no picture widget, so the player has to manage with a null display.
    QWidget *display() override { return nullptr; }

private:
    FakeDevice &d_;
};

// The device is shared by the players a test makes one after another. Position, mode and counts
// carry over from one to the next unless the test sets them.
class Player : public ::testing::Test {
protected:
    test_support::RunSettings run_settings;
    IsolatedEnvironment env;
    ScratchDir dir;
    platform::ScriptedPrompter prompter;
    FakeDevice device;

    // A player over the fake device; freed by the test or by its close.
    QPointer<Tavi_frm> make()
    {
        return new Tavi_frm(run_settings, std::make_unique<FakeBackend>(device));
    }
    // The content is no real sound or video. The fake does not look at it, and its opens flag
    // alone decides whether loading works.
    QString media(const QString &name) { return dir.write(name, QByteArray(64, 'm')); }
};

TEST_F(Player, VolumeBarClicksSetTheDeviceVolume)
{
    QPointer<Tavi_frm> p = make();
    ASSERT_TRUE(p->loadOne(media("a.mp3"), ".mp3", false));
    // The device counts volume from 0 to 1000 and the state from 0 to 100, so the stored 100
    // percent arrives as 1000.
    EXPECT_EQ(device.volumes.back(), 1000) << "the stored volume at load";
    const int w = control<viewers::ClickBar>(p, "sb_ixos")->width();
    QTest::mouseClick(control<viewers::ClickBar>(p, "sb_ixos"), Qt::LeftButton, {}, QPoint(w * 90 / 100, 3));
    EXPECT_EQ(device.volumes.back(), 1000);
    EXPECT_EQ(p->state().volumeset, 100);
    EXPECT_EQ(control<viewers::ClickBar>(p, "sb_ixos")->toolTip(), "Sound level:100%");
    p->volume_click(w * 5 / 100);
    EXPECT_EQ(device.volumes.back(), 0);
    EXPECT_EQ(control<viewers::ClickBar>(p, "sb_ixos")->value(), 0);
    p->mute_click();
    EXPECT_EQ(device.volumes.back(), 500) << "mute at 0 turns the sound on at half";
    p->mute_click();
    EXPECT_EQ(device.volumes.back(), 0);
    delete p;
}

TEST_F(Player, SoundKindsDecideTheVolumeBar)
{
    struct {
        const char *ext;
        bool volume, cd;
    } kinds[] = {{".mp3", true, false}, {".wav", false, false}, {".mid", false, false}, {".cda", false, true}};
    for (const auto &k : kinds) {
        // Each kind gets a new player, so the controls hidden or disabled for one do not affect
        // the next.
        QPointer<Tavi_frm> p = make();
        ASSERT_TRUE(p->loadOne(media(QStringLiteral("a") + k.ext), k.ext, false));
        EXPECT_TRUE(p->state().sound_mode) << k.ext;
        EXPECT_EQ(!control<viewers::ClickBar>(p, "sb_ixos")->isHidden(), k.volume) << k.ext;
        EXPECT_EQ(control<QAction>(p, "Mutesound1")->isEnabled(), k.volume) << k.ext;
        EXPECT_EQ(p->state().is_cd_audio, k.cd) << k.ext;
        EXPECT_FALSE(control<QToolButton>(p, "original_size_btn")->isEnabled()) << k.ext;
        EXPECT_EQ(p->size(), QSize(290, 150)) << k.ext;
        delete p;
    }
}

TEST_F(Player, StepsSeekAndPercent)
{
    QPointer<Tavi_frm> p = make();
    ASSERT_TRUE(p->loadOne(media("v.avi"), ".avi", false));
    EXPECT_FALSE(p->state().sound_mode);
    EXPECT_EQ(p->state().step_size, 100) << "1 % of the length";
    p->play_it();
    device.position = 5000;
    p->step_forward();
    EXPECT_EQ(device.position, 5100);
    EXPECT_EQ(device.mode, MediaMode::Playing) << "stepping forward goes on playing";
    p->step_back();
    EXPECT_EQ(device.position, 5000);
    EXPECT_EQ(device.mode, MediaMode::Paused);
    // A full step would reach 10050, and the player stops at the length instead.
    device.position = 9950;
    p->step_forward();
    EXPECT_EQ(device.position, 10000);

    device.position = 2500;
    // The handler is called directly, so the bar and the label are brought up to date without
    // waiting for the timer. Position 2500 of 10000 gives 25 percent.
    p->Timer1Timer();
    EXPECT_EQ(control<viewers::ClickBar>(p, "pb1")->value(), 25);
    EXPECT_EQ(control<QLabel>(p, "sb1_panel1")->text(), "25%");

    const int w = control<viewers::ClickBar>(p, "pb1")->width();
    p->position_click(w / 2);
    // The middle of the bar need not be exactly 50 percent when its width is odd, so the expected
    // value takes the percent from the same function. The factor 100 is the hundredth of the
    // length.
    EXPECT_EQ(device.position, 100 * viewers::click_percent(w / 2, w));
    EXPECT_EQ(device.mode, MediaMode::Playing);
    delete p;
}

TEST_F(Player, EndOfMediaRewindsAndLoops)
{
    QPointer<Tavi_frm> p = make();
    ASSERT_TRUE(p->loadOne(media("a.mp3"), ".mp3", false));
    p->play_it();
    device.position = device.length;
    p->Timer1Timer();
    EXPECT_EQ(device.position, 0);
    EXPECT_EQ(device.mode, MediaMode::Stopped) << "without the loop box the player stops at the start";

    p->toggle_loop();
    EXPECT_TRUE(control<QCheckBox>(p, "cb_loop")->isChecked());
    p->play_it();
    // Taken after play_it, so the one further start counted below comes from the loop.
    const int plays = device.plays;
    device.position = device.length;
    p->Timer1Timer();
    EXPECT_EQ(device.position, 0);
    EXPECT_EQ(device.mode, MediaMode::Playing);
    EXPECT_EQ(device.plays, plays + 1);
    delete p;

    QPointer<Tavi_frm> cd = make();
    ASSERT_TRUE(cd->loadOne(media("t.cda"), ".cda", false));
    // The loop box is checked to show that it does not make a CD track rewind either. Stops are
    // counted from just before the timer call, which leaves out those made earlier.
    control<QCheckBox>(cd, "cb_loop")->setChecked(true);
    cd->play_it();
    device.position = device.length;
    const int stops = device.stops;
    cd->Timer1Timer();
    EXPECT_EQ(device.position, device.length) << "a CD track is not rewound";
    EXPECT_EQ(device.stops, stops);
    delete cd;
}

TEST_F(Player, OriginalSizeAndTinyShapes)
{
    QPointer<Tavi_frm> p = make();
    ASSERT_TRUE(p->loadOne(media("v.avi"), ".avi", false));
    p->show();
    EXPECT_EQ(p->size(), QSize(290, 265));
    p->toggle_original_size();
    EXPECT_TRUE(p->state().OriginalSize);
    EXPECT_TRUE(control<QToolButton>(p, "original_size_btn")->isChecked());
    // The frame keeps a margin of two pixels on each side of the picture. For 320 by 240 its inner
    // area is therefore 324 by 244.
    EXPECT_EQ(control<QFrame>(p, "dipslay_pnl")->contentsRect().adjusted(2, 2, -2, -2).size(), QSize(320, 240))
        << "the picture gets its own size";
    EXPECT_EQ(p->minimumSize(), p->maximumSize()) << "no resizing in the original size";
    p->toggle_original_size();
    EXPECT_NE(p->minimumSize(), p->maximumSize());

    p->makeTiny();
    EXPECT_TRUE(p->state().isTiny);
    EXPECT_FALSE(p->state().OriginalSize);
    EXPECT_EQ(p->size(), QSize(124, 100));
    EXPECT_TRUE(control<QStatusBar>(p, "sb1")->isHidden());
    p->close();  // frees it and keeps the shape
    // Closing frees the player through a deferred deletion, which needs an event loop to be
    // delivered. There is none running here, so the test delivers it and can then see the pointer
    // become null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.isNull());

    QPointer<Tavi_frm> next = make();
    // The shape is taken over at load, from what the closed player stored.
    ASSERT_TRUE(next->loadOne(media("w.avi"), ".avi", false));
    EXPECT_TRUE(next->state().isTiny) << "a player closed tiny opens the next video tiny";
    EXPECT_EQ(next->size(), QSize(124, 100));
    next->make_normal();
    EXPECT_FALSE(next->state().isTiny);
    EXPECT_EQ(next->size(), QSize(290, 265));
    delete next;
}

TEST_F(Player, CursorsAreTheProgramsOnceItHasAHost)
{
    QPointer<Tavi_frm> p = make();
    ASSERT_TRUE(p->loadOne(media("a.mp3"), ".mp3", false));
    EXPECT_EQ(p->cursor().shape(), Qt::ArrowCursor) << "no host: the fallback";
    delete p;

    CursorHostStandIn host(nullptr);
    p = make();
    // The host has to be set before the load, since that is when the cursor is asked for. The list
    // below also shows that it is asked for once.
    p->set_host(&host);
    ASSERT_TRUE(p->loadOne(media("b.mp3"), ".mp3", false));
    EXPECT_EQ(p->cursor().shape(), Qt::CrossCursor);
    EXPECT_EQ(host.asked, QList<int>{10}) << "the playing cursor";
    delete p;
}

TEST_F(Player, TemporaryCopyIsWipedOnEveryWayOut)
{
    QWidget main;
    main.setWindowTitle("Morvane");
    MainWindowStandIn host(&main);

    const QString played = media("~@~!5b_played.mp3");
    QPointer<Tavi_frm> p = make();
    p->set_host(&host);
    // The last argument marks the file as a temporary copy, which the player has to wipe. The name
    // shown to the user comes without the prefix of the copy.
    ASSERT_TRUE(p->loadOne(played, ".mp3", true));
    EXPECT_EQ(p->state().display_name, "played.mp3");
    p->show();
    EXPECT_TRUE(QFile::exists(played));
    // A sent message is handled before the call returns. The file must therefore be gone at once,
    // although the form itself lives until the deferred deletion.
    platform::send_message(p->handle(), platform::WM_CLOSE_PLAYER);
    EXPECT_FALSE(QFile::exists(played));
    EXPECT_EQ(main.windowTitle(), "Morvane") << "the caption comes back after the clean-up";
    EXPECT_EQ(device.releases, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.isNull());

    device.opens = false;
    const QString refused = media("~@~refused.mp3");
    // This link is given no fake device, so here the load fails on the content of the file. The
    // opens flag set above serves the player made directly further down.
    viewers::FileViewers link{run_settings};
    link.set_host(&host);
    EXPECT_FALSE(link.play_media(refused, ".mp3", true));
    ASSERT_EQ(prompter.box_texts().size(), 1);
    EXPECT_TRUE(prompter.box_texts().at(0).startsWith("MVN was not able to start/play this media file."));
    EXPECT_FALSE(QFile::exists(refused)) << "a copy that could not be loaded is wiped too";

    const QString own = media("own.mp3");
    QPointer<Tavi_frm> q = make();
    // The load fails here too, but the file was not marked as a temporary copy, so neither the
    // failure nor the deletion may remove it.
    EXPECT_FALSE(q->loadOne(own, ".mp3", false));
    delete q;
    EXPECT_TRUE(QFile::exists(own)) << "the user's own file stays";
}

// ---- real playback ----

TEST(RealPlayer, PlaysAShortWavToItsEnd)
{
    test_support::RunSettings run_settings;
    IsolatedEnvironment env;
    ScratchDir dir;
    platform::ScriptedPrompter prompter;
    const QString wav = dir.write("tone.wav", media_fixtures::wav_tone(600));
    QPointer<Tavi_frm> p = new Tavi_frm(run_settings);
    ASSERT_TRUE(p->loadOne(wav, ".wav", false)) << prompter.box_texts().join("|").toStdString();
    // The tone lasts 600 ms. A tenth either way is allowed for the length the media library
    // reports.
    EXPECT_NEAR(double(p->backend().length()), 600.0, 60.0);
    EXPECT_TRUE(p->state().sound_mode);
    p->show();
    p->play_it();
    // The device plays on its own; the timer brings the player back to the
    // start when it is done.
    bool moved = false;
    EXPECT_TRUE(wait_for([&] {
        // Stopped at position 0 is also how the player looks before it starts. Remembering that it
        // once moved keeps the wait from ending too early.
        moved = moved || p->backend().position() > 0;
        return moved && p->backend().mode() == MediaMode::Stopped && p->backend().position() == 0;
    })) << "position " << p->backend().position() << " moved " << moved;
    EXPECT_TRUE(prompter.box_texts().isEmpty()) << prompter.box_texts().join("|").toStdString();
    p->close();
}

}  // namespace
