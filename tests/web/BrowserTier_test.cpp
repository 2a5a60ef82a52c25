// The browser tier: liftmap's web page in headless Chromium against the desktop program.
//
// Each scene is played twice with the same real input: on the desktop liftmap, on an X server
// of its own, by X events (the end-to-end tier's driver), and on the page, by the page's own
// pointer and key events (play-page.mjs). The two windows must then show the same pictures,
// within the budget below. The same clicks place the same points on both, since the web build
// has the desktop C library's random sequence.
//
// Scenes may play on a phone's page (390 x 844 CSS pixels at three device pixels each, with
// touch): the page then gives its windows its own sizes, in device pixels, and the desktop's
// windows are resized to the same sizes before the same input, a tap or a touch drag there
// being a click or a mouse drag at the same window pixels.
//
// Both run on a clock that the test holds: the desktop program through a preloaded library
// (tests/e2e/TestClock.h), the page through the player's own clock. Time stands still unless
// a scene moves it, so the speed samples of a flick and the elapsed time of each tick of its
// spin are the same on both sides, and so is the angle the spin has turned.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/ChildProcess.h"
#include "tests/e2e/ExpectedHelpText.h"
#include "tests/e2e/LiftmapSession.h"
#include "tests/e2e/TestClock.h"
#include "tests/e2e/WindowImage.h"

namespace {

const char liftmapExecutable[] = LIFTMAP_EXECUTABLE;
const char webPage[] = LIFTMAP_WEB_PAGE;
const char nodeExecutable[] = LIFTMAP_NODE;
const char pagePlayer[] = LIFTMAP_PAGE_PLAYER;
const char outputRoot[] = LIFTMAP_WEB_TEST_OUTPUT;
const char testClockLibrary[] = LIFTMAP_TEST_CLOCK_LIBRARY;

// The program's timer period: one tick of the spin, milliseconds.
constexpr int tickPeriod = 30;

// --- The budget ----------------------------------------------------------------------------
//
// The page draws with the same geometry, matrices and lighting formula as the desktop, but a
// different rasteriser (SwiftShader under WebGL against Mesa's llvmpipe) places the edges of
// lines and polygons by its own sub-pixel rules and rounds blended and interpolated colours in
// its own way. So:
//  - a pixel counts as the same when no channel differs by more than channelTolerance, which
//    covers the rounding of lit, interpolated and blended colours (a level or two of 255);
//  - at most pixelBudget pixels of a window may differ beyond that: half a percent of its
//    160,000 pixels. The scenes below differ in at most about 430 (twenty points with every
//    overlay), single pixels at the ends and edges of lines and polygons; the budget is far
//    below what a missing or misplaced element costs: a grid line is 400 pixels, the red
//    markers of three points 48 in the input window, a hull face or the paraboloid's shading
//    thousands.
constexpr int channelTolerance = 8;
constexpr int pixelBudget = 800;
// The differences lie along the edges of lines and polygons, whose lengths grow with the
// window's side, not its area: a window of other size gets the budget in proportion to the
// side of a square of its area.
constexpr double budgetWindowPixels = 400.0 * 400.0;

int pixelBudgetFor(int width, int height) {
    return static_cast<int>(pixelBudget *
                            std::sqrt(width * static_cast<double>(height) / budgetWindowPixels));
}

// --- Viewports -----------------------------------------------------------------------------

// The browser's: CSS pixels, device pixels per CSS pixel, and a touch screen or a mouse.
struct Viewport {
    int width = 1000;
    int height = 800;
    int scale = 1;
    bool touch = false;
};

const Viewport desktopViewport;
const Viewport phone{390, 844, 3, true};
const Viewport smallPhone{360, 640, 2, true};
const Viewport phoneSideways{844, 390, 3, true};

// The window size the program asks for, which the desktop's windows open with.
constexpr int openedWindowSide = 400;
// The desktop's screen: room for two windows of a phone's page side by side, in device pixels.
const char desktopScreen[] = "2560x1280x24";
// Pixels between the desktop's windows once they are resized.
constexpr int desktopWindowGap = 8;

// --- Scenes --------------------------------------------------------------------------------

enum class Target { input, output };

struct Step {
    // tap, touchDrag and pinch are touches on the page and mouse input on the desktop, press a
    // key button on the page and the key on the desktop, resize the page's viewport and on the
    // desktop the windows to the sizes the page gave them.
    enum class Kind { click, key, drag, ticks, tap, touchDrag, pinch, press, resize };
    explicit Step(Kind what) : kind(what) {}
    Kind kind;
    Target window = Target::input;
    std::pair<int, int> from{0, 0};
    std::pair<int, int> to{0, 0};
    unsigned button = 1;  // X's numbers: 1 left, 2 middle, 3 right
    std::string key;      // X's key names without the XK_ prefix: "d", "R", "plus", "Left"
    int motions = 10;
    bool release = true;
    int clockPerMotion = 0;  // a drag: milliseconds the clock moves on before each motion
    int ticks = 0;           // timer ticks, the clock moved on by one period for each
    bool spinning = false;   // whether each of those ticks turns the view
    int pinchFrom = 0;       // a pinch: CSS pixels between the fingers at the start and end
    int pinchTo = 0;
};

Step click(int x, int y, unsigned button = 1, Target window = Target::input) {
    Step step(Step::Kind::click);
    step.window = window;
    step.from = {x, y};
    step.button = button;
    return step;
}

Step key(Target window, const std::string& name) {
    Step step(Step::Kind::key);
    step.window = window;
    step.key = name;
    return step;
}

Step drag(std::pair<int, int> from, std::pair<int, int> to, unsigned button, bool release) {
    Step step(Step::Kind::drag);
    step.window = Target::output;
    step.from = from;
    step.to = to;
    step.button = button;
    step.release = release;
    return step;
}

// A flick: a left drag of three 15-pixel motions, one tick period apart, then the release. The
// first motion of the run takes no speed sample; the other two sample 100 x 15 / 30 = 50, so
// the spin runs at 50 degrees a second, a speed that never decays: each tick then turns the
// view by 50 x 30 / 1000 = 1.5 degrees, and the first tick of the run (with the first motion)
// only takes the time.
Step flick() {
    Step step = drag({100, 200}, {145, 200}, 1, true);
    step.motions = 3;
    step.clockPerMotion = tickPeriod;
    return step;
}

// Touch steps, in CSS pixels of the window.
Step tap(int x, int y, Target window = Target::input) {
    Step step = click(x, y, 1, window);
    step.kind = Step::Kind::tap;
    return step;
}

Step touchDrag(std::pair<int, int> from, std::pair<int, int> to, bool release) {
    Step step = drag(from, to, 1, release);
    step.kind = Step::Kind::touchDrag;
    return step;
}

// Two fingers level with `at`, `from` apart, spread or closed to `to` apart, then lifted.
Step pinch(std::pair<int, int> at, int from, int to) {
    Step step = drag(at, at, 3, true);
    step.kind = Step::Kind::pinch;
    step.pinchFrom = from;
    step.pinchTo = to;
    return step;
}

Step press(Target window, const std::string& name) {
    Step step = key(window, name);
    step.kind = Step::Kind::press;
    return step;
}

Step resize(int width, int height) {
    Step step(Step::Kind::resize);
    step.from = {width, height};
    return step;
}

Step ticks(int count, bool spinning) {
    Step step(Step::Kind::ticks);
    step.window = Target::output;
    step.ticks = count;
    step.spinning = spinning;
    return step;
}

struct Scene {
    const char* name;
    std::vector<Step> steps;
    // What is compared at the end: both pictures, or the exit ("q").
    enum class Check { pictures, exit } check = Check::pictures;
    Viewport viewport = desktopViewport;
    bool captureSteps = false;  // the page saves both windows after every step
};

void PrintTo(const Scene& scene, std::ostream* stream) { *stream << scene.name; }

std::vector<Step> clicks(const std::vector<std::pair<int, int>>& pixels) {
    std::vector<Step> steps;
    for (auto [x, y] : pixels) steps.push_back(click(x, y));
    return steps;
}

std::vector<Step> operator+(std::vector<Step> first, const std::vector<Step>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<Step> keys(Target window, const std::vector<std::string>& names) {
    std::vector<Step> steps;
    for (const std::string& name : names) steps.push_back(key(window, name));
    return steps;
}

std::vector<Step> presses(Target window, const std::vector<std::string>& names) {
    std::vector<Step> steps;
    for (const std::string& name : names) steps.push_back(press(window, name));
    return steps;
}

std::vector<Step> taps(const std::vector<std::pair<int, int>>& pixels) {
    std::vector<Step> steps;
    for (auto [x, y] : pixels) steps.push_back(tap(x, y));
    return steps;
}

// Pixels of the 400 x 400 input window, kept off the grid lines (every 40 pixels).
const std::vector<std::pair<int, int>> onePoint = {{210, 190}};
const std::vector<std::pair<int, int>> triangle = {{120, 270}, {290, 250}, {190, 110}};
const std::vector<std::pair<int, int>> square = {{130, 110}, {290, 110}, {290, 270}, {130, 270}};
const std::vector<std::pair<int, int>> row = {{50, 215},  {110, 215}, {170, 215},
                                              {230, 215}, {290, 215}, {350, 215}};
const std::vector<std::pair<int, int>> twentyPoints = {
    {200, 190}, {95, 80},   {310, 70},  {345, 230}, {280, 335}, {130, 320}, {60, 205},
    {170, 120}, {250, 140}, {235, 250}, {150, 240}, {330, 150}, {40, 40},   {215, 35},
    {370, 360}, {30, 340},  {95, 150},  {365, 300}, {200, 375}, {290, 205}};

// CSS pixels of the phone's input window (372 x 287, its square 287 high from x = 42), kept
// off the grid lines.
const std::vector<std::pair<int, int>> phoneTriangle = {{120, 200}, {250, 185}, {170, 70}};
const std::vector<std::pair<int, int>> phoneSquare = {{110, 80}, {250, 80}, {250, 210}, {110, 210}};

// A flick by touch: three 5-pixel motions a tick period apart, 15 window pixels each at three
// device pixels a CSS pixel: the desktop flick's samples of 50, so the same spin.
Step touchFlick() {
    Step step = touchDrag({100, 150}, {115, 150}, true);
    step.motions = 3;
    step.clockPerMotion = tickPeriod;
    return step;
}

// Every overlay of both windows on: the input window adds triangulation and circumcircles to
// its Voronoi diagram and grid, the output window circumcircles, Voronoi diagram and envelope
// to its triangulation, hull, paraboloid, projection lines and grid.
const std::vector<Step> everyOverlay =
    keys(Target::input, {"d", "c"}) + keys(Target::output, {"c", "v", "e"});

const std::vector<Scene> scenes = {
    {"empty", {}},
    // With one point there is no triangle to show; its three huge circles pass through it.
    {"onePoint", clicks(onePoint) + keys(Target::input, {"c"}) + keys(Target::output, {"c"})},
    {"triangle",
     clicks(triangle) + keys(Target::input, {"d", "c"}) + keys(Target::output, {"c", "v"})},
    {"square", clicks(square) + keys(Target::input, {"d", "c"})},
    {"row", clicks(row) + keys(Target::input, {"d"})},
    {"twentyPointsEveryOverlay", clicks(twentyPoints) + everyOverlay},
    {"envelope", clicks(twentyPoints) + keys(Target::output, {"h", "d", "p", "l", "v", "e"})},
    {"slopeAndApex",
     clicks(twentyPoints) + keys(Target::output, {"minus", "minus", "minus", "plus", "Right",
                                                  "Right", "Down", "Up", "Down", "Left"})},
    // A left drag turns the view; the picture is taken with the button still held, while the
    // spin that a release may start cannot run.
    {"turnDrag", clicks(square) + std::vector<Step>{drag({120, 250}, {200, 200}, 1, false)}},
    // A right drag zooms; it never spins.
    {"zoomDrag", clicks(triangle) + std::vector<Step>{drag({200, 260}, {200, 200}, 3, true)}},
    {"resetInInput", clicks(triangle) + keys(Target::input, {"R"})},
    {"resetInOutput", clicks(square) + keys(Target::output, {"R"}) + clicks(onePoint)},
    // Ten ticks of a spin turn the view by 15 degrees beyond the drag's 22.5.
    {"flick", clicks(triangle) + std::vector<Step>{flick(), ticks(10, true)}},
    // A left click stops the spin at once: the ticks after it turn nothing.
    {"flickStoppedByClick",
     clicks(triangle) + std::vector<Step>{flick(), ticks(4, true),
                                          click(200, 200, 1, Target::output), ticks(3, false)}},
    {"quitFromInput", clicks(onePoint) + keys(Target::input, {"q"}), Scene::Check::exit},
    {"quitFromOutput", keys(Target::output, {"q"}), Scene::Check::exit},
    // The browser window made smaller: both windows shrink, as resized desktop windows do, and
    // a click after it lands where aimed in the new square.
    {"viewportResized", clicks(triangle) + std::vector<Step>{resize(700, 560), click(150, 200)} +
                            keys(Target::output, {"e"})},
    // A phone: taps place points, one finger turns the view, two pinch it, buttons press keys.
    {"phoneTapsAndTurn",
     taps(phoneSquare) + std::vector<Step>{touchDrag({100, 150}, {160, 120}, true)},
     Scene::Check::pictures, phone},
    {"phonePinchSpread",
     taps(phoneTriangle) + std::vector<Step>{pinch({186, 150}, 60, 120)} +
         keys(Target::input, {"d"}),
     Scene::Check::pictures, phone},
    {"phonePinchClose", taps(phoneTriangle) + std::vector<Step>{pinch({186, 150}, 150, 100)},
     Scene::Check::pictures, phone},
    {"phoneFlick", taps(phoneTriangle) + std::vector<Step>{touchFlick(), ticks(10, true)},
     Scene::Check::pictures, phone},
    {"phoneButtons",
     taps(phoneSquare) + presses(Target::input, {"d", "c", "v"}) +
         presses(Target::output, {"c", "e", "h", "plus", "Left", "Up"}),
     Scene::Check::pictures, phone},
    // The phone turned on its side: the windows go side by side, wider than high.
    {"phoneTurnedSideways",
     taps(phoneTriangle) + std::vector<Step>{resize(844, 390), tap(200, 100)} +
         keys(Target::input, {"d"}),
     Scene::Check::pictures, phone},
};

// --- The scene as the page player reads it -------------------------------------------------

std::string pageKeyName(const std::string& name) {
    if (name == "plus") return "+";
    if (name == "minus") return "-";
    return name;  // letters, and Left/Right/Up/Down, which the player maps to its own names
}

// The data-key of the page's button for an X key name.
std::string pageButtonKey(const std::string& name) {
    if (name == "Left" || name == "Right" || name == "Up" || name == "Down") return "Arrow" + name;
    return pageKeyName(name);
}

std::string pairJson(std::pair<int, int> pair) {
    return "[" + std::to_string(pair.first) + ", " + std::to_string(pair.second) + "]";
}

std::string sceneJson(const Scene& scene) {
    std::ostringstream json;
    const Viewport& viewport = scene.viewport;
    json << "{\"viewport\": {\"width\": " << viewport.width << ", \"height\": " << viewport.height
         << ", \"scale\": " << viewport.scale
         << ", \"touch\": " << (viewport.touch ? "true" : "false")
         << "}, \"captureSteps\": " << (scene.captureSteps ? "true" : "false") << ", \"steps\": [";
    const char* separator = "";
    for (const Step& step : scene.steps) {
        json << separator;
        separator = ", ";
        const char* window = step.window == Target::input ? "input" : "output";
        switch (step.kind) {
            case Step::Kind::click:
                json << "{\"click\": [" << step.from.first << ", " << step.from.second
                     << "], \"button\": " << step.button << ", \"window\": \"" << window << "\"}";
                break;
            case Step::Kind::key:
                json << "{\"key\": \"" << pageKeyName(step.key) << "\", \"window\": \"" << window
                     << "\"}";
                break;
            case Step::Kind::drag:
                json << "{\"drag\": [[" << step.from.first << ", " << step.from.second << "], ["
                     << step.to.first << ", " << step.to.second << "]], \"button\": " << step.button
                     << ", \"motions\": " << step.motions
                     << ", \"release\": " << (step.release ? "true" : "false")
                     << ", \"clockPerMotion\": " << step.clockPerMotion << "}";
                break;
            case Step::Kind::ticks:
                json << "{\"ticks\": " << step.ticks
                     << ", \"spinning\": " << (step.spinning ? "true" : "false") << "}";
                break;
            case Step::Kind::tap:
                json << "{\"tap\": " << pairJson(step.from) << ", \"window\": \"" << window
                     << "\"}";
                break;
            case Step::Kind::touchDrag:
                json << "{\"touchDrag\": [" << pairJson(step.from) << ", " << pairJson(step.to)
                     << "], \"motions\": " << step.motions
                     << ", \"release\": " << (step.release ? "true" : "false")
                     << ", \"clockPerMotion\": " << step.clockPerMotion << "}";
                break;
            case Step::Kind::pinch:
                json << "{\"pinch\": " << pairJson(step.from) << ", \"from\": " << step.pinchFrom
                     << ", \"to\": " << step.pinchTo << ", \"motions\": " << step.motions << "}";
                break;
            case Step::Kind::press:
                json << "{\"press\": \"" << pageButtonKey(step.key) << "\", \"window\": \""
                     << window << "\"}";
                break;
            case Step::Kind::resize:
                json << "{\"resize\": " << pairJson(step.from) << "}";
                break;
        }
    }
    json << "]}";
    return json.str();
}

// --- Files ---------------------------------------------------------------------------------

std::string readText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::map<std::string, long> readNumbers(const std::filesystem::path& path) {
    std::map<std::string, long> numbers;
    std::ifstream file(path);
    std::string name;
    long value = 0;
    while (file >> name >> value) numbers[name] = value;
    return numbers;
}

// An 8-bit RGB or RGBA PNG (as Chromium's screenshots are), alpha dropped.
WindowImage readPng(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) throw std::runtime_error("cannot open " + path);
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = reader ? png_create_info_struct(reader) : nullptr;
    if (!reader || !info) {
        png_destroy_read_struct(&reader, &info, nullptr);
        throw std::runtime_error("libpng could not start reading " + path);
    }
    // libpng reports errors by longjmp; nothing with a destructor is created after this point
    // until the rows are read.
    if (setjmp(png_jmpbuf(reader))) {
        png_destroy_read_struct(&reader, &info, nullptr);
        throw std::runtime_error("libpng failed while reading " + path);
    }
    png_init_io(reader, file.get());
    png_read_info(reader, info);
    png_set_expand(reader);
    png_set_strip_16(reader);
    png_set_strip_alpha(reader);
    png_set_gray_to_rgb(reader);
    png_read_update_info(reader, info);
    const int width = static_cast<int>(png_get_image_width(reader, info));
    const int height = static_cast<int>(png_get_image_height(reader, info));
    std::vector<png_byte> bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = &bytes[static_cast<size_t>(y) * width * 3];
    png_read_image(reader, rows.data());
    png_destroy_read_struct(&reader, &info, nullptr);
    WindowImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const png_byte* p = &bytes[(static_cast<size_t>(y) * width + x) * 3];
            image.set(x, y, Rgb{p[0], p[1], p[2]});
        }
    return image;
}

// --- Comparison ----------------------------------------------------------------------------

bool samePixel(Rgb a, Rgb b) {
    return std::abs(a.red - b.red) <= channelTolerance &&
           std::abs(a.green - b.green) <= channelTolerance &&
           std::abs(a.blue - b.blue) <= channelTolerance;
}

// Pixels that differ beyond the tolerance, and a picture of them: white where they differ,
// the desktop's picture dimmed elsewhere.
int differences(const WindowImage& desktop, const WindowImage& page, WindowImage* marked) {
    *marked = WindowImage(desktop.width(), desktop.height());
    int count = 0;
    for (int y = 0; y < desktop.height(); ++y)
        for (int x = 0; x < desktop.width(); ++x) {
            const Rgb a = desktop.at(x, y);
            const bool same = samePixel(a, page.at(x, y));
            count += same ? 0 : 1;
            marked->set(x, y,
                        same ? Rgb{static_cast<std::uint8_t>(a.red / 4),
                                   static_cast<std::uint8_t>(a.green / 4),
                                   static_cast<std::uint8_t>(a.blue / 4)}
                             : Rgb{255, 255, 255});
        }
    return count;
}

// --- Playing -------------------------------------------------------------------------------

::Window windowOf(LiftmapSession& session, Target target) {
    return target == Target::input ? session.inputWindow() : session.outputWindow();
}

KeySym keysymOf(const std::string& name) {
    const KeySym keysym = XStringToKeysym(name.c_str());
    if (keysym == NoSymbol) throw std::runtime_error("no key named " + name);
    return keysym;
}

// The windows whose pictures a step changes: a click or tap into the input window and "R"
// redraw both with something new, a click into the output window nothing, other keys their own
// window, each motion of a drag the output window, a resize both.
std::vector<Target> changedBy(const Step& step) {
    if (step.kind == Step::Kind::click || step.kind == Step::Kind::tap) {
        if (step.window == Target::output) return {};
        return {Target::input, Target::output};
    }
    if (step.kind == Step::Kind::resize) return {Target::input, Target::output};
    if (step.key == "R") return {Target::input, Target::output};
    return {step.window};
}

// Sends one piece of input and waits until every window it changes shows the change, so that
// the next piece finds a still picture.
template <typename Send>
void sendAndWait(LiftmapSession& session, const std::vector<Target>& changed, Send send,
                 const std::string& what) {
    std::vector<WindowImage> before;
    for (Target target : changed)
        before.push_back(target == Target::input ? session.captureInput()
                                                 : session.captureOutput());
    send();
    session.x().sync();
    for (size_t i = 0; i < changed.size(); ++i) {
        ASSERT_TRUE(session.waitForChange(windowOf(session, changed[i]), before[i]))
            << what << " changed nothing in the "
            << (changed[i] == Target::input ? "input" : "output") << " window";
    }
}

// Timer ticks on the desktop, each waited for. The program checks its timers after the input
// it has read and before it draws, in every turn of its loop; so once a picture shows an event
// sent after the clock moved, every timer due by then has run.
//  1. Every event sent so far handled (a release or a click into the output window draws
//     nothing to wait for): settle the output window, while the clock stands still.
//  2. Each tick: move the clock by one period. A spinning view draws the tick: wait for the
//     change. A still one must not: settle the window, which the tick preceded, and the picture
//     must be the one from before the tick.
void tickDesktop(LiftmapSession& session, TestClock& clock, const Step& step) {
    ::Window output = session.outputWindow();
    ASSERT_TRUE(session.settle(output)) << "the output window did not settle before the ticks";
    for (int tick = 1; tick <= step.ticks; ++tick) {
        SCOPED_TRACE("tick " + std::to_string(tick));
        const WindowImage before = session.captureOutput();
        clock.advance(tickPeriod);
        if (step.spinning) {
            ASSERT_TRUE(session.waitForChange(output, before)) << "the tick turned nothing";
        } else {
            ASSERT_TRUE(session.settle(output)) << "the output window did not settle";
            ASSERT_TRUE(session.captureOutput() == before) << "the tick turned the view";
        }
    }
}

// A mouse drag in the output window, in its pixels, each motion waited for.
void dragDesktop(LiftmapSession& session, TestClock& clock, std::pair<int, int> from,
                 std::pair<int, int> to, unsigned button, int motions, bool release,
                 int clockPerMotion) {
    XDriver& x = session.x();
    ::Window output = session.outputWindow();
    x.movePointerTo(output, from.first, from.second);
    x.pressButton(button);
    for (int i = 1; i <= motions; ++i) {
        clock.advance(clockPerMotion);
        sendAndWait(
            session, {Target::output},
            [&] {
                x.movePointerTo(output, from.first + (to.first - from.first) * i / motions,
                                from.second + (to.second - from.second) * i / motions);
            },
            "a motion of the drag");
        if (::testing::Test::HasFatalFailure()) return;
    }
    if (release) x.releaseButton(button);
    x.sync();
}

// Window sizes in pixels, as the page reports them ("inputWidth", ... at load, "endInputWidth",
// ... at the end).
struct WindowSizes {
    int inputWidth, inputHeight, outputWidth, outputHeight;
};

WindowSizes sizesOf(const std::map<std::string, long>& numbers, const std::string& prefix) {
    auto number = [&](const std::string& name) {
        std::string key =
            prefix.empty() ? name : prefix + char(std::toupper(name[0])) + name.substr(1);
        return static_cast<int>(numbers.at(key));
    };
    return {number("inputWidth"), number("inputHeight"), number("outputWidth"),
            number("outputHeight")};
}

// Gives the desktop's windows the page's sizes, the output window moved clear of the input
// window first, and waits until both show their pictures at the new sizes. A window is settled
// as LiftmapSession::settle does (its grid off and on again, back to the picture from before),
// but the picture first taken may still be the one from before the program's reshape: then
// the grid comes back to another picture, and the settling starts again from that one.
void resizeDesktop(LiftmapSession& session, const WindowSizes& sizes) {
    constexpr int settleAttempts = 3;
    constexpr std::chrono::milliseconds returnPatience{3000};
    XDriver& x = session.x();
    x.moveTo(session.outputWindow(), sizes.inputWidth + desktopWindowGap, 0);
    x.resize(session.inputWindow(), sizes.inputWidth, sizes.inputHeight);
    x.resize(session.outputWindow(), sizes.outputWidth, sizes.outputHeight);
    const std::pair<::Window, std::pair<int, int>> windows[] = {
        {session.inputWindow(), {sizes.inputWidth, sizes.inputHeight}},
        {session.outputWindow(), {sizes.outputWidth, sizes.outputHeight}}};
    for (const auto& [window, size] : windows) {
        SCOPED_TRACE(window == session.inputWindow() ? "input window" : "output window");
        const ::Window resized = window;
        const std::pair<int, int> expected = size;
        ASSERT_TRUE(waitUntil(
            [&] {
                const WindowImage image = x.capture(resized);
                return image.width() == expected.first && image.height() == expected.second;
            },
            LiftmapSession::patience))
            << "a desktop window did not take the page's size";
        bool settled = false;
        for (int attempt = 0; attempt < settleAttempts && !settled; ++attempt) {
            const WindowImage before = x.capture(resized);
            x.typeKey(resized, XK_g);
            ASSERT_TRUE(session.waitForChange(resized, before)) << "the grid key drew nothing";
            x.typeKey(resized, XK_g);
            settled = waitUntil([&] { return x.capture(resized) == before; }, returnPatience);
        }
        ASSERT_TRUE(settled) << "the window did not settle after the resize";
    }
}

// Plays the steps on the desktop, each waited for, then settles the windows. A held drag is
// settled in the output window only, at the drag's end, the centre where settling keeps the
// pointer. Touch steps on a page of `scale` device pixels a CSS pixel are mouse input at the
// same window pixels.
void playDesktop(LiftmapSession& session, TestClock& clock, const Scene& scene,
                 const std::map<std::string, long>& pageNumbers) {
    XDriver& x = session.x();
    const int scale = scene.viewport.scale;
    auto scaled = [scale](std::pair<int, int> at) {
        return std::pair<int, int>{at.first * scale, at.second * scale};
    };
    const WindowSizes atLoad = sizesOf(pageNumbers, "");
    if (atLoad.inputWidth != openedWindowSide || atLoad.inputHeight != openedWindowSide ||
        atLoad.outputWidth != openedWindowSide || atLoad.outputHeight != openedWindowSide) {
        resizeDesktop(session, atLoad);
        if (::testing::Test::HasFatalFailure()) return;
    }
    bool held = false;
    for (const Step& step : scene.steps) {
        switch (step.kind) {
            case Step::Kind::click:
            case Step::Kind::tap: {
                const auto at = step.kind == Step::Kind::tap ? scaled(step.from) : step.from;
                sendAndWait(
                    session, changedBy(step),
                    [&] {
                        x.click(windowOf(session, step.window), at.first, at.second, step.button);
                    },
                    "a click");
                break;
            }
            case Step::Kind::key:
            case Step::Kind::press:
                // "q" ends the program: there is nothing to wait for.
                if (step.key == "q") {
                    x.typeKey(windowOf(session, step.window), keysymOf(step.key));
                    break;
                }
                sendAndWait(
                    session, changedBy(step),
                    [&] { x.typeKey(windowOf(session, step.window), keysymOf(step.key)); },
                    "the key " + step.key);
                break;
            case Step::Kind::drag:
                dragDesktop(session, clock, step.from, step.to, step.button, step.motions,
                            step.release, step.clockPerMotion);
                held = !step.release;
                break;
            case Step::Kind::touchDrag:
                dragDesktop(session, clock, scaled(step.from), scaled(step.to), 1, step.motions,
                            step.release, step.clockPerMotion);
                held = !step.release;
                break;
            case Step::Kind::pinch: {
                // The first finger's press, ended by the second finger as a click where it
                // landed; then the right button from the fingers' midpoint, up by the spread.
                const auto centre = scaled(step.from);
                x.click(session.outputWindow(), (2 * step.from.first - step.pinchFrom) * scale / 2,
                        centre.second, 1);
                const int spread = (step.pinchTo - step.pinchFrom) * scale;
                dragDesktop(session, clock, centre, {centre.first, centre.second - spread}, 3,
                            step.motions, true, 0);
                break;
            }
            case Step::Kind::resize:
                resizeDesktop(session, sizesOf(pageNumbers, "end"));
                break;
            case Step::Kind::ticks:
                tickDesktop(session, clock, step);
                break;
        }
        if (::testing::Test::HasFatalFailure()) return;
    }
    if (scene.check != Scene::Check::pictures) return;
    ASSERT_TRUE(session.program().running()) << "the desktop program ended during the scene";
    if (!held) {
        ASSERT_TRUE(session.settle(session.inputWindow())) << "the input window did not settle";
    }
    ASSERT_TRUE(session.settle(session.outputWindow())) << "the output window did not settle";
}

struct PageRun {
    std::filesystem::path folder;
    std::map<std::string, long> numbers;
    std::string console;
    std::string status;
};

PageRun playPage(const Scene& scene) {
    PageRun run;
    run.folder = std::filesystem::path(outputRoot) / scene.name;
    std::filesystem::remove_all(run.folder);
    std::filesystem::create_directories(run.folder);
    const std::filesystem::path scenePath = run.folder / "scene.json";
    std::ofstream(scenePath) << sceneJson(scene);

    ChildProcess::Options options;
    options.arguments = {pagePlayer, webPage, scenePath.string(), run.folder.string()};
    ChildProcess player(nodeExecutable, options);
    // Chromium's start and the scene's steps; the player's own waits end on the page's signals.
    constexpr std::chrono::minutes playerPatience{3};
    const auto status = player.waitForExit(playerPatience);
    if (!status) throw std::runtime_error("the page player did not finish");
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
        throw std::runtime_error("the page player " + describeWaitStatus(*status));
    run.numbers = readNumbers(run.folder / "result.txt");
    run.console = readText(run.folder / "console.txt");
    run.status = readText(run.folder / "status.txt");
    return run;
}

void comparePictures(const char* window, const WindowImage& desktop, const WindowImage& page,
                     const std::filesystem::path& folder) {
    SCOPED_TRACE(std::string(window) + " window");
    ASSERT_EQ(page.width(), desktop.width());
    ASSERT_EQ(page.height(), desktop.height());
    WindowImage marked;
    const int differing = differences(desktop, page, &marked);
    std::printf("%s window: %d of %d pixels differ by more than %d in a channel\n", window,
                differing, desktop.width() * desktop.height(), channelTolerance);
    desktop.savePng((folder / (std::string(window) + "-desktop.png")).string());
    marked.savePng((folder / (std::string(window) + "-differences.png")).string());
    EXPECT_LE(differing, pixelBudgetFor(desktop.width(), desktop.height()))
        << "pictures in " << folder;
}

class BrowserTier : public ::testing::TestWithParam<Scene> {};

TEST_P(BrowserTier, PageShowsWhatTheDesktopShows) {
    const Scene& scene = GetParam();
    const PageRun page = playPage(scene);
    EXPECT_EQ(page.numbers.at("failed"), 0) << "the page reported an error";
    EXPECT_EQ(page.console, expectedHelpText + "\n") << "the page's console";

    // Every page opens with the keys in its input window and fits its screen's width.
    EXPECT_EQ(page.numbers.at("inputFocused"), 1) << "the input window has no focus at load";
    EXPECT_EQ(page.numbers.at("sidewaysScroll"), 0) << "the page scrolls sideways";

    TestClock clock;
    LiftmapSession session(liftmapExecutable, clock.environment(testClockLibrary), desktopScreen);
    playDesktop(session, clock, scene, page.numbers);
    if (HasFatalFailure()) return;

    switch (scene.check) {
        case Scene::Check::pictures:
            EXPECT_EQ(page.numbers.at("exitStatus"), -1) << "the program ended on the page";
            comparePictures("input", session.captureInput(),
                            readPng((page.folder / "input.png").string()), page.folder);
            comparePictures("output", session.captureOutput(),
                            readPng((page.folder / "output.png").string()), page.folder);
            break;
        case Scene::Check::exit: {
            const auto status = session.program().waitForExit(LiftmapSession::patience);
            ASSERT_TRUE(status.has_value()) << "the desktop program still runs after q";
            ASSERT_TRUE(WIFEXITED(*status)) << describeWaitStatus(*status);
            EXPECT_EQ(page.numbers.at("exitStatus"), WEXITSTATUS(*status));
            EXPECT_NE(page.status.find("has ended"), std::string::npos)
                << "the page says: " << page.status;
            // An ended program takes no keys: a click on its dimmed window gives it no focus
            // and no title bar of a window with the keys.
            EXPECT_EQ(page.numbers.at("focusAfterEnd"), 0) << "a window took the focus after q";
            EXPECT_EQ(page.numbers.at("titleLitAfterEnd"), 0) << "a title bar lit up after q";
            break;
        }
    }
    EXPECT_EQ(page.numbers.at("ticksAmiss"), 0)
        << "ticks on the page drew other frames than one a tick while spinning, none while still";
}

INSTANTIATE_TEST_SUITE_P(Scenes, BrowserTier, ::testing::ValuesIn(scenes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// --- The phone's page alone ----------------------------------------------------------------

// The centre of the red point markers in a picture, in its pixels.
std::pair<double, double> markerCentre(const WindowImage& image) {
    constexpr int red = 200;   // at least this much red,
    constexpr int other = 60;  // at most this much green and blue
    double sumX = 0.0, sumY = 0.0;
    long count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const Rgb p = image.at(x, y);
            if (p.red >= red && p.green <= other && p.blue <= other) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    if (count == 0) return {-1.0, -1.0};
    return {sumX / static_cast<double>(count), sumY / static_cast<double>(count)};
}

struct Screen {
    const char* name;
    Viewport viewport;
    std::pair<int, int> tapAt;  // CSS pixels of the input window, inside its square
};

void PrintTo(const Screen& screen, std::ostream* stream) { *stream << screen.name; }

const Screen screens[] = {
    {"phone", phone, {205, 95}},
    {"smallPhone", smallPhone, {150, 120}},
    {"phoneSideways", phoneSideways, {250, 60}},
};

class PhonePage : public ::testing::TestWithParam<Screen> {};

// The page fits the screen's width, shows both windows whole at load, gives the keys to the
// input window, and a tap puts its point under the finger: the marker's centre within the
// third-of-a-pixel jitter and the pixel's own width of the tapped device pixel.
TEST_P(PhonePage, FitsTheScreenAndTapsLandUnderTheFinger) {
    const Screen& screen = GetParam();
    Scene scene{screen.name, {tap(screen.tapAt.first, screen.tapAt.second)}};
    scene.viewport = screen.viewport;
    const PageRun page = playPage(scene);
    EXPECT_EQ(page.numbers.at("failed"), 0) << "the page reported an error";
    EXPECT_EQ(page.numbers.at("sidewaysScroll"), 0) << "the page scrolls sideways";
    EXPECT_EQ(page.numbers.at("inputOnScreen"), 1) << "the input window is not wholly on screen";
    EXPECT_EQ(page.numbers.at("outputOnScreen"), 1) << "the output window is not wholly on screen";
    EXPECT_EQ(page.numbers.at("inputFocused"), 1) << "the input window has no focus at load";
    // Crisp: a backing-store pixel for every device pixel of the canvas.
    const WindowImage input = readPng((page.folder / "input.png").string());
    EXPECT_EQ(input.width(), page.numbers.at("inputWidth"));
    EXPECT_EQ(input.height(), page.numbers.at("inputHeight"));

    constexpr double markerTolerance = 1.5;  // device pixels
    const auto [x, y] = markerCentre(input);
    const int scale = screen.viewport.scale;
    EXPECT_NEAR(x, screen.tapAt.first * scale, markerTolerance) << "pictures in " << page.folder;
    EXPECT_NEAR(y, screen.tapAt.second * scale, markerTolerance) << "pictures in " << page.folder;
}

INSTANTIATE_TEST_SUITE_P(Screens, PhonePage, ::testing::ValuesIn(screens),
                         [](const auto& info) { return std::string(info.param.name); });

// Every key button, pressed by a tap, does what its key does: after each press both windows
// show the pictures that the key typed into the same window shows at the same point of the
// same scene, with as many frames drawn; every toggle shows the flip of its starting state,
// whether its key came from the button or the keyboard.
struct KeyOfWindow {
    Target window;
    const char* key;  // X's key name
};

// The buttons of both windows; "R" last in each, so that the points stay for the others.
const KeyOfWindow everyButton[] = {
    {Target::input, "d"},      {Target::input, "c"},      {Target::input, "v"},
    {Target::input, "g"},      {Target::input, "r"},      {Target::output, "plus"},
    {Target::output, "minus"}, {Target::output, "minus"}, {Target::output, "Left"},
    {Target::output, "Up"},    {Target::output, "Down"},  {Target::output, "Up"},
    {Target::output, "Right"}, {Target::output, "r"},     {Target::output, "h"},
    {Target::output, "e"},     {Target::output, "p"},     {Target::output, "l"},
    {Target::output, "d"},     {Target::output, "c"},     {Target::output, "v"},
    {Target::output, "g"},     {Target::output, "R"},     {Target::input, "R"},
};

// The program's starting flags, which the toggles start from: "toggle.<title>.<key>".
const std::map<std::string, long> startingToggles = {
    {"toggle.InputWindow.d", 0},  {"toggle.InputWindow.c", 0},  {"toggle.InputWindow.v", 1},
    {"toggle.InputWindow.g", 1},  {"toggle.OutputWindow.h", 1}, {"toggle.OutputWindow.e", 0},
    {"toggle.OutputWindow.p", 1}, {"toggle.OutputWindow.l", 1}, {"toggle.OutputWindow.d", 1},
    {"toggle.OutputWindow.c", 0}, {"toggle.OutputWindow.v", 0}, {"toggle.OutputWindow.g", 1},
};

TEST(PhoneButtons, EveryButtonPressesItsKey) {
    Scene byButtons{"buttonsByTap", taps(phoneSquare) + std::vector<Step>{tap(180, 140)}};
    Scene byKeys{"buttonsByKey", byButtons.steps};
    for (const KeyOfWindow& entry : everyButton) {
        byButtons.steps.push_back(press(entry.window, entry.key));
        byKeys.steps.push_back(key(entry.window, entry.key));
    }
    for (Scene* scene : {&byButtons, &byKeys}) {
        scene->viewport = phone;
        scene->captureSteps = true;
    }
    const PageRun buttons = playPage(byButtons);
    const PageRun keys = playPage(byKeys);
    ASSERT_EQ(buttons.numbers.at("failed"), 0);
    ASSERT_EQ(keys.numbers.at("failed"), 0);

    const size_t first = byButtons.steps.size() - std::size(everyButton) + 1;
    for (size_t number = first; number <= byButtons.steps.size(); ++number) {
        const KeyOfWindow& entry = everyButton[number - first];
        SCOPED_TRACE(std::string("the button ") + entry.key + " of the " +
                     (entry.window == Target::input ? "input" : "output") + " window");
        const std::string step = "step-" + std::to_string(number);
        EXPECT_EQ(readNumbers(buttons.folder / (step + ".txt")),
                  readNumbers(keys.folder / (step + ".txt")))
            << "frames drawn";
        for (const char* window : {"input", "output"}) {
            const std::string picture = step + "-" + window + ".png";
            EXPECT_TRUE(readPng((buttons.folder / picture).string()) ==
                        readPng((keys.folder / picture).string()))
                << "the " << window << " window differs: " << buttons.folder / picture << " and "
                << keys.folder / picture;
        }
    }
    // Every toggle's key was pressed once.
    for (const auto& [name, start] : startingToggles) {
        EXPECT_EQ(buttons.numbers.at(name), 1 - start) << name << " after its button";
        EXPECT_EQ(keys.numbers.at(name), 1 - start) << name << " after its key";
    }
}

}  // namespace
