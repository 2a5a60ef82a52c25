#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/PointList.h"
#include "scene/Scene.h"

class InputWindow;
class OutputWindow;

// A table case's description as a test name: letters and digits kept, the rest made '_'.
std::string testNameOf(const char* description);

// Names each instance of a table of cases after its `name` field.
struct CaseNamer {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return testNameOf(info.param.name);
    }
};

// How many redisplay requests each window made since the last resetRedisplayRequests(), counted
// by the window that was current at each glutPostRedisplay call of the program's code.
struct RedisplayRequests {
    int input = 0;
    int output = 0;
};

// Both windows opened the way the program opens them, over a fresh point list and scene, on
// the real X display. The tick counter is manual and starts at startTime. The test program links
// glutPostRedisplay through a recorder, so that a test can tell which windows a handler asked
// to redraw, whether or not another program's window covers them on the shared display.
class AppWindows : public ::testing::Test {
  protected:
    static constexpr std::uint32_t startTime = 100000;

    PointList points;
    std::unique_ptr<Scene> scene;
    InputWindow* input = nullptr;
    OutputWindow* output = nullptr;
    bool glutReady = false;  // set once GLUT is initialised and a display is open

    void SetUp() override;
    void TearDown() override;

    // Runs GLUT's event processing, which draws the windows that asked for it.
    void serveRedisplays();
    void resetRedisplayRequests();
    RedisplayRequests redisplayRequests() const;

    // The ids of the hull's lifted vertices: a relift gives every point a new one.
    std::vector<std::uint32_t> liftedVertexIds() const;
    // Places points through the input window's own click handler, on a lattice of pixels far
    // enough apart that none is dropped as too near.
    void clickLattice(int count);
};
