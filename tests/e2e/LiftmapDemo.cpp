// Plays a short session with a running liftmap on the X display named by DISPLAY: places a
// dozen points with real clicks, turns on overlays and the envelope with real key presses,
// saves a picture of both windows side by side and quits liftmap with "q".
//
//   liftmap_demo <picture.png>
//
// Exit status 0 when the picture was written and "q" was sent, 1 otherwise.
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/LiftmapWindows.h"
#include "tests/e2e/WindowImage.h"
#include "tests/e2e/XDriver.h"

namespace {

// Generous for a software renderer; each wait ends as soon as the picture has changed.
constexpr std::chrono::milliseconds patience{20000};

// A dozen pixels of the 400 x 400 input window, spread unevenly so that the triangulation has
// triangles of many shapes and the Voronoi diagram has bounded and unbounded cells.
const std::vector<std::pair<int, int>> demoPoints = {
    {200, 190}, {95, 80},   {310, 70},  {345, 230}, {280, 335}, {130, 320},
    {60, 205},  {170, 120}, {250, 140}, {235, 250}, {150, 240}, {330, 150}};

// Sends one input event through `send` and waits until `window` shows something new.
template <typename Send>
void sendAndWait(XDriver& driver, ::Window window, Send send, const std::string& what) {
    WindowImage before = driver.capture(window);
    send();
    if (!waitUntil([&] { return driver.capture(window) != before; }, patience)) {
        throw std::runtime_error(what + " changed nothing on the screen");
    }
}

void playDemo(XDriver& driver, const LiftmapWindows& windows, const std::string& picturePath) {
    // 1. Place the points.
    for (auto [x, y] : demoPoints) {
        sendAndWait(
            driver, windows.input, [&] { driver.click(windows.input, x, y); },
            "a click at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    }
    // 2. Triangulation and circumcircles in the input window (its Voronoi diagram is on).
    for (KeySym key : {XK_d, XK_c}) {
        sendAndWait(
            driver, windows.input, [&] { driver.typeKey(windows.input, key); },
            std::string("the input window's key ") + XKeysymToString(key));
    }
    // 3. Upper envelope and Voronoi diagram in the output window (hull and paraboloid are on).
    for (KeySym key : {XK_e, XK_v}) {
        sendAndWait(
            driver, windows.output, [&] { driver.typeKey(windows.output, key); },
            std::string("the output window's key ") + XKeysymToString(key));
    }
    // 4. Both windows side by side, then quit.
    WindowImage::sideBySide(driver.capture(windows.input), driver.capture(windows.output))
        .savePng(picturePath);
    driver.typeKey(windows.input, XK_q);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <picture.png>\n", argv[0]);
        return 1;
    }
    const char* displayName = std::getenv("DISPLAY");
    if (displayName == nullptr || *displayName == '\0') {
        std::fprintf(stderr, "liftmap_demo: DISPLAY is not set\n");
        return 1;
    }
    try {
        XDriver driver(displayName, patience);
        auto windows = waitForLiftmapWindows(driver, patience);
        if (!windows) throw std::runtime_error("liftmap's windows did not appear");
        playDemo(driver, *windows, argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "liftmap_demo: %s\n", error.what());
        return 1;
    }
    return 0;
}
