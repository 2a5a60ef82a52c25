#include "geometry/envelope/DualTable.h"

#include <utility>

using Geometry::HullFace;

namespace {

// The table holds at most this many entries per face of the hull before the entries of faces
// that have left it are dropped: each drop walks the whole hull, and a click adds only a few
// faces, so drops are rare and their walk is spread over many clicks.
constexpr std::size_t entriesPerLiveFace = 2;
// Slots per entry at the most: a hash at most half full keeps the probes of a lookup short.
constexpr std::size_t slotsPerEntry = 2;

std::size_t powerOfTwoAtLeast(std::size_t n) {
    std::size_t p = 1;
    while (p < n) p *= 2;
    return p;
}

}  // namespace

void DualTable::rehash(std::size_t room, const std::vector<Slot>& from) {
    slots.assign(powerOfTwoAtLeast(slotsPerEntry * room), Slot{});
    entries = 0;
    for (const Slot& slot : from) {
        if (slot.taken) insert(slot.id, slot.dual);
    }
}

void DualTable::insert(std::uint32_t id, const Envelope::FaceDual& dual) {
    if (slotsPerEntry * (entries + 1) > slots.size()) {
        // Full enough to grow.
        std::vector<Slot> from;
        from.swap(slots);
        rehash(2 * (entries + 1), from);
    }
    const std::size_t mask = slots.size() - 1;
    std::size_t at = home(id);
    while (slots[at].taken) at = (at + 1) & mask;
    slots[at].id = id;
    slots[at].taken = true;
    slots[at].dual = dual;
    ++entries;
}

void DualTable::fill(const ConvexHull& hull, const LiftSurface& s) {
    clear();
    surface = s;
    // Room for as many entries as the table holds before it drops the faces that have left, so
    // that the clicks after a fill add theirs without moving the whole table.
    rehash(entriesPerLiveFace * hull.faceMap.size(), {});
    for (const auto& [id, f] : hull.faceMap) insert(id, Envelope::dualOf(f, surface));
}

void DualTable::add(const std::vector<const HullFace*>& faces, const ConvexHull& hull) {
    for (const HullFace* f : faces) insert(f->id, Envelope::dualOf(f, surface));
    if (entries > entriesPerLiveFace * hull.faceMap.size()) dropLeftFaces(hull);
}

void DualTable::dropLeftFaces(const ConvexHull& hull) {
    std::vector<Slot> kept;
    kept.reserve(hull.faceMap.size());
    for (const auto& [id, f] : hull.faceMap) {
        const Envelope::FaceDual* dual = find(id);
        if (dual) kept.push_back({id, true, *dual});
    }
    rehash(entriesPerLiveFace * hull.faceMap.size(), kept);
}

void DualTable::clear() {
    slots.clear();
    entries = 0;
}
