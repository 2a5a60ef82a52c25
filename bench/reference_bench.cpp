// liftmap's model against a general-purpose geometry library (CGAL, exact predicates with
// double constructions), on the same seeded points in one run:
//
// - one triangulation insert into n points: DelaunayTriangulation::insert against CGAL's
//   Delaunay_triangulation_2::insert;
// - one click into n points: Scene::addPoint (triangulation, Voronoi map, hull and envelope all
//   updated) against the reference click: the 2-D Delaunay insert without a hint, the
//   circumcentre of every new triangle, the lifted point inserted into a 3-D triangulation
//   (whose infinite cells stand on the faces of the hull of the lifted points) from a
//   neighbour's lifted vertex, and the dual point of every new hull face;
// - 10,000 points placed click by click, and a click on every tenth pixel of the 400-pixel
//   input window through the input window's own placement (pixel conversion, jitter, near-point
//   rule), each with its slowest click;
// - a relift of n points: Scene::relift against the reference relift: every point lifted,
//   CGAL's convex_hull_3 of the lifts, and the dual point of every hull face (where the tangent
//   planes at its three corners meet).
//
// Every timed operation starts with cold caches, as a click or a key press does after the
// frames drawn since the last one: a buffer larger than the last-level cache is written before
// it, outside the timed region, on both sides alike. The time of each operation is taken with
// the steady clock around it alone (manual time), so that pausing the benchmark's own timers
// adds nothing to it.
//
// Every liftmap benchmark BM_LiftmapX has its reference twin BM_CgalX with the same sizes,
// iterations and repetitions; scripts/run-bench runs them with random interleaving and prints
// each pair's ratio. The clicks, builds and relifts report the hull's face count on both sides,
// so a reader can see that the two built the same thing.
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Triangulation_3.h>
#include <CGAL/Triangulation_cell_base_with_info_3.h>
#include <CGAL/Triangulation_data_structure_2.h>
#include <CGAL/Triangulation_data_structure_3.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_3.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/convex_hull_3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "app/ClickPlacement.h"
#include "geometry/kernel/Vertex.h"
#include "geometry/triangulation/DelaunayTriangulation.h"
#include "scene/InputPoint.h"
#include "scene/Paraboloid.h"
#include "scene/PointList.h"
#include "scene/Scene.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point2 = Kernel::Point_2;
using Point3 = Kernel::Point_3;
using ReferenceTriangulation = CGAL::Delaunay_triangulation_2<Kernel>;
// The lifted points' 3-D triangulation keeps in each infinite cell the dual point of the hull
// face it stands on, as the envelope keeps one corner per hull face.
using DualCell = CGAL::Triangulation_cell_base_with_info_3<Point3, Kernel>;
using SpaceStorage =
    CGAL::Triangulation_data_structure_3<CGAL::Triangulation_vertex_base_3<Kernel>, DualCell>;
using ReferenceSpaceTriangulation = CGAL::Triangulation_3<Kernel, SpaceStorage>;
using SpaceVertex = ReferenceSpaceTriangulation::Vertex_handle;
// The plane triangulation keeps each triangle's circumcentre in the triangle, as the Voronoi
// map keeps one record per triangle, and each vertex's lifted twin, the hint of the next
// lifted insert.
using CentreFace = CGAL::Triangulation_face_base_with_info_2<Point2, Kernel>;
using TwinVertex = CGAL::Triangulation_vertex_base_with_info_2<SpaceVertex, Kernel>;
using PlaneStorage = CGAL::Triangulation_data_structure_2<TwinVertex, CentreFace>;
using ReferencePlaneTriangulation = CGAL::Delaunay_triangulation_2<Kernel, PlaneStorage>;
using ReferenceHullMesh = CGAL::Surface_mesh<Point3>;

constexpr unsigned benchmarkSeed = 20261221;
// Each timed insert or click adds a point, so the structure grows by one per iteration; a
// fixed, small count keeps it at its nominal size.
constexpr int insertsPerRepetition = 20;
constexpr int smallSize = 1000;
constexpr int largeSize = 10000;
// Repetitions whose median is kept: more where a repetition is cheap. Each repetition of a
// timed insert or click builds its structure again.
constexpr int smallRepetitions = 5;
constexpr int largeRepetitions = 3;
constexpr int reliftsPerSmallRepetition = 20;
constexpr int reliftsPerLargeRepetition = 2;

// The cache-clearing buffer: twice the 32 MiB last-level cache that one core of the machines we
// measure on can use, so that none of a structure's lines survive the writes. Fixed, because
// sysconf's figure for that cache is eight times too large there.
constexpr std::size_t evictionBytes = std::size_t{64} << 20;
// One write per line brings the whole line in.
constexpr std::size_t cacheLineBytes = 64;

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

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// --- cold caches --------------------------------------------------------------------------

// Writes one byte of every cache line of a buffer larger than the last-level cache, so that what
// the next operation reads comes from memory.
void evictCaches() {
    static std::vector<unsigned char> buffer(evictionBytes);
    static unsigned char pass = 0;
    ++pass;
    for (std::size_t at = 0; at < buffer.size(); at += cacheLineBytes) buffer[at] = pass;
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
}

// Runs `operation` once per iteration from cold caches and reports its own time alone (the
// benchmarks are registered with UseManualTime). The benchmark's timers pause while the caches
// are cleared, so that the CPU column leaves that out too.
template <typename Operation>
void timeFromColdCaches(benchmark::State& state, Operation&& operation) {
    for (auto _ : state) {
        state.PauseTiming();
        evictCaches();
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        operation();
        state.SetIterationTime(secondsSince(start));
    }
}

// --- the points ---------------------------------------------------------------------------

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

std::size_t liftmapHullFaces(const Scene& scene) { return scene.hull->faceMap.size(); }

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

// The reference click, with the reference library: the plane triangulation with a circumcentre
// per triangle, and the lifted points' 3-D triangulation with a dual point per hull face.
struct ReferencePipeline {
    ReferencePlaneTriangulation plane;
    ReferenceSpaceTriangulation space;
    Paraboloid paraboloid;
    std::vector<ReferenceSpaceTriangulation::Cell_handle> cellsAround;  // reused by each click

    // The set-up counterpart of LiftmapScene: the same structures, point by point, with every
    // circumcentre and dual point filled in once at the end.
    explicit ReferencePipeline(const std::vector<InputPoint>& placed = {}) {
        for (const InputPoint& point : placed) insertTwins(point);
        fillAllCentres();
        fillAllDuals();
    }

    Point3 lifted(const InputPoint& point) const {
        return {point.x, point.y, paraboloid.heightAt(point.x, point.y)};
    }

    void fillAllCentres() {
        if (plane.dimension() < 2) return;
        for (auto face = plane.finite_faces_begin(); face != plane.finite_faces_end(); ++face) {
            face->info() = plane.circumcenter(face);
        }
    }

    // The dual point of the hull face an infinite cell stands on: of its three finite corners.
    void fillDual(ReferenceSpaceTriangulation::Cell_handle cell) const {
        const int apex = cell->index(space.infinite_vertex());
        cell->info() = tangentPlanesMeet(paraboloid, cell->vertex((apex + 1) & 3)->point(),
                                         cell->vertex((apex + 2) & 3)->point(),
                                         cell->vertex((apex + 3) & 3)->point());
    }

    void fillAllDuals() {
        if (space.dimension() < 3) return;
        for (auto cell = space.cells_begin(); cell != space.cells_end(); ++cell) {
            if (space.is_infinite(cell)) fillDual(cell);
        }
    }

    // A placed neighbour of the plane vertex: its lifted twin is where the lifted insert starts.
    SpaceVertex neighbourTwin(ReferencePlaneTriangulation::Vertex_handle vertex) const {
        if (plane.dimension() < 1) return SpaceVertex();
        auto neighbour = plane.incident_vertices(vertex);
        const auto first = neighbour;
        do {
            if (!plane.is_infinite(neighbour)) return neighbour->info();
        } while (++neighbour != first);
        return SpaceVertex();
    }

    // 1. The plane insert, without a hint. 2. The lifted insert, from a neighbour's twin.
    ReferencePlaneTriangulation::Vertex_handle insertTwins(const InputPoint& point) {
        const auto vertex = plane.insert(Point2(point.x, point.y));
        const SpaceVertex hint = neighbourTwin(vertex);
        vertex->info() =
            hint != SpaceVertex() ? space.insert(lifted(point), hint) : space.insert(lifted(point));
        return vertex;
    }

    void click(const InputPoint& point) {
        const bool hadTriangles = plane.dimension() == 2;
        const bool hadHull = space.dimension() == 3;
        // 1.-2. The plane insert and the lifted insert.
        const auto vertex = insertTwins(point);
        // 3. The circumcentres of the new triangles; every triangle the insert made has the new
        //    vertex as a corner. Until the points span the plane there are no triangles; the
        //    first insert that spans it makes every triangle there is.
        if (plane.dimension() == 2 && !hadTriangles) {
            fillAllCentres();
        } else if (plane.dimension() == 2) {
            auto face = plane.incident_faces(vertex);
            const auto first = face;
            do {
                if (!plane.is_infinite(face)) face->info() = plane.circumcenter(face);
            } while (++face != first);
        }
        // 4. The dual points of the new hull faces: the infinite cells around the new lifted
        //    vertex. The first insert that spans space makes every hull face there is.
        if (space.dimension() == 3 && !hadHull) {
            fillAllDuals();
        } else if (space.dimension() == 3) {
            cellsAround.clear();
            space.incident_cells(vertex->info(), std::back_inserter(cellsAround));
            for (const auto cell : cellsAround) {
                if (space.is_infinite(cell)) fillDual(cell);
            }
        }
    }

    // Each infinite cell stands on one hull face (once the lifted points span space).
    std::size_t hullFaceCount() const {
        return space.dimension() == 3 ? space.number_of_cells() - space.number_of_finite_cells()
                                      : 0;
    }
};

// The reference relift: every point lifted, the hull of the lifts, and one dual point per hull
// face; returns the dual count.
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
    timeFromColdCaches(state, [&] { liftmapInsert(triangulation, points[next++]); });
}

void BM_CgalInsert(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<InputPoint> points = randomPoints(n + insertsPerRepetition);
    ReferenceTriangulation triangulation;
    for (int i = 0; i < n; ++i) triangulation.insert(Point2(points[i].x, points[i].y));
    int next = n;
    timeFromColdCaches(state, [&] {
        const InputPoint& point = points[next++];
        benchmark::DoNotOptimize(triangulation.insert(Point2(point.x, point.y)));
    });
}

void BM_LiftmapClick(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<InputPoint> points = randomPoints(n + insertsPerRepetition);
    LiftmapScene fixture({points.begin(), points.begin() + n});
    int next = n;
    timeFromColdCaches(state, [&] { liftmapClick(fixture.points, fixture.scene, points[next++]); });
    state.counters["hull_faces"] = static_cast<double>(liftmapHullFaces(fixture.scene));
}

void BM_CgalClick(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<InputPoint> points = randomPoints(n + insertsPerRepetition);
    ReferencePipeline pipeline({points.begin(), points.begin() + n});
    int next = n;
    timeFromColdCaches(state, [&] { pipeline.click(points[next++]); });
    state.counters["hull_faces"] = static_cast<double>(pipeline.hullFaceCount());
}

// The whole build from an empty scene, timed as one operation from cold caches; the slowest
// click rides along as a counter.
void BM_LiftmapBuildByClicks(benchmark::State& state) {
    const std::vector<InputPoint> points = randomPoints(static_cast<int>(state.range(0)));
    PointList placed;
    Scene scene(placed);
    double slowest = 0.0;
    timeFromColdCaches(state, [&] {
        for (const InputPoint& point : points) {
            const Clock::time_point start = Clock::now();
            liftmapClick(placed, scene, point);
            slowest = std::max(slowest, millisecondsSince(start));
        }
    });
    state.counters["slowest_click_ms"] = slowest;
    state.counters["hull_faces"] = static_cast<double>(liftmapHullFaces(scene));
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
    timeFromColdCaches(state, [&] { slowest = std::max(slowest, clickAll(pipeline, points)); });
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
    timeFromColdCaches(state, [&] {
        placed = offerLatticeClicks(points, scene, [&slowest](double milliseconds) {
            slowest = std::max(slowest, milliseconds);
        });
    });
    state.counters["slowest_click_ms"] = slowest;
    state.counters["clicks"] = placed;
    state.counters["hull_faces"] = static_cast<double>(liftmapHullFaces(scene));
}

// The points the lattice run placed, in the same order, through the reference pipeline.
void BM_CgalLatticeRun(benchmark::State& state) {
    const std::vector<InputPoint>& points = latticePoints();
    ReferencePipeline pipeline;
    double slowest = 0.0;
    timeFromColdCaches(state, [&] { slowest = std::max(slowest, clickAll(pipeline, points)); });
    state.counters["slowest_click_ms"] = slowest;
    state.counters["clicks"] = static_cast<double>(points.size());
    state.counters["hull_faces"] = static_cast<double>(pipeline.hullFaceCount());
}

void BM_LiftmapRelift(benchmark::State& state) {
    Scene& scene = reliftFixture<LiftmapScene>(static_cast<int>(state.range(0))).scene;
    timeFromColdCaches(state, [&] { scene.relift(); });
    state.counters["hull_faces"] = static_cast<double>(liftmapHullFaces(scene));
}

void BM_CgalRelift(benchmark::State& state) {
    const ReferenceReliftFixture& fixture =
        reliftFixture<ReferenceReliftFixture>(static_cast<int>(state.range(0)));
    std::size_t faces = 0;
    timeFromColdCaches(state, [&] {
        faces = referenceRelift(fixture.paraboloid, fixture.points);
        benchmark::DoNotOptimize(faces);
    });
    state.counters["hull_faces"] = static_cast<double>(faces);
}

// Every benchmark here reports the time its operations took alone (timeFromColdCaches).
benchmark::internal::Benchmark* coldOperations(benchmark::internal::Benchmark* benchmark,
                                               int iterations) {
    return benchmark->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(iterations);
}

void growingSizes(benchmark::internal::Benchmark* benchmark) {
    coldOperations(benchmark, insertsPerRepetition)->Arg(smallSize)->Repetitions(smallRepetitions);
}

void largeGrowingSize(benchmark::internal::Benchmark* benchmark) {
    coldOperations(benchmark, insertsPerRepetition)->Arg(largeSize)->Repetitions(largeRepetitions);
}

void wholeBuild(benchmark::internal::Benchmark* benchmark) {
    coldOperations(benchmark, 1)->Arg(largeSize)->Repetitions(largeRepetitions);
}

void latticeRun(benchmark::internal::Benchmark* benchmark) {
    coldOperations(benchmark, 1)->Repetitions(smallRepetitions);
}

void smallRelift(benchmark::internal::Benchmark* benchmark) {
    coldOperations(benchmark, reliftsPerSmallRepetition)
        ->Arg(smallSize)
        ->Repetitions(smallRepetitions);
}

void largeRelift(benchmark::internal::Benchmark* benchmark) {
    coldOperations(benchmark, reliftsPerLargeRepetition)
        ->Arg(largeSize)
        ->Repetitions(largeRepetitions);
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
