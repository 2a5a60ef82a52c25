#include "geometry/Numeric.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace {

// Laplace expansion along the first row, with the order as a template argument so that every
// level is unrolled and the scratch minors live in registers or on the stack. The operations,
// and the order in which they are rounded, are those of a plain recursive expansion: each
// level sums det(minor_i) * (a_0i * sign) onto the running sum, i ascending, and the minor is
// the transpose (filled column by column), which has the same determinant.
template <int n>
double expand(const double* matrix) {
    if constexpr (n == 2) {
        // Rows (p, q) and (r, s): s*p - r*q, in exactly this order.
        return matrix[3] * matrix[0] - matrix[2] * matrix[1];
    } else {
        double minor[(n - 1) * (n - 1)];
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {
            int filled = 0;
            for (int column = 0; column < n; ++column) {
                if (column == i) continue;
                for (int row = 1; row < n; ++row) minor[filled++] = matrix[row * n + column];
            }
            const double sign = (i % 2 == 0) ? 1.0 : -1.0;
            sum = expand<n - 1>(minor) * (matrix[i] * sign) + sum;
        }
        return sum;
    }
}

static_assert(maxDeterminantOrder == 4, "determinant dispatches orders 2 to 4");

}  // namespace

double determinant(const double* matrix, int n) {
    assert(n >= 2 && n <= maxDeterminantOrder);
    switch (n) {
        case 2:
            return expand<2>(matrix);
        case 3:
            return expand<3>(matrix);
        default:
            return expand<4>(matrix);
    }
}

void generalizedCross(const double* p, const double* q, const double* r, double* result) {
    const double* rows[3] = {p, q, r};
    for (int i = 0; i < 4; ++i) {
        double minor[9];
        int filled = 0;
        for (const double* row : rows) {
            for (int component = 0; component < 4; ++component) {
                if (component != i) minor[filled++] = row[component];
            }
        }
        const double sign = (i % 2 == 0) ? 1.0 : -1.0;
        result[i] = determinant(minor, 3) * sign;
    }
}

double* generalizedCross(const double* p, const double* q, const double* r) {
    double* result = new double[4];
    generalizedCross(p, q, r, result);
    return result;
}

int orientationSign(double value) {
    if (value > orientationTolerance) return 1;
    if (value < -orientationTolerance) return -1;
    return 0;  // within the tolerance, or not a number
}

namespace {

// a * b as the sum hi + lo of two doubles, exactly (the fused multiply-add rounds once).
void exactProduct(double a, double b, double& hi, double& lo) {
    hi = a * b;
    lo = std::fma(a, b, -hi);
}

// Adds b to the expansion e[0..n) (components that do not overlap, smallest first), giving the
// expansion h[0..n]: each step splits a sum into its rounded value and the exact error.
int growExpansion(const double* e, int n, double b, double* h) {
    double carry = b;
    for (int i = 0; i < n; ++i) {
        const double sum = carry + e[i];
        const double bigPart = sum - carry;
        const double smallPart = sum - bigPart;
        h[i] = (carry - smallPart) + (e[i] - bigPart);
        carry = sum;
    }
    h[n] = carry;
    return n + 1;
}

}  // namespace

int exactOrientationSign(double ax, double ay, double bx, double by, double cx, double cy) {
    // First in plain doubles: where the value clears the bound on its rounding (the differences
    // and the two products each round once), its sign is the exact one.
    const double left = (bx - ax) * (cy - ay);
    const double right = (by - ay) * (cx - ax);
    const double value = left - right;
    const double roundingBound =
        4.0 * std::numeric_limits<double>::epsilon() * (std::fabs(left) + std::fabs(right));
    if (value > roundingBound) return 1;
    if (value < -roundingBound) return -1;
    // Otherwise exactly: the determinant of the rows (1, a), (1, b), (1, c) is the sum of six
    // products of input coordinates; each product is two doubles exactly, and their sum an
    // exact expansion whose largest nonzero component carries the sign.
    const double factors[6][2] = {{bx, cy}, {-by, cx}, {-ax, cy}, {ay, cx}, {ax, by}, {-ay, bx}};
    double terms[12];
    for (int i = 0; i < 6; ++i)
        exactProduct(factors[i][0], factors[i][1], terms[2 * i], terms[2 * i + 1]);
    double expansion[12];
    double grown[13];
    int length = 0;
    for (double term : terms) {
        length = growExpansion(expansion, length, term, grown);
        std::copy(grown, grown + length, expansion);
    }
    for (int i = length - 1; i >= 0; --i) {
        if (expansion[i] > 0.0) return 1;
        if (expansion[i] < 0.0) return -1;
    }
    return 0;
}

bool samePlace(const double* a, double aTolerance, const double* b, double bTolerance) {
    // Copies of one value rounded apart differ by a few units in the last place.
    constexpr double roundingUnits = 8.0;
    double size = 1.0;
    double apartSquared = 0.0;
    for (int k = 0; k < 2; ++k) {
        size = std::max({size, std::fabs(a[k]), std::fabs(b[k])});
        apartSquared += (a[k] - b[k]) * (a[k] - b[k]);
    }
    const double allowed =
        aTolerance + bTolerance + roundingUnits * std::numeric_limits<double>::epsilon() * size;
    return std::sqrt(apartSquared) <= allowed;
}
