#include "geometry/UpperEnvelope.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "geometry/Face.h"
#include "geometry/Numeric.h"
#include "geometry/ShortArray.h"
#include "geometry/SpareRecords.h"
#include "geometry/Vertex.h"

using Geometry::Face;
using Geometry::HullFace;

namespace {

// Far above every hull: a hull face whose outer side faces this point is an upper face, and
// envelope corners are ordered clockwise as seen from here.
constexpr double farAbove[3] = {0.0, 0.0, 1e9};
// A far point lies beyond the dual point of a lower face by this many times the distance
// between that dual point and the one of the neighbouring upper face.
constexpr double farPointFactor = 100.0;

using Plane = std::array<double, 4>;
using Point = std::array<double, 3>;

// The tangent plane of the paraboloid over the vertex's plane point (x, y):
// t0 X + t1 Y - Z + T3 = 0 with (t0, t1) the gradient there. The height comes from x and y,
// not from the vertex's third coordinate.
Plane tangentPlane(const Vertex* v, double slope, double centerX, double centerY, double offset) {
    const double x = v->x();
    const double y = v->y();
    const double t0 = 2.0 * slope * (x - centerX);
    const double t1 = 2.0 * slope * (y - centerY);
    const double height =
        slope * ((x - centerX) * (x - centerX)) + slope * ((y - centerY) * (y - centerY)) + offset;
    return {t0, t1, -1.0, height - x * t0 - y * t1};
}

bool isUpper(const HullFace* f) {
    const Vertex* k0 = f->vertices[0];
    const double toFarAbove = (farAbove[0] - k0->x()) * f->normal[0] +
                              (farAbove[1] - k0->y()) * f->normal[1] +
                              (farAbove[2] - k0->z()) * f->normal[2];
    return toFarAbove > 0.0;
}

Vertex* newCorner(const Point& at) { return new Vertex(new double[3]{at[0], at[1], at[2]}, 3); }

// Faces and corners for a build: remade from spares while there are any, new otherwise. A
// remade corner or face is the record a new one would be, with the next id.
struct Records {
    std::vector<HullFace*>* spareFaces = nullptr;  // null: always new
    std::vector<Vertex*>* spareCorners = nullptr;

    Vertex* corner(const Point& at) const {
        if (!spareCorners || spareCorners->empty()) return newCorner(at);
        Vertex* v = spareCorners->back();
        spareCorners->pop_back();
        markInUse(v, sizeof(Vertex));
        v->id = nextVertexId++;
        for (int axis = 0; axis < 3; ++axis) v->coords[axis] = at[axis];
        return v;
    }

    // A face with `count` corner slots and a new normal array of four, numbered by
    // initialize.
    HullFace* face(int count) const {
        HullFace* f = nullptr;
        if (spareFaces && !spareFaces->empty()) {
            f = spareFaces->back();
            spareFaces->pop_back();
            markInUse(f, sizeof(HullFace));
            if (f->vertexCount < count) {
                delete[] f->vertices;
                f->vertices = nullptr;
            }
        } else {
            f = new HullFace();
        }
        if (!f->vertices) f->vertices = new Vertex*[static_cast<std::size_t>(count)];
        f->vertexCount = count;
        f->normal = new double[4];
        return f;
    }
};

// a + (a - b) * farPointFactor, componentwise: beyond a, away from b.
Point beyond(const Point& a, const Point& b) {
    return {a[0] + (a[0] - b[0]) * farPointFactor, a[1] + (a[1] - b[1]) * farPointFactor,
            a[2] + (a[2] - b[2]) * farPointFactor};
}

// Tangent planes over collinear plane points (a vertical hull face: clicks in one pixel row,
// column or diagonal with equal jitter) share a line direction and meet in no single point, so
// the fourth component of their generalized cross product is 0 in exact arithmetic. Computed,
// it is minus the sum of the products t0_i t1_j with their signs, and its rounding can leave a
// few units in the last place of those products; dividing by that remainder would put the
// corner some 1e16 units away in a direction set by rounding. A remainder this small counts
// as 0: such a face has no dual point, exactly as when the value comes out 0.
constexpr double dualRoundingUnits = 16.0;

bool hasDualPoint(double weight, const Plane& a, const Plane& b, const Plane& c) {
    const double products = std::fabs(a[0]) * (std::fabs(b[1]) + std::fabs(c[1])) +
                            std::fabs(b[0]) * (std::fabs(a[1]) + std::fabs(c[1])) +
                            std::fabs(c[0]) * (std::fabs(a[1]) + std::fabs(b[1]));
    return std::fabs(weight) >
           dualRoundingUnits * std::numeric_limits<double>::epsilon() * products;
}

using FaceDual = UpperEnvelope::FaceDual;

struct Surface {
    double slope;
    double centerX;
    double centerY;
    double offset;
};

// The same planes and the same arithmetic as the whole rebuild below, so the values agree bit
// for bit.
FaceDual dualOf(const HullFace* f, const Surface& s) {
    FaceDual result;
    result.upper = isUpper(f);
    const Plane t0 = tangentPlane(f->vertices[0], s.slope, s.centerX, s.centerY, s.offset);
    const Plane t1 = tangentPlane(f->vertices[1], s.slope, s.centerX, s.centerY, s.offset);
    const Plane t2 = tangentPlane(f->vertices[2], s.slope, s.centerX, s.centerY, s.offset);
    double common[4];
    generalizedCross(t0.data(), t1.data(), t2.data(), common);
    if (!hasDualPoint(common[3], t0, t1, t2)) return result;
    result.exists = true;
    result.at = {common[0] / common[3], common[1] / common[3], common[2] / common[3]};
    return result;
}

// The duals of a hull's faces by ascending face id, as a rebuild fills them in.
struct DualTable {
    const std::vector<std::uint32_t>& ids;
    const std::vector<FaceDual>& duals;

    // The dual of face f: from the table when it holds f, worked out afresh otherwise.
    FaceDual of(const HullFace* f, const Surface& s) const {
        const auto at = std::lower_bound(ids.begin(), ids.end(), f->id);
        if (at != ids.end() && *at == f->id)
            return duals[static_cast<std::size_t>(at - ids.begin())];
        return dualOf(f, s);
    }
};

// Step 6 of the build for the hull vertex v, every face of whose ring has a dual point. The
// table, when given, holds the duals of the hull's faces.
HullFace* envelopeFaceOf(const Vertex* v, const Surface& s, const DualTable* table = nullptr,
                         const Records& records = Records{}) {
    Face** ring = v->orderIncidentFaces();
    const int m = static_cast<int>(v->incidentFaces.size());
    // A ring is a vertex's degree, about six: its duals go on the stack unless it is long.
    constexpr std::size_t ringOnStack = 32;
    ShortArray<FaceDual, ringOnStack> duals(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) {
        const HullFace* f = static_cast<const HullFace*>(ring[i]);
        duals[i] = table ? table->of(f, s) : dualOf(f, s);
    }
    delete[] ring;

    // A lower face gives its dual point; an upper face gives a far point towards each lower
    // neighbour in the ring. Counted first, so the face's corner array is made once.
    int cornerCount = 0;
    for (int i = 0; i < m; ++i) {
        if (!duals[i].upper) {
            ++cornerCount;
            continue;
        }
        cornerCount += !duals[(i - 1 + m) % m].upper;
        cornerCount += !duals[(i + 1) % m].upper;
    }
    // The corners first, in ring order, then the face: the ids run as they always have.
    ShortArray<Vertex*, 2 * ringOnStack> corners(static_cast<std::size_t>(cornerCount));
    int corner = 0;
    for (int i = 0; i < m; ++i) {
        if (!duals[i].upper) {
            corners[corner++] = records.corner(duals[i].at);
            continue;
        }
        const FaceDual& previous = duals[(i - 1 + m) % m];
        const FaceDual& next = duals[(i + 1) % m];
        if (!previous.upper) corners[corner++] = records.corner(beyond(previous.at, duals[i].at));
        if (!next.upper) corners[corner++] = records.corner(beyond(next.at, duals[i].at));
    }
    HullFace* face = records.face(cornerCount);
    std::copy(corners.data(), corners.data() + cornerCount, face->vertices);
    face->initialize(farAbove, false);  // clockwise seen from above
    const Plane plane = tangentPlane(v, s.slope, s.centerX, s.centerY, s.offset);
    for (int k = 0; k < 4; ++k) face->normal[k] = plane[k];
    return face;
}

void releaseFace(HullFace* face) {
    for (int i = 0; i < face->vertexCount; ++i) delete face->vertices[i];
    delete face;
}

}  // namespace

void buildUpperEnvelope(const ConvexHull& hull, double slope, double centerX, double centerY,
                        double offset, std::list<HullFace*>& envelope) {
    // 1. The caller has emptied the list. 2. No faces, no envelope.
    if (!hull.valid) return;

    // 3. Which hull faces are upper.
    std::map<std::uint32_t, bool> upper;
    for (const auto& entry : hull.faceMap) upper[entry.first] = isUpper(entry.second);

    // 4. The tangent plane of every hull vertex.
    std::map<std::uint32_t, Plane> tangent;
    for (const auto& entry : hull.vertexMap) {
        tangent[entry.first] = tangentPlane(entry.second, slope, centerX, centerY, offset);
    }

    // 5. The dual point of every hull face: the common point of its corners' tangent planes,
    // over the circumcentre of their plane points. Collinear plane points give parallel plane
    // lines, P[3] == 0 and no dual point: then there is no envelope at all this time.
    std::map<std::uint32_t, Point> dual;
    for (const auto& entry : hull.faceMap) {
        const HullFace* f = entry.second;
        double common[4];
        generalizedCross(tangent[f->vertices[0]->id].data(), tangent[f->vertices[1]->id].data(),
                         tangent[f->vertices[2]->id].data(), common);
        if (!hasDualPoint(common[3], tangent[f->vertices[0]->id], tangent[f->vertices[1]->id],
                          tangent[f->vertices[2]->id])) {
            return;
        }
        dual[entry.first] = {common[0] / common[3], common[1] / common[3], common[2] / common[3]};
    }

    // 6. One face per hull vertex, walking its ring of incident faces.
    for (const auto& entry : hull.vertexMap) {
        const Vertex* v = entry.second;
        Face** ring = v->orderIncidentFaces();
        const int m = static_cast<int>(v->incidentFaces.size());
        std::vector<Vertex*> corners;
        for (int i = 0; i < m; ++i) {
            const std::uint32_t id = ring[i]->id;
            if (!upper[id]) {
                corners.push_back(newCorner(dual[id]));
                continue;
            }
            // An upper face adds no corner of its own; where the ring meets a lower face the
            // shared edge's line runs on beyond that face's dual point to a far point.
            const std::uint32_t previous = ring[(i - 1 + m) % m]->id;
            const std::uint32_t next = ring[(i + 1) % m]->id;
            if (!upper[previous]) corners.push_back(newCorner(beyond(dual[previous], dual[id])));
            if (!upper[next]) corners.push_back(newCorner(beyond(dual[next], dual[id])));
        }
        delete[] ring;

        HullFace* face = new HullFace();
        face->vertexCount = static_cast<std::int32_t>(corners.size());
        face->vertices = new Vertex*[corners.size()];
        for (std::size_t i = 0; i < corners.size(); ++i) face->vertices[i] = corners[i];
        face->initialize(farAbove, false);  // clockwise seen from above
        const Plane& plane = tangent[v->id];
        face->normal = new double[4]{plane[0], plane[1], plane[2], plane[3]};
        envelope.push_back(face);
    }
}

void releaseEnvelope(std::list<HullFace*>& envelope) {
    for (HullFace* face : envelope) releaseFace(face);
    envelope.clear();
}

void UpperEnvelope::forget() {
    forgetList();
    releaseSpares();
    std::vector<std::uint32_t>().swap(dualIds);
    std::vector<FaceDual>().swap(duals);
}

void UpperEnvelope::forgetList() {
    current = nullptr;
    index.clear();
}

bool UpperEnvelope::matches(double slope, double centerX, double centerY, double offset) const {
    return surface[0] == slope && surface[1] == centerX && surface[2] == centerY &&
           surface[3] == offset;
}

void UpperEnvelope::remember(const ConvexHull& hull, double slope, double centerX, double centerY,
                             double offset) {
    current = &hull;
    surface[0] = slope;
    surface[1] = centerX;
    surface[2] = centerY;
    surface[3] = offset;
    firstUnseenFaceId = nextFaceId;
    faceCount = hull.faceMap.size();
}

UpperEnvelope::~UpperEnvelope() { releaseSpares(); }

void UpperEnvelope::spareFacesOf(std::list<HullFace*>& envelope) {
    // The list is public, so a face in it need not be one this class made: a corner is kept
    // only when it has the three coordinates a remade corner is given, and a face's normal
    // array, whose length the face does not record, is released.
    for (HullFace*& face : envelope) {
        for (int i = 0; i < face->vertexCount; ++i) {
            Vertex* corner = face->vertices[i];
            if (!corner) continue;
            if (corner->coordCount != 3) {
                delete corner;
                continue;
            }
            spareCorners.push_back(corner);
            markSpare(corner, sizeof(Vertex));
        }
        delete[] face->normal;
        face->normal = nullptr;
        spareFaces.push_back(face);
        markSpare(face, sizeof(HullFace));
        face = nullptr;
    }
}

void UpperEnvelope::releaseSpares() {
    for (Vertex* v : spareCorners) {
        markInUse(v, sizeof(Vertex));
        delete v;
    }
    for (HullFace* face : spareFaces) {
        markInUse(face, sizeof(HullFace));
        delete face;
    }
    std::vector<Vertex*>().swap(spareCorners);
    std::vector<HullFace*>().swap(spareFaces);
}

void UpperEnvelope::rebuild(const ConvexHull& hull, double slope, double centerX, double centerY,
                            double offset, std::list<HullFace*>& envelope) {
    // The old faces and corners become spares; the list's nodes take the new faces in turn
    // and whatever is left of them goes at the end.
    spareFacesOf(envelope);
    forgetList();
    auto slot = envelope.begin();
    const auto finish = [&]() { envelope.erase(slot, envelope.end()); };
    // 1.-2. No faces, no envelope.
    if (!hull.valid) return finish();
    // 3.-5. A face without a dual point leaves the whole envelope empty.
    const Surface s{slope, centerX, centerY, offset};
    dualIds.clear();
    duals.clear();
    for (const auto& [id, f] : hull.faceMap) {
        const FaceDual dual = dualOf(f, s);
        if (!dual.exists) return finish();
        dualIds.push_back(id);
        duals.push_back(dual);
    }
    const DualTable table{dualIds, duals};
    const Records records{&spareFaces, &spareCorners};
    // 6. One face per hull vertex, in ascending id.
    for (const auto& [id, v] : hull.vertexMap) {
        HullFace* face = envelopeFaceOf(v, s, &table, records);
        if (slot == envelope.end()) {
            slot = envelope.insert(slot, face);
        } else {
            *slot = face;
        }
        index.emplace_hint(index.end(), id, Entry{slot, v->incidentFaces.size()});
        ++slot;
    }
    finish();
    remember(hull, slope, centerX, centerY, offset);
}

// After insertions into the hull:
// 1. The new hull faces are those from firstUnseenFaceId on; a new face without a dual point
//    empties the envelope (the whole rebuild says so).
// 2. The faces to remake: the corners of the new faces, and the vertices the list has no face
//    for yet (which must be the newest ones).
// 3. Every other vertex keeps its face only if it kept its ring. It gained no face (it is no
//    corner of a new one), so it lost none exactly when the incident counts of the remade
//    vertices account for the change of 3 x (number of faces). Otherwise rebuild.
// 4. Remake those faces in ascending vertex id, each in its place in the list.
void UpperEnvelope::update(const ConvexHull& hull, double slope, double centerX, double centerY,
                           double offset, std::list<HullFace*>& envelope) {
    if (current != &hull || !hull.valid || index.empty() ||
        !matches(slope, centerX, centerY, offset)) {
        rebuild(hull, slope, centerX, centerY, offset, envelope);
        return;
    }
    const Surface s{slope, centerX, centerY, offset};

    // 1.-2.
    std::map<std::uint32_t, const Vertex*> remade;
    for (auto it = hull.faceMap.lower_bound(firstUnseenFaceId); it != hull.faceMap.end(); ++it) {
        if (!dualOf(it->second, s).exists) {
            rebuild(hull, slope, centerX, centerY, offset, envelope);
            return;
        }
        for (int c = 0; c < it->second->vertexCount; ++c) {
            const Vertex* corner = it->second->vertices[c];
            remade.emplace(corner->id, corner);
        }
    }
    const std::uint32_t newestIndexed = index.rbegin()->first;
    std::size_t newVertices = 0;
    for (auto it = hull.vertexMap.upper_bound(newestIndexed); it != hull.vertexMap.end(); ++it) {
        remade.emplace(it->first, it->second);
        ++newVertices;
    }
    if (index.size() + newVertices != hull.vertexMap.size()) {
        rebuild(hull, slope, centerX, centerY, offset, envelope);
        return;
    }

    // 3.
    std::size_t degreeNow = 0;
    std::size_t degreeBefore = 0;
    for (const auto& [id, v] : remade) {
        if (!hull.vertexMap.count(id)) {
            rebuild(hull, slope, centerX, centerY, offset, envelope);
            return;
        }
        degreeNow += v->incidentFaces.size();
        const auto entry = index.find(id);
        if (entry != index.end()) degreeBefore += entry->second.degree;
    }
    if (3 * hull.faceMap.size() - degreeNow != 3 * faceCount - degreeBefore) {
        rebuild(hull, slope, centerX, centerY, offset, envelope);
        return;
    }

    // 4.
    for (const auto& [id, v] : remade) {
        HullFace* face = envelopeFaceOf(v, s);
        const auto entry = index.find(id);
        if (entry != index.end()) {
            releaseFace(*entry->second.face);
            *entry->second.face = face;
            entry->second.degree = v->incidentFaces.size();
            continue;
        }
        const auto following = index.upper_bound(id);
        const auto at = following == index.end() ? envelope.end() : following->second.face;
        index.emplace(id, Entry{envelope.insert(at, face), v->incidentFaces.size()});
    }
    firstUnseenFaceId = nextFaceId;
    faceCount = hull.faceMap.size();
}
