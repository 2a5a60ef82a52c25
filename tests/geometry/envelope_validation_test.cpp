#include "geometry/envelope/EnvelopeValidation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <list>
#include <random>
#include <string>
#include <vector>

#include "geometry/envelope/UpperEnvelope.h"
#include "geometry/hull/ConvexHull.h"
#include "geometry/hull/HullFace.h"
#include "geometry/kernel/LiftSurface.h"
#include "geometry/kernel/Vertex.h"

// The envelope validator must see each kind of fault it promises to find: the envelope of
// seeded points passes, and each corruption, made on a fresh build, is reported by a line that
// names the rule it breaks.

namespace {

using Geometry::HullFace;
using EnvelopeList = std::list<HullFace*>;

constexpr unsigned pointSeed = 53u;
constexpr int pointCount = 25;
// The apex off the centre, so that no coordinate of a tangent plane is zero by symmetry.
constexpr LiftSurface surface{1.5, 0.2, -0.1, 1.0};

Vertex* lifted(double x, double y) {
    const double dx = x - surface.centerX;
    const double dy = y - surface.centerY;
    return new Vertex(new double[3]{x, y, surface.slope * (dx * dx + dy * dy) + surface.offset}, 3);
}

bool someLineHas(const std::vector<std::string>& lines, const std::string& phrase) {
    return std::any_of(lines.begin(), lines.end(), [&phrase](const std::string& line) {
        return line.find(phrase) != std::string::npos;
    });
}

// A corner inside the clip box is a dual point; one beyond the box grown by the far points'
// margin is a far point (dual points of points this well spread do not lie that far out).
bool isDualCorner(const Vertex* corner) {
    return std::fabs(corner->x()) <= Envelope::clipHalfWidth &&
           std::fabs(corner->y()) <= Envelope::clipHalfWidth && corner->z() >= Envelope::clipFloor;
}

bool isFarCorner(const Vertex* corner) {
    const double reach = Envelope::clipHalfWidth + Envelope::farPointMargin;
    return std::fabs(corner->x()) >= reach || std::fabs(corner->y()) >= reach ||
           corner->z() <= Envelope::clipFloor - Envelope::farPointMargin;
}

Vertex* cornerWhere(const HullFace* face, bool (*kind)(const Vertex*)) {
    for (int c = 0; c < face->vertexCount; ++c) {
        if (kind(face->vertices[c])) return face->vertices[c];
    }
    return nullptr;
}

// The envelope face of a hull vertex with both kinds of corner, from the middle of the list.
HullFace* middleFace(const EnvelopeList& envelope) {
    for (auto it = std::next(envelope.begin(), static_cast<long>(envelope.size() / 2));
         it != envelope.end(); ++it) {
        if (cornerWhere(*it, isDualCorner) && cornerWhere(*it, isFarCorner)) return *it;
    }
    return nullptr;
}

struct Corruption {
    const char* name;
    // May take faces out of the envelope into `removed`, which is released with it.
    std::function<void(EnvelopeList& envelope, HullFace* face, EnvelopeList& removed,
                       LiftSurface& checkedFor)>
        apply;
    const char* phrase;  // in some line of the report
};

void PrintTo(const Corruption& c, std::ostream* os) { *os << c.name; }

class EnvelopeValidation : public testing::TestWithParam<Corruption> {};

TEST_P(EnvelopeValidation, ReportsTheCorruption) {
    SCOPED_TRACE(testing::Message() << "points of seed " << pointSeed);
    ConvexHull hull;
    std::mt19937 generator(pointSeed);
    std::uniform_real_distribution<double> coordinate(-0.9, 0.9);
    for (int i = 0; i < pointCount; ++i) {
        const double x = coordinate(generator);
        hull.insert(lifted(x, coordinate(generator)));
    }
    EnvelopeList envelope;
    EnvelopeList removed;
    buildUpperEnvelope(hull, surface, envelope);
    ASSERT_EQ(envelopeViolations(hull, envelope, surface), std::vector<std::string>());
    HullFace* face = middleFace(envelope);
    ASSERT_NE(face, nullptr);
    LiftSurface checkedFor = surface;
    GetParam().apply(envelope, face, removed, checkedFor);
    const std::vector<std::string> found = envelopeViolations(hull, envelope, checkedFor);
    EXPECT_TRUE(someLineHas(found, GetParam().phrase))
        << testing::PrintToString(found) << " names no \"" << GetParam().phrase << "\"";
    releaseEnvelope(envelope);
    releaseEnvelope(removed);
}

const Corruption corruptions[] = {
    {"PlaneTilted",
     [](EnvelopeList&, HullFace* f, EnvelopeList&, LiftSurface&) { f->normal[0] += 0.5; },
     "does not carry the tangent plane"},
    {"CornerRaised",
     [](EnvelopeList&, HullFace* f, EnvelopeList&, LiftSurface&) {
         f->vertices[0]->coords[2] += 1.0;
     },
     "is off its tangent plane"},
    // Along the face's own plane, so only the place over the circumcentre is wrong.
    {"DualCornerSlid",
     [](EnvelopeList&, HullFace* f, EnvelopeList&, LiftSurface&) {
         Vertex* corner = cornerWhere(f, isDualCorner);
         const double step = 0.05;
         corner->coords[0] += step;
         corner->coords[2] += f->normal[0] * step;
     },
     "no envelope corner over the circumcentre"},
    // Pulled in towards the face's dual corner on the line through both: still on both
    // tangent planes, but inside the clip box.
    {"FarPointPulledIn",
     [](EnvelopeList&, HullFace* f, EnvelopeList&, LiftSurface&) {
         const Vertex* dual = cornerWhere(f, isDualCorner);
         Vertex* far = cornerWhere(f, isFarCorner);
         const double keep = 1e-3;
         for (int k = 0; k < 3; ++k) {
             far->coords[k] = dual->coords[k] + keep * (far->coords[k] - dual->coords[k]);
         }
     },
     "the cell edge towards vertex"},
    {"CornersReversed",
     [](EnvelopeList&, HullFace* f, EnvelopeList&, LiftSurface&) {
         std::reverse(f->vertices, f->vertices + f->vertexCount);
     },
     "is not clockwise seen from above"},
    {"FacesSwapped",
     [](EnvelopeList& envelope, HullFace*, EnvelopeList&, LiftSurface&) {
         std::iter_swap(envelope.begin(), std::next(envelope.begin()));
     },
     "does not carry the tangent plane"},
    {"FaceMissing",
     [](EnvelopeList& envelope, HullFace*, EnvelopeList& removed, LiftSurface&) {
         removed.splice(removed.end(), envelope, std::prev(envelope.end()));
     },
     "envelope faces for"},
    {"AllFacesMissing",
     [](EnvelopeList& envelope, HullFace*, EnvelopeList& removed, LiftSurface&) {
         removed.splice(removed.end(), envelope);
     },
     "envelope is empty"},
    {"CheckedForAnotherSlope",
     [](EnvelopeList&, HullFace*, EnvelopeList&, LiftSurface& checkedFor) {
         checkedFor.slope *= 2.0;
     },
     "does not carry the tangent plane"},
};

INSTANTIATE_TEST_SUITE_P(Corruptions, EnvelopeValidation, testing::ValuesIn(corruptions),
                         [](const testing::TestParamInfo<Corruption>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
