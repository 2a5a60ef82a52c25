// The plane scan of the hull's visibility test, at every width, against the plain height
// expression one plane at a time: the same planes, in the same order, with the same bits.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "geometry/PlaneScan.h"

namespace {

std::uint64_t bitsOf(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Planes column by column, with the point they are scanned against.
struct Planes {
    std::vector<double> cornerX, cornerY, cornerZ, normalX, normalY, normalZ;
    double point[3] = {0.0, 0.0, 0.0};

    PlaneColumns columns() const {
        return {cornerX.data(), cornerY.data(), cornerZ.data(), normalX.data(),
                normalY.data(), normalZ.data(), cornerX.size()};
    }
    void add(double cx, double cy, double cz, double nx, double ny, double nz) {
        cornerX.push_back(cx);
        cornerY.push_back(cy);
        cornerZ.push_back(cz);
        normalX.push_back(nx);
        normalY.push_back(ny);
        normalZ.push_back(nz);
    }
};

// The reference: every plane on its own, the expression written out.
std::vector<PositiveHeight> oneAtATime(const Planes& planes) {
    std::vector<PositiveHeight> above;
    const double* p = planes.point;
    for (std::size_t i = 0; i < planes.cornerX.size(); ++i) {
        const double height = (p[0] - planes.cornerX[i]) * planes.normalX[i] +
                              (p[1] - planes.cornerY[i]) * planes.normalY[i] +
                              (p[2] - planes.cornerZ[i]) * planes.normalZ[i];
        if (height > 0.0) above.push_back({i, height});
    }
    return above;
}

// Lifted-looking planes: corners in the square with heights on a paraboloid, normals of mixed
// magnitude and sign, so that about half the planes lie below the point. Every seventh plane
// passes exactly through the point (height 0, not above) and some heights round differently
// when the two additions are regrouped.
Planes randomPlanes(std::size_t count, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    Planes planes;
    planes.point[0] = unit(rng);
    planes.point[1] = unit(rng);
    planes.point[2] = planes.point[0] * planes.point[0] + planes.point[1] * planes.point[1];
    for (std::size_t i = 0; i < count; ++i) {
        const double x = unit(rng);
        const double y = unit(rng);
        if (i % 7 == 3) {
            planes.add(planes.point[0], planes.point[1], planes.point[2], unit(rng), unit(rng),
                       unit(rng));
            continue;
        }
        planes.add(x, y, x * x + y * y, std::ldexp(unit(rng), exponent(rng)),
                   std::ldexp(unit(rng), exponent(rng)), std::ldexp(unit(rng), exponent(rng)));
    }
    return planes;
}

void expectSameAsOneAtATime(const Planes& planes, ScanWidth width) {
    const std::vector<PositiveHeight> expected = oneAtATime(planes);
    std::vector<PositiveHeight> above{{99, 1.0}};  // emptied by the scan
    positiveHeights(planes.columns(), planes.point, above, width);
    ASSERT_EQ(above.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(above[k].slot, expected[k].slot) << "entry " << k;
        EXPECT_EQ(bitsOf(above[k].height), bitsOf(expected[k].height))
            << "slot " << expected[k].slot;
    }
}

const ScanWidth everyWidth[] = {ScanWidth::one, ScanWidth::two, ScanWidth::four, ScanWidth::widest};

TEST(PlaneScan, EveryWidthFindsThePlanesOfThePlainExpressionBitForBit) {
    // Counts around the step sizes, so that every tail length is met.
    for (std::size_t count : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 63u, 64u, 65u, 1001u}) {
        for (std::uint32_t seed : {1u, 2u, 3u}) {
            const Planes planes = randomPlanes(count, seed);
            for (ScanWidth width : everyWidth) {
                SCOPED_TRACE(::testing::Message() << "count " << count << ", seed " << seed
                                                  << ", width " << static_cast<int>(width));
                expectSameAsOneAtATime(planes, width);
            }
        }
    }
}

TEST(PlaneScan, ZeroNanAndInfiniteHeightsAreDecidedAsOneAtATime) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Planes planes;
    planes.point[0] = 0.5;
    planes.point[1] = -0.25;
    planes.point[2] = 2.0;
    planes.add(0.5, -0.25, 2.0, 1.0, 1.0, 1.0);   // through the point: 0, not above
    planes.add(0.0, 0.0, 0.0, nan, 0.0, 0.0);     // NaN: not above
    planes.add(0.0, 0.0, 0.0, 0.0, 0.0, inf);     // +inf: above
    planes.add(0.0, 0.0, 0.0, 0.0, 0.0, -inf);    // -inf: not above
    planes.add(0.0, 0.0, 3.0, 0.0, 0.0, -0.0);    // -0 times -1: +0, not above
    planes.add(0.0, 0.0, 0.0, inf, inf, 0.0);     // inf - inf: NaN, not above
    planes.add(0.0, 0.0, 0.0, 0.0, 0.0, 1e-300);  // tiny but positive: above
    planes.add(1.0, 0.0, 0.0, 1e-300, 0.0, 0.0);  // tiny and negative: below
    planes.add(0.0, 0.0, 0.0, 0.0, 0.0, 1.0);     // above, in the tail of a four-step
    const std::vector<PositiveHeight> expected = oneAtATime(planes);
    ASSERT_EQ(expected.size(), 3u);
    for (ScanWidth width : everyWidth) {
        SCOPED_TRACE(::testing::Message() << "width " << static_cast<int>(width));
        expectSameAsOneAtATime(planes, width);
    }
}

TEST(PlaneScan, TheWidestStepIsOneTheProcessorRuns) {
    const ScanWidth widest = widestScan();
    EXPECT_NE(widest, ScanWidth::widest);
#if defined(__x86_64__)
    // Every x86-64 processor has SSE2.
    EXPECT_NE(widest, ScanWidth::one);
#endif
}

}  // namespace
