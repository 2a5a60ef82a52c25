#include "render/OutputView.h"

#include <GL/gl.h>
#include <GL/glu.h>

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

// 1.-3. Orthographic box of half-size zoom; the eye `zoom` out on +x looking at the origin with
// +z up, the scene turned by the azimuth about z and then tilted by the elevation about y.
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

void clearBuffers() {
    glClearStencil(0);
    glClearColor(clearBlack[0], clearBlack[1], clearBlack[2], clearBlack[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void drawGrid() {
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

// 9. Every pixel the plane square covers on screen gets stencil 1, without touching colour or
// depth (every fragment fails the stencil test and increments); later drawing passes only there.
void maskPlaneSquare() {
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_NEVER, 0, 0);
    glStencilOp(GL_INCR, GL_INCR, GL_INCR);
    glRectd(squareMin, squareMin, squareMax, squareMax);
    glStencilFunc(GL_EQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

// 10. Far Voronoi vertices and large circles are cut at the on-screen outline of the square.
void drawPlaneOverlays(const Scene& scene, const OutputViewState& state) {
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
}

// 12. The current colour is the material (ambient and diffuse, both sides); normals are
// normalised because the face normals are not unit vectors.
void setUpLighting() {
    glEnable(GL_NORMALIZE);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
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

// 13. Faces lit, outlines unlit; lighting stays on afterwards.
void drawHull(const Scene& scene) {
    scene.drawHullFaces();
    glDisable(GL_LIGHTING);
    scene.drawHullEdges();
    glEnable(GL_LIGHTING);
}

// 14. The envelope only over the square and no lower than z = -2. The planes are given under
// the camera, so they hold in scene coordinates.
void drawEnvelope(const Scene& scene) {
    for (int i = 0; i < envelopeClipPlaneCount; ++i) {
        glClipPlane(GL_CLIP_PLANE0 + i, envelopeClipPlanes[i]);
        glEnable(GL_CLIP_PLANE0 + i);
    }
    scene.drawEnvelopeFaces();
    glDisable(GL_LIGHTING);
    scene.drawEnvelopeEdges();
    glEnable(GL_LIGHTING);
    for (int i = 0; i < envelopeClipPlaneCount; ++i) glDisable(GL_CLIP_PLANE0 + i);
}

// 15. Translucent, and drawn last so that everything behind it is already in the frame.
void drawParaboloid(const Scene& scene, bool shown) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (shown) scene.paraboloid->draw();
    glDisable(GL_BLEND);
}

void tearDownLighting() {
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHT1);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_NORMALIZE);
    glDisable(GL_LIGHTING);
}

}  // namespace

// The pass, in order. Everything is depth-tested against what came before it; grid, markers,
// projection lines and overlays are drawn before lighting is on, in their flat colours.
void drawOutputView(const Scene& scene, const PointList& points, const OutputViewState& state) {
    // 1. The depth test stays on for the whole pass and after it.
    glEnable(GL_DEPTH_TEST);
    // 2.-3. Projection and camera.
    setUpCamera(state);
    // 4. Clear colour, depth and stencil together.
    clearBuffers();
    // 5.-8. The unlit plane and its points.
    if (state.showGrid) drawGrid();
    drawPlaneMarkers(points);
    drawLiftedMarkers(points, *scene.paraboloid);
    if (state.showProjectionLines) drawProjectionLines(points, *scene.paraboloid);
    // 9.-11. The plane overlays, masked to the square.
    maskPlaneSquare();
    drawPlaneOverlays(scene, state);
    glDisable(GL_STENCIL_TEST);
    // 12.-16. The lit surfaces, the translucent paraboloid last; then lighting off again.
    setUpLighting();
    if (state.showHull) drawHull(scene);
    if (state.showEnvelope) drawEnvelope(scene);
    drawParaboloid(scene, state.showParaboloid);
    tearDownLighting();
}
