#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "geometry/kernel/Vertex.h"
#include "geometry/triangulation/DelaunayFace.h"
#include "scene/Scene.h"
#include "scene/VoronoiDiagram.h"
#include "scene/VoronoiUpdater.h"
#include "tests/support/SceneChecks.h"
#include "tests/support/VoronoiChecker.h"

namespace {

int nullNeighborCount(const VoronoiMap& voronoi) {
    int count = 0;
    for (const auto& entry : voronoi) {
        for (int i = 0; i < VoronoiVertex::neighborCount; ++i) {
            if (entry.second->neighbors[i] == nullptr) ++count;
        }
    }
    return count;
}

// Points drawn uniformly in the square; in general position with probability one.
void placeRandomPoints(PointList& points, Scene& scene, std::mt19937& generator, int count) {
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    for (int i = 0; i < count; ++i) {
        const double x = coordinate(generator);
        placePoint(points, scene, x, coordinate(generator));
    }
}

// One point drawn uniformly in the square (x first), inserted into the triangulation.
bool insertRandomPoint(DelaunayTriangulation& triangulation, std::mt19937& generator) {
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    const double x = coordinate(generator);
    return triangulation.insert(new Vertex(new double[2]{x, coordinate(generator)}, 2));
}

TEST(VoronoiDiagram, OnePointGivesThreeVerticesEachOpenAcrossItsSuperEdge) {
    PointList points;
    Scene scene(points);
    const std::uint32_t pointId = placePoint(points, scene, 0.2, -0.3);
    ASSERT_EQ(scene.voronoi.size(), 3u);
    std::set<const VoronoiVertex*> all;
    for (const auto& entry : scene.voronoi) all.insert(entry.second);
    for (const auto& [faceId, record] : scene.voronoi) {
        SCOPED_TRACE(testing::Message() << "face " << faceId);
        const Geometry::DelaunayFace* face = scene.triangulation->faceMap.at(faceId);
        std::set<const VoronoiVertex*> others;
        for (int i = 0; i < VoronoiVertex::neighborCount; ++i) {
            if (face->vertices[i]->id == pointId) {
                // The edge opposite the placed point joins two super corners.
                EXPECT_EQ(record->neighbors[i], nullptr);
            } else {
                EXPECT_NE(record->neighbors[i], nullptr);
                others.insert(record->neighbors[i]);
            }
        }
        std::set<const VoronoiVertex*> expected = all;
        expected.erase(record);
        EXPECT_EQ(others, expected);
    }
    EXPECT_TRUE(checkVoronoi(scene.voronoi, *scene.triangulation));
}

TEST(VoronoiDiagram, NPointsGiveTwoNPlusOneVerticesAndThreeOpenEdges) {
    const struct {
        unsigned seed;
        int count;
    } cases[] = {{1, 2}, {2, 3}, {3, 7}, {4, 25}, {5, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", " << c.count << " points");
        std::mt19937 generator(c.seed);
        PointList points;
        Scene scene(points);
        placeRandomPoints(points, scene, generator, c.count);
        EXPECT_EQ(scene.voronoi.size(), static_cast<std::size_t>(2 * c.count + 1));
        EXPECT_EQ(nullNeighborCount(scene.voronoi), 3);
        EXPECT_TRUE(checkVoronoi(scene.voronoi, *scene.triangulation));
    }
}

// After every click: mutual neighbours, centres at the circumcentres, and every link into the
// current build (a stale link into the previous build's records would also trip the address
// sanitizer).
TEST(VoronoiDiagram, MatchesTheTriangulationAfterEveryClick) {
    const unsigned seed = 314;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 generator(seed);
    PointList points;
    Scene scene(points);
    for (int step = 1; step <= 60; ++step) {
        placeRandomPoints(points, scene, generator, 1);
        ASSERT_TRUE(checkVoronoi(scene.voronoi, *scene.triangulation)) << "after point " << step;
    }
}

TEST(VoronoiDiagram, TriangleWithASuperCornerHasItsCentreFarOutside) {
    PointList points;
    Scene scene(points);
    placePoint(points, scene, 0.0, 0.0);
    placePoint(points, scene, 0.5, 0.0);
    bool farCentre = false;
    for (const auto& entry : scene.voronoi) {
        if (std::abs(entry.second->center[0]) > 10.0 || std::abs(entry.second->center[1]) > 10.0) {
            farCentre = true;
        }
    }
    EXPECT_TRUE(farCentre);
    EXPECT_TRUE(checkVoronoi(scene.voronoi, *scene.triangulation));
}

TEST(VoronoiDiagram, ParaboloidChangesLeaveItAndResetEmptiesIt) {
    std::mt19937 generator(99);
    PointList points;
    Scene scene(points);
    placeRandomPoints(points, scene, generator, 12);
    const VoronoiMap before = scene.voronoi;
    std::map<std::uint32_t, std::pair<double, double>> centresBefore;
    for (const auto& [id, record] : scene.voronoi)
        centresBefore[id] = {record->center[0], record->center[1]};

    scene.paraboloid->changeSlope(0.1);
    scene.relift();
    scene.paraboloid->moveCenter(3.0, -0.25);
    scene.relift();
    scene.paraboloid->restoreDefaults();
    scene.relift();
    EXPECT_EQ(scene.voronoi, before);
    for (const auto& [id, record] : scene.voronoi) {
        EXPECT_EQ(record->center[0], centresBefore[id].first);
        EXPECT_EQ(record->center[1], centresBefore[id].second);
    }
    EXPECT_TRUE(checkVoronoi(scene.voronoi, *scene.triangulation));

    scene.reset();
    EXPECT_TRUE(scene.voronoi.empty());
    placeRandomPoints(points, scene, generator, 1);
    EXPECT_EQ(scene.voronoi.size(), 3u);
}

// The records copy what they need, so they outlive the triangulation they were built from.
TEST(VoronoiDiagram, RecordsHoldNoLinkToTheTriangulation) {
    VoronoiMap voronoi;
    std::map<std::uint32_t, std::pair<double, double>> centres;
    {
        auto* triangulation = new DelaunayTriangulation();
        std::mt19937 generator(5);
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(insertRandomPoint(*triangulation, generator));
        buildVoronoiDiagram(*triangulation, voronoi);
        ASSERT_TRUE(checkVoronoi(voronoi, *triangulation));
        for (const auto& [id, face] : triangulation->faceMap)
            centres[id] = {face->centerX, face->centerY};
        delete triangulation;
    }
    ASSERT_EQ(voronoi.size(), centres.size());
    for (const auto& [id, record] : voronoi) {
        EXPECT_EQ(record->center[0], centres[id].first);
        EXPECT_EQ(record->center[1], centres[id].second);
    }
    releaseVoronoiDiagram(voronoi);
    EXPECT_TRUE(voronoi.empty());
}

// A triangulation that has lost an adjacency record (a corner without an entry for its face,
// or an entry naming a face that is no longer a triangle) gives an open edge there instead of
// a link to a record of no face.
TEST(VoronoiDiagram, BrokenAdjacencyGivesANullNeighbourNotAStaleLink) {
    std::mt19937 generator(17);
    DelaunayTriangulation triangulation;
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(insertRandomPoint(triangulation, generator));
    // An inner edge: corner i of `face` whose opposite face is a triangle.
    Geometry::DelaunayFace* face = nullptr;
    int corner = -1;
    for (const auto& [id, candidate] : triangulation.faceMap) {
        for (int i = 0; i < 3 && corner < 0; ++i) {
            if (!candidate->vertices[i]->oppositeFaces.at(id)->isOuter) {
                face = candidate;
                corner = i;
            }
        }
        if (corner >= 0) break;
    }
    ASSERT_NE(face, nullptr);
    Vertex* w = face->vertices[corner];
    Geometry::Face* across = w->oppositeFaces.at(face->id);

    struct Breakage {
        const char* name;
        bool eraseEntry;  // otherwise the entry names a face outside faceMap
    };
    for (const Breakage& breakage :
         {Breakage{"missing entry", true}, Breakage{"stale face", false}}) {
        SCOPED_TRACE(breakage.name);
        Geometry::DelaunayFace stale(nullptr, nullptr, nullptr);
        stale.isOuter = false;  // looks like a triangle, but is in no faceMap
        if (breakage.eraseEntry) {
            w->oppositeFaces.erase(face->id);
        } else {
            w->oppositeFaces[face->id] = &stale;
        }
        VoronoiMap voronoi;
        buildVoronoiDiagram(triangulation, voronoi);
        w->oppositeFaces[face->id] = across;  // repaired before anything else reads it

        ASSERT_EQ(voronoi.size(), triangulation.faceMap.size());
        EXPECT_EQ(voronoi.at(face->id)->neighbors[corner], nullptr);
        EXPECT_EQ(nullNeighborCount(voronoi), 4);  // the three outline edges and this one
        EXPECT_FALSE(checkVoronoi(voronoi, triangulation));
        releaseVoronoiDiagram(voronoi);
    }
}

// The checker must see each kind of fault it promises to find.
TEST(VoronoiChecker, ReportsEveryKindOfCorruption) {
    struct Corruption {
        const char* name;
        void (*apply)(VoronoiMap&);
    };
    const Corruption corruptions[] = {
        {"a neighbour pointing at the wrong record",
         [](VoronoiMap& v) {
             VoronoiVertex* first = v.begin()->second;
             VoronoiVertex* last = v.rbegin()->second;
             for (int i = 0; i < 3; ++i) {
                 if (first->neighbors[i] != nullptr && first->neighbors[i] != last) {
                     first->neighbors[i] = last;
                     return;
                 }
             }
         }},
        {"a one-way link",
         [](VoronoiMap& v) {
             for (auto& entry : v) {
                 VoronoiVertex* u = entry.second;
                 for (int i = 0; i < 3; ++i) {
                     VoronoiVertex* n = u->neighbors[i];
                     if (n == nullptr) continue;
                     for (int k = 0; k < 3; ++k) {
                         if (n->neighbors[k] == u) n->neighbors[k] = nullptr;
                     }
                     return;
                 }
             }
         }},
        {"a centre off by a little", [](VoronoiMap& v) { v.begin()->second->center[0] += 1e-3; }},
        {"a non-finite centre",
         [](VoronoiMap& v) {
             v.rbegin()->second->center[1] = std::numeric_limits<double>::infinity();
         }},
        {"a record too few",
         [](VoronoiMap& v) {
             const auto last = *v.rbegin();
             delete last.second;
             v.erase(last.first);
         }},
    };
    std::mt19937 generator(8);
    PointList points;
    Scene scene(points);
    placeRandomPoints(points, scene, generator, 9);
    for (const Corruption& corruption : corruptions) {
        SCOPED_TRACE(corruption.name);
        VoronoiMap voronoi;
        buildVoronoiDiagram(*scene.triangulation, voronoi);
        ASSERT_TRUE(checkVoronoi(voronoi, *scene.triangulation));
        corruption.apply(voronoi);
        EXPECT_FALSE(checkVoronoi(voronoi, *scene.triangulation));
        releaseVoronoiDiagram(voronoi);
    }
}

}  // namespace

namespace {

// The diagram as keys: each record's centre and the keys of its neighbours (0 for none,
// ~0 for a record of no key).
std::map<std::uint32_t, std::vector<double>> diagramByKeys(const VoronoiMap& voronoi) {
    std::map<const VoronoiVertex*, std::uint32_t> keyOf;
    for (const auto& [key, record] : voronoi) keyOf.emplace(record, key);
    std::map<std::uint32_t, std::vector<double>> result;
    for (const auto& [key, record] : voronoi) {
        std::vector<double> row = {record->center[0], record->center[1]};
        for (int i = 0; i < VoronoiVertex::neighborCount; ++i) {
            const VoronoiVertex* n = record->neighbors[i];
            const auto found = n == nullptr ? keyOf.end() : keyOf.find(n);
            row.push_back(n == nullptr ? 0.0 : found == keyOf.end() ? -1.0 : found->second);
        }
        result.emplace(key, row);
    }
    return result;
}

// The whole build's diagram of the triangulation as it stands, as keys.
std::map<std::uint32_t, std::vector<double>> rebuiltByKeys(
    const DelaunayTriangulation& triangulation) {
    VoronoiMap reference;
    buildVoronoiDiagram(triangulation, reference);
    auto keys = diagramByKeys(reference);
    releaseVoronoiDiagram(reference);
    return keys;
}

struct OutOfStepCase {
    const char* name;
    // Puts the diagram or the triangulation out of step after the updater's last build.
    void (*corrupt)(VoronoiMap& voronoi, DelaunayTriangulation& triangulation,
                    VoronoiVertex& foreign, Geometry::DelaunayFace& stale);
};

class VoronoiUpdaterOutOfStep : public testing::TestWithParam<OutOfStepCase> {};

// An update that meets records out of step with the triangulation rebuilds: it never throws,
// never follows a link to a record it does not hold, and gives the whole rebuild's diagram after
// every insertion.
TEST_P(VoronoiUpdaterOutOfStep, RebuildsInsteadOfThrowingOrReadingFreedRecords) {
    std::mt19937 generator(29);
    DelaunayTriangulation triangulation;
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(insertRandomPoint(triangulation, generator));
    VoronoiMap voronoi;
    VoronoiUpdater updater;
    updater.rebuild(triangulation, voronoi);

    VoronoiVertex foreign(5.0, 5.0);  // a record of no diagram
    Geometry::DelaunayFace stale(nullptr, nullptr, nullptr);
    stale.isOuter = false;  // looks like a triangle, but is in no faceMap
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(insertRandomPoint(triangulation, generator));
        if (i == 1) GetParam().corrupt(voronoi, triangulation, foreign, stale);
        ASSERT_NO_THROW(updater.update(triangulation, voronoi));
        EXPECT_EQ(diagramByKeys(voronoi), rebuiltByKeys(triangulation)) << "after insertion " << i;
    }
    releaseVoronoiDiagram(voronoi);
}

INSTANTIATE_TEST_SUITE_P(
    Corruptions, VoronoiUpdaterOutOfStep,
    testing::Values(OutOfStepCase{"linksToARecordItDoesNotHold",
                                  [](VoronoiMap& voronoi, DelaunayTriangulation&,
                                     VoronoiVertex& foreign, Geometry::DelaunayFace&) {
                                      for (auto& entry : voronoi) {
                                          for (int i = 0; i < VoronoiVertex::neighborCount; ++i) {
                                              if (entry.second->neighbors[i])
                                                  entry.second->neighbors[i] = &foreign;
                                          }
                                      }
                                  }},
                    OutOfStepCase{"linksThatAreNotMutual",
                                  [](VoronoiMap& voronoi, DelaunayTriangulation&, VoronoiVertex&,
                                     Geometry::DelaunayFace&) {
                                      for (auto& entry : voronoi) {
                                          for (int i = 0; i < VoronoiVertex::neighborCount; ++i) {
                                              entry.second->neighbors[i] = nullptr;
                                          }
                                      }
                                  }},
                    OutOfStepCase{"newFaceRecordsANeighbourThatLeftTheMap",
                                  [](VoronoiMap&, DelaunayTriangulation& triangulation,
                                     VoronoiVertex&, Geometry::DelaunayFace& stale) {
                                      // The newest triangle's first corner names a face of no map.
                                      Geometry::DelaunayFace* newest =
                                          triangulation.faceMap.rbegin()->second;
                                      newest->vertices[0]->oppositeFaces[newest->id] = &stale;
                                  }}),
    [](const testing::TestParamInfo<OutOfStepCase>& info) { return info.param.name; });

// The update turns a surviving triangle's record across the new point's outline to the new
// record only where that triangle names the new face across the shared edge, as the build reads
// it; where it names another (here the outer face), the update rebuilds.
TEST(VoronoiUpdater, SurvivorAcrossTheOutlineNamingAnotherFaceMakesItRebuild) {
    std::mt19937 generator(29);
    DelaunayTriangulation triangulation;
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(insertRandomPoint(triangulation, generator));
    VoronoiMap voronoi;
    VoronoiUpdater updater;
    updater.rebuild(triangulation, voronoi);
    ASSERT_TRUE(insertRandomPoint(triangulation, generator));

    // The newest triangle's edge opposite the new point, and the surviving triangle across it.
    const Vertex* placed = triangulation.vertexMap.rbegin()->second;
    Geometry::DelaunayFace* fresh = nullptr;
    const Geometry::Face* survivor = nullptr;
    for (auto it = triangulation.faceMap.rbegin(); it != triangulation.faceMap.rend(); ++it) {
        const Geometry::Face* across = placed->oppositeFaces.at(it->first);
        if (!across->isOuter) {
            fresh = it->second;
            survivor = across;
            break;
        }
    }
    ASSERT_NE(survivor, nullptr) << "no triangle across the new point's outline";
    int offCorner = -1;  // the survivor's corner off the shared edge
    for (int j = 0; j < 3; ++j) {
        if (survivor->vertices[j]->oppositeFaces.at(survivor->id) == fresh) offCorner = j;
    }
    ASSERT_GE(offCorner, 0);
    Vertex* off = survivor->vertices[offCorner];
    off->oppositeFaces[survivor->id] = triangulation.outerFace;

    ASSERT_NO_THROW(updater.update(triangulation, voronoi));
    EXPECT_EQ(diagramByKeys(voronoi), rebuiltByKeys(triangulation));
    EXPECT_EQ(voronoi.at(survivor->id)->neighbors[offCorner], nullptr);
    off->oppositeFaces[survivor->id] = fresh;  // repaired before the triangulation goes
    releaseVoronoiDiagram(voronoi);
}

// The update reads which triangles the last insertion removed from the triangulation itself, so
// it must notice when it was not called after every insertion (the list then tells only of the
// last one) and when none happened since its last call.
TEST(VoronoiUpdater, SkippedOrRepeatedUpdatesGiveTheRebuildsDiagram) {
    std::mt19937 generator(31);
    DelaunayTriangulation triangulation;
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(insertRandomPoint(triangulation, generator));
    VoronoiMap voronoi;
    VoronoiUpdater updater;
    updater.rebuild(triangulation, voronoi);
    // Insertions between updates: none, one, two and three.
    for (int between : {0, 1, 2, 3, 1, 0}) {
        SCOPED_TRACE(testing::Message() << between << " insertions before the update");
        for (int i = 0; i < between; ++i) ASSERT_TRUE(insertRandomPoint(triangulation, generator));
        ASSERT_NO_THROW(updater.update(triangulation, voronoi));
        EXPECT_EQ(diagramByKeys(voronoi), rebuiltByKeys(triangulation));
    }
    releaseVoronoiDiagram(voronoi);
}

}  // namespace
