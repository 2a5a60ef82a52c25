#pragma once

#include <string>

#include "scene/Scene.h"

// Two digests of a scene's structure after a step, as "<plane> <lifted>". The plane one covers
// every triangle by its corners (each vertex by its rank in its store) and the number of
// Voronoi records; the lifted one every hull face by its corners and the envelope's faces in list
// order (the vertex each stands for and its corner count). Ids are left out.
std::string sceneDigest(const Scene& scene);
