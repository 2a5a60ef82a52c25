#include "render/InputView.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "render/Overlays.h"
#include "scene/PointList.h"
#include "scene/Scene.h"

namespace {

// The view square in view units; y grows downwards, like pixel rows.
constexpr double viewMin = -1.0;
constexpr double viewMax = 1.0;

// Grid lines start at the top-left edge and step by gridStep while below viewMax: ten values,
// -1.0 to 0.8, so the right and bottom edges get no line.
constexpr double gridStep = 0.2;

// Heights only order the layers in the 3-D window, which draws the same overlays; here later
// drawing simply covers earlier drawing.
constexpr double gridHeight = 0.001;
constexpr double delaunayHeight = 0.004;
constexpr double circumcircleHeight = 0.002;
constexpr double voronoiHeight = 0.003;
constexpr double markerHeight = 0.005;

// A marker is 0.02 view units wide: 4 pixels in a 400-pixel view.
constexpr double markerHalfSize = 0.01;

constexpr GLfloat clearWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr GLfloat backgroundColor[3] = {0.0f, 0.0f, 0.0f};
constexpr GLfloat gridColor[3] = {1.0f, 1.0f, 1.0f};
constexpr GLfloat markerColor[3] = {1.0f, 0.0f, 0.0f};

void setUpProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(viewMin, viewMax, viewMax, viewMin);  // bottom +1, top -1
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void drawGrid() {
    glColor3fv(gridColor);
    glBegin(GL_LINES);
    // Repeated addition: after 0.8 the sum reaches exactly 1.0, which is not below viewMax.
    for (double t = viewMin; t < viewMax; t += gridStep) {
        glVertex3d(viewMin, t, gridHeight);
        glVertex3d(viewMax, t, gridHeight);
        glVertex3d(t, viewMin, gridHeight);
        glVertex3d(t, viewMax, gridHeight);
    }
    glEnd();
}

// Newest point first, each a filled square with corners in this order.
void drawMarkers(const PointList& points) {
    glColor3fv(markerColor);
    for (const InputPoint& point : points) {
        if (!std::isfinite(point.x) || !std::isfinite(point.y)) continue;
        const double left = point.x - markerHalfSize;
        const double right = point.x + markerHalfSize;
        const double top = point.y - markerHalfSize;
        const double bottom = point.y + markerHalfSize;
        glBegin(GL_POLYGON);
        glVertex3d(left, top, markerHeight);
        glVertex3d(left, bottom, markerHeight);
        glVertex3d(right, bottom, markerHeight);
        glVertex3d(right, top, markerHeight);
        glEnd();
    }
}

}  // namespace

void drawInputView(const Scene& scene, const PointList& points, const InputViewFlags& flags) {
    // 1. Projection and camera.
    setUpProjection();
    // The layers rely on painter's order alone.
    glDisable(GL_DEPTH_TEST);

    // 2. Clear, and only then make white the clear colour: the margins beside the square show
    //    the initial black in the very first frame and white from the next one on.
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clearWhite[0], clearWhite[1], clearWhite[2], clearWhite[3]);

    // 3. The black square fills the viewport.
    glColor3fv(backgroundColor);
    glRectf(static_cast<GLfloat>(viewMin), static_cast<GLfloat>(viewMin),
            static_cast<GLfloat>(viewMax), static_cast<GLfloat>(viewMax));

    // 4. Grid, then the overlays in a fixed order, then the points on top of everything.
    if (flags.showGrid) drawGrid();
    if (flags.showDelaunay) drawDelaunayEdges(scene, delaunayHeight);
    if (flags.showCircumcircles) drawCircumcircles(scene, circumcircleHeight);
    if (flags.showVoronoi) drawVoronoiEdges(scene, voronoiHeight);
    drawMarkers(points);
}
