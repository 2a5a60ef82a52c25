// The paraboloid mesh and the hull and envelope surfaces as OpenGL receives them, captured in
// feedback mode.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "geometry/envelope/UpperEnvelope.h"
#include "geometry/hull/ConvexHull.h"
#include "geometry/hull/HullFace.h"
#include "scene/Paraboloid.h"
#include "tests/render/RenderFixture.h"

namespace {

using Corners = std::vector<std::array<double, 3>>;

constexpr float orange[4] = {1.0f, 0.5f, 0.0f, 0.5f};
constexpr float yellow[4] = {1.0f, 1.0f, 0.0f, 0.5f};
constexpr float purple[4] = {0.5f, 0.0f, 1.0f, 1.0f};

// A pass-through marker that separates the faces' output from the outlines' in one capture.
constexpr float afterFaces = 1.0f;

bool hasColor(const FeedbackVertex& v, const float (&c)[4]) {
    return sameColor(v, c[0], c[1], c[2], c[3]);
}

// A face the drawing code cannot tell from a real one: corners as new 3-D vertices, the given
// normal (four entries, as envelope faces have).
Geometry::HullFace* craftFace(const Corners& corners, const std::array<double, 4>& normal) {
    auto* face = new Geometry::HullFace();
    face->vertexCount = static_cast<std::int32_t>(corners.size());
    face->vertices = new Vertex*[corners.size()];
    for (std::size_t i = 0; i < corners.size(); ++i)
        face->vertices[i] =
            new Vertex(new double[3]{corners[i][0], corners[i][1], corners[i][2]}, 3);
    face->normal = new double[4]{normal[0], normal[1], normal[2], normal[3]};
    return face;
}

// Hands the face to the hull under the id `key`; the hull then owns it and its corners.
void addToHull(ConvexHull& hull, Geometry::HullFace* face, std::uint32_t key) {
    face->id = key;
    hull.adoptFace(face);
}

// Replaces the scene's hull by an empty valid one, to be filled with crafted faces.
ConvexHull& craftedHull(Scene& scene) {
    delete scene.hull;
    scene.hull = new ConvexHull();
    scene.hull->valid = true;
    return *scene.hull;
}

// Large enough for every envelope corner, far points included, so nothing is clipped away.
double envelopeExtent(const Scene& scene) {
    double extent = 4.0;
    for (const Geometry::HullFace* face : scene.envelope)
        for (int i = 0; i < face->vertexCount; ++i)
            for (int axis = 0; axis < 3; ++axis)
                extent = std::max(extent, std::fabs(face->vertices[i]->coords[axis]));
    return 1.1 * extent;
}

class SurfaceTest : public RenderTest {};

// The face's corners, each lifted by `lift`.
std::vector<Point3> liftedCorners(const Geometry::HullFace* face, double lift) {
    std::vector<Point3> corners;
    for (int i = 0; i < face->vertexCount; ++i) {
        const double* c = face->vertices[i]->coords;
        corners.push_back({c[0], c[1], c[2] + lift});
    }
    return corners;
}

constexpr float black[3] = {0.0f, 0.0f, 0.0f};

// --- Paraboloid::draw --------------------------------------------------------------------------

struct MeshCase {
    const char* name;
    double slopeChange;
    double moveX, moveY;
};

void PrintTo(const MeshCase& c, std::ostream* os) { *os << c.name; }

class ParaboloidMeshTest : public SurfaceTest, public ::testing::WithParamInterface<MeshCase> {};

// 200 strips over x0..x1 = -1 + 0.01k .. -1 + 0.01(k + 1), each of 201 vertex pairs: in feedback
// the strips arrive as polygons. They must tile each column exactly (area 0.02, corners on the
// 0.01 lattice at the surface height) and share the 201 x 201 lattice vertices.
TEST_P(ParaboloidMeshTest, TwoHundredStripsTileTheSquareAtTheSurfaceHeight) {
    const MeshCase c = GetParam();
    Paraboloid paraboloid;
    paraboloid.changeSlope(c.slopeChange);
    paraboloid.moveCenter(c.moveX, c.moveY);
    const SceneBox box(viewSize, 1.0, 8.0);
    box.apply();
    const auto records = captureFeedback([&] { paraboloid.draw(); }, 1 << 22);
    ASSERT_FALSE(records.empty());

    std::map<int, double> columnArea;
    std::map<int, std::set<std::pair<int, int>>> stripVertices;  // by column
    std::set<std::pair<int, int>> lattice;
    std::size_t vertexCount = 0;
    int wrongHeight = 0;
    int wrongColor = 0;
    for (const FeedbackRecord& r : records) {
        ASSERT_EQ(r.kind, FeedbackRecord::Polygon);
        double area = 0.0;
        int minColumn = 1000;
        int maxColumn = -1000;
        for (std::size_t i = 0; i < r.vertices.size(); ++i) {
            const Point3 p = box.toScene(r.vertices[i]);
            const Point3 q = box.toScene(r.vertices[(i + 1) % r.vertices.size()]);
            area += p.x * q.y - q.x * p.y;
            const int column = static_cast<int>(std::lround((p.x + 1.0) / 0.01));
            const int row = static_cast<int>(std::lround((p.y + 1.0) / 0.01));
            minColumn = std::min(minColumn, column);
            maxColumn = std::max(maxColumn, column);
            lattice.insert({column, row});
            ++vertexCount;
            if (std::fabs(p.z - paraboloid.heightAt(p.x, p.y)) > 1e-4) ++wrongHeight;
            if (!sameColor(r.vertices[i], 0.7f, 0.7f, 0.7f, 0.5f)) ++wrongColor;
        }
        ASSERT_EQ(maxColumn - minColumn, 1) << "a polygon spans exactly one column";
        columnArea[minColumn] += std::fabs(area) / 2.0;
        for (const FeedbackVertex& v : r.vertices) {
            const Point3 p = box.toScene(v);
            stripVertices[minColumn].insert({static_cast<int>(std::lround((p.x + 1.0) / 0.01)),
                                             static_cast<int>(std::lround((p.y + 1.0) / 0.01))});
        }
    }
    EXPECT_EQ(wrongHeight, 0);
    EXPECT_EQ(wrongColor, 0);
    ASSERT_EQ(columnArea.size(), 200u);
    EXPECT_EQ(columnArea.begin()->first, 0);
    for (const auto& column : columnArea) EXPECT_NEAR(column.second, 0.02, 1e-4) << column.first;
    // Each strip: 201 vertex pairs, 402 distinct vertices.
    for (const auto& strip : stripVertices) EXPECT_EQ(strip.second.size(), 402u) << strip.first;
    EXPECT_EQ(lattice.size(), 201u * 201u);
    // Quads come as two triangles or as one polygon of four: either way 40000 quads' worth.
    EXPECT_TRUE(vertexCount == 200u * 200u * 4u || vertexCount == 200u * 200u * 2u * 3u)
        << vertexCount;
}

INSTANTIATE_TEST_SUITE_P(Surfaces, ParaboloidMeshTest,
                         ::testing::Values(MeshCase{"defaults", 0.0, 0.0, 0.0},
                                           MeshCase{"steeper", 1.5, 0.0, 0.0},
                                           MeshCase{"movedApex", 0.0, 0.75, -0.5}),
                         [](const auto& info) { return std::string(info.param.name); });

// The normals are those of the unit-slope paraboloid around the current centre. Under a light
// whose result depends on the normal only (directional, no specular), the mesh's colours thus
// ignore the slope but follow the centre.
TEST_F(SurfaceTest, MeshNormalsFollowTheCentreButNotTheSlope) {
    const SceneBox box(viewSize, 1.0, 8.0);
    box.apply();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    const GLfloat fromBelow[4] = {0.3f, 0.2f, -1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, fromBelow);

    // The colour at every lattice vertex, keyed by (column, row).
    auto shades = [&](const Paraboloid& p) {
        std::map<std::pair<int, int>, float> shade;
        for (const FeedbackRecord& r : captureFeedback([&] { p.draw(); }, 1 << 22)) {
            for (const FeedbackVertex& v : r.vertices) {
                const Point3 s = box.toScene(v);
                shade[{static_cast<int>(std::lround((s.x + 1.0) / 0.01)),
                       static_cast<int>(std::lround((s.y + 1.0) / 0.01))}] = v.r;
            }
        }
        return shade;
    };
    Paraboloid defaults;
    Paraboloid steeper;
    steeper.changeSlope(2.0);
    Paraboloid moved;
    moved.moveCenter(0.5, 0.25);
    const auto base = shades(defaults);
    const auto steep = shades(steeper);
    const auto shifted = shades(moved);
    ASSERT_EQ(base.size(), 201u * 201u);
    int slopeDiffers = 0;
    int centreDiffers = 0;
    for (const auto& entry : base) {
        slopeDiffers += std::fabs(steep.at(entry.first) - entry.second) > 1e-3f;
        centreDiffers += std::fabs(shifted.at(entry.first) - entry.second) > 1e-3f;
    }
    EXPECT_EQ(slopeDiffers, 0);
    EXPECT_GT(centreDiffers, 201 * 201 / 2);
}

TEST_F(SurfaceTest, NonFiniteParaboloidDrawsNothing) {
    SceneBox(viewSize, 1.0, 8.0).apply();
    Paraboloid paraboloid;
    paraboloid.centerX = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(captureFeedback([&] { paraboloid.draw(); }).empty());
}

// --- Hull -------------------------------------------------------------------------------------

TEST_F(SurfaceTest, HullFacesInIdOrderOrangeWhenFacingUpYellowBelow) {
    for (unsigned seed : {2u, 13u, 404u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        TestScene t;
        t.addRandom(random, 30);
        ASSERT_TRUE(t.scene.hull->valid);
        const SceneBox box(viewSize, 2.0, 4.0);
        box.apply();
        const auto toScene = [&](const FeedbackVertex& v) { return box.toScene(v); };
        const auto records = captureFeedback([&] {
            t.scene.drawHullFaces();
            glPassThrough(afterFaces);
            t.scene.drawHullEdges();
        });
        const auto faces = sections(records).at(0);
        ASSERT_EQ(faces.size(), t.scene.hull->faceMap.size()) << "one triangle per face";
        int upper = 0;
        int lower = 0;
        std::size_t i = 0;
        for (const auto& entry : t.scene.hull->faceMap) {
            const Geometry::HullFace* face = entry.second;
            SCOPED_TRACE(face->id);
            i += expectFan(faces, i, liftedCorners(face, 0.002), toScene, box.xyResolution(),
                           4 * box.zResolution());
            // Lifted points of the square: a face is upper exactly when its outward normal
            // points up; none is near vertical.
            const bool facesUp = face->normal[2] > 0.0;
            upper += facesUp;
            lower += !facesUp;
            for (const FeedbackVertex& v : faces[i - 1].vertices)
                EXPECT_TRUE(hasColor(v, facesUp ? orange : yellow)) << v.r << " " << v.g;
        }
        EXPECT_GT(upper, 0);
        EXPECT_GT(lower, 0);

        // Outlines: per face, in id order, a loop at +0.001 then one at +0.003, black.
        const auto outlines = sections(records).at(1);
        ASSERT_EQ(outlines.size(), 2 * 3 * t.scene.hull->faceMap.size());
        i = 0;
        for (const auto& entry : t.scene.hull->faceMap) {
            for (double lift : {0.001, 0.003}) {
                SCOPED_TRACE(lift);
                i += expectLoop(outlines, i, liftedCorners(entry.second, lift), toScene,
                                box.xyResolution(), 4 * box.zResolution(), black);
            }
        }
    }
}

// The turn of the corners' plane points decides, exactly: counterclockwise seen from above is
// an upper face (orange), clockwise a lower one and a vertical face (collinear plane points)
// counts as lower (yellow). The stored normal plays no part: lifts of cocircular clicks lie in
// one plane, and their computed normals are rounding noise of either sign.
struct UpperTestCase {
    const char* name;
    std::array<double, 2> second;  // offsets of the second and third corners from the first,
    std::array<double, 2> third;   // in the plane
    double normalZ;
    bool orangeExpected;
};

void PrintTo(const UpperTestCase& c, std::ostream* os) { *os << c.name; }

class HullColorTest : public SurfaceTest, public ::testing::WithParamInterface<UpperTestCase> {};

TEST_P(HullColorTest, UpperOrLowerByTheTurnOfThePlanePoints) {
    const UpperTestCase c = GetParam();
    TestScene t;
    ConvexHull& hull = craftedHull(t.scene);
    const std::array<double, 3> a = {0.0, 0.25, 1.5};
    addToHull(hull,
              craftFace({a,
                         {a[0] + c.second[0], a[1] + c.second[1], a[2] + 0.1},
                         {a[0] + c.third[0], a[1] + c.third[1], a[2] + 0.2}},
                        {0.1, 0.2, c.normalZ, 0.0}),
              1);
    SceneBox(viewSize, 2.0, 4.0).apply();
    const auto records = captureFeedback([&] { t.scene.drawHullFaces(); });
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(hasColor(records[0].vertices[0], c.orangeExpected ? orange : yellow));
}

INSTANTIATE_TEST_SUITE_P(
    Surfaces, HullColorTest,
    ::testing::Values(
        UpperTestCase{"counterclockwiseIsOrange", {0.5, 0.0}, {0.0, 0.5}, 1.0, true},
        UpperTestCase{
            "counterclockwiseWithANormalDownIsOrange", {0.5, 0.0}, {0.0, 0.5}, -1.0, true},
        UpperTestCase{"clockwiseIsYellow", {0.0, 0.5}, {0.5, 0.0}, 1.0, false},
        // One unit in the last place of the first corner's y (0.25) off the line still turns.
        UpperTestCase{"barelyCounterclockwiseIsOrange", {0.5, 0.0}, {0.25, 0x1p-54}, -1.0, true},
        UpperTestCase{"collinearIsYellow", {0.5, 0.0}, {0.25, 0.0}, 1.0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Envelope ---------------------------------------------------------------------------------

// Checks the envelope routines' output against the list: per face, in list order, its polygon
// (purple, at -0.003) and then, after the marker, two loops (black, at -0.002 and -0.004).
void expectEnvelope(const std::vector<FeedbackRecord>& records, const Scene& scene,
                    const SceneBox& box, double zTolerance) {
    const auto toScene = [&](const FeedbackVertex& v) { return box.toScene(v); };
    const auto faces = sections(records).at(0);
    const auto outlines = sections(records).at(1);
    std::size_t at = 0;
    std::size_t lineAt = 0;
    std::size_t i = 0;
    for (const Geometry::HullFace* face : scene.envelope) {
        SCOPED_TRACE(testing::Message() << "envelope face " << i++);
        const std::size_t start = at;
        at += expectFan(faces, at, liftedCorners(face, -0.003), toScene, box.xyResolution(),
                        zTolerance);
        for (std::size_t k = start; k < at && k < faces.size(); ++k)
            for (const FeedbackVertex& v : faces[k].vertices) EXPECT_TRUE(hasColor(v, purple));
        for (double lift : {-0.002, -0.004}) {
            lineAt += expectLoop(outlines, lineAt, liftedCorners(face, lift), toScene,
                                 box.xyResolution(), zTolerance, black);
        }
    }
    EXPECT_EQ(at, faces.size());
    EXPECT_EQ(lineAt, outlines.size());
}

TEST_F(SurfaceTest, EnvelopeFacesPurpleInListOrderWithOutlinesAroundThem) {
    std::mt19937 random(21);
    TestScene t;
    t.addRandom(random, 15);
    ASSERT_TRUE(t.scene.hull->valid);
    ASSERT_FALSE(t.scene.envelope.empty());
    // The far corners lie thousands of units out and high up: the box must hold them, and at
    // that size single precision cannot resolve the small offsets, so z is compared to a
    // relative tolerance here and the offsets are checked on a small face below.
    const double extent = envelopeExtent(t.scene);
    const SceneBox box(viewSize, extent, extent);
    box.apply();
    const auto records = captureFeedback([&] {
        t.scene.drawEnvelopeFaces();
        glPassThrough(afterFaces);
        t.scene.drawEnvelopeEdges();
    });
    expectEnvelope(records, t.scene, box, extent * 1e-6);
}

TEST_F(SurfaceTest, EnvelopePolygonLiesBetweenItsTwoOutlines) {
    TestScene t;
    craftedHull(t.scene);
    t.scene.envelope.push_back(
        craftFace({{-0.5, -0.5, 0.5}, {0.5, -0.5, 0.75}, {0.75, 0.5, 1.0}, {-0.5, 0.25, 0.6}},
                  {0.25, 0.5, -1.0, 0.5}));
    t.scene.envelope.push_back(
        craftFace({{0.1, 0.2, -1.5}, {0.3, 0.9, -1.2}, {-0.4, 0.8, -1.0}}, {0.3, 0.0, -1.0, 1.0}));
    const SceneBox box(viewSize, 1.0, 2.0);
    box.apply();
    const auto records = captureFeedback([&] {
        t.scene.drawEnvelopeFaces();
        glPassThrough(afterFaces);
        t.scene.drawEnvelopeEdges();
    });
    expectEnvelope(records, t.scene, box, 4 * box.zResolution());
}

TEST_F(SurfaceTest, EnvelopeFaceWithNonFiniteCornerIsSkippedWhole) {
    TestScene t;
    ConvexHull& hull = craftedHull(t.scene);
    (void)hull;
    const double inf = std::numeric_limits<double>::infinity();
    t.scene.envelope.push_back(
        craftFace({{0.0, 0.0, 1.0}, {0.5, 0.0, 1.0}, {0.0, 0.5, 1.0}}, {0.0, 0.0, 1.0, -1.0}));
    t.scene.envelope.push_back(
        craftFace({{0.0, 0.0, 1.0}, {inf, 0.0, 1.0}, {0.0, 0.5, 1.0}}, {0.0, 0.0, 1.0, -1.0}));
    t.scene.envelope.push_back(craftFace({{0.0, 0.0, 1.0}, {-0.5, 0.0, 1.0}, {0.0, -0.5, 1.0}},
                                         {std::nan(""), 0.0, 1.0, -1.0}));
    // A face without corners: an empty polygon and empty loops, which emit nothing.
    t.scene.envelope.push_back(craftFace({}, {0.0, 0.0, 1.0, -1.0}));
    SceneBox(viewSize, 2.0, 4.0).apply();
    const auto records = captureFeedback([&] {
        t.scene.drawEnvelopeFaces();
        glPassThrough(afterFaces);
        t.scene.drawEnvelopeEdges();
    });
    // Faces: only the first (one triangle); outlines: the first and the one whose normal alone
    // is bad.
    EXPECT_EQ(sections(records).at(0).size(), 1u);
    EXPECT_EQ(sections(records).at(1).size(), 4u * 3u) << "two loops of three segments each";
}

// While the hull is not valid nothing of the hull or the envelope is drawn, whatever the
// envelope list or the face map still hold.
struct InvalidHullCase {
    const char* name;
    int points;
    bool clearFlagOnFullHull;
};

void PrintTo(const InvalidHullCase& c, std::ostream* os) { *os << c.name; }

class InvalidHullTest : public SurfaceTest,
                        public ::testing::WithParamInterface<InvalidHullCase> {};

TEST_P(InvalidHullTest, DrawsNothingEvenWithEnvelopeFaces) {
    const InvalidHullCase c = GetParam();
    std::mt19937 random(31);
    TestScene t;
    t.addRandom(random, c.points);
    if (c.clearFlagOnFullHull) {
        ASSERT_TRUE(t.scene.hull->valid);
        ASSERT_FALSE(t.scene.hull->faceMap.empty());
        t.scene.hull->valid = false;
    }
    ASSERT_FALSE(t.scene.hull->valid);
    t.scene.envelope.push_back(
        craftFace({{0.0, 0.0, 1.0}, {0.5, 0.0, 1.0}, {0.0, 0.5, 1.0}}, {0.0, 0.0, 1.0, -1.0}));
    SceneBox(viewSize, envelopeExtent(t.scene), 8.0).apply();
    const auto records = captureFeedback([&] {
        t.scene.drawHullFaces();
        t.scene.drawHullEdges();
        t.scene.drawEnvelopeFaces();
        t.scene.drawEnvelopeEdges();
    });
    EXPECT_TRUE(records.empty()) << records.size() << " records";
}

INSTANTIATE_TEST_SUITE_P(Surfaces, InvalidHullTest,
                         ::testing::Values(InvalidHullCase{"noPoints", 0, false},
                                           InvalidHullCase{"threePoints", 3, false},
                                           InvalidHullCase{"flagClearedOnFullHull", 12, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
