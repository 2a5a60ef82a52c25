#include "tests/render/GlContext.h"

namespace {

// One connection for the whole test program: opening and closing a connection per test makes
// the X server refuse connections now and then. It is never closed: closing it unloads Mesa's
// driver, after which LeakSanitizer can no longer attribute the driver's own leftovers to the
// driver library (and so to its suppression); the process ends soon after anyway.
Display* sharedDisplay() {
    static Display* const display = XOpenDisplay(nullptr);
    return display;
}

}  // namespace

GlContext::GlContext(int width, int height) : pixelWidth(width), pixelHeight(height) {
    display = sharedDisplay();
    if (display == nullptr) {
        failure = "no X display (run the render tests under scripts/with-display)";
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
