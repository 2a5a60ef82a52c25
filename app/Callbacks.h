#pragma once

class InputWindow;
class OutputWindow;
class Scene;

// The one window of each kind, set once during start-up before any callback can run. GLUT
// callbacks carry no user pointer, so each one reaches its window through these.
extern InputWindow* inputWindow;
extern OutputWindow* outputWindow;

// Allocates both window objects with their defaults and stores them in the globals. They live
// for the whole run. No GLUT window exists yet.
void createWindowObjects();

// Opens both GLUT windows over `scene` (the input window at the screen's origin, the output
// window to its right), links them as peers and registers every window callback. GLUT must be
// initialised and the window objects created.
void openWindows(Scene& scene);

// Starts the 30 ms timer that drives the output window's spin; it re-arms itself after every
// tick.
void startSpinTimer();
