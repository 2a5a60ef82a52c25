/*
 * Finds the two windows by title and polls until both are viewable and hold drawn content, not
 * just until they exist. Each try starts again from the titles, and the cheaper checks come before
 * the captures.
 */
#include "tests/e2e/LiftmapWindows.h"

namespace {

const char inputTitle[] = "InputWindow";
const char outputTitle[] = "OutputWindow";
const Rgb white{255, 255, 255};

}  // namespace

bool anyLiftmapWindowExists(XDriver& driver) {
    return driver.findTopLevel(inputTitle) || driver.findTopLevel(outputTitle);
}

std::optional<LiftmapWindows> waitForLiftmapWindows(XDriver& driver,
                                                    std::chrono::milliseconds timeout) {
    LiftmapWindows windows;
    bool ready = waitUntil(
        [&] {
            auto input = driver.findTopLevel(inputTitle);
            auto output = driver.findTopLevel(outputTitle);
            if (!input || !output) return false;
            windows = LiftmapWindows{*input, *output};
            if (!driver.isViewable(windows.input) || !driver.isViewable(windows.output)) {
                return false;
            }
            WindowImage inputPicture = driver.capture(windows.input);
            WindowImage outputPicture = driver.capture(windows.output);
            // The input window must show white and black at once, so a window filled with either
            // colour alone does not pass as a first picture.
            return !inputPicture.empty() && inputPicture.count(white) > 0 &&
                   inputPicture.count(Rgb{}) > 0 && !outputPicture.empty() &&
                   outputPicture.countNotBlack() > 0;
        },
        timeout);
    // A failed try may already have filled `windows`, so only `ready` decides.
    if (!ready) return std::nullopt;
    return windows;
}
