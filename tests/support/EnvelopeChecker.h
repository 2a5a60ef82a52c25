#pragma once

#include <list>

#include <gtest/gtest.h>

#include "geometry/hull/ConvexHull.h"
#include "geometry/hull/HullFace.h"
#include "geometry/kernel/LiftSurface.h"

// Validates an upper envelope against the hull it was built from; only reads both.
//
//   EXPECT_TRUE(EnvelopeChecker::check(hull, envelope, surface));
//
// check: the envelope is not empty and
// - holds one face per hull vertex, in ascending vertex id, each face's normal being the
//   tangent plane (t0, t1, -1, h - x t0 - y t1) of that vertex, recomputed here;
// - every corner lies on its face's tangent plane;
// - for each lower hull face at the vertex (outer side facing away from far above, plane points
//   not collinear), one corner of the vertex's face lies over the circumcentre of that lower
//   face's plane points, computed here by the textbook formula;
// - the other corners are far points, one for each edge v-w at the vertex between a lower face
//   and a face that is upper or vertical (collinear plane points), each outside the clip box
//   (-1 <= x <= 1, -1 <= y <= 1, z >= -2), on the tangent plane of w as well, and on the ray
//   from the lower face's corner A perpendicular to v-w, away from the lower face's third
//   corner; beside an upper face with circumcentre B apart from A it is A + 100(A - B) wherever
//   that lies outside the clip box;
// - the corners run clockwise seen from above (every turn clockwise or straight, negative
//   area).
class EnvelopeChecker {
  public:
    static ::testing::AssertionResult check(const ConvexHull& hull,
                                            const std::list<Geometry::HullFace*>& envelope,
                                            const LiftSurface& surface);

    // Circumcentre of the plane points (ax, ay), (bx, by), (cx, cy); not finite when they are
    // collinear.
    static void circumcentre(double ax, double ay, double bx, double by, double cx, double cy,
                             double& centreX, double& centreY);
};
