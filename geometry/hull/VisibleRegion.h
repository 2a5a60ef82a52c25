#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/hull/HullFace.h"
#include "geometry/hull/HullHorizon.h"
#include "geometry/kernel/Vertex.h"

// The faces of a convex hull that a new point p sees, found by a search across shared edges
// (the faces' neighbour links) from one face p is known to see, instead of a test of every
// face. The result is the reference scan's: every face of faceMap for which HullVisibility::sees is
// true, in ascending face id.
//
// Why the search finds every visible face. Around a hull vertex v the normals of the incident
// faces run round a convex cone, and the faces that see p are those whose normal n has
// (p - v) . n > 0: a half-space, which meets the cyclic run of normals in one unbroken stretch.
// So the visible faces at each vertex follow one another across shared edges, and the visible
// region of a point outside a convex polytope is connected: walking from one visible face across
// edges into visible faces reaches them all. The side test is exact (HullVisibility.h), so the
// argument holds as it stands: the hull it decides on is the exact hull of the lifts under the
// tie rule, and the search gives the scan's faces.
// Where it cannot vouch for the result the search says so and the caller scans: no face p sees
// is known (no seed, or the seed does not see p), or a face met has no link. A flat hull (its
// faces stand in for a plane, normals to either side) is never searched; the caller scans it.
//
// Seeds for a click come from the plane triangulation: the new point lies in the triangle that
// the plane insert split, so its lift lies below the lower hull face over that triangle and sees
// it. The accelerator maps plane corners to their lifted twins with an index of its own, keyed by
// the bits of x and y (nothing in the data model links the twins).
class VisibleRegion {
  public:
    // The faces p sees, searched from `seed`, into `visible` in ascending id. False when the
    // search cannot vouch for the result (see above); `visible` is then not to be used.
    bool search(Geometry::HullFace* seed, const Vertex* p,
                std::vector<Geometry::HullFace*>& visible);

    // The same search, and with it the horizon cycle read off the links, for a hull that is a
    // closed surface (every edge in two faces, each linked to the other): horizon[i] ->
    // horizon[i+1] (indices mod n) runs along the visible face beside it, beyond[i] is the face
    // across that edge, and the cycle starts at its vertex first in the plane (smallest x, then
    // y; the lowest address among equals), as walkHorizon reads it (geometry/hull/HullHorizon.h).
    //
    // Why the cycle is the horizon. At each vertex the visible faces are one unbroken stretch
    // (see above), so a vertex starts at most one horizon edge and the horizon edges form one
    // simple cycle. Turning about b from a visible face across its edges at b through visible
    // faces reaches the edge b -> c after a -> b. The cycle is checked to hold every horizon edge
    // the search met; when it does not, or the search cannot vouch for the faces, the result is
    // false and nothing it filled in is to be used.
    bool searchHorizon(Geometry::HullFace* seed, const Vertex* p,
                       std::vector<Geometry::HullFace*>& visible, std::vector<Vertex*>& horizon,
                       std::vector<Geometry::HullFace*>& beyond);

    // Takes the faces of `visible` (found by a scan) as the current region, so that horizonOf
    // can tell them from the others.
    void adopt(const std::vector<Geometry::HullFace*>& visible);

    // The horizon of the current region (the last search's or the last adopted), read off the
    // neighbour links: for each face of `visible` in order and each of its edges in corner order,
    // the edge when the face across it is not in the region. Appended to `edges`, emptied first.
    void horizonOf(const std::vector<Geometry::HullFace*>& visible,
                   std::vector<HorizonEdge>& edges) const;

    // True when f belongs to the current region.
    bool inRegion(const Geometry::HullFace* f) const;

    // The lifted vertex v joins the twin index (the first vertex at a place keeps it).
    void addTwin(Vertex* v);
    // The hull was emptied: no twins.
    void forgetTwins();
    // The lifted vertex at the plane place xy (the first that came there), or null.
    Vertex* twinAt(const double* xy) const;
    // A face the lifted point p sees, at the lifted twins of the three plane corners of the
    // triangle that contained p's plane point: the face on all three twins where the hull has
    // it, otherwise the first face at one of the twins that sees p. Null when no twin is known
    // (super corners have none) or no face at them sees p.
    Geometry::HullFace* seedUnder(const Vertex* const* planeCorners, const Vertex* p) const;

  private:
    // The place of a point in the plane, by the bits of its x and y.
    using Place = std::pair<std::uint64_t, std::uint64_t>;
    struct PlaceHash {
        std::size_t operator()(const Place& place) const;
    };
    static Place placeOf(const Vertex* v);

    // The current region, and the faces the current search has tested and found hidden, each in
    // ascending address for look-ups (a region is a few faces: the search keeps these short lists
    // itself, rather than marks in the face records).
    std::vector<const Geometry::HullFace*> region;
    std::vector<const Geometry::HullFace*> met;
    // Enters f in the sorted list; false when it was there already.
    static bool enter(std::vector<const Geometry::HullFace*>& list, const Geometry::HullFace* f);
    // The faces p sees from seed (marked), into `visible` in the order met; the number of
    // horizon edges met, and the first in the plane of them (face and slot), through the
    // arguments. False as search is.
    bool mark(Geometry::HullFace* seed, const Vertex* p, std::vector<Geometry::HullFace*>& visible,
              std::size_t& horizonEdges, Geometry::HullFace*& startFace, int& startSlot);
    // Scratch of the search.
    std::vector<Geometry::HullFace*> pending;
    std::unordered_map<Place, Vertex*, PlaceHash> twins;
};
