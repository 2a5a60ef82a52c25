#include "render/Overlays.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "geometry/triangulation/DelaunayFace.h"
#include "geometry/triangulation/DelaunayTriangulation.h"
#include "geometry/kernel/Vertex.h"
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

// --- Circles -------------------------------------------------------------------------------
//
// A chord of a circle of radius r that spans the angle a lies inside the circle by at most its
// sagitta r(1 - cos(a/2)), at its middle; its ends lie on the circle. A circle is drawn so that
// every chord that can be seen in the square lies within circleTolerance of the true circle.

// Half a pixel of the input window at its opening size of 400 pixels, in plane units (the
// square spans 2 units). The output window, also 400 pixels, never shows the plane larger than
// that: its box is at least 2 units wide (the zoom is at least 1), and its oblique views only
// shrink the plane.
constexpr double circleTolerance = 1.0 / 400.0;

// Half the side of the square in which chords must be accurate: the view square and a margin
// of two pixels, so that no coarse chord just outside the square lights a pixel inside it.
constexpr double visibleHalfSide = 1.0 + 2.0 / 200.0;

constexpr double fullTurn = 2.0 * 3.14159265358979323846;

// How far the 50-gon's chords lie inside a circle of radius 1: 1 - cos(step / 2).
double fiftyGonSagittaPerRadius() {
    static const double sagitta = 1.0 - std::cos(circleAngleStep / 2.0);
    return sagitta;
}

// Nearest and farthest distance from (x, y) to the visible square.
double distanceToVisibleSquare(double x, double y) {
    const double dx = std::max(std::fabs(x) - visibleHalfSide, 0.0);
    const double dy = std::max(std::fabs(y) - visibleHalfSide, 0.0);
    return std::hypot(dx, dy);
}

double farthestDistanceToVisibleSquare(double x, double y) {
    return std::hypot(std::fabs(x) + visibleHalfSide, std::fabs(y) + visibleHalfSide);
}

// Whether the 50-gon, which lies between the radii r cos(step / 2) and r, keeps clear of the
// visible square: the whole disc lies beside the square, or the square lies inside the
// polygon's inscribed circle.
bool fiftyGonMissesVisibleSquare(double centerX, double centerY, double radius) {
    return radius < distanceToVisibleSquare(centerX, centerY) ||
           radius * (1.0 - fiftyGonSagittaPerRadius()) >
               farthestDistanceToVisibleSquare(centerX, centerY);
}

// The regular 50-gon, corner i at the angle i times the step, from the shared table.
void emitFiftyGon(double centerX, double centerY, double z, double radius) {
    const UnitCircleCorners& corners = unitCircleCorners();
    for (int i = 0; i < circleVertexCount; ++i)
        glVertex3d(centerX + radius * corners.cosine[i], centerY + radius * corners.sine[i], z);
}

void emitCorner(double centerX, double centerY, double z, double radius, double angle) {
    glVertex3d(centerX + radius * std::cos(angle), centerY + radius * std::sin(angle), z);
}

// The arc of angles under which the visible square is seen from (x, y), which lies outside
// it: less than half a turn, from `start` counterclockwise over `span`. Every point of the
// square lies in a direction of the arc, so a chord whose ends bound a stretch of angles
// outside the arc never crosses the square.
struct Arc {
    double start;
    double span;
};

Arc arcSeeingVisibleSquare(double x, double y) {
    // Angles relative to the direction towards the square's centre, which lies inside the arc;
    // each corner's lies within half a turn of it.
    const double towardsX = -x;
    const double towardsY = -y;
    double low = 0.0;
    double high = 0.0;
    for (double cornerX : {-visibleHalfSide, visibleHalfSide}) {
        for (double cornerY : {-visibleHalfSide, visibleHalfSide}) {
            const double vx = cornerX - x;
            const double vy = cornerY - y;
            const double angle =
                std::atan2(towardsX * vy - towardsY * vx, towardsX * vx + towardsY * vy);
            low = std::min(low, angle);
            high = std::max(high, angle);
        }
    }
    return {std::atan2(towardsY, towardsX) + low, high - low};
}

// A circle whose 50-gon would stray more than the tolerance inside the square. The stretch
// that can be seen (all of it when the centre is in the square, otherwise the arc towards the
// square) gets chords of equal angles no wider than
//     a = 4 asin(sqrt(tolerance / (2r))),   so that r(1 - cos(a/2)) = 2r sin^2(a/4) <= tolerance;
// the rest of the circle, out of sight, gets chords of at most the 50-gon's step, whose ends
// bound angles outside the arc, so that none of them reaches into the square.
void emitFineCircle(double centerX, double centerY, double z, double radius) {
    const bool centreInside =
        std::fabs(centerX) <= visibleHalfSide && std::fabs(centerY) <= visibleHalfSide;
    const Arc seen = centreInside ? Arc{0.0, fullTurn} : arcSeeingVisibleSquare(centerX, centerY);
    const double widestChord = 4.0 * std::asin(std::sqrt(circleTolerance / (2.0 * radius)));
    const int fineChords = std::max(1, static_cast<int>(std::ceil(seen.span / widestChord)));
    if (centreInside) {
        for (int i = 0; i < fineChords; ++i)
            emitCorner(centerX, centerY, z, radius, fullTurn * i / fineChords);
        return;
    }
    for (int i = 0; i <= fineChords; ++i)
        emitCorner(centerX, centerY, z, radius, seen.start + seen.span * i / fineChords);
    // The unseen rest, from the arc's end back to its start, where the loop closes.
    const double unseen = fullTurn - seen.span;
    const int coarseChords = static_cast<int>(std::ceil(unseen / circleAngleStep));
    for (int i = 1; i < coarseChords; ++i)
        emitCorner(centerX, centerY, z, radius, seen.start + seen.span + unseen * i / coarseChords);
}

}  // namespace

const UnitCircleCorners& unitCircleCorners() {
    static const UnitCircleCorners corners = computeUnitCircleCorners();
    return corners;
}

// Small circles (radius up to about 1.27, where the 50-gon's chords stay within the tolerance)
// and circles whose 50-gon keeps clear of the square are the regular 50-gon; any other circle
// gets finer chords where it can be seen.
void drawCircle(double centerX, double centerY, double z, double radius) {
    if (!finite(centerX, centerY) || !finite(z, radius)) return;
    glPushMatrix();
    glBegin(GL_LINE_LOOP);
    if (radius * fiftyGonSagittaPerRadius() <= circleTolerance ||
        fiftyGonMissesVisibleSquare(centerX, centerY, radius)) {
        emitFiftyGon(centerX, centerY, z, radius);
    } else {
        emitFineCircle(centerX, centerY, z, radius);
    }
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
