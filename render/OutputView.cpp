#include "render/OutputView.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "render/Overlays.h"
#include "scene/Paraboloid.h"
#include "scene/PointList.h"
#include "scene/Scene.h"

namespace {

// Scene coordinates: the plane of the points is z = 0, +z is up, the square spans -1..1.
constexpr double squareMin = -1.0;
constexpr double squareMax = 1.0;

// Depth range of the orthographic box in front of the eye, which sits `zoom` from the origin.
constexpr double nearDistance = 0.001;
constexpr double farDistance = 100.0;

// The grid steps by gridStep while t <= squareMax: eleven lines each way, the last at 1.
constexpr double gridStep = 0.2;

// Every marker is a square of this half-size. A plane point gets one just above and one just
// below the plane; a lifted point gets two just below its marker plane, so the lifted marker
// shows on top of the surface it sits on.
constexpr double markerHalfSize = 0.02;
constexpr double planeMarkerHeights[2] = {0.004, -0.004};
constexpr double liftedMarkerDrops[2] = {0.001, 0.005};

// A projection line runs from just above the plane marker to just below the lifted point.
constexpr double projectionLineBottom = 0.004;
constexpr double projectionLineTopDrop = 0.005;
constexpr GLint stippleFactor = 1;
constexpr GLushort stipplePattern = 0x00FF;  // 8 pixels on, 8 off

// Each plane overlay is drawn twice, this far above and below the plane, so that it shows from
// both sides and the three overlays never fight in the depth test.
constexpr double voronoiOffset = 0.003;
constexpr double circumcircleOffset = 0.001;
constexpr double delaunayOffset = 0.002;

constexpr GLfloat clearBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr GLfloat gridColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr GLfloat markerColor[3] = {1.0f, 0.0f, 0.0f};
constexpr GLfloat projectionLineColor[3] = {1.0f, 1.0f, 1.0f};

constexpr GLfloat globalAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
constexpr GLfloat lightAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr GLfloat lightDiffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr GLfloat lightSpecular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// Positional lights 100 below and 100 above the plane's origin, set under the camera so that
// they stay fixed in the scene and turn with it.
constexpr GLfloat lowerLightPosition[4] = {0.0f, 0.0f, -100.0f, 1.0f};
constexpr GLfloat upperLightPosition[4] = {0.0f, 0.0f, 100.0f, 1.0f};

// The envelope's clip box: a . (x, y, z, 1) >= 0 keeps x >= -1, x <= 1, y >= -1, y <= 1 and
// z >= -2. Its far corners run out to the far points, which the box cuts off.
constexpr int envelopeClipPlaneCount = 5;
constexpr GLdouble envelopeClipPlanes[envelopeClipPlaneCount][4] = {
    {1.0, 0.0, 0.0, 1.0},   // x >= -1
    {-1.0, 0.0, 0.0, 1.0},  // x <= 1
    {0.0, 1.0, 0.0, 1.0},   // y >= -1
    {0.0, -1.0, 0.0, 1.0},  // y <= 1
    {0.0, 0.0, 1.0, 2.0},   // z >= -2
};

bool finitePoint(const InputPoint& point) {
    return std::isfinite(point.x) && std::isfinite(point.y);
}

// A marker square around (x, y), each corner at the height the function gives it.
template <typename Height>
void emitMarker(double x, double y, Height height) {
    const double corners[4][2] = {
        {x - markerHalfSize, y - markerHalfSize},
        {x - markerHalfSize, y + markerHalfSize},
        {x + markerHalfSize, y + markerHalfSize},
        {x + markerHalfSize, y - markerHalfSize},
    };
    glBegin(GL_POLYGON);
    for (const auto& corner : corners)
        glVertex3d(corner[0], corner[1], height(corner[0], corner[1]));
    glEnd();
}

// Orthographic box of half-size zoom; the eye `zoom` out on +x looking at the origin with +z
// up, the scene turned by the azimuth about z and then tilted by the elevation about y. The
// matrices are the frame's own and stay set after the pass.
void setUpCamera(const OutputViewState& state) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-state.zoom, state.zoom, -state.zoom, state.zoom, nearDistance, farDistance);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(state.zoom, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    glRotated(state.elevation, 0.0, 1.0, 0.0);
    glRotated(state.azimuth, 0.0, 0.0, 1.0);
}

// Every attribute group the pass changes; beginPass saves them and endPass gives them back.
constexpr GLbitfield passAttributes =
    GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
    GL_STENCIL_BUFFER_BIT | GL_LIGHTING_BIT | GL_LINE_BIT | GL_POLYGON_BIT | GL_TRANSFORM_BIT;

// The two positional lights and the light model. Set under the camera, so that the lights stay
// fixed in the scene and turn with it; they take effect only inside a lit scope.
void setUpLights() {
    glShadeModel(GL_SMOOTH);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, globalAmbient);
    for (GLenum light : {GL_LIGHT0, GL_LIGHT1}) {
        glLightfv(light, GL_AMBIENT, lightAmbient);
        glLightfv(light, GL_DIFFUSE, lightDiffuse);
        glLightfv(light, GL_SPECULAR, lightSpecular);
    }
    glLightfv(GL_LIGHT0, GL_POSITION, lowerLightPosition);
    glLightfv(GL_LIGHT1, GL_POSITION, upperLightPosition);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
}

// The whole state the layers rely on, in one place. The depth test and the frame's matrices
// are set before the save, so they hold after the pass as well: every layer is depth-tested
// against what came before it. Everything else starts off here (unlit, opaque, unmasked,
// unclipped, solid lines one pixel wide, filled polygons) and is switched on only by the layer
// that needs it, which switches it off again.
void beginPass(const OutputViewState& state) {
    glEnable(GL_DEPTH_TEST);
    setUpCamera(state);
    glPushAttrib(passAttributes);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(~0u);
    for (GLenum capability :
         {GL_STENCIL_TEST, GL_BLEND, GL_LIGHTING, GL_COLOR_MATERIAL, GL_NORMALIZE, GL_LINE_STIPPLE,
          GL_CULL_FACE, GL_ALPHA_TEST, GL_SCISSOR_TEST, GL_FOG, GL_TEXTURE_2D, GL_LINE_SMOOTH,
          GL_POLYGON_SMOOTH, GL_POLYGON_OFFSET_FILL})
        glDisable(capability);
    for (int i = 0; i < envelopeClipPlaneCount; ++i) glDisable(GL_CLIP_PLANE0 + i);
    glLineWidth(1.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    setUpLights();
}

// Gives back every attribute beginPass saved; the depth test and the matrices stay.
void endPass() { glPopAttrib(); }

void clearBuffers() {
    glClearStencil(0);
    glClearColor(clearBlack[0], clearBlack[1], clearBlack[2], clearBlack[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// Faces are lit: the current colour is their material (ambient and diffuse, both sides) and
// their normals, which are not unit vectors, are normalised. Outlines are drawn outside it.
void beginLit() {
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
}

void endLit() {
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glDisable(GL_NORMALIZE);
}

// The grid's picture is drawn shrunk about the viewport's centre by one pixel each way: the
// edges of the viewport fall on the centres of its outermost pixels, and no line moves by more
// than half a pixel. Seen from straight above at the closest zoom, the lines at -1 and 1 lie on
// the viewport's edges, where one of them would be rasterised into the pixels just outside.
void drawGrid() {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double width = std::max(viewport[2], 2);
    const double height = std::max(viewport[3], 2);
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glScaled((width - 1.0) / width, (height - 1.0) / height, 1.0);
    glMultMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);

    glColor4fv(gridColor);
    glBegin(GL_LINES);
    // Repeated addition reaches exactly 1.0 after 0.8, so the last line lies on the edge.
    for (double t = squareMin; t <= squareMax; t += gridStep) {
        glVertex3d(squareMin, t, 0.0);
        glVertex3d(squareMax, t, 0.0);
        glVertex3d(t, squareMin, 0.0);
        glVertex3d(t, squareMax, 0.0);
    }
    glEnd();

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void drawPlaneMarkers(const PointList& points) {
    glColor3fv(markerColor);
    for (const InputPoint& point : points) {
        if (!finitePoint(point)) continue;
        for (double height : planeMarkerHeights)
            emitMarker(point.x, point.y, [height](double, double) { return height; });
    }
}

// The marker plane of a lifted point (x, y, f) has the slopes 2x and 2y whatever the
// paraboloid: the tangent plane of the default surface there. Only its height follows the
// current surface.
void drawLiftedMarkers(const PointList& points, const Paraboloid& paraboloid) {
    glColor3fv(markerColor);
    for (const InputPoint& point : points) {
        if (!finitePoint(point)) continue;
        const double f = paraboloid.heightAt(point.x, point.y);
        if (!std::isfinite(f)) continue;
        const double slopeX = 2.0 * point.x;
        const double slopeY = 2.0 * point.y;
        const double intercept = f - slopeX * point.x - slopeY * point.y;
        for (double drop : liftedMarkerDrops) {
            emitMarker(point.x, point.y, [=](double X, double Y) {
                return slopeX * X + slopeY * Y + intercept - drop;
            });
        }
    }
}

void drawProjectionLines(const PointList& points, const Paraboloid& paraboloid) {
    glColor3fv(projectionLineColor);
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(stippleFactor, stipplePattern);
    glBegin(GL_LINES);
    for (const InputPoint& point : points) {
        if (!finitePoint(point)) continue;
        const double top = paraboloid.heightAt(point.x, point.y) - projectionLineTopDrop;
        if (!std::isfinite(top)) continue;
        glVertex3d(point.x, point.y, projectionLineBottom);
        glVertex3d(point.x, point.y, top);
    }
    glEnd();
    glDisable(GL_LINE_STIPPLE);
}

// Every pixel the plane square covers on screen gets stencil 1, without touching colour or
// depth (every fragment fails the stencil test and increments); later drawing passes only there
// until the stencil test is switched off again.
void maskPlaneSquare() {
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_NEVER, 0, 0);
    glStencilOp(GL_INCR, GL_INCR, GL_INCR);
    glRectd(squareMin, squareMin, squareMax, squareMax);
    glStencilFunc(GL_EQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

// Far Voronoi vertices and large circles are cut at the on-screen outline of the square.
void drawPlaneOverlays(const Scene& scene, const OutputViewState& state) {
    maskPlaneSquare();
    if (state.showVoronoi) {
        drawVoronoiEdges(scene, voronoiOffset);
        drawVoronoiEdges(scene, -voronoiOffset);
    }
    if (state.showCircumcircles) {
        drawCircumcircles(scene, circumcircleOffset);
        drawCircumcircles(scene, -circumcircleOffset);
    }
    if (state.showDelaunay) {
        drawDelaunayEdges(scene, delaunayOffset);
        drawDelaunayEdges(scene, -delaunayOffset);
    }
    glDisable(GL_STENCIL_TEST);
}

// Faces lit, outlines unlit.
void drawHull(const Scene& scene) {
    beginLit();
    scene.drawHullFaces();
    endLit();
    scene.drawHullEdges();
}

// The envelope only over the square and no lower than z = -2. The planes are given under
// the camera, so they hold in scene coordinates.
void drawEnvelope(const Scene& scene) {
    for (int i = 0; i < envelopeClipPlaneCount; ++i) {
        glClipPlane(GL_CLIP_PLANE0 + i, envelopeClipPlanes[i]);
        glEnable(GL_CLIP_PLANE0 + i);
    }
    beginLit();
    scene.drawEnvelopeFaces();
    endLit();
    scene.drawEnvelopeEdges();
    for (int i = 0; i < envelopeClipPlaneCount; ++i) glDisable(GL_CLIP_PLANE0 + i);
}

// Lit and translucent, and drawn last so that everything behind it is already in the frame.
void drawParaboloid(const Scene& scene) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    beginLit();
    scene.paraboloid->draw();
    endLit();
    glDisable(GL_BLEND);
}

}  // namespace

// The pass, in order. Everything is depth-tested against what came before it; grid, markers,
// projection lines, overlays and outlines are drawn unlit, in their flat colours.
void drawOutputView(const Scene& scene, const PointList& points, const OutputViewState& state) {
    // 1. Depth test, projection and camera, lights, and every other piece of state off.
    beginPass(state);
    // 2. Clear colour, depth and stencil together.
    clearBuffers();
    // 3. The unlit plane and its points.
    if (state.showGrid) drawGrid();
    drawPlaneMarkers(points);
    drawLiftedMarkers(points, *scene.paraboloid);
    if (state.showProjectionLines) drawProjectionLines(points, *scene.paraboloid);
    // 4. The plane overlays, masked to the square.
    drawPlaneOverlays(scene, state);
    // 5. The surfaces, the translucent paraboloid last.
    if (state.showHull) drawHull(scene);
    if (state.showEnvelope) drawEnvelope(scene);
    if (state.showParaboloid) drawParaboloid(scene);
    // 6. Everything but the depth test and the matrices as it was before the pass.
    endPass();
}
