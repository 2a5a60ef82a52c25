#pragma once

#include <memory>
#include <string>

#include "tests/e2e/ChildProcess.h"

// A virtual X server of our own: started with -displayfd so that it picks a free display
// number itself (tests run in parallel, each on its own screen), and ended by its pid when
// this object goes away, also when a test fails.
class XvfbServer {
  public:
    // Room for two 400-pixel windows side by side, in the colour depth the pixel checks assume.
    static constexpr const char* defaultScreen = "1280x1024x24";

    // Starts Xvfb with one screen of `screenGeometry` (WIDTHxHEIGHTxDEPTH) and no TCP
    // listener, and waits until it has announced its display number. Throws when it does not
    // come up.
    explicit XvfbServer(const std::string& screenGeometry = defaultScreen);
    ~XvfbServer() = default;
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", for DISPLAY and XOpenDisplay.
    const std::string& displayName() const { return displayName_; }
    pid_t pid() const { return process_->pid(); }

  private:
    std::unique_ptr<ChildProcess> process_;
    std::string displayName_;
};
