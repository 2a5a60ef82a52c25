/*
 * Passes a triangulation on to the free validator functions and gives their findings in two forms,
 * plain lists of strings and GoogleTest assertion results. The class holds no state, so its
 * methods are static and can be called in any order.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/triangulation/DelaunayTriangulation.h"
#include "geometry/triangulation/TriangulationValidation.h"

// The triangulation validators (geometry/triangulation/TriangulationValidation.h) for GoogleTest:
// the same lists, and assertion results that spell out the first few violations.
//
//   EXPECT_TRUE(TriangulationChecker::check(triangulation));
//   EXPECT_TRUE(TriangulationChecker::checkEmptyCircles(triangulation));
class TriangulationChecker {
  public:
    static std::vector<std::string> violations(const DelaunayTriangulation& triangulation) {
        return triangulationViolations(triangulation);
    }
    static std::vector<std::string> emptyCircleViolations(
        const DelaunayTriangulation& triangulation) {
        // The leading :: is needed: inside the class the plain name finds this member first, which
        // takes the same argument and would call itself without end.
        return ::emptyCircleViolations(triangulation);
    }
    static std::vector<std::string> flatTriangles(const DelaunayTriangulation& triangulation) {
        return ::flatTriangles(triangulation);
    }

    static testing::AssertionResult check(const DelaunayTriangulation& triangulation);
    static testing::AssertionResult checkEmptyCircles(const DelaunayTriangulation& triangulation);
    static testing::AssertionResult checkNoFlatTriangles(
        const DelaunayTriangulation& triangulation);
};
