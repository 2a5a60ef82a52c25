#pragma once

#include <gtest/gtest.h>

#include "geometry/hull/ConvexHull.h"

// Validates a ConvexHull between insertions; only reads it.
//
//   EXPECT_TRUE(HullChecker::check(hull));
//
// check: `hull` is the closed convex hull of the points in its vertexMap:
// - valid, with 2k - 4 faces for k vertices;
// - every face has three distinct corners from vertexMap and the normal (k1 - k0) x (k2 - k0);
// - every edge lies in exactly two faces, which run along it in opposite directions;
// - each vertex's incidentFaces is exactly the set of faces that have it as a corner, and
//   is not empty (every vertex is on the hull);
// - every vertex lies on or behind every face's plane by the hull's exact side test, and some
//   vertex strictly behind it (the face turns outwards), and by the computed normal within a
//   tolerance scaled by the face and the size of the coordinates.
// Fails with a message naming the first face or vertex at fault.
class HullChecker {
  public:
    static ::testing::AssertionResult check(const ConvexHull& hull);
};
