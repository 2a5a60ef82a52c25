#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "geometry/triangulation/DelaunayTriangulation.h"
#include "scene/VoronoiVertex.h"

// Keeps a Voronoi map equal to buildVoronoiDiagram of a triangulation that only grows by
// insertions, touching only the records an insertion changed. It remembers the first face id
// that the last build did not see: since face ids only grow, the faces a later insertion created
// are exactly those of faceMap from that id on, and every other change is the removal of faces
// the diagram still holds. It owns its index from each record to the face it was made for.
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
    // A record taken for removal with the key it has in the diagram.
    struct Removal {
        VoronoiVertex* record;
        std::uint32_t faceId;
    };
    // A record still to be visited by the flood over the removed records, the record it was
    // reached from (not followed back) and its key.
    struct FloodStep {
        VoronoiVertex* record;
        const VoronoiVertex* from;
        std::uint32_t faceId;
    };

    // Parts of update; each returns false where the update cannot vouch for its result.
    bool linkNewRecords(const VoronoiMap& voronoi);
    bool findRemoved(const DelaunayTriangulation& triangulation, std::size_t removedCount);
    bool dropRemoved(VoronoiMap& voronoi);
    VoronoiVertex* newRecordOf(std::uint32_t faceId) const;

    const DelaunayTriangulation* current = nullptr;  // the triangulation the diagram matches
    std::uint32_t firstUnseenFaceId = 0;
    // The id of the face each record of the diagram was made for (its key in the map).
    std::unordered_map<const VoronoiVertex*, std::uint32_t> faceIdOf;

    // Working lists of one update, kept between updates so that their storage is reused.
    std::vector<const Geometry::DelaunayFace*> added;  // the new faces, ascending id
    std::vector<VoronoiVertex*> fresh;                 // their records, in the same order
    std::vector<VoronoiVertex*> relinked;  // surviving records across the cavity's outline
    VoronoiVertex* seed = nullptr;         // a removed record, where the flood starts
    std::vector<Removal> removed;
    std::vector<FloodStep> pending;
};
