#pragma once

// The numeric kernel that every geometric decision reduces to. All values are plain IEEE
// doubles: there is no exact or adaptive arithmetic, and degeneracy is decided only by the
// absolute tolerance of orientationSign.

// Absolute tolerance of every sign decision. It is applied to raw determinants, never scaled
// by the size of the coordinates: in the plane orientation test a triangle of area up to 5e-7
// counts as flat.
constexpr double orientationTolerance = 1e-6;

// Largest matrix order any caller uses (the 4 x 4 orientation and in-circle tests).
constexpr int maxDeterminantOrder = 4;

// Determinant of the n x n row-major matrix (entry of row i, column k at i*n + k), by Laplace
// expansion along the first row down to the 2 x 2 formula. No pivoting or scaling: the value is
// a fixed polynomial evaluated in a fixed order, so it is reproducible bit for bit.
// Requires 2 <= n <= maxDeterminantOrder.
double determinant(const double* matrix, int n);

// The four signed 3 x 3 minors of the 4-vectors p, q, r: for every 4-vector x,
// x . result == determinant of the rows (x, p, q, r). For three points (x, y, z, 1) it is the
// plane through them, normal (q - p) x (r - p); for three planes it is their common point in
// homogeneous form. Returns a new array of four doubles that the caller releases with delete[].
double* generalizedCross(const double* p, const double* q, const double* r);

// The same, written into the caller's four doubles.
void generalizedCross(const double* p, const double* q, const double* r, double* result);

// +1 when value > 1e-6, -1 when value < -1e-6, 0 otherwise (also for NaN).
int orientationSign(double value);
