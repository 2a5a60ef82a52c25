#pragma once

#include <cstdint>
#include <string>

#include "scene/Scene.h"

// Ids and counters as offsets from where a run started, so that a digest does not depend on
// what else the process created before.
struct DigestBase {
    std::uint32_t vertexId = 0;
    std::uint32_t faceId = 0;

    static DigestBase now();
};

// A digest of a scene's structure: the id counters, every triangle and hull face by its corner
// ids, the number of Voronoi records, and the envelope's faces in list order (ids and corner
// counts). What follows record addresses in today's program is left out: which face of one
// step took which id, and the coordinates computed from a rotation of the corners.
std::string sceneDigest(const Scene& scene, const DigestBase& base);
