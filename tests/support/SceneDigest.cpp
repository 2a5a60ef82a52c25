#include "tests/support/SceneDigest.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "geometry/hull/HullFace.h"
#include "geometry/kernel/Vertex.h"
#include "geometry/triangulation/DelaunayFace.h"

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

std::string hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

std::string sceneDigest(const Scene& scene) {
    // Vertices by their rank in their store (the order of creation), so that ids another step
    // took do not shift them.
    std::map<const Vertex*, std::uint64_t> rank;
    for (const auto& entry : scene.triangulation->vertexMap)
        rank.emplace(entry.second, rank.size());
    for (const auto& entry : scene.hull->vertexMap) rank.emplace(entry.second, rank.size());
    const auto cornerSet = [&rank](const Geometry::Face* face) {
        Corners corners;
        for (int k = 0; k < face->vertexCount; ++k) corners.push_back(rank.at(face->vertices[k]));
        std::sort(corners.begin(), corners.end());
        return corners;
    };

    // Faces count as sets of corners, ids through the counters.
    Digest plane;
    std::vector<Corners> triangles;
    for (const auto& entry : scene.triangulation->faceMap)
        triangles.push_back(cornerSet(entry.second));
    addSorted(plane, triangles);
    plane.add(scene.voronoi.size());

    // The lifted side as it is drawn: every hull face by its corners, and the envelope in list
    // order, each face by the vertex it stands for and its corner count. Ids are left out: a
    // click's kept envelope faces and a relift's kept hull faces keep theirs.
    Digest lifted;
    std::vector<Corners> hullFaces;
    for (const auto& entry : scene.hull->faceMap) hullFaces.push_back(cornerSet(entry.second));
    lifted.add(hullFaces.size());
    addSorted(lifted, hullFaces);
    lifted.add(scene.envelope.size());
    auto owner = scene.hull->vertexMap.begin();
    for (const Geometry::HullFace* face : scene.envelope) {
        lifted.add(owner != scene.hull->vertexMap.end() ? rank.at(owner->second) : 0u);
        lifted.add(static_cast<std::uint64_t>(face->vertexCount));
        if (owner != scene.hull->vertexMap.end()) ++owner;
    }
    return hex(plane.value()) + " " + hex(lifted.value());
}
