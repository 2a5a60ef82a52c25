// The input window's picture: what drawInputView emits (feedback) and what it leaves in the
// colour buffer (pixel reads), in a 400 x 400 viewport like the window's.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "render/InputView.h"
#include "tests/render/RenderFixture.h"

namespace {

class InputViewTest : public RenderTest {
  protected:
    // Feedback coordinates back to view units: x right, y down, and the depth of
    // gluOrtho2D's -1..1 range (near plane at z = 1).
    Point3 toView(const FeedbackVertex& v) const {
        const double half = viewSize / 2.0;
        return {v.x / half - 1.0, 1.0 - v.y / half, 1.0 - 2.0 * v.z};
    }
    // The pixel whose centre is nearest to the view point, rows from the bottom.
    static int column(double x) { return static_cast<int>(std::floor((x + 1.0) * viewSize / 2)); }
    static int row(double y) { return static_cast<int>(std::floor((1.0 - y) * viewSize / 2)); }

    InputViewFlags only(bool grid, bool delaunay, bool circles, bool voronoi) const {
        InputViewFlags flags;
        flags.showGrid = grid;
        flags.showDelaunay = delaunay;
        flags.showCircumcircles = circles;
        flags.showVoronoi = voronoi;
        return flags;
    }
};

constexpr double tolerance = 1e-5;

// Each line lies half a pixel right of or below its place, on the centres of the pixels whose
// left or top edges are the place.
TEST_F(InputViewTest, GridHasTenLinesEachWayAndNoneOnTheRightOrBottomEdge) {
    TestScene t;
    glViewport(0, 0, viewSize, viewSize);
    const auto records =
        captureFeedback([&] { drawInputView(t.scene, t.points, only(true, false, false, false)); });
    // The black square (two triangles), then the grid lines.
    ASSERT_GE(records.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(records[i].kind, FeedbackRecord::Polygon);
        EXPECT_TRUE(sameColor(records[i].vertices[0], 0.0f, 0.0f, 0.0f));
    }
    std::vector<double> horizontal;
    std::vector<double> vertical;
    for (std::size_t i = 2; i < records.size(); ++i) {
        ASSERT_EQ(records[i].kind, FeedbackRecord::Line);
        const Point3 a = toView(records[i].vertices[0]);
        const Point3 b = toView(records[i].vertices[1]);
        EXPECT_TRUE(sameColor(records[i].vertices[0], 1.0f, 1.0f, 1.0f));
        EXPECT_NEAR(a.z, 0.001, tolerance);
        if (std::fabs(a.y - b.y) < tolerance) {
            EXPECT_NEAR(a.x, -1.0, tolerance);
            EXPECT_NEAR(b.x, 1.0, tolerance);
            horizontal.push_back(a.y);
        } else {
            EXPECT_NEAR(a.x, b.x, tolerance);
            EXPECT_NEAR(a.y, -1.0, tolerance);
            EXPECT_NEAR(b.y, 1.0, tolerance);
            vertical.push_back(a.x);
        }
    }
    ASSERT_EQ(horizontal.size(), 10u);
    ASSERT_EQ(vertical.size(), 10u);
    const double halfPixel = 1.0 / viewSize;
    for (int k = 0; k < 10; ++k) {
        EXPECT_NEAR(horizontal[k], -1.0 + 0.2 * k + halfPixel, tolerance) << k;
        EXPECT_NEAR(vertical[k], -1.0 + 0.2 * k + halfPixel, tolerance) << k;
    }
}

// White pixels along one row (from the bottom) or one column of an image.
std::vector<int> whiteAlongRow(const Image& image, int row) {
    std::vector<int> columns;
    for (int x = 0; x < image.width; ++x)
        if (image.is(x, row, 255, 255, 255)) columns.push_back(x);
    return columns;
}

std::vector<int> whiteAlongColumn(const Image& image, int column) {
    std::vector<int> rows;
    for (int y = 0; y < image.height; ++y)
        if (image.is(column, y, 255, 255, 255)) rows.push_back(y);
    return rows;
}

class InputGridPixelTest : public InputViewTest, public ::testing::WithParamInterface<int> {};

// Whatever the size of the view, all ten lines each way show, one pixel wide, in the column or
// row whose left or top edge lies nearest to the line's place; the first in the leftmost
// column and the top row.
TEST_P(InputGridPixelTest, EveryLineShowsNearestItsPlace) {
    const int side = GetParam();
    GlContext context(side, side);
    ASSERT_TRUE(context.error().empty()) << context.error();
    glViewport(0, 0, side, side);
    TestScene t;
    drawInputView(t.scene, t.points, only(true, false, false, false));
    const Image image = Image::read(side, side);
    // Scanned between the first two lines of the other direction.
    const int between = static_cast<int>(0.05 * side);
    const std::vector<int> columns = whiteAlongRow(image, side - 1 - between);
    std::vector<int> rowsFromTop;
    for (int y : whiteAlongColumn(image, between))
        rowsFromTop.insert(rowsFromTop.begin(), side - 1 - y);
    ASSERT_EQ(columns.size(), 10u);
    ASSERT_EQ(rowsFromTop.size(), 10u);
    EXPECT_EQ(columns.front(), 0);
    EXPECT_EQ(rowsFromTop.front(), 0);
    for (int k = 0; k < 10; ++k) {
        const double place = 0.1 * k * side;  // pixels from the left or top edge
        EXPECT_LE(std::fabs(columns[k] - place), 0.5 + 1e-9) << "column of line " << k;
        EXPECT_LE(std::fabs(rowsFromTop[k] - place), 0.5 + 1e-9) << "row of line " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(InputView, InputGridPixelTest, ::testing::Values(400, 333, 150, 601));

// What the window shows, bottom to top: background, grid, triangulation, circumcircles,
// Voronoi edges, points; each overlay only when its flag is set.
struct LayerCase {
    const char* name;
    bool grid, delaunay, circles, voronoi;
};

void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.name; }

class InputLayerTest : public InputViewTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(InputLayerTest, LayersArriveInPainterOrderAtTheirHeights) {
    const LayerCase c = GetParam();
    std::mt19937 random(6);
    TestScene t;
    t.addRandom(random, 6);
    glViewport(0, 0, viewSize, viewSize);
    const auto records = captureFeedback(
        [&] { drawInputView(t.scene, t.points, only(c.grid, c.delaunay, c.circles, c.voronoi)); });

    struct Layer {
        float r, g, b;
        double z;
    };
    std::vector<Layer> expected = {{0, 0, 0, 0.0}};
    if (c.grid) expected.push_back({1, 1, 1, 0.001});
    if (c.delaunay) expected.push_back({0, 1, 1, 0.004});
    if (c.circles) expected.push_back({0, 1, 0, 0.002});
    if (c.voronoi) expected.push_back({1, 1, 0, 0.003});
    expected.push_back({1, 0, 0, 0.005});

    // Collapse the records into runs of one colour.
    std::vector<Layer> runs;
    for (const FeedbackRecord& r : records) {
        const FeedbackVertex& v = r.vertices[0];
        if (runs.empty() || !sameColor(v, runs.back().r, runs.back().g, runs.back().b)) {
            runs.push_back({v.r, v.g, v.b, toView(v).z});
        }
        for (const FeedbackVertex& w : r.vertices)
            EXPECT_NEAR(toView(w).z, runs.back().z, tolerance);
    }
    ASSERT_EQ(runs.size(), expected.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(runs[i].r, expected[i].r);
        EXPECT_FLOAT_EQ(runs[i].g, expected[i].g);
        EXPECT_FLOAT_EQ(runs[i].b, expected[i].b);
        EXPECT_NEAR(runs[i].z, expected[i].z, tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(
    InputView, InputLayerTest,
    ::testing::Values(LayerCase{"defaults", true, false, false, true},
                      LayerCase{"everything", true, true, true, true},
                      LayerCase{"nothingButPoints", false, false, false, false},
                      LayerCase{"triangulationAndCircles", false, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputViewTest, MarkersGoNewestFirstWithCornersInOrder) {
    TestScene t;
    const double points[3][2] = {{-0.5, 0.25}, {0.3, -0.7}, {0.9, 0.9}};
    for (const auto& p : points) t.add(p[0], p[1]);
    glViewport(0, 0, viewSize, viewSize);
    const auto records = captureFeedback(
        [&] { drawInputView(t.scene, t.points, only(false, false, false, false)); });
    // Background (two triangles), then two triangles per marker.
    ASSERT_EQ(records.size(), 2u + 2u * 3u);
    std::size_t at = 2;
    for (int i = 2; i >= 0; --i) {
        const double x = points[i][0];
        const double y = points[i][1];
        SCOPED_TRACE(i);
        at += expectFan(
            records, at,
            {{x - 0.01, y - 0.01, 0.005},
             {x - 0.01, y + 0.01, 0.005},
             {x + 0.01, y + 0.01, 0.005},
             {x + 0.01, y - 0.01, 0.005}},
            [&](const FeedbackVertex& v) { return toView(v); }, tolerance, tolerance);
        EXPECT_TRUE(sameColor(records[at - 1].vertices[0], 1.0f, 0.0f, 0.0f));
    }
}

TEST_F(InputViewTest, MarkersAreRedSquaresOfFourPixels) {
    TestScene t;
    const double points[3][2] = {{0.1, 0.3}, {-0.5, -0.55}, {0.72, -0.12}};
    for (const auto& p : points) t.add(p[0], p[1]);
    glViewport(0, 0, viewSize, viewSize);
    drawInputView(t.scene, t.points, only(false, false, false, false));
    const Image image = Image::read(viewSize, viewSize);
    int red = 0;
    for (int y = 0; y < viewSize; ++y)
        for (int x = 0; x < viewSize; ++x) red += image.is(x, y, 255, 0, 0);
    EXPECT_EQ(red, 3 * 16);
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p[0] << ", " << p[1]);
        // The pixels whose centres lie inside the 0.02-unit square: 4 x 4.
        const int left = static_cast<int>(std::lround((p[0] - 0.01 + 1.0) * viewSize / 2));
        const int bottom = static_cast<int>(std::lround((1.0 - (p[1] + 0.01)) * viewSize / 2));
        for (int y = bottom; y < bottom + 4; ++y)
            for (int x = left; x < left + 4; ++x)
                EXPECT_TRUE(image.is(x, y, 255, 0, 0)) << x << " " << y;
        EXPECT_TRUE(image.is(left - 1, bottom, 0, 0, 0));
        EXPECT_TRUE(image.is(left + 4, bottom + 3, 0, 0, 0));
    }
}

TEST_F(InputViewTest, NonFinitePointGetsNoMarker) {
    TestScene t;
    t.add(0.25, 0.25);
    t.points.pushFront({std::numeric_limits<double>::quiet_NaN(), 0.5});
    t.points.pushFront({0.5, std::numeric_limits<double>::infinity()});
    glViewport(0, 0, viewSize, viewSize);
    const auto records = captureFeedback(
        [&] { drawInputView(t.scene, t.points, only(false, false, false, false)); });
    EXPECT_EQ(records.size(), 2u + 2u) << "the background and one marker";
}

// The clear comes before the white clear colour is set: the margins beside the square show
// black in the first frame and white from the second on.
TEST_F(InputViewTest, MarginsTurnWhiteFromTheSecondFrame) {
    GlContext wide(600, 400);
    ASSERT_TRUE(wide.error().empty()) << wide.error();
    glViewport(100, 0, 400, 400);  // the square viewport of a 600 x 400 window
    TestScene t;
    drawInputView(t.scene, t.points, only(false, false, false, false));
    Image first = Image::read(600, 400);
    EXPECT_TRUE(first.is(50, 200, 0, 0, 0));
    EXPECT_TRUE(first.is(550, 10, 0, 0, 0));
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0] + clear[1] + clear[2] + clear[3], 4.0f);
    drawInputView(t.scene, t.points, only(false, false, false, false));
    Image second = Image::read(600, 400);
    EXPECT_TRUE(second.is(50, 200, 255, 255, 255));
    EXPECT_TRUE(second.is(550, 10, 255, 255, 255));
    EXPECT_TRUE(second.is(300, 200, 0, 0, 0)) << "the square stays black";
}

// The overlays' colours where they must show, for one well-shaped triangle.
struct ProbeCase {
    const char* name;
    bool delaunay, circles, voronoi;
    double x, y;  // a point on the overlay, view units
    int r, g, b;
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class InputOverlayPixelTest : public InputViewTest,
                              public ::testing::WithParamInterface<ProbeCase> {};

// Triangle (-0.5, 0.4), (0.5, 0.4), (0, -0.5): circumcentre (0, 0.16 / 1.8), radius 0.5 more.
constexpr double triangle[3][2] = {{-0.5, 0.4}, {0.5, 0.4}, {0.0, -0.5}};
constexpr double circleCenterY = 0.16 / 1.8;
constexpr double circleRadius = circleCenterY + 0.5;

TEST_P(InputOverlayPixelTest, OverlayShowsInItsColour) {
    const ProbeCase c = GetParam();
    TestScene t;
    for (const auto& p : triangle) t.add(p[0], p[1]);
    glViewport(0, 0, viewSize, viewSize);
    drawInputView(t.scene, t.points, only(false, c.delaunay, c.circles, c.voronoi));
    const Image image = Image::read(viewSize, viewSize);
    EXPECT_TRUE(image.nearby(column(c.x), row(c.y), 1, c.r, c.g, c.b))
        << "at pixel " << column(c.x) << ", " << row(c.y);
    // Nothing but the background far from every overlay and point.
    EXPECT_TRUE(image.is(column(0.9), row(-0.9), 0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    InputView, InputOverlayPixelTest,
    ::testing::Values(
        // Midpoint of the bottom edge (y = 0.4).
        ProbeCase{"triangleEdgeCyan", true, false, false, 0.0, 0.4, 0, 255, 255},
        // The circle's leftmost point.
        ProbeCase{"circumcircleGreen", false, true, false, -circleRadius, circleCenterY, 0, 255, 0},
        // On the bisector of the bottom edge (x = 0), below the edge.
        ProbeCase{"voronoiEdgeYellow", false, false, true, 0.0, 0.8, 255, 255, 0},
        // Where the Voronoi edge crosses the triangle's edge, it is drawn last and wins.
        ProbeCase{"voronoiOverTriangle", true, false, true, 0.0, 0.4, 255, 255, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
