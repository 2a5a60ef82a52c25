#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "geometry/hull/ConflictRecords.h"
#include "geometry/hull/HullFace.h"
#include "geometry/hull/HullHorizon.h"
#include "geometry/hull/HullRecords.h"
#include "geometry/hull/HullVisibility.h"
#include "geometry/hull/VisibleRegion.h"
#include "geometry/kernel/Vertex.h"

// The incremental 3-D convex hull of the lifted points. Owns its vertices and faces.
class ConvexHull {
    // The face records and the lifted vertices made for this hull; first, so that it outlives
    // them (the destructor empties the maps before it goes).
    HullRecords records;

    // The faces, changed only by the hull itself.
    Geometry::HullFaceMap faces;

  public:
    // The current faces, in ascending id = creation order; read-only outside the hull.
    const Geometry::HullFaceMap& faceMap = faces;
    using VertexMap = std::map<std::uint32_t, Vertex*>;
    VertexMap vertexMap;
    bool valid = false;  // faces exist: set by the fourth insertion, cleared by clear()
    // The vertices so far lie in one plane: their plane points lie exactly on one line, so
    // their lifts stand in one vertical plane. The four faces built at the fourth vertex then
    // stand in for the hull (their normals may point to either side) until a vertex off that
    // plane arrives and the hull is built afresh around it.
    bool flat = false;

    ConvexHull() = default;
    ~ConvexHull();
    ConvexHull(const ConvexHull&) = delete;
    ConvexHull& operator=(const ConvexHull&) = delete;

    // Mean of the coordinates of all vertices: a new array of three doubles (delete[]).
    double* centroid() const;

    // Adds the lifted vertex p, which the hull then owns. planeTriangle, when given, holds the
    // three corners (plane vertices, in any order) of the triangle of the plane triangulation
    // that contained p's plane point: the faces p sees are then searched from the hull's face
    // over that triangle instead of tested one by one. The result is the same either way.
    void insert(Vertex* p, const Vertex* const* planeTriangle = nullptr);

    // Adds the vertices in the given order, each as insert would add it: the same faces with
    // the same ids. Knowing the points to come, the hull keeps for each one a face it sees
    // (ConflictRecords), from which its insertion searches.
    void insertAll(const std::vector<Vertex*>& vertices);

    // Back to the freshly constructed state: releases every vertex and face, valid false. The
    // records of the hull's pool go in one step.
    void clear();

    // The vertex whose plane place is exactly xy (its first two coordinates), or null.
    Vertex* vertexAt(const double* xy) const { return region.twinAt(xy); }

    // A lifted vertex at (x, y, z), taking the next vertex id, in the hull's pool: for insert or
    // insertAll into this hull, which then owns it (clear() releases it). Vertices made with new
    // may be inserted as well.
    Vertex* makeVertex(double x, double y, double z) { return records.makeVertex(x, y, z); }

    // The visibility rule of every step (geometry/hull/HullVisibility.h).
    using Side = HullVisibility::Side;
    static Side sideOf(const Geometry::HullFace* f, const Vertex* p) {
        return HullVisibility::sideOf(f, p);
    }
    static bool sees(const Geometry::HullFace* f, const Vertex* p) {
        return HullVisibility::sees(f, p);
    }

    // Hands the hull a face made elsewhere (a drawing test's crafted polygon), which it then owns
    // with its corners: entered in faceMap and its corners in vertexMap. Such a face has no
    // links, so from then on the hull finds visible faces by the scan alone.
    void adoptFace(Geometry::HullFace* f);

    // For tests and debug builds: while set, every insertion whose visible faces came from the
    // search also runs the scan and counts here whether the two agree.
    struct SearchAudit {
        std::size_t searched = 0;   // insertions whose faces the search found
        std::size_t scanned = 0;    // insertions that fell back to the scan
        std::size_t disagreed = 0;  // searched insertions whose scan found other faces
    };
    SearchAudit* audit = nullptr;

  private:
    // Every face was made by the hull, so the neighbour links describe faceMap (false once a
    // face made elsewhere was adopted).
    bool linked = true;
    // The accelerators: the search of the faces a point sees, and its seeds for a batch.
    VisibleRegion region;
    ConflictRecords conflicts;

    // insert, with the face to search from (null: scan).
    void insertFrom(Vertex* p, Geometry::HullFace* seed);
    // The four faces on the vertices of vertexMap (exactly four), p the one added last.
    void buildTetrahedron(Vertex* p);
    // Replaces the faces that p (already in vertexMap) sees by a fan over their horizon.
    void addToFaces(Vertex* p, Geometry::HullFace* seed);
    // Called while flat: builds the hull afresh from the first solid tetrahedron that p
    // closes, or only keeps p when it lies in the plane too.
    void rebuildAroundNewApex(Vertex* p);
    // Deletes every face and takes it out of its corners' incident sets.
    void releaseFaces();

    // The faces of faceMap that p sees, in ascending id, into visible: the reference scan.
    void scanVisible(const Vertex* p, std::vector<Geometry::HullFace*>& visible) const;
    // The same faces, searched from seed where the search can vouch for them, scanned
    // otherwise; the region of the search holds them afterwards.
    void visibleFaces(const Vertex* p, Geometry::HullFace* seed,
                      std::vector<Geometry::HullFace*>& visible);
    // The horizon of `visible`, the current region of the search: the edges in order of
    // discovery into `found`, and sorted by start, one per start, into `edges`. Read off the
    // neighbour links on a closed surface, off the incident sets otherwise.
    void horizonEdgesOf(const std::vector<Geometry::HullFace*>& visible, HorizonEdges& found,
                        HorizonEdges& edges);
    // The faces form a closed surface over the vertices before p (in vertexMap already, not yet
    // on a face): k vertices, 2k - 4 faces, each edge in two of them.
    bool closedSurface() const { return faceMap.size() + 6 == 2 * vertexMap.size(); }
    // Steps 1 to 3 of addToFaces by the search alone (VisibleRegion::searchHorizon), into
    // visibleScratch, horizonScratch and edgeBeyondScratch: only on a closed surface of linked
    // faces, from a seed. False when it did not vouch for them; the reference steps run then.
    bool searchedHorizon(const Vertex* p, Geometry::HullFace* seed);
    // Enters f, just built and oriented, in faceMap and its corners' incident sets.
    void addFace(Geometry::HullFace* f);

    // What the last addToFaces did, for the conflict records: the faces it removed, the fan it
    // built and the faces beyond the horizon. Kept so that an insertion allocates no working
    // arrays.
    std::vector<std::uint32_t> removedScratch;  // by id: the faces themselves are gone
    std::vector<Geometry::HullFace*> fanScratch;
    std::vector<Geometry::HullFace*> beyondScratch;
    std::vector<Geometry::HullFace*> edgeBeyondScratch;  // the face beyond each horizon edge
    std::vector<Geometry::HullFace*> visibleScratch;
    std::vector<const Geometry::HullFace*> regionScratch;
    std::vector<Vertex*> horizonScratch;
    HorizonEdges foundEdgeScratch;
    HorizonEdges horizonEdgeScratch;
    std::vector<std::size_t> orderScratch;
};
