#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "geometry/HullFace.h"
#include "geometry/PlaneScan.h"
#include "geometry/Vertex.h"

// The incremental 3-D convex hull of the lifted points. Owns its vertices and faces.
class ConvexHull {
  public:
    std::map<std::uint32_t, Geometry::HullFace*> faceMap;  // ascending id = creation order
    std::map<std::uint32_t, Vertex*> vertexMap;
    bool valid = false;  // faces exist: set by the fourth insertion, cleared by clear()
    // The vertices so far lie in one plane within the tolerance. The four faces built at the
    // fourth vertex then stand in for the hull (their normals may point to either side) until
    // a vertex off that plane arrives and the hull is built afresh around it.
    bool flat = false;

    ConvexHull() = default;
    ~ConvexHull();
    ConvexHull(const ConvexHull&) = delete;
    ConvexHull& operator=(const ConvexHull&) = delete;

    // Mean of the coordinates of all vertices: a new array of three doubles (delete[]).
    double* centroid() const;

    // Adds the lifted vertex p, which the hull then owns.
    void insert(Vertex* p);

    // Back to the freshly constructed state: releases every vertex, valid false. The faces
    // leave faceMap and are kept as spares, remade into the faces of the next insertions (a
    // relift's); the hull releases them when it ends.
    void clear();

    // The visibility test insert applies to each face: p lies strictly outside f's plane, by
    // more than the rounding of the height above it (a face whose plane contains p is not
    // visible).
    static bool sees(const Geometry::HullFace* f, const Vertex* p);

  private:
    // The planes of the faces of faceMap, copied out of the faces so that the visibility scan
    // reads contiguous arrays instead of chasing a map node and a face per face. One entry per
    // face in ascending face id, so a scan in entry order meets faces in faceMap order; each
    // coordinate in an array of its own, so that the scan works on several faces at a time.
    struct FacePlanes {
        std::vector<Geometry::HullFace*> face;  // null once the face has left faceMap
        // The face's entry in faceMap, so that removing it needs no search of the map.
        std::vector<std::map<std::uint32_t, Geometry::HullFace*>::iterator> entry;
        std::vector<double> cornerX, cornerY, cornerZ;  // the face's vertices[0]
        std::vector<double> normalX, normalY, normalZ;  // the face's normal
        std::size_t dead = 0;                           // entries whose face has left faceMap

        std::size_t size() const { return face.size(); }
        void clear();
        void reserve(std::size_t count);
        void append(std::map<std::uint32_t, Geometry::HullFace*>::iterator at);
        // Drops the entries of faces that have left faceMap, keeping the order of the others.
        void squeeze();
    };
    FacePlanes facePlanes;

    // x, y and z summed over vertexMap in ascending id from 0.0, as centroid sums them, for
    // the summedCount vertices up to id newestSummedId. A vertex with a larger id extends the
    // sums with the same additions a full pass would make; any other change resums.
    double vertexSums[3] = {0.0, 0.0, 0.0};
    std::size_t summedCount = 0;
    std::uint32_t newestSummedId = 0;
    bool sumsKept = true;  // false while vertexMap is rebuilt piecewise

    // The four faces on the vertices of vertexMap (exactly four), p the one added last.
    void buildTetrahedron(Vertex* p);
    // Replaces the faces that p (already in vertexMap) sees by a fan over their horizon.
    void addToFaces(Vertex* p);
    // Called while flat: builds the hull afresh from the first solid tetrahedron that p
    // closes, or only keeps p when it lies in the plane too.
    void rebuildAroundNewApex(Vertex* p);
    // Deletes every face and takes it out of its corners' incident sets.
    void releaseFaces();

    // Enters f, just built and oriented, in faceMap and its corners' incident sets, with its
    // plane at the end of facePlanes.
    void addFace(Geometry::HullFace* f);
    // The faces of faceMap that p sees, in ascending id, into visible; slots gets their
    // facePlanes indices. facePlanes must match faceMap (see syncFacePlanes).
    void visibleFaces(const Vertex* p, std::vector<Geometry::HullFace*>& visible,
                      std::vector<std::size_t>& slots);
    // facePlanes afresh from faceMap (after faceMap changed other than through the hull).
    void rebuildFacePlanes();
    // rebuildFacePlanes when the live entries no longer match faceMap's size.
    void syncFacePlanes();
    // centroid() into a caller's array instead of a new one.
    void centroidInto(double* mean) const;
    // Scratch of addToFaces, kept so that an insertion allocates no working arrays.
    std::vector<Geometry::HullFace*> visibleScratch;
    std::vector<std::size_t> slotScratch;
    std::vector<PositiveHeight> aboveScratch;
    // Faces that have left the hull, kept to be remade into new faces (a relift empties the
    // hull and builds as many faces again); released with the hull.
    std::vector<Geometry::HullFace*> spareFaces;
    // Puts f, which has left the hull, with the spare faces.
    void spare(Geometry::HullFace* f);
    // A new face on u, v, w seen from g inside the hull, remade from a spare one if there is one.
    Geometry::HullFace* makeFace(Vertex* u, Vertex* v, Vertex* w, const double* g);
    // True when vertexSums are the sums over exactly the vertices of vertexMap.
    bool sumsMatchVertices() const;
    // vertexSums afresh from a full pass over vertexMap.
    void resumVertices();
};
