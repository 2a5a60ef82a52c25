#pragma once

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "web/gl/DrawState.h"
#include "web/gl/Matrix.h"

// One OpenGL 1.x context of the web platform: the whole state that liftmap's calls set, kept
// here and never read back from WebGL, and the frame being recorded.
//
// Immediate mode gathers a primitive's vertices between begin and end; end turns them into
// triangles, lines or points in the frame's vertex and index arrays, clipped on the CPU by the
// enabled user clip planes and cut into dashes by the line stipple. Each primitive joins the
// last run of the frame when its kind and its DrawState are the same, so that one draw call
// covers every run of equal state. submitFrame hands the frame to the WebGL renderer, which
// draws it in order.
//
// Supported: matrix stacks, per-vertex lighting with colour material and normal
// normalisation, user clip planes, line stipple, depth, stencil, blending, colour mask, face
// culling, attribute push and pop. Tracked but without effect on the picture: flat shading,
// polygon modes other than fill, alpha, scissor and fog tests, texturing, smoothing, polygon
// offset, line widths other than WebGL's.
class GlContext {
  public:
    GlContext(int width, int height);

    // Immediate mode.
    void begin(GLenum mode);
    void end();
    void vertex(double x, double y, double z);
    void normal(double x, double y, double z);
    void color(float red, float green, float blue, float alpha);
    void rect(double x1, double y1, double x2, double y2);

    // Matrices.
    void matrixMode(GLenum mode);
    void loadIdentity();
    void loadMatrix(const Matrix& matrix);
    void multiplyMatrix(const Matrix& matrix);
    void pushMatrix();
    void popMatrix();
    void viewport(GLint x, GLint y, GLsizei width, GLsizei height);

    // Capabilities and per-fragment state.
    void setEnabled(GLenum capability, bool enabled);
    bool isEnabled(GLenum capability) const;
    void depthFunc(GLenum func);
    void depthMask(bool flag);
    void colorMask(bool red, bool green, bool blue, bool alpha);
    void stencilFunc(GLenum func, GLint ref, GLuint mask);
    void stencilOp(GLenum stencilFail, GLenum depthFail, GLenum depthPass);
    void stencilMask(GLuint mask);
    void blendFunc(GLenum source, GLenum destination);
    void lineWidth(float width);
    void lineStipple(GLint factor, GLushort pattern);
    void polygonMode(GLenum face, GLenum mode);
    void shadeModel(GLenum mode);
    void clipPlane(GLenum plane, const double* equation);

    // Lighting.
    void light(GLenum light, GLenum name, const float* params);
    void lightModel(GLenum name, const float* params);
    void colorMaterial(GLenum face, GLenum mode);
    void material(GLenum face, GLenum name, const float* params);

    // Clearing.
    void clearColor(float red, float green, float blue, float alpha);
    void clearDepth(double depth);
    void clearStencil(GLint value);
    void clear(GLbitfield mask);

    // Saved state and queries.
    void pushAttrib(GLbitfield mask);
    void popAttrib();
    bool getDoubles(GLenum name, double* params) const;
    bool getIntegers(GLenum name, GLint* params) const;
    GLenum takeError();

    // Hands the recorded frame to the renderer of window `windowId` and starts a new one.
    void submitFrame(int windowId);

    // For the tests of this platform: the frame recorded so far.
    const std::vector<DrawState>& frameStates() const { return states_; }
    const std::vector<Run>& frameRuns() const { return runs_; }
    const std::vector<RenderVertex>& frameVertices() const { return vertices_; }
    const std::vector<std::uint32_t>& frameIndices() const { return indices_; }

  private:
    struct Light {
        float ambient[4];
        float diffuse[4];
        float specular[4];
        float position[4];       // eye coordinates, as set
        float spotDirection[3];  // eye coordinates
        float spotExponent;
        float spotCutoff;
        float attenuation[3];
    };
    struct Material {
        float ambient[4];
        float diffuse[4];
        float specular[4];
        float emission[4];
        float shininess;
    };
    // The state that glPushAttrib saves, grouped as its attribute bits group it. Capabilities
    // are bits of `enabled`, indexed by capabilityIndex.
    struct Attributes {
        std::uint64_t enabled;
        // GL_CURRENT_BIT
        float color[4];
        float normal[3];
        // GL_COLOR_BUFFER_BIT
        float clearColor[4];
        GLenum blendSource;
        GLenum blendDestination;
        bool colorMask[4];
        // GL_DEPTH_BUFFER_BIT
        GLenum depthFunc;
        bool depthMask;
        double clearDepth;
        // GL_STENCIL_BUFFER_BIT
        GLenum stencilFunc;
        GLint stencilRef;
        GLuint stencilValueMask;
        GLenum stencilFail;
        GLenum stencilDepthFail;
        GLenum stencilPass;
        GLuint stencilWriteMask;
        GLint clearStencil;
        // GL_LIGHTING_BIT
        GLenum shadeModel;
        GLenum colorMaterialFace;
        GLenum colorMaterialMode;
        float lightModelAmbient[4];
        bool lightModelTwoSide;
        bool lightModelLocalViewer;
        Light lights[maxLights];
        Material material;
        // GL_LINE_BIT
        float lineWidth;
        GLint stippleFactor;
        GLushort stipplePattern;
        // GL_POLYGON_BIT
        GLenum polygonModes[2];
        // GL_TRANSFORM_BIT
        GLenum matrixMode;
        double clipPlanes[6][4];  // eye coordinates
        // GL_VIEWPORT_BIT
        GLint viewport[4];
    };
    struct SavedAttributes {
        GLbitfield mask;
        Attributes attributes;
    };

    static Attributes initialAttributes(int width, int height);
    void restoreAttributes(GLbitfield mask, const Attributes& saved);

    std::vector<Matrix>& currentStack();
    Matrix& currentMatrix() { return currentStack().back(); }
    void matrixChanged();
    void stateChanged() { stateIndex_ = -1; }
    void recordError(GLenum error);
    void updateTrackedMaterial();
    void setMaterialComponents(std::uint32_t components, const float* values);
    bool enabledAt(int index) const { return (attributes_.enabled >> index) & 1u; }

    // Frame recording.
    void buildDrawState();
    std::uint32_t currentStateIndex();
    void appendRun(RunKind kind, std::uint32_t stateIndex, std::uint32_t firstIndex,
                   std::uint32_t count, std::uint32_t clearMask);
    void emitIndexed(RunKind kind, GLenum mode, const std::vector<RenderVertex>& corners);
    void emitTriangles();
    void emitLines();
    void emitPoints();
    void emitClippedPolygon(std::vector<RenderVertex>& polygon);
    void emitSegment(const RenderVertex& a, const RenderVertex& b);
    void emitStippledSegment(const RenderVertex& a, const RenderVertex& b);
    std::uint32_t pushVertex(const RenderVertex& vertex);
    void addIndices(RunKind kind, std::initializer_list<std::uint32_t> indices);
    void addSegment(const RenderVertex& a, const RenderVertex& b);

    Attributes attributes_;
    std::vector<SavedAttributes> attributeStack_;
    std::vector<Matrix> modelview_;
    std::vector<Matrix> projection_;
    std::vector<Matrix> texture_;
    GLenum error_ = GL_NO_ERROR;

    // Immediate mode.
    bool inBegin_ = false;
    GLenum mode_ = GL_POINTS;
    std::vector<RenderVertex> primitive_;

    // Derived from the state on the first primitive after a change.
    int stateIndex_ = -1;
    DrawState drawState_{};
    Matrix mvp_ = Matrix::identity();
    std::vector<std::array<double, 4>> objectClipPlanes_;
    bool stippling_ = false;
    // The stipple counter, in fragments: reset at each begin and at each independent segment.
    double stippleCounter_ = 0.0;

    // The frame.
    std::vector<DrawState> states_;
    std::vector<Run> runs_;
    std::vector<RenderVertex> vertices_;
    std::vector<std::uint32_t> indices_;
};

// The context that the gl* entry points act on; none before the first window opens.
GlContext* currentGlContext();
void makeGlContextCurrent(GlContext* context);
