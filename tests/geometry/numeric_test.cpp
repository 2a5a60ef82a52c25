#include "geometry/kernel/Numeric.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The in-circle determinant of points on the grid of 2^-16 (coordinates up to 2), in integers:
// every product of four scaled coordinates stays below 2^70, their sum far inside 128 bits.
Wide gridScaled(double value) { return static_cast<Wide>(std::ldexp(value, 16)); }

int referenceInCircle(const double* const rows[4]) {
    Wide lifted[4][3];
    for (int i = 0; i < 4; ++i) {
        const Wide x = gridScaled(rows[i][0]) - gridScaled(rows[3][0]);
        const Wide y = gridScaled(rows[i][1]) - gridScaled(rows[3][1]);
        lifted[i][0] = x;
        lifted[i][1] = y;
        lifted[i][2] = x * x + y * y;
    }
    const auto& a = lifted[0];
    const auto& b = lifted[1];
    const auto& c = lifted[2];
    const Wide value = a[2] * (b[0] * c[1] - c[0] * b[1]) + b[2] * (c[0] * a[1] - a[0] * c[1]) +
                       c[2] * (a[0] * b[1] - b[0] * a[1]);
    return value > 0 ? 1 : value < 0 ? -1 : 0;
}

double onGrid(int units) { return std::ldexp(static_cast<double>(units), -16); }

TEST(ExactInCircleSign, AgreesWithIntegerArithmeticNearCocircularGridPoints) {
    // Points of the circle of radius 65 through the integer points of its Pythagorean triples,
    // scaled down, shifted, and one of them nudged by up to two grid units: the value is then
    // tiny beside its terms, where plain doubles cannot vouch for the sign.
    const int onCircle[][2] = {{65, 0},    {63, 16},   {60, 25},  {56, 33},  {52, 39},
                               {39, 52},   {33, 56},   {25, 60},  {16, 63},  {0, 65},
                               {-16, 63},  {-33, 56},  {-52, 39}, {-60, 25}, {-65, 0},
                               {-56, -33}, {-39, -52}, {0, -65},  {33, -56}, {60, -25}};
    const int count = static_cast<int>(sizeof onCircle / sizeof onCircle[0]);
    std::mt19937 generator(67);
    std::uniform_int_distribution<int> pick(0, count - 1);
    std::uniform_int_distribution<int> scale(1, 900);
    std::uniform_int_distribution<int> shift(-40000, 40000);
    std::uniform_int_distribution<int> nudge(-2, 2);
    int cocircular = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        const int k = scale(generator);
        const int sx = shift(generator);
        const int sy = shift(generator);
        double points[4][2];
        for (auto& point : points) {
            const int* at = onCircle[pick(generator)];
            point[0] = onGrid(at[0] * k + sx);
            point[1] = onGrid(at[1] * k + sy);
        }
        points[3][0] += onGrid(nudge(generator));
        points[3][1] += onGrid(nudge(generator));
        const double* const rows[4] = {points[0], points[1], points[2], points[3]};
        const int expected = referenceInCircle(rows);
        if (expected == 0) ++cocircular;
        ASSERT_EQ(exactInCircleSign(rows[0], rows[1], rows[2], rows[3]), expected)
            << "trial " << trial << " (seed 67)";
    }
    EXPECT_GT(cocircular, 1000);  // the exact zeros were reached too
}

TEST(ExactInCircleSign, RectangleCornersOfAnyDoublesAreExactlyCocircular) {
    // The corners of an axis-parallel rectangle lie on one circle whatever their coordinates;
    // moving one a unit in the last place outwards or inwards gives the sign at once.
    std::mt19937 generator(71);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    for (int trial = 0; trial < 5000; ++trial) {
        double x0 = coordinate(generator);
        double x1 = coordinate(generator);
        double y0 = coordinate(generator);
        double y1 = coordinate(generator);
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        if (x0 == x1 || y0 == y1) continue;
        const double a[2] = {x0, y0};
        const double b[2] = {x1, y0};
        const double c[2] = {x1, y1};  // a, b, c counterclockwise
        const double d[2] = {x0, y1};
        const double outward[2] = {std::nextafter(x0, -2.0), y1};
        const double inward[2] = {std::nextafter(x0, 2.0), y1};
        ASSERT_EQ(exactInCircleSign(a, b, c, d), 0) << "trial " << trial << " (seed 71)";
        ASSERT_EQ(exactInCircleSign(a, b, c, outward), -1) << "trial " << trial;
        ASSERT_EQ(exactInCircleSign(a, b, c, inward), 1) << "trial " << trial;
        ASSERT_EQ(exactInCircleSign(a, c, b, inward), -1) << "trial " << trial;
    }
}

// The sign of a permutation of four rows.
int parity(const int order[4]) {
    int inversions = 0;
    for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j) inversions += order[i] > order[j] ? 1 : 0;
    }
    return inversions % 2 == 0 ? 1 : -1;
}

TEST(InCircleSign, BreaksTiesAsOneDeterminantOfRaisedLifts) {
    // Four corners of a rectangle, the four points of a square lattice's circle, and four
    // points on a line: the broken tie must still be a determinant (it changes sign with every
    // swap of two rows), and only the points on a line stay at 0.
    const double rectangle[4][2] = {{-0.25, -0.5}, {0.75, -0.5}, {0.75, 0.125}, {-0.25, 0.125}};
    const double diamond[4][2] = {{0.0, -0.5}, {0.5, 0.0}, {0.0, 0.5}, {-0.5, 0.0}};
    const double line[4][2] = {{0.1, 0.1}, {0.3, 0.3}, {0.5, 0.5}, {0.7, 0.7}};
    const struct {
        const char* name;
        const double (*points)[2];
        bool collinear;
    } cases[] = {
        {"rectangle", rectangle, false}, {"diamond", diamond, false}, {"line", line, true}};
    for (const auto& tie : cases) {
        const double* const rows[4] = {tie.points[0], tie.points[1], tie.points[2], tie.points[3]};
        ASSERT_EQ(exactInCircleSign(rows[0], rows[1], rows[2], rows[3]), 0) << tie.name;
        const int identity = inCircleSign(rows[0], rows[1], rows[2], rows[3]);
        EXPECT_EQ(identity == 0, tie.collinear) << tie.name;
        int order[4] = {0, 1, 2, 3};
        do {
            const int sign =
                inCircleSign(rows[order[0]], rows[order[1]], rows[order[2]], rows[order[3]]);
            EXPECT_EQ(sign, parity(order) * identity) << tie.name;
        } while (std::next_permutation(order, order + 4));
    }
}

TEST(InCircleSign, ChoosesOneDiagonalOfFourCocircularPoints) {
    // Of the two triangulations of four cocircular points in convex position, the raised lifts
    // make exactly one Delaunay: across its diagonal each triangle's circle leaves the far corner
    // out, across the other diagonal each holds it.
    const double a[2] = {-0.25, -0.5};
    const double b[2] = {0.75, -0.5};
    const double c[2] = {0.75, 0.125};
    const double d[2] = {-0.25, 0.125};
    // Diagonal a-c: triangles (a, b, c) and (a, c, d). Diagonal b-d: (a, b, d) and (b, c, d).
    const bool acLegal = inCircleSign(a, b, c, d) < 0 && inCircleSign(a, c, d, b) < 0;
    const bool bdLegal = inCircleSign(a, b, d, c) < 0 && inCircleSign(b, c, d, a) < 0;
    EXPECT_NE(acLegal, bdLegal);
}

TEST(InCircleSign, AgreesWithTheExactSignAwayFromTies) {
    std::mt19937 generator(73);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    for (int trial = 0; trial < 2000; ++trial) {
        double p[4][2];
        for (auto& point : p) {
            point[0] = coordinate(generator);
            point[1] = coordinate(generator);
        }
        const int exact = exactInCircleSign(p[0], p[1], p[2], p[3]);
        ASSERT_NE(exact, 0);
        ASSERT_EQ(inCircleSign(p[0], p[1], p[2], p[3]), exact) << "trial " << trial;
    }
}
}  // namespace
