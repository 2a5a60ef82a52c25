#include "geometry/kernel/Numeric.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <vector>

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

// a * b as the sum hi + lo of two doubles, exactly (the fused multiply-add rounds once). Exact
// unless the product underflows, which coordinates of the view square (or the super-triangle's)
// never come near.
void exactProduct(double a, double b, double& hi, double& lo) {
    hi = a * b;
    lo = std::fma(a, b, -hi);
}

// An exact sum of doubles, kept as an expansion: components that do not overlap, smallest
// first, zeros dropped. Adding a double splits each partial sum into its rounded value and the
// exact error; the largest nonzero component carries the sign of the whole. The components live
// on the stack; sums of products of coordinates stay far shorter than that room, and a longer
// one moves to the heap.
class ExactSum {
  public:
    void add(double b) {
        if (b == 0.0) return;
        double carry = b;
        std::size_t kept = 0;
        double* part = data();
        for (std::size_t i = 0; i < length; ++i) {
            const double sum = carry + part[i];
            const double bigPart = sum - carry;
            const double smallPart = sum - bigPart;
            const double error = (carry - smallPart) + (part[i] - bigPart);
            if (error != 0.0) part[kept++] = error;
            carry = sum;
        }
        length = kept;
        if (carry != 0.0) append(carry);
    }
    // a * b, exactly.
    void addProduct(double a, double b) {
        double hi = 0.0;
        double lo = 0.0;
        exactProduct(a, b, hi, lo);
        add(lo);
        add(hi);
    }
    int sign() const {
        const double* part = onHeap.empty() ? onStack : onHeap.data();
        for (std::size_t i = length; i > 0; --i) {
            if (part[i - 1] > 0.0) return 1;
            if (part[i - 1] < 0.0) return -1;
        }
        return 0;
    }

  private:
    static constexpr std::size_t stackRoom = 64;
    double onStack[stackRoom];
    std::vector<double> onHeap;  // used only once the stack room is full
    std::size_t length = 0;

    double* data() { return onHeap.empty() ? onStack : onHeap.data(); }
    void append(double value) {
        if (onHeap.empty() && length == stackRoom) onHeap.assign(onStack, onStack + length);
        if (onHeap.empty()) {
            onStack[length++] = value;
        } else {
            onHeap.resize(length);
            onHeap.push_back(value);
            ++length;
        }
    }
};

// Half a unit in the last place of 1: the relative rounding of one operation.
constexpr double halfUlp = std::numeric_limits<double>::epsilon() / 2.0;

// The exact in-circle determinant with rows (x, y, x*x + y*y, 1), expanded along its lift
// column: the sum over rows i of (-1)^i (x_i^2 + y_i^2) orient(the other three rows). Every
// term is a product of four coordinates, x_i x_i x_j y_k, which two exact products and four more
// split into eight doubles exactly.
// Out of line: only ties and near ties come here, and the filter in front stays small.
[[gnu::noinline]] int exactInCircleFromCoordinates(const double* const rows[4]) {
    ExactSum sum;
    for (int i = 0; i < 4; ++i) {
        const double* others[3];
        int count = 0;
        for (int j = 0; j < 4; ++j) {
            if (j != i) others[count++] = rows[j];
        }
        // orient(p1, p2, p3) = x1 y2 - x1 y3 - y1 x2 + y1 x3 + x2 y3 - x3 y2.
        const double* p1 = others[0];
        const double* p2 = others[1];
        const double* p3 = others[2];
        const double products[6][3] = {{p1[0], p2[1], 1.0},  {p1[0], p3[1], -1.0},
                                       {p1[1], p2[0], -1.0}, {p1[1], p3[0], 1.0},
                                       {p2[0], p3[1], 1.0},  {p3[0], p2[1], -1.0}};
        const double rowSign = (i % 2 == 0) ? 1.0 : -1.0;
        double lift[4];
        exactProduct(rows[i][0], rows[i][0], lift[0], lift[1]);
        exactProduct(rows[i][1], rows[i][1], lift[2], lift[3]);
        for (const auto& product : products) {
            double pair[2];
            exactProduct(product[0], product[1], pair[0], pair[1]);
            const double sign = rowSign * product[2];
            for (double liftPart : lift) {
                for (double pairPart : pair) sum.addProduct(sign * liftPart, pairPart);
            }
        }
    }
    return sum.sign();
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
    // products of input coordinates, each exact as two doubles.
    ExactSum sum;
    const double factors[6][2] = {{bx, cy}, {-by, cx}, {-ax, cy}, {ay, cx}, {ax, by}, {-ay, bx}};
    for (const auto& factor : factors) sum.addProduct(factor[0], factor[1]);
    return sum.sign();
}

int exactInCircleSign(const double* a, const double* b, const double* c, const double* d) {
    // In plain doubles, relative to d (the same determinant: subtracting d's row and the linear
    // parts of the lift changes nothing). Where the value clears the bound on the rounding of
    // this evaluation, its sign is the exact one; the bound, 10 + 96 half-units times the sum of
    // the magnitudes of the products, is the classic one for this form, taken a little wider.
    const double adx = a[0] - d[0];
    const double ady = a[1] - d[1];
    const double bdx = b[0] - d[0];
    const double bdy = b[1] - d[1];
    const double cdx = c[0] - d[0];
    const double cdy = c[1] - d[1];
    const double bdxcdy = bdx * cdy;
    const double cdxbdy = cdx * bdy;
    const double cdxady = cdx * ady;
    const double adxcdy = adx * cdy;
    const double adxbdy = adx * bdy;
    const double bdxady = bdx * ady;
    const double alift = adx * adx + ady * ady;
    const double blift = bdx * bdx + bdy * bdy;
    const double clift = cdx * cdx + cdy * cdy;
    const double value =
        alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
    constexpr double filterUnits = 12.0;
    const double roundingBound = filterUnits * halfUlp * permanent;
    if (value > roundingBound) return 1;
    if (value < -roundingBound) return -1;
    const double* const rows[4] = {a, b, c, d};
    return exactInCircleFromCoordinates(rows);
}

int inCircleSign(const double* a, const double* b, const double* c, const double* d) {
    const int exact = exactInCircleSign(a, b, c, d);
    if (exact != 0) return exact;
    // On one circle (or line): the raised lifts decide. Raising the lift of row i by e_i adds
    // e_i times its cofactor, (-1)^i orient(the other three rows); the point that comes first
    // has the largest raise, so the first nonzero cofactor in that order gives the sign.
    const double* const rows[4] = {a, b, c, d};
    // A point given twice (a corner tested against its own circle) lies on it: no raise can
    // tell the two copies apart.
    for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j) {
            if (rows[i][0] == rows[j][0] && rows[i][1] == rows[j][1]) return 0;
        }
    }
    int order[4] = {0, 1, 2, 3};
    std::sort(order, order + 4,
              [&rows](int left, int right) { return precedesInPlane(rows[left], rows[right]); });
    for (int i : order) {
        const double* others[3];
        int count = 0;
        for (int j = 0; j < 4; ++j) {
            if (j != i) others[count++] = rows[j];
        }
        const int minor = exactOrientationSign(others[0], others[1], others[2]);
        if (minor != 0) return (i % 2 == 0) ? minor : -minor;
    }
    return 0;  // four points on one line
}

void circumcentre(const double* a, const double* b, const double* c, double centre[2]) {
    const double ux = b[0] - a[0];
    const double uy = b[1] - a[1];
    const double wx = c[0] - a[0];
    const double wy = c[1] - a[1];
    const double u2 = ux * ux + uy * uy;
    const double w2 = wx * wx + wy * wy;
    const double twiceCross = 2.0 * (ux * wy - uy * wx);
    centre[0] = a[0] + (u2 * wy - w2 * uy) / twiceCross;
    centre[1] = a[1] + (w2 * ux - u2 * wx) / twiceCross;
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
