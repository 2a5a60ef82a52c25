#pragma once

#include <array>
#include <list>
#include <vector>

#include "geometry/hull/ConvexHull.h"
#include "geometry/hull/HullFace.h"
#include "geometry/kernel/LiftSurface.h"
#include "geometry/kernel/Vertex.h"

// The upper envelope of the tangent planes of the lifting surface `surface` at the hull's
// vertices: one face per
// hull vertex, in ascending vertex id, standing over that point's Voronoi cell. Appends the
// faces to `envelope`, which the caller has emptied; appends nothing when the hull is not valid
// or flat (every lift in one vertical plane). Each face owns its corner vertices:
// release the faces with releaseEnvelope.
void buildUpperEnvelope(const ConvexHull& hull, const LiftSurface& surface,
                        std::list<Geometry::HullFace*>& envelope);

class DualTable;
class EnvelopeRecords;

// The same build, taking its faces and corners from `records` (an EnvelopeUpdater's pool)
// instead of the heap, and leaving the dual of every hull face in `duals` (filled afresh) for
// the updates that follow. Release such faces through `records`, never with releaseEnvelope.
void buildUpperEnvelope(const ConvexHull& hull, const LiftSurface& surface,
                        std::list<Geometry::HullFace*>& envelope, EnvelopeRecords& records,
                        DualTable& duals);

// Deletes every face of the list together with its corner vertices, and empties the list.
void releaseEnvelope(std::list<Geometry::HullFace*>& envelope);

// --- The steps of the build, shared by the whole rebuild and the in-place update -------------

namespace Envelope {

using Plane = std::array<double, 4>;
using Point = std::array<double, 3>;

// The clip box the output window cuts the envelope to: -1 <= x <= 1, -1 <= y <= 1, z >= -2.
constexpr double clipHalfWidth = 1.0;
constexpr double clipFloor = -2.0;

// A far point lies beyond the dual point of a lower face by this many times the distance
// between that dual point and the one of the neighbouring upper face.
constexpr double farPointFactor = 100.0;
// A far point that would still lie in the clip box goes on to where its ray leaves the box
// grown by this much on every side: a cell's two far points then also lie far enough out that
// the segment between them passes outside the box for the usual wedges (a right angle with its
// apex anywhere in the box needs more than 2).
constexpr double farPointMargin = 4.0;

// Strictly outside the clip box.
bool outsideClipBox(const Point& p);

// The tangent plane over the vertex's plane point (x, y): t0 X + t1 Y - Z + T3 = 0 with
// (t0, t1) the gradient there. The height comes from x and y, not from the vertex's z.
Plane tangentPlane(const Vertex* v, const LiftSurface& s);

// A hull face is upper when its outer side faces up: its corners run counterclockwise seen from
// above, by the exact orientation of their plane points. A vertical face is neither.
bool isUpperFace(const Geometry::HullFace* f);

// What the ring walk needs of one hull face: whether it is upper, and its dual point, the
// common point of its corners' tangent planes, when there is one. A face whose plane points are
// collinear (a vertical face) has none, nor has one whose dual point rounding leaves
// undetermined.
struct FaceDual {
    bool upper = false;
    bool exists = false;
    Point at{};
    // How far, in x and y, the exact dual point may lie from `at`, by the rounding of the tangent
    // planes and of their intersection: small where the corners' plane points form a proper
    // triangle and the apex is near, larger with the apex far out or a thin triangle.
    double tolerance = 0.0;
    // Gives a corner of its own: a lower face with a dual point. Every other face (upper, or
    // vertical whatever its side) is passed over like an upper one.
    bool lower() const { return exists && !upper; }
};

FaceDual dualOf(const Geometry::HullFace* f, const LiftSurface& s);

// The far point of the unbounded cell edge that starts at A, the dual point of the lower face
// `lower`, and runs between the tangent planes of v and of the other corner w of the edge that
// `lower` shares with its neighbour `beyond` in v's ring (upper, or without a dual point).
//
// Its direction is A - B where `beyond` has a dual point B apart from A; it is A + 100(A - B)
// when that lies outside the clip box, and otherwise the point where the same ray leaves the
// clip box grown by farPointMargin on every side. Where `beyond` has no dual point (a vertical
// face), or B stands at A's place up to rounding (four cocircular points), the direction is the
// one along the tangent line of v and w whose x, y part is perpendicular to v - w and points
// away from the third corner of `lower`, and the far point is where that ray leaves the grown
// box (at least farPointMargin beyond A).
Point farPoint(const Vertex* v, const Geometry::HullFace* lower, const FaceDual& lowerDual,
               const Geometry::HullFace* beyond, const FaceDual& beyondDual, const LiftSurface& s);

// One corner of an envelope face: where it stands, and how far in x and y the exact point may
// lie from there (the dual point's tolerance; 0 for a far point).
struct Corner {
    Point at{};
    double tolerance = 0.0;
};

// v's ring of incident faces, in rotational order: the faces of Vertex::orderIncidentFaces,
// walked by the hull's neighbour links (which fall back to that search of the incident set
// where the links do not close), as every ring walk takes them (ringInto, into an array the
// caller keeps).
std::vector<const Geometry::HullFace*> ringOf(const Vertex* v);

// The corners of v's envelope face, in the order the ring walk appends them, given v's ring and
// the FaceDual of each of its faces: a lower face gives its dual point, and every other face
// gives the far point towards each lower neighbour. Into `corners`, emptied first.
void ringCorners(const Vertex* v, const std::vector<const Geometry::HullFace*>& ring,
                 const std::vector<FaceDual>& duals, const LiftSurface& s,
                 std::vector<Corner>& corners);

// A new envelope face for v with new corners at `corners` (in ring order), ordered clockwise
// seen from above, with v's tangent plane as its normal. Its corner records take the next vertex
// ids in the face's corner order, then the face the next face id. Its records come from `records`,
// or from the heap when that is null.
Geometry::HullFace* makeEnvelopeFace(const Vertex* v, const std::vector<Corner>& corners,
                                     const LiftSurface& s, EnvelopeRecords* records = nullptr);

// Gives a face made by makeEnvelopeFace and its corner records new ids, numbered as a new face
// of as many corners is: the records in their array order each the next vertex id, then the face
// the next face id. For a face about to take new corners (placeCorners) in its old records.
void renumberEnvelopeFace(Geometry::HullFace* face);

// Writes `corners` (as many as the face has, in ring order) into the face's corner records in
// the face's corner order (clockwise seen from above, from the corner first in the plane: the
// record at each place of the face's array keeps its place and takes the corner that belongs
// there) and sets its plane to v's tangent plane: a face made by makeEnvelopeFace, or one given
// its new corners after a relift.
void placeCorners(Geometry::HullFace* face, const Vertex* v, const std::vector<Corner>& corners,
                  const LiftSurface& s);

// The arrays of one ring walk, kept by a caller that makes many faces so that each walk reuses
// them.
struct RingWalk {
    std::vector<const Geometry::HullFace*> ring;
    std::vector<FaceDual> duals;
    std::vector<Corner> corners;
};

// The corners of v's envelope face into walk.corners, from v's ring and the dual of each of its
// faces in `duals`: step 6 of the build up to making the face.
void walkRing(const Vertex* v, const DualTable& duals, const LiftSurface& s, RingWalk& walk);

// v's envelope face, from the walk around its ring (step 6 of the build).
Geometry::HullFace* envelopeFaceOf(const Vertex* v, const DualTable& duals, const LiftSurface& s,
                                   EnvelopeRecords* records, RingWalk& walk);

}  // namespace Envelope
