#include "render/Overlays.h"

#include <GL/gl.h>

#include <cmath>

#include "geometry/DelaunayFace.h"
#include "geometry/DelaunayTriangulation.h"
#include "geometry/Vertex.h"
#include "render/UnitCircleCorners.h"
#include "scene/Scene.h"
#include "scene/VoronoiVertex.h"

namespace {

constexpr GLfloat delaunayColor[3] = {0.0f, 1.0f, 1.0f};      // cyan
constexpr GLfloat circumcircleColor[3] = {0.0f, 1.0f, 0.0f};  // green
constexpr GLfloat voronoiColor[3] = {1.0f, 1.0f, 0.0f};       // yellow

// Non-finite numbers never reach OpenGL: a primitive with one is skipped whole. Only a flat
// triangle has a non-finite circle, and the triangulation flips those away, so in practice
// nothing is skipped; the test is a few comparisons per primitive.
bool finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

bool finiteCorner(const Vertex* corner) { return finite(corner->coords[0], corner->coords[1]); }

// The angle step read through a volatile, so that the compiler cannot evaluate the table's
// cosines and sines itself (its correctly rounded results may differ in the last bit from the
// C library's, which is what every circle used before the table existed).
double runTimeAngleStep() {
    static volatile double step = circleAngleStep;
    return step;
}

UnitCircleCorners computeUnitCircleCorners() {
    UnitCircleCorners corners{};
    const double step = runTimeAngleStep();
    for (int i = 0; i < circleVertexCount; ++i) {
        const double angle = i * step;
        corners.cosine[i] = std::cos(angle);
        corners.sine[i] = std::sin(angle);
    }
    return corners;
}

}  // namespace

const UnitCircleCorners& unitCircleCorners() {
    static const UnitCircleCorners corners = computeUnitCircleCorners();
    return corners;
}

void drawCircle(double centerX, double centerY, double z, double radius) {
    if (!finite(centerX, centerY) || !finite(z, radius)) return;
    // The 50 cosines and sines are the same for every circle: one table serves them all.
    const UnitCircleCorners& corners = unitCircleCorners();
    glPushMatrix();
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < circleVertexCount; ++i)
        glVertex3d(centerX + radius * corners.cosine[i], centerY + radius * corners.sine[i], z);
    glEnd();
    glPopMatrix();
}

void drawDelaunayEdges(const Scene& scene, double z) {
    glColor3fv(delaunayColor);
    for (const auto& entry : scene.triangulation->faceMap) {
        Vertex* const* corners = entry.second->vertices;
        // Triangles touching the super-triangle stay invisible, and so do the edges that lead
        // out to its corners.
        if (corners[0]->isSuper || corners[1]->isSuper || corners[2]->isSuper) continue;
        if (!finiteCorner(corners[0]) || !finiteCorner(corners[1]) || !finiteCorner(corners[2]))
            continue;
        glBegin(GL_LINE_LOOP);
        for (int i = 0; i < 3; ++i) glVertex3d(corners[i]->coords[0], corners[i]->coords[1], z);
        glEnd();
    }
}

void drawCircumcircles(const Scene& scene, double z) {
    glColor3fv(circumcircleColor);
    // Every face, super-triangle faces included: their huge circles cross the view almost
    // straight through the outer points.
    for (const auto& entry : scene.triangulation->faceMap) {
        const Geometry::DelaunayFace* face = entry.second;
        drawCircle(face->centerX, face->centerY, z, face->radius);
    }
}

void drawVoronoiEdges(const Scene& scene, double z) {
    glColor3fv(voronoiColor);
    // One batch for the whole diagram. Neighbours name each other, so every edge is emitted
    // once from each end; a null neighbour lies across a super-triangle edge and has no edge.
    glBegin(GL_LINES);
    for (const auto& entry : scene.voronoi) {
        const VoronoiVertex* vertex = entry.second;
        if (!finite(vertex->center[0], vertex->center[1])) continue;
        for (int k = 0; k < 3; ++k) {
            const VoronoiVertex* neighbor = vertex->neighbors[k];
            if (neighbor == nullptr || !finite(neighbor->center[0], neighbor->center[1])) continue;
            glVertex3d(vertex->center[0], vertex->center[1], z);
            glVertex3d(neighbor->center[0], neighbor->center[1], z);
        }
    }
    glEnd();
}
