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

void DualTable::rehash(std::size_t entries, const std::vector<std::uint32_t>& ids) {
    slots.assign(powerOfTwoAtLeast(slotsPerEntry * entries), Slot{0, emptySlot});
    const std::size_t mask = slots.size() - 1;
    for (std::size_t k = 0; k < ids.size(); ++k) {
        std::size_t at = home(ids[k]);
        while (slots[at].entry != emptySlot) at = (at + 1) & mask;
        slots[at] = {ids[k], static_cast<std::uint32_t>(k)};
    }
}

void DualTable::insert(std::uint32_t id, const Envelope::FaceDual& dual) {
    if (slotsPerEntry * (duals.size() + 1) > slots.size()) {
        // Full enough to grow: the ids of the entries come from the slots themselves.
        std::vector<std::uint32_t> ids(duals.size());
        for (const Slot& slot : slots) {
            if (slot.entry != emptySlot) ids[slot.entry] = slot.id;
        }
        rehash(2 * (duals.size() + 1), ids);
    }
    const std::size_t mask = slots.size() - 1;
    std::size_t at = home(id);
    while (slots[at].entry != emptySlot) at = (at + 1) & mask;
    slots[at] = {id, static_cast<std::uint32_t>(duals.size())};
    duals.push_back(dual);
}

void DualTable::fill(const ConvexHull& hull, const LiftSurface& s) {
    clear();
    surface = s;
    // Room for as many entries as the table holds before it drops the faces that have left, so
    // that the clicks after a fill add theirs without moving the whole table.
    const std::size_t room = entriesPerLiveFace * hull.faceMap.size();
    duals.reserve(room);
    rehash(room, {});
    for (const auto& [id, f] : hull.faceMap) insert(id, Envelope::dualOf(f, surface));
}

void DualTable::add(const std::vector<const HullFace*>& faces, const ConvexHull& hull) {
    for (const HullFace* f : faces) insert(f->id, Envelope::dualOf(f, surface));
    if (duals.size() > entriesPerLiveFace * hull.faceMap.size()) dropLeftFaces(hull);
}

void DualTable::dropLeftFaces(const ConvexHull& hull) {
    std::vector<Envelope::FaceDual> kept;
    std::vector<std::uint32_t> keptIds;
    kept.reserve(entriesPerLiveFace * hull.faceMap.size());
    keptIds.reserve(hull.faceMap.size());
    for (const auto& [id, f] : hull.faceMap) {
        const Envelope::FaceDual* dual = find(id);
        if (!dual) continue;
        kept.push_back(*dual);
        keptIds.push_back(id);
    }
    duals.swap(kept);
    rehash(entriesPerLiveFace * hull.faceMap.size(), keptIds);
}

void DualTable::clear() {
    duals.clear();
    slots.clear();
}
