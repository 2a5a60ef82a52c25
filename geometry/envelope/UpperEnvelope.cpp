#include "geometry/envelope/UpperEnvelope.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "geometry/envelope/DualTable.h"
#include "geometry/envelope/EnvelopeRecords.h"
#include "geometry/hull/HullRing.h"
#include "geometry/kernel/Face.h"
#include "geometry/kernel/Numeric.h"

using Geometry::Face;
using Geometry::HullFace;

namespace Envelope {

namespace {

// A dual point whose tolerance exceeds this fraction of its size (one plus the magnitudes of its
// x and y) is not known: rounding would set its place. Only faces whose plane points are all but
// collinear come near this.
constexpr double reliableFraction = 1e-3;
// Rounding units allowed per chain of operations in the tolerance of a dual point: each
// difference, product and sum of the circumcentre's formula rounds once.
constexpr double toleranceUnits = 16.0;

// The x and y of a face's dual point: the circumcentre of its corners' plane points, which is
// where their tangent planes meet whatever the paraboloid. Computed from the triangle itself,
// relative to its first corner, so that its rounding depends on the triangle's shape only, not
// on how far the apex is (the intersection of the planes loses digits in proportion to their
// constant terms, which grow as the squared distance to the apex). `tolerance` bounds the
// distance of the computed centre from the exact one: its numerators' and denominator's
// roundings over the denominator, which grows without bound as the points approach a line.
struct PlaneCentre {
    double x;
    double y;
    double tolerance;
};

PlaneCentre circumcentreOf(const HullFace* f) {
    const Vertex* a = f->vertices[0];
    const Vertex* b = f->vertices[1];
    const Vertex* c = f->vertices[2];
    // The centre by the one formula the triangulation's circles use: a hull face and its plane
    // triangle start at the same corner, so the two give the same bits.
    double centre[2];
    circumcentre(a->coords, b->coords, c->coords, centre);
    const double ux = b->x() - a->x();
    const double uy = b->y() - a->y();
    const double wx = c->x() - a->x();
    const double wy = c->y() - a->y();
    const double u2 = ux * ux + uy * uy;
    const double w2 = wx * wx + wy * wy;
    const double d = 2.0 * (ux * wy - uy * wx);
    const double dx = centre[0] - a->x();
    const double dy = centre[1] - a->y();
    const double gamma = toleranceUnits * std::numeric_limits<double>::epsilon();
    const double dError = gamma * 2.0 * (std::fabs(ux * wy) + std::fabs(uy * wx));
    const double xError =
        (gamma * (u2 * std::fabs(wy) + w2 * std::fabs(uy)) + std::fabs(dx) * dError) / std::fabs(d);
    const double yError =
        (gamma * (w2 * std::fabs(ux) + u2 * std::fabs(wx)) + std::fabs(dy) * dError) / std::fabs(d);
    const double placeError = gamma * (std::fabs(centre[0]) + std::fabs(centre[1]));
    return {centre[0], centre[1], std::hypot(xError, yError) + placeError};
}

bool samePlace(const Point& a, double aTolerance, const Point& b, double bTolerance) {
    return ::samePlace(a.data(), aTolerance, b.data(), bTolerance);
}

// The parameter t at which the ray a + t d leaves the clip box grown by farPointMargin on
// every side (the box has no top); infinite when it never does.
double leavesGrownBox(const Point& a, const Point& d) {
    const double side = clipHalfWidth + farPointMargin;
    double t = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 2; ++k) {
        if (d[k] > 0.0) t = std::min(t, (side - a[k]) / d[k]);
        if (d[k] < 0.0) t = std::min(t, (-side - a[k]) / d[k]);
    }
    if (d[2] < 0.0) t = std::min(t, (clipFloor - farPointMargin - a[2]) / d[2]);
    return t;
}

Point along(const Point& a, const Point& d, double t) {
    return {a[0] + d[0] * t, a[1] + d[1] * t, a[2] + d[2] * t};
}

// The corner of `lower` other than v that `beyond` shares with it: the other end of their
// common edge at v. Null when the two share no edge at v (an open ring).
const Vertex* sharedCorner(const Vertex* v, const HullFace* lower, const HullFace* beyond) {
    for (int i = 0; i < lower->vertexCount; ++i) {
        const Vertex* w = lower->vertices[i];
        if (w == v) continue;
        for (int j = 0; j < beyond->vertexCount; ++j) {
            if (beyond->vertices[j] == w) return w;
        }
    }
    return nullptr;
}

}  // namespace

bool outsideClipBox(const Point& p) {
    return p[0] < -clipHalfWidth || p[0] > clipHalfWidth || p[1] < -clipHalfWidth ||
           p[1] > clipHalfWidth || p[2] < clipFloor;
}

Plane tangentPlane(const Vertex* v, const LiftSurface& s) {
    const double x = v->x();
    const double y = v->y();
    const double t0 = 2.0 * s.slope * (x - s.centerX);
    const double t1 = 2.0 * s.slope * (y - s.centerY);
    const double height = s.slope * ((x - s.centerX) * (x - s.centerX)) +
                          s.slope * ((y - s.centerY) * (y - s.centerY)) + s.offset;
    return {t0, t1, -1.0, height - x * t0 - y * t1};
}

bool isUpperFace(const HullFace* f) {
    // Its corners run counterclockwise seen from outside; seen from above they do so exactly
    // when the outside lies above.
    return f->planeTurn() > 0;
}

FaceDual dualOf(const HullFace* f, const LiftSurface& s) {
    FaceDual result;
    // One exact turn says both whether the face is upper (isUpperFace) and whether it stands
    // vertical: its plane points on one line.
    const int turn = f->planeTurn();
    result.upper = turn > 0;
    if (turn == 0) return result;
    // The one point of the three tangent planes: over the circumcentre, on the first corner's
    // plane.
    const Plane plane = tangentPlane(f->vertices[0], s);
    const PlaneCentre centre = circumcentreOf(f);
    const Point at = {centre.x, centre.y, plane[0] * centre.x + plane[1] * centre.y + plane[3]};
    const double tolerance = centre.tolerance;
    // Plane points all but on one line put the centre beyond what doubles hold, or leave its
    // place to rounding: such a face is passed over like a vertical one.
    const double size = 1.0 + std::fabs(at[0]) + std::fabs(at[1]);
    if (!std::isfinite(at[2]) || !std::isfinite(size) || !(tolerance <= reliableFraction * size))
        return result;
    result.exists = true;
    result.at = at;
    result.tolerance = tolerance;
    return result;
}

namespace {

// p with its height taken from v's tangent plane. A far point is reached along a ray whose
// direction is the difference of two dual points, which may lie close together: with the apex
// hundreds of units out and the slope steep (heights of a million), the rounding of that
// difference, carried a million times its length out to the clip box, left the point 0.1 off
// the plane its face lies in. In x and y the ray is exact enough, and the plane gives the height.
// Whether the step (dx, dy) leads from the line through v and w to p's side of it; false when
// the step runs along the line or p lies on it.
bool towardsSideOf(const Vertex* v, const Vertex* w, const Vertex* p, double dx, double dy) {
    const double ex = w->x() - v->x();
    const double ey = w->y() - v->y();
    const double stepSide = ex * dy - ey * dx;
    const double pSide = ex * (p->y() - v->y()) - ey * (p->x() - v->x());
    return stepSide * pSide > 0.0;
}

Point onTangentPlane(const Vertex* v, const LiftSurface& s, Point p) {
    const Plane plane = tangentPlane(v, s);
    p[2] = plane[0] * p[0] + plane[1] * p[1] + plane[3];
    return p;
}

}  // namespace

Point farPoint(const Vertex* v, const HullFace* lower, const FaceDual& lowerDual,
               const HullFace* beyond, const FaceDual& beyondDual, const LiftSurface& s) {
    const Point& a = lowerDual.at;
    // The edge v-w the two faces share, and the lower face's third corner p.
    const Vertex* w = sharedCorner(v, lower, beyond);
    const Vertex* p = nullptr;
    for (int i = 0; i < lower->vertexCount; ++i) {
        if (lower->vertices[i] != v && lower->vertices[i] != w) p = lower->vertices[i];
    }
    // Beyond a, away from the neighbour's dual point b: a + (a - b) * 100, componentwise, unless
    // that still lies in the clip box; then on along the same ray. Of a proper hull, a - b
    // points away from p's side of v-w (the circle of the upper face, through v and w, holds p,
    // so its centre lies further to p's side than a). Around lifts that lie on one plane up to
    // rounding (a steep slope, clicks nearly on one line) an upper face can hold p only within
    // the tolerance, and its b then lies on the other side: that direction is not taken.
    const bool awayFromP =
        !w || !p || !towardsSideOf(v, w, p, a[0] - beyondDual.at[0], a[1] - beyondDual.at[1]);
    if (beyondDual.exists && awayFromP &&
        !samePlace(a, lowerDual.tolerance, beyondDual.at, beyondDual.tolerance)) {
        const Point& b = beyondDual.at;
        const Point extended = {a[0] + (a[0] - b[0]) * farPointFactor,
                                a[1] + (a[1] - b[1]) * farPointFactor,
                                a[2] + (a[2] - b[2]) * farPointFactor};
        if (outsideClipBox(extended)) return extended;
        const Point d = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
        // extended lies in the grown box, so the ray leaves it beyond t = 100.
        const double t = leavesGrownBox(a, d);
        return std::isfinite(t) ? onTangentPlane(v, s, along(a, d, t)) : extended;
    }

    // No direction from a second dual point: the edge v-w runs along the boundary of the point
    // set, and its unbounded cell edge leaves a perpendicular to v-w, on the side away from the
    // third corner p of the lower face, along the line where the tangent planes of v and w meet
    // (their gradients differ by a multiple of w - v, so a perpendicular step in x, y rises alike
    // on both).
    if (!w || !p) return a;  // no common edge: the ring is open, and there is no cell edge here
    double dx = -(w->y() - v->y());
    double dy = w->x() - v->x();
    if (dx * (p->x() - v->x()) + dy * (p->y() - v->y()) > 0.0) {
        dx = -dx;
        dy = -dy;
    }
    const Plane plane = tangentPlane(v, s);
    const Point d = {dx, dy, plane[0] * dx + plane[1] * dy};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const double t = std::max(leavesGrownBox(a, d), farPointMargin / length);
    return along(a, d, t);
}

std::vector<const HullFace*> ringOf(const Vertex* v) {
    std::vector<const HullFace*> faces;
    faces.reserve(v->incidentFaces.size());
    ringInto(v, faces);
    return faces;
}

void ringCorners(const Vertex* v, const std::vector<const HullFace*>& ring,
                 const std::vector<FaceDual>& duals, const LiftSurface& s,
                 std::vector<Corner>& corners) {
    const std::size_t m = ring.size();
    corners.clear();
    // A lower face gives one corner, each end of a run of other faces one more: two for the ring of
    // a vertex on the boundary of the point set.
    corners.reserve(m + 2);
    for (std::size_t i = 0; i < m; ++i) {
        if (duals[i].lower()) {
            corners.push_back({duals[i].at, duals[i].tolerance});
            continue;
        }
        // Passed over, adding no corner of its own: where the ring meets a lower face, the cell
        // edge between v and the shared edge's other end runs on beyond that face's dual point.
        const std::size_t previous = (i + m - 1) % m;
        const std::size_t next = (i + 1) % m;
        if (duals[previous].lower()) {
            corners.push_back({farPoint(v, ring[previous], duals[previous], ring[i], duals[i], s)});
        }
        if (duals[next].lower()) {
            corners.push_back({farPoint(v, ring[next], duals[next], ring[i], duals[i], s)});
        }
    }
}

HullFace* makeEnvelopeFace(const Vertex* v, const std::vector<Corner>& corners,
                           const LiftSurface& s, EnvelopeRecords* records) {
    const int count = static_cast<int>(corners.size());
    HullFace* face = nullptr;
    // The corners take vertex ids in ring order, then the face its id.
    if (records) {
        face = records->makeFace(count);
    } else {
        face = new HullFace();
        face->vertices = new Vertex*[corners.size()];
        face->vertexCount = count;
        face->normal = new double[4];
        for (int i = 0; i < count; ++i) face->vertices[i] = new Vertex(new double[3], 3);
    }
    face->number();
    placeCorners(face, v, corners, s);
    return face;
}

void walkRing(const Vertex* v, const DualTable& duals, const LiftSurface& s, RingWalk& walk) {
    ringInto(v, walk.ring);
    walk.duals.clear();
    for (const HullFace* f : walk.ring) walk.duals.push_back(duals.of(f));
    ringCorners(v, walk.ring, walk.duals, s, walk.corners);
}

HullFace* envelopeFaceOf(const Vertex* v, const DualTable& duals, const LiftSurface& s,
                         EnvelopeRecords* records, RingWalk& walk) {
    walkRing(v, duals, s, walk);
    return makeEnvelopeFace(v, walk.corners, s, records);
}

void renumberEnvelopeFace(HullFace* face) {
    for (int i = 0; i < face->vertexCount; ++i) face->vertices[i]->id = nextVertexId++;
    face->number();
}

namespace {

// Plane order, then height: the order in which a face's corner cycle starts at its first corner.
bool comesFirstByPoint(const Point& a, const Point& b) {
    if (precedesInPlane(a.data(), b.data())) return true;
    if (precedesInPlane(b.data(), a.data())) return false;
    return a[2] < b[2];
}

// Where the face's corner cycle starts among `corners` taken backwards (the face's order): at
// the first corner in the plane, or, of several corners at exactly that point (two faces with
// one dual point), at the one that starts their run in the cycle.
int cycleStart(const std::vector<Corner>& corners, int n) {
    const auto at = [&corners, n](int k) -> const Point& {
        return corners[static_cast<std::size_t>(n - 1 - k)].at;
    };
    int first = 0;
    for (int k = 1; k < n; ++k) {
        if (comesFirstByPoint(at(k), at(first))) first = k;
    }
    for (int step = 0; step < n && at((first + n - 1) % n) == at(first); ++step) {
        first = (first + n - 1) % n;
    }
    return first;
}

}  // namespace

void placeCorners(HullFace* face, const Vertex* v, const std::vector<Corner>& corners,
                  const LiftSurface& s) {
    const int count = face->vertexCount;
    // The ring runs clockwise around v seen from outside the hull, below its lower faces: seen
    // from above the corners then turn counterclockwise, and backwards they run clockwise, as an
    // envelope face does. No orientation is tested. The face's records take the corners in that
    // order from the start of the cycle, each written once where it belongs.
    const int first = cycleStart(corners, count);
    for (int i = 0; i < count; ++i) {
        const int k = (first + i) % count;
        const Corner& corner = corners[static_cast<std::size_t>(count - 1 - k)];
        Vertex* record = face->vertices[i];
        for (int axis = 0; axis < 3; ++axis) record->coords[axis] = corner.at[axis];
        record->placeTolerance = corner.tolerance;
    }
    const Plane plane = tangentPlane(v, s);
    std::copy(plane.begin(), plane.end(), face->normal);
}

}  // namespace Envelope

namespace {

void buildFrom(const ConvexHull& hull, const LiftSurface& s, std::list<HullFace*>& envelope,
               EnvelopeRecords* records, DualTable& duals) {
    using namespace Envelope;

    // 1. The caller has emptied the list. 2. No faces, no envelope.
    duals.clear();
    if (!hull.valid) return;

    // While the hull is flat (every lift in one vertical plane: clicks on one line) its faces
    // only stand in for a hull, and they have no dual points: no envelope.
    if (hull.flat) return;

    // 3.-5. For each hull face: whether it is upper, and its dual point, where the tangent planes
    // of its corners meet (over the circumcentre of their plane points). A face whose plane
    // points are collinear has none; it stands vertical on the boundary of the point set, and
    // the ring walk passes over it as over an upper face.
    duals.fill(hull, s);

    // 6. One face per hull vertex, in ascending id, from the walk around its ring.
    RingWalk walk;
    for (const auto& [id, v] : hull.vertexMap) {
        envelope.push_back(envelopeFaceOf(v, duals, s, records, walk));
    }
}

}  // namespace

void buildUpperEnvelope(const ConvexHull& hull, const LiftSurface& surface,
                        std::list<HullFace*>& envelope) {
    DualTable duals;
    buildFrom(hull, surface, envelope, nullptr, duals);
}

void buildUpperEnvelope(const ConvexHull& hull, const LiftSurface& surface,
                        std::list<HullFace*>& envelope, EnvelopeRecords& records,
                        DualTable& duals) {
    buildFrom(hull, surface, envelope, &records, duals);
}

void releaseEnvelope(std::list<HullFace*>& envelope) {
    for (HullFace* face : envelope) {
        for (int i = 0; i < face->vertexCount; ++i) delete face->vertices[i];
        delete face;
    }
    envelope.clear();
}
