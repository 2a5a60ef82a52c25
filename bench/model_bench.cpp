// Model benchmarks: one click, one relift and each structure's update alone, at n = 100, 1,000
// and 10,000 seeded random points in the square, plus the heap held per point.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>

#include "geometry/hull/ConvexHull.h"
#include "geometry/triangulation/DelaunayTriangulation.h"
#include "geometry/kernel/Vertex.h"
#include "scene/PointList.h"
#include "scene/Scene.h"

namespace {

constexpr unsigned benchmarkSeed = 20261221;
// Each timed click adds a point, so the scene grows by one per iteration; a fixed, small
// iteration count keeps it at its nominal size.
constexpr int clicksPerRun = 20;

struct RandomPoints {
    std::mt19937 generator{benchmarkSeed};
    std::uniform_real_distribution<double> coordinate{-1.0, 1.0};
    InputPoint next() { return {coordinate(generator), coordinate(generator)}; }
};

Vertex* planeVertex(const InputPoint& point) {
    return new Vertex(new double[2]{point.x, point.y}, 2);
}

Vertex* liftedVertex(const Paraboloid& paraboloid, const InputPoint& point) {
    return new Vertex(new double[3]{point.x, point.y, paraboloid.heightAt(point.x, point.y)}, 3);
}

// A scene of n random points with the same content as n clicks, built without the per-click
// rebuilds of the Voronoi map and the envelope so that the set-up stays quick.
struct SceneFixture {
    PointList points;
    Scene scene{points};
    RandomPoints random;

    explicit SceneFixture(int n) {
        for (int i = 0; i < n; ++i) {
            const InputPoint point = random.next();
            points.pushFront(point);
            scene.triangulation->insert(planeVertex(point));
            scene.hull->insert(liftedVertex(*scene.paraboloid, point),
                               scene.triangulation->lastSplitCorners);
        }
        scene.buildVoronoi();
        scene.buildEnvelope();
    }

    void click() {
        const InputPoint point = random.next();
        points.pushFront(point);
        scene.addPoint(planeVertex(point));
    }
};

void BM_SceneAddPoint(benchmark::State& state) {
    SceneFixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) fixture.click();
}

void BM_SceneRelift(benchmark::State& state) {
    SceneFixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) fixture.scene.relift();
}

void BM_TriangulationInsert(benchmark::State& state) {
    DelaunayTriangulation triangulation;
    RandomPoints random;
    for (int i = 0; i < state.range(0); ++i) triangulation.insert(planeVertex(random.next()));
    for (auto _ : state) triangulation.insert(planeVertex(random.next()));
}

void BM_HullInsert(benchmark::State& state) {
    // The hull is given the triangle the plane insert split, as a click gives it; the plane
    // insert itself is not timed.
    DelaunayTriangulation triangulation;
    ConvexHull hull;
    Paraboloid paraboloid;
    RandomPoints random;
    for (int i = 0; i < state.range(0); ++i) {
        const InputPoint point = random.next();
        triangulation.insert(planeVertex(point));
        hull.insert(liftedVertex(paraboloid, point), triangulation.lastSplitCorners);
    }
    for (auto _ : state) {
        state.PauseTiming();
        const InputPoint point = random.next();
        triangulation.insert(planeVertex(point));
        state.ResumeTiming();
        hull.insert(liftedVertex(paraboloid, point), triangulation.lastSplitCorners);
    }
}

void BM_BuildVoronoi(benchmark::State& state) {
    SceneFixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) fixture.scene.buildVoronoi();
}

void BM_BuildEnvelope(benchmark::State& state) {
    SceneFixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) fixture.scene.buildEnvelope();
}

// A full lattice run: a click on every tenth pixel of the 400 x 400 window, row by row, each
// moved by -1, 0 or +1 third of a pixel as the input window does (0.05 units apart, the closest
// the near-point rule lets clicks come), about 1,681 clicks, each a whole Scene::addPoint. The
// time is that of the run; the slowest click is reported as a counter.
void BM_LatticeRun(benchmark::State& state) {
    constexpr int windowPixels = 400;
    constexpr int latticeStep = 10;
    constexpr double thirdOfAPixel = 1.0 / 600.0;
    double slowestClickMs = 0.0;
    int clicks = 0;
    for (auto _ : state) {
        std::srand(benchmarkSeed);
        PointList points;
        Scene scene(points);
        clicks = 0;
        for (int row = 0; row <= windowPixels; row += latticeStep) {
            for (int column = 0; column <= windowPixels; column += latticeStep) {
                const double x =
                    2.0 * column / windowPixels - 1.0 + (std::rand() % 3 - 1) * thirdOfAPixel;
                const double y =
                    2.0 * row / windowPixels - 1.0 + (std::rand() % 3 - 1) * thirdOfAPixel;
                const InputPoint point{x, y};
                points.pushFront(point);
                const auto start = std::chrono::steady_clock::now();
                scene.addPoint(planeVertex(point));
                const std::chrono::duration<double, std::milli> took =
                    std::chrono::steady_clock::now() - start;
                slowestClickMs = std::max(slowestClickMs, took.count());
                ++clicks;
            }
        }
    }
    state.counters["clicks"] = clicks;
    state.counters["slowest_click_ms"] = slowestClickMs;
}

// Live heap held by a scene of n points (after all four structures are built), per point.
void BM_HeapPerPoint(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double bytesPerPoint = 0.0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        auto fixture = std::make_unique<SceneFixture>(n);
        const std::size_t after = mallinfo2().uordblks;
        bytesPerPoint = static_cast<double>(after - before) / n;
        benchmark::DoNotOptimize(fixture);
    }
    state.counters["bytes_per_point"] = bytesPerPoint;
}

void modelSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
}

void growingSizes(benchmark::internal::Benchmark* benchmark) {
    modelSizes(benchmark);
    benchmark->Iterations(clicksPerRun);
}

}  // namespace

BENCHMARK(BM_SceneAddPoint)->Apply(growingSizes);
BENCHMARK(BM_SceneRelift)->Apply(modelSizes);
BENCHMARK(BM_TriangulationInsert)->Apply(growingSizes);
BENCHMARK(BM_HullInsert)->Apply(growingSizes);
BENCHMARK(BM_BuildVoronoi)->Apply(modelSizes);
BENCHMARK(BM_BuildEnvelope)->Apply(modelSizes);
BENCHMARK(BM_LatticeRun)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HeapPerPoint)->Apply(modelSizes)->Iterations(1);

BENCHMARK_MAIN();
