// Values the drawing code computes once and reuses for every circle: the 50-gon's cosines and
// sines.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "render/UnitCircleCorners.h"

namespace {

// Read through a volatile so that the expected values come from the C library at run time, as
// the drawing code's per-corner calls always did, never from the compiler's own evaluation.
volatile double angleStep = circleAngleStep;

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(UnitCircleCornersTest, EveryCornerHasTheBitsOfAFreshCosineAndSine) {
    const UnitCircleCorners& corners = unitCircleCorners();
    for (int i = 0; i < circleVertexCount; ++i) {
        SCOPED_TRACE(testing::Message() << "corner " << i);
        const double angle = i * angleStep;
        EXPECT_TRUE(sameBits(corners.cosine[i], std::cos(angle)))
            << corners.cosine[i] << " vs " << std::cos(angle);
        EXPECT_TRUE(sameBits(corners.sine[i], std::sin(angle)))
            << corners.sine[i] << " vs " << std::sin(angle);
    }
}

}  // namespace
