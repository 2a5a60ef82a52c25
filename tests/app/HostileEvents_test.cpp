// Hostile event streams on the real windows: degenerate reshapes with clicks around them, every
// key code in both windows, very long drags, both buttons at once and the tick counter's wrap in
// the middle of a spin. After each stream the camera, the points and every structure are finite
// and every checker passes.

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "app/InputWindow.h"
#include "app/OutputWindow.h"
#include "app/TickCounter.h"
#include "geometry/kernel/LiftSurface.h"
#include "geometry/kernel/Vertex.h"
#include "tests/app/AppWindowsFixture.h"
#include "tests/support/ClickLattice.h"
#include "tests/support/HullChecker.h"
#include "tests/support/SceneChecks.h"
#include "tests/support/TriangulationChecker.h"
#include "tests/support/VoronoiChecker.h"

namespace {

// The counter's last reading before it wraps to 0.
constexpr std::uint32_t lastTickBeforeWrap = 0xFFFFFFFFu;
// The window-relative coordinates an X server can report: 16-bit signed.
constexpr int smallestXCoordinate = -32768;
constexpr int largestXCoordinate = 32767;

bool finiteVertex(const Vertex* vertex) {
    for (int i = 0; i < vertex->coordCount; ++i) {
        if (!std::isfinite(vertex->coords[i])) {
            return false;
        }
    }
    return true;
}

// Every number the drawing reads from the model: points, plane and lifted vertices, envelope
// corners and planes, Voronoi centres and the paraboloid.
::testing::AssertionResult everythingFinite(const Scene& scene, const PointList& points) {
    for (const InputPoint& point : points) {
        if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
            return ::testing::AssertionFailure()
                   << "point (" << point.x << ", " << point.y << ") is not finite";
        }
    }
    for (const auto& entry : scene.triangulation->vertexMap) {
        if (!finiteVertex(entry.second)) {
            return ::testing::AssertionFailure() << "plane vertex " << entry.first;
        }
    }
    for (const auto& entry : scene.hull->vertexMap) {
        if (!finiteVertex(entry.second)) {
            return ::testing::AssertionFailure() << "lifted vertex " << entry.first;
        }
    }
    for (const Geometry::HullFace* face : scene.envelope) {
        for (int i = 0; i < face->vertexCount; ++i) {
            if (!finiteVertex(face->vertices[i])) {
                return ::testing::AssertionFailure()
                       << "corner " << i << " of envelope face " << face->id;
            }
        }
    }
    for (const auto& entry : scene.voronoi) {
        const double* center = entry.second->center;
        if (!std::isfinite(center[0]) || !std::isfinite(center[1])) {
            return ::testing::AssertionFailure() << "Voronoi vertex of face " << entry.first;
        }
    }
    const Paraboloid& surface = *scene.paraboloid;
    if (!std::isfinite(surface.slope) || !std::isfinite(surface.centerX) ||
        !std::isfinite(surface.centerY) || !std::isfinite(surface.offset)) {
        return ::testing::AssertionFailure() << "paraboloid parameters";
    }
    return ::testing::AssertionSuccess();
}

// Every camera and spin field finite; elevation and zoom within the limits dragging keeps.
::testing::AssertionResult cameraSound(const OutputWindow& window) {
    const double fields[] = {window.azimuth,  window.elevation,    window.zoom,
                             window.lastTick, window.spinVelocity, window.lastSampleTime,
                             window.viewSize, window.viewOffsetX,  window.viewOffsetY};
    for (double field : fields) {
        if (!std::isfinite(field)) {
            return ::testing::AssertionFailure()
                   << "a camera field is " << field << " (azimuth " << window.azimuth
                   << ", elevation " << window.elevation << ", zoom " << window.zoom << ", spin "
                   << window.spinVelocity << ")";
        }
    }
    for (double sample : window.velocitySamples) {
        if (!std::isfinite(sample)) {
            return ::testing::AssertionFailure() << "a velocity sample is " << sample;
        }
    }
    if (window.elevation < -90.0 || window.elevation > 90.0) {
        return ::testing::AssertionFailure() << "elevation " << window.elevation;
    }
    if (window.zoom < 1.0 || window.zoom > 10.0) {
        return ::testing::AssertionFailure() << "zoom " << window.zoom;
    }
    return ::testing::AssertionSuccess();
}

class HostileEvents : public AppWindows {
  protected:
    std::uint32_t time = startTime;

    void setTime(std::uint32_t milliseconds) {
        time = milliseconds;
        setManualTickCount(time);
    }
    // Wraps past 2^32 like the real counter.
    void advance(std::uint32_t milliseconds) { setTime(time + milliseconds); }

    // Clicks `count` points at seeded random pixels of the 400-pixel input window, spread in
    // the plane so that the scene has a solid hull (a row of lattice clicks lifts to a flat one).
    void clickSpread(int count, unsigned seed) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> pixel(40, 360);
        const std::size_t wanted = points.size() + static_cast<std::size_t>(count);
        while (points.size() < wanted) {
            const int x = pixel(random);
            const int y = pixel(random);
            input->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
            input->mouse(GLUT_LEFT_BUTTON, GLUT_UP, x, y);
        }
    }

    void expectIntact() {
        EXPECT_TRUE(cameraSound(*output));
        EXPECT_TRUE(everythingFinite(*scene, points));
        EXPECT_TRUE(checkScene(*scene));
    }
};

// ---------------------------------------------------------------------------------------------
// Degenerate reshapes, with clicks before, between and after them.

struct ReshapeStep {
    int width;
    int height;
};

const ReshapeStep reshapeSteps[] = {
    {400, 400}, {0, 0}, {1, 1}, {4000, 10}, {0, 0}, {10, 4000}, {1, 4000}, {1, 1}, {400, 400},
};

TEST_F(HostileEvents, ClicksAroundReshapesToZeroOneAndVeryThinSizes) {
    const unsigned seed = 20240501;
    std::mt19937 random(seed);
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    constexpr int randomClicksPerStep = 40;
    // Pixels beyond the window on every side reach the handler during a grab.
    constexpr int pixelsBeyond = 5;

    // Each stored point lies in the square, give or take one jitter step of the window it was
    // clicked in: a third of a pixel, 2 / 3 of a view unit in a 1-pixel window.
    double reach = 1.0;
    for (const ReshapeStep& step : reshapeSteps) {
        SCOPED_TRACE(::testing::Message() << "window " << step.width << " x " << step.height);
        input->reshape(step.width, step.height);
        output->reshape(step.width, step.height);
        // Both windows draw with the degenerate viewport.
        serveRedisplays();

        std::vector<std::pair<int, int>> clicks = {{0, 0},
                                                   {1, 1},
                                                   {step.width, step.height},
                                                   {step.width - 1, step.height - 1},
                                                   {-1, -1},
                                                   {step.width / 2, step.height / 2}};
        std::uniform_int_distribution<int> column(-pixelsBeyond, step.width + pixelsBeyond);
        std::uniform_int_distribution<int> row(-pixelsBeyond, step.height + pixelsBeyond);
        for (int i = 0; i < randomClicksPerStep; ++i) {
            clicks.emplace_back(column(random), row(random));
        }
        for (const auto& click : clicks) {
            input->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, click.first, click.second);
            input->mouse(GLUT_LEFT_BUTTON, GLUT_UP, click.first, click.second);
        }
        if (input->viewSize > 0.0) {
            reach = std::max(reach, 1.0 + ClickLattice::jitterStep(input->viewSize));
        }
        for (const InputPoint& point : points) {
            ASSERT_LE(std::fabs(point.x), reach) << point.x;
            ASSERT_LE(std::fabs(point.y), reach) << point.y;
        }
        serveRedisplays();
        expectIntact();
        if (HasFailure()) {
            return;
        }
    }
    // Back at 400 x 400 the window places points as before.
    const std::size_t before = points.size();
    input->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 3, 397);
    EXPECT_EQ(points.size(), before + 1);
}

// ---------------------------------------------------------------------------------------------
// Every key code in both windows, and every special key in the output window.

struct WindowState {
    bool inputFlags[4];
    bool outputFlags[8];
    double camera[3];
    LiftSurface paraboloid;
    std::size_t pointCount;
    std::size_t faceCount;
    std::vector<std::uint32_t> liftedIds;

    bool operator==(const WindowState& other) const {
        return std::memcmp(inputFlags, other.inputFlags, sizeof inputFlags) == 0 &&
               std::memcmp(outputFlags, other.outputFlags, sizeof outputFlags) == 0 &&
               std::memcmp(camera, other.camera, sizeof camera) == 0 &&
               std::memcmp(&paraboloid, &other.paraboloid, sizeof paraboloid) == 0 &&
               pointCount == other.pointCount && faceCount == other.faceCount &&
               liftedIds == other.liftedIds;
    }
};

class KeyFlood : public HostileEvents {
  protected:
    static constexpr int placedPoints = 12;
    static constexpr unsigned spreadSeed = 4711;

    void SetUp() override {
        HostileEvents::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        clickSpread(placedPoints, spreadSeed);
        ASSERT_TRUE(scene->hull->valid);
        serveRedisplays();
    }

    WindowState state() const {
        return WindowState{
            {input->showDelaunay, input->showCircumcircles, input->showVoronoi, input->showGrid},
            {output->showDelaunay, output->showCircumcircles, output->showVoronoi, output->showHull,
             output->showEnvelope, output->showParaboloid, output->showProjectionLines,
             output->showGrid},
            {output->azimuth, output->elevation, output->zoom},
            scene->paraboloid->surface(),
            points.size(),
            scene->triangulation->faceMap.size(),
            liftedVertexIds()};
    }

    // Presses `key` through `press`. A key outside `commands` must change nothing and ask for
    // no redisplay; after every key the structures are intact. After "R" the lattice is placed
    // again so that later keys act on a scene with a hull.
    template <typename Press>
    void floodKeys(const std::string& commands, const char* windowName, Press press) {
        for (int code = 0; code < 256; ++code) {
            const auto key = static_cast<unsigned char>(code);
            if (key == 'q') {
                continue;  // ends the process; its own test runs it in a child
            }
            SCOPED_TRACE(::testing::Message() << windowName << " window, key code " << code);
            const WindowState before = state();
            resetRedisplayRequests();
            press(key);
            serveRedisplays();
            if (commands.find(static_cast<char>(key)) == std::string::npos) {
                EXPECT_TRUE(state() == before);
                EXPECT_EQ(redisplayRequests().input, 0);
                EXPECT_EQ(redisplayRequests().output, 0);
            }
            expectIntact();
            if (HasFailure()) {
                return;
            }
            if (points.empty()) {
                clickSpread(placedPoints, spreadSeed);
            }
        }
    }
};

TEST_F(KeyFlood, EveryKeyCodeInTheInputWindow) {
    floodKeys("rRdcvg", "input", [&](unsigned char key) { input->keyboard(key, 200, 200); });
}

TEST_F(KeyFlood, EveryKeyCodeInTheOutputWindow) {
    floodKeys("Rrdcvhelpg+-", "output",
              [&](unsigned char key) { output->keyboard(key, 200, 200); });
}

TEST_F(KeyFlood, EverySpecialKeyInTheOutputWindow) {
    // GLUT's special codes are small positive numbers (function keys 1-12, the navigation keys
    // from 100, freeglut's extras above them); the arrows 100-103 are the only commands.
    constexpr int highestCode = 511;
    for (int round = 0; round < 2; ++round) {
        for (int code = -1; code <= highestCode; ++code) {
            SCOPED_TRACE(::testing::Message() << "special key " << code << ", round " << round);
            const WindowState before = state();
            resetRedisplayRequests();
            output->specialKey(code, 200, 200);
            serveRedisplays();
            const bool arrow = code >= GLUT_KEY_LEFT && code <= GLUT_KEY_DOWN;
            if (arrow) {
                EXPECT_EQ(redisplayRequests().output, 1);
            } else {
                EXPECT_TRUE(state() == before);
                EXPECT_EQ(redisplayRequests().output, 0);
            }
            EXPECT_EQ(redisplayRequests().input, 0);
            expectIntact();
            if (HasFailure()) {
                return;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Long drags with every button, the timer ticking and the counter wrapping under them.

struct DragFlood {
    const char* name;
    bool left;
    bool right;
    bool middle;
};

void PrintTo(const DragFlood& c, std::ostream* out) { *out << c.name; }

const DragFlood dragFloods[] = {
    {"left drag", true, false, false},
    {"right drag", false, true, false},
    {"middle drag", false, false, true},
    {"left and right held together", true, true, false},
};

class LongDrag : public HostileEvents, public ::testing::WithParamInterface<DragFlood> {};

TEST_P(LongDrag, HundredThousandMotionsKeepTheCameraSound) {
    const DragFlood& c = GetParam();
    const unsigned seed = 7919;
    std::mt19937 random(seed);
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    constexpr int motions = 100000;
    constexpr int motionsPerTick = 30;
    constexpr int motionsPerFrame = 5000;
    // Half of the drag before the counter wraps, half after.
    setTime(lastTickBeforeWrap - motions / 2);
    clickSpread(8, seed);
    output->spinTick();
    output->spinVelocity = 60.0;  // a running spin, paused or not by the buttons

    if (c.right) {
        output->mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 200, 200);
    }
    if (c.left) {
        output->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 200, 200);
    }
    if (c.middle) {
        output->mouse(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 200, 200);
    }

    // A random walk of the pointer with the odd jump anywhere in the X coordinate range.
    std::uniform_int_distribution<int> step(-40, 40);
    std::uniform_int_distribution<int> anywhere(smallestXCoordinate, largestXCoordinate);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<std::uint32_t> pause(0, 2);
    int x = 200;
    int y = 200;
    for (int i = 0; i < motions; ++i) {
        if (percent(random) == 0) {
            x = anywhere(random);
            y = anywhere(random);
        } else {
            x = std::min(std::max(x + step(random), smallestXCoordinate), largestXCoordinate);
            y = std::min(std::max(y + step(random), smallestXCoordinate), largestXCoordinate);
        }
        advance(pause(random));
        output->motion(x, y);
        if (i % motionsPerTick == 0) {
            output->spinTick();
        }
        if (i % motionsPerFrame == 0) {
            serveRedisplays();
        }
        const bool sound = cameraSound(*output);
        if (!sound) {
            ASSERT_TRUE(cameraSound(*output))
                << "after motion " << i << " to (" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(output->rotating, c.left);
    EXPECT_EQ(output->zooming, c.right);

    if (c.left) {
        output->mouse(GLUT_LEFT_BUTTON, GLUT_UP, x, y);
    }
    if (c.right) {
        output->mouse(GLUT_RIGHT_BUTTON, GLUT_UP, x, y);
    }
    if (c.middle) {
        output->mouse(GLUT_MIDDLE_BUTTON, GLUT_UP, x, y);
    }
    // Whatever spin the release left runs on.
    for (int i = 0; i < 100; ++i) {
        advance(30);
        output->spinTick();
    }
    serveRedisplays();
    EXPECT_FALSE(output->rotating);
    EXPECT_FALSE(output->zooming);
    expectIntact();
}

INSTANTIATE_TEST_SUITE_P(Floods, LongDrag, ::testing::ValuesIn(dragFloods), CaseNamer());

// Presses and releases of both buttons in every order: the flags follow the buttons, the left
// button turns the view whenever it is held, and the right one zooms only alone.
struct ButtonEvent {
    int button;  // GLUT_LEFT_BUTTON or GLUT_RIGHT_BUTTON; -1 for a motion of 10 pixels down
    int state;
};

struct ButtonOrder {
    const char* name;
    std::vector<ButtonEvent> events;
};

void PrintTo(const ButtonOrder& c, std::ostream* out) { *out << c.name; }

constexpr int drag = -1;
const ButtonOrder buttonOrders[] = {
    {"left first, left released first",
     {{GLUT_LEFT_BUTTON, GLUT_DOWN},
      {GLUT_RIGHT_BUTTON, GLUT_DOWN},
      {drag, 0},
      {GLUT_LEFT_BUTTON, GLUT_UP},
      {drag, 0},
      {drag, 0},
      {GLUT_RIGHT_BUTTON, GLUT_UP},
      {drag, 0}}},
    {"left first, right released first",
     {{GLUT_LEFT_BUTTON, GLUT_DOWN},
      {GLUT_RIGHT_BUTTON, GLUT_DOWN},
      {drag, 0},
      {GLUT_RIGHT_BUTTON, GLUT_UP},
      {drag, 0},
      {GLUT_LEFT_BUTTON, GLUT_UP},
      {drag, 0}}},
    {"right first, left released first",
     {{GLUT_RIGHT_BUTTON, GLUT_DOWN},
      {drag, 0},
      {GLUT_LEFT_BUTTON, GLUT_DOWN},
      {drag, 0},
      {GLUT_LEFT_BUTTON, GLUT_UP},
      {drag, 0},
      {GLUT_RIGHT_BUTTON, GLUT_UP},
      {drag, 0}}},
    {"right first, right released first",
     {{GLUT_RIGHT_BUTTON, GLUT_DOWN},
      {GLUT_LEFT_BUTTON, GLUT_DOWN},
      {drag, 0},
      {GLUT_RIGHT_BUTTON, GLUT_UP},
      {drag, 0},
      {GLUT_LEFT_BUTTON, GLUT_UP},
      {drag, 0}}},
    {"double presses and stray releases",
     {{GLUT_RIGHT_BUTTON, GLUT_UP},
      {GLUT_LEFT_BUTTON, GLUT_UP},
      {GLUT_LEFT_BUTTON, GLUT_DOWN},
      {GLUT_LEFT_BUTTON, GLUT_DOWN},
      {GLUT_RIGHT_BUTTON, GLUT_DOWN},
      {GLUT_RIGHT_BUTTON, GLUT_DOWN},
      {drag, 0},
      {GLUT_LEFT_BUTTON, GLUT_UP},
      {GLUT_LEFT_BUTTON, GLUT_UP},
      {drag, 0},
      {GLUT_RIGHT_BUTTON, GLUT_UP},
      {GLUT_RIGHT_BUTTON, GLUT_UP},
      {drag, 0}}},
};

class BothButtons : public HostileEvents, public ::testing::WithParamInterface<ButtonOrder> {};

TEST_P(BothButtons, FlagsFollowTheButtonsAndTheLeftWins) {
    const ButtonOrder& c = GetParam();
    clickSpread(8, 99);
    bool left = false;
    bool right = false;
    int y = 100;
    for (std::size_t i = 0; i < c.events.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "event " << i);
        const ButtonEvent& event = c.events[i];
        advance(10);
        output->spinTick();
        if (event.button == drag) {
            const double zoomBefore = output->zoom;
            const double elevationBefore = output->elevation;
            y += 10;
            output->motion(200, y);
            if (left) {
                EXPECT_EQ(output->zoom, zoomBefore) << "the left button wins";
                EXPECT_NE(output->elevation, elevationBefore);
            } else if (right) {
                EXPECT_EQ(output->elevation, elevationBefore);
                EXPECT_NE(output->zoom, zoomBefore);
            } else {
                EXPECT_EQ(output->zoom, zoomBefore);
                EXPECT_EQ(output->elevation, elevationBefore);
            }
        } else {
            output->mouse(event.button, event.state, 200, y);
            (event.button == GLUT_LEFT_BUTTON ? left : right) = event.state == GLUT_DOWN;
        }
        EXPECT_EQ(output->rotating, left);
        EXPECT_EQ(output->zooming, right);
        EXPECT_TRUE(cameraSound(*output));
    }
    serveRedisplays();
    expectIntact();
}

INSTANTIATE_TEST_SUITE_P(Orders, BothButtons, ::testing::ValuesIn(buttonOrders), CaseNamer());

// ---------------------------------------------------------------------------------------------
// The tick counter wrapping past 2^32. Differences are taken modulo 2^32, so a tick just past
// the wrap measures the real few milliseconds.

struct WrapCase {
    const char* name;
    double spin;               // degrees per second at the first tick
    std::uint32_t beforeWrap;  // milliseconds from the first tick to the wrap
    std::uint32_t tickLength;  // milliseconds per tick
};

void PrintTo(const WrapCase& c, std::ostream* out) { *out << c.name; }

const WrapCase wrapCases[] = {
    {"steady spin, wrap in the middle of a tick", 50.0, 15, 30},
    {"steady spin, tick lands on 0", 50.0, 30, 30},
    {"steady spin, tick lands one before the wrap", 50.0, 31, 30},
    {"backwards spin", -80.0, 7, 30},
    {"fast spin decaying through the wrap", 200.0, 45, 30},
    {"late tick across the wrap", 50.0, 500, 1000},
};

class CounterWrap : public HostileEvents, public ::testing::WithParamInterface<WrapCase> {};

// The fault: the elapsed time of the tick across the wrap came out as minus 49.7 days, which
// turned the view by millions of degrees and left the azimuth far outside 0..360.
TEST_P(CounterWrap, TickAcrossTheWrapTurnsByTheRealElapsedTime) {
    const WrapCase& c = GetParam();
    constexpr int ticks = 10;
    setTime(lastTickBeforeWrap - c.beforeWrap + 1);
    output->spinTick();
    output->spinVelocity = c.spin;
    for (int i = 0; i < ticks; ++i) {
        SCOPED_TRACE(::testing::Message() << "tick " << i << " at " << time + c.tickLength);
        const double azimuthBefore = output->azimuth;
        const double speed = output->spinVelocity;
        advance(c.tickLength);
        output->spinTick();
        double turn = output->azimuth - azimuthBefore;
        if (turn > 180.0) turn -= 360.0;
        if (turn < -180.0) turn += 360.0;
        EXPECT_NEAR(turn, c.tickLength / 1000.0 * speed, 1e-9);
        EXPECT_GE(output->azimuth, 0.0);
        EXPECT_LE(output->azimuth, 360.0);
        EXPECT_EQ(output->lastTick, static_cast<double>(time));
    }
    EXPECT_LT(time, c.tickLength * ticks) << "the counter wrapped";
    EXPECT_TRUE(cameraSound(*output));
}

INSTANTIATE_TEST_SUITE_P(Cases, CounterWrap, ::testing::ValuesIn(wrapCases), CaseNamer());

// The fault: a drag sample taken across the wrap divided by minus 49.7 days and came out as
// almost 0, so a flick across the wrap was slower than the drag.
TEST_F(HostileEvents, FlickAcrossTheCounterWrapKeepsItsSpeed) {
    // The first rotating motion of the run only starts the sample clock.
    output->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 200);
    output->motion(100, 200);
    output->mouse(GLUT_LEFT_BUTTON, GLUT_UP, 100, 200);

    // Ten motions of 3 pixels every 10 ms, the counter wrapping after the fifth.
    setTime(lastTickBeforeWrap - 49);
    output->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 200);
    int x = 100;
    for (int i = 0; i < 10; ++i) {
        advance(10);
        x += 3;
        output->motion(x, 200);
    }
    output->mouse(GLUT_LEFT_BUTTON, GLUT_UP, x, 200);
    ASSERT_LT(time, 100u) << "the counter wrapped";
    EXPECT_EQ(output->sampleCount, 10);
    for (double sample : output->velocitySamples) {
        if (sample != 0.0) {
            EXPECT_DOUBLE_EQ(sample, 30.0);
        }
    }
    EXPECT_DOUBLE_EQ(output->spinVelocity, 30.0);
}

}  // namespace
