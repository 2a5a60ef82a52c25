#include "geometry/envelope/EnvelopeUpdater.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "geometry/kernel/Face.h"
#include "geometry/kernel/Vertex.h"

using Geometry::HullFace;

namespace {

// A whole rebuild leaves room in its index for this many times the vertices it has.
constexpr std::size_t indexRoomFactor = 2;
// Slots of the position hash per entry at the least: a hash at most half full keeps the probes
// of a lookup short.
constexpr std::size_t positionSlotsPerEntry = 2;
// Multiplier of Fibonacci hashing (2^32 over the golden ratio): ids that follow one another, or
// run with a common stride, spread over the whole table.
constexpr std::uint32_t hashMultiplier = 2654435769u;
constexpr std::uint32_t noPosition = std::numeric_limits<std::uint32_t>::max();

}  // namespace

EnvelopeUpdater::~EnvelopeUpdater() = default;

void EnvelopeUpdater::release(std::list<HullFace*>& envelope) {
    if (!holdsIndexedFaces(envelope)) {
        // Faces put in the list elsewhere are deleted; the pool takes back its own.
        std::vector<const HullFace*> own;
        own.reserve(index.size());
        for (const Entry& entry : index) own.push_back(entry.record);
        std::sort(own.begin(), own.end());
        for (HullFace* face : envelope) {
            if (std::binary_search(own.begin(), own.end(), face)) continue;
            for (int i = 0; i < face->vertexCount; ++i) delete face->vertices[i];
            delete face;
        }
    }
    envelope.clear();
    current = nullptr;
    index.clear();
    positions.clear();
    duals.clear();
    records.releaseAll();
}

void EnvelopeUpdater::remake(Entry& entry, const LiftSurface& s, Ids ids) {
    Envelope::walkRing(entry.vertex, duals, s, walk);
    if (static_cast<int>(walk.corners.size()) != entry.record->vertexCount) {
        records.release(entry.record);
        entry.record = *entry.face =
            Envelope::makeEnvelopeFace(entry.vertex, walk.corners, s, &records);
        return;
    }
    if (ids == Ids::fresh) Envelope::renumberEnvelopeFace(entry.record);
    Envelope::placeCorners(entry.record, entry.vertex, walk.corners, s);
}

std::size_t EnvelopeUpdater::homeOf(std::uint32_t id) const {
    const std::uint64_t product = std::uint64_t{id * hashMultiplier} * positions.size();
    return static_cast<std::size_t>(product >> 32);
}

std::size_t EnvelopeUpdater::positionOf(std::uint32_t id) const {
    if (positions.empty()) return index.size();
    const std::size_t mask = positions.size() - 1;
    for (std::size_t at = homeOf(id); positions[at].position != noPosition; at = (at + 1) & mask) {
        if (positions[at].id == id) return positions[at].position;
    }
    return index.size();
}

void EnvelopeUpdater::notePosition(std::uint32_t id, std::size_t position) {
    if (positionSlotsPerEntry * (position + 1) > positions.size()) {
        indexPositions();
        return;
    }
    const std::size_t mask = positions.size() - 1;
    std::size_t at = homeOf(id);
    while (positions[at].position != noPosition) at = (at + 1) & mask;
    positions[at] = {id, static_cast<std::uint32_t>(position)};
}

void EnvelopeUpdater::indexPositions() {
    // Room for as many entries as the index has room for.
    std::size_t size = 1;
    while (size < positionSlotsPerEntry * std::max(index.capacity(), index.size() + 1)) size *= 2;
    positions.assign(size, PositionSlot{0, noPosition});
    const std::size_t mask = positions.size() - 1;
    for (std::size_t k = 0; k < index.size(); ++k) {
        std::size_t at = homeOf(index[k].vertexId);
        while (positions[at].position != noPosition) at = (at + 1) & mask;
        positions[at] = {index[k].vertexId, static_cast<std::uint32_t>(k)};
    }
}

bool EnvelopeUpdater::holdsIndexedFaces(const std::list<HullFace*>& envelope) const {
    if (current == nullptr || envelope.size() != index.size()) return false;
    auto face = envelope.begin();
    for (const Entry& entry : index) {
        if (*face++ != entry.record) return false;
    }
    return true;
}

bool EnvelopeUpdater::matches(const LiftSurface& s) const {
    return surface.slope == s.slope && surface.centerX == s.centerX &&
           surface.centerY == s.centerY && surface.offset == s.offset;
}

void EnvelopeUpdater::remember(const ConvexHull& hull, const LiftSurface& s) {
    current = &hull;
    surface = s;
    firstUnseenFaceId = nextFaceId;
    faceCount = hull.faceMap.size();
}

void EnvelopeUpdater::rebuild(const ConvexHull& hull, const LiftSurface& s,
                              std::list<HullFace*>& envelope) {
    release(envelope);
    buildUpperEnvelope(hull, s, envelope, records, duals);
    if (envelope.empty()) return;
    // One face per hull vertex, both in ascending vertex id, with room for as many clicks
    // again before the entries move.
    index.reserve(indexRoomFactor * hull.vertexMap.size());
    auto face = envelope.begin();
    for (const auto& [id, v] : hull.vertexMap) {
        index.push_back({v, id, face, *face, v->incidentFaces.size()});
        ++face;
    }
    indexPositions();
    remember(hull, s);
}

// After insertions into the hull:
// 1. The faces to make again: those of the corners of the new hull faces (from
//    firstUnseenFaceId on), and of the vertices the list has no face for yet, which must be the
//    newest ones.
// 2. Every other vertex keeps its face only if it kept its ring. It gained no face (it is no
//    corner of a new one), so it lost none exactly when the incident counts of the remade
//    vertices account for the change of 3 x (number of faces). The list's vertices must also
//    be the hull's oldest ones: vertices leave a hull only all at once (clear), after which
//    every id is new. Otherwise rebuild. Nothing has taken an id yet.
// 3. The new hull faces' duals join the table; every other face's dual is there already. A
//    remade vertex gets a new face from the rebuild's steps, in its place in the list (in the
//    records of its old face where it has as many corners, numbered afresh); every other face
//    stays as it is. The ids the faces hold differ from a rebuild's; what is drawn
//    (the faces, their corner cycles, the list's order) is the same.
void EnvelopeUpdater::update(const ConvexHull& hull, const LiftSurface& s,
                             std::list<HullFace*>& envelope) {
    if (current != &hull || !hull.valid || hull.flat || index.empty() ||
        index.size() != envelope.size() || !matches(s)) {
        rebuild(hull, s, envelope);
        return;
    }

    // 1.
    //    The new faces share most of their corners (a click's faces form a fan around its
    //    point), so each corner is kept once by a look through the few kept so far.
    remade.clear();
    newFaces.clear();
    const auto keepOnce = [this](const Vertex* v) {
        if (std::find(remade.begin(), remade.end(), v) == remade.end()) remade.push_back(v);
    };
    for (auto it = hull.faceMap.lower_bound(firstUnseenFaceId); it != hull.faceMap.end(); ++it) {
        newFaces.push_back(it->second);
        for (int c = 0; c < it->second->vertexCount; ++c) keepOnce(it->second->vertices[c]);
    }
    //    The vertices newer than the list's are the last of the hull's, found from its end.
    newVertices.clear();
    for (auto it = hull.vertexMap.rbegin();
         it != hull.vertexMap.rend() && it->first > index.back().vertexId; ++it) {
        newVertices.push_back(it->second);
        keepOnce(it->second);
    }
    std::reverse(newVertices.begin(), newVertices.end());

    // 2.
    bool keeps = index.size() + newVertices.size() == hull.vertexMap.size() &&
                 hull.vertexMap.begin()->first == index.front().vertexId;
    std::size_t degreeNow = 0;
    std::size_t degreeBefore = 0;
    // The remade vertices that have an entry, with its position, in ascending position.
    remadeEntries.clear();
    // Each remade vertex must be the hull's: the record its entry holds (the list's vertices are
    // the hull's oldest), or one of the new vertices.
    for (const Vertex* v : remade) {
        degreeNow += v->incidentFaces.size();
        const std::size_t at = positionOf(v->id);
        if (at < index.size()) {
            const Entry& entry = index[at];
            keeps = keeps && entry.vertex == v;
            degreeBefore += entry.degree;
            remadeEntries.emplace_back(at, v);
        } else {
            // Only new vertices lack a face.
            keeps =
                keeps && std::find(newVertices.begin(), newVertices.end(), v) != newVertices.end();
        }
    }
    keeps = keeps && 3 * hull.faceMap.size() - degreeNow == 3 * faceCount - degreeBefore;
    // Remade in ascending position, that is in ascending vertex id.
    std::sort(remadeEntries.begin(), remadeEntries.end());
    if (!keeps) {
        rebuild(hull, s, envelope);
        return;
    }

    // 3.
    duals.add(newFaces, hull);
    for (const auto& [at, v] : remadeEntries) {
        Entry& entry = index[at];
        remake(entry, s, Ids::fresh);
        entry.degree = v->incidentFaces.size();
    }
    for (const Vertex* v : newVertices) {
        Envelope::walkRing(v, duals, s, walk);
        HullFace* face = Envelope::makeEnvelopeFace(v, walk.corners, s, &records);
        index.push_back(
            {v, v->id, envelope.insert(envelope.end(), face), face, v->incidentFaces.size()});
        notePosition(v->id, index.size() - 1);
    }
    remember(hull, s);
}

// After a relift that kept the hull's faces:
// 1. The list must match the hull it was made for: the same faces (none newer), one entry per
//    vertex, each vertex with the degree it had.
// 2. The entries, and the list's nodes with them, take the hull's new vertex order.
// 3. Each face takes its corners from the rebuild's own steps, written into its corner records
//    in ring order and then ordered as makeEnvelopeFace orders them, and its new plane.
void EnvelopeUpdater::relift(const ConvexHull& hull, const LiftSurface& s,
                             std::list<HullFace*>& envelope) {
    // 1.
    const bool sameFaces = current == &hull && hull.valid && !hull.flat && !index.empty() &&
                           holdsIndexedFaces(envelope) && hull.faceMap.size() == faceCount &&
                           hull.faceMap.rbegin()->first < firstUnseenFaceId &&
                           index.size() == hull.vertexMap.size();
    if (!sameFaces) {
        rebuild(hull, s, envelope);
        return;
    }
    // 2. Where each vertex's entry now goes: most relifts keep the order of the last one, or
    //    reverse the order of the clicks; any other order is matched by address.
    std::vector<const Vertex*> order;
    order.reserve(hull.vertexMap.size());
    for (const auto& entry : hull.vertexMap) order.push_back(entry.second);
    const std::size_t n = index.size();
    bool same = true;
    bool reversed = true;
    for (std::size_t i = 0; i < n; ++i) {
        same = same && index[i].vertex == order[i];
        reversed = reversed && index[i].vertex == order[n - 1 - i];
    }
    std::vector<std::pair<const Vertex*, std::size_t>> byVertex;
    if (!same && !reversed) {
        byVertex.reserve(n);
        for (std::size_t i = 0; i < n; ++i) byVertex.emplace_back(index[i].vertex, i);
        std::sort(byVertex.begin(), byVertex.end());
    }
    std::vector<Entry> reordered;
    reordered.reserve(index.capacity());
    auto vertexEntry = hull.vertexMap.begin();
    for (std::size_t i = 0; i < n; ++i, ++vertexEntry) {
        const Vertex* v = order[i];
        std::size_t from = same ? i : n - 1 - i;
        if (!same && !reversed) {
            const auto at = std::lower_bound(byVertex.begin(), byVertex.end(),
                                             std::make_pair(v, std::size_t{0}));
            if (at == byVertex.end() || at->first != v) {
                rebuild(hull, s, envelope);
                return;
            }
            from = at->second;
        }
        if (index[from].degree != v->incidentFaces.size()) {
            rebuild(hull, s, envelope);
            return;
        }
        reordered.push_back(index[from]);
        reordered.back().vertexId = vertexEntry->first;
    }
    for (Entry& entry : reordered) envelope.splice(envelope.end(), envelope, entry.face);
    index.swap(reordered);
    indexPositions();

    // 3. Each hull face's dual once; one set of arrays for every ring.
    duals.fill(hull, s);
    for (Entry& entry : index) remake(entry, s, Ids::kept);
    remember(hull, s);
}
