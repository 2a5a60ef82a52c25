#include "tests/support/SceneDigest.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "geometry/DelaunayFace.h"
#include "geometry/HullFace.h"
#include "geometry/Vertex.h"

namespace {

// 64-bit FNV-1a over the values fed to it.
class Digest {
  public:
    void add(std::uint64_t value) {
        for (int i = 0; i < 8; ++i) {
            state ^= (value >> (8 * i)) & 0xffu;
            state *= 1099511628211ull;
        }
    }
    std::uint64_t value() const { return state; }

  private:
    std::uint64_t state = 1469598103934665603ull;
};

using Corners = std::vector<std::uint64_t>;

void addSorted(Digest& digest, std::vector<Corners> faces) {
    std::sort(faces.begin(), faces.end());
    for (const Corners& corners : faces) {
        for (std::uint64_t corner : corners) digest.add(corner);
    }
}

}  // namespace

DigestBase DigestBase::now() { return {nextVertexId, nextFaceId}; }

std::string sceneDigest(const Scene& scene, const DigestBase& base) {
    Digest digest;
    const auto vertexKey = [&base](const Vertex* v) -> std::uint64_t {
        return v->id - base.vertexId;
    };
    const auto cornerSet = [&vertexKey](const Geometry::Face* face) {
        Corners corners;
        for (int k = 0; k < face->vertexCount; ++k) corners.push_back(vertexKey(face->vertices[k]));
        std::sort(corners.begin(), corners.end());
        return corners;
    };
    digest.add(nextVertexId - base.vertexId);
    digest.add(nextFaceId - base.faceId);

    // Which of a flip's two triangles takes the lower id follows the rotation of the
    // neighbour's stored corners, and that rotation follows record addresses; so do the ids of
    // the faces one hull insertion makes. Those ids count through the counters, the faces as
    // sets of corner ids.
    std::vector<Corners> triangles;
    for (const auto& entry : scene.triangulation->faceMap)
        triangles.push_back(cornerSet(entry.second));
    addSorted(digest, triangles);
    digest.add(scene.voronoi.size());

    std::vector<Corners> hullFaces;
    for (const auto& entry : scene.hull->faceMap) hullFaces.push_back(cornerSet(entry.second));
    digest.add(hullFaces.size());
    addSorted(digest, hullFaces);

    // The envelope is numbered afresh in list order, one face per hull vertex.
    digest.add(scene.envelope.size());
    for (const Geometry::HullFace* face : scene.envelope) {
        digest.add(face->id - base.faceId);
        digest.add(static_cast<std::uint64_t>(face->vertexCount));
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest.value()));
    return text;
}
