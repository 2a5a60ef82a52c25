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

// The input window's picture into the current context and viewport: the projection, the clear
// (whose white clear colour takes effect from the next frame), the black square, the grid, the
// overlays and the point markers. Makes no window current and swaps no buffers.
void drawInputView(const Scene& scene, const PointList& points, const InputViewFlags& flags);
