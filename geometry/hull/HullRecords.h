#pragma once

#include <cstddef>
#include <vector>

#include "geometry/hull/HullFace.h"
#include "geometry/kernel/Vertex.h"

namespace HullRecordSizes {
// Blocks keep the alignment that operator new gives.
constexpr std::size_t roundUp(std::size_t size) { return (size + 15) / 16 * 16; }
}  // namespace HullRecordSizes

// Where a ConvexHull keeps the face records it makes and the lifted vertices made for it: blocks
// carved from chunks that the hull owns. A face that leaves goes back to a list of spare blocks,
// which the next faces take again; clear() and the destructor release every record at once (the
// chunks stay for the next relift until the hull itself goes). A vertex's block holds the record
// and its three coordinates side by side, a face's its corner array and normal.
//
// Where a record lies changes nothing the hull decides: corner cycles and the horizon start at
// the corner first in the plane, never at the lowest address.
//
// Kept for speed: a re-insertion and a click allocate no hull record from the heap.
class HullRecords {
  public:
    HullRecords() = default;
    ~HullRecords();
    HullRecords(const HullRecords&) = delete;
    HullRecords& operator=(const HullRecords&) = delete;

    // HullFace(a, b, c): corners running a -> b -> c seen from outside, in a block of the pool.
    Geometry::HullFace* makeFace(Vertex* a, Vertex* b, Vertex* c);
    // True when f was made here.
    static bool holds(const Geometry::HullFace* f) {
        return reinterpret_cast<const char*>(f->vertices) ==
               reinterpret_cast<const char*>(f) + faceCornersOffset;
    }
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
    // Destroys a vertex made here (its incident array is released); its block stays
    // until releaseAll or rewind. A vertex made elsewhere is deleted.
    static void destroy(Vertex* v);

    // Every record made here is gone (the caller has destroyed what needs it): the chunks are
    // used again from their start.
    void rewind();
    // The same, and the chunks are freed.
    void releaseAll();

  private:
    // A face's block: the record, then its corner array and its normal.
    static constexpr std::size_t faceCornersOffset =
        HullRecordSizes::roundUp(sizeof(Geometry::HullFace));
    static constexpr std::size_t faceNormalOffset =
        faceCornersOffset + HullRecordSizes::roundUp(3 * sizeof(Vertex*));
    static constexpr std::size_t faceSize =
        faceNormalOffset + HullRecordSizes::roundUp(3 * sizeof(double));
    static constexpr std::size_t vertexCoordsOffset = HullRecordSizes::roundUp(sizeof(Vertex));
    static constexpr std::size_t vertexSize =
        vertexCoordsOffset + HullRecordSizes::roundUp(3 * sizeof(double));

    // A block of `size` from the spare list, or carved when that is empty.
    void* spareOrCarved(std::vector<void*>& spare, std::size_t size);

    // Blocks are carved from chunks of this size, in order; rewind starts again at the first.
    static constexpr std::size_t chunkSize = 256 * 1024;
    std::vector<char*> chunks;
    std::size_t chunkIndex = 0;  // the chunk being carved, chunks.size() when none
    std::size_t chunkUsed = 0;
    std::vector<void*> spareFaces;

    void* carve(std::size_t size);
};
