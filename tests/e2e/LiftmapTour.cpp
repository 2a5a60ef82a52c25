// Makes the pictures of the illustrated tour and the application icon by playing the user of
// the real liftmap program: every scene starts liftmap afresh on a virtual X server of its own,
// places its points with real clicks, sets the overlays and the paraboloid with real key
// presses, and saves both windows side by side as one PNG.
//
//   liftmap_tour <liftmap-executable> <picture-folder> <icon-folder>
//
// A fresh process per scene keeps the scenes independent of each other: every one begins
// with the default overlays and camera and the same unseeded jitter sequence, so the same
// build draws the same pictures on every run. The icon is the middle of the output window of
// one more scene, scaled down to the sizes of the icon theme, on a transparent background.
// Xvfb and liftmap are ended by their process ids. Exit status 0 when every picture was
// written, 1 otherwise.
#include <X11/keysym.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e/LiftmapSession.h"
#include "tests/e2e/WindowImage.h"

namespace {

using Pixels = std::vector<std::pair<int, int>>;

// Drags in the output window, in pixels, down and right positive: a left drag turns the
// view by half a degree a pixel, a right drag zooms by 0.01 a pixel (up is in).
struct Camera {
    int turnRight = 0;
    int turnDown = 0;
    int zoomDown = 0;
};

// Closer than the default zoom of 3, so that the plane and the hull fill more of the window.
constexpr int closerZoom = -40;
// Closer still (zoom 2), for the hull seen through the plane.
constexpr int closeUpZoom = -100;
// From the default elevation of 45 degrees to -45: below the plane, where the hull stands
// clear above it. In a view from below, grid and hull do not overlap on the screen here, so
// the picture could as well be one from above; the icon keeps this view.
constexpr int lookUp = -180;
// From 45 degrees to -80: steeply from below, looking up through the plane at the hull, so
// that the grid, the triangulation and the points of the plane lie in front of the hull's
// lower faces.
constexpr int lookUpThroughThePlane = -250;

// One picture of the tour. Keys toggle from the defaults each window starts with: input
// window Voronoi and grid on; output window triangulation, hull, paraboloid, projection lines
// and grid on.
struct TourScene {
    const char* file;
    Pixels points;
    std::vector<KeySym> inputKeys;
    std::vector<KeySym> outputKeys;
    Camera camera;
};

// Pixels of the 400 x 400 input window. Points further apart than 10 pixels are never
// dropped as near duplicates. The first scenes keep their diagrams off the grid lines (every
// 40 pixels), where a white line would hide a yellow or cyan one.
const Pixels onePoint = {{210, 190}};
const Pixels wellShapedTriangle = {{120, 270}, {290, 250}, {190, 110}};
const Pixels square = {{130, 110}, {290, 110}, {290, 270}, {130, 270}};
const Pixels row = {{50, 215}, {110, 215}, {170, 215}, {230, 215}, {290, 215}, {350, 215}};
// Twenty points spread unevenly, so that the triangulation has triangles of many shapes and
// the Voronoi diagram bounded and unbounded cells.
const Pixels twentyPoints = {{200, 190}, {95, 80},   {310, 70},  {345, 230}, {280, 335},
                             {130, 320}, {60, 205},  {170, 120}, {250, 140}, {235, 250},
                             {150, 240}, {330, 150}, {40, 40},   {215, 35},  {370, 360},
                             {30, 340},  {95, 150},  {365, 300}, {200, 375}, {290, 205}};

const std::vector<TourScene> tourScenes = {
    {"1-one-point.png", onePoint, {XK_d, XK_c}, {XK_c}, {0, 0, closerZoom}},
    {"2-triangle.png", wellShapedTriangle, {XK_d, XK_c}, {XK_c, XK_v}, {0, 0, closerZoom}},
    {"3-square.png", square, {XK_d, XK_c}, {XK_c}, {0, 0, closerZoom}},
    {"4-row.png", row, {XK_d}, {}, {0, 0, closerZoom}},
    // Without the paraboloid, and turned to look up through the plane at the hull's lower
    // faces.
    {"5-hull.png", twentyPoints, {XK_d}, {XK_p}, {0, lookUpThroughThePlane, closeUpZoom}},
    // Without hull, triangulation, paraboloid and projection lines, and seen from higher up.
    {"6-envelope.png", twentyPoints, {}, {XK_h, XK_d, XK_p, XK_l, XK_v, XK_e}, {0, 50, closerZoom}},
    // Slope 0.6 and the apex at (0.5, -0.5), seen from below through the plane and without
    // the paraboloid, as the hull before.
    {"7-slope-and-apex.png",
     twentyPoints,
     {XK_d},
     {XK_p, XK_minus, XK_minus, XK_minus, XK_minus, XK_Right, XK_Right, XK_Down, XK_Down},
     {0, lookUpThroughThePlane, closeUpZoom}},
};

// The icon's scene, drawn for the icon only: the hull of the twenty points over the plane,
// without the paraboloid. The square of its output window that is kept holds the hull and the
// plane.
const TourScene iconScene = {"icon", twentyPoints, {}, {XK_p}, {0, lookUp, closerZoom}};
constexpr int iconCropLeft = 72;
constexpr int iconCropTop = 44;
constexpr int iconCropSide = 256;
const int iconSizes[] = {48, 128, 256};

// Settling: how long two pictures must agree before the grid check, how long each step of
// the grid check may take, and how often it is tried before the scene fails.
constexpr std::chrono::milliseconds quietInterval{150};
constexpr std::chrono::milliseconds settleTry{5000};
constexpr int settleAttempts = 4;

// Which pixels of the output window belong to the icon's drawing: everything that is not the
// black background. The hull's black outlines are told from the background by a second
// picture without the hull: the hull covers the pixels where the two differ and everything
// they enclose, and one pixel round that for the outlines along its silhouette.
std::vector<bool> drawnPixels(const WindowImage& withHull, const WindowImage& withoutHull) {
    const int width = withHull.width();
    const int height = withHull.height();
    auto index = [width](int x, int y) { return static_cast<size_t>(y * width + x); };
    // 1. Outside the hull: reached from the window's edge without crossing a hull pixel.
    std::vector<bool> outside(static_cast<size_t>(width * height), false);
    std::vector<std::pair<int, int>> pending;
    auto reach = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height || outside[index(x, y)]) return;
        if (withHull.at(x, y) != withoutHull.at(x, y)) return;
        outside[index(x, y)] = true;
        pending.emplace_back(x, y);
    };
    for (int x = 0; x < width; ++x) {
        reach(x, 0);
        reach(x, height - 1);
    }
    for (int y = 0; y < height; ++y) {
        reach(0, y);
        reach(width - 1, y);
    }
    while (!pending.empty()) {
        auto [x, y] = pending.back();
        pending.pop_back();
        reach(x + 1, y);
        reach(x - 1, y);
        reach(x, y + 1);
        reach(x, y - 1);
    }
    // 2. Drawn: not black, or within a pixel of the hull.
    std::vector<bool> drawn(static_cast<size_t>(width * height), false);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool nearHull = false;
            for (int dy = -1; dy <= 1 && !nearHull; ++dy) {
                for (int dx = -1; dx <= 1 && !nearHull; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    nearHull =
                        nx >= 0 && ny >= 0 && nx < width && ny < height && !outside[index(nx, ny)];
                }
            }
            drawn[index(x, y)] = nearHull || withHull.at(x, y) != Rgb{};
        }
    }
    return drawn;
}

// The square [left, left+side) x [top, top+side) of `image`, scaled to `size` pixels a side,
// as RGBA bytes: each target pixel's opacity is the share of drawn source pixels that fall
// into it, and its colour the mean of those drawn pixels. The background is transparent.
std::vector<std::uint8_t> iconPixels(const WindowImage& image, const std::vector<bool>& drawn,
                                     int left, int top, int side, int size) {
    std::vector<std::uint8_t> rgba(static_cast<size_t>(4 * size * size), 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // At least one source pixel, should the square be smaller than the target.
            int x0 = left + x * side / size, x1 = std::max(x0 + 1, left + (x + 1) * side / size);
            int y0 = top + y * side / size, y1 = std::max(y0 + 1, top + (y + 1) * side / size);
            long red = 0, green = 0, blue = 0, covered = 0, count = 0;
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    ++count;
                    if (!drawn[static_cast<size_t>(sy * image.width() + sx)]) continue;
                    Rgb pixel = image.at(sx, sy);
                    red += pixel.red;
                    green += pixel.green;
                    blue += pixel.blue;
                    ++covered;
                }
            }
            if (covered == 0) continue;
            // Rounded to the nearest level.
            auto mean = [](long sum, long over) {
                return static_cast<std::uint8_t>((sum + over / 2) / over);
            };
            std::uint8_t* pixel = &rgba[static_cast<size_t>(4 * (y * size + x))];
            pixel[0] = mean(red, covered);
            pixel[1] = mean(green, covered);
            pixel[2] = mean(blue, covered);
            pixel[3] = mean(255 * covered, count);
        }
    }
    return rgba;
}

// Turns the window's grid off and on again ("g" twice) and waits for both pictures: true once
// the grid is back and the picture is the one before the first "g". Events are handled in
// order, so by then everything sent earlier is drawn. When `before` was taken while earlier
// events were still being drawn, the picture after the second "g" differs from it and the
// answer is false; the grid has been pressed twice all the same.
bool gridToggledBack(LiftmapSession& session, ::Window window) {
    WindowImage before = session.x().capture(window);
    session.x().typeKey(window, XK_g);
    bool changed = waitUntil([&] { return session.x().capture(window) != before; }, settleTry);
    session.x().typeKey(window, XK_g);
    bool back = waitUntil([&] { return session.x().capture(window) == before; }, settleTry);
    return changed && back;
}

// Waits until everything sent to `window` so far is drawn: first until two pictures a moment
// apart agree, then until the grid toggles back to the same picture.
void settle(LiftmapSession& session, ::Window window, const char* name) {
    for (int attempt = 0; attempt < settleAttempts; ++attempt) {
        WindowImage previous = session.x().capture(window);
        waitUntil(
            [&] {
                std::this_thread::sleep_for(quietInterval);
                WindowImage now = session.x().capture(window);
                bool quiet = now == previous;
                previous = std::move(now);
                return quiet;
            },
            LiftmapSession::patience);
        if (gridToggledBack(session, window)) return;
    }
    throw std::runtime_error(std::string("the ") + name + " window did not settle");
}

// The output window of a scene, as played and once more with the hull turned off ("h").
struct OutputPictures {
    WindowImage played;
    WindowImage withoutHull;
};

// Plays one scene on a fresh liftmap and returns its output window. With a folder, the picture
// of both windows is saved there; without one, the output window is also taken without the
// hull.
OutputPictures playScene(const std::string& liftmap, const TourScene& scene,
                         const std::string* folder) {
    LiftmapSession session(liftmap);
    XDriver& x = session.x();
    for (auto [px, py] : scene.points) x.click(session.inputWindow(), px, py);
    for (KeySym key : scene.inputKeys) x.typeKey(session.inputWindow(), key);
    for (KeySym key : scene.outputKeys) x.typeKey(session.outputWindow(), key);
    // One motion event after each press. The first motion of a run's first left drag takes no
    // speed sample, so its release starts no spin; a right drag never spins.
    // Centred on the window's middle, so that both ends of any drag shorter than the window
    // lie inside it (the pointer stops at the screen's edge).
    auto drag = [&](unsigned button, int dx, int dy) {
        constexpr int middle = 200;
        const int startX = middle - dx / 2, startY = middle - dy / 2;
        x.movePointerTo(session.outputWindow(), startX, startY);
        x.pressButton(button);
        x.movePointerTo(session.outputWindow(), startX + dx, startY + dy);
        x.releaseButton(button);
        x.sync();
    };
    const Camera& camera = scene.camera;
    if (camera.turnRight != 0 || camera.turnDown != 0) {
        drag(1, camera.turnRight, camera.turnDown);
    }
    if (camera.zoomDown != 0) drag(3, 0, camera.zoomDown);
    // Every event above is handled and drawn once each window has settled.
    settle(session, session.inputWindow(), "input");
    settle(session, session.outputWindow(), "output");
    OutputPictures pictures{session.captureOutput(), {}};
    if (folder != nullptr) {
        WindowImage::sideBySide(session.captureInput(), pictures.played)
            .savePng(*folder + "/" + scene.file);
    } else {
        x.typeKey(session.outputWindow(), XK_h);
        settle(session, session.outputWindow(), "output");
        pictures.withoutHull = session.captureOutput();
    }

    x.typeKey(session.inputWindow(), XK_q);
    auto status = session.program().waitForExit(LiftmapSession::patience);
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        throw std::runtime_error("liftmap did not end with status 0 after q");
    }
    return pictures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <liftmap-executable> <picture-folder> <icon-folder>\n",
                     argv[0]);
        return 1;
    }
    const std::string liftmap = argv[1];
    const std::string pictureFolder = argv[2];
    const std::string iconFolder = argv[3];
    try {
        for (const TourScene& scene : tourScenes) {
            playScene(liftmap, scene, &pictureFolder);
            std::printf("liftmap_tour: %s/%s\n", pictureFolder.c_str(), scene.file);
        }
        OutputPictures icon = playScene(liftmap, iconScene, nullptr);
        std::vector<bool> drawn = drawnPixels(icon.played, icon.withoutHull);
        for (int size : iconSizes) {
            std::string path = iconFolder + "/liftmap-" + std::to_string(size) + ".png";
            savePngWithAlpha(
                path, size, size,
                iconPixels(icon.played, drawn, iconCropLeft, iconCropTop, iconCropSide, size));
            std::printf("liftmap_tour: %s\n", path.c_str());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "liftmap_tour: %s\n", error.what());
        return 1;
    }
    return 0;
}
