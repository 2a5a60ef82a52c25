#pragma once

#include <cstddef>
#include <vector>

#include "geometry/HullFace.h"
#include "geometry/Vertex.h"

namespace HullRecordSizes {
// Blocks keep the alignment that operator new gives.
constexpr std::size_t roundUp(std::size_t size) { return (size + 15) / 16 * 16; }
}  // namespace HullRecordSizes

// Where a ConvexHull keeps the face records it makes and the lifted vertices made for it: blocks
// of two fixed sizes carved from chunks that the hull owns. A face that leaves the hull goes back
// to a list of spare blocks, which the next faces take again; clear() and the destructor release
// every record at once (the chunks stay for the next relift until the hull itself goes). A
// vertex's block holds the record and its three coordinates side by side.
//
// Only the records come from here: the ordered maps and sets (faceMap, vertexMap, each vertex's
// incidentFaces) keep their standard nodes. Where a record lies changes only what followed
// record addresses before, from one heap layout to another: the corner a face's order starts at,
// which face of one insertion's fan takes which id (the horizon cycle starts at the lowest
// address), the cut of coplanar facets (docs/performance.md).
//
// Kept for speed, for the relift at 10,000 points: in wall time bench/instruction_probe's relift
// took 23 to 40 % less in 6 of 7 rounds, and reference_bench's BM_LiftmapRelift/10000 2 to 29 %
// less, with 15 % fewer last-level data misses (callgrind); in instructions a relift gains only
// 4.8 % at 1,000 and 10,000 points, a click under 1 %. Figures in docs/performance.md ("The
// hull's records in a pool").
class HullRecords {
  public:
    HullRecords() = default;
    ~HullRecords();
    HullRecords(const HullRecords&) = delete;
    HullRecords& operator=(const HullRecords&) = delete;

    // HullFace(u, v, w, viewPoint), in a block of the pool.
    Geometry::HullFace* makeFace(Vertex* u, Vertex* v, Vertex* w, const double* viewPoint);
    // HullFace::onHorizonEdge(a, b, p, viewPoint), in a block of the pool.
    Geometry::HullFace* makeFanFace(Vertex* a, Vertex* b, Vertex* p, const double* viewPoint);
    // True when f was made here.
    static bool holds(const Geometry::HullFace* f) { return f->pooled; }
    // The face goes back to the pool (a face made elsewhere is deleted); nothing may refer to it
    // afterwards.
    void release(Geometry::HullFace* f);

    // A vertex at (x, y, z) taking the next vertex id, in a block of the pool.
    Vertex* makeVertex(double x, double y, double z);
    // True when v was made here.
    static bool holds(const Vertex* v) {
        return v->coords == reinterpret_cast<const double*>(reinterpret_cast<const char*>(v) +
                                                            vertexCoordsOffset);
    }
    // Destroys a vertex made here (its sets and maps release their nodes); its block stays
    // until releaseAll or rewind. A vertex made elsewhere is deleted.
    static void destroy(Vertex* v);

    // Every record made here is gone (the caller has destroyed what needs it): the chunks are
    // used again from their start.
    void rewind();
    // The same, and the chunks are freed.
    void releaseAll();

  private:
    static constexpr std::size_t faceSize = HullRecordSizes::roundUp(sizeof(Geometry::HullFace));
    static constexpr std::size_t vertexCoordsOffset = HullRecordSizes::roundUp(sizeof(Vertex));
    static constexpr std::size_t vertexSize =
        vertexCoordsOffset + HullRecordSizes::roundUp(3 * sizeof(double));

    void* faceBlock();

    // Blocks are carved from chunks of this size, in order; rewind starts again at the first.
    static constexpr std::size_t chunkSize = 256 * 1024;
    std::vector<char*> chunks;
    std::size_t chunkIndex = 0;  // the chunk being carved, chunks.size() when none
    std::size_t chunkUsed = 0;
    std::vector<void*> spareFaces;

    void* carve(std::size_t size);
};
