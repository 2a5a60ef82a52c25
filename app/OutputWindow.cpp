#include "app/OutputWindow.h"

#include <GL/glut.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "app/TickCounter.h"
#include "render/OutputView.h"
#include "scene/Paraboloid.h"
#include "scene/Scene.h"

namespace {

constexpr int windowSide = 400;
// Opens to the right of the input window, which stands at the screen's origin.
constexpr int windowLeft = 400;
constexpr int windowTop = 0;
constexpr char windowTitle[] = "OutputWindow";

constexpr double degreesPerPixel = 0.5;
constexpr double fullTurn = 360.0;
constexpr double elevationLimit = 90.0;
constexpr double zoomPerPixel = 0.01;
constexpr double minimumZoom = 1.0;
constexpr double maximumZoom = 10.0;

// A sample is 100 times the horizontal drag speed in pixels per millisecond and is later read
// as degrees of azimuth per second.
constexpr int sampleScale = 100;
constexpr double millisecondsPerSecond = 1000.0;
// A flick slower than this starts no spin.
constexpr double minimumFlickSpeed = 20.0;
// Speeds from minimumFlickSpeed to this, inclusive, run on without decay.
constexpr double maximumSteadySpeed = 100.0;
// A spin slower than this stops.
constexpr double stopSpeed = 2.0;

constexpr double slopeStep = 0.1;
constexpr double centerStep = 0.25;

// One correction each way: exactly 0 and exactly 360 stay as they are.
double wrapDegrees(double angle) {
    if (angle > fullTurn) {
        angle -= fullTurn;
    }
    if (angle < 0.0) {
        angle += fullTurn;
    }
    return angle;
}

double clamp(double value, double lowest, double highest) {
    if (value > highest) {
        value = highest;
    }
    if (value < lowest) {
        value = lowest;
    }
    return value;
}

double now() { return static_cast<double>(tickCount()); }

// Milliseconds from `earlier`, a reading kept as a double, to the reading `later`. The counter
// wraps at 2^32, so the difference is taken in unsigned 32-bit arithmetic: a reading just past
// the wrap lies a few milliseconds after one just before it, not 49.7 days before. Always a
// whole number of milliseconds.
double millisecondsBetween(double earlier, double later) {
    const auto from = static_cast<std::uint32_t>(earlier);
    const auto to = static_cast<std::uint32_t>(later);
    return static_cast<double>(static_cast<std::uint32_t>(to - from));
}

}  // namespace

void OutputWindow::create(Scene& model) {
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    glutInitWindowSize(windowSide, windowSide);
    glutInitWindowPosition(windowLeft, windowTop);
    windowId = glutCreateWindow(windowTitle);

    // The camera, the spin and the flags start afresh from a newly built window's values;
    // the viewport fields wait for the first reshape and the peer id for the entry point.
    const int openedId = windowId;
    const int peerId = peerWindowId;
    const double size = viewSize;
    const double offsetX = viewOffsetX;
    const double offsetY = viewOffsetY;
    *this = OutputWindow();
    windowId = openedId;
    peerWindowId = peerId;
    viewSize = size;
    viewOffsetX = offsetX;
    viewOffsetY = offsetY;
    scene = &model;
    points = model.points;
}

void OutputWindow::reshape(int width, int height) { applySquareViewport(width, height); }

void OutputWindow::display() {
    glutSetWindow(windowId);
    OutputViewState state;
    state.azimuth = azimuth;
    state.elevation = elevation;
    state.zoom = zoom;
    state.showDelaunay = showDelaunay;
    state.showCircumcircles = showCircumcircles;
    state.showVoronoi = showVoronoi;
    state.showHull = showHull;
    state.showEnvelope = showEnvelope;
    state.showParaboloid = showParaboloid;
    state.showProjectionLines = showProjectionLines;
    state.showGrid = showGrid;
    drawOutputView(*scene, *points, state);
    glutSwapBuffers();
}

void OutputWindow::mouse(int button, int state, int x, int y) {
    if (button == GLUT_LEFT_BUTTON && state == GLUT_DOWN) {
        // A press stops any spin at once and starts a fresh set of flick samples.
        rotating = true;
        spinVelocity = 0.0;
        lastSampleTime = now();
        for (double& sample : velocitySamples) {
            sample = 0.0;
        }
        sampleCount = 0;
        lastMouseX = x;
        lastMouseY = y;
    } else if (button == GLUT_LEFT_BUTTON && state == GLUT_UP) {
        // The flick: the ring's sum over the number of samples of the whole drag. A short drag
        // gives the mean of its samples; a long one is diluted, so it ends in a slow or no spin.
        rotating = false;
        double speed = 0.0;
        for (double sample : velocitySamples) {
            speed += sample;
        }
        if (sampleCount != 0) {
            speed /= sampleCount;
        }
        if (std::fabs(speed) < minimumFlickSpeed) {
            speed = 0.0;
        }
        spinVelocity = speed;
        lastMouseX = -1;
        lastMouseY = -1;
    } else if (button == GLUT_RIGHT_BUTTON && state == GLUT_DOWN) {
        // Zooming leaves a running spin alone.
        lastMouseX = x;
        lastMouseY = y;
        zooming = true;
    } else if (button == GLUT_RIGHT_BUTTON && state == GLUT_UP) {
        zooming = false;
        lastMouseX = -1;
        lastMouseY = -1;
    }
}

void OutputWindow::passiveMotion(int /*x*/, int /*y*/) {}

// Half a degree per pixel: dragging right raises the azimuth, dragging down the elevation;
// dragging down zooms out. The left button wins when both are held.
void OutputWindow::motion(int x, int y) {
    const int dx = x - lastMouseX;
    const int dy = y - lastMouseY;
    if (rotating) {
        takeVelocitySample(dx);
        azimuth = wrapDegrees(azimuth + degreesPerPixel * dx);
        elevation = clamp(elevation + degreesPerPixel * dy, -elevationLimit, elevationLimit);
    } else if (zooming) {
        zoom = clamp(zoom + zoomPerPixel * dy, minimumZoom, maximumZoom);
    }
    lastMouseX = x;
    lastMouseY = y;
    redisplaySelf();
}

void OutputWindow::takeVelocitySample(int dx) {
    // The first rotating motion of the run has no earlier time to measure from.
    if (!samplingStarted) {
        lastSampleTime = now();
        samplingStarted = true;
        return;
    }
    const double time = now();
    const double elapsed = millisecondsBetween(lastSampleTime, time);
    if (elapsed != 0.0) {
        velocitySamples[sampleCount % sampleSlots] =
            static_cast<double>(sampleScale * dx) / elapsed;
        ++sampleCount;
    }
    lastSampleTime = time;
}

// 1. The first tick only records the time. 2. Later ticks measure whole milliseconds since the
// previous one, across the counter's wrap too. 3. A spin, unless paused by a held left button,
// turns by elapsed time times speed. 4. It decays by friction per tick outside the steady band,
// whatever the elapsed time.
void OutputWindow::spinTick() {
    glutSetWindow(windowId);
    const double time = now();
    if (!tickStarted) {
        lastTick = time;
        tickStarted = true;
        return;
    }
    // lastTick + elapsed, kept within the counter's range: the reading itself.
    const double elapsed = millisecondsBetween(lastTick, time);
    lastTick = time;
    if (rotating) {
        return;
    }
    const double speed = spinVelocity;
    if (speed == 0.0) {
        return;
    }
    azimuth = wrapDegrees(elapsed / millisecondsPerSecond * speed + azimuth);
    if (std::fabs(speed) > maximumSteadySpeed || std::fabs(speed) < minimumFlickSpeed) {
        spinVelocity = (1.0 - friction) * speed;
    }
    if (std::fabs(spinVelocity) < stopSpeed) {
        spinVelocity = 0.0;
    }
    glutPostRedisplay();
}

void OutputWindow::relift() {
    scene->relift();
    redisplaySelf();
}

// Keys are case-sensitive: "R" starts over, "r" only restores the paraboloid.
void OutputWindow::keyboard(unsigned char key, int /*x*/, int /*y*/) {
    switch (key) {
        case 'q':
            std::exit(0);
        case 'R':
            scene->reset();
            redisplayBoth();
            break;
        case 'r':
            glutSetWindow(windowId);
            scene->paraboloid->restoreDefaults();
            relift();
            break;
        case 'd':
            showDelaunay = !showDelaunay;
            redisplaySelf();
            break;
        case 'c':
            showCircumcircles = !showCircumcircles;
            redisplaySelf();
            break;
        case 'v':
            showVoronoi = !showVoronoi;
            redisplaySelf();
            break;
        case 'h':
            showHull = !showHull;
            redisplaySelf();
            break;
        case 'e':
            showEnvelope = !showEnvelope;
            redisplaySelf();
            break;
        case 'p':
            showParaboloid = !showParaboloid;
            redisplaySelf();
            break;
        case 'l':
            showProjectionLines = !showProjectionLines;
            redisplaySelf();
            break;
        case 'g':
            showGrid = !showGrid;
            redisplaySelf();
            break;
        case '+':
            scene->paraboloid->changeSlope(slopeStep);
            relift();
            break;
        case '-':
            // A refused change at the lowest slope still re-lifts and redraws.
            scene->paraboloid->changeSlope(-slopeStep);
            relift();
            break;
        default:
            break;
    }
}

void OutputWindow::specialKey(int key, int /*x*/, int /*y*/) {
    switch (key) {
        case GLUT_KEY_LEFT:
            scene->paraboloid->moveCenter(-centerStep, 0.0);
            break;
        case GLUT_KEY_UP:
            scene->paraboloid->moveCenter(0.0, centerStep);
            break;
        case GLUT_KEY_RIGHT:
            scene->paraboloid->moveCenter(centerStep, 0.0);
            break;
        case GLUT_KEY_DOWN:
            scene->paraboloid->moveCenter(0.0, -centerStep);
            break;
        default:
            return;
    }
    relift();
}
