#pragma once

#include "app/Window.h"

class PointList;
class Scene;

// The left, 2-D window: a press of any button places a point; keys toggle the plane overlays,
// start over, refresh and quit. View units run from -1 to 1 across the square viewport, with
// y growing downwards like pixel rows.
class InputWindow final : public Window {
  public:
    PointList* points = nullptr;  // not owned
    Scene* scene = nullptr;       // not owned
    bool showDelaunay = false;
    bool showCircumcircles = false;
    bool showVoronoi = true;
    bool showGrid = true;

    // The side of the window the entry point opens, until the first reshape.
    static constexpr double initialViewSize = 400.0;

    InputWindow();

    void reshape(int width, int height) override;
    void display() override;
    void mouse(int button, int state, int x, int y) override;
    void passiveMotion(int x, int y) override;
    void motion(int x, int y) override;
    void keyboard(unsigned char key, int x, int y) override;
};
