#include "app/Callbacks.h"

#include <GL/glut.h>

#include "app/InputWindow.h"
#include "app/OutputWindow.h"
#include "scene/Scene.h"

InputWindow* inputWindow = nullptr;
OutputWindow* outputWindow = nullptr;

namespace {

// The input window has neither depth nor stencil buffer: it draws in painter's order.
constexpr unsigned int inputDisplayMode = GLUT_DOUBLE | GLUT_RGBA;
constexpr int inputWindowLeft = 0;
constexpr int inputWindowTop = 0;
constexpr char inputWindowTitle[] = "InputWindow";

constexpr unsigned int spinPeriodMilliseconds = 30;
constexpr int spinTimerValue = 0;  // handed back to the timer, never read

// Each callback forwards its arguments unchanged to the window that GLUT reports the event
// for, read from the global at the moment of the call.
void inputDisplay() { inputWindow->display(); }
void inputReshape(int width, int height) { inputWindow->reshape(width, height); }
void inputMouse(int button, int state, int x, int y) { inputWindow->mouse(button, state, x, y); }
void inputMotion(int x, int y) { inputWindow->motion(x, y); }
void inputPassiveMotion(int x, int y) { inputWindow->passiveMotion(x, y); }
void inputKeyboard(unsigned char key, int x, int y) { inputWindow->keyboard(key, x, y); }

void outputDisplay() { outputWindow->display(); }
void outputReshape(int width, int height) { outputWindow->reshape(width, height); }
void outputMouse(int button, int state, int x, int y) { outputWindow->mouse(button, state, x, y); }
void outputMotion(int x, int y) { outputWindow->motion(x, y); }
void outputPassiveMotion(int x, int y) { outputWindow->passiveMotion(x, y); }
void outputKeyboard(unsigned char key, int x, int y) { outputWindow->keyboard(key, x, y); }
void outputSpecialKey(int key, int x, int y) { outputWindow->specialKey(key, x, y); }

// GLUT timers fire once per registration, so the period is 30 ms plus the tick's own time.
void spinTimer(int /*value*/) {
    outputWindow->spinTick();
    glutTimerFunc(spinPeriodMilliseconds, spinTimer, spinTimerValue);
}

// The input window takes no special keys: arrows typed into it do nothing.
void registerInputCallbacks() {
    glutSetWindow(inputWindow->windowId);
    glutDisplayFunc(inputDisplay);
    glutReshapeFunc(inputReshape);
    glutMouseFunc(inputMouse);
    glutMotionFunc(inputMotion);
    glutPassiveMotionFunc(inputPassiveMotion);
    glutKeyboardFunc(inputKeyboard);
}

void registerOutputCallbacks() {
    glutSetWindow(outputWindow->windowId);
    glutDisplayFunc(outputDisplay);
    glutReshapeFunc(outputReshape);
    glutMouseFunc(outputMouse);
    glutMotionFunc(outputMotion);
    glutPassiveMotionFunc(outputPassiveMotion);
    glutKeyboardFunc(outputKeyboard);
    glutSpecialFunc(outputSpecialKey);
}

}  // namespace

void createWindowObjects() {
    inputWindow = new InputWindow();
    outputWindow = new OutputWindow();
}

void openWindows(Scene& scene) {
    // 1. The input window, as large as its starting view, at the screen's origin.
    glutInitDisplayMode(inputDisplayMode);
    const int inputSide = static_cast<int>(inputWindow->viewSize);
    glutInitWindowSize(inputSide, inputSide);
    glutInitWindowPosition(inputWindowLeft, inputWindowTop);
    inputWindow->windowId = glutCreateWindow(inputWindowTitle);
    inputWindow->scene = &scene;
    inputWindow->points = scene.points;

    // 2. The output window, with its own display mode, to the right.
    outputWindow->create(scene);

    // 3. Each asks the other to redisplay through its peer id.
    inputWindow->peerWindowId = outputWindow->windowId;
    outputWindow->peerWindowId = inputWindow->windowId;

    // 4. The callbacks, each window's made current first.
    registerInputCallbacks();
    registerOutputCallbacks();
}

void startSpinTimer() { glutTimerFunc(spinPeriodMilliseconds, spinTimer, spinTimerValue); }
