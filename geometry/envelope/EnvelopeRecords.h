#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/hull/HullFace.h"
#include "geometry/kernel/Vertex.h"

// Where the envelope updater keeps the faces and corners it makes: each face is one block of a
// pool owned by this object, holding the face record, its corner array, its plane, and its
// corner vertices with their coordinates. Kept for speed: a relift's envelope is released in one
// step, and a click's remade faces take blocks the faces they replace gave back.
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

  private:
    // A face's block with room for `count` corners, laid out from its start (the face record).
    struct Layout {
        std::size_t pointers;  // Vertex*[count]: the face's corner array
        std::size_t plane;     // double[4]
        std::size_t corners;   // Vertex[count]
        std::size_t coords;    // double[3 * count]
        std::size_t size;
    };
    static Layout layoutFor(int count);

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
    BlockPool blocks;
};
