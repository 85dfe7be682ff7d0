// Skid marks drawn on Mesa from their vertex buffer: the picture matches the marks drawn corner
// by corner as their strips and caps are defined (every run, cap, texture coordinate and fade),
// and the buffer is written again only after a point was added.

#include "car/looks/SkidMarks.h"

#include "core/DataRoot.h"
#include "device/Screenshot.h"
#include "render/Image.h"
#include "render/MaterialCache.h"
#include "render/RenderQueue.h"
#include "render/TextureCache.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using render_test::GlCallCounter;

// These tests render skid marks twice into the same framebuffer setup and compare the pixels: once
// corner by corner from the points held in SkidMarks, and once through its own Draw. The fixture
// writes its material and textures to disk, so Draw and the reference fetch the same materials
// from the device. Drive feeds a SkidMarks object a fixed pattern of skidding and rolling points,
// and ExpectTheDefinedPicture then makes both pictures and compares them. One further test counts
// GL calls instead of pixels, to tie buffer writes to added points.
constexpr int kSize = render_test::GlTest::kSize;

// Body and caps in textures that tell every corner apart: the body's stripes run across it
// (u) and along it (v, repeating), the caps' corners are four colours.
constexpr const char* kMaterials = "track\n"
                                   "    skidHead\n        class standard\n        layer decal\n        prt vertex\n"
                                   "        diffuse ( texture ( map Test/skidCap.tex ) )\n"
                                   "    skidBody\n        class standard\n        layer decal\n        prt vertex\n"
                                   "        diffuse ( texture ( map Test/skidBody.tex ) )\n";

// Fills the picture one texel at a time from a 0xRRGGBB colour function. The bytes are stored
// lowest first, so 0xFF0000 becomes 00 00 FF and reads as red. The function returns void because
// ASSERT_TRUE needs that.
void SaveTexture(const char* path, int width, int height, std::uint32_t (*colour)(int x, int y))
{
    Image picture;
    picture.Init(width, height, 1, 1, IF_RGBA);
    // Nearest filtering keeps texels unmixed, so a wrong texture coordinate lands on a clearly
    // different colour instead of a slightly shifted blend.
    picture.info.magFilter = IFT_NEAREST;
    picture.info.minFilter = IFT_NEAREST;
    std::uint8_t* p = picture.GetLevelData(0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = colour(x, y);
            std::uint8_t* texel = p + 4 * (y * width + x);
            texel[0] = std::uint8_t(c);          // B
            texel[1] = std::uint8_t(c >> 8);     // G
            texel[2] = std::uint8_t(c >> 16);    // R
            // Opaque texels leave the per-corner alpha as the thing that makes a mark fade.
            texel[3] = 0xFF;
        }
    ASSERT_TRUE(picture.info.SaveTex(path));
}

// GoogleTest builds a new fixture for each test, so the directory, textures, data root and program
// cache are set up and torn down around every one of them.
class SkidMarksGlTest : public render_test::GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        namespace fs = std::filesystem;
        // Starting from an empty directory keeps files of an earlier run out of the data root.
        fs::remove_all("SkidData");
        fs::create_directories("SkidData");
        std::ofstream("SkidData/material.g", std::ios::binary) << kMaterials;
        // Red tells the column and green the row: x = 3 gives red 0x80 and y = 7 gives green 0xE0,
        // so neither channel spills into the next and all 32 texels differ.
        SaveTexture("Resource/Test/skidBody.tex", 4, 8,
                    [](int x, int y) { return std::uint32_t(0x200000 * (x + 1) + 0x001C00 * (y + 1) + 0x40); });
        SaveTexture("Resource/Test/skidCap.tex", 2, 2,
                    [](int x, int y) { return x == 0 ? (y == 0 ? 0xFF0000u : 0x00FF00u) : (y == 0 ? 0x0000FFu : 0xFFFF00u); });
        CreateDataRoot("SkidData");
        RegisterStandardMaterialClass();
        device->CreateProgramCache();
        device->SetPassMode(RenderDevice::kPassNormal);
    }
    void TearDown() override
    {
        // The base class is torn down last, because these calls still need the device.
        device->ResetTextureUnits();
        device->ClearCaches();
        device->DestroyProgramCache();
        ClearMaterialClasses();
        DestroyDataRoot();
        GlTest::TearDown();
    }

    // Looking straight down on the 40 x 40 m around the origin, blending as the decal layer does.
    static void BeginPicture()
    {
        gl.Viewport(0, 0, kSize, kSize);
        // In an 8-bit channel 0.5 is stored as 128, the value ExpectTheDefinedPicture takes for an
        // unmarked pixel. Change both together.
        gl.ClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Without the depth test, overlapping marks are settled by drawing order alone, for both
        // pictures alike.
        gl.Disable(GL_DEPTH_TEST);
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadMatrixf(Matrix4::Ortho(-20.0f, 20.0f, -20.0f, 20.0f, -10.0f, 10.0f).m);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
    }
    static std::vector<std::uint8_t> EndPicture()
    {
        std::vector<std::uint8_t> rgba;
        // EXPECT rather than ASSERT, since an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(ReadFramebufferRgba(0, 0, kSize, kSize, rgba));
        gl.Disable(GL_BLEND);
        return rgba;
    }

    // The marks drawn corner by corner as defined: the body strips with the body material, then
    // the caps with the head material.
    static void DrawByDefinition(const SkidMarks& marks, Material* body, Material* head)
    {
        // Head and tail are both inclusive ring indices. In a ring of 8 with tail 6 and head 1
        // this gives (1 - 6 + 8) % 8 + 1 = 4 points: 6, 7, 0 and 1.
        const int count = (marks.GetHead() - marks.GetTail() + SkidMarks::kRingSize) % SkidMarks::kRingSize + 1;
        auto at = [&](int j) -> const SkidMarks::Point& {
            return marks.GetPoint((marks.GetTail() + j) % SkidMarks::kRingSize);
        };
        // Positions at or before the oldest point count as skidding, so a run cut off by the tail
        // starts as a plain strip with no start cap. Positions past the newest count as rolling,
        // which closes an open strip at the newest point at the latest.
        auto skids = [&](int j) { return j <= 0 ? true : j >= count ? false : at(j).skidding; };
        auto middle = [](const SkidMarks::Point& p) { return (p.left + p.right) * 0.5f; };
        auto corner = [](const Vector3& p, float u, float v, float alpha) {
            gl.Color4f(1.0f, 1.0f, 1.0f, alpha);
            gl.TexCoord2f(u, v);
            gl.Vertex3f(p.x, p.y, p.z);
        };
        gl.Disable(GL_CULL_FACE);
        MaterialParams params;
        ASSERT_TRUE(body->Apply(&params, nullptr));
        bool open = false;
        float v = 0.0f;
        for (int j = 0; j < count; ++j) {
            // A strip needs a skidding neighbour on both sides. If points 5, 6 and 7 skid between
            // rolling points 4 and 8, the strip opens at 6, because the stretch from 5 to 6
            // belongs to the start cap.
            if (!open && skids(j - 1) && skids(j) && skids(j + 1)) {
                gl.Begin(GL_QUAD_STRIP);
                open = true;
                v = 0.0f;
            }
            if (!open)
                continue;
            corner(at(j).left, 0.0f, v, marks.GetAlphaAt(j));
            corner(at(j).right, 1.0f, v, marks.GetAlphaAt(j));
            // The v coordinate grows by the distance between cross-section middles, measured in
            // mark widths. It is advanced after the corners are sent, so a point gets the length
            // up to itself: with width 1 and steps of about 1.2 m, 0, 1.2, 2.4 and so on.
            if (j + 1 < count)
                v += (middle(at(j + 1)) - middle(at(j))).Length() / marks.GetWidth();
            if (!skids(j + 1)) {
                gl.End();
                open = false;
            }
        }
        if (open)
            gl.End();
        // Caps follow once the strips are finished. Blending depends on order, so mixing the two
        // passes would change pixels where marks overlap.
        ASSERT_TRUE(head->Apply(&params, nullptr));
        for (int j = 0; j + 1 < count; ++j) {
            // An end cap reaches from the last skidding point to the rolling one after it; a start
            // cap joins the first two skidding points. A lone skidding point between rolling ones
            // matches neither and draws nothing.
            const bool end = skids(j - 1) && skids(j) && !skids(j + 1);
            const bool start = !skids(j - 1) && skids(j) && skids(j + 1);
            if (!end && !start)
                continue;
            // The start cap is the end cap's texture turned by half a turn. In both cases the v =
            // 0 edge lies on the side of the run: at point j for an end cap, at point j + 1 for a
            // start cap.
            const float u0 = start ? 1.0f : 0.0f, u1 = start ? 0.0f : 1.0f;
            const float a0 = marks.GetAlphaAt(j), a1 = marks.GetAlphaAt(j + 1);
            gl.Begin(GL_QUADS);
            // GL_QUADS wants the corners in order around the outline, hence left, right, right,
            // left, unlike the left-right pairs of the strip.
            corner(at(j).left, u0, u0, a0);
            corner(at(j).right, u1, u0, a0);
            corner(at(j + 1).right, u1, u1, a1);
            corner(at(j + 1).left, u0, u1, a1);
            gl.End();
        }
        gl.Enable(GL_CULL_FACE);
    }

    // A wheel driven round a circle of radius 15 m, skidding in runs of 13 points with gaps
    // of 4; `steps` points 1.2 m apart, more than the marks' width, so each is committed.
    static constexpr float kStep = 1.2f / 15.0f;   // radians
    static void Drive(SkidMarks& marks, int steps, int start = 0)
    {
        for (int i = start; i < start + steps; ++i) {
            const float angle = float(i) * kStep;
            const Vector3 position(15.0f * std::cos(angle), 15.0f * std::sin(angle), 0.0f);
            const Quaternion heading = Quaternion::FromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), angle);
            // Indices 0 to 12 skid, 13 to 16 roll, and 17 begins the next run.
            marks.AddPoint(position, heading, i % 17 < 13);
        }
    }

    void ExpectTheDefinedPicture(SkidMarks& marks, const char* file)
    {
        RefPtr<Material> body = RefPtr<Material>::Adopt(device->GetMaterial("material.track.skidBody"));
        RefPtr<Material> head = RefPtr<Material>::Adopt(device->GetMaterial("material.track.skidHead"));
        BeginPicture();
        DrawByDefinition(marks, body.Get(), head.Get());
        const std::vector<std::uint8_t> expected = EndPicture();
        BeginPicture();
        marks.Draw();
        const std::vector<std::uint8_t> drawn = EndPicture();
        // A size mismatch must stop here, because the loop below indexes both pictures by the
        // length of one.
        ASSERT_EQ(drawn.size(), expected.size());
        int differing = 0;
        // A difference of one level per colour channel is tolerated as rounding; alpha is not
        // compared.
        for (std::size_t i = 0; i < drawn.size(); i += 4)
            differing += std::abs(int(drawn[i]) - int(expected[i])) > 1 ||
                         std::abs(int(drawn[i + 1]) - int(expected[i + 1])) > 1 ||
                         std::abs(int(drawn[i + 2]) - int(expected[i + 2])) > 1;
        EXPECT_EQ(differing, 0);
        // Two blank pictures would also match, so more than one percent of the pixels must differ
        // from the background.
        int marked = 0;
        for (std::size_t i = 0; i < drawn.size(); i += 4)
            marked += drawn[i] != 128 || drawn[i + 1] != 128 || drawn[i + 2] != 128;
        EXPECT_GT(marked, kSize * kSize / 100) << "the marks were drawn";
        EXPECT_TRUE(WriteRgbaPngFile(file, kSize, kSize, drawn.data()));
    }
};

TEST_F(SkidMarksGlTest, TheBufferDrawsEveryRunCapAndCoordinateAsDefined)
{
    SkidMarks marks(1.0f);
    // Runs begin at points 0, 17, 34, 51 and 68, hence five strips. The 70 points span about 5.6
    // radians, less than a full turn, so the runs do not lie on top of each other.
    Drive(marks, 70);
    ASSERT_FALSE(marks.IsWrapped());
    // The strips and caps are laid out here so they can be inspected before anything is drawn.
    marks.Layout();
    EXPECT_EQ(marks.GetStrips().size(), 5u) << "a run every 17 points";
    EXPECT_GT(marks.GetCaps().count, 0);
    ExpectTheDefinedPicture(marks, "skidmarks_runs.png");
}

TEST_F(SkidMarksGlTest, AWrappedRingFadesInAtItsOldEndAsDefined)
{
    SkidMarks marks(1.0f);
    Drive(marks, 300);
    ASSERT_TRUE(marks.IsWrapped());
    // Half a step on from the last committed point: the fade slides along.
    const float angle = 299.5f * kStep;
    // Point 299 skids (299 % 17 = 10), so this one continues its run, only 0.6 m further on and
    // thus less than the mark's width.
    marks.AddPoint(Vector3(15.0f * std::cos(angle), 15.0f * std::sin(angle), 0.0f),
                   Quaternion::FromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), angle), true);
    ExpectTheDefinedPicture(marks, "skidmarks_wrapped.png");
}

TEST_F(SkidMarksGlTest, TheBufferIsWrittenOnlyAfterAPointWasAdded)
{
    SkidMarks marks(1.0f);
    // The last point, 39, still skids (39 % 17 = 5), so the run is open when the rolling points
    // below arrive.
    Drive(marks, 40);
    GlCallCounter calls;
    calls.Watch<&GlEntryPoints::BufferDataARB>("BufferData");
    calls.Watch<&GlEntryPoints::BufferSubDataARB>("BufferSubData");
    calls.Watch<&GlEntryPoints::DrawArrays>("DrawArrays");
    calls.Watch<&GlEntryPoints::Begin>("Begin");
    BeginPicture();
    marks.Draw();
    EXPECT_EQ(calls["BufferSubData"], 1);
    EXPECT_EQ(calls["Begin"], 0) << "nothing drawn corner by corner";
    EXPECT_EQ(calls["DrawArrays"], int(marks.GetStrips().size()) + 1) << "a call a strip, one for the caps";
    // Counts are cleared so that the next expectation sees only the second Draw.
    calls.Reset();
    marks.Draw();
    EXPECT_EQ(calls["BufferData"] + calls["BufferSubData"], 0) << "nothing changed";
    // A rolling wheel adds nothing; a skidding one moves the newest cross-section.
    marks.AddPoint(Vector3(0.0f, 0.0f, 0.0f), Quaternion(), false);
    marks.AddPoint(Vector3(0.0f, 0.0f, 0.0f), Quaternion(), false);
    marks.Draw();
    EXPECT_EQ(calls["BufferData"] + calls["BufferSubData"], 1) << "the first of the two ended the run";
    calls.Reset();
    marks.AddPoint(Vector3(0.0f, 0.0f, 0.0f), Quaternion(), false);
    // The run has already ended, so another rolling point must leave the buffer untouched.
    marks.Draw();
    EXPECT_EQ(calls["BufferData"] + calls["BufferSubData"], 0);
    EndPicture();
}

}  // namespace
