// liftmap's model against a general-purpose geometry library (CGAL, exact predicates with
// double constructions), on the same seeded points in one run:
//
// - one triangulation insert into n points: DelaunayTriangulation::insert against CGAL's
//   Delaunay_triangulation_2::insert;
// - one click into n points: Scene::addPoint (triangulation, Voronoi map, hull and envelope all
//   updated) against the reference pipeline (the 2-D Delaunay insert, the circumcentre of every
//   new triangle, and the lifted point inserted into a 3-D triangulation, whose infinite cells
//   are the hull of the lifted points);
// - 10,000 points placed click by click, and a click on every tenth pixel of the 400-pixel
//   input window through the input window's own placement (pixel conversion, jitter, near-point
//   rule), each with its slowest click;
// - a relift of n points: Scene::relift against CGAL's convex_hull_3 of the lifted points plus
//   the dual point of every hull face (where the tangent planes at its three corners meet).
//
// Every liftmap benchmark BM_LiftmapX has its reference twin BM_CgalX with the same sizes,
// iterations and repetitions; scripts/run-bench runs them with random interleaving and prints
// each pair's ratio. The builds and relifts report the hull's face count on both sides, so a
// reader can see that the two did the same work.
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Triangulation_3.h>
#include <CGAL/Triangulation_data_structure_2.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_2.h>
#include <CGAL/convex_hull_3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "app/ClickPlacement.h"
#include "geometry/triangulation/DelaunayTriangulation.h"
#include "geometry/kernel/Vertex.h"
#include "scene/InputPoint.h"
#include "scene/Paraboloid.h"
#include "scene/PointList.h"
#include "scene/Scene.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point2 = Kernel::Point_2;
using Point3 = Kernel::Point_3;
using ReferenceTriangulation = CGAL::Delaunay_triangulation_2<Kernel>;
// The pipeline keeps each triangle's circumcentre in the triangle, as the Voronoi map keeps
// one record per triangle.
using CentreFace = CGAL::Triangulation_face_base_with_info_2<Point2, Kernel>;
using CentreStorage =
    CGAL::Triangulation_data_structure_2<CGAL::Triangulation_vertex_base_2<Kernel>, CentreFace>;
using ReferenceTriangulationWithCentres = CGAL::Delaunay_triangulation_2<Kernel, CentreStorage>;
using ReferenceSpaceTriangulation = CGAL::Triangulation_3<Kernel>;
using ReferenceHullMesh = CGAL::Surface_mesh<Point3>;

constexpr unsigned benchmarkSeed = 20261221;
// Each timed insert or click adds a point, so the structure grows by one per iteration; a
// fixed, small count keeps it at its nominal size.
constexpr int insertsPerRepetition = 20;
constexpr int smallSize = 1000;
constexpr int largeSize = 10000;
// Repetitions whose median is kept: more where a repetition is cheap. Each repetition of a
// timed insert or click builds its structure again, so the caches hold what an insert right
// after the build would find.
constexpr int smallRepetitions = 5;
constexpr int largeRepetitions = 3;
constexpr int reliftsPerSmallRepetition = 20;
constexpr int reliftsPerLargeRepetition = 2;

// The input window at its opening size: a 400-pixel square view at the window's corner.
constexpr double latticeViewSize = 400.0;
constexpr int latticeLastPixel = 400;
// Ten pixels are 0.05 view units, the near-point limit itself: a click whose jitter leaves it
// within that of a placed neighbour in both coordinates is refused, so the 41 x 41 clicks
// offered place fewer points (the count is reported).
constexpr int latticeStep = 10;
// The jitter comes from the standard generator, which the program never seeds; seeding it
// with 1 restarts the sequence an unseeded process begins with.
constexpr unsigned unseededGeneratorState = 1;

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The same uniform points in the square for both sides: the n points of a structure, then the
// points each timed insert adds.
struct RandomPoints {
    std::mt19937 generator{benchmarkSeed};
    std::uniform_real_distribution<double> coordinate{-1.0, 1.0};
    InputPoint next() {
        const double x = coordinate(generator);
        return {x, coordinate(generator)};
    }
};

std::vector<InputPoint> randomPoints(int count) {
    RandomPoints random;
    std::vector<InputPoint> points(count);
    for (InputPoint& point : points) point = random.next();
    return points;
}

Vertex* planeVertex(const InputPoint& point) {
    return new Vertex(new double[2]{point.x, point.y}, 2);
}

// --- liftmap ------------------------------------------------------------------------------

void liftmapInsert(DelaunayTriangulation& triangulation, const InputPoint& point) {
    Vertex* vertex = planeVertex(point);
    if (!triangulation.insert(vertex)) delete vertex;
}

void liftmapClick(PointList& points, Scene& scene, const InputPoint& point) {
    points.pushFront(point);
    scene.addPoint(planeVertex(point));
}

// A scene holding the given points with everything built, put together without the per-click
// updates so that the set-up stays quick: the plane side point by point, the Voronoi map in one
// build, the lifted side and its envelope by a relift.
struct LiftmapScene {
    PointList points;
    Scene scene{points};

    explicit LiftmapScene(const std::vector<InputPoint>& placed) {
        for (const InputPoint& point : placed) {
            points.pushFront(point);
            liftmapInsert(*scene.triangulation, point);
        }
        scene.buildVoronoi();
        scene.relift();
    }
};

// --- the reference ------------------------------------------------------------------------

// The point where the paraboloid's tangent planes at three lifted points meet: above the
// circumcentre of their shadows, at the height of any one of the three planes there.
Point3 tangentPlanesMeet(const Paraboloid& paraboloid, const Point3& a, const Point3& b,
                         const Point3& c) {
    const Point2 centre =
        CGAL::circumcenter(Point2(a.x(), a.y()), Point2(b.x(), b.y()), Point2(c.x(), c.y()));
    // The tangent plane at a rises by the gradient 2 slope (a - apex) per unit of x and y.
    const double height = a.z() + 2.0 * paraboloid.slope *
                                      ((a.x() - paraboloid.centerX) * (centre.x() - a.x()) +
                                       (a.y() - paraboloid.centerY) * (centre.y() - a.y()));
    return {centre.x(), centre.y(), height};
}

// What a click updates, with the reference library: the plane triangulation with a
// circumcentre per triangle, and the lifted points' 3-D triangulation.
struct ReferencePipeline {
    ReferenceTriangulationWithCentres plane;
    ReferenceSpaceTriangulation space;
    Paraboloid paraboloid;

    // The set-up counterpart of LiftmapScene: the same structures, point by point, with every
    // triangle's circumcentre filled in once at the end.
    explicit ReferencePipeline(const std::vector<InputPoint>& placed = {}) {
        for (const InputPoint& point : placed) {
            plane.insert(Point2(point.x, point.y));
            space.insert(lifted(point));
        }
        fillAllCentres();
    }

    void fillAllCentres() {
        for (auto face = plane.finite_faces_begin(); face != plane.finite_faces_end(); ++face) {
            face->info() = plane.circumcenter(face);
        }
    }

    Point3 lifted(const InputPoint& point) const {
        return {point.x, point.y, paraboloid.heightAt(point.x, point.y)};
    }

    void click(const InputPoint& point) {
        // 1. The plane insert; every triangle it makes has the new vertex as a corner.
        const bool hadTriangles = plane.dimension() == 2;
        const auto vertex = plane.insert(Point2(point.x, point.y));
        // 2. The circumcentres of the new triangles. Until the points span the plane there are
        //    no triangles; the first insert that spans it makes every triangle there is.
        if (plane.dimension() == 2 && !hadTriangles) {
            fillAllCentres();
        } else if (plane.dimension() == 2) {
            auto face = plane.incident_faces(vertex);
            const auto first = face;
            do {
                if (!plane.is_infinite(face)) face->info() = plane.circumcenter(face);
            } while (++face != first);
        }
        // 3. The lifted point joins the hull.
        space.insert(lifted(point));
    }

    // Each infinite cell stands on one hull face (once the lifted points span space).
    std::size_t hullFaceCount() const {
        return space.dimension() == 3 ? space.number_of_cells() - space.number_of_finite_cells()
                                      : 0;
    }
};

// The hull of the lifted points and one dual point per hull face; returns the dual count.
std::size_t referenceRelift(const Paraboloid& paraboloid, const PointList& points) {
    std::vector<Point3> liftedPoints;
    liftedPoints.reserve(points.size());
    for (const InputPoint& point : points) {
        liftedPoints.emplace_back(point.x, point.y, paraboloid.heightAt(point.x, point.y));
    }
    ReferenceHullMesh hull;
    CGAL::convex_hull_3(liftedPoints.begin(), liftedPoints.end(), hull);
    std::vector<Point3> duals;
    duals.reserve(hull.number_of_faces());
    for (const auto face : hull.faces()) {
        const auto first = hull.halfedge(face);
        const auto second = hull.next(first);
        duals.push_back(tangentPlanesMeet(paraboloid, hull.point(hull.target(first)),
                                          hull.point(hull.target(second)),
                                          hull.point(hull.target(hull.next(second)))));
    }
    benchmark::DoNotOptimize(duals.data());
    return duals.size();
}

// --- the click lattice --------------------------------------------------------------------

// Offers one click at every lattice pixel, row by row from the top left, through the input
// window's placement; `timed` is told each click's time. Returns the number placed.
template <typename OnClick>
int offerLatticeClicks(PointList& points, Scene& scene, OnClick&& timed) {
    std::srand(unseededGeneratorState);
    int placed = 0;
    for (int y = 0; y <= latticeLastPixel; y += latticeStep) {
        for (int x = 0; x <= latticeLastPixel; x += latticeStep) {
            const Clock::time_point start = Clock::now();
            const bool added = placeClick(latticeViewSize, 0.0, 0.0, x, y, points, scene);
            timed(millisecondsSince(start));
            placed += added ? 1 : 0;
        }
    }
    return placed;
}

// The points a lattice run places, oldest first: the reference is given exactly these.
const std::vector<InputPoint>& latticePoints() {
    static const std::vector<InputPoint> placed = [] {
        PointList points;
        Scene scene(points);
        offerLatticeClicks(points, scene, [](double) {});
        std::vector<InputPoint> oldestFirst(points.begin(), points.end());
        std::reverse(oldestFirst.begin(), oldestFirst.end());
        return oldestFirst;
    }();
    return placed;
}

// The points of a relift fixture, kept for the run: a relift leaves the point set as it was.
template <typename Fixture>
Fixture& reliftFixture(int n) {
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    std::unique_ptr<Fixture>& slot = fixtures[n];
    if (!slot) slot = std::make_unique<Fixture>(randomPoints(n));
    return *slot;
}

struct ReferenceReliftFixture {
    PointList points;
    Paraboloid paraboloid;
    explicit ReferenceReliftFixture(const std::vector<InputPoint>& placed) {
        for (const InputPoint& point : placed) points.pushFront(point);
    }
};

// --- benchmarks ---------------------------------------------------------------------------

void BM_LiftmapInsert(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<InputPoint> points = randomPoints(n + insertsPerRepetition);
    DelaunayTriangulation triangulation;
    for (int i = 0; i < n; ++i) liftmapInsert(triangulation, points[i]);
    int next = n;
    for (auto _ : state) liftmapInsert(triangulation, points[next++]);
}

void BM_CgalInsert(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<InputPoint> points = randomPoints(n + insertsPerRepetition);
    ReferenceTriangulation triangulation;
    for (int i = 0; i < n; ++i) triangulation.insert(Point2(points[i].x, points[i].y));
    int next = n;
    for (auto _ : state) {
        const InputPoint& point = points[next++];
        benchmark::DoNotOptimize(triangulation.insert(Point2(point.x, point.y)));
    }
}

void BM_LiftmapClick(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<InputPoint> points = randomPoints(n + insertsPerRepetition);
    LiftmapScene fixture({points.begin(), points.begin() + n});
    int next = n;
    for (auto _ : state) liftmapClick(fixture.points, fixture.scene, points[next++]);
}

void BM_CgalClick(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<InputPoint> points = randomPoints(n + insertsPerRepetition);
    ReferencePipeline pipeline({points.begin(), points.begin() + n});
    int next = n;
    for (auto _ : state) pipeline.click(points[next++]);
}

// The whole build, timed as one operation; the slowest click rides along as a counter.
void BM_LiftmapBuildByClicks(benchmark::State& state) {
    const std::vector<InputPoint> points = randomPoints(static_cast<int>(state.range(0)));
    PointList placed;
    Scene scene(placed);
    double slowest = 0.0;
    for (auto _ : state) {
        for (const InputPoint& point : points) {
            const Clock::time_point start = Clock::now();
            liftmapClick(placed, scene, point);
            slowest = std::max(slowest, millisecondsSince(start));
        }
    }
    state.counters["slowest_click_ms"] = slowest;
    state.counters["hull_faces"] = static_cast<double>(scene.hull->faceMap.size());
}

// Clicks every point into the reference pipeline, in order: the slowest click, in milliseconds.
double clickAll(ReferencePipeline& pipeline, const std::vector<InputPoint>& points) {
    double slowest = 0.0;
    for (const InputPoint& point : points) {
        const Clock::time_point start = Clock::now();
        pipeline.click(point);
        slowest = std::max(slowest, millisecondsSince(start));
    }
    return slowest;
}

void BM_CgalBuildByClicks(benchmark::State& state) {
    const std::vector<InputPoint> points = randomPoints(static_cast<int>(state.range(0)));
    ReferencePipeline pipeline;
    double slowest = 0.0;
    for (auto _ : state) slowest = std::max(slowest, clickAll(pipeline, points));
    state.counters["slowest_click_ms"] = slowest;
    state.counters["hull_faces"] = static_cast<double>(pipeline.hullFaceCount());
}

// Every lattice pixel offered as a click, refused ones included (their cost is the near-point
// walk); `clicks` counts the points placed.
void BM_LiftmapLatticeRun(benchmark::State& state) {
    PointList points;
    Scene scene(points);
    double slowest = 0.0;
    int placed = 0;
    for (auto _ : state) {
        placed = offerLatticeClicks(points, scene, [&slowest](double milliseconds) {
            slowest = std::max(slowest, milliseconds);
        });
    }
    state.counters["slowest_click_ms"] = slowest;
    state.counters["clicks"] = placed;
    state.counters["hull_faces"] = static_cast<double>(scene.hull->faceMap.size());
}

// The points the lattice run placed, in the same order, through the reference pipeline.
void BM_CgalLatticeRun(benchmark::State& state) {
    const std::vector<InputPoint>& points = latticePoints();
    ReferencePipeline pipeline;
    double slowest = 0.0;
    for (auto _ : state) slowest = std::max(slowest, clickAll(pipeline, points));
    state.counters["slowest_click_ms"] = slowest;
    state.counters["clicks"] = static_cast<double>(points.size());
    state.counters["hull_faces"] = static_cast<double>(pipeline.hullFaceCount());
}

void BM_LiftmapRelift(benchmark::State& state) {
    Scene& scene = reliftFixture<LiftmapScene>(static_cast<int>(state.range(0))).scene;
    for (auto _ : state) scene.relift();
    state.counters["hull_faces"] = static_cast<double>(scene.hull->faceMap.size());
}

void BM_CgalRelift(benchmark::State& state) {
    const ReferenceReliftFixture& fixture =
        reliftFixture<ReferenceReliftFixture>(static_cast<int>(state.range(0)));
    std::size_t faces = 0;
    for (auto _ : state) {
        faces = referenceRelift(fixture.paraboloid, fixture.points);
        benchmark::DoNotOptimize(faces);
    }
    state.counters["hull_faces"] = static_cast<double>(faces);
}

void growingSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->Iterations(insertsPerRepetition);
    benchmark->Arg(smallSize)->Repetitions(smallRepetitions);
}

void largeGrowingSize(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->Iterations(insertsPerRepetition);
    benchmark->Arg(largeSize)->Repetitions(largeRepetitions);
}

void wholeBuild(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark->Arg(largeSize)->Repetitions(largeRepetitions);
}

void latticeRun(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(smallRepetitions);
}

void smallRelift(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->Iterations(reliftsPerSmallRepetition);
    benchmark->Arg(smallSize)->Repetitions(smallRepetitions);
}

void largeRelift(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->Iterations(reliftsPerLargeRepetition);
    benchmark->Arg(largeSize)->Repetitions(largeRepetitions);
}

}  // namespace

BENCHMARK(BM_LiftmapInsert)->Apply(growingSizes);
BENCHMARK(BM_CgalInsert)->Apply(growingSizes);
BENCHMARK(BM_LiftmapInsert)->Apply(largeGrowingSize);
BENCHMARK(BM_CgalInsert)->Apply(largeGrowingSize);
BENCHMARK(BM_LiftmapClick)->Apply(growingSizes);
BENCHMARK(BM_CgalClick)->Apply(growingSizes);
BENCHMARK(BM_LiftmapClick)->Apply(largeGrowingSize);
BENCHMARK(BM_CgalClick)->Apply(largeGrowingSize);
BENCHMARK(BM_LiftmapBuildByClicks)->Apply(wholeBuild);
BENCHMARK(BM_CgalBuildByClicks)->Apply(wholeBuild);
BENCHMARK(BM_LiftmapLatticeRun)->Apply(latticeRun);
BENCHMARK(BM_CgalLatticeRun)->Apply(latticeRun);
BENCHMARK(BM_LiftmapRelift)->Apply(smallRelift);
BENCHMARK(BM_CgalRelift)->Apply(smallRelift);
BENCHMARK(BM_LiftmapRelift)->Apply(largeRelift);
BENCHMARK(BM_CgalRelift)->Apply(largeRelift);

BENCHMARK_MAIN();
