// Vertex formats: expanding the compact layout, refusing broken ones, and the GL arrays they bind.

#include "render/VertexFormat.h"

#include "tests/render/RenderTestSupport.h"

using render_test::GlCallCounter;
using render_test::LogCapture;

namespace {

VertexFormatDesc PositionNormal()
{
    VertexFormatDesc desc;
    desc.stride = 24;
    desc.slots[kSlotPosition] = {kComponentFloat3, 0};
    desc.slots[kSlotNormal] = {kComponentFloat3, 12};
    return desc;
}

// Position, normal, tangent, binormal, colour and two coordinate sets (2 and 3 floats).
VertexFormatDesc Everything()
{
    VertexFormatDesc desc;
    desc.stride = 72;
    desc.slots[kSlotPosition] = {kComponentFloat3, 0};
    desc.slots[kSlotNormal] = {kComponentFloat3, 12};
    desc.slots[kSlotTangent] = {kComponentFloat3, 24};
    desc.slots[kSlotBinormal] = {kComponentFloat3, 36};
    desc.slots[kSlotColor] = {kComponentUByte4, 48};
    desc.slots[kSlotTexCoord0] = {kComponentFloat2, 52};
    desc.slots[kSlotTexCoord0 + 1] = {kComponentFloat3, 60};
    return desc;
}

bool TexCoordArrayOn(int unit)
{
    gl.ClientActiveTextureARB(GL_TEXTURE0 + static_cast<GLenum>(unit));
    const bool on = gl.IsEnabled(GL_TEXTURE_COORD_ARRAY);
    gl.ClientActiveTextureARB(GL_TEXTURE0);
    return on;
}

GLint TexCoordSize(int unit)
{
    GLint size = 0;
    gl.ClientActiveTextureARB(GL_TEXTURE0 + static_cast<GLenum>(unit));
    gl.GetIntegerv(GL_TEXTURE_COORD_ARRAY_SIZE, &size);
    gl.ClientActiveTextureARB(GL_TEXTURE0);
    return size;
}

GLint AttribArrayOn(GLuint index)
{
    GLint on = 0;
    gl.GetVertexAttribivARB(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED_ARB, &on);
    return on;
}

constexpr std::int32_t kIdentitySets[8] = {0, 1, 2, 3, 4, 5, 6, 7};

class VertexFormatGlTest : public render_test::GlTest {};

}  // namespace

TEST(VertexFormatTest, InitExpandsEachKind)
{
    VertexFormatDesc desc;
    desc.stride = 48;
    desc.slots[kSlotPosition] = {kComponentFloat3, 0};
    desc.slots[kSlotFree1] = {kComponentFloat4, 12};
    desc.slots[kSlotColor] = {kComponentUByte4, 28};
    desc.slots[kSlotTexCoord0] = {kComponentFloat2, 32};
    desc.slots[kSlotTexCoord0 + 7] = {kComponentFloat2, 40};
    VertexFormat format;
    ASSERT_TRUE(format.Init(desc));
    EXPECT_EQ(format.GetStride(), 48u);

    struct Expected {
        int slot;
        bool enabled;
        std::uint32_t components, type;
        bool normalized;
        std::uint32_t offset;
    };
    const Expected table[] = {
        {kSlotPosition, true, 3, GL_FLOAT, false, 0},
        {kSlotFree1, true, 4, GL_FLOAT, false, 12},
        {kSlotNormal, false, 0, 0, false, 0},
        {kSlotColor, true, 4, GL_UNSIGNED_BYTE, true, 28},
        {kSlotTexCoord0, true, 2, GL_FLOAT, false, 32},
        {kSlotTexCoord0 + 7, true, 2, GL_FLOAT, false, 40},
    };
    for (const Expected& e : table) {
        const VertexFormat::Attribute& a = format.GetAttribute(e.slot);
        EXPECT_EQ(a.enabled, e.enabled) << e.slot;
        EXPECT_EQ(a.components, e.components) << e.slot;
        EXPECT_EQ(a.type, e.type) << e.slot;
        EXPECT_EQ(a.normalized, e.normalized) << e.slot;
        EXPECT_EQ(a.offset, e.offset) << e.slot;
    }
    // Vertex 3, coordinate set 0: 3 * 48 + 32.
    EXPECT_EQ(format.GetAttribOffset(kSlotTexCoord0, 3), 176u);
    EXPECT_EQ(format.GetAttribOffset(kSlotPosition, 0), 0u);
}

TEST(VertexFormatTest, BrokenLayoutsAreRefusedWithOneLine)
{
    struct Case {
        const char* what;
        int slot;
        std::uint32_t kind, offset, stride;
        const char* line;
    };
    const Case cases[] = {
        {"unknown kind", kSlotNormal, 5, 12, 24, "VertexFormat: unknown component kind; slot=3 kind=5"},
        {"past the stride", kSlotTexCoord0, kComponentFloat2, 20, 24,
         "VertexFormat: attribute beyond the stride; slot=8 offset=20 size=8 stride=24"},
        {"offset equal to the stride", kSlotTexCoord0, kComponentFloat2, 24, 24,
         "VertexFormat: attribute beyond the stride; slot=8 offset=24 size=8 stride=24"},
        {"offset wrapping round", kSlotColor, kComponentUByte4, 0xFFFFFFFEu, 24,
         "VertexFormat: attribute beyond the stride; slot=6 offset=4294967294 size=4 stride=24"},
    };
    for (const Case& c : cases) {
        VertexFormatDesc desc = PositionNormal();
        desc.stride = c.stride;
        desc.slots[c.slot] = {c.kind, c.offset};
        LogCapture log;
        VertexFormat format;
        EXPECT_FALSE(format.Init(desc)) << c.what;
        EXPECT_EQ(log.Errors(), std::vector<std::string>{c.line}) << c.what;
        EXPECT_EQ(format.GetStride(), 0u) << c.what;
        EXPECT_FALSE(format.GetAttribute(kSlotPosition).enabled) << c.what;
    }
    // An attribute ending exactly at the stride is fine.
    VertexFormatDesc exact = PositionNormal();
    VertexFormat format;
    EXPECT_TRUE(format.Init(exact));
}

TEST_F(VertexFormatGlTest, PositionAndNormalSwitchOffEveryTextureCoordinateArray)
{
    VertexFormat everything;
    ASSERT_TRUE(everything.Init(Everything()));
    everything.BindArrays(kIdentitySets);
    EXPECT_TRUE(TexCoordArrayOn(0));
    EXPECT_TRUE(TexCoordArrayOn(1));
    EXPECT_EQ(TexCoordSize(0), 2);
    EXPECT_EQ(TexCoordSize(1), 3);
    EXPECT_FALSE(TexCoordArrayOn(2));
    EXPECT_TRUE(gl.IsEnabled(GL_COLOR_ARRAY));
    EXPECT_EQ(AttribArrayOn(kSlotTangent), 1);
    EXPECT_EQ(AttribArrayOn(kSlotBinormal), 1);

    VertexFormat plain;
    ASSERT_TRUE(plain.Init(PositionNormal()));
    plain.BindArrays(kIdentitySets);
    EXPECT_TRUE(gl.IsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(gl.IsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(gl.IsEnabled(GL_COLOR_ARRAY));
    for (int unit = 0; unit < device->GetTextureUnitCount(); ++unit)
        EXPECT_FALSE(TexCoordArrayOn(unit)) << unit;
    EXPECT_EQ(AttribArrayOn(kSlotTangent), 0);
    GLint stride = 0;
    gl.GetIntegerv(GL_VERTEX_ARRAY_STRIDE, &stride);
    EXPECT_EQ(stride, 24);
    VertexFormat::ResetArrays();
    EXPECT_FALSE(gl.IsEnabled(GL_VERTEX_ARRAY));
}

TEST_F(VertexFormatGlTest, BindingTheSameFormatAgainOnlySetsPointers)
{
    VertexFormat format;
    ASSERT_TRUE(format.Init(Everything()));
    format.BindArrays(kIdentitySets);

    GlCallCounter calls;
    calls.Watch<&GlEntryPoints::EnableClientState>("EnableClientState");
    calls.Watch<&GlEntryPoints::DisableClientState>("DisableClientState");
    calls.Watch<&GlEntryPoints::EnableVertexAttribArrayARB>("EnableVertexAttribArrayARB");
    calls.Watch<&GlEntryPoints::DisableVertexAttribArrayARB>("DisableVertexAttribArrayARB");
    calls.Watch<&GlEntryPoints::VertexPointer>("VertexPointer");
    calls.Watch<&GlEntryPoints::TexCoordPointer>("TexCoordPointer");
    calls.Watch<&GlEntryPoints::VertexAttribPointerARB>("VertexAttribPointerARB");
    format.BindArrays(kIdentitySets);
    EXPECT_EQ(calls["EnableClientState"], 0);
    EXPECT_EQ(calls["DisableClientState"], 0);
    EXPECT_EQ(calls["EnableVertexAttribArrayARB"], 0);
    EXPECT_EQ(calls["DisableVertexAttribArrayARB"], 0);
    EXPECT_EQ(calls["VertexPointer"], 1);
    EXPECT_EQ(calls["TexCoordPointer"], 2);
    EXPECT_EQ(calls["VertexAttribPointerARB"], 2);
    VertexFormat::ResetArrays();
}

TEST_F(VertexFormatGlTest, EachUnitReadsTheCoordinateSetItIsGiven)
{
    VertexFormat format;
    ASSERT_TRUE(format.Init(Everything()));
    // Unit 0 takes set 1, unit 1 set 0, unit 2 a set the format lacks, unit 3 none.
    const std::int32_t sets[8] = {1, 0, 5, -1, -1, -1, -1, -1};
    format.BindArrays(sets);
    EXPECT_EQ(TexCoordSize(0), 3);
    EXPECT_EQ(TexCoordSize(1), 2);
    EXPECT_FALSE(TexCoordArrayOn(2));
    EXPECT_FALSE(TexCoordArrayOn(3));
    GLint active = 0;
    gl.GetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    VertexFormat::ResetArrays();
}

TEST_F(VertexFormatGlTest, WithoutVertexProgramsTheFreeSlotsAreOnlyTracked)
{
    ASSERT_TRUE(SetShaders(false));
    VertexFormat format;
    ASSERT_TRUE(format.Init(Everything()));
    GlCallCounter calls;
    calls.Watch<&GlEntryPoints::EnableVertexAttribArrayARB>("EnableVertexAttribArrayARB");
    calls.Watch<&GlEntryPoints::VertexAttribPointerARB>("VertexAttribPointerARB");
    format.BindArrays(kIdentitySets);
    EXPECT_EQ(calls.Total(), 0);
    EXPECT_TRUE(gl.IsEnabled(GL_VERTEX_ARRAY));
    VertexFormat::ResetArrays();
}
