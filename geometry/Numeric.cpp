#include "geometry/Numeric.h"

#include <cassert>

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
