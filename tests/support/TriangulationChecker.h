#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/DelaunayTriangulation.h"

// Validates a DelaunayTriangulation between insertions. Every function only reads the store and
// describes each broken rule in one line, naming the face and vertex ids involved.
//
//   EXPECT_TRUE(TriangulationChecker::check(triangulation));
//   EXPECT_TRUE(TriangulationChecker::checkEmptyCircles(triangulation));
class TriangulationChecker {
  public:
    // The store's invariants:
    //   1. every triangle of faceMap has three distinct corners of vertexMap, running
    //      counterclockwise with strictly positive area, and the areas sum to the
    //      super-triangle's (so, with 2 and 3, the triangles tile it);
    //   2. for every triangle F and corner w, w's oppositeFaces entry for F is the outer face
    //      exactly when the edge opposite w joins two super corners, and otherwise a triangle of
    //      faceMap that has that edge and whose own corner off the edge records F back;
    //   3. every vertex's incidentFaces are exactly the triangles having it as a corner, and its
    //      oppositeFaces keys exactly their ids;
    //   4. across every inner edge the far corner passes the in-circle test against the triangle
    //      with a value of at most the tolerance (plus the rounding of that determinant).
    // The outer face is flagged outer, has null corners and is never in faceMap.
    static std::vector<std::string> violations(const DelaunayTriangulation& triangulation);

    // Brute force, independent of the adjacency records: no vertex of vertexMap (placed or
    // super) lies inside the circumcircle of a triangle it is not a corner of by more than the
    // tolerance (plus rounding). The in-circle value is computed relative to the tested point,
    // in long double, not by the 4 x 4 expansion the triangulation uses.
    static std::vector<std::string> emptyCircleViolations(
        const DelaunayTriangulation& triangulation);

    // Triangles whose corners are collinear within the tolerance (orientationSign of twice the
    // signed area is not +1). On the click lattice every proper triangle is far above that.
    static std::vector<std::string> flatTriangles(const DelaunayTriangulation& triangulation);

    // The same lists as assertion results, listing at most the first few violations.
    static testing::AssertionResult check(const DelaunayTriangulation& triangulation);
    static testing::AssertionResult checkEmptyCircles(const DelaunayTriangulation& triangulation);
    static testing::AssertionResult checkNoFlatTriangles(
        const DelaunayTriangulation& triangulation);
};
