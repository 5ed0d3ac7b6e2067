/*
 * Tests the arithmetic that places windows, without opening one. keep_on_screen moves a window
 * back inside a screen rectangle, centre_over centres a size on its owner, and step_wrapping
 * advances a progress position that starts over past its maximum.
 */
#include "looks/keep_on_screen.h"
#include "dialogs/window_helpers.h"

#include <gtest/gtest.h>

namespace {

struct PlaceCase {
    const char *name;
    QRect window;
    QPoint expected;
};

// A window that crosses an edge is put 5 pixels inside it: 800 + 300 passes 1024, so x becomes
// 1024 - 300 - 5 = 719. Touching the edge exactly does not count as crossing.
TEST(KeepOnScreen, MovesWindowsBackOntoTheScreen)
{
    const QRect screen(0, 0, 1024, 768);
    const PlaceCase cases[] = {
        {"inside stays", {100, 100, 300, 200}, {100, 100}},
        {"negative left", {-40, 100, 300, 200}, {5, 100}},
        {"negative top", {100, -1, 300, 200}, {100, 5}},
        {"both negative", {-3, -7, 300, 200}, {5, 5}},
        {"right edge past", {800, 100, 300, 200}, {1024 - 300 - 5, 100}},
        {"right edge exactly at width stays", {724, 100, 300, 200}, {724, 100}},
        {"bottom past", {100, 700, 300, 200}, {100, 768 - 200 - 5}},
        {"bottom exactly at height stays", {100, 568, 300, 200}, {100, 568}},
        {"past both corners", {2000, 2000, 300, 200}, {719, 563}},
        // Wider than the screen: the right-edge rule comes last and wins.
        {"wider than screen", {-10, 10, 1100, 200}, {1024 - 1100 - 5, 10}},
    };
    for (const PlaceCase &c : cases)
        EXPECT_EQ(settings::keep_on_screen(c.window, screen), c.expected) << c.name;
}

TEST(KeepOnScreen, WorksOnAScreenThatDoesNotStartAtZero)
{
    // Both edges must be measured from the screen's own origin: the left limit gives 1024 + 5 =
    // 1029, and the right edge lies at 1824, not 800.
    const QRect second(1024, 0, 800, 600);
    EXPECT_EQ(settings::keep_on_screen({1000, 50, 200, 100}, second), QPoint(1029, 50));
    EXPECT_EQ(settings::keep_on_screen({1700, 50, 200, 100}, second), QPoint(1024 + 800 - 205, 50));
}

TEST(CentreOver, CentresAndRoundsHalvesToEven)
{
    // (500 - 380) / 2 = 60; (301 - 125) / 2 = 88; (101 - 0) / 2 = 50.5 -> 50
    EXPECT_EQ(settings::centre_over({10, 20, 500, 301}, {380, 125}), QPoint(70, 108));
    // Half of 101 is 50.5 and goes down to 50; half of 103 is 51.5 and goes up to 52.
    EXPECT_EQ(settings::centre_over({0, 0, 101, 103}, {0, 0}), QPoint(50, 52));
    // An owner smaller than the window puts it up and to the left.
    EXPECT_EQ(settings::centre_over({100, 100, 100, 100}, {300, 300}), QPoint(0, 0));
}

// Reaching the maximum is allowed, passing it is not: 90 + 10 stays 100, while 95 + 10 = 105 wraps
// to 5.
TEST(StepWrapping, StartsOverWhenPassingTheMaximum)
{
    struct Case {
        int position, step, expected;
    } cases[] = {{0, 10, 10}, {90, 10, 100}, {100, 10, 10}, {95, 10, 5}, {-1, 5, 4}};
    for (const Case &c : cases)
        EXPECT_EQ(settings::step_wrapping(c.position, c.step, 0, 100), c.expected)
            << c.position << "+" << c.step;
}

}  // namespace
