/*
 * Passes each hull validator's list to FaultLog under its own topic, which tells the two failures
 * apart.
 */
#include "tests/support/HullChecker.h"

#include "tests/support/FaultLog.h"

::testing::AssertionResult HullChecker::check(const ConvexHull& hull) {
    return FaultLog::of("hull", hullViolations(hull));
}

::testing::AssertionResult HullChecker::checkNeighborLinks(const ConvexHull& hull) {
    return FaultLog::of("neighbour link", neighborLinkViolations(hull));
}
