#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/HullFace.h"
#include "geometry/Vertex.h"

// Where the envelope updater keeps the faces and corners it makes: each face is one block of a
// pool owned by this object, holding the face record, its corner array, its plane, its corner
// vertices with their coordinates, and the corners' ids side by side in one short array. A
// corner's id lives in that array (Vertex::id refers to it), so that giving a face and its
// corners new ids writes the face record and one array instead of every corner record.
//
// Kept for speed: after a click every envelope face and corner takes a new id (as a whole rebuild
// gives them); with the ids in per-face arrays that renumbering writes one short array and one
// record per face instead of every corner record, a click and a relift gain by it
// (docs/performance.md), and a relift's envelope is released in one step.
class EnvelopeRecords {
  public:
    using Point = std::array<double, 3>;

    EnvelopeRecords() = default;
    ~EnvelopeRecords();
    EnvelopeRecords(const EnvelopeRecords&) = delete;
    EnvelopeRecords& operator=(const EnvelopeRecords&) = delete;

    // A face with `count` corners at `at`, made in that order: each corner takes the next vertex
    // id. The face has room for a plane of four coefficients and is not numbered yet
    // (Face::initialize numbers it).
    Geometry::HullFace* makeFace(const Point* at, int count);

    // The face and its corners go back to the pool; nothing may refer to them afterwards.
    void release(Geometry::HullFace* face);
    // Every face made here goes back at once, and the pool's memory is freed.
    void releaseAll();

    // Gives a face made here and its corners the ids a new face with the same corners would
    // take from the counters vertexIds and faceIds (copies of nextVertexId and nextFaceId, which
    // the caller stores back): each corner the next vertex id, in the order they were made, then
    // the face the next face id.
    static void renumber(Geometry::HullFace* face, std::uint32_t& vertexIds,
                         std::uint32_t& faceIds) {
        const int count = face->vertexCount;
        auto* ids =
            reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(face) - faceOffset(count));
        for (int i = 0; i < count; ++i) ids[i] = vertexIds + static_cast<std::uint32_t>(i);
        vertexIds += static_cast<std::uint32_t>(count);
        face->id = faceIds++;
    }

  private:
    // The corners' ids come first in a block, right before the face record, so that the ids and
    // the face's own id and corner count share a cache line or two.
    static constexpr std::size_t faceOffset(int count) {
        return (static_cast<std::size_t>(count) * sizeof(std::uint32_t) +
                alignof(Geometry::HullFace) - 1) /
               alignof(Geometry::HullFace) * alignof(Geometry::HullFace);
    }
    // The block of one face with room for `count` corners, laid out from its start.
    struct Layout {
        std::size_t face;      // the face record, after std::uint32_t ids[count] at the start
        std::size_t pointers;  // Vertex*[count]
        std::size_t plane;     // double[4]
        std::size_t corners;   // Vertex[count]
        std::size_t coords;    // double[3 * count]
        std::size_t size;
    };
    static Layout layoutFor(int count);

    void* allocate(std::size_t size, int count);

    // Memory comes in chunks of this size (a block larger than that gets a chunk of its own).
    static constexpr std::size_t chunkSize = 64 * 1024;
    struct Chunk {
        void* memory;
        std::size_t size;
    };
    std::vector<Chunk> chunks;
    char* chunkCursor = nullptr;
    std::size_t chunkLeft = 0;
    // Released blocks by corner count, waiting to be used again.
    std::vector<std::vector<void*>> freeBlocks;
};
