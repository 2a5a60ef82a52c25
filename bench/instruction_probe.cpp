// Fixed amounts of the user's operations for an instruction count, which does not move with the
// machine's load as time does:
//
//   valgrind --tool=callgrind --toggle-collect='measured*'
//       build-bench/bench/instruction_probe click 10000 20      (one command)
//
// counts 20 clicks into a scene of 10,000 seeded random points (built as model_bench builds its
// scenes); "relift n k" counts k relifts of n points, "build n" n clicks from an empty scene,
// "lattice n k" k relifts of the exact n x n lattice clicked row by row (its rows of collinear
// points make the relift insert every lift afresh, starting from a flat hull), "envelope n k"
// k whole envelope builds over n points, "voronoi n k" k whole rebuilds of the Voronoi map of
// n points.
// It also prints the time per operation (wall and thread CPU), without valgrind.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

#include "geometry/hull/ConvexHull.h"
#include "geometry/kernel/Vertex.h"
#include "geometry/triangulation/DelaunayTriangulation.h"
#include "scene/PointList.h"
#include "scene/Scene.h"

namespace {
// model_bench's seed: the same points.
constexpr unsigned seed = 20261221;
struct RandomPoints {
    std::mt19937 generator{seed};
    std::uniform_real_distribution<double> coordinate{-1.0, 1.0};
    InputPoint next() { return {coordinate(generator), coordinate(generator)}; }
};
Vertex* planeVertex(const InputPoint& p) { return new Vertex(new double[2]{p.x, p.y}, 2); }
Vertex* liftedVertex(const Paraboloid& par, const InputPoint& p) {
    return new Vertex(new double[3]{p.x, p.y, par.heightAt(p.x, p.y)}, 3);
}
struct Fixture {
    PointList points;
    Scene scene{points};
    RandomPoints random;
    explicit Fixture(int n) {
        for (int i = 0; i < n; ++i) place(random.next());
        scene.buildVoronoi();
        scene.buildEnvelope();
    }
    // The side x side lattice on the view square without jitter, row by row.
    struct Lattice {
        int side;
    };
    explicit Fixture(Lattice lattice) {
        const double step = 2.0 / (lattice.side - 1);
        for (int row = 0; row < lattice.side; ++row) {
            for (int column = 0; column < lattice.side; ++column) {
                place({column * step - 1.0, row * step - 1.0});
            }
        }
        scene.buildVoronoi();
        scene.buildEnvelope();
    }
    void place(const InputPoint& p) {
        points.pushFront(p);
        scene.triangulation->insert(planeVertex(p));
        scene.hull->insert(liftedVertex(*scene.paraboloid, p),
                           scene.triangulation->lastSplitCorners);
    }
    void click() {
        const InputPoint p = random.next();
        points.pushFront(p);
        scene.addPoint(planeVertex(p));
    }
};
}  // namespace

extern "C" __attribute__((noinline)) void measuredClicks(Fixture& f, int k) {
    for (int i = 0; i < k; ++i) f.click();
}
extern "C" __attribute__((noinline)) void measuredRelift(Fixture& f, int k) {
    for (int i = 0; i < k; ++i) f.scene.relift();
}
extern "C" __attribute__((noinline)) void measuredEnvelopeBuilds(Fixture& f, int k) {
    for (int i = 0; i < k; ++i) f.scene.buildEnvelope();
}
extern "C" __attribute__((noinline)) void measuredVoronoiRebuilds(Fixture& f, int k) {
    for (int i = 0; i < k; ++i) f.scene.buildVoronoi();
}
extern "C" __attribute__((noinline)) void measuredBuild(int n) {
    PointList points;
    Scene scene(points);
    RandomPoints random;
    for (int i = 0; i < n; ++i) {
        const InputPoint p = random.next();
        points.pushFront(p);
        scene.addPoint(planeVertex(p));
    }
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(
            stderr, "usage: instruction_probe click|relift|build|lattice|envelope|voronoi n [k]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const int n = std::atoi(argv[2]);
    const int k = argc > 3 ? std::atoi(argv[3]) : 20;
    auto cpu = [] {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    };
    auto t0 = std::chrono::steady_clock::now();
    double c0 = cpu();
    if (mode == "build") {
        t0 = std::chrono::steady_clock::now();
        c0 = cpu();
        measuredBuild(n);
    } else if (mode == "lattice") {
        Fixture f(Fixture::Lattice{n});
        t0 = std::chrono::steady_clock::now();
        c0 = cpu();
        measuredRelift(f, k);
    } else {
        Fixture f(n);
        if (mode == "click") {
            f.scene.buildEnvelope();
            t0 = std::chrono::steady_clock::now();
            c0 = cpu();
            measuredClicks(f, k);
        } else if (mode == "envelope") {
            t0 = std::chrono::steady_clock::now();
            c0 = cpu();
            measuredEnvelopeBuilds(f, k);
        } else if (mode == "voronoi") {
            t0 = std::chrono::steady_clock::now();
            c0 = cpu();
            measuredVoronoiRebuilds(f, k);
        } else {
            t0 = std::chrono::steady_clock::now();
            c0 = cpu();
            measuredRelift(f, k);
        }
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const double cms = cpu() - c0;
    const int per = mode == "build" ? 1 : k;
    std::fprintf(stderr, "%s %d x%d: %.4f ms per op, cpu %.4f\n", mode.c_str(), n, k, ms / per,
                 cms / per);
    return 0;
}
