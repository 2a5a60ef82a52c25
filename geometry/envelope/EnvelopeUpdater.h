#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <utility>
#include <vector>

#include "geometry/envelope/DualTable.h"
#include "geometry/envelope/EnvelopeRecords.h"
#include "geometry/envelope/UpperEnvelope.h"
#include "geometry/hull/ConvexHull.h"
#include "geometry/hull/HullFace.h"
#include "geometry/kernel/LiftSurface.h"

// Keeps an envelope list in step with a hull between whole rebuilds: after every call the list
// draws what a whole rebuild (buildUpperEnvelope) would give, the same faces with the same
// corner cycles in the same order, though its ids differ.
//
// The face of a hull vertex depends only on its ring of incident faces and on the paraboloid.
// After an insertion only the corners of the new hull faces have another ring, so only their
// faces are made again, from the rebuild's own steps, and take new ids; every other face stays
// as it is. The dual point of each hull face is worked out once, when the face is new, and kept
// in a table until the paraboloid changes. The faces and corners this object makes come from
// its own pool (geometry/envelope/EnvelopeRecords.h).
class EnvelopeUpdater {
  public:
    EnvelopeUpdater() = default;
    ~EnvelopeUpdater();
    EnvelopeUpdater(const EnvelopeUpdater&) = delete;
    EnvelopeUpdater& operator=(const EnvelopeUpdater&) = delete;

    // The whole rebuild: fills `envelope` afresh with buildUpperEnvelope and indexes the result
    // for the updates that follow. The faces the list held are released (see release).
    void rebuild(const ConvexHull& hull, const LiftSurface& surface,
                 std::list<Geometry::HullFace*>& envelope);

    // Brings `envelope`, built or updated by this object from the same hull object, up to date
    // after insertions into that hull. Rebuilds when the paraboloid changed, the last build
    // left the list empty, the hull is flat, the list was changed elsewhere, or the hull changed
    // in a way insertions of points in convex position do not.
    void update(const ConvexHull& hull, const LiftSurface& surface,
                std::list<Geometry::HullFace*>& envelope);

    // Brings `envelope` up to date after a relift that kept the hull's faces (KeptFaces): every
    // face keeps its record and takes its new corners and plane in place, and the list takes
    // the hull's new vertex order. Rebuilds where it cannot vouch for that (the list does not
    // match the hull it was made for, or a face's number of corners changed).
    void relift(const ConvexHull& hull, const LiftSurface& surface,
                std::list<Geometry::HullFace*>& envelope);

    // Empties `envelope` and releases its faces: the ones this object made go back to its pool
    // (with every other face it made), any other face is deleted with its corners. The next
    // update rebuilds.
    void release(std::list<Geometry::HullFace*>& envelope);

  private:
    struct Entry {
        const Vertex* vertex;
        std::uint32_t vertexId;
        std::list<Geometry::HullFace*>::iterator face;  // this vertex's face in the list
        Geometry::HullFace* record;  // that face, to tell it from one put in the list elsewhere
        std::size_t degree;          // its incident faces at that time
    };

    const ConvexHull* current = nullptr;      // the hull the list matches; null: rebuild next
    LiftSurface surface{0.0, 0.0, 0.0, 0.0};  // the paraboloid of that build
    std::uint32_t firstUnseenFaceId = 0;      // hull faces from this id on are newer than the list
    std::size_t faceCount = 0;                // hull faces at that time
    // One entry per face of the list, in ascending vertex id: a click's new vertex is the
    // newest, so entries are only ever appended or replaced in place.
    std::vector<Entry> index;
    // Where each entry is in the index, by vertex id (open addressing): a click looks up the
    // entries of its remade vertices in one probe or a few instead of a search of the index.
    struct PositionSlot {
        std::uint32_t id;
        std::uint32_t position;  // none: the slot is empty
    };
    std::vector<PositionSlot> positions;  // a power of two of slots, at most half taken
    // The entry of the vertex with this id: its position in the index, or index.size().
    std::size_t positionOf(std::uint32_t id) const;
    // After the entry at `position` (the last) was appended.
    void notePosition(std::uint32_t id, std::size_t position);
    // The positions afresh from the index.
    void indexPositions();
    std::size_t homeOf(std::uint32_t id) const;

    // The faces and corners this object made.
    EnvelopeRecords records;
    // The dual of every face of the hull the list matches (and of faces that have left it since),
    // for its paraboloid.
    DualTable duals;
    // The arrays one ring walk and one update fill, kept so that a click allocates none.
    Envelope::RingWalk walk;
    std::vector<const Geometry::HullFace*> newFaces;
    std::vector<const Vertex*> remade;
    std::vector<const Vertex*> newVertices;
    std::vector<std::pair<std::size_t, const Vertex*>> remadeEntries;

    // The list holds exactly the faces of the index, in its order (read from the list itself,
    // whose nodes may have been replaced elsewhere).
    bool holdsIndexedFaces(const std::list<Geometry::HullFace*>& envelope) const;
    // Whether a face remade in its old records keeps its ids (a relift) or takes new ones as a
    // new face would (a click).
    enum class Ids { kept, fresh };
    // The entry's face made again from its vertex's ring: in its old records where it has as
    // many corners as before, else in new ones, which take new ids.
    void remake(Entry& entry, const LiftSurface& s, Ids ids);
    bool matches(const LiftSurface& s) const;
    // After the list was brought up to date with hull for s.
    void remember(const ConvexHull& hull, const LiftSurface& s);
};
