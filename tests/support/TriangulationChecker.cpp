/*
 * Turns the string lists of the triangulation validators into GoogleTest results: an empty list
 * gives success, any other a failure that states the full count and quotes the start of the list.
 */
#include "tests/support/TriangulationChecker.h"

namespace {

// How many violations an assertion result spells out.
constexpr std::size_t reportedViolations = 12;

testing::AssertionResult asAssertion(const std::vector<std::string>& found, const char* what) {
    if (found.empty()) return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << found.size() << " " << what << ":";
    for (std::size_t i = 0; i < found.size() && i < reportedViolations; ++i) {
        failure << "\n  " << found[i];
    }
    // With 15 violations the heading says 15, twelve are quoted and the dots stand for the other
    // three; exactly twelve get no dots.
    if (found.size() > reportedViolations) failure << "\n  ...";
    return failure;
}

}  // namespace

testing::AssertionResult TriangulationChecker::check(const DelaunayTriangulation& t) {
    return asAssertion(triangulationViolations(t), "triangulation invariant violations");
}

testing::AssertionResult TriangulationChecker::checkEmptyCircles(const DelaunayTriangulation& t) {
    return asAssertion(::emptyCircleViolations(t), "non-empty circumcircles");
}

testing::AssertionResult TriangulationChecker::checkNoFlatTriangles(
    const DelaunayTriangulation& t) {
    return asAssertion(::flatTriangles(t), "flat triangles");
}
