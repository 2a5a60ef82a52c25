#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <string>

#include "tests/e2e/WindowImage.h"

// Position and size of a top-level window, in root (screen) pixels.
struct WindowGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A client connection to an X server that plays the user: it finds windows by title, reads
// their pixels back and sends real input through the XTest extension, so the program sees
// the same events a keyboard and a mouse would give it.
//
// There is no window manager on a bare Xvfb: the program's windows are direct children of
// the root window, nothing reparents them, and nothing moves the keyboard focus. Every key
// therefore first moves the pointer into the target window and gives it the focus.
class XDriver {
  public:
    // Connects to `displayName` (":N"), retrying until the server accepts or the timeout
    // ends; throws then. Needs the XTest extension.
    XDriver(const std::string& displayName, std::chrono::milliseconds timeout);
    ~XDriver();
    XDriver(const XDriver&) = delete;
    XDriver& operator=(const XDriver&) = delete;

    // The child of the root window whose name is exactly `title`, if there is one now.
    std::optional<::Window> findTopLevel(const std::string& title);
    bool isViewable(::Window window);
    WindowGeometry geometry(::Window window);

    // The window's pixels as they are on the screen now; an empty image when the window has
    // gone (X errors are recorded, never fatal).
    WindowImage capture(::Window window);

    // Moves the pointer to pixel (x, y) of the window and presses and releases `button`
    // (1 left, 2 middle, 3 right).
    void click(::Window window, int x, int y, unsigned button = 1);
    // Types the key that produces `keysym` into the window, with Shift held when the keyboard
    // map has the symbol on the shifted level ("R", "+").
    void typeKey(::Window window, KeySym keysym);

    // Number of X protocol errors seen since the connection opened.
    int errorCount() const;

    // Pieces of input for long streams of events. The pointer goes to pixel (x, y) of the
    // window, which may lie outside it; a button goes down or up wherever the pointer is.
    void movePointerTo(::Window window, int x, int y);
    void pressButton(unsigned button);
    void releaseButton(unsigned button);
    // Resizes or moves a top-level window (there is no window manager to refuse or adjust it).
    void resize(::Window window, int width, int height);
    void moveTo(::Window window, int x, int y);
    // Returns once the server has handled every request sent so far.
    void sync();
    // Fake input events sent so far: pointer motions, button and key presses and releases.
    long sentEventCount() const { return sentEvents_; }

  private:
    void focus(::Window window);
    void movePointer(::Window window, int x, int y);

    Display* display_ = nullptr;
    long sentEvents_ = 0;
};

// Polls `condition` every few milliseconds until it holds or the timeout ends; its last
// answer. Used to wait for a window to show a change, never to measure speed.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout);

#include "tests/e2e/WaitUntil.inl"
