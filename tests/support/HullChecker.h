#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/hull/ConvexHull.h"
#include "geometry/hull/HullValidation.h"

// The hull validators (geometry/hull/HullValidation.h) for GoogleTest: the same lists, and
// assertion results that spell out the first few violations.
//
//   EXPECT_TRUE(HullChecker::check(hull));
//
// check: `hull` is the closed convex hull of the points in its vertexMap, its neighbour links
// included (hullViolations). checkNeighborLinks: the links alone, which hold on a flat hull too
// (neighborLinkViolations).
class HullChecker {
  public:
    static std::vector<std::string> violations(const ConvexHull& hull) {
        return hullViolations(hull);
    }

    static ::testing::AssertionResult check(const ConvexHull& hull);
    static ::testing::AssertionResult checkNeighborLinks(const ConvexHull& hull);
};
