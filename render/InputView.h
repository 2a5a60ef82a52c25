#pragma once

class PointList;
class Scene;

// What the input window shows besides the background and the points.
struct InputViewFlags {
    bool showDelaunay = false;
    bool showCircumcircles = false;
    bool showVoronoi = true;
    bool showGrid = true;
};

// The input window's picture into the current context and viewport: the projection, the clear,
// the black square, the grid, the overlays and the point markers. Sets every piece of GL state
// it relies on and gives back what it changed, except the matrices, which keep this frame's
// projection, and the clear colour, which it leaves white for the next frame. Makes no window
// current and swaps no buffers.
void drawInputView(const Scene& scene, const PointList& points, const InputViewFlags& flags);
