#include "geometry/EnvelopeUpdater.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "geometry/Face.h"
#include "geometry/Vertex.h"

using Geometry::HullFace;

namespace {

// The ids a whole rebuild would give a face that was made before with the same corners: its
// corners (whose ids run consecutively in the order they were made) take the next vertex ids
// in that order, then the face takes the next face id.
void renumber(HullFace* face) {
    std::uint32_t first = std::numeric_limits<std::uint32_t>::max();
    for (int i = 0; i < face->vertexCount; ++i) first = std::min(first, face->vertices[i]->id);
    for (int i = 0; i < face->vertexCount; ++i) {
        Vertex* corner = face->vertices[i];
        corner->id = nextVertexId + (corner->id - first);
    }
    nextVertexId += static_cast<std::uint32_t>(face->vertexCount);
    face->id = nextFaceId++;
}

// A new envelope face for v from the rebuild's steps, the duals of its ring worked out afresh.
HullFace* freshFace(const Vertex* v, const Envelope::Surface& s) {
    const std::vector<const HullFace*> ring = Envelope::ringOf(v);
    std::vector<Envelope::FaceDual> duals;
    duals.reserve(ring.size());
    for (const HullFace* f : ring) duals.push_back(Envelope::dualOf(f, s));
    return Envelope::makeEnvelopeFace(v, Envelope::ringCorners(v, ring, duals, s), s);
}

void releaseFace(HullFace* face) {
    for (int i = 0; i < face->vertexCount; ++i) delete face->vertices[i];
    delete face;
}

}  // namespace

void EnvelopeUpdater::forget() {
    current = nullptr;
    index.clear();
}

bool EnvelopeUpdater::matches(const Envelope::Surface& s) const {
    return surface.slope == s.slope && surface.centerX == s.centerX &&
           surface.centerY == s.centerY && surface.offset == s.offset;
}

void EnvelopeUpdater::remember(const ConvexHull& hull, const Envelope::Surface& s) {
    current = &hull;
    surface = s;
    firstUnseenFaceId = nextFaceId;
    faceCount = hull.faceMap.size();
}

void EnvelopeUpdater::rebuild(const ConvexHull& hull, double slope, double centerX, double centerY,
                              double offset, std::list<HullFace*>& envelope) {
    forget();
    releaseEnvelope(envelope);
    buildUpperEnvelope(hull, slope, centerX, centerY, offset, envelope);
    if (envelope.empty()) return;
    // One face per hull vertex, both in ascending vertex id.
    auto face = envelope.begin();
    for (const auto& [id, v] : hull.vertexMap) {
        index.emplace_hint(index.end(), id, Entry{face++, v->incidentFaces.size()});
    }
    remember(hull, {slope, centerX, centerY, offset});
}

// After insertions into the hull:
// 1. The faces to make again: those of the corners of the new hull faces (from
//    firstUnseenFaceId on), and of the vertices the list has no face for yet, which must be the
//    newest ones.
// 2. Every other vertex keeps its face only if it kept its ring. It gained no face (it is no
//    corner of a new one), so it lost none exactly when the incident counts of the remade
//    vertices account for the change of 3 x (number of faces). Its face must also be the one
//    the list holds for it. Otherwise rebuild. Nothing has taken an id yet.
// 3. In ascending vertex id, as a rebuild goes: a remade vertex gets a new face from the
//    rebuild's steps, in its place in the list; every other face takes new ids.
void EnvelopeUpdater::update(const ConvexHull& hull, double slope, double centerX, double centerY,
                             double offset, std::list<HullFace*>& envelope) {
    const Envelope::Surface s{slope, centerX, centerY, offset};
    if (current != &hull || !hull.valid || hull.flat || index.empty() ||
        index.size() != envelope.size() || !matches(s)) {
        rebuild(hull, slope, centerX, centerY, offset, envelope);
        return;
    }

    // 1.
    std::vector<const Vertex*> remade;
    for (auto it = hull.faceMap.lower_bound(firstUnseenFaceId); it != hull.faceMap.end(); ++it) {
        for (int c = 0; c < it->second->vertexCount; ++c) remade.push_back(it->second->vertices[c]);
    }
    const std::uint32_t newestIndexed = index.rbegin()->first;
    const auto firstNew = hull.vertexMap.upper_bound(newestIndexed);
    std::size_t newVertices = 0;
    for (auto it = firstNew; it != hull.vertexMap.end(); ++it, ++newVertices) {
        remade.push_back(it->second);
    }
    const auto byId = [](const Vertex* a, const Vertex* b) { return a->id < b->id; };
    std::sort(remade.begin(), remade.end(), byId);
    remade.erase(std::unique(remade.begin(), remade.end()), remade.end());

    // 2.
    bool keeps = index.size() + newVertices == hull.vertexMap.size();
    std::size_t degreeNow = 0;
    std::size_t degreeBefore = 0;
    for (const Vertex* v : remade) {
        const auto inHull = hull.vertexMap.find(v->id);
        keeps = keeps && inHull != hull.vertexMap.end() && inHull->second == v;
        degreeNow += v->incidentFaces.size();
        const auto entry = index.find(v->id);
        if (entry != index.end()) degreeBefore += entry->second.degree;
    }
    keeps = keeps && 3 * hull.faceMap.size() - degreeNow == 3 * faceCount - degreeBefore;
    auto vertex = hull.vertexMap.begin();
    for (auto entry = index.begin(); keeps && entry != index.end(); ++entry, ++vertex) {
        keeps = vertex != firstNew && vertex->first == entry->first;
    }
    if (!keeps) {
        rebuild(hull, slope, centerX, centerY, offset, envelope);
        return;
    }

    // 3.
    auto next = remade.begin();
    auto entry = index.begin();
    for (const auto& [id, v] : hull.vertexMap) {
        if (next == remade.end() || (*next)->id != id) {
            renumber(*entry->second.face);
            ++entry;
            continue;
        }
        ++next;
        HullFace* face = freshFace(v, s);
        if (entry != index.end() && entry->first == id) {
            releaseFace(*entry->second.face);
            *entry->second.face = face;
            entry->second.degree = v->incidentFaces.size();
            ++entry;
            continue;
        }
        const auto at = entry == index.end() ? envelope.end() : entry->second.face;
        index.emplace_hint(entry, id, Entry{envelope.insert(at, face), v->incidentFaces.size()});
    }
    remember(hull, s);
}
