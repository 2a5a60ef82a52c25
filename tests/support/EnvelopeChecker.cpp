#include "tests/support/EnvelopeChecker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "geometry/envelope/UpperEnvelope.h"
#include "geometry/kernel/Numeric.h"
#include "geometry/kernel/Vertex.h"

namespace {

// Slack of the geometric comparisons, relative to the size of the numbers compared.
constexpr double relativeTolerance = 1e-7;

// The box the output window clips the envelope to.
constexpr double clipHalfWidth = 1.0;
constexpr double clipFloor = -2.0;

// A far point beside an upper face lies this many times the distance between the two dual
// points beyond the lower face's one.
constexpr double farPointFactor = 100.0;

// Plane points exactly on one line make a vertical face, without a dual point. A face whose
// twice area is below this size relative to its products is a thin real triangle that may have
// one or not (its centre beyond what doubles hold); the envelope then tells which.
constexpr long double solidRelative = 1e-9L;

// Dual points of a lower and an upper face this close, relative to their size, are one point
// (cocircular plane points): their difference gives the far point no direction.
constexpr double sameDualRelative = 1e-9;

// Slack on a direction: the angle a far point's ray may be off the perpendicular of its edge.
// Where it comes from two dual points, their rounding, relative to the coordinates, over the
// distance between them, comes on top.
constexpr double directionTolerance = 1e-6;
constexpr double dualRounding = 1e-13;

// Upper when the corners, counterclockwise seen from outside, turn counterclockwise seen from
// above: by the exact turn of the plane points, not by the computed normal, which for a face
// all but vertical points up or down by rounding.
bool isUpper(const Geometry::HullFace* f) {
    return exactOrientationSign(f->vertices[0]->coords, f->vertices[1]->coords,
                                f->vertices[2]->coords) > 0;
}

enum class Collinearity { No, Maybe, Yes };

Collinearity collinearity(const Geometry::Face* f) {
    const double* a = f->vertices[0]->coords;
    const double* b = f->vertices[1]->coords;
    const double* c = f->vertices[2]->coords;
    const long double ux = static_cast<long double>(b[0]) - a[0];
    const long double uy = static_cast<long double>(b[1]) - a[1];
    const long double wx = static_cast<long double>(c[0]) - a[0];
    const long double wy = static_cast<long double>(c[1]) - a[1];
    const long double area2 = std::fabs(ux * wy - uy * wx);
    const long double size = std::fabs(ux * wy) + std::fabs(uy * wx);
    if (exactOrientationSign(a, b, c) == 0) return Collinearity::Yes;
    if (area2 <= solidRelative * size) return Collinearity::Maybe;
    return Collinearity::No;
}

bool outsideClipBox(const double* p) {
    return p[0] < -clipHalfWidth || p[0] > clipHalfWidth || p[1] < -clipHalfWidth ||
           p[1] > clipHalfWidth || p[2] < clipFloor;
}

// The tangent plane (t0, t1, -1, t3) over the plane point (x, y).
std::array<double, 4> tangentPlane(double x, double y, const LiftSurface& surface) {
    const double a = surface.slope;
    const double t0 = 2.0 * a * (x - surface.centerX);
    const double t1 = 2.0 * a * (y - surface.centerY);
    const double h = a * ((x - surface.centerX) * (x - surface.centerX) +
                          (y - surface.centerY) * (y - surface.centerY)) +
                     surface.offset;
    return {t0, t1, -1.0, h - x * t0 - y * t1};
}

bool onPlane(const std::array<double, 4>& plane, const double* p) {
    const double residual = plane[0] * p[0] + plane[1] * p[1] - p[2] + plane[3];
    const double size = std::fabs(plane[0] * p[0]) + std::fabs(plane[1] * p[1]) + std::fabs(p[2]) +
                        std::fabs(plane[3]);
    return std::fabs(residual) <= relativeTolerance * (1.0 + size);
}

// One edge v-w between a lower face and a face passed over (upper or vertical).
struct CellEdge {
    const Vertex* w;
    const Geometry::Face* lower;
    const Geometry::Face* beyond;
    bool beyondIsVertical;
};

// Why far point f does not belong to the cell edge e of v, whose lower face's corner is at a;
// empty when it does.
std::string farPointFault(const Vertex* v, const CellEdge& e, const Vertex* corner, const double* f,
                          const LiftSurface& surface) {
    const double* a = corner->coords;
    if (!outsideClipBox(f)) return "lies inside the clip box";
    if (!onPlane(tangentPlane(e.w->coords[0], e.w->coords[1], surface), f)) {
        return "is off the tangent plane of the edge's other end";
    }
    const Vertex* p = nullptr;
    for (int c = 0; c < e.lower->vertexCount; ++c) {
        if (e.lower->vertices[c] != v && e.lower->vertices[c] != e.w) p = e.lower->vertices[c];
    }
    const double ex = e.w->coords[0] - v->coords[0];
    const double ey = e.w->coords[1] - v->coords[1];
    const double dx = f[0] - a[0];
    const double dy = f[1] - a[1];
    const double edgeLength = std::hypot(ex, ey);
    const double reach = std::hypot(dx, dy);
    if (!(reach > 0.0)) return "stands at the dual point";
    double tolerance = directionTolerance;
    double b[3] = {0.0, 0.0, 0.0};
    double beyondTolerance = 0.0;
    bool apart = false;
    if (!e.beyondIsVertical) {
        const double* q0 = e.beyond->vertices[0]->coords;
        const double* q1 = e.beyond->vertices[1]->coords;
        const double* q2 = e.beyond->vertices[2]->coords;
        EnvelopeChecker::circumcentre(q0[0], q0[1], q1[0], q1[1], q2[0], q2[1], b[0], b[1]);
        const auto plane = tangentPlane(v->coords[0], v->coords[1], surface);
        b[2] = plane[0] * b[0] + plane[1] * b[1] + plane[3];
        const double size = 1.0 + std::fabs(a[0]) + std::fabs(a[1]) + std::fabs(a[2]);
        const double gap = std::hypot(a[0] - b[0], a[1] - b[1]);
        // Whether A and B are one place is the builder's rule, with the tolerances it gives
        // both dual points: near that line either choice is sound.
        const Envelope::FaceDual beyondDual =
            Envelope::dualOf(static_cast<const Geometry::HullFace*>(e.beyond), surface);
        beyondTolerance = beyondDual.tolerance;
        // A - B pointing to p's side of v-w (an upper face that holds p only within the
        // tolerance) is not followed either: the cell edge then leaves perpendicular.
        const double sideOfStep = ex * (a[1] - b[1]) - ey * (a[0] - b[0]);
        const double sideOfP =
            p ? ex * (p->coords[1] - v->coords[1]) - ey * (p->coords[0] - v->coords[0]) : 0.0;
        apart = gap > sameDualRelative * size && !(sideOfStep * sideOfP > 0.0) &&
                !(beyondDual.exists &&
                  samePlace(a, corner->placeTolerance, beyondDual.at.data(), beyondDual.tolerance));
        if (apart) tolerance += dualRounding * size / gap;
    }
    if (std::fabs(dx * ex + dy * ey) > tolerance * reach * edgeLength) {
        return "does not leave perpendicular to the edge";
    }
    if (p && dx * (p->coords[0] - v->coords[0]) + dy * (p->coords[1] - v->coords[1]) >
                 tolerance * reach *
                     std::hypot(p->coords[0] - v->coords[0], p->coords[1] - v->coords[1])) {
        return "points towards the lower face's third corner";
    }
    if (apart) {
        const double extended[3] = {a[0] + (a[0] - b[0]) * farPointFactor,
                                    a[1] + (a[1] - b[1]) * farPointFactor,
                                    a[2] + (a[2] - b[2]) * farPointFactor};
        // B is computed here from another formula than the builder's; its difference is
        // magnified 100 times.
        const double size = 1.0 + std::fabs(extended[0]) + std::fabs(extended[1]) +
                            std::fabs(extended[2]) +
                            farPointFactor * (std::fabs(b[0]) + std::fabs(b[1]) + std::fabs(b[2]));
        // The builder's A and B are known to their tolerances (in x and y), and the difference
        // counts 100 times over.
        const auto vPlane = tangentPlane(v->coords[0], v->coords[1], surface);
        const double known =
            (farPointFactor + 1.0) * corner->placeTolerance + farPointFactor * beyondTolerance;
        // Clearly outside: by more than the slack of the comparison.
        const double clear = relativeTolerance * size;
        const bool outside = extended[0] < -clipHalfWidth - clear ||
                             extended[0] > clipHalfWidth + clear ||
                             extended[1] < -clipHalfWidth - clear ||
                             extended[1] > clipHalfWidth + clear || extended[2] < clipFloor - clear;
        if (outside) {
            for (int k = 0; k < 3; ++k) {
                // Heights follow x and y on the tangent plane of v.
                const double slope =
                    k < 2 ? 1.0 : 1.0 + std::fabs(vPlane[0]) + std::fabs(vPlane[1]);
                if (std::fabs(f[k] - extended[k]) > relativeTolerance * size + known * slope) {
                    return "is not A + 100(A - B) though that lies outside the clip box";
                }
            }
        }
    }
    return "";
}

}  // namespace

void EnvelopeChecker::circumcentre(double ax, double ay, double bx, double by, double cx, double cy,
                                   double& centreX, double& centreY) {
    // In long double and relative to a, so that a thin triangle far from the origin keeps its
    // digits: the reference the builder's centres are held to.
    const long double ux = static_cast<long double>(bx) - ax;
    const long double uy = static_cast<long double>(by) - ay;
    const long double wx = static_cast<long double>(cx) - ax;
    const long double wy = static_cast<long double>(cy) - ay;
    const long double u2 = ux * ux + uy * uy;
    const long double w2 = wx * wx + wy * wy;
    const long double d = 2.0L * (ux * wy - uy * wx);
    centreX = static_cast<double>(ax + (u2 * wy - w2 * uy) / d);
    centreY = static_cast<double>(ay + (w2 * ux - u2 * wx) / d);
}

::testing::AssertionResult EnvelopeChecker::check(const ConvexHull& hull,
                                                  const std::list<Geometry::HullFace*>& envelope,
                                                  const LiftSurface& surface) {
    if (envelope.empty()) return ::testing::AssertionFailure() << "envelope is empty";
    if (envelope.size() != hull.vertexMap.size()) {
        return ::testing::AssertionFailure() << envelope.size() << " envelope faces for "
                                             << hull.vertexMap.size() << " hull vertices";
    }
    auto faceIt = envelope.begin();
    for (const auto& entry : hull.vertexMap) {
        const Vertex* v = entry.second;
        const Geometry::HullFace* face = *faceIt++;
        const std::array<double, 4> plane = tangentPlane(v->coords[0], v->coords[1], surface);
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
            const double residual = plane[0] * p[0] + plane[1] * p[1] - p[2] + plane[3];
            const double size = std::fabs(plane[0] * p[0]) + std::fabs(plane[1] * p[1]) +
                                std::fabs(p[2]) + std::fabs(plane[3]);
            if (std::fabs(residual) > relativeTolerance * (1.0 + size)) {
                return ::testing::AssertionFailure() << "corner " << corner->id << " of vertex "
                                                     << v->id << " is off its tangent plane";
            }
        }

        // One corner over the circumcentre of each lower face, a vertical face passed over.
        std::vector<bool> used(corners.size(), false);
        std::map<const Geometry::Face*, std::size_t> cornerOfLower;
        std::set<const Geometry::Face*> vertical;
        for (const Geometry::Face* incident : v->incidentFaces) {
            const auto* f = static_cast<const Geometry::HullFace*>(incident);
            const Collinearity line = collinearity(f);
            if (line == Collinearity::Yes) {
                vertical.insert(f);
                continue;
            }
            if (isUpper(f)) {
                // A thin upper face may have come out without a dual point: its far points are
                // then held only to their ray.
                if (line == Collinearity::Maybe) vertical.insert(f);
                continue;
            }
            double centreX = 0.0;
            double centreY = 0.0;
            const double* p0 = f->vertices[0]->coords;
            const double* p1 = f->vertices[1]->coords;
            const double* p2 = f->vertices[2]->coords;
            circumcentre(p0[0], p0[1], p1[0], p1[1], p2[0], p2[1], centreX, centreY);
            const double slack =
                relativeTolerance * (1.0 + std::fabs(centreX) + std::fabs(centreY));
            bool matched = false;
            // A corner stands within its own tolerance of the dual point it was computed for;
            // of several (nearly cocircular points give dual points a hair apart) the nearest.
            double nearest = std::numeric_limits<double>::infinity();
            for (std::size_t c = 0; c < corners.size(); ++c) {
                const double allowed = slack + corners[c]->placeTolerance;
                const double apart = std::max(std::fabs(corners[c]->coords[0] - centreX),
                                              std::fabs(corners[c]->coords[1] - centreY));
                if (!used[c] && apart <= allowed && apart < nearest) {
                    nearest = apart;
                    cornerOfLower[f] = c;
                    matched = true;
                }
            }
            if (matched) used[cornerOfLower[f]] = true;
            if (matched) continue;
            if (line == Collinearity::Maybe) {
                vertical.insert(f);
                continue;
            }
            return ::testing::AssertionFailure()
                   << "vertex " << v->id << " has no envelope corner over the circumcentre ("
                   << centreX << ", " << centreY << ") of lower face " << f->id;
        }

        // A far point for each edge at v between a lower face and one passed over.
        std::set<const Vertex*> neighbours;
        for (const Geometry::Face* f : v->incidentFaces) {
            for (int c = 0; c < f->vertexCount; ++c) {
                if (f->vertices[c] != v) neighbours.insert(f->vertices[c]);
            }
        }
        std::vector<CellEdge> cellEdges;
        for (const Vertex* w : neighbours) {
            std::vector<const Geometry::Face*> sides;
            for (const Geometry::Face* f : v->incidentFaces) {
                if (hasCorner(f, w)) sides.push_back(f);
            }
            if (sides.size() != 2) continue;
            const bool firstLower = cornerOfLower.count(sides[0]) > 0;
            const bool secondLower = cornerOfLower.count(sides[1]) > 0;
            if (firstLower == secondLower) continue;
            const Geometry::Face* lower = firstLower ? sides[0] : sides[1];
            const Geometry::Face* beyond = firstLower ? sides[1] : sides[0];
            cellEdges.push_back({w, lower, beyond, vertical.count(beyond) > 0});
        }
        std::size_t farPoints = 0;
        for (bool u : used) farPoints += u ? 0 : 1;
        if (farPoints != cellEdges.size()) {
            return ::testing::AssertionFailure() << "vertex " << v->id << " has " << farPoints
                                                 << " far points, expected " << cellEdges.size();
        }
        for (const CellEdge& e : cellEdges) {
            std::string fault = "has no far point";
            for (std::size_t c = 0; c < corners.size() && !fault.empty(); ++c) {
                if (used[c]) continue;
                fault = farPointFault(v, e, corners[cornerOfLower.at(e.lower)], corners[c]->coords,
                                      surface);
                if (fault.empty()) used[c] = true;
            }
            if (!fault.empty()) {
                return ::testing::AssertionFailure()
                       << "vertex " << v->id << ": the cell edge towards vertex " << e.w->id
                       << (e.beyondIsVertical ? " beside a vertical face" : "") << " " << fault;
            }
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
            // the face gets two corners there that rounding sets apart within their
            // tolerances; a turn at such a pair has no direction.
            const Vertex* cornerP = corners[i];
            const Vertex* cornerQ = corners[(i + 1) % n];
            const Vertex* cornerR = corners[(i + 2) % n];
            if (samePlace(cornerP->coords, cornerP->placeTolerance, cornerQ->coords,
                          cornerQ->placeTolerance) ||
                samePlace(cornerQ->coords, cornerQ->placeTolerance, cornerR->coords,
                          cornerR->placeTolerance)) {
                continue;
            }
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
