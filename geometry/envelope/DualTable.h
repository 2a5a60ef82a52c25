#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/envelope/UpperEnvelope.h"
#include "geometry/hull/ConvexHull.h"
#include "geometry/hull/HullFace.h"
#include "geometry/kernel/LiftSurface.h"

// The FaceDual of hull faces for one paraboloid, found by face id: each face's dual is worked out
// once and then read by the rings of its three corners. The whole build and the relift fill it
// with every face of the hull; a click's update adds the faces the click made. A hull face never
// changes while it keeps its id (a changed face takes a new one), and ids are never reused, so
// an entry stays right while the paraboloid does.
//
// The entries are found through a hash of the id (open addressing): each ring face costs one
// probe or a few instead of a binary search, which the relift, the whole build and every click's
// remade faces do several times per hull face.
class DualTable {
  public:
    // Every face of `hull` afresh, for the paraboloid `s`.
    void fill(const ConvexHull& hull, const LiftSurface& s);
    // Adds `faces`, new faces of `hull` without an entry yet, for the paraboloid of the last
    // fill. Entries of faces that have left the hull are dropped once they outnumber the hull's
    // faces.
    void add(const std::vector<const Geometry::HullFace*>& faces, const ConvexHull& hull);
    // f's dual: its entry, or worked out afresh where f has none (a face outside the hull's
    // faceMap, which only a broken hull's open ring reaches).
    Envelope::FaceDual of(const Geometry::HullFace* f) const {
        const Envelope::FaceDual* dual = find(f->id);
        return dual ? *dual : Envelope::dualOf(f, surface);
    }
    void clear();
    // The entries held, of faces in the hull and of faces that have left it.
    std::size_t size() const { return entries; }

  private:
    // A slot of the hash: the id of a face and its dual, side by side so that a lookup reads one
    // place in memory.
    struct Slot {
        std::uint32_t id = 0;
        bool taken = false;
        Envelope::FaceDual dual;
    };
    // Multiplier of Fibonacci hashing (2^32 over the golden ratio): ids that follow one another,
    // or run with a common stride, spread over the whole table.
    static constexpr std::uint32_t hashMultiplier = 2654435769u;

    // A power of two of slots, at most half of them taken; empty when nothing was added.
    std::vector<Slot> slots;
    std::size_t entries = 0;  // the slots taken
    LiftSurface surface{0.0, 0.0, 0.0, 0.0};

    void insert(std::uint32_t id, const Envelope::FaceDual& dual);
    // The slots afresh with room for `room` entries, taking the entries of `from`.
    void rehash(std::size_t room, const std::vector<Slot>& from);
    // The slot where the search for id starts: the top bits of its hash, the ones every bit of
    // the id reaches.
    std::size_t home(std::uint32_t id) const {
        const std::uint64_t product = std::uint64_t{id * hashMultiplier} * slots.size();
        return static_cast<std::size_t>(product >> 32);
    }
    // The entry of id, or null.
    const Envelope::FaceDual* find(std::uint32_t id) const {
        if (slots.empty()) return nullptr;
        const std::size_t mask = slots.size() - 1;
        for (std::size_t at = home(id); slots[at].taken; at = (at + 1) & mask) {
            if (slots[at].id == id) return &slots[at].dual;
        }
        return nullptr;
    }
    // Keeps only the entries of faces in the hull's faceMap.
    void dropLeftFaces(const ConvexHull& hull);
};
