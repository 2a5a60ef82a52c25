#pragma once

#include <list>

#include <gtest/gtest.h>

#include "geometry/ConvexHull.h"
#include "geometry/HullFace.h"

// The four numbers of the lifting surface z = slope((x - cx)^2 + (y - cy)^2) + offset that an
// envelope was built for.
struct EnvelopeSurface {
    double slope = 1.0;
    double centerX = 0.0;
    double centerY = 0.0;
    double offset = 1.0;
};

// Validates an upper envelope against the hull it was built from; only reads both.
//
//   EXPECT_TRUE(EnvelopeChecker::check(hull, envelope, surface));
//
// check: the envelope is not empty and
// - holds one face per hull vertex, in ascending vertex id, each face's normal being the
//   tangent plane (t0, t1, -1, h - x t0 - y t1) of that vertex, recomputed here;
// - every corner lies on its face's tangent plane;
// - for each lower hull face at the vertex (outer side facing away from far above), one corner
//   of the vertex's face lies over the circumcentre of that lower face's plane points,
//   computed here by the textbook formula; the other corners are far points, one for each
//   edge at the vertex between a lower and an upper face;
// - the corners run clockwise seen from above (every turn clockwise or straight, negative
//   area).
class EnvelopeChecker {
  public:
    static ::testing::AssertionResult check(const ConvexHull& hull,
                                            const std::list<Geometry::HullFace*>& envelope,
                                            const EnvelopeSurface& surface);

    // Circumcentre of the plane points (ax, ay), (bx, by), (cx, cy); not finite when they are
    // collinear.
    static void circumcentre(double ax, double ay, double bx, double by, double cx, double cy,
                             double& centreX, double& centreY);
};
