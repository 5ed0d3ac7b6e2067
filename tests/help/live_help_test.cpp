/*
 * Checks live help in three layers: the table of entries, the bubble that shows one entry, and the
 * router that picks the entry for the control under the mouse. In use, a tooltip event passes the
 * router's application-wide filter, which finds the id on the widget or a parent and has the
 * bubble load and show it. The bubble tests skip the router and call load_show themselves. The
 * router tests send made-up tooltip events, and the router reads a live flag through a callback
 * and works on the fixture's bubble.
 */
#include "help/bubble_form.h"
#include "help/help_entries.h"
#include "help/live_help.h"
#include "support/controls.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QScreen>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The ids and titles every entry must carry.
const std::map<int, std::string> kTitles = {
    {1, "Encrypt Button"}, {2, "Decrypt to file Button"}, {3, "Decrypt to Memory."}, {4, "Options."},
    {5, "Logs."}, {6, "Dock/Undock."}, {7, "Live Help"}, {8, "Exit."}, {9, "Help."}, {10, "Directory Tree"},
    {11, "Select all files of this dir."}, {12, "Select all children files."}, {13, "Refresh Directory"},
    {14, "Wipe File(s)"}, {15, "Show Image Files"}, {16, "Selected files."}, {17, "Contents of location."},
    {18, "File type image"}, {19, "Log Operations"}, {21, "Memory usage Indicator"}, {25, "Compress File"},
    {26, "Decompress File"}, {27, "About the Application"}, {30, "Dock Window"}, {31, "Clear Thumbnails"},
    {32, "Stick!"}, {33, "Slide Show"}, {34, "Full Screen"}, {40, "Deletion of files."}, {41, "Read only?"},
    {42, "No Extension files."}, {43, "Focus Control"}, {44, "ToolBar Captions"}, {45, "Video OnTop"},
    {46, "Fit to screen."}, {47, "Thumbnail size"}, {48, "Threads Start"}, {49, "Random File names"},
    {50, "Show Tips"}, {52, "File wipe rotations"}, {53, "Show ID3 info."}, {54, "Clear Thumbnails."},
    {55, "Clear Password"}, {56, "Auto Load thumbs"}, {57, "Filename of Thumbs"}, {58, "Set Font and Color"},
    {59, "Retype the Encryption password"}, {60, "Next/Previous"}, {61, "Full Size - Fit to screen"},
    {62, "Zoom In - Out"}, {63, "Enhance Picture"}, {65, "Brighter/Darker"}, {66, "R G B up/down"},
    {67, "Rotate Image"}, {68, "GrayScale"}, {69, "Black and White"}, {70, "Set Wallpaper"}, {71, "Save to file"},
    {72, "Look of the application"}, {73, "Look of the application"}, {74, "Hidden & Link Files"},
    {75, "Enable/Disable Application Lock"}, {76, "Application Lock Password"},
    {77, "Set Application Lock Password"}, {78, "Change Application Lock Password"}, {79, "Show Password Entry"},
    {80, "Slideshow Full Screen"}, {81, "Slideshow Delay"}, {82, "Integrity Record"}, {83, "Algorithms used"},
    {85, "Forward - Back Arrows"}, {86, "Navigation label."}, {87, "Hexadecimal view."}, {88, "File viewer."},
    {90, "MP3 Tag"}, {100, "Thumbnail"}, {300, "Extract Files"}, {302, "Select All"}, {304, "Deselect All"},
    {306, "Exit"}, {308, "List of files"}, {310, "Drive box and Directory tree."}, {312, "Relative path"},
    {400, "Start Compression"}, {405, "Compressed File name."}, {410, "Enable/Disable Password"},
    {415, "List of  Files"}, {420, "Select Destination directory"}, {421, "Select Destination directory"},
    {425, "Show/Hide Files"}, {430, "Password Entry fields"}, {801, "Desktop Shell Options"},
};

std::string text_of(int id)
{
    const settings::HelpEntry *e = settings::help_entry(id);
    return e ? e->text : "<none>";
}

TEST(HelpEntries, EveryIdHasItsTitleAndAText)
{
    // Equal sizes, together with finding each listed id below, mean the table holds no extra and
    // no doubled entry. A new entry has to be added to kTitles too.
    ASSERT_EQ(settings::help_entries().size(), kTitles.size());
    for (const auto &[id, title] : kTitles) {
        const settings::HelpEntry *e = settings::help_entry(id);
        ASSERT_NE(e, nullptr) << id;
        EXPECT_EQ(e->title, title) << id;
        // A floor of 20 characters catches an entry whose text is empty or a mere stub.
        EXPECT_GE(std::string(e->text).size(), 20u) << id;
        EXPECT_EQ(std::string(e->text).find("Windows"), std::string::npos) << id;
    }
    // These lie below the first id, in gaps of the numbering (20, 22, 64, 84, 404) and just past
    // the last one, 801. A lookup has to give null and not the nearest entry.
    for (int missing : {0, 20, 22, 64, 84, 404, 802, -1})
        EXPECT_EQ(settings::help_entry(missing), nullptr) << missing;
}

TEST(HelpEntries, SharedAndGivenTexts)
{
    // Both ids of a pair must show the same text; the check that the two pairs differ rules out
    // one text being served for everything.
    EXPECT_EQ(text_of(72), text_of(73));
    EXPECT_EQ(text_of(420), text_of(421));
    EXPECT_NE(text_of(72), text_of(420));
    // 420 and 421 sit on the archive creation dialog, where nothing is
    // extracted; changing the lock password asks for no old password.
    EXPECT_NE(text_of(420).find("archive is created"), std::string::npos) << text_of(420);
    EXPECT_EQ(text_of(78).find("old password first"), std::string::npos);
    // These three texts are compared to the letter, spelling and carriage returns included, so any
    // edit to an entry has to be made here as well.
    EXPECT_EQ(text_of(48),
              "\rThis application is a based on thread spawning for encryption and decryption.\rIf you have a very "
              "powerful PC you may chose to start more than one threads at once.\r\rThis is option should only be "
              "used by advanced users (see the help file for more information.");
    EXPECT_EQ(text_of(82),
              "\rIntegrity checking is a very powerful checking tool when you are decrypting a file.\rIf when you "
              "encrypt a file you have this option enabled, a special code is generated that is checked at the time "
              "of decrpytion.\rIf for some reason the resulting decrypted file is not exactly the same as the "
              "original file which was encrpyted you will be alerted.\r");
    EXPECT_EQ(text_of(100),
              "This is a thumbnail of an image.\rIf you double click on it, the picture viewer will be shown with the "
              "full image displayed.\r\rThumbnails are not stored on the hard disk and each time you select an image "
              "from the directory tree its thumbnail is created anew.\r\rNote: You may change the size of the "
              "thumbnails from the options menu (image handling).\r");
}

class BubbleTest : public ::testing::Test {
protected:
    // Each test gets a new bubble, so no id or position carries over from another test.
    Tbubble_frm bubble;
};

TEST_F(BubbleTest, LoadShowCases)
{
    // Rows 299 and 300 sit on either side of the line where the stop button disappears: ids from
    // 300 on are shown without it. Id 0 is stored but opens nothing.
    struct Case {
        int id;
        bool shown;
        bool stop_button;
        QString title;
    } cases[] = {
        {1, true, true, "Encrypt Button"},
        {22, true, true, ""},  // no entry: an empty bubble
        {299, true, true, ""},
        {300, true, false, "Extract Files"},
        {430, true, false, "Password Entry fields"},
        {0, false, true, ""},
    };
    for (const Case &c : cases) {
        // Closed before each row, or the last row, which expects a hidden bubble, could be misled
        // by the one before it.
        bubble.close();
        bubble.load_show(100, 200, c.id);
        EXPECT_EQ(bubble.current_id(), c.id);
        EXPECT_EQ(bubble.isVisible(), c.shown) << c.id;
        EXPECT_EQ(control<QLabel>(&bubble, "lbl")->text(), c.title) << c.id;
        // isHidden tells the button's own state. isVisible would be false whenever the bubble
        // itself is closed, which would spoil the check for id 0.
        EXPECT_EQ(!control<QPushButton>(&bubble, "stop_live_help_btn")->isHidden(), c.stop_button) << c.id;
        if (c.shown) {
            // The bubble opens 10 pixels right of the given point at the same height: (100, 200)
            // gives (110, 200). At 261 by 229 it reaches to about (371, 429), so it needs no shift
            // on a screen larger than that.
            EXPECT_EQ(bubble.pos(), QPoint(110, 200)) << c.id;
            EXPECT_EQ(bubble.size(), QSize(261, 229));
        }
    }
    bubble.load_show(0, 0, 82);
    const QString text = control<QLabel>(&bubble, "re1")->text();
    // The stored text starts with a carriage return and the label has a newline in its place, so
    // line breaks are converted and not dropped.
    EXPECT_TRUE(text.startsWith("\nIntegrity checking")) << text.toStdString();
    EXPECT_FALSE(text.contains('\r'));
}

TEST_F(BubbleTest, StaysOnTheScreenNearItsEdges)
{
    // The available area leaves out panels and docks, so the bubble may not cover those either.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The memory meter sits in the bottom right corner; the other rows are
    // the other edges.
    const QPoint points[] = {screen.bottomRight() - QPoint(5, 5), screen.topRight(), screen.bottomLeft(),
                             screen.topLeft() - QPoint(20, 20)};
    for (const QPoint &p : points) {
        bubble.close();
        // On a 1920 by 1080 screen at the origin the first point is (1914, 1074), so the call gets
        // (1899, 1049). Unshifted, the bubble would start at x 1909 and run to about 2170, far
        // past the right edge, and past the bottom too.
        bubble.load_show(p.x() - 15, p.y() - 25, 21);
        EXPECT_TRUE(bubble.isVisible());
        // The frame geometry takes in any window border, so the whole window must fit and not just
        // its contents.
        EXPECT_TRUE(screen.contains(bubble.frameGeometry())) << p.x() << "," << p.y();
    }
}

TEST_F(BubbleTest, ClosingKeepsTheIdAndTheButtonsWork)
{
    int stops = 0;
    // The handler closes the bubble itself, so the last check of this test covers the handler's
    // effect and not a closing by the button.
    bubble.set_stop_live_help([&] {
        ++stops;
        bubble.close();
    });
    bubble.load_show(10, 10, 7);
    QTest::keyClick(&bubble, Qt::Key_Escape);
    EXPECT_FALSE(bubble.isVisible());
    // Closing hides the bubble but does not reset its id; the last one loaded stays readable.
    EXPECT_EQ(bubble.current_id(), 7);

    bubble.load_show(10, 10, 9);
    control<QPushButton>(&bubble, "close_btn")->click();
    EXPECT_FALSE(bubble.isVisible());
    // Neither Escape nor the close button may call the stop handler: closing one bubble does not
    // turn live help off.
    EXPECT_EQ(stops, 0);

    bubble.load_show(10, 10, 9);
    control<QPushButton>(&bubble, "stop_live_help_btn")->click();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(bubble.isVisible());
}

TEST_F(BubbleTest, DraggingKeepsTheGripUnderTheMouse)
{
    bubble.load_show(300, 300, 10);
    // The drag starts on the text label, a child that covers part of the bubble, so mouse events
    // on it have to move the whole window.
    QWidget *text = control<QLabel>(&bubble, "re1");
    const QPoint local(5, 5);
    // The events are built by hand with both local and global positions, because the bubble is
    // placed by the global one.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(text->mapToGlobal(local)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(text, &press);
    const QPoint global(700, 500);
    // In a move event no button is the cause, so the first button argument is NoButton; the held
    // left button is given in the second.
    QMouseEvent move(QEvent::MouseMove, QPointF(text->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(text, &move);
    // The position follows from the mouse and the fixed grip alone: (700, 500) less kDragGrip,
    // wherever in the label the press fell.
    EXPECT_EQ(bubble.pos(), global - Tbubble_frm::kDragGrip);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), QPointF(global), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(text, &release);
    // With the button up, a further move to (10, 10) must not drag; a drag still going on would
    // pull the bubble to the top left corner.
    QMouseEvent later(QEvent::MouseMove, QPointF(text->mapFromGlobal(QPoint(10, 10))), QPointF(10, 10),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(text, &later);
    EXPECT_EQ(bubble.pos(), global - Tbubble_frm::kDragGrip);
}

// A small window whose controls carry help ids, with the hint router on.
class HintRouterTest : public ::testing::Test {
protected:
    // The buttons cover three cases: an id with a tooltip, an id without one, and a tooltip
    // without an id. The id is the dynamic property "Tag".
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        for (int i = 0; i < 3; ++i) {
            buttons[i] = new QToolButton(&window);
            layout->addWidget(buttons[i]);
        }
        buttons[0]->setProperty("Tag", 1);
        buttons[0]->setToolTip("Encrypt selected files.");
        buttons[1]->setProperty("Tag", 14);
        buttons[2]->setToolTip("a hint without an entry");
        // The label sits inside the second button and has no Tag, so an id for it can only come
        // from its parent.
        inner = new QLabel("inner", buttons[1]);
        window.show();
        router.install();
    }
    // The filter sees the events of the whole application, so it is taken off before the fixture's
    // widgets go and the next test begins.
    void TearDown() override { qApp->removeEventFilter(&router); }

    // Sends the tooltip event directly, without moving the cursor or waiting for the hover delay.
    // sendEvent returns after delivery, so the bubble can be checked at once.
    void point_at(QWidget *w)
    {
        QHelpEvent e(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(w, &e);
    }

    // The router's callback reads this member on each call, so a test can switch live help off
    // after the router is installed.
    bool live = true;
    // Declared before the router, which keeps a pointer to it, and so destroyed after it.
    Tbubble_frm bubble;
    QWidget window;
    // The window owns the buttons, and the second button owns the label, so none of them is
    // deleted here.
    QToolButton *buttons[3] = {};
    QLabel *inner = nullptr;
    settings::HintRouter router{[this] { return live; }, &bubble};
};

TEST_F(HintRouterTest, LiveHelpShowsTheEntryOfTheControlUnderTheMouse)
{
    point_at(buttons[0]);
    EXPECT_TRUE(bubble.isVisible());
    EXPECT_EQ(bubble.current_id(), 1);
    EXPECT_EQ(control<QLabel>(&bubble, "lbl")->text(), "Encrypt Button");

    // The same control again leaves the bubble as it is, even once closed.
    bubble.close();
    point_at(buttons[0]);
    EXPECT_FALSE(bubble.isVisible());

    // A child without an id of its own takes its parent's.
    point_at(inner);
    // The bubble was closed just before, so a control with another id has to open it again.
    EXPECT_TRUE(bubble.isVisible());
    EXPECT_EQ(bubble.current_id(), 14);
    EXPECT_EQ(control<QLabel>(&bubble, "lbl")->text(), "Wipe File(s)");

    // A hint with no id closes the bubble.
    point_at(buttons[2]);
    EXPECT_FALSE(bubble.isVisible());
    // Id 0 is the state load_show leaves for an id that opens nothing, so the bubble no longer
    // holds 14.
    EXPECT_EQ(bubble.current_id(), 0);
}

TEST_F(HintRouterTest, WithLiveHelpOffNoBubbleOpens)
{
    live = false;
    point_at(buttons[0]);
    point_at(inner);
    EXPECT_FALSE(bubble.isVisible());
    // Still the id of a bubble that was never loaded. A call to load_show would have left 1 or 14
    // here, even if the bubble had been closed again.
    EXPECT_EQ(bubble.current_id(), -1);
    // Finding the owner does not depend on live help being on: the search climbs from the label to
    // the nearest widget with an id, and gives null when there is none, as for the window.
    EXPECT_EQ(settings::hint_owner(inner), buttons[1]);
    EXPECT_EQ(settings::hint_owner(&window), nullptr);
}

}  // namespace
