#include "tests/render/GlContext.h"

#include <chrono>
#include <thread>

namespace {

// A server that is still starting or briefly busy may refuse a connection; it gets this long
// to accept one, tried this often.
constexpr auto connectPatience = std::chrono::seconds(5);
constexpr auto connectRetryInterval = std::chrono::milliseconds(50);

Display* openDisplay() {
    const auto deadline = std::chrono::steady_clock::now() + connectPatience;
    Display* display = XOpenDisplay(nullptr);
    while (display == nullptr && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(connectRetryInterval);
        display = XOpenDisplay(nullptr);
    }
    return display;
}

// One connection for the whole test program: opening and closing a connection per test makes
// the X server refuse connections now and then. It is never closed: closing it unloads Mesa's
// driver, after which LeakSanitizer can no longer attribute the driver's own leftovers to the
// driver library (and so to its suppression); the process ends soon after anyway.
Display* sharedDisplay() {
    static Display* const display = openDisplay();
    return display;
}

// Which display a failed connection tried: XDisplayName gives DISPLAY, or "" when it is unset.
std::string displayFailure() {
    const std::string name = XDisplayName(nullptr);
    const std::string advice = " (run the render tests under scripts/with-display)";
    if (name.empty()) return "no X display: DISPLAY is not set" + advice;
    return "cannot open the X display \"" + name + "\" named by DISPLAY" + advice;
}

}  // namespace

GlContext::GlContext(int width, int height) : pixelWidth(width), pixelHeight(height) {
    display = sharedDisplay();
    if (display == nullptr) {
        failure = displayFailure();
        return;
    }
    const int attributes[] = {
        GLX_DRAWABLE_TYPE,
        GLX_PBUFFER_BIT,  //
        GLX_RENDER_TYPE,
        GLX_RGBA_BIT,  //
        GLX_RED_SIZE,
        8,  //
        GLX_GREEN_SIZE,
        8,  //
        GLX_BLUE_SIZE,
        8,  //
        GLX_ALPHA_SIZE,
        8,  //
        GLX_DEPTH_SIZE,
        24,  //
        GLX_STENCIL_SIZE,
        8,  //
        GLX_DOUBLEBUFFER,
        True,  //
        None,
    };
    int configCount = 0;
    GLXFBConfig* configs =
        glXChooseFBConfig(display, DefaultScreen(display), attributes, &configCount);
    if (configs == nullptr || configCount == 0) {
        failure = "no GLX configuration with RGBA, depth 24 and stencil 8";
        if (configs != nullptr) XFree(configs);
        return;
    }
    const GLXFBConfig config = configs[0];
    XFree(configs);
    const int pbufferAttributes[] = {GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, None};
    pbuffer = glXCreatePbuffer(display, config, pbufferAttributes);
    context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
    if (pbuffer == 0 || context == nullptr ||
        !glXMakeContextCurrent(display, pbuffer, pbuffer, context)) {
        failure = "could not make a GLX pbuffer context current";
        return;
    }
    glViewport(0, 0, width, height);
    // Read back what was drawn into the back buffer, which the program would swap.
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_BACK);
}

GlContext::~GlContext() {
    if (display == nullptr) return;
    glXMakeContextCurrent(display, None, None, nullptr);
    if (context != nullptr) glXDestroyContext(display, context);
    if (pbuffer != 0) glXDestroyPbuffer(display, pbuffer);
}
