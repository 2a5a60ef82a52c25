#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "geometry/kernel/Vertex.h"
#include "scene/PointList.h"
#include "scene/Scene.h"
#include "tests/render/Feedback.h"
#include "tests/render/GlContext.h"

// A scene built the way the input window builds it: each point goes to the front of the list
// and, as a new plane vertex, into the scene.
struct TestScene {
    PointList points;
    Scene scene{points};

    void add(double x, double y) {
        points.pushFront({x, y});
        scene.addPoint(new Vertex(new double[2]{x, y}, 2));
    }
    // count points spread uniformly over the square, kept a little inside its edges.
    void addRandom(std::mt19937& random, int count) {
        std::uniform_real_distribution<double> coordinate(-0.95, 0.95);
        for (int i = 0; i < count; ++i) {
            const double x = coordinate(random);
            const double y = coordinate(random);
            add(x, y);
        }
    }
};

struct Point3 {
    double x, y, z;
};

// An orthographic box that maps scene coordinates simply to feedback coordinates: x and y in
// -halfWidth..halfWidth fill the viewport, z in -halfDepth..halfDepth maps linearly to depth
// 0..1 (near plane at -halfDepth, so larger z is deeper). Modelview is the identity.
class SceneBox {
  public:
    SceneBox(int viewportSize, double halfWidth, double halfDepth)
        : size(viewportSize), halfWidth(halfWidth), halfDepth(halfDepth) {}

    void apply() const {
        glViewport(0, 0, size, size);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-halfWidth, halfWidth, -halfWidth, halfWidth, halfDepth, -halfDepth);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    Point3 toScene(const FeedbackVertex& v) const {
        const double half = size / 2.0;
        return {(v.x / half - 1.0) * halfWidth, (v.y / half - 1.0) * halfWidth,
                (2.0 * v.z - 1.0) * halfDepth};
    }
    // What one feedback unit amounts to in scene units, for tolerances.
    double xyResolution() const { return halfWidth / size * 1e-3 + halfWidth * 1e-6; }
    double zResolution() const { return halfDepth * 1e-6; }

  private:
    int size;
    double halfWidth;
    double halfDepth;
};

// Every render test runs in its own 400 x 400 off-screen context.
class RenderTest : public ::testing::Test {
  protected:
    static constexpr int viewSize = 400;
    GlContext gl{viewSize, viewSize};

    void SetUp() override { ASSERT_TRUE(gl.error().empty()) << gl.error(); }
};

// Colour comparison for feedback colours, which arrive as floats.
inline bool sameColor(const FeedbackVertex& v, float r, float g, float b, float a = 1.0f) {
    constexpr float tolerance = 1e-3f;
    return std::abs(v.r - r) < tolerance && std::abs(v.g - g) < tolerance &&
           std::abs(v.b - b) < tolerance && std::abs(v.a - a) < tolerance;
}

// Mesa hands a polygon of n corners to feedback as the n - 2 triangles of a fan around its
// first corner. Checks that the records from `at` on are that fan for `corners` (in this order,
// each triangle k a rotation of corners 0, k + 1, k + 2), and returns how many records the
// polygon took.
inline std::size_t expectFan(const std::vector<FeedbackRecord>& records, std::size_t at,
                             const std::vector<Point3>& corners,
                             const std::function<Point3(const FeedbackVertex&)>& toScene,
                             double xyTolerance, double zTolerance) {
    auto same = [&](const Point3& p, const Point3& q) {
        return std::abs(p.x - q.x) <= xyTolerance && std::abs(p.y - q.y) <= xyTolerance &&
               std::abs(p.z - q.z) <= zTolerance;
    };
    const std::size_t triangles = corners.size() < 3 ? 0 : corners.size() - 2;
    for (std::size_t k = 0; k < triangles; ++k) {
        SCOPED_TRACE(testing::Message() << "fan triangle " << k);
        if (at + k >= records.size() || records[at + k].kind != FeedbackRecord::Polygon ||
            records[at + k].vertices.size() != 3) {
            ADD_FAILURE() << "expected a triangle record";
            return k;
        }
        const Point3 expected[3] = {corners[0], corners[k + 1], corners[k + 2]};
        Point3 got[3];
        for (int i = 0; i < 3; ++i) got[i] = toScene(records[at + k].vertices[i]);
        bool rotation = false;
        for (int shift = 0; shift < 3 && !rotation; ++shift) {
            rotation = same(got[0], expected[shift]) && same(got[1], expected[(shift + 1) % 3]) &&
                       same(got[2], expected[(shift + 2) % 3]);
        }
        EXPECT_TRUE(rotation) << "got (" << got[0].x << ", " << got[0].y << ", " << got[0].z
                              << ") (" << got[1].x << ", " << got[1].y << ", " << got[1].z << ") ("
                              << got[2].x << ", " << got[2].y << ", " << got[2].z << ")";
    }
    return triangles;
}

// A closed line loop through n corners reaches feedback as n segments, segment k from corner k
// to corner k + 1 and the last back to corner 0. Checks the records from `at` on against the
// corners, in the given colour, and returns how many records the loop took.
inline std::size_t expectLoop(const std::vector<FeedbackRecord>& records, std::size_t at,
                              const std::vector<Point3>& corners,
                              const std::function<Point3(const FeedbackVertex&)>& toScene,
                              double xyTolerance, double zTolerance, const float (&color)[3]) {
    const std::size_t n = corners.size();
    for (std::size_t k = 0; k < n; ++k) {
        SCOPED_TRACE(testing::Message() << "loop segment " << k);
        if (at + k >= records.size() || records[at + k].kind != FeedbackRecord::Line) {
            ADD_FAILURE() << "expected a line segment";
            return k;
        }
        for (int end = 0; end < 2; ++end) {
            const Point3& expected = corners[(k + end) % n];
            const FeedbackVertex& v = records[at + k].vertices[end];
            const Point3 got = toScene(v);
            EXPECT_NEAR(got.x, expected.x, xyTolerance);
            EXPECT_NEAR(got.y, expected.y, xyTolerance);
            EXPECT_NEAR(got.z, expected.z, zTolerance);
            EXPECT_TRUE(sameColor(v, color[0], color[1], color[2]));
        }
    }
    return n;
}

// The back buffer read back as 8-bit RGBA, rows from the bottom as OpenGL numbers them.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;

    static Image read(int width, int height) {
        Image image{width, height, std::vector<unsigned char>(4u * width * height)};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
        return image;
    }
    const unsigned char* at(int x, int y) const { return &rgba[4u * (y * width + x)]; }
    bool is(int x, int y, int r, int g, int b) const {
        const unsigned char* p = at(x, y);
        return p[0] == r && p[1] == g && p[2] == b;
    }
    // Whether some pixel within `radius` of (x, y) has exactly this colour.
    bool nearby(int x, int y, int radius, int r, int g, int b) const {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (x + dx >= 0 && x + dx < width && y + dy >= 0 && y + dy < height &&
                    is(x + dx, y + dy, r, g, b))
                    return true;
        return false;
    }
};
