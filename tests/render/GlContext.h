#pragma once

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <string>

// An off-screen OpenGL context for the render tests: a GLX pbuffer with an RGBA colour buffer
// (8 bits a channel), a 24-bit depth and an 8-bit stencil buffer, double-buffered like the
// program's windows, made current on construction. Needs an X display (Xvfb serves, with
// Mesa's software rasteriser).
class GlContext {
  public:
    GlContext(int width, int height);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Empty when the context is current; otherwise why it could not be made.
    const std::string& error() const { return failure; }
    int width() const { return pixelWidth; }
    int height() const { return pixelHeight; }

  private:
    int pixelWidth;
    int pixelHeight;
    std::string failure;
    Display* display = nullptr;  // shared by every context of the process
    GLXPbuffer pbuffer = 0;
    GLXContext context = nullptr;
};
