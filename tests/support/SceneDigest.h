#pragma once

#include <cstdint>
#include <string>

#include "scene/Scene.h"

// The id counters where a step started: a digest counts the ids the step took.
struct DigestBase {
    std::uint32_t vertexId = 0;
    std::uint32_t faceId = 0;

    static DigestBase now();
};

// Two digests of a scene's structure after a step, as "<plane> <lifted>". The plane one covers
// every triangle by its corners (each vertex by its rank in its store) and the number of
// Voronoi records; the lifted one the vertex and face ids the step took, every hull face by its
// corners and the envelope's faces in list order (ids and corner counts).
std::string sceneDigest(const Scene& scene, const DigestBase& stepStart);
