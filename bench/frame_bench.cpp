// Frame benchmarks on the program's own windows: the input and the output window's display
// pass (display, buffer swap, glFinish) at n = 0, 100 and 1,000 seeded random points with every
// overlay, the hull, the envelope and the paraboloid shown, and the bare paraboloid mesh drawn
// by the same output window, so that each frame can be read as a ratio to the mesh.
//
// Needs an X display. Besides Google Benchmark's own flags it takes --untuned_allocator, which
// leaves glibc's allocator thresholds at their defaults (to measure what the tuning saves).
#include <GL/freeglut.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/AllocatorTuning.h"
#include "app/Callbacks.h"
#include "app/ClickPlacement.h"
#include "app/InputWindow.h"
#include "app/OutputWindow.h"
#include "geometry/kernel/Vertex.h"
#include "scene/PointList.h"
#include "scene/Scene.h"

namespace {

constexpr unsigned benchmarkSeed = 20261221;
// Points stay a little inside the square, as clicks do.
constexpr double coordinateLimit = 0.95;
constexpr char untunedAllocatorFlag[] = "--untuned_allocator";

// Rounds of event processing that let both windows map and take their first reshape.
constexpr int settleRounds = 200;

struct SceneOfPoints {
    PointList points;
    Scene scene{points};

    // n clicks' worth of points, each placed through Scene::addPoint as a click places it.
    explicit SceneOfPoints(int n) {
        std::mt19937 random(benchmarkSeed);
        std::uniform_real_distribution<double> coordinate(-coordinateLimit, coordinateLimit);
        for (int i = 0; i < n; ++i) {
            const double x = coordinate(random);
            const double y = coordinate(random);
            points.pushFront({x, y});
            scene.addPoint(new Vertex(new double[2]{x, y}, 2));
        }
    }
};

// The clicks of the browser frame benchmark (tests/web/bench-page.mjs): the 36 x 36 pixels 11
// apart from pixel 6 of the 400-pixel input window, lattice index k taken in the order
// (k * 7919) mod 1296. Placed through the input window's own click conversion and jitter, with
// the generator started afresh as in a new run, they are the page's points bit for bit.
constexpr int latticeSide = 36;
constexpr int latticeStep = 11;
constexpr int latticeStart = 6;
constexpr int latticeScramble = 7919;
constexpr double clickViewSize = 400.0;

struct ClickedScene {
    PointList points;
    Scene scene{points};

    explicit ClickedScene(int n) {
        std::srand(1);  // glibc's state before any draw
        for (int k = 0; k < n; ++k) {
            const int p = (k * latticeScramble) % (latticeSide * latticeSide);
            const int x = latticeStart + latticeStep * (p % latticeSide);
            const int y = latticeStart + latticeStep * (p / latticeSide);
            placeClick(clickViewSize, 0.0, 0.0, x, y, points, scene);
        }
    }
};

ClickedScene& clickedSceneOf(int n) {
    static std::map<int, std::unique_ptr<ClickedScene>> scenes;
    std::unique_ptr<ClickedScene>& slot = scenes[n];
    if (!slot) slot = std::make_unique<ClickedScene>(n);
    return *slot;
}

// One scene per size, built on first use and kept for the run.
SceneOfPoints& sceneOf(int n) {
    static std::map<int, std::unique_ptr<SceneOfPoints>> scenes;
    std::unique_ptr<SceneOfPoints>& slot = scenes[n];
    if (!slot) slot = std::make_unique<SceneOfPoints>(n);
    return *slot;
}

void showEverything(InputWindow& window) {
    window.showDelaunay = true;
    window.showCircumcircles = true;
    window.showVoronoi = true;
    window.showGrid = true;
}

void showEverything(OutputWindow& window) {
    window.showDelaunay = true;
    window.showCircumcircles = true;
    window.showVoronoi = true;
    window.showHull = true;
    window.showEnvelope = true;
    window.showParaboloid = true;
    window.showProjectionLines = true;
    window.showGrid = true;
}

void showParaboloidOnly(OutputWindow& window) {
    window.showDelaunay = false;
    window.showCircumcircles = false;
    window.showVoronoi = false;
    window.showHull = false;
    window.showEnvelope = false;
    window.showParaboloid = true;
    window.showProjectionLines = false;
    window.showGrid = false;
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Times frames of `window` and reports page faults per frame beside the time. A few untimed
// frames first let the driver settle its buffers.
template <typename AnyWindow>
void timeFrames(benchmark::State& state, AnyWindow& window) {
    constexpr int warmUpFrames = 3;
    for (int i = 0; i < warmUpFrames; ++i) {
        window.display();
        glFinish();
    }
    const long faultsBefore = minorFaults();
    for (auto _ : state) {
        window.display();
        glFinish();
    }
    const long faults = minorFaults() - faultsBefore;
    state.counters["faults"] =
        benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}

template <typename AnyWindow, typename Model>
void useScene(AnyWindow& window, Model& model) {
    window.scene = &model.scene;
    window.points = &model.points;
}

void inputFrame(benchmark::State& state) {
    SceneOfPoints& model = sceneOf(static_cast<int>(state.range(0)));
    useScene(*inputWindow, model);
    showEverything(*inputWindow);
    timeFrames(state, *inputWindow);
}

void outputFrame(benchmark::State& state) {
    SceneOfPoints& model = sceneOf(static_cast<int>(state.range(0)));
    useScene(*outputWindow, model);
    showEverything(*outputWindow);
    timeFrames(state, *outputWindow);
}

// The same output window, camera and GL state, but a scene without points and nothing shown
// except the paraboloid: the clear, the lighting and blending set-up and the mesh.
void paraboloidMesh(benchmark::State& state) {
    useScene(*outputWindow, sceneOf(0));
    showParaboloidOnly(*outputWindow);
    timeFrames(state, *outputWindow);
}

// Frames go through the GPU driver's threads, so wall time is what counts.
// The browser benchmark's scenes on the desktop, for the page's frames beside these.
void clickedInputFrame(benchmark::State& state) {
    ClickedScene& model = clickedSceneOf(static_cast<int>(state.range(0)));
    useScene(*inputWindow, model);
    showEverything(*inputWindow);
    timeFrames(state, *inputWindow);
}

void clickedOutputFrame(benchmark::State& state) {
    ClickedScene& model = clickedSceneOf(static_cast<int>(state.range(0)));
    useScene(*outputWindow, model);
    showEverything(*outputWindow);
    timeFrames(state, *outputWindow);
}

BENCHMARK(paraboloidMesh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(outputFrame)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(inputFrame)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(clickedOutputFrame)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(clickedInputFrame)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// GLUT takes the process's arguments first; our own flag is removed before the benchmark
// library parses the rest.
bool takeFlag(int& argc, char** argv, const char* flag) {
    bool found = false;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], flag) == 0) {
            found = true;
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return found;
}

std::string glString(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text == nullptr ? std::string("unknown") : reinterpret_cast<const char*>(text);
}

}  // namespace

int main(int argc, char** argv) {
    const bool untuned = takeFlag(argc, argv, untunedAllocatorFlag);
    if (!untuned) tuneAllocatorForFrames();

    glutInit(&argc, argv);
    createWindowObjects();
    openWindows(sceneOf(0).scene);
    // The windows must be mapped and reshaped before a frame means anything.
    for (int round = 0; round < settleRounds; ++round) {
        glutMainLoopEvent();
        if (inputWindow->viewSize > 0.0 && outputWindow->viewSize > 0.0 && round > 10) break;
    }

    glutSetWindow(outputWindow->windowId);
    benchmark::AddCustomContext("gl_renderer", glString(GL_RENDERER));
    benchmark::AddCustomContext("gl_version", glString(GL_VERSION));
    benchmark::AddCustomContext("allocator", untuned ? "glibc defaults" : "tuned for frames");

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
