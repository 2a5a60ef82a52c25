/*
 * Checks small determinants, the four-component cross product and two kinds of orientation sign
 * against answers reached by another route. Random inputs are compared with elimination, with a
 * determinant identity or with 128-bit integers, while small hand-picked integers give results
 * that can be compared exactly. The layout helpers fill a row-major array and hand it to
 * determinant, which pins the row order and the sign convention: a left turn and a point inside a
 * counterclockwise triangle are both positive. The random tests seed their own generators and
 * share no state, so the tests can run in any order.
 */
#include "geometry/Numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {

// Determinant by Gaussian elimination with partial pivoting: a different algorithm from the
// cofactor expansion, to compare against on random matrices.
double eliminationDeterminant(std::vector<double> m, int n) {
    double det = 1.0;
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int row = col + 1; row < n; ++row) {
            // Taking the largest entry keeps the factors below at magnitude 1 or less, which
            // limits the growth of rounding errors.
            if (std::fabs(m[row * n + col]) > std::fabs(m[pivot * n + col])) pivot = row;
        }
        // The largest candidate being zero means the whole rest of the column is zero, so the
        // matrix is singular. Returning here also keeps the division below from dividing by zero.
        if (m[pivot * n + col] == 0.0) return 0.0;
        if (pivot != col) {
            for (int k = 0; k < n; ++k) std::swap(m[pivot * n + k], m[col * n + k]);
            // Exchanging two rows negates the determinant.
            det = -det;
        }
        // Once a column is eliminated its pivot is final, so the result is the signed product of
        // the pivots. For {3, 7, 2, 5} they are 3 and 5 - (2/3) * 7 = 1/3, giving 1 up to
        // rounding.
        det *= m[col * n + col];
        for (int row = col + 1; row < n; ++row) {
            // Computed before the inner loop, whose first step overwrites m[row * n + col].
            const double factor = m[row * n + col] / m[col * n + col];
            for (int k = col; k < n; ++k) m[row * n + k] -= factor * m[col * n + k];
        }
    }
    return det;
}

TEST(Determinant, TwoByTwoIsSTimesPMinusRTimesQ) {
    const std::uint32_t seed = 20240611;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-10.0, 10.0);
    for (int trial = 0; trial < 100; ++trial) {
        // A braced list is evaluated left to right, so the draws land in the entries in a fixed
        // order for a given seed.
        const double m[4] = {value(random), value(random), value(random), value(random)};
        // Rows (p, q), (r, s): the value is s*p - r*q, bit for bit.
        const double p = m[0], q = m[1], r = m[2], s = m[3];
        const double expected = s * p - r * q;
        EXPECT_EQ(determinant(m, 2), expected) << "trial " << trial;
    }
    const double integers[4] = {3, 7, 2, 5};
    // 5 * 3 - 2 * 7 = 1, with no rounding.
    EXPECT_EQ(determinant(integers, 2), 1.0);
}

TEST(Determinant, IdentitiesGiveOne) {
    const double identity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double identity4[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(determinant(identity3, 3), 1.0);
    EXPECT_EQ(determinant(identity4, 4), 1.0);
}

// One matrix with a repeated row: n is the order and matrix holds n * n entries row by row. The
// name becomes part of the test name, so it must be unique and use only characters allowed there.
struct EqualRowsCase {
    const char* name;
    int n;
    std::vector<double> matrix;
};

class DeterminantEqualRows : public testing::TestWithParam<EqualRowsCase> {};

TEST_P(DeterminantEqualRows, GivesExactlyZero) {
    const EqualRowsCase& c = GetParam();
    // No tolerance is needed: products of such small integers are exact in double, so the equal
    // terms cancel completely.
    EXPECT_EQ(determinant(c.matrix.data(), c.n), 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    SmallIntegers, DeterminantEqualRows,
    testing::Values(
        EqualRowsCase{"rows0and1of2", 2, {4, -3, 4, -3}},
        EqualRowsCase{"rows0and2of3", 3, {1, 2, 3, 4, 5, 6, 1, 2, 3}},
        EqualRowsCase{"rows1and2of3", 3, {7, -1, 2, 5, 9, -4, 5, 9, -4}},
        EqualRowsCase{"rows0and3of4", 4, {1, 2, 3, 4, 0, 5, -2, 7, 3, 3, 8, 1, 1, 2, 3, 4}},
        EqualRowsCase{"rows1and2of4", 4, {2, 0, 1, 6, -3, 4, 4, 2, -3, 4, 4, 2, 9, 1, 0, 5}}),
    [](const testing::TestParamInfo<EqualRowsCase>& info) { return info.param.name; });

TEST(Determinant, AgreesWithEliminationOnRandomMatrices) {
    const std::uint32_t seed = 77;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-3.0, 3.0);
    // The upper bound comes from the header, so raising the supported order extends this test as
    // well.
    for (int n = 2; n <= maxDeterminantOrder; ++n) {
        for (int trial = 0; trial < 50; ++trial) {
            std::vector<double> m(n * n);
            for (double& entry : m) entry = value(random);
            // The matrix is passed by value, so elimination works on a copy and determinant below
            // still sees the original entries.
            const double expected = eliminationDeterminant(m, n);
            // The tolerance is absolute near zero and relative for large values: an expected 49
            // allows 5e-11.
            EXPECT_NEAR(determinant(m.data(), n), expected, 1e-12 * (1.0 + std::fabs(expected)))
                << "n " << n << " trial " << trial;
        }
    }
}

// The plane orientation layout: rows (1, a.x, a.y), (1, b.x, b.y), (1, p.x, p.y).
double orientationOf(double ax, double ay, double bx, double by, double px, double py) {
    // Expands to (bx - ax) * (py - ay) - (by - ay) * (px - ax), twice the signed area of the
    // triangle a, b, p.
    const double rows[9] = {1, ax, ay, 1, bx, by, 1, px, py};
    return determinant(rows, 3);
}

TEST(Determinant, OrientationLayoutIsPositiveForALeftTurn) {
    EXPECT_EQ(orientationSign(orientationOf(0, 0, 1, 0, 0, 1)), 1);   // p left of a->b
    EXPECT_EQ(orientationSign(orientationOf(1, 0, 0, 0, 0, 1)), -1);  // a and b exchanged
    EXPECT_EQ(orientationOf(0, 0, 1, 0, 0, 1), 1.0);
    EXPECT_EQ(orientationOf(0, 0, 1, 0, 2, 0), 0.0);  // on the line
}

// The in-circle layout: rows (x, y, y*y + x*x, 1) for the corners, then d.
double inCircleOf(double dx, double dy) {
    // Counterclockwise order matters: exchanging two corners would flip the sign of the result.
    const double corners[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    double rows[16];
    for (int i = 0; i < 4; ++i) {
        const double x = i < 3 ? corners[i][0] : dx;
        const double y = i < 3 ? corners[i][1] : dy;
        rows[i * 4 + 0] = x;
        rows[i * 4 + 1] = y;
        // Lifts the point onto a paraboloid. With these corners the determinant reduces to x + y -
        // x*x - y*y for d = (x, y), so (0.5, 0.5) gives 1 - 0.5 = 0.5 and (2, 2) gives 4 - 8 = -4.
        rows[i * 4 + 2] = y * y + x * x;
        rows[i * 4 + 3] = 1;
    }
    return determinant(rows, 4);
}

TEST(Determinant, InCircleLayoutOfTheUnitTriangle) {
    EXPECT_EQ(inCircleOf(0.5, 0.5), 0.5);  // inside
    EXPECT_EQ(inCircleOf(2, 2), -4.0);     // outside
    EXPECT_EQ(inCircleOf(1, 1), 0.0);      // on the circle
}

TEST(GeneralizedCross, OfTheUnitTriangleIsTheZPlane) {
    const double p[4] = {0, 0, 0, 1};
    const double q[4] = {1, 0, 0, 1};
    const double r[4] = {0, 1, 0, 1};
    // This form returns an array that the caller must release with delete[]. Exchanging two
    // arguments would negate the plane.
    double* plane = generalizedCross(p, q, r);
    // Zero components may carry a negative sign; == treats -0 as 0.
    EXPECT_EQ(plane[0], 0.0);
    EXPECT_EQ(plane[1], 0.0);
    EXPECT_EQ(plane[2], 1.0);
    EXPECT_EQ(plane[3], 0.0);
    delete[] plane;
}

TEST(GeneralizedCross, DotsToZeroWithItsRowsAndToTheDeterminantWithAFourth) {
    const std::uint32_t seed = 4242;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-2.0, 2.0);
    auto dot = [](const double* a, const double* b) {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    };
    for (int trial = 0; trial < 200; ++trial) {
        double rows[4][4];
        for (auto& row : rows) {
            for (double& entry : row) entry = value(random);
        }
        // x is the first row, ahead of p, q and r. As the last row it would have moved past three
        // others, and the dot product would equal minus the determinant.
        const double* x = rows[0];
        const double* p = rows[1];
        const double* q = rows[2];
        const double* r = rows[3];
        double* cross = generalizedCross(p, q, r);
        double stacked[16];
        // Flattens row by row: i = 6 takes rows[1][2].
        for (int i = 0; i < 16; ++i) stacked[i] = rows[i / 4][i % 4];
        const double expected = determinant(stacked, 4);
        // Dotting with one of its own rows amounts to a determinant with two equal rows, which is
        // zero apart from rounding. Entries are at most 2 in magnitude, so a fixed tolerance is
        // enough.
        EXPECT_NEAR(dot(cross, p), 0.0, 1e-12) << "trial " << trial;
        EXPECT_NEAR(dot(cross, q), 0.0, 1e-12) << "trial " << trial;
        EXPECT_NEAR(dot(cross, r), 0.0, 1e-12) << "trial " << trial;
        EXPECT_NEAR(dot(cross, x), expected, 1e-12 * (1.0 + std::fabs(expected)))
            << "trial " << trial;
        double inPlace[4];
        // The four-argument form writes into the caller's buffer, so there is nothing to release,
        // and it must give the same values as the allocating form.
        generalizedCross(p, q, r, inPlace);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(inPlace[i], cross[i]);
        delete[] cross;
    }
}

struct SignCase {
    const char* name;
    double value;
    int sign;
};

class OrientationSign : public testing::TestWithParam<SignCase> {};

TEST_P(OrientationSign, AppliesTheAbsoluteTolerance) {
    EXPECT_EQ(orientationSign(GetParam().value), GetParam().sign);
}

// The tolerance itself still counts as zero, and the neighbours at 1.0000001e-6 show that the band
// ends right there. NaN is neither above nor below it, so it gives 0.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, OrientationSign,
    testing::Values(SignCase{"zero", 0.0, 0}, SignCase{"exactlyTolerance", 1e-6, 0},
                    SignCase{"exactlyMinusTolerance", -1e-6, 0},
                    SignCase{"justAbove", 1.0000001e-6, 1},
                    SignCase{"justBelowMinus", -1.0000001e-6, -1}, SignCase{"one", 1.0, 1},
                    SignCase{"minusOne", -1.0, -1},
                    SignCase{"notANumber", std::numeric_limits<double>::quiet_NaN(), 0},
                    SignCase{"infinity", std::numeric_limits<double>::infinity(), 1},
                    SignCase{"minusInfinity", -std::numeric_limits<double>::infinity(), -1}),
    [](const testing::TestParamInfo<SignCase>& info) { return info.param.name; });

// The exact orientation against integer arithmetic: coordinates that are multiples of 2^-60
// (every double from 2^-8 to 1 is one) times 2^60 are integers below 2^60, whose products and
// their sum fit in 128 bits exactly. Near-collinear triples (the third point on the line
// through the others, moved by a few units in the last place) are where plain doubles give
// the wrong sign or none.
__extension__ typedef __int128 Wide;  // a compiler extension: this test's reference only

// Scaling by a power of two is exact. The cast would drop a fraction, so the value must be a
// multiple of 2^-60; 1.0 becomes 2^60.
Wide scaled(double value) { return static_cast<Wide>(std::ldexp(value, 60)); }

int referenceOrientation(double ax, double ay, double bx, double by, double cx, double cy) {
    // Differences stay within about 2^60 and products within about 2^120, so nothing overflows.
    const Wide value = (scaled(bx) - scaled(ax)) * (scaled(cy) - scaled(ay)) -
                       (scaled(by) - scaled(ay)) * (scaled(cx) - scaled(ax));
    return value > 0 ? 1 : value < 0 ? -1 : 0;
}

TEST(ExactOrientationSign, AgreesWithIntegerArithmeticOnNearlyCollinearPoints) {
    std::mt19937 generator(61);
    // The lower bound is 2^-8, the smallest value from which doubles are spaced at least 2^-60
    // apart.
    std::uniform_real_distribution<double> coordinate(0.00390625, 1.0);
    std::uniform_real_distribution<double> along(0.0, 1.0);
    std::uniform_int_distribution<int> nudge(-3, 3);
    int wrongByPlainDoubles = 0;
    for (int i = 0; i < 20000; ++i) {
        const double ax = coordinate(generator);
        const double ay = coordinate(generator);
        const double bx = coordinate(generator);
        const double by = coordinate(generator);
        const double t = along(generator);
        double cx = ax + t * (bx - ax);
        double cy = ay + t * (by - ay);
        // The nudge is drawn once, then k counts down to zero: -2 moves cy two representable
        // values down. The targets 2.0 and 0.0 lie beyond the coordinates, so they only set the
        // direction.
        for (int k = nudge(generator); k != 0; k += k > 0 ? -1 : 1) {
            cy = std::nextafter(cy, k > 0 ? 2.0 : 0.0);
        }
        // Rounding or the nudge can push c below 2^-8, where the integer reference may no longer
        // be exact.
        if (cx < 0.00390625 || cy < 0.00390625) continue;
        const int expected = referenceOrientation(ax, ay, bx, by, cx, cy);
        ASSERT_EQ(exactOrientationSign(ax, ay, bx, by, cx, cy), expected)
            << "a (" << ax << ", " << ay << "), b (" << bx << ", " << by << "), c (" << cx << ", "
            << cy << ")";
        // The same formula as the reference, but here differences and products are rounded.
        const double plain = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        // The two comparisons give 1, 0 or -1, so a plain result of 0 for a triple that does turn
        // is counted too.
        if ((plain > 0) - (plain < 0) != expected) ++wrongByPlainDoubles;
    }
    // The cases are hard ones: plain doubles get a good share of them wrong.
    EXPECT_GT(wrongByPlainDoubles, 1000);
    // Exactly collinear points on a line of slope 1.
    EXPECT_EQ(exactOrientationSign(0.1, 0.1, 0.3, 0.3, 0.7, 0.7), 0);
    // The line rises to the right, so one step up in y puts c on its left, and one step down on
    // its right.
    EXPECT_EQ(exactOrientationSign(0.1, 0.1, 0.3, 0.3, 0.7, std::nextafter(0.7, 1.0)), 1);
    EXPECT_EQ(exactOrientationSign(0.1, 0.1, 0.3, 0.3, 0.7, std::nextafter(0.7, 0.0)), -1);
}

}  // namespace
