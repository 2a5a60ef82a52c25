#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "geometry/triangulation/DelaunayTriangulation.h"
#include "scene/VoronoiVertex.h"

// Keeps a Voronoi map equal to buildVoronoiDiagram of a triangulation that only grows by
// insertions, touching only the records an insertion changed, once after each insertion. It
// remembers the first face id that the last build did not see: since face ids only grow, the
// faces an insertion created are exactly those of faceMap from that id on; the faces it removed
// the triangulation lists itself.
class VoronoiUpdater {
  public:
    // The whole rebuild (buildVoronoiDiagram), after which updates may follow.
    void rebuild(const DelaunayTriangulation& triangulation, VoronoiMap& voronoi);

    // Brings `voronoi`, built (or updated) by this object from the same triangulation object,
    // up to date with it: the content equals that of a whole rebuild. Falls back to one when
    // the change is not the kind an insertion makes.
    void update(const DelaunayTriangulation& triangulation, VoronoiMap& voronoi);

    // The diagram was emptied or rebuilt elsewhere, or the triangulation replaced: the next
    // update rebuilds.
    void forget();

  private:
    // A record of a removed face, with the face's id (its key in the diagram).
    struct Removal {
        std::uint32_t faceId;
        VoronoiVertex* record;
    };

    // Step 2 of update: links the new records and turns the surviving records across the
    // outline to them; false where the update cannot vouch for its result.
    bool linkNewRecords(const VoronoiMap& voronoi);
    VoronoiVertex* newRecordOf(std::uint32_t faceId) const;

    const DelaunayTriangulation* current = nullptr;  // the triangulation the diagram matches
    std::uint32_t firstUnseenFaceId = 0;

    // Working lists of one update, kept between updates so that their storage is reused.
    std::vector<const Geometry::DelaunayFace*> added;  // the new faces, ascending id
    std::vector<VoronoiVertex*> fresh;                 // their records, in the same order
    std::vector<Removal> removed;                      // the records of the removed faces
    std::vector<VoronoiVertex*> relinked;  // surviving records across the cavity's outline
};
