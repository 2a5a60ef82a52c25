#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "scene/PointList.h"
#include "scene/Scene.h"

// One user action, as the windows turn it into model operations.
struct ScenarioStep {
    enum class Kind {
        Click,            // a press in the input window at pixel (x, y)
        SlopeKey,         // "+" (direction +1) or "-" (direction -1), then the relift
        ArrowKey,         // one arrow key: the apex moves by (dx, dy) quarter units, relift
        RestoreDefaults,  // "r" in the output window, then the relift
        Reset,            // "R" in either window
    };
    Kind kind = Kind::Click;
    int x = 0;        // Click: pixel column; SlopeKey: direction
    int y = 0;        // Click: pixel row
    int dx = 0;       // ArrowKey: -1, 0 or +1 along x
    int dy = 0;       // ArrowKey: -1, 0 or +1 along y
    int presses = 1;  // the key held down: this many presses, each with its relift

    static ScenarioStep click(int x, int y);
    static ScenarioStep slopeKey(int direction, int presses = 1);
    static ScenarioStep arrowKey(int dx, int dy, int presses = 1);
    static ScenarioStep restoreDefaults();
    static ScenarioStep reset();
};

// Written as the C++ expression that makes the step, so a failing sequence can be pasted into
// a regression test.
std::ostream& operator<<(std::ostream& out, const ScenarioStep& step);

// One click step per pixel, in order.
std::vector<ScenarioStep> clickSteps(const std::vector<std::pair<int, int>>& pixels);

// After the clicks, the keys of the output window: the slope down to its floor and one refused
// step, the apex ten steps out (2.5 units), the slope well above 1, the apex twenty steps along
// the other axis (far outside the square), back one step, and the defaults.
std::vector<ScenarioStep> paraboloidKeyRun();

// A session as a user plays it, drawn from the generator: clicks (70 %), slope keys held for up
// to 12 presses, arrow keys (single presses and runs of 10 to 30 that take the apex far outside
// the square), "r" and now and then "R".
std::vector<ScenarioStep> mixedSessionSteps(std::mt19937& generator, int count);

// Where the edge-midpoint sessions start: twelve random clicks for an even sequence number, a
// lattice whose edges have pixel-exact midpoints for an odd one.
std::vector<std::pair<int, int>> edgeMidpointStart(int sequence, std::mt19937& generator);

// The square viewport of the input window after its last reshape.
struct ScenarioViewport {
    double viewSize = 400.0;
    double viewOffsetX = 0.0;
    double viewOffsetY = 0.0;
};

// Plays sequences of user actions on a real Scene the way the windows do, and runs every
// checker (checkScene) after every step.
//
//   ScenarioDriver driver(seed);
//   ASSERT_TRUE(driver.play(ScenarioStep::click(200, 200)));
//
// Clicks go through placeClick, the input window's own conversion, jitter (the standard
// generator, seeded here with the driver's seed so that a sequence replays exactly) and
// near-point test. Keys call the Paraboloid operations the output window's keys call, each
// press followed by Scene::relift. A failed check reports the seed and every step played so
// far, as the code that replays them.
class ScenarioDriver {
  public:
    // Without checking, play only applies the steps (for recording what they produce).
    enum class Checking { everyStep, off };
    explicit ScenarioDriver(unsigned seed, ScenarioViewport viewport = {},
                            Checking checking = Checking::everyStep);

    ::testing::AssertionResult play(const ScenarioStep& step);
    // Stops at the first step whose check fails.
    ::testing::AssertionResult play(const std::vector<ScenarioStep>& steps);

    // The pixel of the viewport nearest the view position (vx, vy).
    std::pair<int, int> pixelNearest(double vx, double vy) const;
    // A click at the pixel nearest the midpoint of an inner edge drawn with the driver's
    // generator; false, leaving `step` as it is, when there is no inner edge yet.
    bool edgeMidpointClick(ScenarioStep& step);
    // Plane coordinates of the two ends of every triangulation edge without a super corner.
    std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>> innerEdges() const;

    const Scene& scene() const { return model; }
    const PointList& points() const { return clicked; }
    const ScenarioViewport& viewport() const { return view; }
    // For the families' own choices; seeded with the same seed.
    std::mt19937& generator() { return random; }
    unsigned seed() const { return seedValue; }
    std::size_t stepsPlayed() const { return played.size(); }
    std::size_t clicksAccepted() const { return accepted; }
    // Scene checks run so far: one per click, reset and key press.
    std::size_t checksRun() const { return checks; }
    // "ScenarioDriver driver(seed, {size, offsetX, offsetY}); driver.play({...});"
    std::string replayText() const;

  private:
    // One click, reset or key press (a held key's presses are applied one by one).
    void apply(const ScenarioStep& step);

    unsigned seedValue;
    ScenarioViewport view;
    Checking checkMode;
    std::mt19937 random;
    PointList clicked;
    Scene model;
    std::vector<ScenarioStep> played;
    std::size_t accepted = 0;
    std::size_t checks = 0;
};
