/*
 * Places hull records in blocks cut from large chunks, with chunkIndex and chunkUsed marking where
 * the next cut falls. Faces take a released block first and carve when there is none, while
 * vertices are carved each time. Pool records are told from heap ones by their array pointer,
 * which leads into their own block, so release and destroy must ask holds before they clear it.
 */
#include "geometry/hull/HullRecords.h"

#include <new>

#include "geometry/kernel/SpareRecords.h"

using Geometry::HullFace;

HullRecords::~HullRecords() { releaseAll(); }

void* HullRecords::carve(std::size_t size) {
    // A block does not straddle chunks: with 262080 of 262144 bytes used, 64 more still fit, but
    // 96 move on to the next chunk and leave the tail unused. After a rewind that chunk may
    // already exist. `size` must not exceed chunkSize.
    if (chunkIndex < chunks.size() && chunkUsed + size > chunkSize) {
        ++chunkIndex;
        chunkUsed = 0;
    }
    if (chunkIndex >= chunks.size()) {
        chunks.push_back(static_cast<char*>(::operator new(chunkSize)));
        chunkIndex = chunks.size() - 1;
        chunkUsed = 0;
    }
    void* block = chunks[chunkIndex] + chunkUsed;
    chunkUsed += size;
    markInUse(block, size);
    return block;
}

void* HullRecords::spareOrCarved(std::vector<void*>& spare, std::size_t size) {
    if (spare.empty()) return carve(size);
    void* block = spare.back();
    spare.pop_back();
    markInUse(block, size);
    return block;
}

HullFace* HullRecords::makeFace(Vertex* a, Vertex* b, Vertex* c) {
    char* block = static_cast<char*>(spareOrCarved(spareFaces, faceSize));
    return new (block) HullFace(a, b, c, reinterpret_cast<Vertex**>(block + faceCornersOffset),
                                reinterpret_cast<double*>(block + faceNormalOffset));
}

void HullRecords::release(HullFace* f) {
    if (!holds(f)) {
        delete f;
        return;
    }
    // The arrays belong to the block: the destructors must not free them.
    f->vertices = nullptr;
    // With the corner array cleared, holds no longer recognises f, so a face must not be released
    // twice.
    f->normal = nullptr;
    f->~HullFace();
    spareFaces.push_back(f);
    markSpare(f, faceSize);
}

Vertex* HullRecords::makeVertex(double x, double y, double z) {
    char* block = static_cast<char*>(carve(vertexSize));
    auto* coords = reinterpret_cast<double*>(block + vertexCoordsOffset);
    coords[0] = x;
    coords[1] = y;
    coords[2] = z;
    return new (block) Vertex(coords, 3);
}

void HullRecords::destroy(Vertex* v) {
    if (!holds(v)) {
        delete v;
        return;
    }
    v->coords = nullptr;  // in the block, not the vertex's to free
    v->~Vertex();
}

void HullRecords::rewind() {
    // The spare blocks lie in the chunks about to be carved again; left on the list, one block
    // could be handed out twice.
    spareFaces.clear();
    chunkIndex = 0;
    chunkUsed = 0;
    for (char* chunk : chunks) markSpare(chunk, chunkSize);
}

void HullRecords::releaseAll() {
    for (char* chunk : chunks) {
        markInUse(chunk, chunkSize);
        ::operator delete(chunk);
    }
    // Swapping with an empty temporary gives up the capacity too, which clear() would keep.
    std::vector<char*>().swap(chunks);
    std::vector<void*>().swap(spareFaces);
    chunkIndex = 0;
    chunkUsed = 0;
}
