#include "tests/support/EnvelopeChecker.h"

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "geometry/Vertex.h"

namespace {

// Slack of the geometric comparisons, relative to the size of the numbers compared.
constexpr double relativeTolerance = 1e-7;

// Two envelope corners this close, relative to their coordinates, stand for one dual point.
constexpr double coincidenceTolerance = 1e-12;

// A hull face is upper when its outer side faces a point this high above the plane.
constexpr double farAboveHeight = 1e9;

bool isUpper(const Geometry::HullFace* f) {
    const Vertex* k0 = f->vertices[0];
    return f->normal[0] * (0.0 - k0->coords[0]) + f->normal[1] * (0.0 - k0->coords[1]) +
               f->normal[2] * (farAboveHeight - k0->coords[2]) >
           0.0;
}

bool hasCorner(const Geometry::Face* f, const Vertex* v) {
    for (int c = 0; c < f->vertexCount; ++c) {
        if (f->vertices[c] == v) return true;
    }
    return false;
}

}  // namespace

void EnvelopeChecker::circumcentre(double ax, double ay, double bx, double by, double cx, double cy,
                                   double& centreX, double& centreY) {
    const double d = 2.0 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    const double a2 = ax * ax + ay * ay;
    const double b2 = bx * bx + by * by;
    const double c2 = cx * cx + cy * cy;
    centreX = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
    centreY = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
}

::testing::AssertionResult EnvelopeChecker::check(const ConvexHull& hull,
                                                  const std::list<Geometry::HullFace*>& envelope,
                                                  const EnvelopeSurface& surface) {
    if (envelope.empty()) return ::testing::AssertionFailure() << "envelope is empty";
    if (envelope.size() != hull.vertexMap.size()) {
        return ::testing::AssertionFailure() << envelope.size() << " envelope faces for "
                                             << hull.vertexMap.size() << " hull vertices";
    }
    auto faceIt = envelope.begin();
    for (const auto& entry : hull.vertexMap) {
        const Vertex* v = entry.second;
        const Geometry::HullFace* face = *faceIt++;
        const double x = v->coords[0];
        const double y = v->coords[1];
        const double a = surface.slope;
        const double t0 = 2.0 * a * (x - surface.centerX);
        const double t1 = 2.0 * a * (y - surface.centerY);
        const double h = a * ((x - surface.centerX) * (x - surface.centerX) +
                              (y - surface.centerY) * (y - surface.centerY)) +
                         surface.offset;
        const double plane[4] = {t0, t1, -1.0, h - x * t0 - y * t1};
        for (int i = 0; i < 4; ++i) {
            if (std::fabs(face->normal[i] - plane[i]) >
                relativeTolerance * (1.0 + std::fabs(plane[i]))) {
                return ::testing::AssertionFailure()
                       << "envelope face " << face->id << " does not carry the tangent plane of "
                       << "vertex " << v->id;
            }
        }

        // Every corner on the tangent plane.
        std::vector<const Vertex*> corners(face->vertices, face->vertices + face->vertexCount);
        for (const Vertex* corner : corners) {
            const double* p = corner->coords;
            const double residual = t0 * p[0] + t1 * p[1] - p[2] + plane[3];
            const double size =
                std::fabs(t0 * p[0]) + std::fabs(t1 * p[1]) + std::fabs(p[2]) + std::fabs(plane[3]);
            if (std::fabs(residual) > relativeTolerance * (1.0 + size)) {
                return ::testing::AssertionFailure() << "corner " << corner->id << " of vertex "
                                                     << v->id << " is off its tangent plane";
            }
        }

        // One corner over the circumcentre of each lower face; a far point for each edge at v
        // between a lower and an upper face.
        std::vector<bool> used(corners.size(), false);
        for (const Geometry::Face* incident : v->incidentFaces) {
            const auto* f = static_cast<const Geometry::HullFace*>(incident);
            if (isUpper(f)) continue;
            double centreX = 0.0;
            double centreY = 0.0;
            const double* p0 = f->vertices[0]->coords;
            const double* p1 = f->vertices[1]->coords;
            const double* p2 = f->vertices[2]->coords;
            circumcentre(p0[0], p0[1], p1[0], p1[1], p2[0], p2[1], centreX, centreY);
            const double slack =
                relativeTolerance * (1.0 + std::fabs(centreX) + std::fabs(centreY));
            bool matched = false;
            for (std::size_t c = 0; c < corners.size() && !matched; ++c) {
                if (!used[c] && std::fabs(corners[c]->coords[0] - centreX) <= slack &&
                    std::fabs(corners[c]->coords[1] - centreY) <= slack) {
                    used[c] = matched = true;
                }
            }
            if (!matched) {
                return ::testing::AssertionFailure()
                       << "vertex " << v->id << " has no envelope corner over the circumcentre ("
                       << centreX << ", " << centreY << ") of lower face " << f->id;
            }
        }
        std::size_t mixedEdges = 0;
        std::set<const Vertex*> neighbours;
        for (const Geometry::Face* f : v->incidentFaces) {
            for (int c = 0; c < f->vertexCount; ++c) {
                if (f->vertices[c] != v) neighbours.insert(f->vertices[c]);
            }
        }
        for (const Vertex* w : neighbours) {
            std::vector<bool> sides;
            for (const Geometry::Face* f : v->incidentFaces) {
                if (hasCorner(f, w))
                    sides.push_back(isUpper(static_cast<const Geometry::HullFace*>(f)));
            }
            if (sides.size() == 2 && sides[0] != sides[1]) ++mixedEdges;
        }
        std::size_t farPoints = 0;
        for (bool u : used) farPoints += u ? 0 : 1;
        if (farPoints != mixedEdges) {
            return ::testing::AssertionFailure() << "vertex " << v->id << " has " << farPoints
                                                 << " far points, expected " << mixedEdges;
        }
        if (corners.size() < 3) {
            return ::testing::AssertionFailure() << "envelope face of vertex " << v->id << " has "
                                                 << corners.size() << " corners";
        }

        // Clockwise seen from above: no counterclockwise turn, negative area.
        const std::size_t n = corners.size();
        double twiceArea = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const double* p = corners[i]->coords;
            const double* q = corners[(i + 1) % n]->coords;
            const double* r = corners[(i + 2) % n]->coords;
            twiceArea += p[0] * q[1] - q[0] * p[1];
            const double ux = q[0] - p[0];
            const double uy = q[1] - p[1];
            const double wx = r[0] - q[0];
            const double wy = r[1] - q[1];
            const double turn = ux * wy - uy * wx;
            const double lengthU = std::hypot(ux, uy);
            const double lengthW = std::hypot(wx, wy);
            const double size = lengthU * lengthW;
            // Lower faces on one circle (a lattice square, a rectangle) have one dual point, so
            // the face gets two corners there that rounding may set a few units in the last
            // place apart; a turn at such a pair has no direction.
            const double coincidence =
                coincidenceTolerance * (1.0 + std::fabs(q[0]) + std::fabs(q[1]) + std::fabs(p[0]) +
                                        std::fabs(p[1]) + std::fabs(r[0]) + std::fabs(r[1]));
            if (lengthU <= coincidence || lengthW <= coincidence) continue;
            if (turn > relativeTolerance * size) {
                ::testing::AssertionResult failure = ::testing::AssertionFailure();
                failure << "envelope face of vertex " << v->id << " turns counterclockwise at "
                        << "corner " << corners[(i + 1) % n]->id << "; its corners:";
                for (const Vertex* corner : corners) {
                    failure << " " << corner->id << " (" << corner->coords[0] << ", "
                            << corner->coords[1] << ", " << corner->coords[2] << ")";
                }
                return failure;
            }
        }
        if (!(twiceArea < 0.0)) {
            return ::testing::AssertionFailure()
                   << "envelope face of vertex " << v->id << " is not clockwise seen from above";
        }
    }
    return ::testing::AssertionSuccess();
}
