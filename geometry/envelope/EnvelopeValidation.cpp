#include "geometry/envelope/EnvelopeValidation.h"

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
#include "geometry/kernel/ViolationReport.h"

using Envelope::clipFloor;
using Envelope::clipHalfWidth;
using Envelope::farPointFactor;
using Geometry::Face;
using Geometry::HullFace;

namespace {

// Slack of the geometric comparisons, relative to the size of the numbers compared.
constexpr double relativeTolerance = 1e-7;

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

using Report = ViolationReport;

// Circumcentre of the plane points a, b, c; not finite when they are collinear. In long double
// and relative to a, so that a thin triangle far from the origin keeps its digits: the reference
// the builder's centres are held to.
std::array<double, 2> circumcentre(const double* a, const double* b, const double* c) {
    const long double ux = static_cast<long double>(b[0]) - a[0];
    const long double uy = static_cast<long double>(b[1]) - a[1];
    const long double wx = static_cast<long double>(c[0]) - a[0];
    const long double wy = static_cast<long double>(c[1]) - a[1];
    const long double u2 = ux * ux + uy * uy;
    const long double w2 = wx * wx + wy * wy;
    const long double d = 2.0L * (ux * wy - uy * wx);
    return {static_cast<double>(a[0] + (u2 * wy - w2 * uy) / d),
            static_cast<double>(a[1] + (w2 * ux - u2 * wx) / d)};
}

// Upper when the corners, counterclockwise seen from outside, turn counterclockwise seen from
// above: by the exact turn of the plane points, not by the computed normal, which for a face
// all but vertical points up or down by rounding.
bool isUpper(const HullFace* f) {
    return exactOrientationSign(f->vertices[0]->coords, f->vertices[1]->coords,
                                f->vertices[2]->coords) > 0;
}

enum class Collinearity { No, Maybe, Yes };

Collinearity collinearity(const Face* f) {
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

bool outsideClipBox(const double* p) { return Envelope::outsideClipBox({p[0], p[1], p[2]}); }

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

// How far p lies off the plane, against what rounding allows there: p is on it when the first
// is at most the second (and not when either is not a number).
struct PlaneResidual {
    double residual;
    double allowed;
};

PlaneResidual residualOf(const std::array<double, 4>& plane, const double* p) {
    const double residual = plane[0] * p[0] + plane[1] * p[1] - p[2] + plane[3];
    const double size = std::fabs(plane[0] * p[0]) + std::fabs(plane[1] * p[1]) + std::fabs(p[2]) +
                        std::fabs(plane[3]);
    return {std::fabs(residual), relativeTolerance * (1.0 + size)};
}

bool onPlane(const std::array<double, 4>& plane, const double* p) {
    const PlaneResidual r = residualOf(plane, p);
    return r.residual <= r.allowed;
}

// One edge v-w between a lower face and a face passed over (upper or vertical).
struct CellEdge {
    const Vertex* w;
    const Face* lower;
    const Face* beyond;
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
        const std::array<double, 2> centre =
            circumcentre(e.beyond->vertices[0]->coords, e.beyond->vertices[1]->coords,
                         e.beyond->vertices[2]->coords);
        b[0] = centre[0];
        b[1] = centre[1];
        const auto plane = tangentPlane(v->coords[0], v->coords[1], surface);
        b[2] = plane[0] * b[0] + plane[1] * b[1] + plane[3];
        const double size = 1.0 + std::fabs(a[0]) + std::fabs(a[1]) + std::fabs(a[2]);
        const double gap = std::hypot(a[0] - b[0], a[1] - b[1]);
        // Whether A and B are one place is the builder's rule, with the tolerances it gives
        // both dual points: near that line either choice is sound.
        const Envelope::FaceDual beyondDual =
            Envelope::dualOf(static_cast<const HullFace*>(e.beyond), surface);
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

// Rules 1 (the plane) and 2 for v's face.
void checkTangentPlane(const Vertex* v, const HullFace* face, const std::array<double, 4>& plane,
                       std::vector<std::string>& found) {
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(face->normal[i] - plane[i]) >
            relativeTolerance * (1.0 + std::fabs(plane[i]))) {
            Report(found) << "envelope face " << face->id
                          << " does not carry the tangent plane of vertex " << v->id;
            break;
        }
    }
    for (int c = 0; c < face->vertexCount; ++c) {
        const Vertex* corner = face->vertices[c];
        const PlaneResidual r = residualOf(plane, corner->coords);
        if (r.residual > r.allowed) {
            Report(found) << "corner " << corner->id << " of vertex " << v->id
                          << " is off its tangent plane";
        }
    }
}

// Rule 3: matches a corner to each lower face at v, nearest first, into cornerOfLower (the
// corner's index), marking it used; collects the faces passed over as vertical. False when a
// lower face has no corner.
bool matchDualCorners(const Vertex* v, const std::vector<const Vertex*>& corners,
                      std::vector<bool>& used, std::map<const Face*, std::size_t>& cornerOfLower,
                      std::set<const Face*>& vertical, std::vector<std::string>& found) {
    for (const Face* incident : v->incidentFaces) {
        const auto* f = static_cast<const HullFace*>(incident);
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
        const std::array<double, 2> centre =
            circumcentre(f->vertices[0]->coords, f->vertices[1]->coords, f->vertices[2]->coords);
        const double slack =
            relativeTolerance * (1.0 + std::fabs(centre[0]) + std::fabs(centre[1]));
        bool matched = false;
        // A corner stands within its own tolerance of the dual point it was computed for; of
        // several (nearly cocircular points give dual points a hair apart) the nearest.
        double nearest = std::numeric_limits<double>::infinity();
        for (std::size_t c = 0; c < corners.size(); ++c) {
            const double allowed = slack + corners[c]->placeTolerance;
            const double apart = std::max(std::fabs(corners[c]->coords[0] - centre[0]),
                                          std::fabs(corners[c]->coords[1] - centre[1]));
            if (!used[c] && apart <= allowed && apart < nearest) {
                nearest = apart;
                cornerOfLower[f] = c;
                matched = true;
            }
        }
        if (matched) {
            used[cornerOfLower[f]] = true;
            continue;
        }
        if (line == Collinearity::Maybe) {
            vertical.insert(f);
            continue;
        }
        Report(found) << "vertex " << v->id << " has no envelope corner over the circumcentre ("
                      << centre[0] << ", " << centre[1] << ") of lower face " << f->id;
        return false;
    }
    return true;
}

// The edges v-w between a lower face (one with a corner) and one passed over.
std::vector<CellEdge> cellEdgesOf(const Vertex* v,
                                  const std::map<const Face*, std::size_t>& cornerOfLower,
                                  const std::set<const Face*>& vertical) {
    std::set<const Vertex*> neighbours;
    for (const Face* f : v->incidentFaces) {
        for (int c = 0; c < f->vertexCount; ++c) {
            if (f->vertices[c] != v) neighbours.insert(f->vertices[c]);
        }
    }
    std::vector<CellEdge> cellEdges;
    for (const Vertex* w : neighbours) {
        std::vector<const Face*> sides;
        for (const Face* f : v->incidentFaces) {
            if (hasCorner(f, w)) sides.push_back(f);
        }
        if (sides.size() != 2) continue;
        const bool firstLower = cornerOfLower.count(sides[0]) > 0;
        const bool secondLower = cornerOfLower.count(sides[1]) > 0;
        if (firstLower == secondLower) continue;
        const Face* lower = firstLower ? sides[0] : sides[1];
        const Face* beyond = firstLower ? sides[1] : sides[0];
        cellEdges.push_back({w, lower, beyond, vertical.count(beyond) > 0});
    }
    return cellEdges;
}

// Rule 5.
void checkClockwise(const Vertex* v, const std::vector<const Vertex*>& corners,
                    std::vector<std::string>& found) {
    const std::size_t n = corners.size();
    double twiceArea = 0.0;
    bool turnedBack = false;
    for (std::size_t i = 0; i < n; ++i) {
        const Vertex* cornerP = corners[i];
        const Vertex* cornerQ = corners[(i + 1) % n];
        const Vertex* cornerR = corners[(i + 2) % n];
        const double* p = cornerP->coords;
        const double* q = cornerQ->coords;
        const double* r = cornerR->coords;
        twiceArea += p[0] * q[1] - q[0] * p[1];
        const double ux = q[0] - p[0];
        const double uy = q[1] - p[1];
        const double wx = r[0] - q[0];
        const double wy = r[1] - q[1];
        const double turn = ux * wy - uy * wx;
        const double size = std::hypot(ux, uy) * std::hypot(wx, wy);
        // Lower faces on one circle (a lattice square, a rectangle) have one dual point, so the
        // face gets two corners there that rounding sets apart within their tolerances; a turn
        // at such a pair has no direction.
        if (samePlace(p, cornerP->placeTolerance, q, cornerQ->placeTolerance) ||
            samePlace(q, cornerQ->placeTolerance, r, cornerR->placeTolerance)) {
            continue;
        }
        if (turn > relativeTolerance * size && !turnedBack) {
            turnedBack = true;
            Report line(found);
            line << "envelope face of vertex " << v->id << " turns counterclockwise at corner "
                 << cornerQ->id << "; its corners:";
            for (const Vertex* corner : corners) {
                line << " " << corner->id << " (" << corner->coords[0] << ", " << corner->coords[1]
                     << ", " << corner->coords[2] << ")";
            }
        }
    }
    if (!(twiceArea < 0.0)) {
        Report(found) << "envelope face of vertex " << v->id << " is not clockwise seen from above";
    }
}

// Rules 1 to 5 for the face of hull vertex v.
void checkFace(const Vertex* v, const HullFace* face, const LiftSurface& surface,
               std::vector<std::string>& found) {
    checkTangentPlane(v, face, tangentPlane(v->coords[0], v->coords[1], surface), found);

    // One corner over the circumcentre of each lower face, a vertical face passed over.
    const std::vector<const Vertex*> corners(face->vertices, face->vertices + face->vertexCount);
    std::vector<bool> used(corners.size(), false);
    std::map<const Face*, std::size_t> cornerOfLower;
    std::set<const Face*> vertical;
    if (!matchDualCorners(v, corners, used, cornerOfLower, vertical, found)) return;

    // A far point for each edge at v between a lower face and one passed over.
    const std::vector<CellEdge> cellEdges = cellEdgesOf(v, cornerOfLower, vertical);
    const auto farPoints = static_cast<std::size_t>(std::count(used.begin(), used.end(), false));
    if (farPoints != cellEdges.size()) {
        Report(found) << "vertex " << v->id << " has " << farPoints << " far points, expected "
                      << cellEdges.size();
        return;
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
            Report(found) << "vertex " << v->id << ": the cell edge towards vertex " << e.w->id
                          << (e.beyondIsVertical ? " beside a vertical face" : "") << " " << fault;
        }
    }
    if (corners.size() < 3) {
        Report(found) << "envelope face of vertex " << v->id << " has " << corners.size()
                      << " corners";
        return;
    }
    checkClockwise(v, corners, found);
}

}  // namespace

std::vector<std::string> envelopeViolations(const ConvexHull& hull,
                                            const std::list<HullFace*>& envelope,
                                            const LiftSurface& surface) {
    std::vector<std::string> found;
    if (envelope.empty()) {
        Report(found) << "envelope is empty";
        return found;
    }
    if (envelope.size() != hull.vertexMap.size()) {
        Report(found) << envelope.size() << " envelope faces for " << hull.vertexMap.size()
                      << " hull vertices";
        return found;
    }
    auto face = envelope.begin();
    for (const auto& [id, v] : hull.vertexMap) checkFace(v, *face++, surface, found);
    return found;
}
