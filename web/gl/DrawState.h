#pragma once

#include <cstddef>
#include <cstdint>

// Everything the WebGL side needs to draw one run of primitives, or to clear: a flat record
// of 32-bit words that the renderer (web/js/liftmap_web.js) reads straight out of the wasm
// memory. The word offsets are part of that interface: the script names the same offsets, so
// a change here needs the same change there (DrawStateLayout in the script).
//
// Fields that cannot matter for the record's use are zero, so that records of equal effect
// compare equal and their runs merge: the clear values except in a clear, the lighting block
// except while lighting is on, the material components that follow the current colour.
struct ShaderLight {
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float position[4];       // eye coordinates
    float spotDirection[3];  // eye coordinates
    float spotExponent;
    float spotCosCutoff;   // -1 for no spot light (cutoff 180)
    float attenuation[3];  // constant, linear, quadratic
};
static_assert(sizeof(ShaderLight) == 24 * 4, "the script reads lights as 24 words each");

constexpr int maxLights = 8;

// Bits of DrawState::flags.
enum DrawFlag : std::uint32_t {
    drawDepthTest = 1u << 0,
    drawStencilTest = 1u << 1,
    drawBlend = 1u << 2,
    drawLighting = 1u << 3,
    drawDepthMask = 1u << 4,
    drawColorMaskRed = 1u << 5,
    drawColorMaskGreen = 1u << 6,
    drawColorMaskBlue = 1u << 7,
    drawColorMaskAlpha = 1u << 8,
    drawNormalize = 1u << 9,
    drawCullFace = 1u << 10,
};

// Bits of DrawState::colorMaterialMask: the material components that take the vertex colour.
enum ColorMaterialBit : std::uint32_t {
    followsAmbient = 1u << 0,
    followsDiffuse = 1u << 1,
    followsSpecular = 1u << 2,
    followsEmission = 1u << 3,
};

struct DrawState {
    std::uint32_t flags;              // 0
    std::uint32_t depthFunc;          // 1
    std::uint32_t stencilFunc;        // 2
    std::int32_t stencilRef;          // 3
    std::uint32_t stencilValueMask;   // 4
    std::uint32_t stencilFail;        // 5
    std::uint32_t stencilDepthFail;   // 6
    std::uint32_t stencilPass;        // 7
    std::uint32_t stencilWriteMask;   // 8
    std::uint32_t blendSource;        // 9
    std::uint32_t blendDestination;   // 10
    std::int32_t viewport[4];         // 11..14
    float lineWidth;                  // 15
    float clearColor[4];              // 16..19
    float clearDepth;                 // 20
    std::int32_t clearStencil;        // 21
    std::uint32_t lightCount;         // 22: lights[0..lightCount) are the enabled ones
    std::uint32_t colorMaterialMask;  // 23
    float mvp[16];                    // 24..39: projection * modelview
    float modelview[16];              // 40..55
    float normalMatrix[9];            // 56..64
    float shininess;                  // 65
    float sceneAmbient[4];            // 66..69
    float materialAmbient[4];         // 70..73
    float materialDiffuse[4];         // 74..77
    float materialSpecular[4];        // 78..81
    float materialEmission[4];        // 82..85
    ShaderLight lights[maxLights];    // 86..277
};
static_assert(offsetof(DrawState, mvp) == 24 * 4, "DrawStateLayout.mvp in the script");
static_assert(offsetof(DrawState, lights) == 86 * 4, "DrawStateLayout.lights in the script");
static_assert(sizeof(DrawState) == 278 * 4, "DrawStateLayout.words in the script");

// What a run does.
enum class RunKind : std::uint32_t { clear = 0, triangles = 1, lines = 2, points = 3 };

// One clear, or one draw call: `count` indices from `first` of the frame's index array, all
// under the record `state` of the frame's state array.
struct Run {
    RunKind kind;
    std::uint32_t state;
    std::uint32_t first;
    std::uint32_t count;
    std::uint32_t clearMask;  // GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT
};
static_assert(sizeof(Run) == 5 * 4, "runs are 5 words in the script");

// A vertex as the renderer takes it: position, normal, colour; 10 floats.
struct RenderVertex {
    float position[3];
    float normal[3];
    float color[4];
};
static_assert(sizeof(RenderVertex) == 10 * 4, "vertices are 10 floats in the script");
