#include "geometry/Numeric.h"

#include <cassert>

double determinant(const double* matrix, int n) {
    assert(n >= 2 && n <= maxDeterminantOrder);
    if (n == 2) {
        // Rows (p, q) and (r, s): s*p - r*q, in exactly this order.
        return matrix[3] * matrix[0] - matrix[2] * matrix[1];
    }
    // One scratch minor per level, reused for all n columns. It holds the transpose of the
    // minor (filled column by column), which has the same determinant.
    double minor[(maxDeterminantOrder - 1) * (maxDeterminantOrder - 1)];
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        int filled = 0;
        for (int column = 0; column < n; ++column) {
            if (column == i) continue;
            for (int row = 1; row < n; ++row) minor[filled++] = matrix[row * n + column];
        }
        const double sign = (i % 2 == 0) ? 1.0 : -1.0;
        sum = determinant(minor, n - 1) * (matrix[i] * sign) + sum;
    }
    return sum;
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
