#include "tests/app/AppWindowsFixture.h"

#include <GL/freeglut.h>
#include <dlfcn.h>
#include <link.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <thread>

#include "app/Callbacks.h"
#include "app/InputWindow.h"
#include "app/OutputWindow.h"
#include "app/TickCounter.h"
#include "tests/app/DisplayCheck.h"

namespace {

RedisplayRequests requests;

}  // namespace

// The program's calls of glutPostRedisplay come here first (the test program is linked with
// --wrap=glutPostRedisplay): each is counted for the current window, then made for real.
extern "C" void __real_glutPostRedisplay();
extern "C" void __wrap_glutPostRedisplay() {
    const int current = glutGetWindow();
    if (inputWindow != nullptr && current == inputWindow->windowId) {
        ++requests.input;
    } else if (outputWindow != nullptr && current == outputWindow->windowId) {
        ++requests.output;
    }
    __real_glutPostRedisplay();
}

namespace {

// GLUT needs one initialisation per process, before the first window. freeglut ends the
// process when it cannot open the display, so the display is tried first, and without one
// GLUT is left alone: every test then fails with the display's name. Returns that failure,
// empty once GLUT is initialised.
const std::string& initialiseGlutOnce() {
    static const std::string failure = [] {
        std::string reason = displayFailure();
        if (reason.empty()) {
            int argc = 1;
            char programName[] = "app_tests";
            char* argv[] = {programName, nullptr};
            glutInit(&argc, argv);
        }
        return reason;
    }();
    return failure;
}

// Keeps the GL driver that a window context loaded mapped until the process ends. The driver
// is otherwise unloaded when the X connection closes at exit, before the leak check, and its
// own allocations can then no longer be told apart from ours by library name.
int pinDriver(dl_phdr_info* info, size_t /*size*/, void* /*data*/) {
    const char* name = info->dlpi_name;
    if (name != nullptr &&
        (std::strstr(name, "_dri.so") != nullptr || std::strstr(name, "libgallium") != nullptr)) {
        dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return 0;
}

void pinGlDriverOnce() {
    static bool pinned = false;
    if (!pinned) {
        dl_iterate_phdr(pinDriver, nullptr);
        pinned = true;
    }
}

constexpr int settleRounds = 400;
constexpr auto settlePause = std::chrono::milliseconds(5);
// Rounds in a row without a redisplay request after which the windows count as settled.
constexpr int quietRounds = 6;
// Pixels between lattice clicks: 12 pixels are 0.06 view units in a 400-pixel view, more than
// the near-point limit plus two jitter steps.
constexpr int latticeSpacing = 12;
constexpr int latticeColumns = 20;
constexpr int latticeOrigin = 50;

}  // namespace

std::string testNameOf(const char* description) {
    std::string name;
    for (const char* c = description; *c != '\0'; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
}

void AppWindows::SetUp() {
    const std::string& displayProblem = initialiseGlutOnce();
    ASSERT_TRUE(displayProblem.empty()) << displayProblem;
    glutReady = true;
    setManualTickCount(startTime);
    scene = std::make_unique<Scene>(points);
    createWindowObjects();
    openWindows(*scene);
    input = inputWindow;
    output = outputWindow;
    pinGlDriverOnce();

    // Wait until both windows had their first reshape, which asks for a redisplay, and GLUT
    // has nothing more to deliver.
    int quiet = 0;
    for (int round = 0; round < settleRounds && quiet < quietRounds; ++round) {
        const RedisplayRequests before = requests;
        glutMainLoopEvent();
        const bool reshaped = requests.input > 0 && requests.output > 0;
        const bool askedNow = requests.input != before.input || requests.output != before.output;
        quiet = (reshaped && !askedNow) ? quiet + 1 : 0;
        std::this_thread::sleep_for(settlePause);
    }
    ASSERT_GT(requests.input, 0) << "the input window was never reshaped";
    ASSERT_GT(requests.output, 0) << "the output window was never reshaped";
    resetRedisplayRequests();
}

void AppWindows::TearDown() {
    // Without a display GLUT was never initialised, and any GLUT call would end the process.
    if (!glutReady) return;
    if (input != nullptr) {
        glutDestroyWindow(input->windowId);
    }
    if (output != nullptr) {
        glutDestroyWindow(output->windowId);
    }
    // GLUT releases destroyed windows in its event processing.
    glutMainLoopEvent();
    delete input;
    delete output;
    inputWindow = nullptr;
    outputWindow = nullptr;
    input = nullptr;
    output = nullptr;
    scene.reset();
    useSystemTickCount();
}

void AppWindows::serveRedisplays() {
    // A posted redisplay is served by the next round of event processing, if the window is
    // not covered; a second round catches one that a display itself requested.
    glutMainLoopEvent();
    glutMainLoopEvent();
}

void AppWindows::resetRedisplayRequests() { requests = RedisplayRequests{}; }

RedisplayRequests AppWindows::redisplayRequests() const { return requests; }

std::vector<std::uint32_t> AppWindows::liftedVertexIds() const {
    std::vector<std::uint32_t> ids;
    for (const auto& entry : scene->hull->vertexMap) {
        ids.push_back(entry.first);
    }
    return ids;
}

void AppWindows::clickLattice(int count) {
    for (int i = 0; i < count; ++i) {
        const int x = latticeOrigin + latticeSpacing * (i % latticeColumns);
        const int y = latticeOrigin + latticeSpacing * (i / latticeColumns);
        input->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
        input->mouse(GLUT_LEFT_BUTTON, GLUT_UP, x, y);
    }
}
