#pragma once

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "geometry/envelope/EnvelopeValidation.h"
#include "geometry/hull/ConvexHull.h"
#include "geometry/hull/HullFace.h"
#include "geometry/kernel/LiftSurface.h"

// The envelope validator (geometry/envelope/EnvelopeValidation.h) for GoogleTest: the same list,
// and an assertion result that spells out the first few violations.
//
//   EXPECT_TRUE(EnvelopeChecker::check(hull, envelope, paraboloid.surface()));
class EnvelopeChecker {
  public:
    static std::vector<std::string> violations(const ConvexHull& hull,
                                               const std::list<Geometry::HullFace*>& envelope,
                                               const LiftSurface& surface) {
        return envelopeViolations(hull, envelope, surface);
    }

    static ::testing::AssertionResult check(const ConvexHull& hull,
                                            const std::list<Geometry::HullFace*>& envelope,
                                            const LiftSurface& surface);
};
