// The output window's whole display pass: what it emits (feedback, mapped back to scene
// coordinates through the matrices the pass leaves behind), what it leaves in the colour buffer
// (pixel reads against the projected outline of the square and the envelope's clip box), and
// the GL state it ends with.

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "geometry/hull/ConvexHull.h"
#include "geometry/hull/HullFace.h"
#include "geometry/envelope/UpperEnvelope.h"
#include "render/OutputView.h"
#include "render/Overlays.h"
#include "scene/Paraboloid.h"
#include "tests/render/RenderFixture.h"

namespace {

struct Screen {
    double x, y;
};

class OutputViewTest : public RenderTest {
  protected:
    GLdouble modelview[16];
    GLdouble projection[16];
    GLint viewport[4];

    // Runs the pass into the 400 x 400 viewport and keeps the matrices it leaves behind: this
    // frame's projection and camera.
    void draw(const TestScene& t, const OutputViewState& state) {
        glViewport(0, 0, viewSize, viewSize);
        drawOutputView(t.scene, t.points, state);
        keepMatrices();
    }
    void keepMatrices() {
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
    }
    Screen project(double x, double y, double z) const {
        GLdouble wx, wy, wz;
        gluProject(x, y, z, modelview, projection, viewport, &wx, &wy, &wz);
        return {wx, wy};
    }
    Point3 unproject(const FeedbackVertex& v) const {
        GLdouble x, y, z;
        gluUnProject(v.x, v.y, v.z, modelview, projection, viewport, &x, &y, &z);
        return {x, y, z};
    }
};

// Nothing but what a test asks for.
OutputViewState bare(double azimuth = 45.0, double elevation = 45.0, double zoom = 3.0) {
    OutputViewState state;
    state.azimuth = azimuth;
    state.elevation = elevation;
    state.zoom = zoom;
    state.showDelaunay = false;
    state.showCircumcircles = false;
    state.showVoronoi = false;
    state.showHull = false;
    state.showEnvelope = false;
    state.showParaboloid = false;
    state.showProjectionLines = false;
    state.showGrid = false;
    return state;
}

// --- Geometry helpers for the pixel checks -----------------------------------------------------

// Convex hull of screen points (Andrew's monotone chain), counterclockwise.
std::vector<Screen> convexHull(std::vector<Screen> p) {
    std::sort(p.begin(), p.end(), [](const Screen& a, const Screen& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    auto cross = [](const Screen& o, const Screen& a, const Screen& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<Screen> hull(2 * p.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], p[i - 1]) <= 0) --k;
        hull[k++] = p[i - 1];
    }
    hull.resize(k - 1);
    return hull;
}

// Signed distance of q outside the convex counterclockwise polygon (negative inside).
double outsideBy(const std::vector<Screen>& polygon, const Screen& q) {
    double worst = -1e300;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Screen& a = polygon[i];
        const Screen& b = polygon[(i + 1) % polygon.size()];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length == 0.0) continue;
        // Outward normal of a counterclockwise edge points right of a->b.
        worst = std::max(worst, ((q.x - a.x) * (b.y - a.y) - (q.y - a.y) * (b.x - a.x)) / length);
    }
    return worst;
}

double area(const std::vector<Screen>& polygon) {
    double twice = 0.0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Screen& a = polygon[i];
        const Screen& b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2.0;
}

double perimeter(const std::vector<Screen>& polygon) {
    double sum = 0.0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Screen& a = polygon[i];
        const Screen& b = polygon[(i + 1) % polygon.size()];
        sum += std::hypot(b.x - a.x, b.y - a.y);
    }
    return sum;
}

// Pixels matching `wanted`, as pixel centres, split by whether they lie more than `slack`
// pixels outside the polygon.
struct PixelCount {
    int inside = 0;
    int outside = 0;
};

template <typename Wanted>
PixelCount countPixels(const Image& image, const std::vector<Screen>& polygon, double slack,
                       Wanted wanted) {
    PixelCount count;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            if (!wanted(image.at(x, y))) continue;
            if (outsideBy(polygon, {x + 0.5, y + 0.5}) > slack) {
                ++count.outside;
            } else {
                ++count.inside;
            }
        }
    return count;
}

constexpr double pixelSlack = 1.5;

// --- End state --------------------------------------------------------------------------------

TEST_F(OutputViewTest, PassEndsWithOnlyTheDepthTestEnabled) {
    std::mt19937 random(4);
    TestScene t;
    t.addRandom(random, 8);
    OutputViewState everything;
    everything.showCircumcircles = true;
    everything.showVoronoi = true;
    everything.showEnvelope = true;
    draw(t, everything);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    const struct {
        GLenum cap;
        const char* name;
    } off[] = {{GL_STENCIL_TEST, "stencil test"},
               {GL_LINE_STIPPLE, "line stipple"},
               {GL_CLIP_PLANE0, "clip plane 0"},
               {GL_CLIP_PLANE1, "clip plane 1"},
               {GL_CLIP_PLANE2, "clip plane 2"},
               {GL_CLIP_PLANE3, "clip plane 3"},
               {GL_CLIP_PLANE4, "clip plane 4"},
               {GL_BLEND, "blending"},
               {GL_LIGHTING, "lighting"},
               {GL_LIGHT0, "light 0"},
               {GL_LIGHT1, "light 1"},
               {GL_COLOR_MATERIAL, "colour material"},
               {GL_NORMALIZE, "normalisation"}};
    for (const auto& cap : off) EXPECT_FALSE(glIsEnabled(cap.cap)) << cap.name;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Matrix stacks are balanced.
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
}

// --- Grid, markers and projection lines (feedback) --------------------------------------------

TEST_F(OutputViewTest, GridHasElevenLinesEachWayUpToTheFarEdges) {
    TestScene t;
    OutputViewState state = bare(0.0, 90.0);
    state.showGrid = true;
    glViewport(0, 0, viewSize, viewSize);
    const auto records = captureFeedback([&] { drawOutputView(t.scene, t.points, state); });
    keepMatrices();
    // The grid is drawn shrunk by one pixel each way about the viewport's centre; grown back,
    // it lies where the frame's matrices put the plane.
    const auto ungrown = [&](FeedbackVertex v) {
        const double centre = viewSize / 2.0;
        const double grow = viewSize / (viewSize - 1.0);
        v.x = static_cast<float>(centre + (v.x - centre) * grow);
        v.y = static_cast<float>(centre + (v.y - centre) * grow);
        return unproject(v);
    };
    std::vector<double> alongX;  // the y of lines from (-1, y) to (1, y)
    std::vector<double> alongY;
    for (const FeedbackRecord& r : records) {
        if (r.kind != FeedbackRecord::Line) continue;
        ASSERT_TRUE(sameColor(r.vertices[0], 1.0f, 1.0f, 1.0f, 1.0f));
        const Point3 a = ungrown(r.vertices[0]);
        const Point3 b = ungrown(r.vertices[1]);
        EXPECT_NEAR(a.z, 0.0, 1e-4);
        EXPECT_NEAR(b.z, 0.0, 1e-4);
        if (std::fabs(a.y - b.y) < 1e-4) {
            alongX.push_back(a.y);
        } else {
            alongY.push_back(a.x);
        }
    }
    ASSERT_EQ(alongX.size(), 11u);
    ASSERT_EQ(alongY.size(), 11u);
    for (int k = 0; k <= 10; ++k) {
        EXPECT_NEAR(alongX[k], -1.0 + 0.2 * k, 1e-4) << k;
        EXPECT_NEAR(alongY[k], -1.0 + 0.2 * k, 1e-4) << k;
    }
}

class OutputGridPixelTest : public OutputViewTest, public ::testing::WithParamInterface<int> {};

// From straight above at the closest zoom the square fills the viewport, and the lines at -1
// and 1 lie on its edges: all eleven lines each way still show, the outer ones in the
// outermost pixel columns and rows, whatever the size of the viewport.
TEST_P(OutputGridPixelTest, ElevenLinesEachWayFromAboveAtTheClosestZoom) {
    const int side = GetParam();
    GlContext context(side, side);
    ASSERT_TRUE(context.error().empty()) << context.error();
    glViewport(0, 0, side, side);
    TestScene t;
    OutputViewState state = bare(0.0, 90.0, 1.0);
    state.showGrid = true;
    drawOutputView(t.scene, t.points, state);
    const Image image = Image::read(side, side);
    const int between = static_cast<int>(0.05 * side);
    std::vector<int> columns;
    std::vector<int> rows;
    for (int i = 0; i < side; ++i) {
        if (image.is(i, between, 255, 255, 255)) columns.push_back(i);
        if (image.is(between, i, 255, 255, 255)) rows.push_back(i);
    }
    for (const std::vector<int>* lines : {&columns, &rows}) {
        ASSERT_EQ(lines->size(), 11u);
        EXPECT_EQ(lines->front(), 0);
        EXPECT_EQ(lines->back(), side - 1);
        for (int k = 0; k <= 10; ++k)
            EXPECT_LE(std::fabs((*lines)[k] + 0.5 - 0.1 * k * side), 1.0) << "line " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(OutputView, OutputGridPixelTest, ::testing::Values(400, 333, 601));

// Each point: a red square just above and just below the plane, two red squares under the
// lifted point in its marker plane (slopes 2x and 2y whatever the paraboloid), and a projection
// line from the plane marker up to just below the lifted point.
struct MarkerCase {
    const char* name;
    double slopeChange;
    double moveX, moveY;
};

void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.name; }

class OutputMarkerTest : public OutputViewTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(OutputMarkerTest, MarkersSitOnTheTangentPlaneOfTheDefaultSurface) {
    const MarkerCase c = GetParam();
    TestScene t;
    const double points[2][2] = {{0.5, 0.5}, {-0.3, 0.6}};
    for (const auto& p : points) t.add(p[0], p[1]);
    t.scene.paraboloid->changeSlope(c.slopeChange);
    t.scene.paraboloid->moveCenter(c.moveX, c.moveY);
    t.scene.relift();
    OutputViewState state = bare();
    state.showProjectionLines = true;
    glViewport(0, 0, viewSize, viewSize);
    const auto records = captureFeedback([&] { drawOutputView(t.scene, t.points, state); });
    keepMatrices();
    const auto toScene = [&](const FeedbackVertex& v) { return unproject(v); };
    constexpr double tolerance = 5e-5;
    const double h = 0.02;

    std::size_t at = 0;
    // Plane markers, newest point first.
    for (int i = 1; i >= 0; --i) {
        const double x = points[i][0];
        const double y = points[i][1];
        for (double z : {0.004, -0.004}) {
            SCOPED_TRACE(testing::Message() << "plane marker " << i << " at " << z);
            at += expectFan(
                records, at,
                {{x - h, y - h, z}, {x - h, y + h, z}, {x + h, y + h, z}, {x + h, y - h, z}},
                toScene, tolerance, tolerance);
            EXPECT_TRUE(sameColor(records[at - 1].vertices[0], 1.0f, 0.0f, 0.0f));
        }
    }
    // Lifted markers.
    for (int i = 1; i >= 0; --i) {
        const double x = points[i][0];
        const double y = points[i][1];
        const double f = t.scene.paraboloid->heightAt(x, y);
        auto plane = [&](double X, double Y) {
            return 2 * x * X + 2 * y * Y + (f - 2 * x * x - 2 * y * y);
        };
        for (double drop : {0.001, 0.005}) {
            SCOPED_TRACE(testing::Message() << "lifted marker " << i << " dropped " << drop);
            std::vector<Point3> corners;
            for (const auto& d : {std::array<double, 2>{-h, -h}, {-h, h}, {h, h}, {h, -h}})
                corners.push_back({x + d[0], y + d[1], plane(x + d[0], y + d[1]) - drop});
            at += expectFan(records, at, corners, toScene, tolerance, tolerance);
        }
    }
    // Projection lines, white.
    for (int i = 1; i >= 0; --i) {
        SCOPED_TRACE(testing::Message() << "projection line " << i);
        const double x = points[i][0];
        const double y = points[i][1];
        ASSERT_LT(at, records.size());
        ASSERT_EQ(records[at].kind, FeedbackRecord::Line);
        const Point3 bottom = unproject(records[at].vertices[0]);
        const Point3 top = unproject(records[at].vertices[1]);
        EXPECT_TRUE(sameColor(records[at].vertices[0], 1.0f, 1.0f, 1.0f));
        EXPECT_NEAR(bottom.x, x, tolerance);
        EXPECT_NEAR(bottom.y, y, tolerance);
        EXPECT_NEAR(bottom.z, 0.004, tolerance);
        EXPECT_NEAR(top.x, x, tolerance);
        EXPECT_NEAR(top.z, t.scene.paraboloid->heightAt(x, y) - 0.005, tolerance);
        ++at;
    }
}

TEST_F(OutputViewTest, NonFinitePointGetsNoMarkerNorLine) {
    TestScene t;
    t.add(0.25, 0.25);
    t.points.pushFront({std::numeric_limits<double>::quiet_NaN(), 0.5});
    OutputViewState state = bare();
    state.showProjectionLines = true;
    glViewport(0, 0, viewSize, viewSize);
    const auto records = captureFeedback([&] { drawOutputView(t.scene, t.points, state); });
    // One point's four marker squares (two triangles each) and its line, then the mask's
    // square (two triangles), which reaches feedback although it draws no pixel.
    EXPECT_EQ(records.size(), 4u * 2u + 1u + 2u);
    EXPECT_EQ(countKind(records, FeedbackRecord::Line), 1u);
}

INSTANTIATE_TEST_SUITE_P(OutputView, OutputMarkerTest,
                         ::testing::Values(MarkerCase{"defaultSurface", 0.0, 0.0, 0.0},
                                           MarkerCase{"movedApex", 0.0, 0.25, -0.5},
                                           MarkerCase{"steeperSurface", 0.5, 0.0, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The plane overlays are cut at the square's outline on screen (pixels) ----------------------

struct CameraCase {
    const char* name;
    double azimuth, elevation, zoom;
};

void PrintTo(const CameraCase& c, std::ostream* os) { *os << c.name; }

std::string cameraName(const ::testing::TestParamInfo<CameraCase>& info) { return info.param.name; }

const auto cameras = ::testing::Values(
    CameraCase{"defaultCamera", 45.0, 45.0, 3.0}, CameraCase{"oblique", 30.0, 20.0, 2.0},
    CameraCase{"fromBelow", 200.0, -35.0, 2.5}, CameraCase{"fromAbove", 0.0, 90.0, 1.5});

class OverlayMaskTest : public OutputViewTest, public ::testing::WithParamInterface<CameraCase> {};

// Green and yellow, the circumcircles and the Voronoi edges; nothing else shown has them.
bool overlayColor(const unsigned char* p) { return p[1] == 255 && p[2] == 0; }

TEST_P(OverlayMaskTest, CirclesAndVoronoiEdgesStopAtTheSquaresOutline) {
    const CameraCase c = GetParam();
    std::mt19937 random(12);
    TestScene t;
    t.addRandom(random, 5);
    OutputViewState state = bare(c.azimuth, c.elevation, c.zoom);
    state.showCircumcircles = true;
    state.showVoronoi = true;
    draw(t, state);
    const Image masked = Image::read(viewSize, viewSize);
    const std::vector<Screen> square =
        convexHull({project(-1, -1, 0), project(1, -1, 0), project(1, 1, 0), project(-1, 1, 0)});
    const PixelCount shown = countPixels(masked, square, pixelSlack, overlayColor);
    EXPECT_EQ(shown.outside, 0);
    EXPECT_GT(shown.inside, 100);

    // The same overlays without the mask run far beyond the outline: the check above can fail.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawCircumcircles(t.scene, 0.001);
    drawVoronoiEdges(t.scene, 0.003);
    const PixelCount unmasked =
        countPixels(Image::read(viewSize, viewSize), square, pixelSlack, overlayColor);
    EXPECT_GT(unmasked.outside, 100);
}

INSTANTIATE_TEST_SUITE_P(OutputView, OverlayMaskTest, cameras, cameraName);

// --- The envelope is cut at its clip box (pixels) ---------------------------------------------

using Polygon3 = std::vector<std::array<double, 3>>;

// Keeps the part of a convex polygon where a.(x, y, z, 1) >= 0 (Sutherland-Hodgman, one plane).
Polygon3 clip(const Polygon3& polygon, const std::array<double, 4>& a) {
    Polygon3 kept;
    auto side = [&](const std::array<double, 3>& p) {
        return a[0] * p[0] + a[1] * p[1] + a[2] * p[2] + a[3];
    };
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const auto& p = polygon[i];
        const auto& q = polygon[(i + 1) % polygon.size()];
        const double sp = side(p);
        const double sq = side(q);
        if (sp >= 0) kept.push_back(p);
        if ((sp >= 0) != (sq >= 0)) {
            const double s = sp / (sp - sq);
            kept.push_back(
                {p[0] + s * (q[0] - p[0]), p[1] + s * (q[1] - p[1]), p[2] + s * (q[2] - p[2])});
        }
    }
    return kept;
}

class EnvelopeClipTest : public OutputViewTest, public ::testing::WithParamInterface<CameraCase> {};

// Purple, lit: blue always shows through the ambient term; markers are red and the outlines
// black, so blue marks envelope pixels.
bool envelopeColor(const unsigned char* p) { return p[2] > 0; }

TEST_P(EnvelopeClipTest, EnvelopeShowsOnlyInsideTheClipBox) {
    const CameraCase c = GetParam();
    TestScene t;
    // A valid hull with one envelope face of our own: the plane z = 2x - 1 over -3..3 x -3..3,
    // which leaves the box at x = -1 and x = 1, y = -1 and y = 1, and goes below z = -2 for
    // x < -0.5.
    delete t.scene.hull;
    t.scene.hull = new ConvexHull();
    t.scene.hull->valid = true;
    const Polygon3 face = {{-3, -3, -7}, {3, -3, 5}, {3, 3, 5}, {-3, 3, -7}};
    auto* envelopeFace = new Geometry::HullFace();
    envelopeFace->vertexCount = 4;
    envelopeFace->vertices = new Vertex*[4];
    for (int i = 0; i < 4; ++i)
        envelopeFace->vertices[i] =
            new Vertex(new double[3]{face[i][0], face[i][1], face[i][2]}, 3);
    envelopeFace->normal = new double[4]{-2.0, 0.0, 1.0, 1.0};
    t.scene.envelope.push_back(envelopeFace);

    OutputViewState state = bare(c.azimuth, c.elevation, c.zoom);
    state.showEnvelope = true;
    draw(t, state);
    const Image image = Image::read(viewSize, viewSize);

    // The face clipped by the five planes independently of the pass, then put on screen.
    Polygon3 visible = face;
    for (const auto& plane : {std::array<double, 4>{1, 0, 0, 1},
                              {-1, 0, 0, 1},
                              {0, 1, 0, 1},
                              {0, -1, 0, 1},
                              {0, 0, 1, 2}})
        visible = clip(visible, plane);
    std::vector<Screen> onScreen;
    for (const auto& p : visible) onScreen.push_back(project(p[0], p[1], p[2] - 0.003));
    const std::vector<Screen> outline = convexHull(onScreen);
    ASSERT_GE(outline.size(), 3u);

    const PixelCount shown = countPixels(image, outline, pixelSlack, envelopeColor);
    EXPECT_EQ(shown.outside, 0);
    // It fills the clipped outline, up to the pixels along its edges.
    EXPECT_NEAR(shown.inside, area(outline), perimeter(outline) * pixelSlack + 10);
}

// The box is seen from above, from the side (where z >= -2 is the lower edge) and obliquely.
INSTANTIATE_TEST_SUITE_P(OutputView, EnvelopeClipTest,
                         ::testing::Values(CameraCase{"fromAbove", 0.0, 90.0, 3.0},
                                           CameraCase{"fromTheSide", 0.0, 0.0, 3.0},
                                           CameraCase{"alongTheSlope", 90.0, 0.0, 3.0},
                                           CameraCase{"defaultCamera", 45.0, 45.0, 3.0}),
                         cameraName);

// --- The paraboloid is translucent and drawn last (pixels) ------------------------------------

// Where the paraboloid covers grid lines behind it, the pixel is a blend: neither the grid's
// white nor the paraboloid alone.
TEST_F(OutputViewTest, GridShowsThroughTheParaboloid) {
    TestScene t;
    OutputViewState state = bare();
    state.showParaboloid = true;
    draw(t, state);
    const Image alone = Image::read(viewSize, viewSize);
    state.showGrid = true;
    draw(t, state);
    const Image withGrid = Image::read(viewSize, viewSize);
    int blended = 0;
    int covered = 0;
    for (int y = 0; y < viewSize; ++y)
        for (int x = 0; x < viewSize; ++x) {
            const unsigned char* a = alone.at(x, y);
            const unsigned char* g = withGrid.at(x, y);
            if (a[0] == 0 && a[1] == 0 && a[2] == 0) continue;  // no paraboloid here
            ++covered;
            const bool white = g[0] == 255 && g[1] == 255 && g[2] == 255;
            const bool same = g[0] == a[0] && g[1] == a[1] && g[2] == a[2];
            blended += !white && !same;
        }
    EXPECT_GT(covered, 10000);
    EXPECT_GT(blended, 100);
}

}  // namespace
