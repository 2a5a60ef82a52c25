/*
 * Fits the drawing square into a resized window, keeps its place for later pixel conversion, and
 * queues redraws that GLUT runs from its event loop.
 */
#include "app/Window.h"

#include <GL/glut.h>

#include <algorithm>

namespace {
// Half of the excess of the longer side centres the square along it.
constexpr double centringFactor = 0.5;
}  // namespace

void Window::applySquareViewport(int width, int height) {
    glutSetWindow(windowId);
    viewSize = static_cast<double>(std::min(width, height));
    if (width < height) {
        const double excess = (static_cast<double>(height) - width) * centringFactor;
        // GL measures this origin from the bottom, viewOffsetY from the top; centring lets one
        // excess serve both: 300 x 401 gives offset 50.5, origin 50.
        glViewport(0, static_cast<int>(excess), width, width);
        viewOffsetX = 0.0;
        viewOffsetY = excess;
    } else {
        const double excess = (static_cast<double>(width) - height) * centringFactor;
        glViewport(static_cast<int>(excess), 0, height, height);
        viewOffsetX = excess;
        viewOffsetY = 0.0;
    }
    glutPostRedisplay();
}

void Window::redisplaySelf() const {
    glutSetWindow(windowId);
    glutPostRedisplay();
}

void Window::redisplayBoth() const {
    glutSetWindow(windowId);
    glutPostRedisplay();
    // glutPostRedisplay marks only the current window, so the peer needs its own switch.
    glutSetWindow(peerWindowId);
    glutPostRedisplay();
}
