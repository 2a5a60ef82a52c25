#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "geometry/triangulation/DelaunayTriangulation.h"
#include "scene/VoronoiValidation.h"
#include "scene/VoronoiVertex.h"

// The Voronoi validator (scene/VoronoiValidation.h) as an assertion result: failure with a
// description of the first few violations.
::testing::AssertionResult checkVoronoi(const VoronoiMap& voronoi,
                                        const DelaunayTriangulation& triangulation);
