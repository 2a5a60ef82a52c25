#pragma once

// A 4 x 4 matrix in OpenGL's order: column-major, element (row r, column c) at m[c * 4 + r].
// Doubles throughout; the renderer converts to single precision only when a frame is sent.
struct Matrix {
    double m[16];

    static Matrix identity();
    static Matrix fromColumnMajor(const double* elements);
    // The matrices of glRotate (angle in degrees about the axis, normalised here), glScale,
    // glTranslate and glOrtho, as OpenGL defines them.
    static Matrix rotation(double angleDegrees, double x, double y, double z);
    static Matrix scaling(double x, double y, double z);
    static Matrix translation(double x, double y, double z);
    static Matrix orthographic(double left, double right, double bottom, double top, double zNear,
                               double zFar);

    double at(int row, int column) const { return m[column * 4 + row]; }
    double& at(int row, int column) { return m[column * 4 + row]; }

    // this * other: other is applied to a vertex first.
    Matrix operator*(const Matrix& other) const;
    // The general inverse by cofactors; the identity when the matrix is singular.
    Matrix inverse() const;
    // (x, y, z, w) -> this * (x, y, z, w).
    void transform(const double in[4], double out[4]) const;
    // The row vector `plane` times this matrix: a plane given in the space this matrix maps
    // to, expressed in the space it maps from.
    void transformPlane(const double plane[4], double out[4]) const;
    // The upper-left 3 x 3 block's inverse transpose, column-major: the matrix that takes
    // normals along with this matrix.
    void normalMatrix(double out[9]) const;
};
