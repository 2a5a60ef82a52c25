#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "geometry/ConvexHull.h"
#include "geometry/HullFace.h"

// The upper envelope of the tangent planes of the paraboloid
// z = slope * ((x - centerX)^2 + (y - centerY)^2) + offset at the hull's vertices: one face per
// hull vertex, in ascending vertex id, standing over that point's Voronoi cell. Appends the
// faces to `envelope`, which the caller has emptied; appends nothing when the hull is not valid
// or some hull face has no dual point. Each face owns its corner vertices: release the faces
// with releaseEnvelope.
void buildUpperEnvelope(const ConvexHull& hull, double slope, double centerX, double centerY,
                        double offset, std::list<Geometry::HullFace*>& envelope);

// Deletes every face of the list together with its corner vertices, and empties the list.
void releaseEnvelope(std::list<Geometry::HullFace*>& envelope);

// Keeps an envelope list in step with a hull between builds. The face of a hull vertex depends
// only on its ring of incident faces (their dual points and which are upper) and on the
// paraboloid; after an insertion only the corners of the new hull faces have a changed ring,
// so only their faces are made again. The other faces stay as they are, which leaves the same
// content as a whole rebuild (the corners of a remade face may start at another corner, since
// corner order follows record addresses).
class UpperEnvelope {
  public:
    UpperEnvelope() = default;
    ~UpperEnvelope();
    UpperEnvelope(const UpperEnvelope&) = delete;
    UpperEnvelope& operator=(const UpperEnvelope&) = delete;

    // The whole rebuild, with the content of buildUpperEnvelope, after which updates may
    // follow. The faces the list held (and their corners) are remade into the new ones or
    // kept as spares.
    void rebuild(const ConvexHull& hull, double slope, double centerX, double centerY,
                 double offset, std::list<Geometry::HullFace*>& envelope);

    // Brings `envelope`, built (or updated) by this object from the same hull object, up to
    // date after insertions into that hull: the content equals that of a whole rebuild. Falls
    // back to one when the paraboloid changed, the last build left the list empty, or the hull
    // changed in a way insertions of points in convex position do not.
    void update(const ConvexHull& hull, double slope, double centerX, double centerY, double offset,
                std::list<Geometry::HullFace*>& envelope);

    // The list was emptied or rebuilt elsewhere, or the hull replaced: the next update
    // rebuilds. Also gives back the working table and the spare faces of the rebuilds.
    void forget();

    // What a build needs of one hull face: whether it is upper, and its dual point, the common
    // point of its corners' tangent planes, when there is one.
    struct FaceDual {
        bool upper = false;
        bool exists = false;
        std::array<double, 3> at{};
    };

  private:
    struct Entry {
        std::list<Geometry::HullFace*>::iterator face;  // this vertex's face in the list
        std::size_t degree;                             // its incident faces at that time
    };

    bool matches(double slope, double centerX, double centerY, double offset) const;
    void remember(const ConvexHull& hull, double slope, double centerX, double centerY,
                  double offset);

    const ConvexHull* current = nullptr;       // the hull the list matches; null: rebuild next
    double surface[4] = {0.0, 0.0, 0.0, 0.0};  // slope, centerX, centerY, offset of that build
    std::uint32_t firstUnseenFaceId = 0;       // hull faces from this id on are newer than the list
    std::size_t faceCount = 0;                 // hull faces at that time
    std::map<std::uint32_t, Entry> index;      // by hull vertex id, one entry per face of the list
    // The duals of the hull's faces during a rebuild, in ascending face id (every face is in the
    // rings of its three corners). Kept from one rebuild to the next: a table this large, made
    // afresh, would make glibc merge all its small free blocks each time.
    std::vector<std::uint32_t> dualIds;
    std::vector<FaceDual> duals;

    // The faces and corners of the list a rebuild replaces, remade into those of the new list
    // (each taking a new id, as a new one would). What a rebuild leaves over waits for the next
    // one; forget() and the end of this object release them.
    std::vector<Geometry::HullFace*> spareFaces;
    std::vector<Vertex*> spareCorners;

    // forget() without giving back the table or the spares.
    void forgetList();
    // Moves the faces of the list and their corners to the spares; the list keeps its nodes,
    // which now hold nothing that may be read.
    void spareFacesOf(std::list<Geometry::HullFace*>& envelope);
    void releaseSpares();
};
