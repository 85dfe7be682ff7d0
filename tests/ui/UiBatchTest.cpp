// The interface's quad batch on the recording GL table: runs of one state drawn together in the
// order their quads came, corners taken through the modelview of their time, quads under a
// matrix that leaves the plane drawn at once, and nothing gathered outside a batch.

#include "platform/Gl.h"
#include "render/RenderDevice.h"
#include "render/UiBatch.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/UiDrawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui_test;

namespace {

constexpr float kCorners[8] = {0, 0, 4, 0, 4, 2, 0, 2};
constexpr float kCoordinates[8] = {0, 1, 1, 1, 1, 0, 0, 0};
constexpr float kRed[4] = {1, 0, 0, 1};
constexpr float kGreen[4] = {0, 1, 0, 0.5f};

// Without a device: textures are bound straight on the active unit, as tools draw.
class UiBatchTest : public ::testing::Test {
protected:
    void SetUp() override { gRenderDevice = nullptr; }
    void TearDown() override
    {
        // A failed check leaves no batch open for the next test.
        GlRecorder swallow(GlRecorder::Mode::Count);
        while (IsUiBatching())
            EndUiBatch();
        gRenderDevice = saved;
    }

    RenderDevice* saved = gRenderDevice;
};

TEST_F(UiBatchTest, CornersAreTakenThroughTheModelviewOfTheirTime)
{
    struct Case {
        const char* what;
        float modelview[16];
        bool batched;
        std::vector<float> xy;  // the corners GL receives
    };
    const Case cases[] = {
        {"translation", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1}, true, {10, 20, 14, 20, 14, 22, 10, 22}},
        {"quarter turn", {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1}, true, {10, 20, 10, 24, 8, 24, 8, 20}},
        {"scale", {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, true, {0, 0, 8, 0, 8, 6, 0, 6}},
        // Off the plane: GL takes the corners through the matrix itself.
        {"depth", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 1, 1}, false, {0, 0, 4, 0, 4, 2, 0, 2}},
        {"projective", {1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, false, {0, 0, 4, 0, 4, 2, 0, 2}},
    };
    for (const Case& c : cases) {
        GlRecorder recorder;
        BeginUiBatch();
        ASSERT_TRUE(SetUiBatchState(1, 7));
        EXPECT_TRUE(AddUiBatchQuad(kCorners, kCoordinates, kRed, c.modelview)) << c.what;
        EXPECT_EQ(recorder.Count("DrawArrays"), 0) << c.what;
        EXPECT_EQ(recorder.Count("Begin"), c.batched ? 0 : 1) << c.what;
        EndUiBatch();
        EXPECT_EQ(recorder.Count("DrawArrays"), c.batched ? 1 : 0) << c.what;
        const auto quads = recorder.Primitives();
        ASSERT_EQ(quads.size(), 1u) << c.what;
        EXPECT_EQ(quads[0].mode, GL_QUADS) << c.what;
        EXPECT_EQ(quads[0].xy, c.xy) << c.what;
        EXPECT_EQ(quads[0].uv, std::vector<float>(kCoordinates, kCoordinates + 8)) << c.what;
        EXPECT_EQ(quads[0].color, std::vector<float>(kRed, kRed + 4)) << c.what;
        ASSERT_FALSE(recorder.Of("BindTexture").empty()) << c.what;
        EXPECT_EQ(recorder.Of("BindTexture").back().args, (std::vector<float>{GL_TEXTURE_2D, 7})) << c.what;
    }
}

TEST_F(UiBatchTest, RunsOfOneStateAreDrawnTogetherAndQuadsOnTheSamePixelsKeepTheirOrder)
{
    GlRecorder recorder;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float shifted[8] = {10, 0, 14, 0, 14, 2, 10, 2};
    BeginUiBatch();
    SetUiBatchState(1, 5);
    AddUiBatchQuad(kCorners, kCoordinates, kRed, identity);
    SetUiBatchState(1, 5);
    AddUiBatchQuad(shifted, kCoordinates, kGreen, identity);
    SetUiBatchState(0, 0);
    AddUiBatchQuad(kCorners, nullptr, kGreen, identity);
    SetUiBatchState(1, 6);
    AddUiBatchQuad(shifted, kCoordinates, kRed, identity);
    // Over the first flat quad, clear of the texture-6 quad since: it joins the flat run.
    SetUiBatchState(0, 0);
    AddUiBatchQuad(kCorners, nullptr, kRed, identity);
    // Over that flat quad: after it, in the texture-6 run.
    SetUiBatchState(1, 6);
    AddUiBatchQuad(kCorners, kCoordinates, kRed, identity);
    EXPECT_EQ(recorder.Count("DrawArrays"), 0);  // nothing reaches GL before the flush
    FlushUiBatch();

    const auto draws = recorder.Of("DrawArrays");
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].args, (std::vector<float>{GL_QUADS, 0, 8}));
    EXPECT_EQ(draws[1].args, (std::vector<float>{GL_QUADS, 8, 8}));
    EXPECT_EQ(draws[2].args, (std::vector<float>{GL_QUADS, 16, 8}));
    const auto binds = recorder.Of("BindTexture");
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_EQ(binds[0].args[1], 5);
    EXPECT_EQ(binds[1].args[1], 6);
    const auto quads = recorder.Primitives();
    ASSERT_EQ(quads.size(), 6u);
    EXPECT_EQ(quads[0].xy, std::vector<float>(kCorners, kCorners + 8));
    EXPECT_EQ(quads[1].xy, std::vector<float>(shifted, shifted + 8));
    EXPECT_EQ(quads[1].color, std::vector<float>(kGreen, kGreen + 4));
    EXPECT_EQ(quads[2].color, std::vector<float>(kGreen, kGreen + 4));   // the flat run: green, then red
    EXPECT_EQ(quads[3].color, std::vector<float>(kRed, kRed + 4));
    EXPECT_EQ(quads[3].xy, std::vector<float>(kCorners, kCorners + 8));
    EXPECT_EQ(quads[4].xy, std::vector<float>(shifted, shifted + 8));     // the texture-6 run
    EXPECT_EQ(quads[5].xy, std::vector<float>(kCorners, kCorners + 8));
    // The flat run reads no texture coordinates; the textured runs do.
    EXPECT_EQ(recorder.Count("TexCoord2f"), 16);

    // The flush forgot the state: the next quad is the caller's to draw.
    EXPECT_FALSE(AddUiBatchQuad(kCorners, nullptr, kRed, identity));
    EndUiBatch();
    EXPECT_EQ(recorder.Count("DrawArrays"), 3);
    // The modelview is left as it was found.
    EXPECT_EQ(recorder.Count("PushMatrix"), recorder.Count("PopMatrix"));

    // A quad of an earlier state that a later run reaches over starts a run of its own.
    GlRecorder again;
    BeginUiBatch();
    SetUiBatchState(1, 5);
    AddUiBatchQuad(kCorners, kCoordinates, kRed, identity);
    SetUiBatchState(0, 0);
    AddUiBatchQuad(kCorners, nullptr, kGreen, identity);
    SetUiBatchState(1, 5);
    AddUiBatchQuad(kCorners, kCoordinates, kGreen, identity);
    EndUiBatch();
    const auto ordered = again.Of("DrawArrays");
    ASSERT_EQ(ordered.size(), 3u);
    EXPECT_EQ(ordered[2].args, (std::vector<float>{GL_QUADS, 8, 4}));
    const auto drawn = again.Primitives();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[2].color, std::vector<float>(kGreen, kGreen + 4));
    EXPECT_EQ(drawn[1].color, std::vector<float>(kGreen, kGreen + 4));
    EXPECT_EQ(drawn[0].color, std::vector<float>(kRed, kRed + 4));
}

TEST_F(UiBatchTest, OnlyTheOutermostBatchDrawsAndNothingIsGatheredOutsideOne)
{
    GlRecorder recorder;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_FALSE(SetUiBatchState(0, 0));
    EXPECT_FALSE(AddUiBatchQuad(kCorners, nullptr, kRed, identity));
    // The drawing functions of the widgets draw at once outside a batch.
    BeginUiQuads(0);
    DrawUiQuad(0, 0, 4, 2, kRed);
    EXPECT_EQ(recorder.Count("Begin"), 1);
    FlushUiBatch();  // nothing to do
    EXPECT_EQ(recorder.Count("DrawArrays"), 0);

    BeginUiBatch();
    BeginUiBatch();
    BeginUiQuads(0);
    DrawUiQuad(0, 0, 4, 2, kGreen);
    EndUiBatch();
    EXPECT_TRUE(IsUiBatching());
    EXPECT_EQ(recorder.Count("DrawArrays"), 0);
    // Drawing of another kind draws the batch first and then takes GL as it is.
    BeginUiDrawing(0);
    EXPECT_EQ(recorder.Count("DrawArrays"), 1);
    DrawUiQuad(0, 0, 4, 2, kRed);
    EXPECT_EQ(recorder.Count("Begin"), 3);  // the earlier quad, the batched one, this one
    EndUiBatch();
    EXPECT_FALSE(IsUiBatching());
    EXPECT_EQ(recorder.Count("DrawArrays"), 1);
    EndUiBatch();  // one too many: nothing happens
    EXPECT_FALSE(IsUiBatching());
}

TEST_F(UiBatchTest, QuadsAreCutToTheirClipAsTheyComeAndDrawnTogetherWithTheScissorOff)
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // A quad 0..4 x 0..2 with its texture running 0..1 along x and 1..0 up y.
    struct Case {
        const char* what;
        float clip[4];
        std::vector<float> xy;  // empty: nothing drawn
        std::vector<float> uv;
    };
    const Case cases[] = {
        {"inside", {-1, -1, 10, 10}, {0, 0, 4, 0, 4, 2, 0, 2}, {0, 1, 1, 1, 1, 0, 0, 0}},
        {"right half", {2, -1, 10, 10}, {2, 0, 4, 0, 4, 2, 2, 2}, {0.5f, 1, 1, 1, 1, 0, 0.5f, 0}},
        {"lower half, left quarter", {-5, -5, 1, 1}, {0, 0, 1, 0, 1, 1, 0, 1}, {0, 1, 0.25f, 1, 0.25f, 0.5f, 0, 0.5f}},
        {"outside", {5, 0, 9, 9}, {}, {}},
        {"touching only", {4, 0, 9, 9}, {}, {}},
    };
    for (const Case& c : cases) {
        GlRecorder recorder;
        BeginUiBatch();
        SetUiBatchClip(c.clip);
        ASSERT_TRUE(SetUiBatchState(1, 7));
        EXPECT_TRUE(AddUiBatchQuad(kCorners, kCoordinates, kRed, identity)) << c.what;
        SetUiBatchClip(nullptr);
        EndUiBatch();
        const auto quads = recorder.Primitives();
        if (c.xy.empty()) {
            EXPECT_TRUE(quads.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(quads.size(), 1u) << c.what;
        EXPECT_EQ(quads[0].xy, c.xy) << c.what;
        ASSERT_EQ(quads[0].uv.size(), c.uv.size()) << c.what;
        for (std::size_t i = 0; i < c.uv.size(); ++i)
            EXPECT_NEAR(quads[0].uv[i], c.uv[i], 1e-6f) << c.what << " " << i;
    }

    // Two clips one after the other need no flush between them: one draw, with the caller's
    // scissor (on for the latest clip) off around it and on again after.
    GlRecorder recorder;
    BeginUiBatch();
    const float left[4] = {0, 0, 2, 2};
    const float right[4] = {2, 0, 4, 2};
    SetUiBatchClip(left);
    SetUiBatchState(0, 0);
    AddUiBatchQuad(kCorners, nullptr, kRed, identity);
    SetUiBatchClip(right);
    SetUiBatchState(0, 0);
    AddUiBatchQuad(kCorners, nullptr, kGreen, identity);
    EXPECT_EQ(recorder.Count("DrawArrays"), 0);
    EndUiBatch();
    EXPECT_EQ(recorder.Count("DrawArrays"), 1);
    const auto scissorSwitches = [&recorder] {
        std::vector<std::string> switches;
        for (const GlCall& call : recorder.Calls())
            if ((call.name == std::string("Enable") || call.name == std::string("Disable")) && call.args[0] == GL_SCISSOR_TEST)
                switches.push_back(call.name);
        return switches;
    };
    EXPECT_EQ(scissorSwitches(), (std::vector<std::string>{"Disable", "Enable"}));
    const auto quads = recorder.Primitives();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].xy, (std::vector<float>{0, 0, 2, 0, 2, 2, 0, 2}));
    EXPECT_EQ(quads[1].xy, (std::vector<float>{2, 0, 4, 0, 4, 2, 2, 2}));
    SetUiBatchClip(nullptr);

    // A turned quad reaching out of its clip cannot be cut here: it is drawn at once, after what
    // was gathered, under the scissor; one wholly inside joins the batch whatever its turn.
    GlRecorder turned;
    const float quarterTurn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1};
    const float diamond[8] = {1, 0, 2, 1, 1, 2, 0, 1};
    const float wide[4] = {-100, -100, 100, 100};
    const float narrow[4] = {0, 0, 1, 1};
    BeginUiBatch();
    SetUiBatchClip(wide);
    SetUiBatchState(0, 0);
    AddUiBatchQuad(kCorners, nullptr, kRed, quarterTurn);
    AddUiBatchQuad(diamond, nullptr, kRed, identity);
    EXPECT_EQ(turned.Count("Begin"), 0);
    SetUiBatchClip(narrow);
    AddUiBatchQuad(diamond, nullptr, kGreen, identity);
    EXPECT_EQ(turned.Count("DrawArrays"), 1);  // the two before it, first
    EXPECT_EQ(turned.Primitives().size(), 3u);  // and this one at once
    SetUiBatchClip(nullptr);
    EndUiBatch();
    const auto drawn = turned.Primitives();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[2].xy, std::vector<float>(diamond, diamond + 8));
    EXPECT_EQ(drawn[2].color, std::vector<float>(kGreen, kGreen + 4));
}

TEST_F(UiBatchTest, APauseSetsTheClipAsideUntilItEnds)
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float clip[4] = {0, 0, 1, 1};
    GlRecorder recorder;
    BeginUiBatch();
    SetUiBatchClip(clip);
    {
        const UiBatchClipPause pause;
        SetUiBatchState(0, 0);
        AddUiBatchQuad(kCorners, nullptr, kRed, identity);  // a render target's own quad: whole
        FlushUiBatch();
    }
    SetUiBatchState(0, 0);
    AddUiBatchQuad(kCorners, nullptr, kGreen, identity);  // the window's again: cut
    SetUiBatchClip(nullptr);
    EndUiBatch();
    const auto quads = recorder.Primitives();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].xy, std::vector<float>(kCorners, kCorners + 8));
    EXPECT_EQ(quads[1].xy, (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));
}

}  // namespace
