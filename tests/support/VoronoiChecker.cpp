/*
 * Copies each violation the Voronoi validator lists into a fault log, whose result becomes the
 * assertion's; an empty list adds no faults.
 */
#include "tests/support/VoronoiChecker.h"

#include <string>
#include <vector>

#include "tests/support/FaultLog.h"

::testing::AssertionResult checkVoronoi(const VoronoiMap& voronoi,
                                        const DelaunayTriangulation& triangulation) {
    FaultLog faults("Voronoi");
    for (const std::string& violation : voronoiViolations(voronoi, triangulation)) {
        faults.add() << violation;
    }
    return faults.result();
}
