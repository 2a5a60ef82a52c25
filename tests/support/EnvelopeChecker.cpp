/*
 * Hands the envelope validator's list to FaultLog, where an empty list becomes success and any
 * other a failure.
 */
#include "tests/support/EnvelopeChecker.h"

#include "tests/support/FaultLog.h"

::testing::AssertionResult EnvelopeChecker::check(const ConvexHull& hull,
                                                  const std::list<Geometry::HullFace*>& envelope,
                                                  const LiftSurface& surface) {
    return FaultLog::of("envelope", envelopeViolations(hull, envelope, surface));
}
