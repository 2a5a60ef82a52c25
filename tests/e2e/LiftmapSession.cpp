/*
 * Starts a virtual X server, connects a driver to it and runs the program on that display, then
 * works by comparing window captures. Each waiting method polls fresh captures against an earlier
 * picture, so the reference has to be taken before the event is sent.
 */
#include "tests/e2e/LiftmapSession.h"

#include <X11/keysym.h>

#include "tests/e2e/LiftmapWindows.h"

#include <stdexcept>

LiftmapSession::LiftmapSession(const std::string& executable,
                               const std::vector<std::string>& environment,
                               const std::string& screenGeometry)
    : server_(std::make_unique<XvfbServer>(screenGeometry)),
      driver_(std::make_unique<XDriver>(server_->displayName(), patience)) {
    ChildProcess::Options options;
    options.environment = environment;
    options.environment.push_back("DISPLAY=" + server_->displayName());
    options.standardOutput = ChildProcess::Stream::capture;
    program_ = std::make_unique<ChildProcess>(executable, options);

    // 1. Wait for the first window to exist and take the standard output at that moment:
    //    whatever is written before a window opens is in the pipe by then.
    bool anyWindow = waitUntil(
        [&] { return !program_->running() || anyLiftmapWindowExists(*driver_); }, patience);
    outputBeforeWindows_ = program_->capturedOutput();
    // The wait above also ends, with `anyWindow` true, when the program dies, so only this check
    // tells an early exit from a window.
    if (!program_->running()) throw std::runtime_error("liftmap ended before opening a window");
    if (!anyWindow) throw std::runtime_error("liftmap opened no window");

    // 2. Both windows mapped and drawn.
    auto windows = waitForLiftmapWindows(*driver_, patience);
    if (!windows) throw std::runtime_error("liftmap's windows did not show their first picture");
    inputWindow_ = windows->input;
    outputWindow_ = windows->output;
}

// When the constructor throws, this body does not run and the members go in reverse order of
// declaration, which gives the same sequence; keep the header's order.
LiftmapSession::~LiftmapSession() {
    program_.reset();
    driver_.reset();
    server_.reset();
}

bool LiftmapSession::waitForChange(::Window window, const WindowImage& before) {
    return waitUntil([&] { return driver_->capture(window) != before; }, patience);
}

bool LiftmapSession::waitForPicture(::Window window, const WindowImage& expected) {
    return waitUntil([&] { return driver_->capture(window) == expected; }, patience);
}

bool LiftmapSession::settle(::Window window) {
    WindowImage before = driver_->capture(window);
    driver_->typeKey(window, XK_g);
    // Returning here leaves the grid key pressed only once. With both waits running, a call can
    // take about 2 x 20 s.
    if (!waitForChange(window, before)) return false;
    driver_->typeKey(window, XK_g);
    return waitForPicture(window, before);
}

bool LiftmapSession::placePoint(int x, int y, unsigned button) {
    // Captured before the click, or a quick redraw would already be in `before` and the wait would
    // time out.
    WindowImage before = captureInput();
    driver_->click(inputWindow_, x, y, button);
    return waitForChange(inputWindow_, before);
}
