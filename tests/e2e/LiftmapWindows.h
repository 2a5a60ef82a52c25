#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <optional>

#include "tests/e2e/XDriver.h"

// The two windows of a running liftmap.
struct LiftmapWindows {
    ::Window input = 0;
    ::Window output = 0;
};

// Waits until both of liftmap's windows, found by their titles "InputWindow" and
// "OutputWindow", are mapped and show their first picture: the input window its white grid
// on black, the output window anything on its black background. Nothing on timeout.
std::optional<LiftmapWindows> waitForLiftmapWindows(XDriver& driver,
                                                    std::chrono::milliseconds timeout);

// True when a window of either title exists now.
bool anyLiftmapWindowExists(XDriver& driver);
