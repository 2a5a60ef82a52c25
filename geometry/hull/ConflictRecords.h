#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "geometry/hull/HullFace.h"
#include "geometry/kernel/Vertex.h"

// Seeds for the visible-region search while a batch of points (a relift's) goes into the hull
// in a known order: each point still to be inserted keeps one hull face it sees, its conflict
// face. A face that leaves the hull hands its points on: each to a new fan face it sees, or else
// to a face beyond the horizon that it sees. That choice is complete: a point's visible region
// is connected (see VisibleRegion.h), so if it sees any face that stays, a path of faces it sees
// runs from the removed face to it and crosses the horizon into a face beyond; if it sees none
// that stays, it sees a fan face, since a lifted point is never inside the hull. The side test
// is exact, so the argument holds; a point left without a record would only be inserted by the
// scan.
// The records only choose where a search starts; what the search finds is the scan's result
// whatever the seed, so the faces and ids are those of inserting the points one by one.
class ConflictRecords {
  public:
    // Records for points[first..] of the batch, each given the first face of faceMap (in id
    // order) that it sees. The faces must be the hull's, linked, and the hull solid.
    void start(const std::vector<Vertex*>& points, std::size_t first,
               const Geometry::HullFaceMap& faceMap);
    bool started() const { return active; }
    // No records (the batch ended).
    void stop();

    // The conflict face of points[index], or null when it has none.
    Geometry::HullFace* seedOf(std::size_t index) const;

    // points[inserted] has just gone in: the faces with the ids `removed` left the hull, `fan`
    // replaced them, and `beyond` are the faces across the horizon (some may repeat or be null).
    // The records of the removed faces move on as described above.
    void handOn(std::size_t inserted, const std::vector<std::uint32_t>& removed,
                const std::vector<Geometry::HullFace*>& fan,
                const std::vector<Geometry::HullFace*>& beyond);

  private:
    static constexpr int none = -1;
    // Face ids from this one on index `bucket`; every face of the hull while records are kept
    // was made at or after their start, or was in faceMap then.
    std::uint32_t firstFaceId = 0;
    // Per face (by id - firstFaceId): the first point whose conflict face it is; the points of
    // one face are chained through nextInBucket.
    std::vector<int> bucket;
    std::vector<Geometry::HullFace*> conflict;  // per point of the batch
    std::vector<int> nextInBucket;              // per point of the batch
    const std::vector<Vertex*>* batch = nullptr;
    std::size_t firstPending = 0;  // points before this one are in the hull
    bool active = false;

    int& headOf(std::uint32_t faceId);
    void assign(std::size_t index, Geometry::HullFace* f);
};
