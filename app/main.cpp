#include <GL/glut.h>

#include <iostream>

#include "app/AllocatorTuning.h"
#include "app/Callbacks.h"
#include "app/HelpText.h"
#include "scene/PointList.h"
#include "scene/Scene.h"

// The program takes no options of its own; GLUT sees the process's arguments as usual.
int main(int argc, char** argv) {
    // Before anything allocates: the GL driver's per-frame buffers stay in the heap.
    tuneAllocatorForFrames();

    // 1. The controls, then one empty line, before any window opens.
    std::cout << helpText << std::endl;

    // 2. The model lives for the whole run; the scene refers to the point list.
    PointList points;
    Scene scene(points);

    // 3. The window objects, then the GLUT windows, their callbacks and the spin timer.
    createWindowObjects();
    glutInit(&argc, argv);
    openWindows(scene);
    startSpinTimer();

    // 4. The loop does not return in normal use: "q" and closing a window end the process.
    //    Should it return, the scene ends before the point list it refers to.
    glutMainLoop();
    return 0;
}
