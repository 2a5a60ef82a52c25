// The real liftmap program, each test on an X server of its own, driven by real X input.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/ExpectedHelpText.h"
#include "tests/e2e/LiftmapSession.h"

namespace {

const char liftmapExecutable[] = LIFTMAP_EXECUTABLE;

// The colours the input window draws in, as 8-bit channels.
const Rgb red{255, 0, 0};        // point markers
const Rgb cyan{0, 255, 255};     // Delaunay triangles
const Rgb green{0, 255, 0};      // circumcircles
const Rgb yellow{255, 255, 0};   // Voronoi edges
const Rgb white{255, 255, 255};  // grid

// A marker is 0.02 view units wide, 4 pixels of a 400-pixel view: the click pixel and the
// jitter of at most a third of a pixel always cover columns x-2..x+1 and rows y-2..y+1.
constexpr int markerSide = 4;
constexpr int markerBefore = 2;

constexpr int windowSide = 400;

// Five points spread over the input window, so that there are triangles away from the
// super-triangle, circumcircles inside the view and a bounded Voronoi cell.
const std::vector<std::pair<int, int>> fivePoints = {
    {120, 110}, {290, 140}, {260, 300}, {110, 280}, {200, 205}};

enum class Target { input, output };

const char* targetName(Target target) { return target == Target::input ? "input" : "output"; }

// Readable test parameters in failure messages.
void PrintTo(Target target, std::ostream* stream) { *stream << targetName(target); }

::Window windowOf(LiftmapSession& session, Target target) {
    return target == Target::input ? session.inputWindow() : session.outputWindow();
}

std::unique_ptr<LiftmapSession> startLiftmap() {
    return std::make_unique<LiftmapSession>(liftmapExecutable);
}

void placeAll(LiftmapSession& session, const std::vector<std::pair<int, int>>& pixels) {
    for (auto [x, y] : pixels) {
        SCOPED_TRACE("click at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
        ASSERT_TRUE(session.placePoint(x, y)) << "the input window did not change";
    }
}

// Waits until everything sent so far is drawn in both windows.
void settleBoth(LiftmapSession& session) {
    ASSERT_TRUE(session.settle(session.inputWindow())) << "the input window did not settle";
    ASSERT_TRUE(session.settle(session.outputWindow())) << "the output window did not settle";
}

// The pixels of `image` of exactly `colour` inside the square [x0, x0+side) x [y0, y0+side).
int countInSquare(const WindowImage& image, Rgb colour, int x0, int y0, int side) {
    int found = 0;
    for (int y = std::max(0, y0); y < std::min(image.height(), y0 + side); ++y) {
        for (int x = std::max(0, x0); x < std::min(image.width(), x0 + side); ++x) {
            found += image.at(x, y) == colour;
        }
    }
    return found;
}

}  // namespace

TEST(HelpText, ExpectedTextHasThirtyFourLinesAndFourteenHundredThirteenCharacters) {
    EXPECT_EQ(expectedHelpText.size(), helpTextCharacters);
    EXPECT_EQ(
        static_cast<size_t>(std::count(expectedHelpText.begin(), expectedHelpText.end(), '\n')),
        helpTextLines);
}

TEST(StartUp, WindowsOpenSideBySideWithTheirTitlesAndSize) {
    auto session = startLiftmap();
    struct Expected {
        Target target;
        int x, y;
    };
    for (Expected expected : {Expected{Target::input, 0, 0}, Expected{Target::output, 400, 0}}) {
        SCOPED_TRACE(targetName(expected.target));
        WindowGeometry where = session->x().geometry(windowOf(*session, expected.target));
        EXPECT_EQ(where.x, expected.x);
        EXPECT_EQ(where.y, expected.y);
        EXPECT_EQ(where.width, windowSide);
        EXPECT_EQ(where.height, windowSide);
    }
}

class Quit : public ::testing::TestWithParam<Target> {};

// Standard output holds the help text and one more line feed before a window opens, and "q"
// ends the process with status 0 without writing anything more.
TEST_P(Quit, HelpTextBeforeWindowsThenQuitWithStatusZeroAndNoMoreOutput) {
    auto session = startLiftmap();
    EXPECT_EQ(session->outputBeforeWindows(), expectedHelpText + "\n");

    session->x().typeKey(windowOf(*session, GetParam()), XK_q);
    auto status = session->program().waitForExit(LiftmapSession::patience);
    ASSERT_TRUE(status.has_value()) << "liftmap still runs after q";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeWaitStatus(*status);
    EXPECT_EQ(session->program().captureUntilEndOfFile(LiftmapSession::patience),
              expectedHelpText + "\n");
}

INSTANTIATE_TEST_SUITE_P(BothWindows, Quit, ::testing::Values(Target::input, Target::output),
                         [](const auto& info) { return std::string(targetName(info.param)); });

// Each click adds one 4 x 4 red marker at the clicked pixel and nothing red elsewhere, and
// changes the 3-D view; any mouse button places a point.
TEST(Click, ShowsRedMarkerAtClickedPixelAndChangesOutputWindow) {
    struct Case {
        int x, y;
        unsigned button;
    };
    const Case cases[] = {{100, 120, 1}, {253, 301, 3}, {37, 333, 2}, {361, 18, 1}};
    auto session = startLiftmap();
    int markers = 0;
    for (const Case& click : cases) {
        SCOPED_TRACE("button " + std::to_string(click.button) + " at (" + std::to_string(click.x) +
                     ", " + std::to_string(click.y) + ")");
        WindowImage outputBefore = session->captureOutput();
        ASSERT_TRUE(session->placePoint(click.x, click.y, click.button));
        ++markers;
        WindowImage input = session->captureInput();
        int left = click.x - markerBefore, top = click.y - markerBefore;
        EXPECT_EQ(countInSquare(input, red, left, top, markerSide), markerSide * markerSide);
        // The ring one pixel around the marker is not red.
        EXPECT_EQ(countInSquare(input, red, left - 1, top - 1, markerSide + 2),
                  markerSide * markerSide);
        EXPECT_EQ(input.count(red), markers * markerSide * markerSide);
        EXPECT_TRUE(session->waitForChange(session->outputWindow(), outputBefore));
    }
}

// The second press is within 0.05 of the first point whatever the jitter, so it is dropped.
// With three points already placed a near-duplicate would add a visible Voronoi edge and
// change the hull.
TEST(Click, SecondClickOnSamePixelChangesNothing) {
    auto session = startLiftmap();
    placeAll(*session, {{120, 110}, {290, 140}, {200, 300}});
    settleBoth(*session);
    WindowImage input = session->captureInput();
    WindowImage output = session->captureOutput();

    session->x().click(session->inputWindow(), 290, 140);
    settleBoth(*session);
    EXPECT_EQ(session->captureInput().countDifferences(input), 0);
    EXPECT_EQ(session->captureOutput().countDifferences(output), 0);
}

struct OverlayCase {
    const char* name;
    KeySym key;
    Rgb colour;
    bool shownAtStart;
};

void PrintTo(const OverlayCase& overlay, std::ostream* stream) { *stream << overlay.name; }

class OverlayKey : public ::testing::TestWithParam<OverlayCase> {};

// Each overlay key of the input window brings its colour in and takes it out again, and the
// second press gives back exactly the picture before the first.
TEST_P(OverlayKey, BringsItsColourInAndOutOfInputWindow) {
    const OverlayCase& overlay = GetParam();
    auto session = startLiftmap();
    placeAll(*session, fivePoints);
    ::Window input = session->inputWindow();
    WindowImage before = session->captureInput();
    ASSERT_EQ(before.count(overlay.colour) > 0, overlay.shownAtStart);

    session->x().typeKey(input, overlay.key);
    ASSERT_TRUE(waitUntil(
        [&] { return (session->captureInput().count(overlay.colour) > 0) != overlay.shownAtStart; },
        LiftmapSession::patience))
        << "the first press did not " << (overlay.shownAtStart ? "remove" : "bring") << " "
        << overlay.name;
    EXPECT_GT(session->captureInput().count(red), 0) << "the points stay on top";

    session->x().typeKey(input, overlay.key);
    EXPECT_TRUE(session->waitForPicture(input, before))
        << "the second press did not give back the picture before the first";
}

INSTANTIATE_TEST_SUITE_P(InputWindow, OverlayKey,
                         ::testing::Values(OverlayCase{"delaunay_cyan", XK_d, cyan, false},
                                           OverlayCase{"circumcircles_green", XK_c, green, false},
                                           OverlayCase{"voronoi_yellow", XK_v, yellow, true},
                                           OverlayCase{"grid_white", XK_g, white, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class ResetKey : public ::testing::TestWithParam<Target> {};

// "R" in either window empties the scene: both windows show again exactly what they showed
// right after start, with no marker left.
TEST_P(ResetKey, EmptiesBothWindows) {
    auto session = startLiftmap();
    WindowImage inputAtStart = session->captureInput();
    WindowImage outputAtStart = session->captureOutput();
    placeAll(*session, fivePoints);
    ASSERT_GT(session->captureInput().count(red), 0);
    ASSERT_NE(session->captureOutput(), outputAtStart);

    session->x().typeKey(windowOf(*session, GetParam()), XK_R);
    EXPECT_TRUE(session->waitForPicture(session->inputWindow(), inputAtStart));
    EXPECT_TRUE(session->waitForPicture(session->outputWindow(), outputAtStart));
    EXPECT_EQ(session->captureInput().count(red), 0);

    // The next click is the first point of a fresh scene.
    ASSERT_TRUE(session->placePoint(200, 200));
    EXPECT_EQ(session->captureInput().count(red), markerSide * markerSide);
}

INSTANTIATE_TEST_SUITE_P(EitherWindow, ResetKey, ::testing::Values(Target::input, Target::output),
                         [](const auto& info) { return std::string(targetName(info.param)); });

// The input window takes no special keys: the arrows that move the paraboloid in the output
// window change neither window when typed into the input window.
TEST(InputWindowKeys, ArrowKeysChangeNothing) {
    auto session = startLiftmap();
    placeAll(*session, fivePoints);
    settleBoth(*session);
    WindowImage input = session->captureInput();
    WindowImage output = session->captureOutput();

    for (KeySym arrow : {XK_Up, XK_Down, XK_Left, XK_Right, XK_Right}) {
        session->x().typeKey(session->inputWindow(), arrow);
    }
    settleBoth(*session);
    EXPECT_EQ(session->captureInput().countDifferences(input), 0);
    EXPECT_EQ(session->captureOutput().countDifferences(output), 0);
}

namespace {

// Whether a pixel of `colour` lies in the ring one pixel wide around the square
// [x0, x0+side) x [y0, y0+side): something of that colour touches whatever fills the square.
bool touchesSquare(const WindowImage& image, Rgb colour, int x0, int y0, int side) {
    return countInSquare(image, colour, x0 - 1, y0 - 1, side + 2) >
           countInSquare(image, colour, x0, y0, side);
}

// Whether a pixel of `colour` lies within `radius` pixels (in x and y) of (x, y).
bool colourNear(const WindowImage& image, Rgb colour, int x, int y, int radius) {
    return countInSquare(image, colour, x - radius, y - radius, 2 * radius + 1) > 0;
}

// Where the output window's default camera (azimuth 45, elevation 45, zoom 3, a 400-pixel
// view) shows the plane point (x, y, 0): turned by the azimuth about z, tilted by the
// elevation about y, seen along -x with +z up, so that the scene's y runs right on the screen
// and its z up. Pixel columns from the left, rows from the top.
std::pair<int, int> outputPixelOfPlanePoint(double x, double y) {
    constexpr double degree = 3.14159265358979323846 / 180.0;
    constexpr double azimuth = 45.0 * degree;
    constexpr double elevation = 45.0 * degree;
    constexpr double zoom = 3.0;
    const double turnedX = x * std::cos(azimuth) - y * std::sin(azimuth);
    const double turnedY = x * std::sin(azimuth) + y * std::cos(azimuth);
    const double tiltedZ = -turnedX * std::sin(elevation);
    const double right = turnedY / zoom;
    const double up = tiltedZ / zoom;
    return {static_cast<int>((right + 1.0) * windowSide / 2.0),
            static_cast<int>((1.0 - up) * windowSide / 2.0)};
}

// The plane point a click on pixel (x, y) of the 400-pixel input window places, before its
// jitter of at most a third of a pixel.
std::pair<double, double> viewPointOfClick(int x, int y) {
    return {2.0 * x / windowSide - 1.0, 2.0 * y / windowSide - 1.0};
}

// Circumcircles on in both windows; in the output window the triangulation, the paraboloid,
// the hull and the projection lines off, which would otherwise cover parts of the circles on
// the plane seen from above.
void showCircumcirclesOnThePlane(LiftmapSession& session) {
    session.x().typeKey(session.inputWindow(), XK_c);
    for (KeySym key : {XK_c, XK_d, XK_p, XK_h, XK_l})
        session.x().typeKey(session.outputWindow(), key);
    settleBoth(session);
}

// Every placed point is touched by green in both windows: its marker in the input window has
// green pixels right beside it, and in the output window green shows within a pixel or two of
// where the plane marker sits.
void expectEveryPointTouchedByGreen(LiftmapSession& session,
                                    const std::vector<std::pair<int, int>>& clicks) {
    const WindowImage input = session.captureInput();
    const WindowImage output = session.captureOutput();
    for (auto [x, y] : clicks) {
        SCOPED_TRACE("point clicked at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
        EXPECT_TRUE(touchesSquare(input, green, x - markerBefore, y - markerBefore, markerSide))
            << "input window";
        const auto [viewX, viewY] = viewPointOfClick(x, y);
        const auto [column, row] = outputPixelOfPlanePoint(viewX, viewY);
        EXPECT_TRUE(colourNear(output, red, column, row, 2)) << "no plane marker where expected";
        EXPECT_TRUE(colourNear(output, green, column, row, 3)) << "output window";
    }
}

}  // namespace

// With one point, the three circumcircles all pass through it; their radii are about 1000.
TEST(Circumcircles, OneClickIsTouchedByGreenInBothWindows) {
    auto session = startLiftmap();
    showCircumcirclesOnThePlane(*session);
    const std::vector<std::pair<int, int>> click = {{200, 205}};
    placeAll(*session, click);
    settleBoth(*session);
    EXPECT_GT(session->captureInput().count(green), 0);
    EXPECT_GT(session->captureOutput().count(green), 0);
    expectEveryPointTouchedByGreen(*session, click);
}

struct Layout {
    const char* name;
    std::vector<std::pair<int, int>> clicks;
};

void PrintTo(const Layout& layout, std::ostream* stream) { *stream << layout.name; }

class CircumcircleLayout : public ::testing::TestWithParam<Layout> {};

// Every point is a corner of some triangle, so some circle passes through it: also the points
// on the outside of the set, whose circles around super-triangle faces are huge.
TEST_P(CircumcircleLayout, EveryPlacedPointIsTouchedByGreen) {
    auto session = startLiftmap();
    showCircumcirclesOnThePlane(*session);
    placeAll(*session, GetParam().clicks);
    settleBoth(*session);
    expectEveryPointTouchedByGreen(*session, GetParam().clicks);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, CircumcircleLayout,
    ::testing::Values(Layout{"twoPoints", {{120, 150}, {290, 260}}},
                      Layout{"rowOfThree", {{80, 200}, {200, 203}, {320, 197}}},
                      Layout{"fourNearTheCorners", {{30, 40}, {370, 25}, {360, 380}, {45, 350}}},
                      Layout{"fiveSpread", fivePoints}),
    [](const auto& info) { return std::string(info.param.name); });

// The grid's lines lie at -1.0, -0.8, ..., 0.8 each way: ten columns and ten rows, 40 pixels
// apart, the first in the leftmost column and the top row, none at the right or bottom edge.
TEST(Grid, TenColumnsAndTenRowsFromTheLeftAndTopEdges) {
    auto session = startLiftmap();
    const WindowImage input = session->captureInput();
    ASSERT_EQ(input.width(), windowSide);
    ASSERT_EQ(input.height(), windowSide);
    // Scanned between the first two lines of the other direction.
    constexpr int between = 20;
    std::vector<int> columns;
    std::vector<int> rows;
    for (int i = 0; i < windowSide; ++i) {
        if (input.at(i, between) == white) columns.push_back(i);
        if (input.at(between, i) == white) rows.push_back(i);
    }
    std::vector<int> expected;
    for (int k = 0; k < 10; ++k) expected.push_back(k * windowSide / 10);
    EXPECT_EQ(columns, expected);
    EXPECT_EQ(rows, expected);
}
