/*
 * Lays an envelope face, its corner vertices and their arrays out in one block of raw memory and
 * builds the objects there with placement new. Blocks are cut from larger chunks; a released one
 * waits in a free list for its corner count and is handed out again before new memory is cut.
 * Chunks go back to the heap only when the whole pool is released, which ends every face at once.
 */
#include "geometry/envelope/EnvelopeRecords.h"

#include <new>

#include "geometry/kernel/SpareRecords.h"

using Geometry::HullFace;

namespace {

// Offset 13 with alignment 8 gives 20 / 8 * 8 = 16, and 16 stays 16.
constexpr std::size_t roundUp(std::size_t offset, std::size_t alignment) {
    return (offset + alignment - 1) / alignment * alignment;
}

}  // namespace

EnvelopeRecords::Layout EnvelopeRecords::layoutFor(int count) {
    const auto n = static_cast<std::size_t>(count);
    Layout layout{};
    layout.pointers = roundUp(sizeof(HullFace), alignof(Vertex*));
    layout.plane = roundUp(layout.pointers + n * sizeof(Vertex*), alignof(double));
    layout.corners = roundUp(layout.plane + 4 * sizeof(double), alignof(Vertex));
    layout.coords = roundUp(layout.corners + n * sizeof(Vertex), alignof(double));
    // Rounding the end to the strictest alignment keeps the next block cut from the same chunk
    // aligned too.
    layout.size = roundUp(layout.coords + 3 * n * sizeof(double), alignof(std::max_align_t));
    return layout;
}

void* EnvelopeRecords::BlockPool::allocate(std::size_t size, int count) {
    const auto sizeClass = static_cast<std::size_t>(count);
    // The corner count alone fixes a block's size, so any block in this list fits.
    if (sizeClass < freeBlocks.size() && !freeBlocks[sizeClass].empty()) {
        void* block = freeBlocks[sizeClass].back();
        freeBlocks[sizeClass].pop_back();
        markInUse(block, size);
        return block;
    }
    if (size > chunkSize) {
        void* own = ::operator new(size);
        chunks.push_back({own, size});
        return own;
    }
    // The tail of the old chunk stays unused until releaseAll. chunkLeft starts at 0, so the first
    // ordinary block also gets its chunk here.
    if (size > chunkLeft) {
        chunkCursor = static_cast<char*>(::operator new(chunkSize));
        chunks.push_back({chunkCursor, chunkSize});
        chunkLeft = chunkSize;
    }
    void* block = chunkCursor;
    chunkCursor += size;
    chunkLeft -= size;
    return block;
}

void EnvelopeRecords::BlockPool::release(void* block, std::size_t size, int count) {
    const auto sizeClass = static_cast<std::size_t>(count);
    if (sizeClass >= freeBlocks.size()) freeBlocks.resize(sizeClass + 1);
    freeBlocks[sizeClass].push_back(block);
    markSpare(block, size);
}

void EnvelopeRecords::BlockPool::releaseAll() {
    for (const Chunk& chunk : chunks) {
        // Blocks released earlier still carry their markSpare mark, so the whole chunk is marked
        // in use before it is deleted.
        markInUse(chunk.memory, chunk.size);
        ::operator delete(chunk.memory);
    }
    std::vector<Chunk>().swap(chunks);
    chunkCursor = nullptr;
    chunkLeft = 0;
    // The free lists point into the chunks just deleted, so they must go with them.
    std::vector<std::vector<void*>>().swap(freeBlocks);
}

HullFace* EnvelopeRecords::makeFace(int count) {
    const Layout layout = layoutFor(count);
    char* block = static_cast<char*>(blocks.allocate(layout.size, count));
    auto* pointers = reinterpret_cast<Vertex**>(block + layout.pointers);
    auto* plane = reinterpret_cast<double*>(block + layout.plane);
    auto* corners = reinterpret_cast<Vertex*>(block + layout.corners);
    auto* coords = reinterpret_cast<double*>(block + layout.coords);
    for (int i = 0; i < count; ++i) {
        double* xyz = coords + 3 * i;
        for (int axis = 0; axis < 3; ++axis) xyz[axis] = 0.0;
        pointers[i] = new (corners + i) Vertex(xyz, 3);
    }
    // The record sits at the block's start, which lets release turn the face pointer back into the
    // block.
    auto* face = new (block) HullFace();
    face->vertices = pointers;
    face->vertexCount = count;
    face->normal = plane;
    return face;
}

void EnvelopeRecords::release(HullFace* face) {
    // This must still be the count given to makeFace: it decides both the layout and the free
    // list.
    const int count = face->vertexCount;
    const Layout layout = layoutFor(count);
    char* block = reinterpret_cast<char*>(face);
    // Corners are found by their place in the block, so reordering face->vertices does no harm
    // here.
    auto* corners = reinterpret_cast<Vertex*>(block + layout.corners);
    // The arrays belong to the block: the destructors must not free them.
    for (int i = 0; i < count; ++i) {
        corners[i].coords = nullptr;
        corners[i].~Vertex();
    }
    face->vertices = nullptr;
    face->normal = nullptr;
    face->~HullFace();
    blocks.release(block, layout.size, count);
}

void EnvelopeRecords::releaseAll() {
    // The faces still in use hold no memory of their own outside their blocks (their corners'
    // incident sets and maps are empty), so their memory can go without running destructors.
    blocks.releaseAll();
}
