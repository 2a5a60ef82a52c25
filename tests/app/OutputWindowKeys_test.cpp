// The output window's keyboard and arrow keys: flags, the paraboloid and the relift they
// trigger, and which windows they redraw.

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <array>

#include "app/InputWindow.h"
#include "app/OutputWindow.h"
#include "tests/app/AppWindowsFixture.h"

namespace {

// Sets the length of OutputFlags and must grow with the list in flagsOf(), whose order gives each
// flag its index.
constexpr std::size_t outputFlagCount = 8;
using OutputFlags = std::array<bool, outputFlagCount>;

// In the order d, c, v, h, e, p, l, g.
OutputFlags flagsOf(const OutputWindow& window) {
    return {
        window.showDelaunay, window.showCircumcircles, window.showVoronoi,         window.showHull,
        window.showEnvelope, window.showParaboloid,    window.showProjectionLines, window.showGrid};
}

// The fixture starts each test with six placed points, a valid hull and redraw counts at zero, so
// a test can expect an exact count of requests from its own key presses.
class OutputKeys : public AppWindows {
  protected:
    static constexpr int placedPoints = 6;

    void SetUp() override {
        AppWindows::SetUp();
        // A fatal failure in the base SetUp() only returns from that function, so without this
        // check the code below would go on to use a scene that may not have been set up.
        if (HasFatalFailure()) {
            return;
        }
        clickLattice(placedPoints);
        ASSERT_TRUE(scene->hull->valid);
        // The clicks above may leave redraws waiting. They are served first and the counts cleared
        // after, so none of them is charged to the test's first key.
        serveRedisplays();
        resetRedisplayRequests();
    }
};

struct ToggleCase {
    unsigned char key;
    int flag;  // index into OutputFlags; -1 for a key that does nothing
};

TEST_F(OutputKeys, ToggleKeysFlipOneFlagAndRedrawOnlyThisWindow) {
    // Capitals stand beside their small letters to show that case matters, and 0 and 255 are the
    // two ends of unsigned char. Keys with other effects, such as 'r', 'R', 'q', '+' and '-', are
    // left out because the checks below expect the points and the slope to stay put.
    const ToggleCase cases[] = {
        {'d', 0},  {'c', 1},  {'v', 2},  {'h', 3},  {'e', 4},  {'p', 5},
        {'l', 6},  {'g', 7},  {'D', -1}, {'H', -1}, {'E', -1}, {'Q', -1},
        {'x', -1}, {'=', -1}, {'_', -1}, {0, -1},   {255, -1},
    };
    // These ids reveal a relift: lifting again makes new vertices with new ids, so an unchanged
    // list means that the hull was left alone.
    const auto lifted = liftedVertexIds();
    const bool inputVoronoi = input->showVoronoi;
    for (const ToggleCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key code " << static_cast<int>(c.key));
        // The second press flips the flag back, so each case hands the next one the flags it
        // found. Key 'c', for example, changes entry 1 and then restores it.
        for (int press = 0; press < 2; ++press) {
            // Reading the flags just before the press keeps the test independent of their starting
            // values.
            OutputFlags expected = flagsOf(*output);
            if (c.flag >= 0) {
                expected[c.flag] = !expected[c.flag];
            }
            resetRedisplayRequests();

            output->keyboard(c.key, 5, 5);
            serveRedisplays();

            EXPECT_EQ(flagsOf(*output), expected);
            EXPECT_EQ(redisplayRequests().output, c.flag >= 0 ? 1 : 0);
            EXPECT_EQ(redisplayRequests().input, 0);
            EXPECT_EQ(liftedVertexIds(), lifted);
            EXPECT_EQ(scene->paraboloid->slope, 1.0);
            EXPECT_EQ(input->showVoronoi, inputVoronoi);
            EXPECT_EQ(points.size(), static_cast<std::size_t>(placedPoints));
        }
    }
}

TEST_F(OutputKeys, PlusAndMinusChangeTheSlopeAndRelift) {
    const auto liftedBefore = liftedVertexIds();
    output->keyboard('+', 0, 0);
    serveRedisplays();
    EXPECT_DOUBLE_EQ(scene->paraboloid->slope, 1.1);
    const auto liftedAfterPlus = liftedVertexIds();
    EXPECT_EQ(liftedAfterPlus.size(), liftedBefore.size());
    // The smallest new id must exceed the largest old one, so no lifted vertex was reused. Reading
    // them with front() and back() relies on liftedVertexIds() being in ascending order.
    EXPECT_GT(liftedAfterPlus.front(), liftedBefore.back());
    EXPECT_TRUE(scene->hull->valid);
    EXPECT_EQ(redisplayRequests().output, 1);
    EXPECT_EQ(redisplayRequests().input, 0);

    resetRedisplayRequests();
    output->keyboard('-', 0, 0);
    output->keyboard('-', 0, 0);
    serveRedisplays();
    // Two steps of a tenth down from 1.1 give 0.9. The tolerance allows for the rounding that
    // repeated steps add up.
    EXPECT_NEAR(scene->paraboloid->slope, 0.9, 1e-12);
    EXPECT_GT(liftedVertexIds().front(), liftedAfterPlus.back());
    // Both presses come before a single serveRedisplays(), yet two requests are expected: they are
    // counted per press and not merged.
    EXPECT_EQ(redisplayRequests().output, 2);
    EXPECT_EQ(redisplayRequests().input, 0);
    EXPECT_EQ(points.size(), static_cast<std::size_t>(placedPoints));
}

TEST_F(OutputKeys, MinusAtTheLowestSlopeStillRelifts) {
    // Lower the slope until a further step is refused.
    for (int i = 0; i < 30; ++i) {
        output->keyboard('-', 0, 0);
    }
    const double lowest = scene->paraboloid->slope;
    output->keyboard('-', 0, 0);
    ASSERT_EQ(scene->paraboloid->slope, lowest);
    ASSERT_LT(lowest, 0.2);
    const auto liftedBefore = liftedVertexIds();
    serveRedisplays();
    resetRedisplayRequests();

    output->keyboard('-', 0, 0);
    serveRedisplays();

    EXPECT_EQ(scene->paraboloid->slope, lowest);
    const auto liftedAfter = liftedVertexIds();
    ASSERT_EQ(liftedAfter.size(), liftedBefore.size());
    EXPECT_GT(liftedAfter.front(), liftedBefore.back());  // a new hull of fresh lifts
    EXPECT_TRUE(scene->hull->valid);
    EXPECT_EQ(redisplayRequests().output, 1);
}

struct ArrowCase {
    int key;
    double centerX;
    double centerY;
};

TEST_F(OutputKeys, ArrowKeysMoveTheApexByAQuarterAndRelift) {
    // The rows build on each other, so their order matters: each centre is the result of all keys
    // so far. Left gives (-0.25, 0), up adds 0.25 to y, right brings x back to 0, and two downs
    // take y from 0.25 through 0 to -0.25.
    const ArrowCase cases[] = {
        {GLUT_KEY_LEFT, -0.25, 0.0}, {GLUT_KEY_UP, -0.25, 0.25},  {GLUT_KEY_RIGHT, 0.0, 0.25},
        {GLUT_KEY_DOWN, 0.0, 0.0},   {GLUT_KEY_DOWN, 0.0, -0.25},
    };
    for (const ArrowCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "special key " << c.key);
        const auto liftedBefore = liftedVertexIds();
        resetRedisplayRequests();

        output->specialKey(c.key, 0, 0);
        serveRedisplays();

        EXPECT_DOUBLE_EQ(scene->paraboloid->centerX, c.centerX);
        EXPECT_DOUBLE_EQ(scene->paraboloid->centerY, c.centerY);
        EXPECT_GT(liftedVertexIds().front(), liftedBefore.back());
        // The lifts follow the moved surface.
        for (const auto& entry : scene->hull->vertexMap) {
            const Vertex* lifted = entry.second;
            EXPECT_DOUBLE_EQ(lifted->z(), scene->paraboloid->heightAt(lifted->x(), lifted->y()));
        }
        EXPECT_EQ(redisplayRequests().output, 1);
        EXPECT_EQ(redisplayRequests().input, 0);
    }
}

TEST_F(OutputKeys, OtherSpecialKeysDoNothing) {
    // The codes 99 and 104 lie directly on either side of the four arrow keys, which freeglut
    // numbers 100 to 103.
    const int keys[] = {GLUT_KEY_F1, GLUT_KEY_F12, GLUT_KEY_PAGE_UP, GLUT_KEY_HOME, GLUT_KEY_INSERT,
                        99,          104};
    const auto lifted = liftedVertexIds();
    for (int key : keys) {
        SCOPED_TRACE(::testing::Message() << "special key " << key);
        resetRedisplayRequests();
        output->specialKey(key, 0, 0);
        serveRedisplays();
        EXPECT_EQ(scene->paraboloid->centerX, 0.0);
        EXPECT_EQ(scene->paraboloid->centerY, 0.0);
        EXPECT_EQ(liftedVertexIds(), lifted);
        EXPECT_EQ(redisplayRequests().output, 0);
    }
}

TEST_F(OutputKeys, SmallRRestoresTheParaboloidOnly) {
    output->keyboard('+', 0, 0);
    // Five steps put the apex outside the square, which lowers the offset.
    for (int i = 0; i < 5; ++i) {
        output->specialKey(GLUT_KEY_RIGHT, 0, 0);
    }
    // Without a changed offset, the later check that 'r' brings it back to 1.0 would prove
    // nothing.
    ASSERT_NE(scene->paraboloid->offset, 1.0);
    // Moves one flag away from its starting value, so that a reset of the flags by 'r' would show
    // up.
    output->keyboard('e', 0, 0);
    const OutputFlags flags = flagsOf(*output);
    const std::size_t triangles = scene->triangulation->faceMap.size();
    const auto liftedBefore = liftedVertexIds();
    serveRedisplays();
    resetRedisplayRequests();

    output->keyboard('r', 0, 0);
    serveRedisplays();

    EXPECT_EQ(scene->paraboloid->slope, 1.0);
    EXPECT_EQ(scene->paraboloid->centerX, 0.0);
    EXPECT_EQ(scene->paraboloid->centerY, 0.0);
    EXPECT_EQ(scene->paraboloid->offset, 1.0);
    EXPECT_GT(liftedVertexIds().front(), liftedBefore.back());
    EXPECT_EQ(points.size(), static_cast<std::size_t>(placedPoints));
    EXPECT_EQ(scene->triangulation->faceMap.size(), triangles);
    EXPECT_EQ(flagsOf(*output), flags);
    EXPECT_EQ(redisplayRequests().output, 1);
    EXPECT_EQ(redisplayRequests().input, 0);
}

TEST_F(OutputKeys, CapitalREmptiesEverythingKeepsFlagsAndRedrawsBoth) {
    output->keyboard('v', 0, 0);
    output->keyboard('p', 0, 0);
    output->keyboard('+', 0, 0);
    const OutputFlags flags = flagsOf(*output);
    // Differs from the starting azimuth of 45, so the check at the end can tell a kept camera from
    // a reset one.
    output->azimuth = 100.0;
    serveRedisplays();
    resetRedisplayRequests();

    output->keyboard('R', 0, 0);
    serveRedisplays();

    EXPECT_TRUE(points.empty());
    EXPECT_EQ(scene->hull->vertexMap.size(), 0u);
    EXPECT_FALSE(scene->hull->valid);
    EXPECT_TRUE(scene->envelope.empty());
    EXPECT_EQ(scene->paraboloid->slope, 1.0);
    EXPECT_EQ(flagsOf(*output), flags);
    EXPECT_EQ(output->azimuth, 100.0);
    EXPECT_EQ(redisplayRequests().output, 1);
    // Clearing the points changes what both windows show, so the input window is redrawn too,
    // unlike after 'r'.
    EXPECT_EQ(redisplayRequests().input, 1);
}

}  // namespace
