/*
 * Plays the part of a fixed-function OpenGL context: it takes immediate-mode calls and state
 * changes and turns them into a frame's arrays of state records, runs, vertices and indices, which
 * submitFrame hands to the web renderer in one call. Setters write attributes_ or a matrix stack,
 * and a changed draw state is turned into a record only when something is next drawn, by
 * currentStateIndex. begin opens a primitive, vertex collects corners with the current colour and
 * normal, and end splits the primitive into pieces under the state in force at that moment. Clip
 * planes and line stipple are applied here on the CPU, so geometry may be cut before the renderer
 * gets it. Draws and clears go into one run list, which keeps them in call order.
 */
#include "web/gl/GlContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "web/gl/WebRenderer.h"

namespace {

// Null until makeGlContextCurrent is called. The pointer is only stored here, never deleted, so
// the context belongs to whoever made it.
GlContext* current = nullptr;

// The deepest stacks the context keeps; one more push is a stack overflow, as in OpenGL.
constexpr std::size_t maxModelviewDepth = 32;
// These limits count matrices, not pushes. A matrix stack starts with one entry, so with a limit
// of 32 the first 31 pushes succeed and the 32nd is refused.
constexpr std::size_t maxProjectionDepth = 32;
constexpr std::size_t maxTextureDepth = 10;
// Unlike the matrix stacks, the attribute stack starts empty, so a full 16 pushes fit.
constexpr std::size_t maxAttributeDepth = 16;
constexpr int clipPlaneCount = 6;

// --- Capabilities --------------------------------------------------------------------------
//
// Each capability is one bit of Attributes::enabled. It belongs to GL_ENABLE_BIT and to one
// more attribute group, and glPopAttrib gives it back when either group was saved.

struct Capability {
    // An entry's position in the table below is its bit number in Attributes::enabled; the name is
    // only used to find that position.
    GLenum name;
    GLbitfield group;
};

// These two are positions in the capabilities table, not GL names: clip plane i has bit 16 + i and
// light i has bit 22 + i. The planes and the lights must therefore stay contiguous and in order in
// the table.
constexpr int firstClipPlane = 16;
constexpr int firstLight = firstClipPlane + clipPlaneCount;

// The order is a contract with firstClipPlane, firstLight and CapabilityIndex, and nothing checks
// it at compile time. An entry inserted in the middle shifts the bits after it, so those constants
// must move with it; a new entry at the end disturbs nothing.
constexpr Capability capabilities[] = {
    {GL_DEPTH_TEST, GL_DEPTH_BUFFER_BIT},       // 0
    {GL_STENCIL_TEST, GL_STENCIL_BUFFER_BIT},   // 1
    {GL_BLEND, GL_COLOR_BUFFER_BIT},            // 2
    {GL_ALPHA_TEST, GL_COLOR_BUFFER_BIT},       // 3
    {GL_DITHER, GL_COLOR_BUFFER_BIT},           // 4
    {GL_LIGHTING, GL_LIGHTING_BIT},             // 5
    {GL_COLOR_MATERIAL, GL_LIGHTING_BIT},       // 6
    {GL_NORMALIZE, GL_TRANSFORM_BIT},           // 7
    {GL_LINE_STIPPLE, GL_LINE_BIT},             // 8
    {GL_LINE_SMOOTH, GL_LINE_BIT},              // 9
    {GL_CULL_FACE, GL_POLYGON_BIT},             // 10
    {GL_POLYGON_SMOOTH, GL_POLYGON_BIT},        // 11
    {GL_POLYGON_OFFSET_FILL, GL_POLYGON_BIT},   // 12
    {GL_SCISSOR_TEST, GL_SCISSOR_BIT},          // 13
    {GL_FOG, GL_FOG_BIT},                       // 14
    {GL_TEXTURE_2D, 0x00040000 /* texture */},  // 15
    {GL_CLIP_PLANE0, GL_TRANSFORM_BIT},         // 16..21
    {GL_CLIP_PLANE1, GL_TRANSFORM_BIT},
    {GL_CLIP_PLANE2, GL_TRANSFORM_BIT},
    {GL_CLIP_PLANE3, GL_TRANSFORM_BIT},
    {GL_CLIP_PLANE4, GL_TRANSFORM_BIT},
    {GL_CLIP_PLANE5, GL_TRANSFORM_BIT},
    {GL_LIGHT0, GL_LIGHTING_BIT},  // 22..29
    {GL_LIGHT1, GL_LIGHTING_BIT},
    {GL_LIGHT2, GL_LIGHTING_BIT},
    {GL_LIGHT3, GL_LIGHTING_BIT},
    {GL_LIGHT4, GL_LIGHTING_BIT},
    {GL_LIGHT5, GL_LIGHTING_BIT},
    {GL_LIGHT6, GL_LIGHTING_BIT},
    {GL_LIGHT7, GL_LIGHTING_BIT},
};
// The count must stay at 64 or below, because the enabled bits live in one 64-bit word.
constexpr int capabilityCount = sizeof(capabilities) / sizeof(capabilities[0]);

// Names for the table positions that the code tests directly. The values must match the numbers
// noted beside the table's entries.
enum CapabilityIndex {
    depthTestIndex = 0,
    stencilTestIndex = 1,
    blendIndex = 2,
    ditherIndex = 4,
    lightingIndex = 5,
    colorMaterialIndex = 6,
    normalizeIndex = 7,
    lineStippleIndex = 8,
    cullFaceIndex = 10,
};

// A linear search by GL name. The result is both the table position and the bit number, and -1
// means the name is not a capability this context knows, which setEnabled reports as an error and
// isEnabled answers with false.
int capabilityIndex(GLenum name) {
    for (int i = 0; i < capabilityCount; ++i)
        if (capabilities[i].name == name) return i;
    return -1;
}

// Features the context tracks but does not draw: said once on the console.
void warnOnce(bool& warned, const char* what) {
    // The flag belongs to the caller, one static per message, so a message appears once per
    // process and not once per context or per frame.
    if (warned) return;
    warned = true;
    std::fprintf(stderr, "liftmap web GL: %s is not supported and has no effect\n", what);
}

// Both pointers must have room for four floats, and they must not overlap.
void copy4(float* to, const float* from) { std::memcpy(to, from, 4 * sizeof(float)); }

void set4(float* to, float a, float b, float c, float d) {
    to[0] = a;
    to[1] = b;
    to[2] = c;
    to[3] = d;
}

// Matrices are kept in double precision for the CPU work and narrowed only here, on their way into
// a record. The element order is passed on unchanged.
void toFloats(const Matrix& matrix, float* out) {
    for (int i = 0; i < 16; ++i) out[i] = static_cast<float>(matrix.m[i]);
}

float clamp01(float value) { return std::min(1.0f, std::max(0.0f, value)); }

// The material components that a glMaterial or glColorMaterial name stands for, as
// ColorMaterialBit bits; none for any other name.
std::uint32_t materialComponents(GLenum name) {
    // The result 0 is also how material tells that a name is not a colour component and has to be
    // looked at further.
    switch (name) {
        case GL_AMBIENT:
            return followsAmbient;
        case GL_DIFFUSE:
            return followsDiffuse;
        case GL_AMBIENT_AND_DIFFUSE:
            return followsAmbient | followsDiffuse;
        case GL_SPECULAR:
            return followsSpecular;
        case GL_EMISSION:
            return followsEmission;
        default:
            return 0;
    }
}

// Linear interpolation of every attribute of two vertices: a + t (b - a).
RenderVertex lerp(const RenderVertex& a, const RenderVertex& b, double t) {
    RenderVertex result;
    // The parameter is computed in double and narrowed once, so position, normal and colour are
    // blended with exactly the same value. The normal is not brought back to unit length.
    const float ft = static_cast<float>(t);
    for (int i = 0; i < 3; ++i)
        result.position[i] = a.position[i] + ft * (b.position[i] - a.position[i]);
    for (int i = 0; i < 3; ++i) result.normal[i] = a.normal[i] + ft * (b.normal[i] - a.normal[i]);
    for (int i = 0; i < 4; ++i) result.color[i] = a.color[i] + ft * (b.color[i] - a.color[i]);
    return result;
}

// The plane's value at the vertex: positive on the kept side, zero on the plane. It is a true
// distance only for a plane with a unit normal, but callers use only its sign and the ratio of two
// values from one plane, which scaling does not change.
double planeDistance(const std::array<double, 4>& plane, const RenderVertex& vertex) {
    return plane[0] * vertex.position[0] + plane[1] * vertex.position[1] +
           plane[2] * vertex.position[2] + plane[3];
}

// The one decomposition of the filled primitives into triangles that keep the primitive's
// winding, as positions of their corners in the primitive: strips alternate, quads, fans and
// polygons are fans from their first corner, quad strip i is the two triangles (2i, 2i+1, 2i+2)
// and (2i+1, 2i+3, 2i+2). A trailing incomplete piece is dropped, as in OpenGL.
template <typename Triangle>
void forEachTriangle(GLenum mode, std::size_t n, Triangle&& triangle) {
    switch (mode) {
        case GL_TRIANGLES:
            // The bound is written i + 2 < n and not i < n - 2 because n is unsigned: with n = 1
            // the subtraction would wrap to a huge number. With 7 vertices, i takes 0 and 3 and
            // the seventh vertex is dropped.
            for (std::size_t i = 0; i + 2 < n; i += 3) triangle(i, i + 1, i + 2);
            break;
        case GL_TRIANGLE_STRIP:
            // Odd triangles swap their first two corners, or they would face the other way and be
            // culled wrongly. With 4 vertices the pieces are (0, 1, 2) and (2, 1, 3).
            for (std::size_t i = 0; i + 2 < n; ++i)
                i % 2 == 0 ? triangle(i, i + 1, i + 2) : triangle(i + 1, i, i + 2);
            break;
        case GL_TRIANGLE_FAN:
        case GL_POLYGON:
            // Five corners give (0, 1, 2), (0, 2, 3) and (0, 3, 4). For a polygon this covers the
            // right area only when it is convex.
            for (std::size_t i = 1; i + 1 < n; ++i) triangle(0, i, i + 1);
            break;
        case GL_QUADS:
            for (std::size_t i = 0; i + 3 < n; i += 4) {
                triangle(i, i + 1, i + 2);
                triangle(i, i + 2, i + 3);
            }
            break;
        case GL_QUAD_STRIP:
            // The step is 2 because neighbouring quads share an edge: 6 vertices give the quads
            // starting at 0 and 2, and an odd last vertex is dropped.
            for (std::size_t i = 0; i + 3 < n; i += 2) {
                triangle(i, i + 1, i + 2);
                triangle(i + 1, i + 3, i + 2);
            }
            break;
        default:
            break;
    }
}

// The same for the line primitives: independent pairs, or a strip that a loop closes.
template <typename Segment>
void forEachSegment(GLenum mode, std::size_t n, Segment&& segment) {
    if (mode == GL_LINES) {
        for (std::size_t i = 0; i + 1 < n; i += 2) segment(i, i + 1);
        return;
    }
    // Any mode other than GL_LINES is treated as a strip, so n vertices give n - 1 segments and 0
    // or 1 vertices give none.
    for (std::size_t i = 0; i + 1 < n; ++i) segment(i, i + 1);
    // The closing segment comes last and runs from the last vertex back to the first, so a stipple
    // pattern carries on into it. A loop of 2 vertices gives 0-1 and then 1-0.
    if (mode == GL_LINE_LOOP && n >= 2) segment(n - 1, 0);
}

}  // namespace

GlContext* currentGlContext() { return current; }
void makeGlContextCurrent(GlContext* context) { current = context; }

// --- State ---------------------------------------------------------------------------------

GlContext::Attributes GlContext::initialAttributes(int width, int height) {
    // Value initialisation zeroes the whole struct first, so whatever is not set below, such as
    // the clip planes and the two light model switches, starts as zero or false.
    Attributes a{};
    // Assigning the whole word leaves the other capabilities off, lighting and light 0 among them.
    a.enabled = std::uint64_t{1} << ditherIndex;  // the one capability on at start
    set4(a.color, 1, 1, 1, 1);
    a.normal[2] = 1.0f;
    set4(a.clearColor, 0, 0, 0, 0);
    a.blendSource = GL_ONE;
    a.blendDestination = GL_ZERO;
    for (bool& mask : a.colorMask) mask = true;
    a.depthFunc = GL_LESS;
    a.depthMask = true;
    a.clearDepth = 1.0;
    a.stencilFunc = GL_ALWAYS;
    a.stencilRef = 0;
    a.stencilValueMask = ~0u;
    a.stencilFail = a.stencilDepthFail = a.stencilPass = GL_KEEP;
    a.stencilWriteMask = ~0u;
    a.clearStencil = 0;
    a.shadeModel = GL_SMOOTH;
    a.colorMaterialFace = GL_FRONT_AND_BACK;
    a.colorMaterialMode = GL_AMBIENT_AND_DIFFUSE;
    set4(a.lightModelAmbient, 0.2f, 0.2f, 0.2f, 1.0f);
    for (int i = 0; i < maxLights; ++i) {
        Light& light = a.lights[i];
        set4(light.ambient, 0, 0, 0, 1);
        // Light 0 is white; the others are dark until given colours.
        const float own = i == 0 ? 1.0f : 0.0f;
        set4(light.diffuse, own, own, own, 1);
        set4(light.specular, own, own, own, 1);
        // With w = 0 this is a direction and not a place. It is already in eye coordinates, so it
        // is stored without passing through a matrix.
        set4(light.position, 0, 0, 1, 0);
        light.spotDirection[0] = 0;
        light.spotDirection[1] = 0;
        light.spotDirection[2] = -1;
        light.spotExponent = 0;
        light.spotCutoff = 180;
        light.attenuation[0] = 1;
        light.attenuation[1] = 0;
        light.attenuation[2] = 0;
    }
    set4(a.material.ambient, 0.2f, 0.2f, 0.2f, 1.0f);
    set4(a.material.diffuse, 0.8f, 0.8f, 0.8f, 1.0f);
    set4(a.material.specular, 0, 0, 0, 1);
    set4(a.material.emission, 0, 0, 0, 1);
    a.material.shininess = 0;
    a.lineWidth = 1.0f;
    a.stippleFactor = 1;
    // All 16 bits set means a solid line, which buildDrawState treats as no stipple at all.
    a.stipplePattern = 0xFFFF;
    a.polygonModes[0] = a.polygonModes[1] = GL_FILL;
    a.matrixMode = GL_MODELVIEW;
    // The initial viewport is the whole window.
    a.viewport[0] = 0;
    a.viewport[1] = 0;
    a.viewport[2] = width;
    a.viewport[3] = height;
    return a;
}

// Each matrix stack starts with one identity matrix. popMatrix refuses to remove the last entry,
// so back() on these stacks is valid at any time without a check for empty.
GlContext::GlContext(int width, int height)
    : attributes_(initialAttributes(width, height)),
      modelview_{Matrix::identity()},
      projection_{Matrix::identity()},
      texture_{Matrix::identity()} {}

void GlContext::recordError(GLenum error) {
    // The first error is kept and later ones are dropped until takeError is called, so a caller
    // learns what went wrong first.
    if (error_ == GL_NO_ERROR) error_ = error;
}

// Reading the error also resets it, which lets the next failure be recorded; a second call
// straight after returns GL_NO_ERROR.
GLenum GlContext::takeError() {
    const GLenum error = error_;
    error_ = GL_NO_ERROR;
    return error;
}

// --- Immediate mode ------------------------------------------------------------------------

void GlContext::begin(GLenum mode) {
    // The primitive modes are numbered from 0 to GL_POLYGON without gaps, so one comparison
    // rejects the rest. A begin inside an open primitive is reported as the wrong operation
    // whatever its mode, and the open primitive keeps its vertices.
    if (inBegin_ || mode > GL_POLYGON) {
        recordError(inBegin_ ? GL_INVALID_OPERATION : GL_INVALID_ENUM);
        return;
    }
    inBegin_ = true;
    mode_ = mode;
    primitive_.clear();
}

void GlContext::vertex(double x, double y, double z) {
    if (!inBegin_) return;  // OpenGL leaves a vertex outside begin and end undefined
    RenderVertex v;
    v.position[0] = static_cast<float>(x);
    v.position[1] = static_cast<float>(y);
    v.position[2] = static_cast<float>(z);
    // The normal and colour are copied as they are now, so a change between two vertices affects
    // only the later one. Positions stay in object coordinates, with the matrices travelling in
    // the state record.
    std::memcpy(v.normal, attributes_.normal, sizeof v.normal);
    std::memcpy(v.color, attributes_.color, sizeof v.color);
    primitive_.push_back(v);
}

// There is no stateChanged here: the normal travels in the vertices and is not part of a state
// record, so changing it does not split a run.
void GlContext::normal(double x, double y, double z) {
    attributes_.normal[0] = static_cast<float>(x);
    attributes_.normal[1] = static_cast<float>(y);
    attributes_.normal[2] = static_cast<float>(z);
}

void GlContext::color(float red, float green, float blue, float alpha) {
    set4(attributes_.color, clamp01(red), clamp01(green), clamp01(blue), clamp01(alpha));
    // The tracked material is updated without calling stateChanged, because buildDrawState zeroes
    // the components that follow the colour and the vertices carry the colour instead. This is
    // what lets primitives of different colours share one record and one run.
    if (enabledAt(colorMaterialIndex)) updateTrackedMaterial();
}

// glRect is a polygon with the corners (x1, y1), (x2, y1), (x2, y2), (x1, y2) at z = 0.
void GlContext::rect(double x1, double y1, double x2, double y2) {
    begin(GL_POLYGON);
    vertex(x1, y1, 0.0);
    vertex(x2, y1, 0.0);
    vertex(x2, y2, 0.0);
    vertex(x1, y2, 0.0);
    end();
}

void GlContext::end() {
    if (!inBegin_) {
        recordError(GL_INVALID_OPERATION);
        return;
    }
    // The vertices stay in primitive_ for the emit functions to read, and the next begin clears
    // them.
    inBegin_ = false;
    switch (mode_) {
        case GL_POINTS:
            emitPoints();
            break;
        case GL_LINES:
        case GL_LINE_STRIP:
        case GL_LINE_LOOP:
            emitLines();
            break;
        default:
            emitTriangles();
            break;
    }
}

// --- Matrices ------------------------------------------------------------------------------

std::vector<Matrix>& GlContext::currentStack() {
    // matrixMode lets only three modes through, so the default case is GL_MODELVIEW.
    switch (attributes_.matrixMode) {
        case GL_PROJECTION:
            return projection_;
        case GL_TEXTURE:
            return texture_;
        default:
            return modelview_;
    }
}

// No texture matrix goes into the state record, so changes to it need no new record.
void GlContext::matrixChanged() {
    if (attributes_.matrixMode != GL_TEXTURE) stateChanged();
}

void GlContext::matrixMode(GLenum mode) {
    if (mode != GL_MODELVIEW && mode != GL_PROJECTION && mode != GL_TEXTURE) {
        recordError(GL_INVALID_ENUM);
        return;
    }
    attributes_.matrixMode = mode;
}

void GlContext::loadIdentity() {
    currentMatrix() = Matrix::identity();
    matrixChanged();
}

void GlContext::loadMatrix(const Matrix& matrix) {
    currentMatrix() = matrix;
    matrixChanged();
}

void GlContext::multiplyMatrix(const Matrix& matrix) {
    // The new matrix goes on the right, so it acts on a vertex before what was there already.
    // After a translation and then a rotation, vertices are first rotated and then moved.
    currentMatrix() = currentMatrix() * matrix;
    matrixChanged();
}

void GlContext::pushMatrix() {
    std::vector<Matrix>& stack = currentStack();
    const std::size_t limit = attributes_.matrixMode == GL_PROJECTION ? maxProjectionDepth
                              : attributes_.matrixMode == GL_TEXTURE  ? maxTextureDepth
                                                                      : maxModelviewDepth;
    // The limit is tested before anything is pushed, so an overflow leaves the stack as it was.
    if (stack.size() >= limit) {
        recordError(GL_STACK_OVERFLOW);
        return;
    }
    // The argument refers to an element of the same vector, which push_back handles correctly even
    // when it has to reallocate.
    stack.push_back(stack.back());  // the top is unchanged: no new state
}

void GlContext::popMatrix() {
    std::vector<Matrix>& stack = currentStack();
    if (stack.size() <= 1) {
        recordError(GL_STACK_UNDERFLOW);
        return;
    }
    // The comparison has to come before the pop, while both matrices still exist. A push and pop
    // with no change between them then leaves the current record valid, and the draws around them
    // can stay in one run. Comparing bytes may call equal values different, as with 0.0 and -0.0,
    // which costs only a rebuild.
    const bool same = std::memcmp(stack.back().m, stack[stack.size() - 2].m, sizeof(Matrix)) == 0;
    stack.pop_back();
    if (!same) matrixChanged();
}

void GlContext::viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    // A zero size is accepted; only negative sizes are refused, and they leave the old viewport in
    // place.
    if (width < 0 || height < 0) {
        recordError(GL_INVALID_VALUE);
        return;
    }
    attributes_.viewport[0] = x;
    attributes_.viewport[1] = y;
    attributes_.viewport[2] = width;
    attributes_.viewport[3] = height;
    stateChanged();
}

// --- Capabilities and per-fragment state ---------------------------------------------------

void GlContext::setEnabled(GLenum capability, bool enabled) {
    const int index = capabilityIndex(capability);
    if (index < 0) {
        recordError(GL_INVALID_ENUM);
        return;
    }
    // Programs often enable what is already enabled. Returning early here spares a rebuild of the
    // record.
    if (enabledAt(index) == enabled) return;
    const std::uint64_t bit = std::uint64_t{1} << index;
    attributes_.enabled = enabled ? attributes_.enabled | bit : attributes_.enabled & ~bit;
    // Switching colour material on makes the material take the current colour at once, without
    // waiting for the next color call. Switching it off changes nothing in the material, which so
    // keeps the last colour.
    if (index == colorMaterialIndex && enabled) updateTrackedMaterial();
    stateChanged();
}

// An unknown name gives false and, unlike in setEnabled, records no error.
bool GlContext::isEnabled(GLenum capability) const {
    const int index = capabilityIndex(capability);
    return index >= 0 && enabledAt(index);
}

void GlContext::depthFunc(GLenum func) {
    attributes_.depthFunc = func;
    stateChanged();
}

void GlContext::depthMask(bool flag) {
    attributes_.depthMask = flag;
    stateChanged();
}

void GlContext::colorMask(bool red, bool green, bool blue, bool alpha) {
    attributes_.colorMask[0] = red;
    attributes_.colorMask[1] = green;
    attributes_.colorMask[2] = blue;
    attributes_.colorMask[3] = alpha;
    stateChanged();
}

void GlContext::stencilFunc(GLenum func, GLint ref, GLuint mask) {
    attributes_.stencilFunc = func;
    attributes_.stencilRef = ref;
    attributes_.stencilValueMask = mask;
    stateChanged();
}

void GlContext::stencilOp(GLenum stencilFail, GLenum depthFail, GLenum depthPass) {
    attributes_.stencilFail = stencilFail;
    attributes_.stencilDepthFail = depthFail;
    attributes_.stencilPass = depthPass;
    stateChanged();
}

void GlContext::stencilMask(GLuint mask) {
    attributes_.stencilWriteMask = mask;
    stateChanged();
}

void GlContext::blendFunc(GLenum source, GLenum destination) {
    attributes_.blendSource = source;
    attributes_.blendDestination = destination;
    stateChanged();
}

void GlContext::lineWidth(float width) {
    // Zero is refused along with negative widths, and the previous width stays in force.
    if (width <= 0.0f) {
        recordError(GL_INVALID_VALUE);
        return;
    }
    attributes_.lineWidth = width;
    stateChanged();
}

void GlContext::lineStipple(GLint factor, GLushort pattern) {
    // The factor is held between 1 and 256: 0 becomes 1 and 300 becomes 256. The lower bound
    // matters because emitStippledSegment divides by it.
    attributes_.stippleFactor = std::min(256, std::max(1, factor));
    attributes_.stipplePattern = pattern;
}

void GlContext::polygonMode(GLenum face, GLenum mode) {
    static bool warned = false;
    if (mode != GL_FILL) warnOnce(warned, "glPolygonMode other than GL_FILL");
    // Index 0 is the front face and 1 the back, and GL_FRONT_AND_BACK sets both. The modes are
    // kept for saving and restoring only and are not in the state record, so there is no
    // stateChanged.
    if (face == GL_FRONT || face == GL_FRONT_AND_BACK) attributes_.polygonModes[0] = mode;
    if (face == GL_BACK || face == GL_FRONT_AND_BACK) attributes_.polygonModes[1] = mode;
}

void GlContext::shadeModel(GLenum mode) {
    static bool warned = false;
    if (mode == GL_FLAT) warnOnce(warned, "flat shading");
    // The value is remembered for pushAttrib and popAttrib but reaches no record, so no new one is
    // needed.
    attributes_.shadeModel = mode;
}

// The plane is kept in eye coordinates: the given plane times the inverse of the model-view
// matrix at the time of the call.
void GlContext::clipPlane(GLenum plane, const double* equation) {
    // The conversion to int makes names below GL_CLIP_PLANE0 come out negative, so the range test
    // catches both ends.
    const int index = static_cast<int>(plane) - GL_CLIP_PLANE0;
    if (index < 0 || index >= clipPlaneCount) {
        recordError(GL_INVALID_ENUM);
        return;
    }
    // The model-view stack is used whatever the matrix mode is. With a model-view matrix that
    // moves by -5 in z, the plane (0, 0, 1, 0) is stored as (0, 0, 1, 5), and it stays there in
    // eye space however the matrix changes later.
    modelview_.back().inverse().transformPlane(equation, attributes_.clipPlanes[index]);
    stateChanged();
}

// --- Lighting ------------------------------------------------------------------------------

void GlContext::light(GLenum lightName, GLenum name, const float* params) {
    const int index = static_cast<int>(lightName) - GL_LIGHT0;
    if (index < 0 || index >= maxLights) {
        recordError(GL_INVALID_ENUM);
        return;
    }
    Light& light = attributes_.lights[index];
    const Matrix& modelview = modelview_.back();
    switch (name) {
        case GL_AMBIENT:
            copy4(light.ambient, params);
            break;
        case GL_DIFFUSE:
            copy4(light.diffuse, params);
            break;
        case GL_SPECULAR:
            copy4(light.specular, params);
            break;
        case GL_POSITION: {
            // Positions and directions are taken into eye coordinates when they are set.
            const double in[4] = {params[0], params[1], params[2], params[3]};
            double out[4];
            // The fourth value decides what the matrix does. With a move of -5 in z, the position
            // (0, 0, 1, 1) becomes (0, 0, -4, 1), while the directional (0, 0, 1, 0) stays as it
            // is because w = 0 cancels the move.
            modelview.transform(in, out);
            for (int i = 0; i < 4; ++i) light.position[i] = static_cast<float>(out[i]);
            break;
        }
        case GL_SPOT_DIRECTION: {
            // The added 0 keeps the matrix's translation out of the result, since a direction has
            // no place.
            const double in[4] = {params[0], params[1], params[2], 0.0};
            double out[4];
            modelview.transform(in, out);
            for (int i = 0; i < 3; ++i) light.spotDirection[i] = static_cast<float>(out[i]);
            break;
        }
        case GL_SPOT_EXPONENT:
            light.spotExponent = params[0];
            break;
        case GL_SPOT_CUTOFF:
            light.spotCutoff = params[0];
            break;
        case GL_CONSTANT_ATTENUATION:
            light.attenuation[0] = params[0];
            break;
        case GL_LINEAR_ATTENUATION:
            light.attenuation[1] = params[0];
            break;
        case GL_QUADRATIC_ATTENUATION:
            light.attenuation[2] = params[0];
            break;
        default:
            recordError(GL_INVALID_ENUM);
            // Returning here skips stateChanged, because nothing was altered.
            return;
    }
    stateChanged();
}

void GlContext::lightModel(GLenum name, const float* params) {
    static bool warnedTwoSide = false;
    static bool warnedLocalViewer = false;
    switch (name) {
        case GL_LIGHT_MODEL_AMBIENT:
            copy4(attributes_.lightModelAmbient, params);
            break;
        case GL_LIGHT_MODEL_TWO_SIDE:
            // The two switches below are stored even though they have no effect on drawing, so
            // that saving and restoring attributes keeps them.
            attributes_.lightModelTwoSide = params[0] != 0.0f;
            if (attributes_.lightModelTwoSide) warnOnce(warnedTwoSide, "two-sided lighting");
            break;
        case GL_LIGHT_MODEL_LOCAL_VIEWER:
            attributes_.lightModelLocalViewer = params[0] != 0.0f;
            if (attributes_.lightModelLocalViewer) warnOnce(warnedLocalViewer, "a local viewer");
            break;
        default:
            recordError(GL_INVALID_ENUM);
            return;
    }
    stateChanged();
}

void GlContext::colorMaterial(GLenum face, GLenum mode) {
    attributes_.colorMaterialFace = face;
    attributes_.colorMaterialMode = mode;
    // A change of mode while tracking is on gives the newly followed components the current colour
    // at once. Those no longer followed keep the last colour they took.
    if (enabledAt(colorMaterialIndex)) updateTrackedMaterial();
    stateChanged();
}

// Only the front material is kept: without two-sided lighting both sides are lit with it.
void GlContext::material(GLenum face, GLenum name, const float* params) {
    // Values for the back face are ignored without an error. GL_FRONT and GL_FRONT_AND_BACK both
    // set the one material.
    if (face == GL_BACK) return;
    const std::uint32_t components = materialComponents(name);
    if (components != 0) {
        setMaterialComponents(components, params);
    } else if (name == GL_SHININESS) {
        attributes_.material.shininess = params[0];
    } else {
        recordError(GL_INVALID_ENUM);
        return;
    }
    stateChanged();
}

void GlContext::setMaterialComponents(std::uint32_t components, const float* values) {
    Material& material = attributes_.material;
    // More than one bit may be set, so these are separate tests: GL_AMBIENT_AND_DIFFUSE copies the
    // same four values into two components.
    if (components & followsAmbient) copy4(material.ambient, values);
    if (components & followsDiffuse) copy4(material.diffuse, values);
    if (components & followsSpecular) copy4(material.specular, values);
    if (components & followsEmission) copy4(material.emission, values);
}

// While colour material is on, the tracked components of the material are the current colour,
// and they keep the last colour when it is switched off.
void GlContext::updateTrackedMaterial() {
    // Tracking set for the back face alone touches nothing here, in step with material and with
    // the same test in buildDrawState.
    if (attributes_.colorMaterialFace == GL_BACK) return;
    setMaterialComponents(materialComponents(attributes_.colorMaterialMode), attributes_.color);
}

// --- Clearing ------------------------------------------------------------------------------

void GlContext::clearColor(float red, float green, float blue, float alpha) {
    // There is no stateChanged for the three clear values: draw records leave them zero, and clear
    // reads them straight from attributes_.
    set4(attributes_.clearColor, clamp01(red), clamp01(green), clamp01(blue), clamp01(alpha));
}

void GlContext::clearDepth(double depth) {
    attributes_.clearDepth = std::min(1.0, std::max(0.0, depth));
}

void GlContext::clearStencil(GLint value) { attributes_.clearStencil = value; }

// A clear is a run of its own with a record that holds only what a clear obeys: the clear
// values and the colour, depth and stencil write masks.
void GlContext::clear(GLbitfield mask) {
    // The record starts as all zeros, and the fields that a clear does not use stay so.
    DrawState state{};
    const bool* colorMask = attributes_.colorMask;
    if (colorMask[0]) state.flags |= drawColorMaskRed;
    if (colorMask[1]) state.flags |= drawColorMaskGreen;
    if (colorMask[2]) state.flags |= drawColorMaskBlue;
    if (colorMask[3]) state.flags |= drawColorMaskAlpha;
    if (attributes_.depthMask) state.flags |= drawDepthMask;
    state.stencilWriteMask = attributes_.stencilWriteMask;
    copy4(state.clearColor, attributes_.clearColor);
    state.clearDepth = static_cast<float>(attributes_.clearDepth);
    state.clearStencil = attributes_.clearStencil;
    states_.push_back(state);
    // The cached state index is dropped, so the next draw looks its record up again after the one
    // just added for the clear.
    stateChanged();
    // The record just pushed is the last one, hence size - 1. A clear uses no indices, so first
    // and count are 0, and bits of the mask other than the three buffers are removed.
    appendRun(RunKind::clear, static_cast<std::uint32_t>(states_.size() - 1), 0, 0,
              mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
}

// --- Saved state and queries ---------------------------------------------------------------

void GlContext::pushAttrib(GLbitfield mask) {
    if (attributeStack_.size() >= maxAttributeDepth) {
        recordError(GL_STACK_OVERFLOW);
        return;
    }
    // The whole attribute block is saved whatever the mask says. The mask is stored beside it and
    // decides only at popAttrib which groups are taken back.
    attributeStack_.push_back(SavedAttributes{mask, attributes_});
}

void GlContext::popAttrib() {
    if (attributeStack_.empty()) {
        recordError(GL_STACK_UNDERFLOW);
        return;
    }
    // This has to be a copy: a reference to the top entry would dangle after pop_back.
    const SavedAttributes saved = attributeStack_.back();
    attributeStack_.pop_back();
    restoreAttributes(saved.mask, saved.attributes);
    stateChanged();
}

// Copies back only the groups named in the mask; the rest keep their present values. A field added
// to Attributes must also be added to its group here, or popAttrib will not bring it back.
void GlContext::restoreAttributes(GLbitfield mask, const Attributes& saved) {
    Attributes& a = attributes_;
    // Capabilities: every one with GL_ENABLE_BIT, otherwise those of the saved groups.
    for (int i = 0; i < capabilityCount; ++i) {
        if ((mask & GL_ENABLE_BIT) || (mask & capabilities[i].group)) {
            const std::uint64_t bit = std::uint64_t{1} << i;
            // Replaces just one bit and leaves its neighbours. With depth test, blend and dither
            // on (0x15), only dither on in the saved word (0x10) and the mask GL_DEPTH_BUFFER_BIT,
            // bit 0 is cleared and the result is 0x14: blend stays on.
            a.enabled = (a.enabled & ~bit) | (saved.enabled & bit);
        }
    }
    if (mask & GL_CURRENT_BIT) {
        std::memcpy(a.color, saved.color, sizeof a.color);
        std::memcpy(a.normal, saved.normal, sizeof a.normal);
    }
    if (mask & GL_COLOR_BUFFER_BIT) {
        std::memcpy(a.clearColor, saved.clearColor, sizeof a.clearColor);
        a.blendSource = saved.blendSource;
        a.blendDestination = saved.blendDestination;
        std::memcpy(a.colorMask, saved.colorMask, sizeof a.colorMask);
    }
    if (mask & GL_DEPTH_BUFFER_BIT) {
        a.depthFunc = saved.depthFunc;
        a.depthMask = saved.depthMask;
        a.clearDepth = saved.clearDepth;
    }
    if (mask & GL_STENCIL_BUFFER_BIT) {
        a.stencilFunc = saved.stencilFunc;
        a.stencilRef = saved.stencilRef;
        a.stencilValueMask = saved.stencilValueMask;
        a.stencilFail = saved.stencilFail;
        a.stencilDepthFail = saved.stencilDepthFail;
        a.stencilPass = saved.stencilPass;
        a.stencilWriteMask = saved.stencilWriteMask;
        a.clearStencil = saved.clearStencil;
    }
    if (mask & GL_LIGHTING_BIT) {
        a.shadeModel = saved.shadeModel;
        a.colorMaterialFace = saved.colorMaterialFace;
        a.colorMaterialMode = saved.colorMaterialMode;
        std::memcpy(a.lightModelAmbient, saved.lightModelAmbient, sizeof a.lightModelAmbient);
        a.lightModelTwoSide = saved.lightModelTwoSide;
        a.lightModelLocalViewer = saved.lightModelLocalViewer;
        // The lights are stored in eye coordinates, so they are copied back as they are, and the
        // model-view matrix of the moment plays no part.
        std::memcpy(a.lights, saved.lights, sizeof a.lights);
        a.material = saved.material;
    }
    if (mask & GL_LINE_BIT) {
        a.lineWidth = saved.lineWidth;
        a.stippleFactor = saved.stippleFactor;
        a.stipplePattern = saved.stipplePattern;
    }
    if (mask & GL_POLYGON_BIT) {
        a.polygonModes[0] = saved.polygonModes[0];
        a.polygonModes[1] = saved.polygonModes[1];
    }
    if (mask & GL_TRANSFORM_BIT) {
        // Only the mode comes back, which selects the stack that later matrix calls act on. The
        // matrices themselves are not attributes and are not touched by popAttrib.
        a.matrixMode = saved.matrixMode;
        std::memcpy(a.clipPlanes, saved.clipPlanes, sizeof a.clipPlanes);
    }
    if (mask & GL_VIEWPORT_BIT) std::memcpy(a.viewport, saved.viewport, sizeof a.viewport);
}

// The caller must provide room for 16 doubles for a matrix, 4 for the viewport and 1 otherwise. On
// an unknown name the result is false, params is left untouched and no error is recorded here.
bool GlContext::getDoubles(GLenum name, double* params) const {
    switch (name) {
        case GL_MODELVIEW_MATRIX:
            std::memcpy(params, modelview_.back().m, sizeof(Matrix));
            return true;
        case GL_PROJECTION_MATRIX:
            std::memcpy(params, projection_.back().m, sizeof(Matrix));
            return true;
        default: {
            GLint integers[4];
            if (!getIntegers(name, integers)) return false;
            // A new query in getIntegers that returns more than one value also needs its count
            // here, and must fit the four-element buffer above.
            const int count = name == GL_VIEWPORT ? 4 : 1;
            for (int i = 0; i < count; ++i) params[i] = integers[i];
            return true;
        }
    }
}

bool GlContext::getIntegers(GLenum name, GLint* params) const {
    switch (name) {
        case GL_VIEWPORT:
            std::memcpy(params, attributes_.viewport, sizeof attributes_.viewport);
            return true;
        case GL_MATRIX_MODE:
            params[0] = static_cast<GLint>(attributes_.matrixMode);
            return true;
        default:
            return false;
    }
}

// --- The frame -----------------------------------------------------------------------------

// The record of the current state, and what the CPU side derives with it: the composite matrix
// for stippling and the enabled clip planes in object coordinates.
void GlContext::buildDrawState() {
    const Attributes& a = attributes_;
    DrawState& s = drawState_;
    // drawState_ is reused from one build to the next, so values from the last one, such as its
    // lights, have to go first. The zeros also matter to currentStateIndex, which compares whole
    // records byte by byte.
    std::memset(&s, 0, sizeof s);
    if (enabledAt(depthTestIndex)) s.flags |= drawDepthTest;
    if (enabledAt(stencilTestIndex)) s.flags |= drawStencilTest;
    if (enabledAt(blendIndex)) s.flags |= drawBlend;
    if (enabledAt(cullFaceIndex)) s.flags |= drawCullFace;
    if (a.depthMask) s.flags |= drawDepthMask;
    if (a.colorMask[0]) s.flags |= drawColorMaskRed;
    if (a.colorMask[1]) s.flags |= drawColorMaskGreen;
    if (a.colorMask[2]) s.flags |= drawColorMaskBlue;
    if (a.colorMask[3]) s.flags |= drawColorMaskAlpha;
    s.depthFunc = a.depthFunc;
    s.stencilFunc = a.stencilFunc;
    s.stencilRef = a.stencilRef;
    s.stencilValueMask = a.stencilValueMask;
    s.stencilFail = a.stencilFail;
    s.stencilDepthFail = a.stencilDepthFail;
    s.stencilPass = a.stencilPass;
    s.stencilWriteMask = a.stencilWriteMask;
    s.blendSource = a.blendSource;
    s.blendDestination = a.blendDestination;
    std::memcpy(s.viewport, a.viewport, sizeof s.viewport);
    s.lineWidth = a.lineWidth;

    const Matrix& modelview = modelview_.back();
    // The double precision product is kept in mvp_ because emitStippledSegment needs it to find
    // window positions; the record gets a float copy.
    mvp_ = projection_.back() * modelview;
    toFloats(mvp_, s.mvp);

    // With lighting off this whole block stays zero, so changes of lights or materials meanwhile
    // still produce equal records.
    if (enabledAt(lightingIndex)) {
        s.flags |= drawLighting;
        if (enabledAt(normalizeIndex)) s.flags |= drawNormalize;
        toFloats(modelview, s.modelview);
        double normalMatrix[9];
        // Normals need a matrix of their own, since the model-view matrix would tilt them off the
        // surface when it scales unevenly.
        modelview.normalMatrix(normalMatrix);
        for (int i = 0; i < 9; ++i) s.normalMatrix[i] = static_cast<float>(normalMatrix[i]);
        copy4(s.sceneAmbient, a.lightModelAmbient);
        const Material& m = a.material;
        copy4(s.materialAmbient, m.ambient);
        copy4(s.materialDiffuse, m.diffuse);
        copy4(s.materialSpecular, m.specular);
        copy4(s.materialEmission, m.emission);
        s.shininess = m.shininess;
        if (enabledAt(colorMaterialIndex) && a.colorMaterialFace != GL_BACK) {
            s.colorMaterialMask = materialComponents(a.colorMaterialMode);
            // The followed components come from the vertices; zero keeps equal records equal.
            if (s.colorMaterialMask & followsAmbient) std::memset(s.materialAmbient, 0, 16);
            if (s.colorMaterialMask & followsDiffuse) std::memset(s.materialDiffuse, 0, 16);
            if (s.colorMaterialMask & followsSpecular) std::memset(s.materialSpecular, 0, 16);
            if (s.colorMaterialMask & followsEmission) std::memset(s.materialEmission, 0, 16);
        }
        constexpr double radiansPerDegree = 3.14159265358979323846 / 180.0;
        for (int i = 0; i < maxLights; ++i) {
            if (!enabledAt(firstLight + i)) continue;
            const Light& from = a.lights[i];
            // Enabled lights are packed together at the front. With lights 0 and 3 on, they land
            // in lights[0] and lights[1] and lightCount ends at 2, so an index in the record is
            // not the GL light number.
            ShaderLight& to = s.lights[s.lightCount++];
            copy4(to.ambient, from.ambient);
            copy4(to.diffuse, from.diffuse);
            copy4(to.specular, from.specular);
            copy4(to.position, from.position);
            std::memcpy(to.spotDirection, from.spotDirection, sizeof to.spotDirection);
            to.spotExponent = from.spotExponent;
            // The cutoff is an angle in degrees and the record holds its cosine, so 60 becomes
            // 0.5.
            to.spotCosCutoff =
                from.spotCutoff >= 180.0f
                    ? -1.0f
                    : static_cast<float>(std::cos(from.spotCutoff * radiansPerDegree));
            std::memcpy(to.attenuation, from.attenuation, sizeof to.attenuation);
        }
    }

    objectClipPlanes_.clear();
    for (int i = 0; i < clipPlaneCount; ++i) {
        if (!enabledAt(firstClipPlane + i)) continue;
        std::array<double, 4> plane;
        // This is the reverse of the step in clipPlane: the eye-space plane times the model-view
        // matrix gives a plane that can be tested directly against untransformed vertex positions.
        // The result holds only for this model-view matrix, so it is worked out again with each
        // build.
        modelview.transformPlane(a.clipPlanes[i], plane.data());
        objectClipPlanes_.push_back(plane);
    }
    stippling_ = enabledAt(lineStippleIndex) && a.stipplePattern != 0xFFFF;
}

std::uint32_t GlContext::currentStateIndex() {
    // A negative index means the state may have changed since the last record. Besides the record,
    // the build refreshes mvp_, the object-space clip planes and stippling_, so the emit functions
    // call this before they read those.
    if (stateIndex_ < 0) {
        buildDrawState();
        // Only the newest record is compared. A state changed and put back before anything is
        // drawn reuses its record, but going from A to B to A with draws between them stores
        // three. A byte comparison is sound because the struct consists of 32-bit words without
        // padding.
        if (states_.empty() || std::memcmp(&states_.back(), &drawState_, sizeof drawState_) != 0)
            states_.push_back(drawState_);
        stateIndex_ = static_cast<int>(states_.size() - 1);
    }
    return static_cast<std::uint32_t>(stateIndex_);
}

void GlContext::appendRun(RunKind kind, std::uint32_t stateIndex, std::uint32_t firstIndex,
                          std::uint32_t count, std::uint32_t clearMask) {
    if (kind != RunKind::clear && !runs_.empty()) {
        Run& last = runs_.back();
        // A draw joins the last run only if it has the same kind and state and its indices follow
        // on directly. A run of first 12 and count 6 takes in a draw that starts at 18. Since a
        // clear has a different kind, draws on either side of one are never joined across it.
        if (last.kind == kind && last.state == stateIndex &&
            last.first + last.count == firstIndex) {
            last.count += count;
            return;
        }
    }
    runs_.push_back(Run{kind, stateIndex, firstIndex, count, clearMask});
}

std::uint32_t GlContext::pushVertex(const RenderVertex& vertex) {
    vertices_.push_back(vertex);
    // Indices count from the start of the frame's vertex array and not from the start of a run,
    // which is why runs can be merged without renumbering.
    return static_cast<std::uint32_t>(vertices_.size() - 1);
}

void GlContext::addIndices(RunKind kind, std::initializer_list<std::uint32_t> indices) {
    const std::uint32_t state = currentStateIndex();
    // The start has to be read before the insertion, as it is the position that the first new
    // index will get.
    const auto first = static_cast<std::uint32_t>(indices_.size());
    indices_.insert(indices_.end(), indices);
    appendRun(kind, state, first, static_cast<std::uint32_t>(indices.size()), 0);
}

// Both ends get vertices of their own, even where segments meet, because clipping and stippling
// may have moved them.
void GlContext::addSegment(const RenderVertex& a, const RenderVertex& b) {
    const std::uint32_t i = pushVertex(a);
    const std::uint32_t j = pushVertex(b);
    addIndices(RunKind::lines, {i, j});
}

// The primitive's vertices as they are, indexed by its pieces: one run of `kind`, or nothing
// when the primitive has no whole piece.
void GlContext::emitIndexed(RunKind kind, GLenum mode, const std::vector<RenderVertex>& corners) {
    // Taken before the corners are appended: corner c will land at base + c. The indices are
    // written first and refer to vertices that are added further down, so nothing may add vertices
    // in between.
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    const auto first = static_cast<std::uint32_t>(indices_.size());
    auto index = [&](std::size_t corner) {
        indices_.push_back(base + static_cast<std::uint32_t>(corner));
    };
    if (kind == RunKind::lines) {
        forEachSegment(mode, corners.size(), [&](std::size_t i, std::size_t j) {
            index(i);
            index(j);
        });
    } else {
        forEachTriangle(mode, corners.size(), [&](std::size_t i, std::size_t j, std::size_t k) {
            index(i);
            index(j);
            index(k);
        });
    }
    const auto count = static_cast<std::uint32_t>(indices_.size()) - first;
    // Leaving before the vertices are appended means a primitive with no whole piece, such as a
    // triangle strip of 2 vertices, puts nothing in the frame's vertex array.
    if (count == 0) return;
    vertices_.insert(vertices_.end(), corners.begin(), corners.end());
    appendRun(kind, currentStateIndex(), first, count, 0);
}

// Without clip planes the primitive is indexed as it is. With them a polygon, being convex, is
// clipped whole, and the other modes triangle by triangle.
void GlContext::emitTriangles() {
    currentStateIndex();  // brings the object-space clip planes up to date
    if (objectClipPlanes_.empty()) {
        emitIndexed(RunKind::triangles, mode_, primitive_);
        return;
    }
    // A working copy, since clipping overwrites its input and primitive_ must stay whole for the
    // triangles still to come.
    std::vector<RenderVertex> polygon;
    if (mode_ == GL_POLYGON) {
        if (primitive_.size() >= 3) {
            polygon = primitive_;
            emitClippedPolygon(polygon);
        }
        return;
    }
    forEachTriangle(mode_, primitive_.size(), [&](std::size_t i, std::size_t j, std::size_t k) {
        // Refills the same vector for each triangle, which lets it reuse its storage. The cut
        // pieces carry the same state and adjacent indices, so appendRun joins them into one run.
        polygon.assign({primitive_[i], primitive_[j], primitive_[k]});
        emitClippedPolygon(polygon);
    });
}

// Sutherland-Hodgman against each enabled plane in turn (a vertex is kept where the plane's
// value is at least 0), then a fan of what is left.
void GlContext::emitClippedPolygon(std::vector<RenderVertex>& polygon) {
    // Holds the output of one plane and is then swapped with the input, so the next plane works on
    // what the last one left. The caller's polygon is overwritten on the way.
    std::vector<RenderVertex> clipped;
    for (const std::array<double, 4>& plane : objectClipPlanes_) {
        clipped.clear();
        const std::size_t n = polygon.size();
        for (std::size_t i = 0; i < n; ++i) {
            const RenderVertex& from = polygon[i];
            // The remainder makes the last corner pair with the first, which closes the outline.
            const RenderVertex& to = polygon[(i + 1) % n];
            const double dFrom = planeDistance(plane, from);
            const double dTo = planeDistance(plane, to);
            if (dFrom >= 0.0) clipped.push_back(from);
            // The edge crosses the plane when exactly one end is on the kept side, so the two
            // values differ and the division below cannot be by zero. Values of 3 and -1 give t =
            // 3 / 4, and -1 and 3 give 1 / 4.
            if ((dFrom >= 0.0) != (dTo >= 0.0))
                clipped.push_back(lerp(from, to, dFrom / (dFrom - dTo)));
        }
        polygon.swap(clipped);
        // Fewer than three corners cover no area, so the remaining planes need not be tried.
        if (polygon.size() < 3) return;
    }
    emitIndexed(RunKind::triangles, GL_POLYGON, polygon);
}

// Without clip planes or stipple the primitive is indexed as it is; otherwise each segment is
// clipped and stippled on its own.
void GlContext::emitLines() {
    currentStateIndex();  // brings the clip planes and the stipple up to date
    // The pattern starts over with each primitive, and within a strip or loop it runs on from
    // segment to segment.
    stippleCounter_ = 0.0;
    if (objectClipPlanes_.empty() && !stippling_) {
        emitIndexed(RunKind::lines, mode_, primitive_);
        return;
    }
    forEachSegment(mode_, primitive_.size(), [&](std::size_t i, std::size_t j) {
        // Each independent segment starts the pattern afresh; a strip's continues.
        if (mode_ == GL_LINES) stippleCounter_ = 0.0;
        emitSegment(primitive_[i], primitive_[j]);
    });
}

// One segment: clipped by the planes, then stippled or drawn whole.
void GlContext::emitSegment(const RenderVertex& a, const RenderVertex& b) {
    RenderVertex from = a;
    RenderVertex to = b;
    for (const std::array<double, 4>& plane : objectClipPlanes_) {
        const double dFrom = planeDistance(plane, from);
        const double dTo = planeDistance(plane, to);
        // With both ends on the cut side nothing is left to draw, and the stipple counter does not
        // move.
        if (dFrom < 0.0 && dTo < 0.0) return;
        // At most one end is outside at this point, so at most one is moved. Later planes measure
        // the shortened segment, because from and to are changed in place.
        if (dFrom < 0.0)
            from = lerp(from, to, dFrom / (dFrom - dTo));
        else if (dTo < 0.0)
            to = lerp(from, to, dFrom / (dFrom - dTo));
    }
    if (stippling_) {
        emitStippledSegment(from, to);
        return;
    }
    addSegment(from, to);
}

// The stipple on the CPU: the segment is measured in window pixels along its major axis, which
// is how many fragments it has, and only the stretches whose fragments have their pattern bit
// set are drawn. Fragment k of the line (counting on from the counter) has the bit
// (counter + k) / factor mod 16. The window-space fraction t of a dash end is taken back to
// the segment's own parameter through the clip coordinates' w, so that dashes stay in place
// under a perspective projection too.
void GlContext::emitStippledSegment(const RenderVertex& a, const RenderVertex& b) {
    const GLint* vp = attributes_.viewport;
    double clipA[4], clipB[4];
    const double inA[4] = {a.position[0], a.position[1], a.position[2], 1.0};
    const double inB[4] = {b.position[0], b.position[1], b.position[2], 1.0};
    mvp_.transform(inA, clipA);
    mvp_.transform(inB, clipB);
    // An end with w at or below zero has no usable window position to divide out, so the segment
    // is drawn whole and the stipple counter stays where it was.
    if (clipA[3] <= 0.0 || clipB[3] <= 0.0) {
        addSegment(a, b);
        return;
    }
    // From clip coordinates to pixels by way of the range -1 to 1. The viewport's x and y offsets
    // are left out because only differences between the two ends are used.
    const double ax = (clipA[0] / clipA[3] + 1.0) * 0.5 * vp[2];
    const double ay = (clipA[1] / clipA[3] + 1.0) * 0.5 * vp[3];
    const double bx = (clipB[0] / clipB[3] + 1.0) * 0.5 * vp[2];
    const double by = (clipB[1] / clipB[3] + 1.0) * 0.5 * vp[3];
    const double length = std::max(std::fabs(bx - ax), std::fabs(by - ay));
    // A partly covered last pixel counts as a fragment: a length of 7.5 gives 8. The minimum of 1
    // gives a segment seen end-on, with length 0, one fragment to test.
    const int fragments = std::max(1, static_cast<int>(std::ceil(length)));
    const int factor = attributes_.stippleFactor;
    const unsigned pattern = attributes_.stipplePattern;
    // Only the whole part is used to pick bits, while the fraction stays in stippleCounter_. After
    // two segments of length 7.5 the third starts at 15, and not at 14 as it would if each were
    // cut down first.
    const long counter = static_cast<long>(stippleCounter_);
    // Bits are used from the lowest up, each for factor fragments. With counter 0, factor 2 and
    // pattern 0x5555, fragments 0 and 1 are on, 2 and 3 off, 4 and 5 on.
    auto bitOn = [&](int k) { return (pattern >> (((counter + k) / factor) % 16)) & 1u; };
    auto segmentPoint = [&](double t) {
        // Equal steps on the screen are not equal steps along the segment when w differs. With w
        // of 1 at a and 3 at b, the screen midpoint t = 0.5 gives u = 0.5 / 2 = 0.25. With equal
        // w, u is simply t, and the ends 0 and 1 map to themselves. Both w are positive here, so
        // the divisor is too.
        const double u = t * clipA[3] / ((1.0 - t) * clipB[3] + t * clipA[3]);
        return lerp(a, b, u);
    };
    int k = 0;
    while (k < fragments) {
        if (!bitOn(k)) {
            ++k;
            continue;
        }
        // Neighbouring lit fragments are gathered into one dash, so a segment costs one line per
        // dash and not one per fragment.
        const int dashStart = k;
        while (k < fragments && bitOn(k)) ++k;
        const double t0 = length > 0.0 ? dashStart / length : 0.0;
        // The count was rounded up, so k can pass the length: 8 / 7.5 is held to 1 to keep the
        // dash from running past b. For a length of 0 the fractions 0 and 1 draw the segment whole
        // and avoid dividing by zero.
        const double t1 = length > 0.0 ? std::min(1.0, k / length) : 1.0;
        addSegment(segmentPoint(t0), segmentPoint(t1));
    }
    stippleCounter_ += length;
}

void GlContext::emitPoints() {
    for (const RenderVertex& point : primitive_) {
        bool inside = true;
        for (const std::array<double, 4>& plane : objectClipPlanes_)
            inside = inside && planeDistance(plane, point) >= 0.0;
        if (!inside) continue;
        const std::uint32_t i = pushVertex(point);
        // A point takes one vertex and one index. Successive points sit next to each other in the
        // index array, so appendRun gathers them into one run.
        addIndices(RunKind::points, {i});
    }
}

void GlContext::submitFrame(int windowId) {
    // A frame without draws or clears does not reach the renderer at all. The arrays are passed as
    // bare pointers and lengths and are emptied right afterwards, so the renderer must have
    // finished with them, or copied them, by the time it returns.
    if (!runs_.empty()) {
        webRendererDrawFrame(windowId, states_.data(), states_.size(), runs_.data(), runs_.size(),
                             vertices_.data(), vertices_.size(), indices_.data(), indices_.size());
    }
    states_.clear();
    runs_.clear();
    vertices_.clear();
    indices_.clear();
    // The cached index refers to a record that has just been removed, so it must be dropped before
    // the next frame draws. Attributes and matrices are not reset and carry over from frame to
    // frame.
    stateChanged();
}
