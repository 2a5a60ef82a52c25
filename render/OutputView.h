#pragma once

class PointList;
class Scene;

// The camera and display flags the output window's picture depends on.
struct OutputViewState {
    double azimuth = 45.0;    // degrees about the z axis
    double elevation = 45.0;  // degrees about the y axis
    double zoom = 3.0;        // half-size of the orthographic box, eye distance
    bool showDelaunay = true;
    bool showCircumcircles = false;
    bool showVoronoi = false;
    bool showHull = true;
    bool showEnvelope = false;
    bool showParaboloid = true;
    bool showProjectionLines = true;
    bool showGrid = true;
};

// The whole 3-D display pass into the current context and viewport: projection and camera,
// clear, grid, markers, projection lines, the stencil-masked plane overlays, the lit hull, the
// clipped envelope and the translucent paraboloid. Sets every piece of GL state it relies on
// and gives back what it changed, except the depth test, which it leaves on, and the matrices,
// which keep this frame's projection and camera. Makes no window current and swaps no buffers.
void drawOutputView(const Scene& scene, const PointList& points, const OutputViewState& state);
