/*
 * Turns window-relative test actions into requests on one Xlib connection and reads window state
 * back over it. Pointer positions pass through geometry(), because XTest motion takes screen
 * coordinates. Single motions and button changes may wait in Xlib's output buffer, so a stream of
 * them ends with sync(); click, typeKey, resize and moveTo sync by themselves. X protocol errors
 * go to a counter shared by the whole process.
 */
#include "tests/e2e/XDriver.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <stdexcept>
#include <thread>

namespace {

// Errors are counted instead of ending the process: a window may vanish between the moment
// it is found and the moment it is read (the program quits on "q").
int xErrorCount = 0;
// Xlib ignores the return value. Errors arrive asynchronously, so the count covers a request only
// once a sync or a reply has followed it.
int countXError(Display*, XErrorEvent*) {
    ++xErrorCount;
    return 0;
}

constexpr std::chrono::milliseconds connectRetryInterval{20};

// The lowest set bit of a channel mask gives the shift that brings it down to 0..255 for the
// 8-bit channels of a 24-bit TrueColor visual.
int maskShift(unsigned long mask) {
    int shift = 0;
    // The zero test keeps an empty mask from looping forever; its shift is 0. The mask 0x00ff00
    // gives 8, 0xff0000 gives 16.
    while (mask != 0 && (mask & 1UL) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

XDriver::XDriver(const std::string& displayName, std::chrono::milliseconds timeout) {
    XSetErrorHandler(&countXError);
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // The open is tried before the clock is checked, so even a zero timeout gets one attempt.
    while ((display_ = XOpenDisplay(displayName.c_str())) == nullptr) {
        if (std::chrono::steady_clock::now() >= deadline) {
            throw std::runtime_error("cannot connect to X display " + displayName);
        }
        std::this_thread::sleep_for(connectRetryInterval);
    }
    int eventBase, errorBase, major, minor;
    if (!XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor)) {
        // The destructor does not run when the constructor throws, so the connection is closed
        // here.
        XCloseDisplay(display_);
        throw std::runtime_error("X display " + displayName + " has no XTest extension");
    }
}

XDriver::~XDriver() {
    if (display_ != nullptr) XCloseDisplay(display_);
}

int XDriver::errorCount() const { return xErrorCount; }

std::optional<::Window> XDriver::findTopLevel(const std::string& title) {
    ::Window root = DefaultRootWindow(display_);
    ::Window rootReturn, parentReturn;
    ::Window* children = nullptr;
    unsigned int childCount = 0;
    std::optional<::Window> found;
    if (!XQueryTree(display_, root, &rootReturn, &parentReturn, &children, &childCount)) {
        return found;
    }
    // XQueryTree lists children from the bottom of the stack up, so of two windows with the same
    // title the lower one is found.
    for (unsigned int i = 0; i < childCount && !found; ++i) {
        char* name = nullptr;
        // A window that vanished since the tree was read yields no name and is passed over.
        if (XFetchName(display_, children[i], &name) && name != nullptr) {
            if (title == name) found = children[i];
            XFree(name);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

bool XDriver::isViewable(::Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, window, &attributes) &&
           attributes.map_state == IsViewable;
}

WindowGeometry XDriver::geometry(::Window window) {
    XWindowAttributes attributes;
    WindowGeometry result;
    if (!XGetWindowAttributes(display_, window, &attributes)) return result;
    ::Window child;
    // The attributes hold a position relative to the parent, so the window's own (0, 0) is
    // translated to root coordinates instead.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &result.x, &result.y,
                          &child);
    result.width = attributes.width;
    result.height = attributes.height;
    return result;
}

WindowImage XDriver::capture(::Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes)) return {};
    // The server refuses this read when the window is unmapped or reaches past the screen; the
    // result is then null and the caller gets an empty image.
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    WindowImage result(attributes.width, attributes.height);
    int redShift = maskShift(image->red_mask);
    int greenShift = maskShift(image->green_mask);
    int blueShift = maskShift(image->blue_mask);
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            // With red mask 0xff0000 and green mask 0x00ff00, pixel 0xff8000 gives red 0xff0000 >>
            // 16 = 255 and green 0x8000 >> 8 = 128.
            result.set(x, y,
                       Rgb{static_cast<std::uint8_t>((pixel & image->red_mask) >> redShift),
                           static_cast<std::uint8_t>((pixel & image->green_mask) >> greenShift),
                           static_cast<std::uint8_t>((pixel & image->blue_mask) >> blueShift)});
        }
    }
    XDestroyImage(image);
    return result;
}

void XDriver::movePointer(::Window window, int x, int y) {
    // Looked up on each call, since the window may have moved. For a window at (400, 0), the point
    // (200, 100) becomes (600, 100) on the screen.
    WindowGeometry where = geometry(window);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), where.x + x, where.y + y, CurrentTime);
    ++sentEvents_;
}

void XDriver::movePointerTo(::Window window, int x, int y) { movePointer(window, x, y); }

void XDriver::pressButton(unsigned button) {
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    ++sentEvents_;
}

void XDriver::releaseButton(unsigned button) {
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    ++sentEvents_;
}

void XDriver::resize(::Window window, int width, int height) {
    XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
}

void XDriver::moveTo(::Window window, int x, int y) {
    XMoveWindow(display_, window, x, y);
    XSync(display_, False);
}

void XDriver::sync() { XSync(display_, False); }

void XDriver::focus(::Window window) {
    // Inside the window, away from the edges, so that focus-follows-pointer agrees too.
    WindowGeometry where = geometry(window);
    movePointer(window, where.width / 2, where.height / 2);
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

void XDriver::click(::Window window, int x, int y, unsigned button) {
    movePointer(window, x, y);
    pressButton(button);
    releaseButton(button);
    XSync(display_, False);
}

void XDriver::typeKey(::Window window, KeySym keysym) {
    focus(window);
    KeyCode code = XKeysymToKeycode(display_, keysym);
    if (code == 0) throw std::runtime_error("the keyboard map has no key for this symbol");
    // Level 0 is the unshifted symbol of the key, level 1 the shifted one.
    bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != keysym &&
                   XkbKeycodeToKeysym(display_, code, 0, 1) == keysym;
    KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    // Shift goes down before the key and up after it, so that the key is read on level 1 and later
    // keys are not shifted. Where one key has "r" on level 0 and "R" on level 1, XK_R takes this
    // path and XK_r does not.
    if (shifted) XTestFakeKeyEvent(display_, shift, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(display_, shift, False, CurrentTime);
    // focus() has already counted its pointer motion, so a typed key adds 3 in total, or 5 with
    // Shift.
    sentEvents_ += shifted ? 4 : 2;
    XSync(display_, False);
}
