#pragma once

// What both windows share: their GLUT identity, the link to the other window and the square
// viewport of the last reshape. GLUT callbacks reach a window only through these six slots.
class Window {
  public:
    int windowId = 0;      // GLUT id of this window
    int peerWindowId = 0;  // GLUT id of the other window, for redisplay requests
    // Side in pixels of the square viewport: min(width, height) of the last reshape.
    double viewSize = 0.0;
    // Pixels from the window's left and top edges to the square viewport: half the excess of
    // the longer side, kept exactly (an odd excess ends in .5), 0 along the shorter side.
    double viewOffsetX = 0.0;
    double viewOffsetY = 0.0;

    virtual void reshape(int width, int height) = 0;
    virtual void display() = 0;
    virtual void mouse(int button, int state, int x, int y) = 0;
    virtual void passiveMotion(int x, int y) = 0;
    virtual void motion(int x, int y) = 0;
    virtual void keyboard(unsigned char key, int x, int y) = 0;

  protected:
    Window() = default;
    // Windows live for the whole run and are never deleted through a Window pointer.
    ~Window() = default;
    Window(const Window&) = default;
    Window& operator=(const Window&) = default;

    // Keeps a square viewport of side min(width, height), centred along the longer side. The
    // stored offsets keep the exact half excess; the GL viewport origin is truncated to whole
    // pixels. Makes this window current first and requests its redisplay last.
    void applySquareViewport(int width, int height);

    // Requests a redisplay of this window, then of the peer, which is left current.
    void redisplayBoth() const;
    // Makes this window current and requests its redisplay.
    void redisplaySelf() const;
};
