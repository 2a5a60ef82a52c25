// The web platform's GL context, natively: what a frame records (runs, vertices, indices) for
// the calls liftmap makes, without a browser. The renderer is replaced by a recorder of the
// submitted frame.
#include "web/gl/GlContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "web/gl/WebRenderer.h"

namespace {

struct SubmittedFrame {
    std::vector<DrawState> states;
    std::vector<::Run> runs;
    std::vector<RenderVertex> vertices;
    std::vector<std::uint32_t> indices;
};
SubmittedFrame submitted;

constexpr int side = 400;

std::vector<::Run> drawRuns(const GlContext& context) {
    std::vector<::Run> runs;
    for (const ::Run& run : context.frameRuns())
        if (run.kind != RunKind::clear) runs.push_back(run);
    return runs;
}

// A quad strip of the paraboloid's kind: 201 pairs of vertices.
void quadStrip(GlContext& context, double x0, double x1) {
    context.begin(GL_QUAD_STRIP);
    for (int j = 0; j <= 200; ++j) {
        const double y = -1.0 + 0.01 * j;
        context.normal(x0, y, -1.0);
        context.vertex(x0, y, x0 * x0 + y * y);
        context.normal(x1, y, -1.0);
        context.vertex(x1, y, x1 * x1 + y * y);
    }
    context.end();
}

}  // namespace

// The recorder behind GlContext::submitFrame in this test.
void webRendererDrawFrame(int /*windowId*/, const DrawState* states, std::size_t stateCount,
                          const ::Run* runs, std::size_t runCount, const RenderVertex* vertices,
                          std::size_t vertexCount, const std::uint32_t* indices,
                          std::size_t indexCount) {
    submitted.states.assign(states, states + stateCount);
    submitted.runs.assign(runs, runs + runCount);
    submitted.vertices.assign(vertices, vertices + vertexCount);
    submitted.indices.assign(indices, indices + indexCount);
}

// The whole paraboloid mesh is one draw call, whatever the colour of its vertices: with colour
// material on, the colour is the vertices' and not part of the state.
TEST(GlContextRuns, PrimitivesOfEqualStateShareOneRun) {
    GlContext context(side, side);
    context.setEnabled(GL_LIGHTING, true);
    context.setEnabled(GL_COLOR_MATERIAL, true);
    context.setEnabled(GL_LIGHT0, true);
    for (int k = 0; k < 200; ++k) {
        context.color(0.7f, 0.7f, k % 2 ? 0.7f : 0.2f, 0.5f);
        quadStrip(context, -1.0 + 0.01 * k, -1.0 + 0.01 * (k + 1));
    }
    const std::vector<::Run> runs = drawRuns(context);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].kind, RunKind::triangles);
    EXPECT_EQ(runs[0].count, 200u * 200u * 6u);  // two triangles a quad
    EXPECT_EQ(context.frameVertices().size(), 200u * 402u);
}

// A state change between primitives starts a new run; a push and pop of an unchanged matrix
// (as around every circle) does not.
TEST(GlContextRuns, ChangedStateStartsARunUnchangedMatrixDoesNot) {
    GlContext context(side, side);
    for (int i = 0; i < 3; ++i) {
        context.pushMatrix();
        context.begin(GL_LINE_LOOP);
        context.vertex(0, 0, 0);
        context.vertex(1, 0, 0);
        context.vertex(0, 1, 0);
        context.end();
        context.popMatrix();
    }
    ASSERT_EQ(drawRuns(context).size(), 1u);
    EXPECT_EQ(drawRuns(context)[0].count, 3u * 6u);  // three closed loops of three segments

    context.setEnabled(GL_STENCIL_TEST, true);
    context.rect(-1, -1, 1, 1);
    context.setEnabled(GL_STENCIL_TEST, false);
    context.rect(-1, -1, 1, 1);
    const std::vector<::Run> runs = drawRuns(context);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_TRUE(context.frameStates()[runs[1].state].flags & drawStencilTest);
    EXPECT_FALSE(context.frameStates()[runs[2].state].flags & drawStencilTest);
}

// glPopAttrib gives back the groups that were saved and nothing else: a capability comes back
// with its own group or with GL_ENABLE_BIT.
TEST(GlContextAttributes, PopRestoresOnlyTheSavedGroups) {
    GlContext context(side, side);
    context.pushAttrib(GL_LINE_BIT);
    context.setEnabled(GL_LINE_STIPPLE, true);
    context.setEnabled(GL_DEPTH_TEST, true);
    context.lineStipple(2, 0x0F0F);
    context.popAttrib();
    EXPECT_FALSE(context.isEnabled(GL_LINE_STIPPLE));
    EXPECT_TRUE(context.isEnabled(GL_DEPTH_TEST));

    context.pushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    context.setEnabled(GL_DEPTH_TEST, false);
    context.setEnabled(GL_BLEND, true);
    context.color(0, 1, 0, 1);
    context.popAttrib();
    EXPECT_TRUE(context.isEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(context.isEnabled(GL_BLEND));
    context.begin(GL_POINTS);
    context.vertex(0, 0, 0);
    context.end();
    const float* color = context.frameVertices().back().color;
    EXPECT_EQ(color[0], 1.0f);  // the initial white came back
    EXPECT_EQ(color[1], 1.0f);

    context.pushAttrib(GL_VIEWPORT_BIT);
    context.viewport(10, 20, 30, 40);
    context.popAttrib();
    GLint viewport[4];
    ASSERT_TRUE(context.getIntegers(GL_VIEWPORT, viewport));
    EXPECT_EQ(viewport[2], side);
    EXPECT_EQ(viewport[3], side);
}

// Clip planes are applied on the CPU, in the space the plane was given in (under the
// model-view matrix of that moment): nothing recorded lies on the far side, and the parts
// inside are kept whole.
TEST(GlContextClipPlanes, PolygonsAndLinesAreCutAtThePlanes) {
    GlContext context(side, side);
    context.multiplyMatrix(Matrix::rotation(30.0, 0, 0, 1));
    const double keepXAtLeastMinusOne[4] = {1, 0, 0, 1};
    const double keepYAtMostHalf[4] = {0, -1, 0, 0.5};
    context.clipPlane(GL_CLIP_PLANE0, keepXAtLeastMinusOne);
    context.clipPlane(GL_CLIP_PLANE1, keepYAtMostHalf);
    context.setEnabled(GL_CLIP_PLANE0, true);
    context.setEnabled(GL_CLIP_PLANE1, true);
    context.rect(-3, -3, 3, 3);
    context.begin(GL_LINES);
    context.vertex(-3, 0, 0);
    context.vertex(3, 0, 0);
    context.vertex(-3, 2, 0);  // wholly beyond y <= 0.5
    context.vertex(3, 2, 0);
    context.end();
    double area = 0.0;
    for (const ::Run& run : drawRuns(context)) {
        for (std::uint32_t i = run.first; i < run.first + run.count; ++i) {
            const RenderVertex& v = context.frameVertices()[context.frameIndices()[i]];
            EXPECT_GE(v.position[0], -1.0 - 1e-6);
            EXPECT_LE(v.position[1], 0.5 + 1e-6);
        }
        if (run.kind != RunKind::triangles) {
            EXPECT_EQ(run.count, 2u) << "one segment is left, the other lies outside";
            continue;
        }
        for (std::uint32_t i = run.first; i < run.first + run.count; i += 3) {
            const auto& a = context.frameVertices()[context.frameIndices()[i]].position;
            const auto& b = context.frameVertices()[context.frameIndices()[i + 1]].position;
            const auto& c = context.frameVertices()[context.frameIndices()[i + 2]].position;
            area += 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]));
        }
    }
    EXPECT_NEAR(area, 4.0 * 3.5, 1e-4);  // x from -1 to 3, y from -3 to 0.5
}

// Every mode is cut into the same pieces whether it is drawn directly or through the clipping
// path: with a plane that keeps everything, the same triangles or segments come out, corner
// for corner in the same order, and as many as the mode makes of seven vertices.
TEST(GlContextClipPlanes, PlaneThatKeepsEverythingDrawsTheSamePieces) {
    constexpr int vertexCount = 7;
    struct Case {
        GLenum mode;
        const char* name;
        std::size_t pieces;
    };
    const Case cases[] = {
        {GL_TRIANGLES, "triangles", 2},   {GL_TRIANGLE_STRIP, "triangle strip", 5},
        {GL_TRIANGLE_FAN, "fan", 5},      {GL_QUADS, "quads", 2},
        {GL_QUAD_STRIP, "quad strip", 4}, {GL_POLYGON, "polygon", 5},
        {GL_LINES, "lines", 3},           {GL_LINE_STRIP, "line strip", 6},
        {GL_LINE_LOOP, "line loop", 7},
    };
    using Corner = std::array<float, 3>;
    auto drawnPieces = [&](GLenum mode, bool clipping) {
        GlContext context(side, side);
        if (clipping) {
            const double keepXAtLeastMinusTen[4] = {1, 0, 0, 10};
            context.clipPlane(GL_CLIP_PLANE0, keepXAtLeastMinusTen);
            context.setEnabled(GL_CLIP_PLANE0, true);
        }
        context.begin(mode);
        for (int k = 0; k < vertexCount; ++k) {  // a convex heptagon, for the polygon
            const double angle = 2.0 * 3.14159265358979 * k / vertexCount;
            context.vertex(std::cos(angle), std::sin(angle), 0.0);
        }
        context.end();
        std::vector<std::vector<Corner>> pieces;
        for (const ::Run& run : drawRuns(context)) {
            const std::uint32_t perPiece = run.kind == RunKind::triangles ? 3 : 2;
            for (std::uint32_t i = run.first; i + perPiece <= run.first + run.count;
                 i += perPiece) {
                std::vector<Corner> piece;
                for (std::uint32_t c = 0; c < perPiece; ++c) {
                    const float* p =
                        context.frameVertices()[context.frameIndices()[i + c]].position;
                    piece.push_back({p[0], p[1], p[2]});
                }
                pieces.push_back(piece);
            }
        }
        return pieces;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto direct = drawnPieces(c.mode, false);
        EXPECT_EQ(direct.size(), c.pieces);
        EXPECT_EQ(drawnPieces(c.mode, true), direct);
    }
}

// The stipple 0x00FF (8 pixels on, 8 off) cuts a 64-pixel line into four 8-pixel dashes, and
// the counter starts afresh at each segment of GL_LINES.
TEST(GlContextStipple, LineIsCutIntoDashesOfThePattern) {
    GlContext context(side, side);
    context.matrixMode(GL_PROJECTION);
    context.multiplyMatrix(Matrix::orthographic(0, side, 0, side, -1, 1));  // one unit a pixel
    context.matrixMode(GL_MODELVIEW);
    context.setEnabled(GL_LINE_STIPPLE, true);
    context.lineStipple(1, 0x00FF);
    context.begin(GL_LINES);
    context.vertex(100, 50, 0);
    context.vertex(164, 50, 0);
    context.vertex(100, 80, 0);
    context.vertex(164, 80, 0);
    context.end();
    const std::vector<::Run> runs = drawRuns(context);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].count, 16u);  // 4 dashes a segment, 2 segments
    for (std::uint32_t i = 0; i < runs[0].count; i += 2) {
        const float start = context.frameVertices()[context.frameIndices()[i]].position[0];
        const float end = context.frameVertices()[context.frameIndices()[i + 1]].position[0];
        EXPECT_NEAR(start, 100.0f + 16.0f * ((i / 2) % 4), 1e-3);
        EXPECT_NEAR(end - start, 8.0f, 1e-3);
    }
}

// A clear is a run of its own with the clear values and write masks; submitting hands the
// whole frame over and starts an empty one.
TEST(GlContextFrame, ClearCarriesItsValuesAndSubmitEmptiesTheFrame) {
    GlContext context(side, side);
    context.clearColor(1, 0.5f, 0, 1);
    context.clearStencil(3);
    context.stencilMask(0x0F);
    context.clear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    context.rect(-1, -1, 1, 1);
    context.submitFrame(1);
    ASSERT_EQ(submitted.runs.size(), 2u);
    const ::Run& clear = submitted.runs[0];
    EXPECT_EQ(clear.kind, RunKind::clear);
    EXPECT_EQ(clear.clearMask,
              static_cast<std::uint32_t>(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    const DrawState& values = submitted.states[clear.state];
    EXPECT_EQ(values.clearColor[1], 0.5f);
    EXPECT_EQ(values.clearStencil, 3);
    EXPECT_EQ(values.stencilWriteMask, 0x0Fu);
    EXPECT_EQ(submitted.indices.size(), 6u);
    EXPECT_TRUE(context.frameRuns().empty());
    EXPECT_TRUE(context.frameVertices().empty());
}
