#include "app/InputWindow.h"

#include <GL/glut.h>

#include <cstdlib>

#include "app/ClickPlacement.h"
#include "render/InputView.h"
#include "scene/Scene.h"

InputWindow::InputWindow() { viewSize = initialViewSize; }

void InputWindow::reshape(int width, int height) { applySquareViewport(width, height); }

void InputWindow::display() {
    glutSetWindow(windowId);
    InputViewFlags flags;
    flags.showDelaunay = showDelaunay;
    flags.showCircumcircles = showCircumcircles;
    flags.showVoronoi = showVoronoi;
    flags.showGrid = showGrid;
    drawInputView(*scene, *points, flags);
    glutSwapBuffers();
}

void InputWindow::mouse(int /*button*/, int state, int x, int y) {
    // A click is complete on the press; a release of any button only redraws both windows.
    if (state != GLUT_DOWN) {
        redisplayBoth();
        return;
    }
    // Every button places a point. A dropped click leaves no trace, not even a redisplay.
    if (placeClick(viewSize, viewOffsetX, viewOffsetY, x, y, *points, *scene)) {
        redisplayBoth();
    }
}

void InputWindow::passiveMotion(int /*x*/, int /*y*/) {}

void InputWindow::motion(int /*x*/, int /*y*/) {}

// Keys are case-sensitive: "R" is the only capital with a command.
void InputWindow::keyboard(unsigned char key, int /*x*/, int /*y*/) {
    switch (key) {
        case 'q':
            std::exit(0);
        case 'r':
            redisplaySelf();
            break;
        case 'R':
            // Empties the point list too; the flags and the view stay as they are.
            scene->reset();
            redisplayBoth();
            break;
        case 'd':
            showDelaunay = !showDelaunay;
            redisplaySelf();
            break;
        case 'c':
            showCircumcircles = !showCircumcircles;
            redisplaySelf();
            break;
        case 'v':
            showVoronoi = !showVoronoi;
            redisplaySelf();
            break;
        case 'g':
            showGrid = !showGrid;
            redisplaySelf();
            break;
        default:
            break;
    }
}
