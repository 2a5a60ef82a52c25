// The lit surfaces of the output window: the paraboloid mesh, the hull's faces and outlines and
// the envelope's faces and outlines. The caller owns the view, depth test, lighting, clip planes
// and blending; these routines only set colours and normals and emit primitives.

#include <GL/gl.h>

#include <cmath>

#include "geometry/hull/ConvexHull.h"
#include "geometry/hull/HullFace.h"
#include "geometry/envelope/UpperEnvelope.h"
#include "geometry/kernel/Vertex.h"
#include "scene/Paraboloid.h"
#include "scene/Scene.h"

namespace {

// The mesh covers -1..1 in x and y with meshSteps x meshSteps quads of side meshStep.
constexpr double meshOrigin = -1.0;
constexpr double meshStep = 0.01;
constexpr int meshSteps = 200;

constexpr GLfloat paraboloidColor[4] = {0.7f, 0.7f, 0.7f, 0.5f};
constexpr GLfloat upperHullColor[4] = {1.0f, 0.5f, 0.0f, 0.5f};  // orange
constexpr GLfloat lowerHullColor[4] = {1.0f, 1.0f, 0.0f, 0.5f};  // yellow
constexpr GLfloat envelopeColor[4] = {0.5f, 0.0f, 1.0f, 1.0f};   // purple
constexpr GLfloat outlineColor[3] = {0.0f, 0.0f, 0.0f};

// Each face's polygon lies between its two outlines, all lifted by these amounts in z only, so
// that the outlines win the depth test on both sides. The hull sits just above the true surface,
// the envelope (whose faces touch the hull's vertices) just below.
constexpr double hullFaceLift = 0.002;
constexpr double hullOutlineLifts[2] = {0.001, 0.003};
constexpr double envelopeFaceLift = -0.003;
constexpr double envelopeOutlineLifts[2] = {-0.002, -0.004};

// Non-finite numbers never reach OpenGL: a face with a non-finite corner or normal is skipped
// whole (its polygon and its outlines). A few comparisons per corner.
bool finiteCorners(const Geometry::HullFace* face) {
    for (int i = 0; i < face->vertexCount; ++i) {
        const double* c = face->vertices[i]->coords;
        if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2])) return false;
    }
    return true;
}

bool finiteNormal(const Geometry::HullFace* face) {
    const double* n = face->normal;
    if (n == nullptr) return false;
    return std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2]);
}

// One polygon through the corners in order, lifted by `lift`, with the face normal at each.
void emitLitPolygon(const Geometry::HullFace* face, double lift) {
    const double* n = face->normal;
    glBegin(GL_POLYGON);
    for (int i = 0; i < face->vertexCount; ++i) {
        const double* c = face->vertices[i]->coords;
        glNormal3d(n[0], n[1], n[2]);
        glVertex3d(c[0], c[1], c[2] + lift);
    }
    glEnd();
}

// One closed line through the corners in order, lifted by `lift`, without normals.
void emitOutline(const Geometry::HullFace* face, double lift) {
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < face->vertexCount; ++i) {
        const double* c = face->vertices[i]->coords;
        glVertex3d(c[0], c[1], c[2] + lift);
    }
    glEnd();
}

// Upper or lower by the exact turn of the corners' plane points (Envelope::isUpperFace), the
// rule the envelope uses too, never by the computed normal: lifts of cocircular clicks lie in
// one plane, and their normals are rounding noise. A vertical face counts as lower.
bool isUpperFace(const Geometry::HullFace* face) { return Envelope::isUpperFace(face); }

}  // namespace

void Paraboloid::draw() const {
    // The parameters decide every height; a non-finite one would poison the whole mesh.
    if (!std::isfinite(slope) || !std::isfinite(centerX) || !std::isfinite(centerY) ||
        !std::isfinite(offset))
        return;
    glColor4fv(paraboloidColor);
    // One quad strip per column x0..x1. The normals are those of the unit-slope paraboloid
    // around the current centre, (2(x - cx), 2(y - cy), -1): they ignore the slope, and their
    // z component of -1 makes them point downward and outward.
    for (int k = 0; k < meshSteps; ++k) {
        const double x0 = meshOrigin + meshStep * k;
        const double x1 = meshOrigin + meshStep * (k + 1);
        glBegin(GL_QUAD_STRIP);
        for (int j = 0; j <= meshSteps; ++j) {
            const double y = meshOrigin + meshStep * j;
            glNormal3d(2.0 * (x0 - centerX), 2.0 * (y - centerY), -1.0);
            glVertex3d(x0, y, heightAt(x0, y));
            glNormal3d(2.0 * (x1 - centerX), 2.0 * (y - centerY), -1.0);
            glVertex3d(x1, y, heightAt(x1, y));
        }
        glEnd();
    }
}

void Scene::drawHullFaces() const {
    if (!hull->valid) return;
    for (const auto& entry : hull->faceMap) {
        const Geometry::HullFace* face = entry.second;
        if (!finiteCorners(face) || !finiteNormal(face)) continue;
        glColor4fv(isUpperFace(face) ? upperHullColor : lowerHullColor);
        emitLitPolygon(face, hullFaceLift);
    }
}

void Scene::drawHullEdges() const {
    if (!hull->valid) return;
    glColor3fv(outlineColor);
    for (const auto& entry : hull->faceMap) {
        const Geometry::HullFace* face = entry.second;
        if (!finiteCorners(face)) continue;
        emitOutline(face, hullOutlineLifts[0]);
        emitOutline(face, hullOutlineLifts[1]);
    }
}

// The envelope list is filled only while the hull is valid, but the hull's flag decides: an
// envelope left over from an earlier hull is never drawn.
void Scene::drawEnvelopeFaces() const {
    if (!hull->valid) return;
    for (const Geometry::HullFace* face : envelope) {
        if (!finiteCorners(face) || !finiteNormal(face)) continue;
        glColor4fv(envelopeColor);
        emitLitPolygon(face, envelopeFaceLift);
    }
}

void Scene::drawEnvelopeEdges() const {
    if (!hull->valid) return;
    glColor3fv(outlineColor);
    for (const Geometry::HullFace* face : envelope) {
        if (!finiteCorners(face)) continue;
        emitOutline(face, envelopeOutlineLifts[0]);
        emitOutline(face, envelopeOutlineLifts[1]);
    }
}
