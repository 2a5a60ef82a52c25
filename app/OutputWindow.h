#pragma once

#include "app/Window.h"

class PointList;
class Scene;

// The right, 3-D window: left drag turns the camera, a left flick starts a spin, right drag
// zooms; keys toggle what is drawn, change the paraboloid and start over; the arrow keys move
// the paraboloid's apex. Angles are in degrees, times in milliseconds of the tick counter,
// spin speeds in degrees of azimuth per second.
class OutputWindow final : public Window {
  public:
    static constexpr int sampleSlots = 25;

    PointList* points = nullptr;  // not owned
    Scene* scene = nullptr;       // not owned
    // Pixel position of the previous event of a drag (y grows downwards); -1 with no drag.
    int lastMouseX = -1;
    int lastMouseY = -1;
    double azimuth = 45.0;    // turn about the z axis
    double elevation = 45.0;  // turn about the y axis, within -90..90
    double zoom = 3.0;        // half-size of the view box and eye distance, 1..10 by dragging
    double lastTick = 0.0;    // time of the previous timer tick
    bool tickStarted = false;
    double friction = 0.05;     // fraction of a decaying spin's speed lost per tick
    double spinVelocity = 0.0;  // 0: no spin
    // Ring of drag-speed samples, slot sampleCount mod sampleSlots written next.
    double velocitySamples[sampleSlots] = {};
    int sampleCount = 0;  // samples since the last left press, not capped
    double lastSampleTime = 0.0;
    bool samplingStarted = false;  // the first rotating motion of the run only starts the clock
    bool showDelaunay = true;
    bool showCircumcircles = false;
    bool showVoronoi = false;
    bool showHull = true;
    bool showEnvelope = false;
    bool showParaboloid = true;
    bool showProjectionLines = true;
    bool showGrid = true;
    bool rotating = false;  // left button held: drags turn the view, the spin pauses
    bool zooming = false;   // right button held: drags zoom

    // Opens the GLUT window to the right of the input window and puts every field but the
    // peer id in its starting state.
    void create(Scene& scene);

    void reshape(int width, int height) override;
    void display() override;
    void mouse(int button, int state, int x, int y) override;
    void passiveMotion(int x, int y) override;
    void motion(int x, int y) override;
    void keyboard(unsigned char key, int x, int y) override;

    // GLUT special keys: the arrows move the paraboloid's apex.
    void specialKey(int key, int x, int y);
    // The 30 ms timer: advances a running spin by the elapsed time and lets it decay.
    void spinTick();

  private:
    void takeVelocitySample(int dx);
    void relift();
};
