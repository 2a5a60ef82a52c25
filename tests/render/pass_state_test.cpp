// Both view passes set every piece of GL state they rely on and give back what they change: a
// context left in an odd state gets the same picture as a fresh one, and finds its state again
// after the pass (but for what the pass hands on to the next frame on purpose).

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "render/InputView.h"
#include "render/OutputView.h"
#include "tests/render/RenderFixture.h"

namespace {

// Pieces of state, each of which changes the picture of a pass that does not set it.
struct Spoiler {
    const char* name;
    void (*apply)();
};

const Spoiler spoilers[] = {
    {"additive blending",
     [] {
         glEnable(GL_BLEND);
         glBlendFunc(GL_ONE, GL_ONE);
     }},
    {"wide stippled lines",
     [] {
         glLineWidth(3.0f);
         glEnable(GL_LINE_STIPPLE);
         glLineStipple(2, 0x0F0F);
     }},
    {"outlined culled polygons",
     [] {
         glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
         glEnable(GL_CULL_FACE);
     }},
    {"lighting",
     [] {
         glEnable(GL_LIGHTING);
         glEnable(GL_COLOR_MATERIAL);
         glEnable(GL_NORMALIZE);
     }},
    {"fog", [] { glEnable(GL_FOG); }},
    {"scissor",
     [] {
         glEnable(GL_SCISSOR_TEST);
         glScissor(0, 0, 100, 100);
     }},
    {"alpha test",
     [] {
         glEnable(GL_ALPHA_TEST);
         glAlphaFunc(GL_NEVER, 0.0f);
     }},
    {"stencil test",
     [] {
         glEnable(GL_STENCIL_TEST);
         glStencilFunc(GL_NEVER, 0, 0u);
         glStencilMask(0u);
     }},
    {"colour mask", [] { glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE); }},
    {"depth",
     [] {
         glDepthMask(GL_FALSE);
         glDepthFunc(GL_GREATER);
     }},
    {"clip plane",
     [] {
         const GLdouble leftHalf[4] = {-1.0, 0.0, 0.0, 0.0};
         glClipPlane(GL_CLIP_PLANE0, leftHalf);
         glEnable(GL_CLIP_PLANE0);
     }},
    {"translucent colour and grey clear",
     [] {
         glColor4f(0.3f, 0.6f, 0.9f, 0.2f);
         glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
     }},
};

// Fills the colour buffer with magenta and keeps the clear colour as it was.
void fillWithMagenta() {
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
}

void spoilState() {
    for (const Spoiler& spoiler : spoilers) spoiler.apply();
}

// The state a pass might change, as numbers, each with its name for failure messages.
struct StateValue {
    std::string name;
    double value;
};

std::vector<StateValue> stateSnapshot() {
    std::vector<StateValue> state;
    const struct {
        GLenum cap;
        const char* name;
    } capabilities[] = {
        {GL_BLEND, "blending"},
        {GL_LINE_STIPPLE, "line stipple"},
        {GL_CULL_FACE, "culling"},
        {GL_LIGHTING, "lighting"},
        {GL_LIGHT0, "light 0"},
        {GL_LIGHT1, "light 1"},
        {GL_COLOR_MATERIAL, "colour material"},
        {GL_NORMALIZE, "normalisation"},
        {GL_FOG, "fog"},
        {GL_SCISSOR_TEST, "scissor test"},
        {GL_ALPHA_TEST, "alpha test"},
        {GL_STENCIL_TEST, "stencil test"},
        {GL_CLIP_PLANE0, "clip plane 0"},
        {GL_CLIP_PLANE4, "clip plane 4"},
    };
    for (const auto& c : capabilities) state.push_back({c.name, double(glIsEnabled(c.cap))});
    const struct {
        GLenum name;
        int count;
        const char* label;
    } values[] = {
        {GL_BLEND_SRC, 1, "blend source"},
        {GL_BLEND_DST, 1, "blend destination"},
        {GL_LINE_WIDTH, 1, "line width"},
        {GL_LINE_STIPPLE_PATTERN, 1, "stipple pattern"},
        {GL_POLYGON_MODE, 2, "polygon mode"},
        {GL_ALPHA_TEST_FUNC, 1, "alpha function"},
        {GL_STENCIL_WRITEMASK, 1, "stencil write mask"},
        {GL_STENCIL_FUNC, 1, "stencil function"},
        {GL_STENCIL_PASS_DEPTH_PASS, 1, "stencil pass operation"},
        {GL_COLOR_WRITEMASK, 4, "colour write mask"},
        {GL_DEPTH_WRITEMASK, 1, "depth write mask"},
        {GL_DEPTH_FUNC, 1, "depth function"},
        {GL_CURRENT_COLOR, 4, "current colour"},
        {GL_SHADE_MODEL, 1, "shade model"},
        {GL_LIGHT_MODEL_AMBIENT, 4, "light model ambient"},
        {GL_MATRIX_MODE, 1, "matrix mode"},
        {GL_ATTRIB_STACK_DEPTH, 1, "attribute stack depth"},
        {GL_PROJECTION_STACK_DEPTH, 1, "projection stack depth"},
        {GL_MODELVIEW_STACK_DEPTH, 1, "modelview stack depth"},
    };
    for (const auto& v : values) {
        GLdouble numbers[4] = {};
        glGetDoublev(v.name, numbers);
        for (int i = 0; i < v.count; ++i)
            state.push_back({std::string(v.label) + " [" + std::to_string(i) + "]", numbers[i]});
    }
    GLfloat lightPosition[4] = {};
    glGetLightfv(GL_LIGHT1, GL_POSITION, lightPosition);
    for (int i = 0; i < 4; ++i)
        state.push_back({"light 1 position [" + std::to_string(i) + "]", lightPosition[i]});
    return state;
}

void expectSameState(const std::vector<StateValue>& before, const std::vector<StateValue>& after) {
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i].value, after[i].value) << before[i].name;
}

struct Pass {
    const char* name;
    // Draws one frame of the pass into the current context's 400 x 400 viewport.
    std::function<void(const TestScene&)> draw;
};

void PrintTo(const Pass& pass, std::ostream* os) { *os << pass.name; }

OutputViewState everythingShown() {
    OutputViewState state;
    state.showDelaunay = state.showCircumcircles = state.showVoronoi = true;
    state.showHull = state.showEnvelope = state.showParaboloid = true;
    state.showProjectionLines = state.showGrid = true;
    return state;
}

const Pass passes[] = {
    {"input",
     [](const TestScene& t) {
         InputViewFlags flags;
         flags.showDelaunay = flags.showCircumcircles = flags.showVoronoi = true;
         drawInputView(t.scene, t.points, flags);
     }},
    {"output", [](const TestScene& t) { drawOutputView(t.scene, t.points, everythingShown()); }},
};

class PassStateTest : public RenderTest, public ::testing::WithParamInterface<Pass> {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        std::mt19937 random(9);
        scene.addRandom(random, 12);
        glViewport(0, 0, viewSize, viewSize);
    }
    TestScene scene;
};

TEST_P(PassStateTest, OddStateLeftBeforeThePassChangesNoPixel) {
    // Two frames in a fresh context: the second one starts from what the first left.
    GetParam().draw(scene);
    GetParam().draw(scene);
    const Image fresh = Image::read(viewSize, viewSize);

    for (const Spoiler& spoiler : spoilers) {
        SCOPED_TRACE(spoiler.name);
        GlContext spoiled(viewSize, viewSize);
        ASSERT_TRUE(spoiled.error().empty()) << spoiled.error();
        glViewport(0, 0, viewSize, viewSize);
        GetParam().draw(scene);
        // A picture of another colour in its place, so that a pass that draws only part of
        // its pixels or channels cannot pass for having drawn them all.
        fillWithMagenta();
        spoiler.apply();
        GetParam().draw(scene);
        const Image picture = Image::read(viewSize, viewSize);
        EXPECT_EQ(picture.rgba, fresh.rgba);
    }
}

TEST_P(PassStateTest, PassGivesBackTheStateItFound) {
    spoilState();
    const std::vector<StateValue> before = stateSnapshot();
    GetParam().draw(scene);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::vector<StateValue> after = stateSnapshot();
    expectSameState(before, after);
}

INSTANTIATE_TEST_SUITE_P(ViewPasses, PassStateTest, ::testing::ValuesIn(passes),
                         [](const auto& info) { return std::string(info.param.name); });

// What each pass hands on: the input window's next frame clears to white, the output window's
// frames keep the depth test on.
TEST_F(RenderTest, InputPassHandsOnOnlyTheWhiteClearColour) {
    TestScene t;
    spoilState();
    drawInputView(t.scene, t.points, InputViewFlags{});
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0] + clear[1] + clear[2] + clear[3], 4.0f);
}

TEST_F(RenderTest, OutputPassLeavesTheDepthTestOnWhateverItFound) {
    TestScene t;
    glDisable(GL_DEPTH_TEST);
    drawOutputView(t.scene, t.points, everythingShown());
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

}  // namespace
