// The gl* functions of web/include/GL/gl.h: each acts on the current context and does nothing
// while there is none (before the first window opens).
#include <GL/gl.h>

#include "web/gl/GlContext.h"
#include "web/gl/Matrix.h"

namespace {

// Looks the context up afresh at each call, so after a window switch the next gl* call goes to the
// new window's context. The action runs before this returns, which is why the lambdas may capture
// a caller's pointer by value and read through it. It returns nothing, so glIsEnabled and
// glGetError, which need a result, do their own lookup.
template <typename Action>
void withContext(Action action) {
    if (GlContext* context = currentGlContext()) action(*context);
}

}  // namespace

extern "C" {

// Enum arguments are passed on unchecked, here and in the state setters below; a bad value reaches
// the context as it came.
void glBegin(GLenum mode) {
    withContext([=](GlContext& c) { c.begin(mode); });
}
void glEnd(void) {
    withContext([](GlContext& c) { c.end(); });
}
// The two-coordinate forms place the vertex in the plane z = 0, and the float and double forms end
// in the same context method.
void glVertex2d(GLdouble x, GLdouble y) {
    withContext([=](GlContext& c) { c.vertex(x, y, 0.0); });
}
void glVertex2f(GLfloat x, GLfloat y) {
    withContext([=](GlContext& c) { c.vertex(x, y, 0.0); });
}
void glVertex3d(GLdouble x, GLdouble y, GLdouble z) {
    withContext([=](GlContext& c) { c.vertex(x, y, z); });
}
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    withContext([=](GlContext& c) { c.vertex(x, y, z); });
}
void glNormal3d(GLdouble x, GLdouble y, GLdouble z) {
    withContext([=](GlContext& c) { c.normal(x, y, z); });
}
void glNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    withContext([=](GlContext& c) { c.normal(x, y, z); });
}
// The three-component forms set alpha to 1, so the alpha of an earlier glColor4f does not carry
// over to the vertices that follow.
void glColor3f(GLfloat red, GLfloat green, GLfloat blue) {
    withContext([=](GlContext& c) { c.color(red, green, blue, 1.0f); });
}
void glColor3fv(const GLfloat* rgb) {
    withContext([=](GlContext& c) { c.color(rgb[0], rgb[1], rgb[2], 1.0f); });
}
void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    withContext([=](GlContext& c) { c.color(red, green, blue, alpha); });
}
// The array must hold four floats, where glColor3fv reads three; without a context neither is
// read.
void glColor4fv(const GLfloat* rgba) {
    withContext([=](GlContext& c) { c.color(rgba[0], rgba[1], rgba[2], rgba[3]); });
}
void glRectf(GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2) {
    withContext([=](GlContext& c) { c.rect(x1, y1, x2, y2); });
}
void glRectd(GLdouble x1, GLdouble y1, GLdouble x2, GLdouble y2) {
    withContext([=](GlContext& c) { c.rect(x1, y1, x2, y2); });
}

void glMatrixMode(GLenum mode) {
    withContext([=](GlContext& c) { c.matrixMode(mode); });
}
void glLoadIdentity(void) {
    withContext([](GlContext& c) { c.loadIdentity(); });
}
void glPushMatrix(void) {
    withContext([](GlContext& c) { c.pushMatrix(); });
}
void glPopMatrix(void) {
    withContext([](GlContext& c) { c.popMatrix(); });
}
// Takes 16 doubles, column by column, so a translation sits in elements 12 to 14. fromColumnMajor
// copies them into a Matrix before the context sees them.
void glLoadMatrixd(const GLdouble* m) {
    withContext([=](GlContext& c) { c.loadMatrix(Matrix::fromColumnMajor(m)); });
}
// Order matters for this and the transforms below: gluLookAt multiplies in its rotation first and
// calls glTranslated second, so that the translation reaches a vertex before the rotation does.
void glMultMatrixd(const GLdouble* m) {
    withContext([=](GlContext& c) { c.multiplyMatrix(Matrix::fromColumnMajor(m)); });
}
void glRotated(GLdouble angle, GLdouble x, GLdouble y, GLdouble z) {
    withContext([=](GlContext& c) { c.multiplyMatrix(Matrix::rotation(angle, x, y, z)); });
}
void glScaled(GLdouble x, GLdouble y, GLdouble z) {
    withContext([=](GlContext& c) { c.multiplyMatrix(Matrix::scaling(x, y, z)); });
}
void glTranslated(GLdouble x, GLdouble y, GLdouble z) {
    withContext([=](GlContext& c) { c.multiplyMatrix(Matrix::translation(x, y, z)); });
}
// zNear and zFar are distances along the view direction, so negative values lie behind the eye;
// gluOrtho2D passes -1 and 1 to have z = 0 inside the box.
void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
             GLdouble zFar) {
    withContext([=](GlContext& c) {
        c.multiplyMatrix(Matrix::orthographic(left, right, bottom, top, zNear, zFar));
    });
}
// The GLUT layer calls this for a window without a reshape callback, after making that window
// current, so the rectangle lands in the right context.
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    withContext([=](GlContext& c) { c.viewport(x, y, width, height); });
}

void glEnable(GLenum capability) {
    withContext([=](GlContext& c) { c.setEnabled(capability, true); });
}
void glDisable(GLenum capability) {
    withContext([=](GlContext& c) { c.setEnabled(capability, false); });
}
// Without a context every capability reads as disabled. The null test must come first, since &&
// then skips the call through the pointer.
GLboolean glIsEnabled(GLenum capability) {
    const GlContext* context = currentGlContext();
    return context != nullptr && context->isEnabled(capability) ? GL_TRUE : GL_FALSE;
}
void glDepthFunc(GLenum func) {
    withContext([=](GlContext& c) { c.depthFunc(func); });
}
// GLboolean is an integer type, so the comparison turns any nonzero value, such as 2, into true;
// glColorMask does the same for each channel.
void glDepthMask(GLboolean flag) {
    withContext([=](GlContext& c) { c.depthMask(flag != GL_FALSE); });
}
void glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) {
    withContext([=](GlContext& c) {
        c.colorMask(red != GL_FALSE, green != GL_FALSE, blue != GL_FALSE, alpha != GL_FALSE);
    });
}
void glStencilFunc(GLenum func, GLint ref, GLuint mask) {
    withContext([=](GlContext& c) { c.stencilFunc(func, ref, mask); });
}
void glStencilOp(GLenum stencilFail, GLenum depthFail, GLenum depthPass) {
    withContext([=](GlContext& c) { c.stencilOp(stencilFail, depthFail, depthPass); });
}
void glStencilMask(GLuint mask) {
    withContext([=](GlContext& c) { c.stencilMask(mask); });
}
void glBlendFunc(GLenum source, GLenum destination) {
    withContext([=](GlContext& c) { c.blendFunc(source, destination); });
}
void glLineWidth(GLfloat width) {
    withContext([=](GlContext& c) { c.lineWidth(width); });
}
void glLineStipple(GLint factor, GLushort pattern) {
    withContext([=](GlContext& c) { c.lineStipple(factor, pattern); });
}
void glPolygonMode(GLenum face, GLenum mode) {
    withContext([=](GlContext& c) { c.polygonMode(face, mode); });
}
void glShadeModel(GLenum mode) {
    withContext([=](GlContext& c) { c.shadeModel(mode); });
}
// The equation is four doubles (a, b, c, d), handed on as a bare pointer with no copy made here.
void glClipPlane(GLenum plane, const GLdouble* equation) {
    withContext([=](GlContext& c) { c.clipPlane(plane, equation); });
}

// How many floats are read depends on the name: under OpenGL's rules a light's position has four,
// its spot direction three and an attenuation factor one. No length is passed, so the caller's
// array must fit the name.
void glLightfv(GLenum light, GLenum name, const GLfloat* params) {
    withContext([=](GlContext& c) { c.light(light, name, params); });
}
void glLightModelfv(GLenum name, const GLfloat* params) {
    withContext([=](GlContext& c) { c.lightModel(name, params); });
}
void glColorMaterial(GLenum face, GLenum mode) {
    withContext([=](GlContext& c) { c.colorMaterial(face, mode); });
}
void glMaterialfv(GLenum face, GLenum name, const GLfloat* params) {
    withContext([=](GlContext& c) { c.material(face, name, params); });
}

void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    withContext([=](GlContext& c) { c.clearColor(red, green, blue, alpha); });
}
void glClearDepth(GLclampd depth) {
    withContext([=](GlContext& c) { c.clearDepth(depth); });
}
void glClearStencil(GLint s) {
    withContext([=](GlContext& c) { c.clearStencil(s); });
}
void glClear(GLbitfield mask) {
    withContext([=](GlContext& c) { c.clear(mask); });
}
// Frames are drawn when the window's buffers are swapped; there is nothing to flush before.
void glFlush(void) {}
void glFinish(void) {}

void glPushAttrib(GLbitfield mask) {
    withContext([=](GlContext& c) { c.pushAttrib(mask); });
}
void glPopAttrib(void) {
    withContext([](GlContext& c) { c.popAttrib(); });
}
void glGetDoublev(GLenum name, GLdouble* params) {
    withContext([=](GlContext& c) {
        if (!c.getDoubles(name, params)) glGetError();
    });
}
// Reads the state as doubles and narrows it into the caller's array. When the context does not
// supply the name, params is left untouched.
void glGetFloatv(GLenum name, GLfloat* params) {
    withContext([=](GlContext& c) {
        // Room for a whole matrix, the largest result counted below.
        double values[16];
        if (!c.getDoubles(name, values)) return;
        // The caller may have passed the address of a single float, so only as many values as the
        // name has may be written: 16 for the two matrices, 4 for the viewport (x, y, width,
        // height), otherwise 1.
        const int count = (name == GL_MODELVIEW_MATRIX || name == GL_PROJECTION_MATRIX) ? 16
                          : name == GL_VIEWPORT                                         ? 4
                                                                                        : 1;
        for (int i = 0; i < count; ++i) params[i] = static_cast<GLfloat>(values[i]);
    });
}
void glGetIntegerv(GLenum name, GLint* params) {
    withContext([=](GlContext& c) { c.getIntegers(name, params); });
}
// Before the first window opens this reports GL_NO_ERROR, so a loop that reads errors until none
// is left ends at once.
GLenum glGetError(void) {
    GlContext* context = currentGlContext();
    return context != nullptr ? context->takeError() : GL_NO_ERROR;
}
// Needs no context. The results are string literals, so the pointers stay valid for the whole run
// and must not be freed.
const GLubyte* glGetString(GLenum name) {
    switch (name) {
        case GL_VENDOR:
            return reinterpret_cast<const GLubyte*>("liftmap");
        case GL_RENDERER:
            return reinterpret_cast<const GLubyte*>("liftmap web GL over WebGL");
        case GL_VERSION:
            // Programs parse this string, so it has to begin with major.minor and a space, as
            // OpenGL prescribes.
            return reinterpret_cast<const GLubyte*>("1.1 liftmap-web");
        case GL_EXTENSIONS:
            return reinterpret_cast<const GLubyte*>("");
        default:
            return nullptr;
    }
}

}  // extern "C"
