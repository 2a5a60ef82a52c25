#pragma once

// What the GLUT subset asks of the page (web/js/liftmap_web.js). Window ids are GLUT's, from 1.
extern "C" {
// Adds the window's canvas to the page at (x, y) with a WebGL context of its own, with depth
// and stencil buffers as the GLUT display mode asks. False when WebGL is not available.
int liftmapWebCreateWindow(int windowId, const char* title, int x, int y, int width, int height,
                           unsigned int displayMode);
// Lays the windows out on the page and tells each its size in pixels (liftmapWebReshape); later
// changes of the page's size come the same way, while the main loop runs.
void liftmapWebArrangeWindows(void);
// One call of liftmapWebAnimationFrame at the page's next frame; repeated requests before it
// come to one.
void liftmapWebRequestAnimationFrame(void);
// One call of liftmapWebTimerFired(handle) after the given milliseconds.
void liftmapWebSetTimer(unsigned int milliseconds, int handle);
// Starts delivering the page's events and never returns: the call stack is left as it is, with
// main's locals alive, and the page runs the program from its events from then on.
[[noreturn]] void liftmapWebEnterMainLoop(void);
}
