// The GLUT subset of web/include/GL/glut.h over the page: each window is a canvas with a GL
// context of its own (web/gl/GlContext.h); the page delivers its events to the functions at the
// end of this file, which make the window current and call its callback, as GLUT does.
#include <GL/glut.h>
#include <emscripten/emscripten.h>

#include <memory>
#include <vector>

#include "web/gl/GlContext.h"
#include "web/glut/PageBridge.h"

namespace {

struct GlutWindow {
    int id = 0;
    unsigned int displayMode = 0;
    int width = 0;
    int height = 0;
    bool redisplayPending = false;
    std::unique_ptr<GlContext> context;
    void (*display)() = nullptr;
    void (*reshape)(int, int) = nullptr;
    void (*mouse)(int, int, int, int) = nullptr;
    void (*motion)(int, int) = nullptr;
    void (*passiveMotion)(int, int) = nullptr;
    void (*keyboard)(unsigned char, int, int) = nullptr;
    void (*special)(int, int, int) = nullptr;
};

struct Timer {
    void (*callback)(int) = nullptr;
    int value = 0;
};

// GLUT's defaults for the next window.
constexpr int defaultWindowSide = 300;

std::vector<std::unique_ptr<GlutWindow>> windows;  // window id i at index i - 1
GlutWindow* currentWindow = nullptr;
std::vector<Timer> timers;  // a handle is an index; a fired timer's slot is reused
std::vector<int> freeTimerHandles;
unsigned int nextDisplayMode = GLUT_RGBA | GLUT_SINGLE;
int nextWidth = defaultWindowSide;
int nextHeight = defaultWindowSide;
int nextX = 0;
int nextY = 0;
double startTime = 0.0;
bool mainLoopRunning = false;

GlutWindow* windowWithId(int id) {
    if (id < 1 || static_cast<std::size_t>(id) > windows.size()) return nullptr;
    return windows[static_cast<std::size_t>(id - 1)].get();
}

void makeCurrent(GlutWindow* window) {
    currentWindow = window;
    makeGlContextCurrent(window != nullptr ? window->context.get() : nullptr);
}

// GLUT's reshape when the program gives none: the viewport covers the window.
void reshapeWindow(GlutWindow& window) {
    makeCurrent(&window);
    if (window.reshape != nullptr) {
        window.reshape(window.width, window.height);
    } else {
        glViewport(0, 0, window.width, window.height);
    }
}

void postRedisplay(GlutWindow& window) {
    window.redisplayPending = true;
    liftmapWebRequestAnimationFrame();
}

}  // namespace

extern "C" {

void glutInit(int* /*argc*/, char** /*argv*/) { startTime = emscripten_get_now(); }

void glutInitDisplayMode(unsigned int mode) { nextDisplayMode = mode; }

void glutInitWindowSize(int width, int height) {
    nextWidth = width;
    nextHeight = height;
}

void glutInitWindowPosition(int x, int y) {
    nextX = x;
    nextY = y;
}

int glutCreateWindow(const char* title) {
    auto window = std::make_unique<GlutWindow>();
    window->id = static_cast<int>(windows.size()) + 1;
    window->displayMode = nextDisplayMode;
    window->width = nextWidth;
    window->height = nextHeight;
    window->context = std::make_unique<GlContext>(nextWidth, nextHeight);
    if (!liftmapWebCreateWindow(window->id, title, nextX, nextY, nextWidth, nextHeight,
                                nextDisplayMode)) {
        return 0;
    }
    // A new window is shown, and so drawn, once the main loop runs.
    window->redisplayPending = true;
    windows.push_back(std::move(window));
    makeCurrent(windows.back().get());
    return currentWindow->id;
}

void glutSetWindow(int id) {
    if (GlutWindow* window = windowWithId(id)) makeCurrent(window);
}

int glutGetWindow(void) { return currentWindow != nullptr ? currentWindow->id : 0; }

// The page gives every window its size on the screen, every window gets its first reshape with
// that size, then the page takes over; the first frames follow at the page's next animation
// frame.
void glutMainLoop(void) {
    liftmapWebArrangeWindows();
    mainLoopRunning = true;
    for (auto& window : windows) reshapeWindow(*window);
    liftmapWebRequestAnimationFrame();
    liftmapWebEnterMainLoop();
}

void glutPostRedisplay(void) {
    if (currentWindow != nullptr) postRedisplay(*currentWindow);
}

void glutSwapBuffers(void) {
    if (currentWindow != nullptr) currentWindow->context->submitFrame(currentWindow->id);
}

int glutGet(GLenum what) {
    switch (what) {
        case GLUT_ELAPSED_TIME:
            return static_cast<int>(emscripten_get_now() - startTime);
        case GLUT_WINDOW_WIDTH:
            return currentWindow != nullptr ? currentWindow->width : 0;
        case GLUT_WINDOW_HEIGHT:
            return currentWindow != nullptr ? currentWindow->height : 0;
        default:
            return 0;
    }
}

void glutDisplayFunc(void (*callback)(void)) {
    if (currentWindow != nullptr) currentWindow->display = callback;
}
void glutReshapeFunc(void (*callback)(int, int)) {
    if (currentWindow != nullptr) currentWindow->reshape = callback;
}
void glutMouseFunc(void (*callback)(int, int, int, int)) {
    if (currentWindow != nullptr) currentWindow->mouse = callback;
}
void glutMotionFunc(void (*callback)(int, int)) {
    if (currentWindow != nullptr) currentWindow->motion = callback;
}
void glutPassiveMotionFunc(void (*callback)(int, int)) {
    if (currentWindow != nullptr) currentWindow->passiveMotion = callback;
}
void glutKeyboardFunc(void (*callback)(unsigned char, int, int)) {
    if (currentWindow != nullptr) currentWindow->keyboard = callback;
}
void glutSpecialFunc(void (*callback)(int, int, int)) {
    if (currentWindow != nullptr) currentWindow->special = callback;
}

// GLUT timers fire once per registration.
void glutTimerFunc(unsigned int milliseconds, void (*callback)(int), int value) {
    int handle;
    if (!freeTimerHandles.empty()) {
        handle = freeTimerHandles.back();
        freeTimerHandles.pop_back();
    } else {
        handle = static_cast<int>(timers.size());
        timers.emplace_back();
    }
    timers[static_cast<std::size_t>(handle)] = Timer{callback, value};
    liftmapWebSetTimer(milliseconds, handle);
}

// --- Called by the page --------------------------------------------------------------------

// Draws every window that asked for it, each made current first; a display that asks again
// is drawn at the next frame.
EMSCRIPTEN_KEEPALIVE void liftmapWebAnimationFrame(void) {
    for (auto& window : windows) {
        if (!window->redisplayPending) continue;
        window->redisplayPending = false;
        makeCurrent(window.get());
        if (window->display != nullptr) window->display();
        // A single-buffered window shows what its display drew without a swap.
        if ((window->displayMode & GLUT_DOUBLE) == 0) window->context->submitFrame(window->id);
    }
}

// Marks a window for drawing without asking the page for a frame: the page's benchmark draws
// it at once.
EMSCRIPTEN_KEEPALIVE void liftmapWebPostRedisplay(int id) {
    if (GlutWindow* window = windowWithId(id)) window->redisplayPending = true;
}

EMSCRIPTEN_KEEPALIVE int liftmapWebRedisplayPending(void) {
    int pending = 0;
    for (auto& window : windows) pending += window->redisplayPending ? 1 : 0;
    return pending;
}

EMSCRIPTEN_KEEPALIVE void liftmapWebTimerFired(int handle) {
    if (handle < 0 || static_cast<std::size_t>(handle) >= timers.size()) return;
    const Timer timer = timers[static_cast<std::size_t>(handle)];
    timers[static_cast<std::size_t>(handle)] = Timer{};
    freeTimerHandles.push_back(handle);
    if (timer.callback != nullptr) timer.callback(timer.value);
}

// The page gave the window a new size, in its pixels. Before the main loop the size only waits
// for the window's first reshape.
EMSCRIPTEN_KEEPALIVE void liftmapWebReshape(int id, int width, int height) {
    GlutWindow* window = windowWithId(id);
    if (window == nullptr || width <= 0 || height <= 0) return;
    window->width = width;
    window->height = height;
    if (!mainLoopRunning) return;
    reshapeWindow(*window);
    postRedisplay(*window);
}

EMSCRIPTEN_KEEPALIVE void liftmapWebMouse(int id, int button, int state, int x, int y) {
    GlutWindow* window = windowWithId(id);
    if (window == nullptr || window->mouse == nullptr) return;
    makeCurrent(window);
    window->mouse(button, state, x, y);
}

// Motion with a button held goes to the window that took the press; without one, to the
// window under the pointer.
EMSCRIPTEN_KEEPALIVE void liftmapWebMotion(int id, int x, int y, int buttonHeld) {
    GlutWindow* window = windowWithId(id);
    if (window == nullptr) return;
    void (*callback)(int, int) = buttonHeld ? window->motion : window->passiveMotion;
    if (callback == nullptr) return;
    makeCurrent(window);
    callback(x, y);
}

EMSCRIPTEN_KEEPALIVE void liftmapWebKeyboard(int id, int key, int x, int y) {
    GlutWindow* window = windowWithId(id);
    if (window == nullptr || window->keyboard == nullptr) return;
    makeCurrent(window);
    window->keyboard(static_cast<unsigned char>(key), x, y);
}

EMSCRIPTEN_KEEPALIVE void liftmapWebSpecial(int id, int key, int x, int y) {
    GlutWindow* window = windowWithId(id);
    if (window == nullptr || window->special == nullptr) return;
    makeCurrent(window);
    window->special(key, x, y);
}

}  // extern "C"
