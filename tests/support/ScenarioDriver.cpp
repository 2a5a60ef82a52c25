/*
 * Builds user-action steps and plays them on one Scene, checking it after each press. A step is
 * recorded, applied press by press, and on a failed check printed with all steps before it as code
 * that rebuilds the run. That works because the step factories, the stream operator and the replay
 * text share one notation, and because the constructor seeds the jitter. Steps aimed at edge
 * midpoints are read from the current triangulation, so they depend on what was played before.
 */
#include "tests/support/ScenarioDriver.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>

#include "app/ClickPlacement.h"
#include "geometry/kernel/Vertex.h"
#include "geometry/triangulation/DelaunayFace.h"
#include "tests/support/ClickFamilies.h"
#include "tests/support/SceneChecks.h"

namespace {

// The output window's paraboloid keys: "+" and "-" change the slope by a tenth, an arrow key
// moves the apex by a quarter unit along one axis.
constexpr double slopeStep = 0.1;
constexpr double centerStep = 0.25;
// The view spans -1 to 1: two units across viewSize pixels.
constexpr double viewSpan = 2.0;

const char* directionSign(int value) { return value < 0 ? "-1" : value > 0 ? "+1" : "0"; }

}  // namespace

ScenarioStep ScenarioStep::click(int x, int y) {
    ScenarioStep step;
    step.kind = Kind::Click;
    step.x = x;
    step.y = y;
    return step;
}

// The direction travels in x, which apply multiplies by the slope step. Any direction that is not
// negative counts as +1, 0 included.
ScenarioStep ScenarioStep::slopeKey(int direction, int presses) {
    ScenarioStep step;
    step.kind = Kind::SlopeKey;
    step.x = direction < 0 ? -1 : 1;
    step.presses = presses;
    return step;
}

// dx and dy are stored as given and scaled by the quarter unit in apply. Keep them at -1, 0 or +1:
// the printed step carries only their signs.
ScenarioStep ScenarioStep::arrowKey(int dx, int dy, int presses) {
    ScenarioStep step;
    step.kind = Kind::ArrowKey;
    step.dx = dx;
    step.dy = dy;
    step.presses = presses;
    return step;
}

ScenarioStep ScenarioStep::restoreDefaults() {
    ScenarioStep step;
    step.kind = Kind::RestoreDefaults;
    return step;
}

ScenarioStep ScenarioStep::reset() {
    ScenarioStep step;
    step.kind = Kind::Reset;
    return step;
}

std::vector<ScenarioStep> clickSteps(const std::vector<std::pair<int, int>>& pixels) {
    std::vector<ScenarioStep> steps;
    for (const auto& pixel : pixels)
        steps.push_back(ScenarioStep::click(pixel.first, pixel.second));
    return steps;
}

// The order matters, since each run starts from the paraboloid the last one left. The arrow steps
// ask for 2.5 along x, -5 along y, then (-0.25, 0.25), together (2.25, -4.75), before the defaults
// undo them.
std::vector<ScenarioStep> paraboloidKeyRun() {
    return {ScenarioStep::slopeKey(-1, 10),    ScenarioStep::arrowKey(+1, 0, 10),
            ScenarioStep::slopeKey(+1, 15),    ScenarioStep::arrowKey(0, -1, 20),
            ScenarioStep::arrowKey(-1, +1, 1), ScenarioStep::restoreDefaults()};
}

std::vector<ScenarioStep> mixedSessionSteps(std::mt19937& generator, int count) {
    std::uniform_int_distribution<int> roll(0, 99);
    std::uniform_int_distribution<int> sign(0, 1);
    std::vector<ScenarioStep> steps;
    for (int step = 0; step < count; ++step) {
        // One roll from 0 to 99 picks the action: 0-69 click, 70-79 slope key, 80-94 arrow key,
        // 95-97 defaults, 98-99 reset. Adding or moving a draw changes all later steps for the
        // same seed.
        const int r = roll(generator);
        if (r < 70) {
            const ClickFamilies::Pixel p = ClickFamilies::uniformPixels(generator, 1).front();
            steps.push_back(ScenarioStep::click(p.first, p.second));
        } else if (r < 80) {
            steps.push_back(ScenarioStep::slopeKey(sign(generator) ? 1 : -1,
                                                   ClickFamilies::randomPixel(generator, 1, 12)));
        } else if (r < 95) {
            // Axis and direction are drawn apart so that exactly one of dx and dy is nonzero.
            const int axis = sign(generator);
            const int direction = sign(generator) ? 1 : -1;
            // Rolls 80-89 give a single press and 90-94 a long run; 30 presses ask for 7.5 units.
            steps.push_back(
                ScenarioStep::arrowKey(axis == 0 ? direction : 0, axis == 1 ? direction : 0,
                                       r < 90 ? 1 : ClickFamilies::randomPixel(generator, 10, 30)));
        } else if (r < 98) {
            steps.push_back(ScenarioStep::restoreDefaults());
        } else {
            steps.push_back(ScenarioStep::reset());
        }
    }
    return steps;
}

// An odd non-negative number leaves remainder 1, 3 or 5, so those lattice families take turns:
// sequence 7 uses family 1.
std::vector<std::pair<int, int>> edgeMidpointStart(int sequence, std::mt19937& generator) {
    return sequence % 2 == 0 ? ClickFamilies::uniformPixels(generator, 12)
                             : ClickFamilies::latticeFamily(sequence % 6, generator);
}

std::ostream& operator<<(std::ostream& out, const ScenarioStep& step) {
    switch (step.kind) {
        case ScenarioStep::Kind::Click:
            return out << "ScenarioStep::click(" << step.x << ", " << step.y << ")";
        case ScenarioStep::Kind::SlopeKey:
            return out << "ScenarioStep::slopeKey(" << directionSign(step.x) << ", " << step.presses
                       << ")";
        case ScenarioStep::Kind::ArrowKey:
            return out << "ScenarioStep::arrowKey(" << directionSign(step.dx) << ", "
                       << directionSign(step.dy) << ", " << step.presses << ")";
        case ScenarioStep::Kind::RestoreDefaults:
            return out << "ScenarioStep::restoreDefaults()";
        case ScenarioStep::Kind::Reset:
            return out << "ScenarioStep::reset()";
    }
    // Each enumerator returns inside the switch, so only a value outside Kind gets here.
    return out;
}

// model is built from clicked, so clicked must stay declared before it. The std::rand state is
// shared by the whole process: constructing another driver restarts the jitter for this one too.
ScenarioDriver::ScenarioDriver(unsigned seed, ScenarioViewport viewport, Checking checking)
    : seedValue(seed), view(viewport), checkMode(checking), random(seed), model(clicked) {
    // The jitter draws from the standard generator, which the program never seeds; seeding it
    // here makes every sequence replay with the same jitter.
    std::srand(seed);
}

// Applies a single press and ignores step.presses; play does the repeating. Each paraboloid change
// needs its relift, because the scene checks compare the lifted heights with the current
// paraboloid.
void ScenarioDriver::apply(const ScenarioStep& step) {
    Paraboloid& paraboloid = *model.paraboloid;
    switch (step.kind) {
        case ScenarioStep::Kind::Click:
            if (placeClick(view.viewSize, view.viewOffsetX, view.viewOffsetY, step.x, step.y,
                           clicked, model)) {
                // Counts only the clicks placeClick reports as placed. A reset does not lower the
                // count.
                ++accepted;
            }
            return;
        case ScenarioStep::Kind::SlopeKey:
            paraboloid.changeSlope(step.x * slopeStep);
            model.relift();
            return;
        case ScenarioStep::Kind::ArrowKey:
            paraboloid.moveCenter(step.dx * centerStep, step.dy * centerStep);
            model.relift();
            return;
        case ScenarioStep::Kind::RestoreDefaults:
            paraboloid.restoreDefaults();
            model.relift();
            return;
        case ScenarioStep::Kind::Reset:
            model.reset();
            return;
    }
}

::testing::AssertionResult ScenarioDriver::play(const ScenarioStep& step) {
    // Recorded before it is applied, so the replay text of a failure includes the failing step.
    // Refused clicks are recorded as well.
    played.push_back(step);
    // A held key is so many separate key events: each press changes the paraboloid and
    // relifts, and the scene is checked after each.
    const int presses =
        step.kind == ScenarioStep::Kind::SlopeKey || step.kind == ScenarioStep::Kind::ArrowKey
            ? step.presses
            : 1;
    // A key step with no presses is recorded but changes and checks nothing.
    for (int press = 1; press <= presses; ++press) {
        apply(step);
        if (checkMode == Checking::off) continue;
        ++checks;
        ::testing::AssertionResult result = checkScene(model);
        if (result) continue;
        const Paraboloid& paraboloid = *model.paraboloid;
        // The remaining presses are dropped, so the scene stays as the failing press left it.
        return ::testing::AssertionFailure()
               << "step " << played.size() << " (" << step << "), press " << press << ", seed "
               << seedValue << ", with " << clicked.size() << " points, slope " << paraboloid.slope
               << ", apex (" << paraboloid.centerX << ", " << paraboloid.centerY << "):\n"
               << result.message() << "\nReplay:\n"
               << replayText();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ScenarioDriver::play(const std::vector<ScenarioStep>& steps) {
    // Steps after a failure are neither applied nor recorded.
    for (const ScenarioStep& step : steps) {
        if (auto result = play(step); !result) return result;
    }
    return ::testing::AssertionSuccess();
}

// Inverts the view mapping without jitter: at size 400 and offset 10, vx = 0.5 gives 1.5 * 200 +
// 10 = 310. The result is not clamped to the viewport.
std::pair<int, int> ScenarioDriver::pixelNearest(double vx, double vy) const {
    const double scale = view.viewSize / viewSpan;
    return {static_cast<int>(std::lround((vx + 1.0) * scale + view.viewOffsetX)),
            static_cast<int>(std::lround((vy + 1.0) * scale + view.viewOffsetY))};
}

bool ScenarioDriver::edgeMidpointClick(ScenarioStep& step) {
    const auto edges = innerEdges();
    // Must come before the draw, whose upper bound edges.size() - 1 would wrap around on an empty
    // list.
    if (edges.empty()) return false;
    const auto& edge =
        edges[std::uniform_int_distribution<std::size_t>(0, edges.size() - 1)(random)];
    const std::pair<int, int> pixel = pixelNearest((edge.first.first + edge.second.first) / 2,
                                                   (edge.first.second + edge.second.second) / 2);
    // The step holds the finished pixel, so a replay needs neither the edge list nor this draw.
    step = ScenarioStep::click(pixel.first, pixel.second);
    return true;
}

std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>>
ScenarioDriver::innerEdges() const {
    // Keyed by vertex ids and read in face-id order, so the list is the same on every run.
    std::set<std::pair<std::uint32_t, std::uint32_t>> seen;
    std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>> edges;
    for (const auto& entry : model.triangulation->faceMap) {
        const Geometry::DelaunayFace* face = entry.second;
        for (int k = 0; k < 3; ++k) {
            const Vertex* a = face->vertices[k];
            const Vertex* b = face->vertices[(k + 1) % 3];
            if (a->isSuper || b->isSuper) continue;
            // Two triangles sharing an edge may list its ends in opposite order. With the smaller
            // id first, 3-7 and 7-3 give the same key and the edge is listed once.
            if (a->id > b->id) std::swap(a, b);
            if (!seen.insert({a->id, b->id}).second) continue;
            edges.push_back({{a->x(), a->y()}, {b->x(), b->y()}});
        }
    }
    return edges;
}

std::string ScenarioDriver::replayText() const {
    std::ostringstream out;
    out << "ScenarioDriver driver(" << seedValue << "u, {" << view.viewSize << ", "
        << view.viewOffsetX << ", " << view.viewOffsetY << "});\n"
        << "ASSERT_TRUE(driver.play({";
    for (std::size_t i = 0; i < played.size(); ++i) {
        // Breaks the line before steps 0, 4, 8 and so on.
        out << (i == 0 ? "" : ", ") << (i % 4 == 0 ? "\n    " : "") << played[i];
    }
    out << "}));";
    return out.str();
}
