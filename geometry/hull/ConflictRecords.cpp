/*
 * Keeps for each pending point of a batch one hull face that it sees, or null, so that an
 * insertion can ask seedOf for it. Points that share a face form a linked list: bucket holds the
 * head by face id, nextInBucket the links, both as point indices. start fills the lists, handOn
 * must follow each insertion, in index order, to move the points of removed faces, and stop drops
 * everything.
 */
#include "geometry/hull/ConflictRecords.h"

#include "geometry/hull/HullVisibility.h"

using Geometry::HullFace;

void ConflictRecords::start(const std::vector<Vertex*>& points, std::size_t first,
                            const Geometry::HullFaceMap& faceMap) {
    // Only the address is kept, and handOn reads through it, so the vector must outlive the batch.
    batch = &points;
    firstPending = first;
    active = true;
    // Slots count from this id: with first face 40 and nextFaceId 52 there are 12, and face 43 has
    // slot 3.
    firstFaceId = faceMap.empty() ? nextFaceId : faceMap.begin()->first;
    bucket.assign(nextFaceId - firstFaceId, none);
    conflict.assign(points.size(), nullptr);
    nextInBucket.assign(points.size(), none);
    for (std::size_t i = first; i < points.size(); ++i) {
        for (const auto& entry : faceMap) {
            if (HullVisibility::sees(entry.second, points[i])) {
                assign(i, entry.second);
                break;
            }
        }
    }
}

void ConflictRecords::stop() {
    active = false;
    batch = nullptr;
    bucket.clear();
    conflict.clear();
    nextInBucket.clear();
}

HullFace* ConflictRecords::seedOf(std::size_t index) const {
    return active && index < conflict.size() ? conflict[index] : nullptr;
}

int& ConflictRecords::headOf(std::uint32_t faceId) {
    const std::size_t slot = faceId - firstFaceId;
    // Faces made since start have ids past the table; growing it invalidates references returned
    // earlier.
    if (slot >= bucket.size()) bucket.resize(nextFaceId - firstFaceId, none);
    return bucket[slot];
}

// Pushes the point at the list's front without unlinking it elsewhere, so it must be in no live
// list.
void ConflictRecords::assign(std::size_t index, HullFace* f) {
    conflict[index] = f;
    int& head = headOf(f->id);
    nextInBucket[index] = head;
    head = static_cast<int>(index);
}

void ConflictRecords::handOn(std::size_t inserted, const std::vector<std::uint32_t>& removed,
                             const std::vector<HullFace*>& fan,
                             const std::vector<HullFace*>& beyond) {
    firstPending = inserted + 1;
    conflict[inserted] = nullptr;
    for (const std::uint32_t gone : removed) {
        int& head = headOf(gone);
        int index = head;
        // Emptied before the loop, because assign may resize bucket and leave head dangling.
        head = none;
        while (index != none) {
            // Read first, since assign overwrites this link.
            const int following = nextInBucket[index];
            const auto point = static_cast<std::size_t>(index);
            // Points already inserted (the one just now) keep no record.
            if (point >= firstPending) {
                const Vertex* q = (*batch)[point];
                HullFace* next = nullptr;
                for (HullFace* f : fan) {
                    if (HullVisibility::sees(f, q)) {
                        next = f;
                        break;
                    }
                }
                for (std::size_t i = 0; !next && i < beyond.size(); ++i) {
                    if (beyond[i] && HullVisibility::sees(beyond[i], q)) next = beyond[i];
                }
                if (next) {
                    assign(point, next);
                } else {
                    // Now in no list, the point is not tested again in this batch.
                    conflict[point] = nullptr;
                }
            }
            index = following;
        }
    }
}
