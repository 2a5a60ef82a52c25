// A relift that keeps the hull's faces draws the output window's hull and envelope as a relift
// that inserts every point again. The kept faces keep their ids, so the hull draws its faces in
// another order than the re-insertion; the faces are opaque and depth-tested, so the pictures
// agree pixel for pixel except where two surfaces lie at one depth and the depth test breaks the
// tie by drawing order: along edges, where an edge's faces meet. The envelope is drawn in the
// same order either way. Each case draws both scenes under the output view's pass and reads the
// pictures back.

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "geometry/hull/ConvexHull.h"
#include "geometry/hull/HullFace.h"
#include "geometry/kernel/Vertex.h"
#include "render/OutputView.h"
#include "scene/Paraboloid.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/ClickFamilies.h"
#include "tests/support/ClickLattice.h"
#include "tests/support/PlaneSegment.h"

namespace {

// Pixels that may differ, as a share of the pixels either picture lights.
constexpr double allowedShare = 0.005;
// A pixel that differs must lie this near an edge of a hull or envelope face on screen: the
// depth tie of an edge's faces covers the pixels the edge passes through and their neighbours.
constexpr double edgeReach = 2.0;
// A case must light this many pixels (a twentieth of the viewport), or it shows little.
constexpr int fewestLitPixels = 8000;
// The same pictures before and after a paraboloid change must differ in many more pixels than
// allowed, or the comparison could not see a relift gone wrong.
constexpr double changedShare = 10 * allowedShare;

struct PictureCase {
    const char* name;
    int family;  // in ClickFamilies::clickFamilies
    int sequence;
    double slopeChange;
    double moveX, moveY;
    double azimuth, elevation, zoom;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

// Uniform clicks with the apex off centre; a regular polygon with its inner ring and centre, the
// apex outside the square; a square with points around it, seen from below, flatter.
const PictureCase pictureCases[] = {
    {"UniformClicksApexOffCentre", 0, 0, 0.5, 0.5, -0.25, 45.0, 45.0, 3.0},
    {"PolygonOnPixelCirclesApexOutside", 4, 9, -0.5, 2.5, 0.0, 30.0, 30.0, 2.5},
    {"SquareWithPointsAroundFromBelow", 3, 6, 0.5, -0.75, 1.0, 200.0, -35.0, 3.5},
};

// The family's clicks in the 400-pixel window, each with its jitter, without the ones the
// near-point rule drops.
std::vector<std::pair<double, double>> clicksOf(const PictureCase& c) {
    const ClickFamilies::ClickFamily& family = ClickFamilies::clickFamilies[c.family];
    std::mt19937 generator(7919u * static_cast<unsigned>(c.sequence + 1));
    std::uniform_int_distribution<int> jitter(-1, 1);
    std::vector<std::pair<double, double>> placed;
    for (const ClickFamilies::Pixel& pixel : family.build(c.sequence, generator)) {
        const double x = ClickLattice::viewCoordinate(pixel.first, jitter(generator));
        const double y = ClickLattice::viewCoordinate(pixel.second, jitter(generator));
        ClickLattice::addClick(placed, x, y);
    }
    return placed;
}

std::vector<std::pair<std::uint32_t, const Geometry::HullFace*>> faceRecords(const Scene& scene) {
    std::vector<std::pair<std::uint32_t, const Geometry::HullFace*>> records;
    for (const auto& entry : scene.hull->faceMap) records.push_back({entry.first, entry.second});
    return records;
}

// The hull inserted again from the point list, newest first, and the envelope over it: the
// relift the scene falls back to.
void reinsert(Scene& scene) {
    scene.hull->clear();
    std::vector<Vertex*> lifted;
    for (const InputPoint& p : *scene.points) {
        lifted.push_back(scene.hull->makeVertex(p.x, p.y, scene.paraboloid->heightAt(p.x, p.y)));
    }
    scene.hull->insertAll(lifted);
    scene.buildEnvelope();
}

// The hull's faces by their corners' coordinates, in the order the hull draws them.
std::vector<std::vector<double>> drawingOrder(const Scene& scene) {
    std::vector<std::vector<double>> order;
    for (const auto& entry : scene.hull->faceMap) {
        std::vector<double>& corners = order.emplace_back();
        for (int i = 0; i < entry.second->vertexCount; ++i) {
            const Vertex* v = entry.second->vertices[i];
            corners.insert(corners.end(), {v->x(), v->y(), v->z()});
        }
    }
    return order;
}

struct PictureDifference {
    int lit = 0;        // pixels either picture lights
    int differing = 0;  // pixels whose colours differ
    int offEdge = 0;    // differing pixels farther than edgeReach from every edge
};

PictureDifference differenceOf(const Image& a, const Image& b, const std::vector<Segment>& edges) {
    PictureDifference d;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const unsigned char* p = a.at(x, y);
            const unsigned char* q = b.at(x, y);
            const bool litA = p[0] != 0 || p[1] != 0 || p[2] != 0;
            const bool litB = q[0] != 0 || q[1] != 0 || q[2] != 0;
            d.lit += litA || litB;
            if (p[0] == q[0] && p[1] == q[1] && p[2] == q[2]) continue;
            ++d.differing;
            const double cx = x + 0.5;
            const double cy = y + 0.5;
            const bool nearEdge = std::any_of(edges.begin(), edges.end(), [&](const Segment& s) {
                return distanceToSegment(cx, cy, s) <= edgeReach;
            });
            d.offEdge += !nearEdge;
        }
    }
    return d;
}

class KeptFacesPictureTest : public RenderTest, public ::testing::WithParamInterface<PictureCase> {
  protected:
    OutputViewState state;
    GLdouble modelview[16];
    GLdouble projection[16];
    GLint viewport[4];

    void SetUp() override {
        RenderTest::SetUp();
        const PictureCase& c = GetParam();
        state.azimuth = c.azimuth;
        state.elevation = c.elevation;
        state.zoom = c.zoom;
        state.showDelaunay = false;
        state.showCircumcircles = false;
        state.showVoronoi = false;
        state.showHull = true;
        state.showEnvelope = true;
        state.showParaboloid = false;
        state.showProjectionLines = false;
        state.showGrid = false;
    }

    Image draw(const TestScene& t) {
        glViewport(0, 0, viewSize, viewSize);
        drawOutputView(t.scene, t.points, state);
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        return Image::read(viewSize, viewSize);
    }

    // Every edge of every hull and envelope face on screen, in pixel coordinates.
    std::vector<Segment> edgesOnScreen(const Scene& scene) const {
        std::vector<Segment> edges;
        const auto addEdges = [&](const Geometry::HullFace* face) {
            for (int i = 0; i < face->vertexCount; ++i) {
                const Vertex* a = face->vertices[i];
                const Vertex* b = face->vertices[(i + 1) % face->vertexCount];
                GLdouble ax, ay, az, bx, by, bz;
                gluProject(a->x(), a->y(), a->z(), modelview, projection, viewport, &ax, &ay, &az);
                gluProject(b->x(), b->y(), b->z(), modelview, projection, viewport, &bx, &by, &bz);
                edges.push_back({ax, ay, bx, by});
            }
        };
        for (const auto& entry : scene.hull->faceMap) addEdges(entry.second);
        for (const Geometry::HullFace* face : scene.envelope) addEdges(face);
        return edges;
    }
};

TEST_P(KeptFacesPictureTest, HullAndEnvelopeDrawnAsAfterTheReinsertion) {
    const PictureCase& c = GetParam();
    const std::vector<std::pair<double, double>> clicks = clicksOf(c);
    TestScene kept;
    TestScene reinserted;
    for (const auto& [x, y] : clicks) {
        kept.add(x, y);
        reinserted.add(x, y);
    }
    ASSERT_TRUE(kept.scene.hull->valid && !kept.scene.hull->flat);
    const Image beforeRelift = draw(kept);

    for (TestScene* t : {&kept, &reinserted}) {
        t->scene.paraboloid->changeSlope(c.slopeChange);
        t->scene.paraboloid->moveCenter(c.moveX, c.moveY);
    }
    const auto recordsBefore = faceRecords(kept.scene);
    kept.scene.relift();
    ASSERT_EQ(faceRecords(kept.scene), recordsBefore) << "the relift did not keep the faces";
    reinsert(reinserted.scene);
    ASSERT_EQ(reinserted.scene.hull->faceMap.size(), kept.scene.hull->faceMap.size());
    ASSERT_EQ(reinserted.scene.envelope.size(), kept.scene.envelope.size());

    // The same faces, drawn in another order: the case tests what the depth test hides.
    const auto keptOrder = drawingOrder(kept.scene);
    const auto reinsertedOrder = drawingOrder(reinserted.scene);
    std::size_t reordered = 0;
    for (std::size_t k = 0; k < keptOrder.size(); ++k)
        reordered += keptOrder[k] != reinsertedOrder[k];
    EXPECT_GT(reordered, 0u) << "both hulls draw their faces in one order";

    const Image keptPicture = draw(kept);
    const std::vector<Segment> edges = edgesOnScreen(kept.scene);
    const Image reinsertedPicture = draw(reinserted);
    const PictureDifference d = differenceOf(keptPicture, reinsertedPicture, edges);
    const PictureDifference changed = differenceOf(beforeRelift, reinsertedPicture, edges);
    std::cout << "[ picture ] " << c.name << ": " << clicks.size() << " points, "
              << kept.scene.hull->faceMap.size() << " hull faces (" << reordered
              << " drawn at another place in the order); " << d.lit << " lit pixels, "
              << d.differing << " differ (" << 100.0 * d.differing / std::max(d.lit, 1) << " %), "
              << d.offEdge << " of them off the edges; before the relift " << changed.differing
              << " differ\n";
    EXPECT_GE(d.lit, fewestLitPixels);
    EXPECT_LE(d.differing, allowedShare * d.lit);
    EXPECT_EQ(d.offEdge, 0) << "pixels differ away from every edge";
    EXPECT_GT(changed.differing, changedShare * changed.lit)
        << "the paraboloid change hardly shows: the comparison proves little";
}

INSTANTIATE_TEST_SUITE_P(Relift, KeptFacesPictureTest, ::testing::ValuesIn(pictureCases),
                         [](const ::testing::TestParamInfo<PictureCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
