#include "render/InputView.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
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

// Every attribute group the pass changes; beginPass saves them and endPass gives them back.
constexpr GLbitfield passAttributes =
    GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_LINE_BIT | GL_POLYGON_BIT;

// The whole state the layers rely on, in one place. The matrices are the frame's own and stay
// set after the pass. Everything else is saved first: the layers rely on painter's order alone
// (no depth or stencil test), on opaque flat colours, solid lines one pixel wide and filled
// polygons, with nothing lit, clipped or scissored.
void beginPass() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(viewMin, viewMax, viewMax, viewMin);  // bottom +1, top -1
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushAttrib(passAttributes);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    for (GLenum capability :
         {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_BLEND, GL_LIGHTING, GL_LINE_STIPPLE, GL_CULL_FACE,
          GL_ALPHA_TEST, GL_SCISSOR_TEST, GL_FOG, GL_TEXTURE_2D, GL_LINE_SMOOTH, GL_POLYGON_SMOOTH,
          GL_CLIP_PLANE0, GL_CLIP_PLANE1, GL_CLIP_PLANE2, GL_CLIP_PLANE3, GL_CLIP_PLANE4})
        glDisable(capability);
    glLineWidth(1.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// Gives back every attribute beginPass saved, and then hands one setting on to the next frame:
// the white clear colour. The frame was cleared with the clear colour it found, so the margins
// beside the square show the initial black in the very first frame and white from then on.
void endPass() {
    glPopAttrib();
    glClearColor(clearWhite[0], clearWhite[1], clearWhite[2], clearWhite[3]);
}

// The lines are drawn half a pixel right of and below their places, on the centres of the
// pixel column and row whose left and top edges are the places themselves. On a place, which
// in a 400-pixel view is exactly a pixel border, a line would be rasterised into the pixels on
// one side of it, and the line at -1 into the pixels just outside the view.
void drawGrid() {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double halfPixelX = (viewMax - viewMin) / (2.0 * std::max(viewport[2], 1));
    const double halfPixelY = (viewMax - viewMin) / (2.0 * std::max(viewport[3], 1));
    glColor3fv(gridColor);
    glBegin(GL_LINES);
    // Repeated addition: after 0.8 the sum reaches exactly 1.0, which is not below viewMax.
    for (double t = viewMin; t < viewMax; t += gridStep) {
        glVertex3d(viewMin, t + halfPixelY, gridHeight);
        glVertex3d(viewMax, t + halfPixelY, gridHeight);
        glVertex3d(t + halfPixelX, viewMin, gridHeight);
        glVertex3d(t + halfPixelX, viewMax, gridHeight);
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
    // 1. Projection and camera, and every other piece of state the layers rely on.
    beginPass();
    // 2. Clear with the clear colour the previous frame left.
    glClear(GL_COLOR_BUFFER_BIT);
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
    // 5. State back as it was, and white as the clear colour of the next frame.
    endPass();
}
