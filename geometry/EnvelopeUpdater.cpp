#include "geometry/EnvelopeUpdater.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "geometry/Face.h"
#include "geometry/SpareRecords.h"
#include "geometry/Vertex.h"

using Geometry::HullFace;

namespace {

// The smallest id of a face's corners: the one made first, since a face's corners take
// consecutive ids in the order they are made.
std::uint32_t firstCornerIdOf(const HullFace* face) {
    std::uint32_t first = std::numeric_limits<std::uint32_t>::max();
    for (int i = 0; i < face->vertexCount; ++i) first = std::min(first, face->vertices[i]->id);
    return first;
}

// The ids a whole rebuild would give a face that was made before with the same corners, the
// first of which holds firstCornerId: its corners take the next vertex ids in the order they
// were made, then the face takes the next face id. Returns the new first corner id.
std::uint32_t renumber(HullFace* face, std::uint32_t firstCornerId) {
    const std::uint32_t first = nextVertexId;
    for (int i = 0; i < face->vertexCount; ++i) {
        Vertex* corner = face->vertices[i];
        corner->id = first + (corner->id - firstCornerId);
    }
    nextVertexId += static_cast<std::uint32_t>(face->vertexCount);
    face->id = nextFaceId++;
    return first;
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

EnvelopeUpdater::~EnvelopeUpdater() { releaseSpares(); }

void EnvelopeUpdater::forget() {
    current = nullptr;
    index.clear();
    releaseSpares();
}

bool EnvelopeUpdater::holdsIndexedFaces(const std::list<HullFace*>& envelope) const {
    if (current == nullptr || envelope.size() != index.size()) return false;
    auto face = envelope.begin();
    for (const Entry& entry : index) {
        if (*face++ != entry.record) return false;
    }
    return true;
}

void EnvelopeUpdater::spareFacesOf(std::list<HullFace*>& envelope) {
    for (HullFace* face : envelope) {
        for (int i = 0; i < face->vertexCount; ++i) {
            spareCorners.push_back(face->vertices[i]);
            markSpare(face->vertices[i], sizeof(Vertex));
        }
        spareFaces.push_back(face);
        markSpare(face, sizeof(HullFace));
    }
    envelope.clear();
}

void EnvelopeUpdater::releaseSpares() {
    for (Vertex* v : spareCorners) {
        markInUse(v, sizeof(Vertex));
        delete v;
    }
    for (HullFace* face : spareFaces) {
        markInUse(face, sizeof(HullFace));
        delete face;
    }
    std::vector<Vertex*>().swap(spareCorners);
    std::vector<HullFace*>().swap(spareFaces);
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
    if (holdsIndexedFaces(envelope)) {
        spareFacesOf(envelope);
    } else {
        releaseEnvelope(envelope);
    }
    current = nullptr;
    index.clear();
    buildUpperEnvelope(hull, slope, centerX, centerY, offset, envelope,
                       Envelope::RecordSource{&spareFaces, &spareCorners});
    if (envelope.empty()) return;
    // One face per hull vertex, both in ascending vertex id.
    index.reserve(hull.vertexMap.size());
    auto face = envelope.begin();
    for (const auto& [id, v] : hull.vertexMap) {
        index.push_back({id, face, *face, v->incidentFaces.size(), firstCornerIdOf(*face)});
        ++face;
    }
    remember(hull, {slope, centerX, centerY, offset});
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
    const auto firstNew = hull.vertexMap.upper_bound(index.back().vertexId);
    std::vector<const Vertex*> newVertices;
    for (auto it = firstNew; it != hull.vertexMap.end(); ++it) newVertices.push_back(it->second);
    remade.insert(remade.end(), newVertices.begin(), newVertices.end());
    const auto byId = [](const Vertex* a, const Vertex* b) { return a->id < b->id; };
    std::sort(remade.begin(), remade.end(), byId);
    remade.erase(std::unique(remade.begin(), remade.end()), remade.end());

    // 2.
    const auto entryOf = [this](std::uint32_t id) {
        const auto at = std::lower_bound(
            index.begin(), index.end(), id,
            [](const Entry& entry, std::uint32_t value) { return entry.vertexId < value; });
        return at != index.end() && at->vertexId == id ? at : index.end();
    };
    bool keeps = index.size() + newVertices.size() == hull.vertexMap.size() &&
                 hull.vertexMap.begin()->first == index.front().vertexId;
    std::size_t degreeNow = 0;
    std::size_t degreeBefore = 0;
    for (const Vertex* v : remade) {
        const auto inHull = hull.vertexMap.find(v->id);
        keeps = keeps && inHull != hull.vertexMap.end() && inHull->second == v;
        degreeNow += v->incidentFaces.size();
        const auto entry = entryOf(v->id);
        if (entry != index.end()) {
            degreeBefore += entry->degree;
        } else {
            keeps = keeps && v->id > index.back().vertexId;  // only new vertices lack a face
        }
    }
    keeps = keeps && 3 * hull.faceMap.size() - degreeNow == 3 * faceCount - degreeBefore;
    if (!keeps) {
        rebuild(hull, slope, centerX, centerY, offset, envelope);
        return;
    }

    // 3.
    auto next = remade.begin();
    for (Entry& entry : index) {
        if (next == remade.end() || (*next)->id != entry.vertexId) {
            entry.firstCornerId = renumber(entry.record, entry.firstCornerId);
            continue;
        }
        const Vertex* v = *next++;
        releaseFace(entry.record);
        entry.firstCornerId = nextVertexId;
        entry.record = *entry.face = freshFace(v, s);
        entry.degree = v->incidentFaces.size();
    }
    for (const Vertex* v : newVertices) {
        const std::uint32_t firstCornerId = nextVertexId;
        HullFace* face = freshFace(v, s);
        index.push_back({v->id, envelope.insert(envelope.end(), face), face,
                         v->incidentFaces.size(), firstCornerId});
    }
    remember(hull, s);
}
