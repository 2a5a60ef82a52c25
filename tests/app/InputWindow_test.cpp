// The input window's handlers on real freeglut windows: clicks through mouse(), the keys and the
// redisplays they request.

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "app/InputWindow.h"
#include "app/OutputWindow.h"
#include "tests/app/AppWindowsFixture.h"
#include "tests/support/ClickLattice.h"

namespace {

// Calls the input window's handlers directly and checks what they leave in the point list, the
// scene, the window's show flags and the redisplay counts. A counting test calls
// resetRedisplayRequests(), runs one handler, then calls serveRedisplays() before it reads
// redisplayRequests(), so the counts belong to that handler alone. The point list and the scene
// are separate stores that must stay in step, so several tests check or clear both.
struct InputFlags {
    bool showDelaunay;
    bool showCircumcircles;
    bool showVoronoi;
    bool showGrid;
    // Lets EXPECT_EQ compare whole snapshots. A flag added to the struct must also be compared
    // here and filled in flagsOf(), or a change to it goes unnoticed.
    bool operator==(const InputFlags& other) const {
        return showDelaunay == other.showDelaunay && showCircumcircles == other.showCircumcircles &&
               showVoronoi == other.showVoronoi && showGrid == other.showGrid;
    }
};

// The braces fill InputFlags by position, so this order must match the member order; swapping two
// bools would still compile.
InputFlags flagsOf(const InputWindow& window) {
    return {window.showDelaunay, window.showCircumcircles, window.showVoronoi, window.showGrid};
}

using InputWindowClicks = AppWindows;

// expectedX is compared only in rows where added is true, since a rejected click leaves no point
// to measure.
struct MarginCase {
    int x;
    bool added;
    double expectedX;  // before the jitter
};

TEST_F(InputWindowClicks, MarginOfAWideWindowIsOutsideTheSquare) {
    // 600 x 400: the square starts 100 pixels in. Pixel 50 is x = -1.25, pixel 100 is -1,
    // pixel 500 is +1 and pixel 501 is past it.
    const MarginCase cases[] = {
        {50, false, -1.25}, {99, false, -1.01}, {100, true, -1.0},
        {300, true, 0.0},   {500, true, 1.0},   {501, false, 1.01},
    };
    input->reshape(600, 400);
    for (const MarginCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pixel x " << c.x);
        // Both stores are emptied for each row. Otherwise pixel 300 would find the point from
        // pixel 100 still there and count 2 instead of 1.
        points.clear();
        scene->reset();
        // Serves requests still pending from the setup, so that they are not counted against the
        // click below.
        serveRedisplays();
        resetRedisplayRequests();

        input->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, c.x, 200);
        serveRedisplays();

        // Must be an ASSERT: the checks below dereference points.begin(), which is undefined on an
        // empty container.
        ASSERT_EQ(points.size(), c.added ? 1u : 0u);
        // A dropped click asks for no redisplay at all; a placed one redraws both windows.
        EXPECT_EQ(redisplayRequests().input, c.added ? 1 : 0);
        EXPECT_EQ(redisplayRequests().output, c.added ? 1 : 0);
        if (c.added) {
            // A placed point may lie up to one jitter step away from the pixel's own coordinate;
            // the extra 1e-12 only absorbs rounding.
            EXPECT_NEAR(points.begin()->x, c.expectedX, ClickLattice::jitterStep() + 1e-12);
            EXPECT_NEAR(points.begin()->y, 0.0, ClickLattice::jitterStep() + 1e-12);
        }
    }
}

TEST_F(InputWindowClicks, PressOfAnyButtonAddsAPoint) {
    // 3 and 4 lie past the three named GLUT buttons, which are 0 to 2, so the press handler must
    // not filter by button.
    const int buttons[] = {GLUT_LEFT_BUTTON, GLUT_MIDDLE_BUTTON, GLUT_RIGHT_BUTTON, 3, 4};
    int x = 60;
    std::size_t expected = 0;
    for (int button : buttons) {
        SCOPED_TRACE(::testing::Message() << "button " << button);
        resetRedisplayRequests();
        input->mouse(button, GLUT_DOWN, x, 120);
        serveRedisplays();
        ++expected;
        EXPECT_EQ(points.size(), expected);
        EXPECT_EQ(scene->hull->vertexMap.size(), expected);
        EXPECT_EQ(redisplayRequests().input, 1);
        EXPECT_EQ(redisplayRequests().output, 1);
        // Moves to a new pixel for each button (60, 100, 140, 180, 220), because a second press on
        // the same pixel would add nothing and break the running count.
        x += 40;
    }
}

TEST_F(InputWindowClicks, ReleaseOnlyRedrawsBothWindows) {
    const int buttons[] = {GLUT_LEFT_BUTTON, GLUT_MIDDLE_BUTTON, GLUT_RIGHT_BUTTON};
    for (int button : buttons) {
        SCOPED_TRACE(::testing::Message() << "button " << button);
        resetRedisplayRequests();
        // Pixel (200, 200) is one where a press does place a point, so the empty list is due to
        // GLUT_UP and not to the position.
        input->mouse(button, GLUT_UP, 200, 200);
        serveRedisplays();
        EXPECT_TRUE(points.empty());
        EXPECT_EQ(scene->hull->vertexMap.size(), 0u);
        EXPECT_EQ(redisplayRequests().input, 1);
        EXPECT_EQ(redisplayRequests().output, 1);
    }
}

TEST_F(InputWindowClicks, SecondPressOnTheSamePixelAddsNothing) {
    std::mt19937 generator(7u);
    SCOPED_TRACE("mt19937 seed 7");
    // Both ends are included, so edge pixels 0 and 400 can come up and must be accepted too. The
    // distribution's algorithm is left to the standard library, so the same seed can give other
    // pixels elsewhere; the trace prints the pair.
    std::uniform_int_distribution<int> pixel(0, 400);
    for (int round = 0; round < 20; ++round) {
        const int x = pixel(generator);
        const int y = pixel(generator);
        SCOPED_TRACE(::testing::Message() << "pixel (" << x << ", " << y << ")");
        points.clear();
        scene->reset();

        input->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
        input->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);

        EXPECT_EQ(points.size(), 1u);
        EXPECT_EQ(scene->hull->vertexMap.size(), 1u);
    }
}

// Regression: a window reshaped to zero size made the pixel conversion divide 0 by 0. The
// resulting NaN passed the range test and the point went into the list and the triangulation.
struct ZeroSizeCase {
    int width;
    int height;
    int x;
    int y;
};

// NaN compares false with everything, so a check such as x < -1 || x > 1 does not reject it. The
// rows cover both sides zero as well as only one.
TEST_F(InputWindowClicks, ClickAfterAReshapeToZeroSizeAddsNothing) {
    const ZeroSizeCase cases[] = {
        {0, 0, 0, 0},     {0, 0, 0, 5},     {0, 0, 5, 0},   {0, 0, 17, 33},
        {0, 400, 0, 200}, {400, 0, 200, 0}, {0, 400, 0, 0},
    };
    for (const ZeroSizeCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.width << " x " << c.height << ", click (" << c.x << ", " << c.y << ")");
        input->reshape(c.width, c.height);
        serveRedisplays();
        resetRedisplayRequests();
        // Compared with a count taken beforehand, so the test does not depend on how many vertices
        // an empty triangulation holds.
        const std::size_t verticesBefore = scene->triangulation->vertexMap.size();

        input->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, c.x, c.y);
        serveRedisplays();

        EXPECT_TRUE(points.empty());
        EXPECT_EQ(scene->triangulation->vertexMap.size(), verticesBefore);
        EXPECT_EQ(redisplayRequests().input, 0);
        EXPECT_EQ(redisplayRequests().output, 0);
    }
    // The window works again once it has a size.
    input->reshape(400, 400);
    input->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 200, 200);
    EXPECT_EQ(points.size(), 1u);
}

using InputWindowKeys = AppWindows;

struct InputKeyCase {
    unsigned char key;
    InputFlags toggled;  // which flags the key flips
    // Expected request for the input window only; the output window must get none in any row. 'r'
    // flips no flag and still redraws.
    bool redrawsSelf;
};

// Keys are case-sensitive: 'd' toggles while 'D' does nothing. 'R' is left out because it empties
// the scene, which would break the five-point check in later rows.
TEST_F(InputWindowKeys, KeyTable) {
    const InputKeyCase cases[] = {
        {'d', {true, false, false, false}, true},   {'c', {false, true, false, false}, true},
        {'v', {false, false, true, false}, true},   {'g', {false, false, false, true}, true},
        {'r', {false, false, false, false}, true},  {'D', {false, false, false, false}, false},
        {'C', {false, false, false, false}, false}, {'V', {false, false, false, false}, false},
        {'G', {false, false, false, false}, false}, {'Q', {false, false, false, false}, false},
        {'h', {false, false, false, false}, false}, {'e', {false, false, false, false}, false},
        {'+', {false, false, false, false}, false}, {'-', {false, false, false, false}, false},
        {' ', {false, false, false, false}, false}, {0, {false, false, false, false}, false},
        {255, {false, false, false, false}, false},
    };
    clickLattice(5);
    // Slope and lifted vertices are recorded once before all rows, so a change made by any key
    // shows up, even one that builds up over several presses.
    const double slope = scene->paraboloid->slope;
    const auto liftedBefore = liftedVertexIds();
    for (const InputKeyCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key code " << static_cast<int>(c.key));
        // The second press proves that the key toggles instead of just setting, and it returns the
        // flags to their state before the row.
        for (int press = 0; press < 2; ++press) {
            const InputFlags before = flagsOf(*input);
            // Copies the whole window object as a snapshot, so OutputWindow has to stay copyable
            // for this test.
            const OutputWindow outputBefore = *output;
            serveRedisplays();
            resetRedisplayRequests();

            input->keyboard(c.key, 10, 10);
            serveRedisplays();

            const InputFlags after = flagsOf(*input);
            // On bools, != acts as exclusive or: with toggled true the expected value is the
            // opposite of before, with false it is before itself.
            EXPECT_EQ(after.showDelaunay, before.showDelaunay != c.toggled.showDelaunay);
            EXPECT_EQ(after.showCircumcircles,
                      before.showCircumcircles != c.toggled.showCircumcircles);
            EXPECT_EQ(after.showVoronoi, before.showVoronoi != c.toggled.showVoronoi);
            EXPECT_EQ(after.showGrid, before.showGrid != c.toggled.showGrid);
            EXPECT_EQ(redisplayRequests().input, c.redrawsSelf ? 1 : 0);
            EXPECT_EQ(redisplayRequests().output, 0);
            // The output window's flags and the model are untouched.
            EXPECT_EQ(output->showDelaunay, outputBefore.showDelaunay);
            EXPECT_EQ(output->showHull, outputBefore.showHull);
            EXPECT_EQ(output->showEnvelope, outputBefore.showEnvelope);
            EXPECT_EQ(output->showGrid, outputBefore.showGrid);
            EXPECT_EQ(points.size(), 5u);
            EXPECT_EQ(scene->paraboloid->slope, slope);
            EXPECT_EQ(liftedVertexIds(), liftedBefore);
        }
    }
}

TEST_F(InputWindowKeys, CapitalREmptiesSceneAndListButKeepsFlags) {
    clickLattice(6);
    // Flips two flags first, so that a reset which also restored the flags would be caught by the
    // comparison below.
    input->keyboard('d', 0, 0);
    input->keyboard('g', 0, 0);
    const InputFlags flags = flagsOf(*input);
    // Moves the slope away from 1.0, so the later check for 1.0 shows that 'R' restored it.
    scene->paraboloid->changeSlope(0.5);
    serveRedisplays();
    resetRedisplayRequests();

    input->keyboard('R', 0, 0);
    serveRedisplays();

    EXPECT_TRUE(points.empty());
    EXPECT_EQ(scene->hull->vertexMap.size(), 0u);
    EXPECT_FALSE(scene->hull->valid);
    EXPECT_TRUE(scene->voronoi.empty());
    EXPECT_EQ(scene->paraboloid->slope, 1.0);
    EXPECT_EQ(flagsOf(*input), flags);
    EXPECT_EQ(redisplayRequests().input, 1);
    EXPECT_EQ(redisplayRequests().output, 1);

    // The next click is the first point of a fresh scene.
    input->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 200, 200);
    EXPECT_EQ(points.size(), 1u);
    EXPECT_EQ(scene->hull->vertexMap.size(), 1u);
}

TEST_F(InputWindowKeys, MotionOfEitherKindChangesNothing) {
    clickLattice(3);
    const InputFlags flags = flagsOf(*input);
    // Uses up the redisplays requested by the lattice clicks; left pending, they would be counted
    // against the motion handlers.
    serveRedisplays();
    resetRedisplayRequests();
    input->motion(30, 40);
    input->passiveMotion(300, 20);
    serveRedisplays();
    EXPECT_EQ(points.size(), 3u);
    EXPECT_EQ(flagsOf(*input), flags);
    EXPECT_EQ(redisplayRequests().input, 0);
    EXPECT_EQ(redisplayRequests().output, 0);
}

}  // namespace
