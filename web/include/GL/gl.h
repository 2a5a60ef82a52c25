// The OpenGL 1.x subset that liftmap calls, as the web platform provides it (web/gl/). Every
// function declared here is implemented there; the enumerant values are OpenGL's own, so that
// code written against a desktop <GL/gl.h> compiles and behaves the same.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Plain C types, so the compiler tells little apart: GLenum, GLbitfield and GLuint are one type,
// and swapped arguments of these types still compile. GLclampf and GLclampd don't clamp by
// themselves either; whoever takes the value has to.
typedef unsigned int GLenum;
// One byte wide, so a masked flag can be lost when stored here: 0x100 converts to 0, which is
// GL_FALSE, while 0x80 stays nonzero. Compare with zero first.
typedef unsigned char GLboolean;
typedef unsigned int GLbitfield;
typedef void GLvoid;
typedef signed char GLbyte;
typedef short GLshort;
typedef int GLint;
typedef int GLsizei;
typedef unsigned char GLubyte;
typedef unsigned short GLushort;
typedef unsigned int GLuint;
typedef float GLfloat;
typedef float GLclampf;
typedef double GLdouble;
typedef double GLclampd;

#define GL_FALSE 0
#define GL_TRUE 1

// Primitives.
#define GL_POINTS 0x0000
#define GL_LINES 0x0001
#define GL_LINE_LOOP 0x0002
#define GL_LINE_STRIP 0x0003
#define GL_TRIANGLES 0x0004
#define GL_TRIANGLE_STRIP 0x0005
#define GL_TRIANGLE_FAN 0x0006
// WebGL's own primitive modes end at GL_TRIANGLE_FAN, so this mode and the two after it can't be
// passed on as they are; a quad, for instance, has to become two triangles.
#define GL_QUADS 0x0007
#define GL_QUAD_STRIP 0x0008
#define GL_POLYGON 0x0009

// Attribute groups (glPushAttrib) and buffers (glClear).
#define GL_CURRENT_BIT 0x00000001
#define GL_POINT_BIT 0x00000002
#define GL_LINE_BIT 0x00000004
#define GL_POLYGON_BIT 0x00000008
#define GL_POLYGON_STIPPLE_BIT 0x00000010
#define GL_PIXEL_MODE_BIT 0x00000020
#define GL_LIGHTING_BIT 0x00000040
#define GL_FOG_BIT 0x00000080
// In glClear this bit empties the depth buffer; in glPushAttrib it saves depth state such as the
// function and write mask, not the buffer's contents.
#define GL_DEPTH_BUFFER_BIT 0x00000100
#define GL_ACCUM_BUFFER_BIT 0x00000200
#define GL_STENCIL_BUFFER_BIT 0x00000400
#define GL_VIEWPORT_BIT 0x00000800
#define GL_TRANSFORM_BIT 0x00001000
#define GL_ENABLE_BIT 0x00002000
#define GL_COLOR_BUFFER_BIT 0x00004000
#define GL_HINT_BIT 0x00008000
#define GL_SCISSOR_BIT 0x00080000
#define GL_ALL_ATTRIB_BITS 0xFFFFFFFF

// Errors.
#define GL_NO_ERROR 0
#define GL_INVALID_ENUM 0x0500
#define GL_INVALID_VALUE 0x0501
#define GL_INVALID_OPERATION 0x0502
#define GL_STACK_OVERFLOW 0x0503
#define GL_STACK_UNDERFLOW 0x0504
#define GL_OUT_OF_MEMORY 0x0505

// Comparison functions.
#define GL_NEVER 0x0200
#define GL_LESS 0x0201
#define GL_EQUAL 0x0202
// The low three bits stand for less, equal and greater, so 0x0203 is GL_LESS and GL_EQUAL
// together, and GL_ALWAYS has all three set.
#define GL_LEQUAL 0x0203
#define GL_GREATER 0x0204
#define GL_NOTEQUAL 0x0205
#define GL_GEQUAL 0x0206
#define GL_ALWAYS 0x0207

// Blend factors.
#define GL_ZERO 0
#define GL_ONE 1
#define GL_SRC_COLOR 0x0300
#define GL_ONE_MINUS_SRC_COLOR 0x0301
#define GL_SRC_ALPHA 0x0302
#define GL_ONE_MINUS_SRC_ALPHA 0x0303
#define GL_DST_ALPHA 0x0304
#define GL_ONE_MINUS_DST_ALPHA 0x0305
#define GL_DST_COLOR 0x0306
#define GL_ONE_MINUS_DST_COLOR 0x0307
#define GL_SRC_ALPHA_SATURATE 0x0308

// Faces.
#define GL_FRONT 0x0404
#define GL_BACK 0x0405
// A value of its own, not a combination of bits: GL_FRONT | GL_BACK gives 0x0405, which is GL_BACK
// alone.
#define GL_FRONT_AND_BACK 0x0408

// Capabilities (glEnable, glDisable, glIsEnabled).
#define GL_LINE_SMOOTH 0x0B20
#define GL_LINE_STIPPLE 0x0B24
#define GL_POLYGON_SMOOTH 0x0B41
#define GL_CULL_FACE 0x0B44
#define GL_LIGHTING 0x0B50
#define GL_COLOR_MATERIAL 0x0B57
#define GL_FOG 0x0B60
#define GL_DEPTH_TEST 0x0B71
#define GL_STENCIL_TEST 0x0B90
#define GL_NORMALIZE 0x0BA1
#define GL_ALPHA_TEST 0x0BC0
#define GL_DITHER 0x0BD0
#define GL_BLEND 0x0BE2
#define GL_SCISSOR_TEST 0x0C11
#define GL_TEXTURE_2D 0x0DE1
#define GL_POLYGON_OFFSET_FILL 0x8037
// Planes are numbered without gaps, so plane i is GL_CLIP_PLANE0 + i for i from 0 to 5. The eight
// lights from GL_LIGHT0 work the same way.
#define GL_CLIP_PLANE0 0x3000
#define GL_CLIP_PLANE1 0x3001
#define GL_CLIP_PLANE2 0x3002
#define GL_CLIP_PLANE3 0x3003
#define GL_CLIP_PLANE4 0x3004
#define GL_CLIP_PLANE5 0x3005
#define GL_LIGHT0 0x4000
#define GL_LIGHT1 0x4001
#define GL_LIGHT2 0x4002
#define GL_LIGHT3 0x4003
#define GL_LIGHT4 0x4004
#define GL_LIGHT5 0x4005
#define GL_LIGHT6 0x4006
#define GL_LIGHT7 0x4007

// State queries (glGet*).
#define GL_MATRIX_MODE 0x0BA0
#define GL_VIEWPORT 0x0BA2
#define GL_MODELVIEW_MATRIX 0x0BA6
#define GL_PROJECTION_MATRIX 0x0BA7
#define GL_VENDOR 0x1F00
#define GL_RENDERER 0x1F01
#define GL_VERSION 0x1F02
#define GL_EXTENSIONS 0x1F03

// Matrices.
#define GL_MODELVIEW 0x1700
#define GL_PROJECTION 0x1701
#define GL_TEXTURE 0x1702

// Lights and materials.
#define GL_AMBIENT 0x1200
#define GL_DIFFUSE 0x1201
#define GL_SPECULAR 0x1202
#define GL_POSITION 0x1203
#define GL_SPOT_DIRECTION 0x1204
#define GL_SPOT_EXPONENT 0x1205
#define GL_SPOT_CUTOFF 0x1206
#define GL_CONSTANT_ATTENUATION 0x1207
#define GL_LINEAR_ATTENUATION 0x1208
#define GL_QUADRATIC_ATTENUATION 0x1209
#define GL_EMISSION 0x1600
#define GL_SHININESS 0x1601
#define GL_AMBIENT_AND_DIFFUSE 0x1602
#define GL_LIGHT_MODEL_LOCAL_VIEWER 0x0B51
#define GL_LIGHT_MODEL_TWO_SIDE 0x0B52
#define GL_LIGHT_MODEL_AMBIENT 0x0B53

// Shading, stencil operations, polygon modes.
#define GL_FLAT 0x1D00
#define GL_SMOOTH 0x1D01
#define GL_KEEP 0x1E00
#define GL_REPLACE 0x1E01
#define GL_INCR 0x1E02
#define GL_DECR 0x1E03
#define GL_INVERT 0x150A
#define GL_POINT 0x1B00
// Polygon mode, not to be confused with the primitive GL_LINES (0x0001); both are plain integers,
// so a mix-up compiles.
#define GL_LINE 0x1B01
#define GL_FILL 0x1B02

// Immediate mode.
void glBegin(GLenum mode);
void glEnd(void);
void glVertex2d(GLdouble x, GLdouble y);
void glVertex2f(GLfloat x, GLfloat y);
void glVertex3d(GLdouble x, GLdouble y, GLdouble z);
void glVertex3f(GLfloat x, GLfloat y, GLfloat z);
void glNormal3d(GLdouble x, GLdouble y, GLdouble z);
void glNormal3f(GLfloat x, GLfloat y, GLfloat z);
void glColor3f(GLfloat red, GLfloat green, GLfloat blue);
void glColor3fv(const GLfloat* rgb);
void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
// Reads four floats where glColor3fv reads three, so a three-element array would be overrun here.
// The three-component forms set alpha to 1.
void glColor4fv(const GLfloat* rgba);
void glRectf(GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2);
void glRectd(GLdouble x1, GLdouble y1, GLdouble x2, GLdouble y2);

// Matrices.
void glMatrixMode(GLenum mode);
void glLoadIdentity(void);
void glPushMatrix(void);
void glPopMatrix(void);
void glLoadMatrixd(const GLdouble* m);
// Takes 16 values column by column and multiplies on the right of the current matrix, so the
// transform issued last reaches the vertex first: after glTranslated(5, 0, 0) and glScaled(2, 2,
// 2), x = 1 becomes 2, then 7.
void glMultMatrixd(const GLdouble* m);
void glRotated(GLdouble angle, GLdouble x, GLdouble y, GLdouble z);
void glScaled(GLdouble x, GLdouble y, GLdouble z);
void glTranslated(GLdouble x, GLdouble y, GLdouble z);
void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
             GLdouble zFar);
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height);

// Capabilities and per-fragment state.
void glEnable(GLenum capability);
void glDisable(GLenum capability);
GLboolean glIsEnabled(GLenum capability);
void glDepthFunc(GLenum func);
// The mask also governs glClear: with GL_FALSE set, clearing the depth buffer changes nothing, so
// turn writes back on before the clear.
void glDepthMask(GLboolean flag);
void glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha);
// The mask is applied to both ref and the stored value before they are compared: with GL_EQUAL,
// ref 1 and mask 1, a stored 3 passes, since 3 & 1 is 1.
void glStencilFunc(GLenum func, GLint ref, GLuint mask);
void glStencilOp(GLenum stencilFail, GLenum depthFail, GLenum depthPass);
void glStencilMask(GLuint mask);
void glBlendFunc(GLenum source, GLenum destination);
void glLineWidth(GLfloat width);
// The pattern is read from its lowest bit, each bit covering factor pixels: 0x00FF with factor 2
// draws 16 pixels, then skips 16.
void glLineStipple(GLint factor, GLushort pattern);
void glPolygonMode(GLenum face, GLenum mode);
void glShadeModel(GLenum mode);
// The four coefficients are carried to eye space by the modelview matrix current at this call, so
// set that matrix first. Points where ax + by + cz + d >= 0 are kept: (0, 0, -1, 2) keeps z <= 2.
void glClipPlane(GLenum plane, const GLdouble* equation);

// Lighting.
void glLightfv(GLenum light, GLenum name, const GLfloat* params);
void glLightModelfv(GLenum name, const GLfloat* params);
// Call this before enabling GL_COLOR_MATERIAL, because enabling it at once copies the current
// color into whichever material properties are selected.
void glColorMaterial(GLenum face, GLenum mode);
void glMaterialfv(GLenum face, GLenum name, const GLfloat* params);

// Clearing and finishing.
void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha);
void glClearDepth(GLclampd depth);
void glClearStencil(GLint s);
void glClear(GLbitfield mask);
void glFlush(void);
void glFinish(void);

// Saved state and queries.
void glPushAttrib(GLbitfield mask);
// Restores just the groups named in the matching glPushAttrib, so pushes and pops must pair up on
// every path; one pop too many raises GL_STACK_UNDERFLOW.
void glPopAttrib(void);
void glGetDoublev(GLenum name, GLdouble* params);
void glGetFloatv(GLenum name, GLfloat* params);
// The caller's array must fit the name asked for, as no size is passed: GL_VIEWPORT writes four
// values, a matrix sixteen, GL_MATRIX_MODE one.
void glGetIntegerv(GLenum name, GLint* params);
// Reading the error also resets it to GL_NO_ERROR, so keep the result if it is needed twice.
GLenum glGetError(void);
const GLubyte* glGetString(GLenum name);

#ifdef __cplusplus
}
#endif
