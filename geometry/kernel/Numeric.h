#pragma once

// The numeric kernel that every geometric decision reduces to.
//
// Which decisions are exact. Every decision that shapes a structure is an exact sign of the
// input coordinates: which way three plane points turn (exactOrientationSign), whether a point
// lies inside a circle (inCircleSign, with its one tie-breaking rule), and through that the
// lifted hull's side tests, which are the same question. Values that are only drawn or
// measured (lifted heights, normals, circumcentres, envelope corners) stay plain doubles.
// Which tolerances remain: orientationSign's absolute 1e-6, used by the cyclic ordering of
// envelope corners and by no structural decision; samePlace for coincident envelope corners;
// the input window's 0.05 click distance.

// Absolute tolerance of every sign decision. It is applied to raw determinants, never scaled
// by the size of the coordinates: in the plane orientation test a triangle of area up to 5e-7
// counts as flat.
constexpr double orientationTolerance = 1e-6;

// Largest matrix order any caller uses (the 4 x 4 orientation test of space points).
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

// The signed height of p above the plane through `corner` with normal `normal` (not
// normalized), scaled by the normal's length: (p - corner) . normal, summed x, y, z in that
// order. Positive when p lies on the side the normal points to. Every "does p lie above this
// plane" decision (hull visibility, upper hull faces) goes through this one expression, so
// they all see the same bits.
inline double heightAbove(const double* corner, const double* normal, const double* p) {
    return (p[0] - corner[0]) * normal[0] + (p[1] - corner[1]) * normal[1] +
           (p[2] - corner[2]) * normal[2];
}

// +1 when value > 1e-6, -1 when value < -1e-6, 0 otherwise (also for NaN).
int orientationSign(double value);

// The exact sign of the plane orientation of a, b, c: +1 when c lies left of a->b
// (counterclockwise), -1 right of it, 0 only when the three points are exactly collinear.
int exactOrientationSign(double ax, double ay, double bx, double by, double cx, double cy);

// The same for points given by their first two coordinates (plane or lifted vertices).
inline int exactOrientationSign(const double* a, const double* b, const double* c) {
    return exactOrientationSign(a[0], a[1], b[0], b[1], c[0], c[1]);
}

// The exact sign of the in-circle determinant with rows (x, y, x*x + y*y, 1) for a, b, c, d (their
// first two coordinates): +1 when a, b, c run counterclockwise and d lies strictly inside their
// circle (or they run clockwise and d lies strictly outside), -1 for the opposite, 0 only when
// the four points lie exactly on one circle or one line. Plain doubles where the value clears
// the bound on their rounding, an exact sum of products otherwise.
int exactInCircleSign(const double* a, const double* b, const double* c, const double* d);

// The order that breaks ties: a comes before b when its x is smaller, or its x equal and its y
// smaller. Distinct plane points are always in this order one way or the other.
inline bool precedesInPlane(const double* a, const double* b) {
    return a[0] < b[0] || (a[0] == b[0] && a[1] < b[1]);
}

// The in-circle sign with ties broken by one symbolic rule: every point's lift x*x + y*y is
// raised by an infinitesimal, larger by orders of magnitude the earlier the point comes in
// precedesInPlane. The perturbed lifts of four points lie in one plane only when the four
// points lie on one line, so the result is 0 only then (or when a point is given twice). The
// lifted hull's side test and the
// triangulation's flips both decide by this function: for the lift
// z = s((x - cx)^2 + (y - cy)^2) + o with s > 0, the orientation of four lifted points is s times
// this determinant whatever cx, cy and o, so the two structures answer one question one way.
int inCircleSign(const double* a, const double* b, const double* c, const double* d);

// The circumcentre of the plane points a, b, c (their first two coordinates), relative to a:
// a + (|u|^2 (w turned) - |w|^2 (u turned)) / (2 u x w) with u = b - a, w = c - a. Its rounding
// depends on the triangle's shape, not on where it lies; the same three points with a first give
// the same bits in either turn (swapping b and c negates numerator and denominator exactly).
// Collinear points divide by zero: an infinite centre, or not-a-number, as they come out.
void circumcentre(const double* a, const double* b, const double* c, double centre[2]);

// Two computed points on one plane over the x-y plane (envelope corners of one face, the dual
// points of two faces at one vertex: all on that vertex's tangent plane), each within its
// tolerance in x and y of the exact point it stands for, are one place when their x and y lie
// no farther apart than the two tolerances together, plus a few units in the last place of
// their size for copies of one value rounded apart. The one rule by which envelope corners and
// dual points count as coincident.
bool samePlace(const double* a, double aTolerance, const double* b, double bTolerance);
