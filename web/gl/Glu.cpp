// The glu* functions of web/include/GL/glu.h, built on the context's own matrices.
#include <GL/glu.h>

#include <cmath>

extern "C" {

void gluOrtho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top) {
    glOrtho(left, right, bottom, top, -1.0, 1.0);
}

// The eye at `eye` looks at `center`; `up` gives the screen's up. Rows of the rotation: the
// side s = f x up, the true up u = s x f and -f, for the unit forward direction f; then the
// eye moves to the origin.
void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
               GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ) {
    double f[3] = {centerX - eyeX, centerY - eyeY, centerZ - eyeZ};
    const double forwardLength = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    if (forwardLength == 0.0) return;
    for (double& c : f) c /= forwardLength;
    double s[3] = {f[1] * upZ - f[2] * upY, f[2] * upX - f[0] * upZ, f[0] * upY - f[1] * upX};
    const double sideLength = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    if (sideLength == 0.0) return;
    for (double& c : s) c /= sideLength;
    const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2],
                         s[0] * f[1] - s[1] * f[0]};
    const GLdouble rotation[16] = {
        s[0], u[0], -f[0], 0.0,  // column 0
        s[1], u[1], -f[1], 0.0,  // column 1
        s[2], u[2], -f[2], 0.0,  // column 2
        0.0,  0.0,  0.0,   1.0,  // column 3
    };
    glMultMatrixd(rotation);
    glTranslated(-eyeX, -eyeY, -eyeZ);
}

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    constexpr double radiansPerDegree = 3.14159265358979323846 / 180.0;
    const double top = zNear * std::tan(fovy * 0.5 * radiansPerDegree);
    const double right = top * aspect;
    const double depth = zFar - zNear;
    if (depth == 0.0 || top == 0.0 || aspect == 0.0) return;
    const GLdouble frustum[16] = {
        zNear / right,
        0.0,
        0.0,
        0.0,
        0.0,
        zNear / top,
        0.0,
        0.0,
        0.0,
        0.0,
        -(zFar + zNear) / depth,
        -1.0,
        0.0,
        0.0,
        -2.0 * zFar * zNear / depth,
        0.0,
    };
    glMultMatrixd(frustum);
}

}  // extern "C"
