// The output window's camera, spin and keys on real freeglut windows, with the tick counter
// driven by hand.

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "app/InputWindow.h"
#include "app/OutputWindow.h"
#include "app/TickCounter.h"
#include "tests/app/AppWindowsFixture.h"

namespace {

class OutputCamera : public AppWindows {
  protected:
    std::uint32_t time = startTime;

    void advance(std::uint32_t milliseconds) {
        time += milliseconds;
        setManualTickCount(time);
    }

    // Left press at (mouseX, 200); then, for each entry of dxs, time moves by dt and the mouse
    // by that many pixels to the right; then the release. The very first rotating motion of
    // the run takes no sample, so a drag meant to give exact samples starts after warmUp().
    void flick(const std::vector<int>& dxs, std::uint32_t dt) {
        int x = 100;
        output->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, 200);
        for (int dx : dxs) {
            advance(dt);
            x += dx;
            output->motion(x, 200);
        }
        output->mouse(GLUT_LEFT_BUTTON, GLUT_UP, x, 200);
    }

    // One drag of one motion, so that sampling has started for the rest of the run.
    void warmUp() {
        output->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 200);
        output->motion(100, 200);
        output->mouse(GLUT_LEFT_BUTTON, GLUT_UP, 100, 200);
        ASSERT_TRUE(output->samplingStarted);
        ASSERT_EQ(output->spinVelocity, 0.0);
    }

    void tick(std::uint32_t milliseconds) {
        advance(milliseconds);
        output->spinTick();
    }

    // The first tick of the run only starts the clock.
    void startTicks() {
        output->spinTick();
        ASSERT_TRUE(output->tickStarted);
    }
};

struct FlickCase {
    const char* name;
    int samples;
    int dx;       // pixels per motion
    unsigned dt;  // milliseconds per motion
    double spin;  // degrees per second after the release
};

// Failure messages and test listings show the case by its description.
void PrintTo(const FlickCase& c, std::ostream* out) { *out << c.name; }

// A sample is 100 dx / dt; the release divides the ring's sum by the number of samples.
const FlickCase flickCases[] = {
    {"ten samples summing to 300", 10, 3, 10, 30.0},
    {"the same to the left", 10, -3, 10, -30.0},
    {"sixty samples, the newest 25 summing to 300", 60, 12, 100, 0.0},
    {"twenty-five samples fill the ring", 25, 3, 10, 30.0},
    {"mean exactly 20 is kept", 10, 1, 5, 20.0},
    {"mean just under 20 is dropped", 10, 2, 11, 0.0},
    {"minus 20 is kept", 10, -1, 5, -20.0},
    {"no sample at all", 0, 3, 10, 0.0},
};

class Flick : public OutputCamera, public ::testing::WithParamInterface<FlickCase> {};

TEST_P(Flick, ReleaseSetsTheSpin) {
    const FlickCase& c = GetParam();
    warmUp();
    flick(std::vector<int>(c.samples, c.dx), c.dt);
    EXPECT_EQ(output->sampleCount, c.samples);
    EXPECT_DOUBLE_EQ(output->spinVelocity, c.spin);
    EXPECT_FALSE(output->rotating);
    EXPECT_EQ(output->lastMouseX, -1);
    EXPECT_EQ(output->lastMouseY, -1);
}

INSTANTIATE_TEST_SUITE_P(Cases, Flick, ::testing::ValuesIn(flickCases), CaseNamer());

TEST_F(OutputCamera, LongDragOverwritesTheOldestSlotAndDividesByAllSamples) {
    // A first fast sample of 1000, then 25 of 30: the 26th lands in slot 0 over the 1000, so
    // the ring sums to 750, divided by 26 samples.
    warmUp();
    output->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 200);
    advance(1);
    output->motion(110, 200);
    int x = 110;
    for (int i = 0; i < 25; ++i) {
        advance(10);
        x += 3;
        output->motion(x, 200);
    }
    output->mouse(GLUT_LEFT_BUTTON, GLUT_UP, x, 200);
    EXPECT_EQ(output->sampleCount, 26);
    EXPECT_DOUBLE_EQ(output->spinVelocity, 750.0 / 26.0);
}

TEST_F(OutputCamera, MotionWithoutElapsedTimeTakesNoSample) {
    warmUp();
    output->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 200);
    advance(10);
    output->motion(103, 200);
    output->motion(153, 200);  // same millisecond: turns the view, takes no sample
    EXPECT_EQ(output->sampleCount, 1);
    EXPECT_DOUBLE_EQ(output->azimuth, 45.0 + 0.5 * 53);
    output->mouse(GLUT_LEFT_BUTTON, GLUT_UP, 153, 200);
    EXPECT_DOUBLE_EQ(output->spinVelocity, 30.0);

    // A press and a release without any motion leaves no spin either.
    output->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 200);
    advance(500);
    output->mouse(GLUT_LEFT_BUTTON, GLUT_UP, 100, 200);
    EXPECT_EQ(output->spinVelocity, 0.0);
}

TEST_F(OutputCamera, FirstRotatingMotionOfTheRunTurnsButTakesNoSample) {
    output->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 200);
    advance(10);
    output->motion(106, 204);
    EXPECT_EQ(output->sampleCount, 0);
    EXPECT_TRUE(output->samplingStarted);
    EXPECT_DOUBLE_EQ(output->azimuth, 48.0);
    EXPECT_DOUBLE_EQ(output->elevation, 47.0);
    advance(10);
    output->motion(109, 204);
    EXPECT_EQ(output->sampleCount, 1);
    EXPECT_DOUBLE_EQ(output->velocitySamples[0], 30.0);
    output->mouse(GLUT_LEFT_BUTTON, GLUT_UP, 109, 204);

    // Sampling stays started for later drags of the run.
    output->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 200);
    advance(10);
    output->motion(103, 200);
    EXPECT_EQ(output->sampleCount, 1);
}

struct DragCase {
    const char* name;
    int button;
    double startAzimuth;
    int dx;
    int dy;
    double azimuth;
    double elevation;
    double zoom;
};

// Failure messages and test listings show the case by its description.
void PrintTo(const DragCase& c, std::ostream* out) { *out << c.name; }

const DragCase dragCases[] = {
    {"azimuth wraps past 360", GLUT_LEFT_BUTTON, 359.5, 2, 0, 0.5, 45.0, 3.0},
    {"azimuth wraps below 0", GLUT_LEFT_BUTTON, 0.5, -2, 0, 359.5, 45.0, 3.0},
    {"exactly 360 stays", GLUT_LEFT_BUTTON, 359.0, 2, 0, 360.0, 45.0, 3.0},
    {"exactly 0 stays", GLUT_LEFT_BUTTON, 1.0, -2, 0, 0.0, 45.0, 3.0},
    {"elevation stops at 90", GLUT_LEFT_BUTTON, 45.0, 0, 200, 45.0, 90.0, 3.0},
    {"elevation stops at -90", GLUT_LEFT_BUTTON, 45.0, 0, -400, 45.0, -90.0, 3.0},
    {"dragging down zooms out", GLUT_RIGHT_BUTTON, 45.0, 30, 50, 45.0, 45.0, 3.5},
    {"zoom stops at 10", GLUT_RIGHT_BUTTON, 45.0, 0, 1000, 45.0, 45.0, 10.0},
    {"zoom stops at 1", GLUT_RIGHT_BUTTON, 45.0, 0, -500, 45.0, 45.0, 1.0},
    {"middle drag changes nothing", GLUT_MIDDLE_BUTTON, 45.0, 40, 40, 45.0, 45.0, 3.0},
};

class Drag : public OutputCamera, public ::testing::WithParamInterface<DragCase> {};

TEST_P(Drag, MovesTheCameraWithinItsLimits) {
    const DragCase& c = GetParam();
    output->azimuth = c.startAzimuth;
    output->mouse(c.button, GLUT_DOWN, 200, 200);
    advance(10);
    serveRedisplays();
    resetRedisplayRequests();

    output->motion(200 + c.dx, 200 + c.dy);
    serveRedisplays();

    EXPECT_DOUBLE_EQ(output->azimuth, c.azimuth);
    EXPECT_DOUBLE_EQ(output->elevation, c.elevation);
    EXPECT_DOUBLE_EQ(output->zoom, c.zoom);
    EXPECT_EQ(output->lastMouseX, 200 + c.dx);
    EXPECT_EQ(output->lastMouseY, 200 + c.dy);
    EXPECT_EQ(redisplayRequests().output, 1);
    EXPECT_EQ(redisplayRequests().input, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Drag, ::testing::ValuesIn(dragCases), CaseNamer());

TEST_F(OutputCamera, LeftButtonWinsWhenBothAreHeld) {
    output->mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 200, 200);
    output->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 200, 200);
    output->motion(200, 220);
    EXPECT_DOUBLE_EQ(output->elevation, 55.0);
    EXPECT_DOUBLE_EQ(output->zoom, 3.0);
    output->mouse(GLUT_LEFT_BUTTON, GLUT_UP, 200, 220);
    EXPECT_TRUE(output->zooming);
    output->mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 200, 220);
    output->motion(200, 240);
    EXPECT_DOUBLE_EQ(output->zoom, 3.2);
    output->mouse(GLUT_RIGHT_BUTTON, GLUT_UP, 200, 240);
    EXPECT_FALSE(output->zooming);
    EXPECT_EQ(output->lastMouseX, -1);
}

TEST_F(OutputCamera, FirstTickOnlyRecordsTheTime) {
    output->spinVelocity = 50.0;
    serveRedisplays();
    resetRedisplayRequests();
    output->spinTick();
    serveRedisplays();
    EXPECT_TRUE(output->tickStarted);
    EXPECT_EQ(output->lastTick, static_cast<double>(startTime));
    EXPECT_DOUBLE_EQ(output->azimuth, 45.0);
    EXPECT_EQ(output->spinVelocity, 50.0);
    EXPECT_EQ(redisplayRequests().output, 0);

    tick(30);
    serveRedisplays();
    EXPECT_DOUBLE_EQ(output->azimuth, 46.5);
    EXPECT_EQ(output->lastTick, static_cast<double>(startTime + 30));
    EXPECT_EQ(redisplayRequests().output, 1);
}

TEST_F(OutputCamera, LateTickTurnsByTheElapsedTime) {
    startTicks();
    output->spinVelocity = 50.0;
    tick(1000);
    EXPECT_DOUBLE_EQ(output->azimuth, 95.0);
    tick(6000);  // 300 degrees more: 395 wraps to 35
    EXPECT_DOUBLE_EQ(output->azimuth, 35.0);
    EXPECT_EQ(output->spinVelocity, 50.0);
}

TEST_F(OutputCamera, NegativeSpinTurnsTheOtherWayAndWrapsBelowZero) {
    startTicks();
    output->spinVelocity = -50.0;
    tick(1000);
    EXPECT_DOUBLE_EQ(output->azimuth, -5.0 + 360.0);
}

struct DecayCase {
    const char* name;
    double start;
    double settledLow;  // magnitude bounds after many ticks
    double settledHigh;
};

// Failure messages and test listings show the case by its description.
void PrintTo(const DecayCase& c, std::ostream* out) { *out << c.name; }

const DecayCase decayCases[] = {
    {"fast spin settles at or below 100", 200.0, 95.0, 100.0},
    {"fast spin the other way", -200.0, 95.0, 100.0},
    {"just above the band", 100.5, 95.0, 100.0},
    {"top of the band is kept", 100.0, 100.0, 100.0},
    {"middle of the band is kept", 50.0, 50.0, 50.0},
    {"bottom of the band is kept", 20.0, 20.0, 20.0},
    {"below the band dies out", 19.0, 0.0, 0.0},
};

class SpinDecay : public OutputCamera, public ::testing::WithParamInterface<DecayCase> {};

TEST_P(SpinDecay, DecaysPerTickOutsideTheSteadyBand) {
    const DecayCase& c = GetParam();
    startTicks();
    output->spinVelocity = c.start;
    double previous = c.start;
    for (int i = 0; i < 400; ++i) {
        SCOPED_TRACE(::testing::Message() << "tick " << i);
        tick(30);
        const double speed = std::fabs(previous);
        double expected = previous;
        if (speed > 100.0 || speed < 20.0) {
            expected = 0.95 * previous;
        }
        if (std::fabs(expected) < 2.0) {
            expected = 0.0;
        }
        ASSERT_DOUBLE_EQ(output->spinVelocity, expected);
        previous = output->spinVelocity;
    }
    EXPECT_GE(std::fabs(output->spinVelocity), c.settledLow);
    EXPECT_LE(std::fabs(output->spinVelocity), c.settledHigh);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpinDecay, ::testing::ValuesIn(decayCases), CaseNamer());

TEST_F(OutputCamera, StoppedSpinNeitherTurnsNorRedraws) {
    startTicks();
    serveRedisplays();
    resetRedisplayRequests();
    tick(30);
    serveRedisplays();
    EXPECT_DOUBLE_EQ(output->azimuth, 45.0);
    EXPECT_EQ(redisplayRequests().output, 0);
}

TEST_F(OutputCamera, LeftPressStopsASpinAtOnce) {
    startTicks();
    output->spinVelocity = 60.0;
    tick(30);
    const double turned = output->azimuth;
    output->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 10, 10);
    EXPECT_EQ(output->spinVelocity, 0.0);
    tick(30);
    EXPECT_DOUBLE_EQ(output->azimuth, turned);
}

TEST_F(OutputCamera, HeldLeftButtonPausesTheSpinButTheClockRuns) {
    startTicks();
    warmUp();
    flick(std::vector<int>(10, 3), 10);
    ASSERT_DOUBLE_EQ(output->spinVelocity, 30.0);
    tick(30);
    const double turned = output->azimuth;
    output->rotating = true;  // as between a press and its release, keeping the speed
    tick(1000);
    EXPECT_DOUBLE_EQ(output->azimuth, turned);
    EXPECT_EQ(output->lastTick, static_cast<double>(time));
    output->rotating = false;
    tick(100);
    EXPECT_DOUBLE_EQ(output->azimuth, turned + 3.0);
}

TEST_F(OutputCamera, RightDragZoomsWhileTheSpinGoesOn) {
    startTicks();
    output->spinVelocity = 50.0;
    output->mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 200, 200);
    EXPECT_EQ(output->spinVelocity, 50.0);
    output->motion(200, 150);
    tick(30);
    EXPECT_DOUBLE_EQ(output->zoom, 2.5);
    EXPECT_DOUBLE_EQ(output->azimuth, 46.5);
    EXPECT_EQ(output->spinVelocity, 50.0);
}

}  // namespace
