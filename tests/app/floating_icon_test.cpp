/*
 * Checks how key presses and view commands map to values, then drives the floating icon with
 * made-up events. The mapping tests call plain functions and need no window. The icon tests share
 * a recorder whose handler is given to the icon at construction: an event sent to the icon comes
 * back through that handler, which notes it and decides whether to accept it. Events go through
 * sendEvent, which returns only after delivery, so each result can be checked on the next line.
 */
#include "app/floating_icon.h"
#include "looks/menu_look.h"
#include "app/main_window_tables.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

TEST(WindowKeys, CommandOfEachKeyPress)
{
    using app::Command;
    // An empty command means the key is no command of the window. The modifiers matter by key: F1
    // gives Help even with Shift and Alt held, while E needs Ctrl and still encrypts when Shift is
    // added.
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        std::optional<Command> command;
    } cases[] = {
        {Qt::Key_F1, Qt::NoModifier, Command::Help},
        {Qt::Key_F1, Qt::ShiftModifier | Qt::AltModifier, Command::Help},
        {Qt::Key_F9, Qt::ControlModifier, Command::ShowTempDir},
        {Qt::Key_Escape, Qt::ShiftModifier, Command::Minimize},
        {Qt::Key_F10, Qt::NoModifier, Command::Splash},
        {Qt::Key_D, Qt::ControlModifier, Command::Decrypt},
        {Qt::Key_E, Qt::ControlModifier, Command::Encrypt},
        {Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier, Command::Encrypt},
        {Qt::Key_K, Qt::ControlModifier, Command::Dock},
        {Qt::Key_L, Qt::ControlModifier, Command::ShowLogs},
        {Qt::Key_M, Qt::ControlModifier, Command::DecryptToMemory},
        {Qt::Key_O, Qt::ControlModifier, Command::Options},
        {Qt::Key_X, Qt::ControlModifier, Command::Exit},
        // Without Ctrl the letters belong to the control with the focus.
        {Qt::Key_E, Qt::NoModifier, std::nullopt},
        {Qt::Key_X, Qt::AltModifier, std::nullopt},
        // The browser's own keys, Enter and Ctrl+A pass through.
        {Qt::Key_Return, Qt::NoModifier, std::nullopt},
        {Qt::Key_Enter, Qt::NoModifier, std::nullopt},
        {Qt::Key_A, Qt::ControlModifier, std::nullopt},
        {Qt::Key_F2, Qt::NoModifier, std::nullopt},
        {Qt::Key_F3, Qt::NoModifier, std::nullopt},
        {Qt::Key_F4, Qt::NoModifier, std::nullopt},
        {Qt::Key_F5, Qt::NoModifier, std::nullopt},
        {Qt::Key_F7, Qt::NoModifier, std::nullopt},
        {Qt::Key_Delete, Qt::NoModifier, std::nullopt},
    };
    // The key and modifiers are printed as numbers on a failure, since the loop gives no other
    // hint of which row failed.
    for (const Case &c : cases)
        EXPECT_EQ(app::command_for_key(c.key, c.mods), c.command) << c.key << " " << int(c.mods);
}

TEST(WindowKeys, ViewStyles)
{
    using app::Command;
    EXPECT_EQ(app::view_style_of(Command::ViewIcons), 0);
    EXPECT_EQ(app::view_style_of(Command::ViewList), 1);
    EXPECT_EQ(app::view_style_of(Command::ViewDetails), 2);
    EXPECT_EQ(app::view_style_of(Command::ViewSmallIcons), 3);
    // A command that is no view style gives -1, because 0 is already the icon view.
    EXPECT_EQ(app::view_style_of(Command::Encrypt), -1);
}

// Records the file drops the icon passes on; takes only drops of files.
struct DropTarget {
    QStringList dropped;
    QList<QEvent::Type> seen;
    // The returned function keeps a pointer to this object, so the target must outlive the icon.
    // The tests declare it first, and locals are destroyed in reverse order.
    app::FloatingIcon::DropHandler handler()
    {
        return [this](QDropEvent *e) {
            // Noted before the check for files, so refused events are recorded too.
            seen << e->type();
            if (!e->mimeData()->hasUrls())
                return;
            // Paths are taken on the drop alone. A drag enter carries the same data, and taking it
            // there as well would list each file twice.
            if (e->type() == QEvent::Drop)
                for (const QUrl &u : e->mimeData()->urls())
                    dropped << u.toLocalFile();
            e->acceptProposedAction();
        };
    }
};

TEST(FloatingIcon, SmallFramelessAndOnTop)
{
    DropTarget main;
    settings::MenuLook look;
    app::FloatingIcon icon(look, main.handler());
    EXPECT_EQ(icon.size(), QSize(66, 66));
    EXPECT_TRUE(icon.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(icon.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(icon.acceptDrops());
    // The mask gives the window its shape: it exists, yet leaves out the top left corner.
    EXPECT_FALSE(icon.mask().isEmpty());
    EXPECT_FALSE(icon.mask().contains(QPoint(0, 0)));

    // Each axis is treated alone: a negative coordinate becomes 5, zero and above stay. So (-300,
    // 40) gives (5, 40).
    struct Case {
        QPoint at, placed;
    } cases[] = {{{100, 200}, {100, 200}}, {{-300, 40}, {5, 40}}, {{40, -1}, {40, 5}}, {{0, 0}, {0, 0}}};
    for (const Case &c : cases)
        EXPECT_EQ(app::FloatingIcon::placed(c.at), c.placed) << c.at.x() << "," << c.at.y();
    icon.show_at(QPoint(-20, 70));
    EXPECT_TRUE(icon.isVisible());
    EXPECT_EQ(icon.pos(), QPoint(5, 70));
}

TEST(FloatingIcon, PopupItemsAndTheirSignals)
{
    settings::MenuLook look;
    app::FloatingIcon icon(look, {});
    QStringList captions;
    // The menu is found by its object name, so a new name in the icon must be matched here.
    for (QAction *a : icon.findChild<QMenu *>("pop_up_vanish")->actions())
        captions << a->text();
    EXPECT_EQ(captions, QStringList({"Full size window", "Minimize", "Help", "Exit"}));
    QStringList heard;
    QObject::connect(&icon, &app::FloatingIcon::full_size_requested, [&] { heard << "full"; });
    QObject::connect(&icon, &app::FloatingIcon::minimize_requested, [&] { heard << "min"; });
    QObject::connect(&icon, &app::FloatingIcon::help_requested, [&] { heard << "help"; });
    QObject::connect(&icon, &app::FloatingIcon::exit_requested, [&] { heard << "exit"; });
    QObject::connect(&icon, &app::FloatingIcon::about_requested, [&] { heard << "about"; });
    for (QAction *a : icon.findChild<QMenu *>("pop_up_vanish")->actions())
        a->trigger();
    // A double click is the only source of "about", which is why it comes fifth, after the four
    // menu items.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(30, 30), QPointF(30, 30), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(&icon, &dbl);
    EXPECT_EQ(heard, QStringList({"full", "min", "help", "exit", "about"}));
}

TEST(FloatingIcon, DropsGoToTheMainWindowAndDraggingMovesIt)
{
    DropTarget main;
    settings::MenuLook look;
    app::FloatingIcon icon(look, main.handler());
    icon.show_at(QPoint(50, 50));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/a.txt"), QUrl::fromLocalFile("/tmp/b.mvn")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&icon, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&icon, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(main.dropped, QStringList({"/tmp/a.txt", "/tmp/b.mvn"}));
    QMimeData text;
    text.setText("not a file");
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&icon, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_EQ(main.seen, QList<QEvent::Type>({QEvent::DragEnter, QEvent::Drop, QEvent::DragEnter}));

    // The icon lands 10 pixels left of and above the global pointer: 400 - 10 = 390 and 300 - 10 =
    // 290. Subtracting the local point (5, 5) would give (395, 295).
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(400, 300), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&icon, &move);
    EXPECT_EQ(icon.pos(), QPoint(390, 290));
    // With no button held the pointer's move is ignored, so the icon keeps its place.
    QMouseEvent hover(QEvent::MouseMove, QPointF(5, 5), QPointF(600, 600), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&icon, &hover);
    EXPECT_EQ(icon.pos(), QPoint(390, 290));
}

}  // namespace
