// The soak: thousands of seeded random real X events to one running liftmap (clicks in and out
// of the square, drags of every button in both windows, keys of both windows), after which it
// still places and draws a new point and "q" ends it with status 0. In the sanitizer build the
// same run ends with no report from AddressSanitizer, UndefinedBehaviorSanitizer or
// LeakSanitizer, each of which would make the exit status non-zero.

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/LiftmapSession.h"

namespace {

const char liftmapExecutable[] = LIFTMAP_EXECUTABLE;

constexpr long soakEvents = 5000;
// Every this many events (with no button held) the test waits until liftmap has handled and
// drawn everything sent so far, so that the stream paces itself to the program instead of
// filling its queue.
constexpr long eventsPerRoundTrip = 100;

// Both windows keep their first size: the input window's square view fills it, so a click
// outside the square is a press that a drag takes out of the window, or one on the bare screen
// beside the windows, which liftmap never sees.
constexpr int inputWidth = 400;
constexpr int inputHeight = 400;
constexpr int outputSide = 400;
constexpr int belowWindows = 200;
// Drags run on past the window's edges by up to this many pixels.
constexpr int dragOvershoot = 60;

const Rgb red{255, 0, 0};
const Rgb white{255, 255, 255};

// Keys with and without a command in each window; never "q" before the end. Arrows and function
// keys typed into the input window do nothing there.
const KeySym inputKeys[] = {XK_r, XK_R, XK_d, XK_c,     XK_v,    XK_g,    XK_D,  XK_C,     XK_V,
                            XK_G, XK_x, XK_1, XK_space, XK_plus, XK_Left, XK_F1, XK_Return};
const KeySym outputKeys[] = {XK_R,     XK_r,  XK_d,     XK_c,    XK_v,        XK_h,
                             XK_e,     XK_p,  XK_l,     XK_g,    XK_plus,     XK_minus,
                             XK_Left,  XK_Up, XK_Right, XK_Down, XK_F5,       XK_Home,
                             XK_Prior, XK_H,  XK_a,     XK_Tab,  XK_BackSpace};

std::vector<std::string> soakEnvironment() {
#ifdef LIFTMAP_SANITIZED
    // The driver stays loaded until the leak check (see KeepModulesLoaded.cpp). The sanitizer
    // runtime is linked into liftmap and need not come first among the preloaded libraries.
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    std::string asan = asanOptions != nullptr ? asanOptions : "";
    asan += std::string(asan.empty() ? "" : ":") + "detect_leaks=1:verify_asan_link_order=0";
    std::vector<std::string> environment = {"LD_PRELOAD=" LIFTMAP_KEEP_MODULES_LIBRARY,
                                            "ASAN_OPTIONS=" + asan};
    if (std::getenv("LSAN_OPTIONS") == nullptr) {
        environment.push_back("LSAN_OPTIONS=suppressions=" LIFTMAP_LSAN_SUPPRESSIONS);
    }
    return environment;
#else
    return {};
#endif
}

class Soak {
  public:
    Soak(LiftmapSession& session, unsigned seed) : session_(session), random_(seed) {}

    // One random action: a click, a drag, or a key, in either window.
    void act() {
        const int kind = pick(0, 99);
        if (kind < 30) {
            clickInput();
        } else if (kind < 40) {
            drag(session_.inputWindow(), inputWidth, inputHeight);
        } else if (kind < 65) {
            drag(session_.outputWindow(), outputSide, outputSide);
        } else if (kind < 80) {
            const KeySym key = inputKeys[pickIndex(inputKeys)];
            session_.x().typeKey(session_.inputWindow(), key);
            gridShown_ = key == XK_g ? !gridShown_ : gridShown_;
        } else {
            session_.x().typeKey(session_.outputWindow(), outputKeys[pickIndex(outputKeys)]);
        }
    }

    // Waits until liftmap has handled everything sent so far: toggles the input window's grid
    // and waits for the picture to show the grid as the keys sent so far leave it. The state is
    // counted here rather than read from an earlier picture, which may be older than the events
    // sent before it. False on timeout.
    bool roundTrip() {
        session_.x().typeKey(session_.inputWindow(), XK_g);
        gridShown_ = !gridShown_;
        return waitUntil([&] { return showsGrid(session_.captureInput()) == gridShown_; },
                         LiftmapSession::patience);
    }

  private:
    // Grid lines are the only white of the input window: ten lines each way across the
    // square, most of which no overlay covers.
    static bool showsGrid(const WindowImage& image) {
        constexpr int gridPixelsAtLeast = 400;
        return image.count(white) > gridPixelsAtLeast;
    }

    int pick(int lowest, int highest) {
        return std::uniform_int_distribution<int>(lowest, highest)(random_);
    }
    template <typename Array>
    std::size_t pickIndex(const Array& array) {
        return static_cast<std::size_t>(pick(0, static_cast<int>(std::size(array)) - 1));
    }

    // Any button, anywhere in the square, or now and then on the bare screen below both
    // windows.
    void clickInput() {
        const auto button = static_cast<unsigned>(pick(1, 3));
        const bool outside = pick(0, 4) == 0;
        const int x = pick(0, inputWidth + outputSide - 1);
        const int y =
            outside ? pick(inputHeight + 1, inputHeight + belowWindows) : pick(0, inputHeight - 1);
        session_.x().click(session_.inputWindow(), outside ? x : x % inputWidth, y, button);
    }

    // Press one button, or left and right together, move in steps that sometimes leave the
    // window, and release in either order. A quick last stretch to the side flicks the view.
    void drag(::Window window, int width, int height) {
        XDriver& x = session_.x();
        int px = pick(0, width - 1);
        int py = pick(0, height - 1);
        x.movePointerTo(window, px, py);
        const int style = pick(0, 3);
        const unsigned first = style == 1 ? 3u : (style == 2 ? 2u : 1u);
        x.pressButton(first);
        const bool both = style == 3;
        if (both) {
            x.pressButton(3);
        }
        const int steps = pick(2, 25);
        const int stride = pick(1, 20);
        for (int i = 0; i < steps; ++i) {
            px = std::clamp(px + pick(-stride, stride), -dragOvershoot, width + dragOvershoot);
            py = std::clamp(py + pick(-stride, stride), -dragOvershoot, height + dragOvershoot);
            x.movePointerTo(window, px, py);
        }
        if (both && pick(0, 1) == 0) {
            x.releaseButton(3);
            x.releaseButton(first);
        } else {
            x.releaseButton(first);
            if (both) {
                x.releaseButton(3);
            }
        }
        x.sync();
    }

    LiftmapSession& session_;
    std::mt19937 random_;
    bool gridShown_ = true;  // the input window starts with its grid
};

int countInBox(const WindowImage& image, Rgb colour, int centreX, int centreY, int half) {
    int count = 0;
    for (int y = centreY - half; y <= centreY + half; ++y) {
        for (int x = centreX - half; x <= centreX + half; ++x) {
            if (x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
                image.at(x, y) == colour) {
                ++count;
            }
        }
    }
    return count;
}

TEST(LiftmapSoak, FiveThousandRandomEventsLeaveItResponsiveAndQuitEndsItWithZero) {
    const unsigned seed = 271828;
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    LiftmapSession session(liftmapExecutable, soakEnvironment());
    XDriver& x = session.x();

    // 1. The stream, paced by a round trip through the program every so many events.
    Soak soak(session, seed);
    long nextRoundTrip = eventsPerRoundTrip;
    while (x.sentEventCount() < soakEvents) {
        soak.act();
        if (x.sentEventCount() >= nextRoundTrip) {
            ASSERT_TRUE(session.program().running())
                << "liftmap ended after " << x.sentEventCount() << " events";
            ASSERT_TRUE(soak.roundTrip())
                << "liftmap stopped answering after " << x.sentEventCount() << " events";
            nextRoundTrip = x.sentEventCount() + eventsPerRoundTrip;
        }
    }

    // 2. Still responsive: after a reset the square is empty, and a click at its centre draws
    //    a marker there.
    EXPECT_GT(session.captureInput().count(red), 0) << "the stream placed no point";
    x.typeKey(session.inputWindow(), XK_R);
    ASSERT_TRUE(soak.roundTrip());
    const int centreX = inputWidth / 2;
    const int centreY = inputWidth / 2;
    ASSERT_EQ(session.captureInput().count(red), 0) << "points left after a reset";
    ASSERT_TRUE(session.placePoint(centreX, centreY));
    constexpr int markerPixels = 16;  // 4 x 4 pixels, the click pixel among them
    EXPECT_TRUE(waitUntil(
        [&] {
            return countInBox(session.captureInput(), red, centreX, centreY, 3) >= markerPixels;
        },
        LiftmapSession::patience));

    // 3. "q" ends it with status 0, and it wrote nothing but the help text and its empty line.
    x.typeKey(session.inputWindow(), XK_q);
    const auto status = session.program().waitForExit(LiftmapSession::patience);
    ASSERT_TRUE(status.has_value()) << "liftmap did not end on q";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describeWaitStatus(*status);
    EXPECT_EQ(session.program().capturedOutput(), session.outputBeforeWindows());
    EXPECT_EQ(x.errorCount(), 0);
}

}  // namespace
