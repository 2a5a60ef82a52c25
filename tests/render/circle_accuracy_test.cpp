// Circles as seen in the square: every drawn segment that reaches into the view lies within
// half a pixel (1/400 view units) of the true circle, whatever the radius and wherever the
// centre, and circles that the regular 50-gon already draws that closely keep exactly its
// vertices.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "geometry/triangulation/DelaunayFace.h"
#include "geometry/triangulation/DelaunayTriangulation.h"
#include "render/Overlays.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/PlaneSegment.h"

namespace {

constexpr double pi = 3.14159265358979323846;
// Half a pixel of the 400-pixel input window.
constexpr double halfPixel = 1.0 / 400.0;
// What the feedback's single-precision window coordinates and GL's clipping may add.
constexpr double feedbackSlack = 1e-5;

struct Circle {
    double centerX, centerY, radius;
};

// How far the segment strays from the circle: the largest distance of one of its points from
// the circle. The distance from the centre is convex along the segment, so outwards the ends
// decide, and inwards the point nearest to the centre.
double strayFromCircle(const Segment& s, const Circle& c) {
    auto fromCentre = [&](double x, double y) { return std::hypot(x - c.centerX, y - c.centerY); };
    double worst = std::max(std::fabs(fromCentre(s.ax, s.ay) - c.radius),
                            std::fabs(fromCentre(s.bx, s.by) - c.radius));
    const double dx = s.bx - s.ax;
    const double dy = s.by - s.ay;
    const double length2 = dx * dx + dy * dy;
    if (length2 > 0.0) {
        const double t = ((c.centerX - s.ax) * dx + (c.centerY - s.ay) * dy) / length2;
        if (t > 0.0 && t < 1.0)
            worst = std::max(worst, c.radius - fromCentre(s.ax + t * dx, s.ay + t * dy));
    }
    return worst;
}

class CircleAccuracyTest : public RenderTest {
  protected:
    // The parts of the circle's segments inside the square: the view box is the square, so
    // GL's clipping cuts every segment at the square's edges and drops what lies outside.
    std::vector<Segment> segmentsInSquare(const Circle& c) {
        const SceneBox square(viewSize, 1.0, 1.0);
        square.apply();
        std::vector<Segment> result;
        for (const FeedbackRecord& r :
             captureFeedback([&] { drawCircle(c.centerX, c.centerY, 0.0, c.radius); })) {
            EXPECT_EQ(r.kind, FeedbackRecord::Line);
            if (r.kind != FeedbackRecord::Line) continue;
            const Point3 a = square.toScene(r.vertices[0]);
            const Point3 b = square.toScene(r.vertices[1]);
            result.push_back({a.x, a.y, b.x, b.y});
        }
        return result;
    }

    // Every segment in the square within half a pixel of the circle, and every point of the
    // circle inside the square within half a pixel of some segment: the line is there, and
    // nowhere else.
    void expectTrueInSquare(const Circle& c) {
        const std::vector<Segment> segments = segmentsInSquare(c);
        double worst = 0.0;
        for (const Segment& s : segments) worst = std::max(worst, strayFromCircle(s, c));
        EXPECT_LE(worst, halfPixel + feedbackSlack) << "a segment strays from the circle";

        // The circle sampled finely enough near the square: at most a tenth of a pixel apart.
        const int samples = std::clamp(static_cast<int>(2.0 * pi * c.radius / 5e-4), 1000, 2000000);
        int seen = 0;
        int missed = 0;
        for (int i = 0; i < samples; ++i) {
            const double angle = 2.0 * pi * i / samples;
            const double x = c.centerX + c.radius * std::cos(angle);
            const double y = c.centerY + c.radius * std::sin(angle);
            if (std::fabs(x) > 1.0 - 1e-3 || std::fabs(y) > 1.0 - 1e-3) continue;
            ++seen;
            double nearest = 1e300;
            for (const Segment& s : segments)
                nearest = std::min(nearest, distanceToSegment(x, y, s));
            missed += nearest > halfPixel + feedbackSlack;
        }
        EXPECT_EQ(missed, 0) << "of " << seen << " points of the circle inside the square";
    }
};

struct CircleCase {
    const char* name;
    Circle circle;
    bool crossesSquare;  // whether some of the circle lies inside the square
};

void PrintTo(const CircleCase& c, std::ostream* os) { *os << c.name; }

// A centre `radius` away from the point (x, y) of the square, in the direction (dx, dy).
Circle through(double x, double y, double dx, double dy, double radius) {
    const double length = std::hypot(dx, dy);
    return {x + radius * dx / length, y + radius * dy / length, radius};
}

const CircleCase circleCases[] = {
    {"tinyInside", {0.3, -0.4, 0.01}, true},
    {"tinyOutsideAtTheRightEdge", through(0.995, 0.2, 1, 0, 0.01), true},
    {"halfInside", {0.0, 0.0, 0.5}, true},
    {"halfOutsideRight", through(0.7, 0.1, 1, 0.2, 0.5), true},
    {"twoAroundTheSquare", {0.0, 0.0, 2.0}, false},
    {"twoInsideNearACorner", {0.6, -0.7, 2.0}, true},
    {"twoInsideOffCentre", {0.37, -0.52, 2.0}, true},
    {"twoOutsideAboveRight", through(0.2, 0.3, 0.6, 0.8, 2.0), true},
    {"fiftyInside", {0.1, 0.2, 50.0}, false},
    {"fiftyOutsideUpperLeft", through(-0.3, 0.4, -0.8, 0.6, 50.0), true},
    {"fiftyOutsideGrazingACorner", through(0.99, 0.99, 1, 1, 50.0), true},
    {"thousandInside", {-0.2, 0.6, 1000.0}, false},
    {"thousandOutsideBelow", through(0.5, -0.5, 0, -1, 1000.0), true},
    {"thousandOutsideDiagonal", through(0.9, 0.95, 0.6, 0.8, 1000.0), true},
    {"thousandOutsideAcrossTheMiddle", through(0.0, 0.0, -1, 0.1, 1000.0), true},
};

class CircleInSquareTest : public CircleAccuracyTest,
                           public ::testing::WithParamInterface<CircleCase> {};

TEST_P(CircleInSquareTest, StaysWithinHalfAPixelInsideTheSquare) {
    const CircleCase& c = GetParam();
    expectTrueInSquare(c.circle);
    EXPECT_EQ(segmentsInSquare(c.circle).empty(), !c.crossesSquare);
}

INSTANTIATE_TEST_SUITE_P(Circles, CircleInSquareTest, ::testing::ValuesIn(circleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The circumcircles of real scenes: with one point, three circles of radius near 1000 pass
// through it; with a few, the circles of the outer triangles cross the view almost straight.
TEST_F(CircleAccuracyTest, CircumcirclesOfFewPointsPassThroughThemInsideTheSquare) {
    const double clicks[][2] = {{0.1, -0.2}, {-0.6, 0.5}, {0.7, 0.4}, {-0.3, -0.8}};
    TestScene t;
    for (const auto& click : clicks) {
        t.add(click[0], click[1]);
        SCOPED_TRACE(t.points.size());
        for (const auto& entry : t.scene.triangulation->faceMap) {
            const Geometry::DelaunayFace* face = entry.second;
            SCOPED_TRACE(testing::Message() << "face " << face->id << " radius " << face->radius);
            expectTrueInSquare({face->centerX, face->centerY, face->radius});
        }
    }
}

// --- Circles the 50-gon already draws within half a pixel ------------------------------------

// The angle step read at run time, so that the reference corners come from the C library as
// the drawing code's do, never from the compiler's own evaluation.
volatile double angleStep = 0.12566370614359174;

bool sameRecords(const std::vector<FeedbackRecord>& a, const std::vector<FeedbackRecord>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].vertices.size() != b[i].vertices.size()) return false;
        for (std::size_t k = 0; k < a[i].vertices.size(); ++k)
            if (std::memcmp(&a[i].vertices[k], &b[i].vertices[k], sizeof(FeedbackVertex)) != 0)
                return false;
    }
    return true;
}

class FiftyGonTest : public CircleAccuracyTest, public ::testing::WithParamInterface<CircleCase> {};

// Bit for bit what GL receives from the regular 50-gon, corner i at i times 2 pi / 50.
TEST_P(FiftyGonTest, EmitsExactlyTheRegularFiftyGon) {
    const Circle c = GetParam().circle;
    const double z = 0.002;
    const SceneBox box(viewSize, std::fabs(c.centerX) + std::fabs(c.centerY) + c.radius + 1.0, 1.0);
    box.apply();
    const auto drawn = captureFeedback([&] { drawCircle(c.centerX, c.centerY, z, c.radius); });
    const auto regular = captureFeedback([&] {
        glBegin(GL_LINE_LOOP);
        for (int i = 0; i < 50; ++i) {
            const double angle = i * angleStep;
            glVertex3d(c.centerX + c.radius * std::cos(angle),
                       c.centerY + c.radius * std::sin(angle), z);
        }
        glEnd();
    });
    ASSERT_EQ(regular.size(), 50u);
    EXPECT_TRUE(sameRecords(drawn, regular));
}

// Radii up to 1.25 (the 50-gon's chords lie at most 0.00247 inside), and large circles whose
// 50-gon keeps clear of the square.
INSTANTIATE_TEST_SUITE_P(
    Circles, FiftyGonTest,
    ::testing::Values(CircleCase{"tinyInside", {0.3, -0.4, 0.01}, true},
                      CircleCase{"tinyOutside", through(0.995, 0.2, 1, 0, 0.01), true},
                      CircleCase{"halfInside", {0.0, 0.0, 0.5}, true},
                      CircleCase{"halfOutside", through(0.7, 0.1, 1, 0.2, 0.5), true},
                      CircleCase{"largestAccurate", {-0.4, 0.9, 1.25}, true},
                      CircleCase{"fiftyAroundTheSquare", {0.1, 0.2, 50.0}, false},
                      CircleCase{"thousandAroundTheSquare", {-0.2, 0.6, 1000.0}, false},
                      CircleCase{"thousandFarAway", {5000.0, 0.0, 1000.0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
