#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/ChildProcess.h"
#include "tests/e2e/WindowImage.h"
#include "tests/e2e/XDriver.h"
#include "tests/e2e/XvfbServer.h"

// The real liftmap running on an X server of its own, with its standard output in a pipe.
//
// Construction returns once both windows exist, are mapped and show their first picture.
// Destruction ends liftmap (if it still runs) and then the X server, each by its pid, in that
// order, whether the test passed or not.
class LiftmapSession {
  public:
    // Long enough for a software-rendered frame under the sanitizers; waits end as soon as
    // the awaited picture is there.
    static constexpr std::chrono::milliseconds patience{20000};

    // `environment`: NAME=value entries added to liftmap's environment; `screenGeometry`: the
    // X server's screen (XvfbServer).
    explicit LiftmapSession(const std::string& executable,
                            const std::vector<std::string>& environment = {},
                            const std::string& screenGeometry = XvfbServer::defaultScreen);
    ~LiftmapSession();
    LiftmapSession(const LiftmapSession&) = delete;
    LiftmapSession& operator=(const LiftmapSession&) = delete;

    XDriver& x() { return *driver_; }
    ChildProcess& program() { return *program_; }

    ::Window inputWindow() const { return inputWindow_; }
    ::Window outputWindow() const { return outputWindow_; }

    // What liftmap had written to standard output at the moment its first window appeared.
    const std::string& outputBeforeWindows() const { return outputBeforeWindows_; }

    WindowImage captureInput() { return driver_->capture(inputWindow_); }
    WindowImage captureOutput() { return driver_->capture(outputWindow_); }

    // Waits until the window's picture differs from `before`; false on timeout.
    bool waitForChange(::Window window, const WindowImage& before);
    // Waits until the window's picture equals `expected`; false on timeout.
    bool waitForPicture(::Window window, const WindowImage& expected);

    // Makes sure every event sent to `window` so far has been handled and drawn: toggles the
    // window's grid ("g") off and on again and waits for each picture in turn. Events are
    // handled in order, so once the grid is back everything sent before it is done. Needs a
    // still picture (no spin); false on timeout.
    bool settle(::Window window);

    // Clicks pixel (x, y) of the input window and waits until the input window changes;
    // false when it does not.
    bool placePoint(int x, int y, unsigned button = 1);

  private:
    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<XDriver> driver_;
    std::unique_ptr<ChildProcess> program_;
    ::Window inputWindow_ = 0;
    ::Window outputWindow_ = 0;
    std::string outputBeforeWindows_;
};
