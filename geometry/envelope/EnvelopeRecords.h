#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/hull/HullFace.h"
#include "geometry/kernel/Vertex.h"

// Where the envelope updater keeps the faces and corners it makes: each face is one block of a
// pool owned by this object, holding the face record, its corner array, its plane, its corner
// vertices with their coordinates, and the corners' ids side by side in one short array. A
// corner's id lives in that array (Vertex::id refers to it), so that giving a face and its
// corners new ids writes the face record and one array instead of every corner record.
//
// Kept for speed: after a click every envelope face and corner takes a new id (as a whole rebuild
// gives them); with the ids in per-face arrays that renumbering writes one short array and one
// record per face instead of every corner record, a click and a relift gain by it
// (docs/performance.md), and a relift's envelope is released in one step. The arrays' room for
// at least eight ids lets the renumbering write each with a loop of fixed length: a click 36 %
// fewer instructions at 10,000 points, 11 % at 1,000 (its time, bound by the memory the
// renumbering passes through, within the benchmark's noise).
class EnvelopeRecords {
  public:
    EnvelopeRecords() = default;
    ~EnvelopeRecords() = default;
    EnvelopeRecords(const EnvelopeRecords&) = delete;
    EnvelopeRecords& operator=(const EnvelopeRecords&) = delete;

    // A face with `count` corners, made in order: each corner takes the next vertex id and has
    // room for three coordinates, which the caller fills in. The face has room for a plane of
    // four coefficients and is not numbered yet (Face::initialize numbers it).
    Geometry::HullFace* makeFace(int count);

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
        const std::uint32_t first = vertexIds;  // a local: the stores cannot change it
        if (count <= fixedIdSlots) {
            // The whole array, slots past the corners too: a loop of fixed length compiles to
            // a few vector stores.
            for (int i = 0; i < fixedIdSlots; ++i) ids[i] = first + static_cast<std::uint32_t>(i);
        } else {
            for (int i = 0; i < count; ++i) ids[i] = first + static_cast<std::uint32_t>(i);
        }
        vertexIds += static_cast<std::uint32_t>(count);
        face->id = faceIds++;
    }

  private:
    // Every face has room for at least this many corner ids (most have six or seven corners).
    static constexpr int fixedIdSlots = 8;
    // A face's records are two blocks. The first holds what every renumbering touches, the
    // corners' ids and right after them the face record, so that these lie close together for
    // all faces; the second the face's corner array, its plane, and its corner vertices with
    // their coordinates, which a renumbering never reads.
    static constexpr std::size_t faceOffset(int count) {
        const int slots = count < fixedIdSlots ? fixedIdSlots : count;
        return (static_cast<std::size_t>(slots) * sizeof(std::uint32_t) +
                alignof(Geometry::HullFace) - 1) /
               alignof(Geometry::HullFace) * alignof(Geometry::HullFace);
    }
    // The second block of a face with room for `count` corners, laid out from its start (the
    // face's corner array).
    struct Layout {
        std::size_t plane;    // double[4], after Vertex*[count] at the start
        std::size_t corners;  // Vertex[count]
        std::size_t coords;   // double[3 * count]
        std::size_t size;
    };
    static Layout layoutFor(int count);
    static std::size_t firstBlockSize(int count);

    // Blocks of sizes by corner count, from chunks, with the released ones kept by count.
    class BlockPool {
      public:
        ~BlockPool() { releaseAll(); }
        void* allocate(std::size_t size, int count);
        void release(void* block, std::size_t size, int count);
        void releaseAll();

      private:
        // Memory comes in chunks of this size (a larger block gets a chunk of its own).
        static constexpr std::size_t chunkSize = 64 * 1024;
        struct Chunk {
            void* memory;
            std::size_t size;
        };
        std::vector<Chunk> chunks;
        char* chunkCursor = nullptr;
        std::size_t chunkLeft = 0;
        std::vector<std::vector<void*>> freeBlocks;
    };
    BlockPool idBlocks;      // ids and face records
    BlockPool cornerBlocks;  // corner arrays, planes, corners and coordinates
};
