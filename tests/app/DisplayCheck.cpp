#include "tests/app/DisplayCheck.h"

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace {

// A server that is still starting or briefly busy may refuse a connection; it gets this long
// to accept one, tried this often.
constexpr auto connectPatience = std::chrono::seconds(5);
constexpr auto connectRetryInterval = std::chrono::milliseconds(50);

}  // namespace

std::string displayFailure() {
    const auto deadline = std::chrono::steady_clock::now() + connectPatience;
    Display* display = XOpenDisplay(nullptr);
    while (display == nullptr && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(connectRetryInterval);
        display = XOpenDisplay(nullptr);
    }
    if (display != nullptr) return "";  // never closed, see the header
    // XDisplayName gives DISPLAY, or "" when it is unset.
    const std::string name = XDisplayName(nullptr);
    const std::string advice = " (run the app tests under scripts/with-display)";
    if (name.empty()) return "no X display: DISPLAY is not set" + advice;
    return "cannot open the X display \"" + name + "\" named by DISPLAY" + advice;
}
