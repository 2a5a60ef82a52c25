/*
 * Builds the transforms behind the gl* matrix calls and does the algebra on them: products,
 * inverses, and the mapping of points, planes and normals. The builders start from the identity or
 * from zeros and set single elements through at(), which hides the column-major layout;
 * fromColumnMajor and inverse work on the flat array instead. Matrices are plain values with no
 * shared state, so a result never depends on earlier calls. Singular input yields a defined
 * result, not a division by zero.
 */
#include "web/gl/Matrix.h"

#include <cmath>

namespace {
constexpr double radiansPerDegree = 3.14159265358979323846 / 180.0;
}

Matrix Matrix::identity() {
    // The braces zero all 16 elements, which the struct does not do by itself; the loop then sets
    // only the diagonal.
    Matrix result{};
    for (int i = 0; i < 4; ++i) result.at(i, i) = 1.0;
    return result;
}

// The array must hold 16 doubles in the layout of m, so elements[12] becomes at(0, 3), the x
// translation.
Matrix Matrix::fromColumnMajor(const double* elements) {
    Matrix result{};
    for (int i = 0; i < 16; ++i) result.m[i] = elements[i];
    return result;
}

// Rotation by the angle about the unit axis u: u u^T + cos(a)(I - u u^T) + sin(a)[u]x.
Matrix Matrix::rotation(double angleDegrees, double x, double y, double z) {
    // The formula holds only for a unit axis: with (0, 0, 2) left as it is, a quarter turn would
    // give 4 instead of 1 at (2, 2). A zero axis has no direction, so it gives no rotation.
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0) return identity();
    x /= length;
    y /= length;
    z /= length;
    const double angle = angleDegrees * radiansPerDegree;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1.0 - c;
    Matrix result = identity();
    // Check with 90 degrees about z: c is about 0 and s is 1, so (0, 1) becomes -1 and (1, 0)
    // becomes 1, which takes the x axis to the y axis, counterclockwise.
    result.at(0, 0) = x * x * t + c;
    result.at(0, 1) = x * y * t - z * s;
    result.at(0, 2) = x * z * t + y * s;
    result.at(1, 0) = y * x * t + z * s;
    result.at(1, 1) = y * y * t + c;
    result.at(1, 2) = y * z * t - x * s;
    result.at(2, 0) = x * z * t - y * s;
    result.at(2, 1) = y * z * t + x * s;
    result.at(2, 2) = z * z * t + c;
    return result;
}

Matrix Matrix::scaling(double x, double y, double z) {
    Matrix result = identity();
    result.at(0, 0) = x;
    result.at(1, 1) = y;
    result.at(2, 2) = z;
    return result;
}

Matrix Matrix::translation(double x, double y, double z) {
    Matrix result = identity();
    result.at(0, 3) = x;
    result.at(1, 3) = y;
    result.at(2, 3) = z;
    return result;
}

// Maps the box to the cube -1..1, the eye looking down -z (near and far are distances).
Matrix Matrix::orthographic(double left, double right, double bottom, double top, double zNear,
                            double zFar) {
    // The extents are divisors, so the two ends of each pair must differ. For left 0 and right 200
    // the scale is 0.01 and the offset -1, so x = 0 maps to -1 and x = 200 to 1. The z scale is
    // negative because visible points have negative z: z = -zNear maps to -1 and z = -zFar to 1.
    Matrix result = identity();
    result.at(0, 0) = 2.0 / (right - left);
    result.at(1, 1) = 2.0 / (top - bottom);
    result.at(2, 2) = -2.0 / (zFar - zNear);
    result.at(0, 3) = -(right + left) / (right - left);
    result.at(1, 3) = -(top + bottom) / (top - bottom);
    result.at(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return result;
}

Matrix Matrix::operator*(const Matrix& other) const {
    // The product gets its own storage, as the operands are still being read while it is filled; a
    // = a * b therefore works.
    Matrix result{};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += at(row, k) * other.at(k, column);
            result.at(row, column) = sum;
        }
    }
    return result;
}

Matrix Matrix::inverse() const {
    // Cofactors of the transpose (the adjugate), then division by the determinant.
    double inv[16];
    // Works on flat indices. Reading the array as rows or as columns makes no difference, because
    // the inverse of a transpose is the transpose of the inverse.
    const double* a = m;
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first four elements, reusing their cofactors. For scaling(2, 4, 1), inv[0]
    // is 4 and the determinant 2 * 4 = 8, so element 0 of the inverse is 4 / 8 = 0.5.
    const double determinant = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Only an exact zero counts as singular; a nearly singular matrix is still divided and can
    // give very large elements.
    if (determinant == 0.0) return identity();
    Matrix result{};
    for (int i = 0; i < 16; ++i) result.m[i] = inv[i] / determinant;
    return result;
}

// in and out must be different arrays, since out[0] is written before in[0] is read for the next
// row. There is no division by w.
void Matrix::transform(const double in[4], double out[4]) const {
    for (int row = 0; row < 4; ++row) {
        out[row] =
            at(row, 0) * in[0] + at(row, 1) * in[1] + at(row, 2) * in[2] + at(row, 3) * in[3];
    }
}

// Needs no inverse to go back to the source space. With translation(5, 0, 0) the plane x = 7,
// given as (1, 0, 0, -7), becomes (1, 0, 0, -2), that is x = 2, which the translation moves to 7.
// Here too, plane and out must not overlap.
void Matrix::transformPlane(const double plane[4], double out[4]) const {
    for (int column = 0; column < 4; ++column) {
        out[column] = plane[0] * at(0, column) + plane[1] * at(1, column) +
                      plane[2] * at(2, column) + plane[3] * at(3, column);
    }
}

void Matrix::normalMatrix(double out[9]) const {
    // The inverse transpose of the 3 x 3 block is its cofactor matrix over its determinant.
    const double a = at(0, 0), b = at(0, 1), c = at(0, 2);
    const double d = at(1, 0), e = at(1, 1), f = at(1, 2);
    const double g = at(2, 0), h = at(2, 1), i = at(2, 2);
    // The alternating signs are already folded into the order of the terms: the second entry is f
    // * g - d * i, not d * i - f * g.
    const double cofactor[3][3] = {
        {e * i - f * h, f * g - d * i, d * h - e * g},
        {c * h - b * i, a * i - c * g, b * g - a * h},
        {b * f - c * e, c * d - a * f, a * e - b * d},
    };
    double determinant = a * cofactor[0][0] + b * cofactor[0][1] + c * cofactor[0][2];
    // Dividing by 1 keeps the bare cofactors, which still give a direction: scaling(1, 1, 0)
    // flattens everything onto z = 0 and sends normals along z.
    if (determinant == 0.0) determinant = 1.0;
    // Element (row r, column c) of the inverse transpose is cofactor[r][c] / det.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out[column * 3 + row] = cofactor[row][column] / determinant;
}
