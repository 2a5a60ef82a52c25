/*
 * Copies each string from voronoiViolations into a FaultLog, whose result becomes the assertion;
 * without violations nothing is added to the log.
 */
#include "tests/support/VoronoiChecker.h"

#include <string>
#include <vector>

#include "tests/support/FaultLog.h"

::testing::AssertionResult checkVoronoi(const std::map<std::uint32_t, VoronoiVertex*>& voronoi,
                                        const DelaunayTriangulation& triangulation) {
    FaultLog faults("Voronoi");
    for (const std::string& violation : voronoiViolations(voronoi, triangulation)) {
        faults.add() << violation;
    }
    return faults.result();
}
