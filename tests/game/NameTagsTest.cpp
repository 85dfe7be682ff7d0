// Name tags without drawing, under a fixed perspective camera: three seconds from the frame a tag
// shows (drawn at +3000, hidden from +3001), hidden as its car leaves the view and shown again on
// its return; two cars in one place show the nearer, the other once they part; the label and
// marker sizes by depth; users beyond the racing users; plate and marker colours; the margin.

#include "game/NameTags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const Matrix4 kProjection = Matrix4::Perspective(0.7853982f, 4.0f / 3.0f, 0.1f, 1000.0f);

NameTagEntry At(int user, float x, float z, bool visible = true)
{
    NameTagEntry entry;
    entry.user = user;
    entry.anchor = Vector3(x, 0.0f, z);
    entry.distance = -z;
    entry.visible = visible;
    return entry;
}

struct Tags {
    explicit Tags(int users) : tags(std::size_t(users)), aspects(std::size_t(users), 4.0f), scales(std::size_t(users), 1.0f)
    {
    }
    void Run(std::vector<NameTagEntry> entries, std::uint32_t now, int racing = 12)
    {
        SortNameTagEntries(entries);
        RunNameTagPass(entries, tags, racing, kProjection, now, aspects, scales);
    }
    std::vector<NameTagState> tags;
    std::vector<float> aspects;
    std::vector<float> scales;
};

TEST(NameTagsTest, ShownForThreeSecondsThenExpiredUntilTheCarLeaves)
{
    Tags t(1);
    t.Run({At(0, 0.0f, -20.0f)}, 1000);
    EXPECT_EQ(t.tags[0].state, kNameTagShown);
    EXPECT_EQ(t.tags[0].shownAt, 1000u);
    t.Run({At(0, 0.0f, -20.0f)}, 4000);
    EXPECT_EQ(t.tags[0].state, kNameTagShown);
    t.Run({At(0, 0.0f, -20.0f)}, 4001);
    EXPECT_EQ(t.tags[0].state, kNameTagExpired);
    t.Run({At(0, 0.0f, -20.0f)}, 9000);
    EXPECT_EQ(t.tags[0].state, kNameTagExpired);   // still in view: stays hidden
    t.Run({At(0, 0.0f, -20.0f, false)}, 9100);
    EXPECT_EQ(t.tags[0].state, kNameTagHidden);
    t.Run({At(0, 0.0f, -20.0f)}, 9200);
    EXPECT_EQ(t.tags[0].state, kNameTagShown);
    // Leaving the view while shown hides it at once.
    t.Run({At(0, 0.0f, -20.0f, false)}, 9300);
    EXPECT_EQ(t.tags[0].state, kNameTagHidden);
    EXPECT_EQ(t.tags[0].shownAt, 0u);
}

TEST(NameTagsTest, TwoCarsInOnePlaceShowTheNearerThenTheOtherForItsOwnThreeSeconds)
{
    Tags t(2);
    t.Run({At(1, 0.0f, -20.5f), At(0, 0.0f, -20.0f)}, 1000);
    EXPECT_EQ(t.tags[0].state, kNameTagShown);   // nearer
    EXPECT_EQ(t.tags[1].state, kNameTagHidden);
    t.Run({At(1, 0.0f, -20.5f), At(0, 0.0f, -20.0f)}, 2000);
    EXPECT_EQ(t.tags[1].state, kNameTagHidden);
    // They part: the far one shows from now.
    t.Run({At(1, 15.0f, -20.5f), At(0, 0.0f, -20.0f)}, 2500);
    EXPECT_EQ(t.tags[1].state, kNameTagShown);
    EXPECT_EQ(t.tags[1].shownAt, 2500u);
    t.Run({At(1, 15.0f, -20.5f), At(0, 0.0f, -20.0f)}, 4001);
    EXPECT_EQ(t.tags[0].state, kNameTagExpired);
    EXPECT_EQ(t.tags[1].state, kNameTagShown);
    t.Run({At(1, 15.0f, -20.5f), At(0, 0.0f, -20.0f)}, 5501);
    EXPECT_EQ(t.tags[1].state, kNameTagExpired);
}

TEST(NameTagsTest, LabelAndMarkerSizesFollowTheDepth)
{
    const struct {
        float depth;
        float label;
        float marker;
    } cases[] = {{20.0f, 1.0f, 0.2f}, {40.0f, 2.0f, 0.25f}, {1.0f, 0.05f, 0.025f}};
    for (const auto& c : cases) {
        const NameTagShape shape = MakeNameTagShape(Vector3(1.0f, 2.0f, -c.depth), 4.0f, 1.0f);
        EXPECT_FLOAT_EQ(shape.labelHeight, c.label) << c.depth;
        EXPECT_FLOAT_EQ(shape.markerHeight, c.marker) << c.depth;
        EXPECT_FLOAT_EQ(shape.labelMax.x - shape.labelMin.x, 4.0f * c.label) << c.depth;
        EXPECT_FLOAT_EQ(shape.labelMin.y, 2.0f + c.marker + 0.005f) << c.depth;
    }
    EXPECT_FLOAT_EQ(MakeNameTagShape(Vector3(0, 0, -20.0f), 4.0f, 2.0f).markerHeight, 0.4f);
}

TEST(NameTagsTest, UsersBeyondTheRacingUsersAndTagsWithoutLabelsGetNothing)
{
    Tags t(3);
    t.aspects[1] = 0.0f;   // no label
    t.Run({At(0, -15.0f, -20.0f), At(1, 0.0f, -20.0f), At(2, 15.0f, -20.0f)}, 1000, 2);
    EXPECT_EQ(t.tags[0].state, kNameTagShown);
    EXPECT_EQ(t.tags[1].state, kNameTagHidden);
    EXPECT_EQ(t.tags[2].state, kNameTagHidden);
}

TEST(NameTagsTest, PlateAndMarkerColours)
{
    auto same = [](const Vector4& a, const Vector4& b) {
        return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f && std::abs(a.z - b.z) < 1e-4f &&
               std::abs(a.w - b.w) < 1e-4f;
    };
    EXPECT_TRUE(same(NameTagPlateColour(0, 1, 4), Vector4(1, 1, 1, 0.7f)));
    EXPECT_TRUE(same(NameTagPlateColour(5, 0, 8), Vector4(0, 1, 1, 0.7f)));
    EXPECT_TRUE(same(NameTagPlateColour(3, 2, 4), Vector4(0.263f, 0.733f, 0.573f, 0.7f)));   // 2 teams, user 3 of 4
    EXPECT_TRUE(same(NameTagPlateColour(0, 2, 4), Vector4(1, 0.718f, 0.149f, 0.7f)));
    EXPECT_TRUE(same(NameTagPlateColour(2, 4, 3), Vector4(1, 0.718f, 0.149f, 0.7f)));        // 3 / 4 is 0
    EXPECT_TRUE(same(NameTagMarkerColour(true, false), Vector4(0.153f, 0.549f, 1, 0.7f)));
    EXPECT_TRUE(same(NameTagMarkerColour(false, true), Vector4(0.349f, 0.38f, 0.388f, 0.7f)));
    EXPECT_TRUE(same(NameTagMarkerColour(false, false), Vector4(0.977f, 0.137f, 0.137f, 0.7f)));
    EXPECT_FLOAT_EQ(NameTagMargin(400.0f), 0.0f);    // wider than the label
    EXPECT_FLOAT_EQ(NameTagMargin(0.0f), 64.0f);     // a quarter at most
    EXPECT_FLOAT_EQ(NameTagMargin(156.0f), 35.0f);
}

}  // namespace

// The border tags on a 1024 x 768 screen for a tag 100 pixels wide: distance fades and colours
// the tag, direction puts it on its edge, pulled inward by its half size.
TEST(BorderTagTest, DistanceColoursAndDirectionPlacesTheTag)
{
    struct Case {
        const char* what;
        Vector3 relative;
        bool shown;
        Vector4 colour;
        float x, y;   // negative: not checked
    };
    const Case cases[] = {
        {"61 m: none", Vector3(0.0f, 61.0f, 0.0f), false, Vector4(), -1.0f, -1.0f},
        {"at the car itself: none", Vector3(0.0f, 0.0f, 0.0f), false, Vector4(), -1.0f, -1.0f},
        {"55 m: half faded", Vector3(0.0f, 55.0f, 0.0f), true, Vector4(5.0f / 55.0f, 1.0f - 5.0f / 55.0f, 0.0f, 0.5f), 512.0f, 758.4f},
        {"5 m: red", Vector3(0.0f, -5.0f, 0.0f), true, Vector4(1.0f, 0.0f, 0.0f, 1.0f), 512.0f, 9.6f},
        {"10 m: half red", Vector3(10.0f, 0.0f, 0.0f), true, Vector4(0.5f, 0.5f, 0.0f, 1.0f), 994.0f, 384.0f},
        {"straight behind", Vector3(0.0f, -20.0f, 0.0f), true, Vector4(0.25f, 0.75f, 0.0f, 1.0f), 512.0f, 9.6f},
        {"straight left", Vector3(-20.0f, 0.0f, 0.0f), true, Vector4(0.25f, 0.75f, 0.0f, 1.0f), 30.0f, 384.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BorderTag tag = PlaceBorderTag(c.relative, 100.0f, 1024.0f, 768.0f);
        EXPECT_EQ(tag.shown, c.shown);
        if (!c.shown)
            continue;
        EXPECT_NEAR(tag.colour.x, c.colour.x, 1e-5f);
        EXPECT_NEAR(tag.colour.y, c.colour.y, 1e-5f);
        EXPECT_NEAR(tag.colour.z, c.colour.z, 1e-5f);
        EXPECT_NEAR(tag.colour.w, c.colour.w, 1e-5f);
        EXPECT_NEAR(tag.x, c.x, 1e-3f);
        EXPECT_NEAR(tag.y, c.y, 1e-3f);
        EXPECT_FLOAT_EQ(tag.halfWidth, 30.0f);
        EXPECT_FLOAT_EQ(tag.halfHeight, 9.6f);
    }
}

// A car ahead and to the right puts its tag on the top edge right of the middle, pulled inward;
// one further round lands on the right edge above the middle; everything stays on the screen.
TEST(BorderTagTest, TagsFollowTheDirectionRoundTheEdges)
{
    const BorderTag aheadRight = PlaceBorderTag(Vector3(5.0f, 20.0f, 0.0f), 100.0f, 1024.0f, 768.0f);
    EXPECT_FLOAT_EQ(aheadRight.y, 768.0f - 9.6f);
    EXPECT_GT(aheadRight.x, 512.0f);
    const BorderTag sideAhead = PlaceBorderTag(Vector3(20.0f, 5.0f, 0.0f), 100.0f, 1024.0f, 768.0f);
    EXPECT_FLOAT_EQ(sideAhead.x, 1024.0f - 30.0f);
    EXPECT_GT(sideAhead.y, 384.0f);
    for (int degrees = -180; degrees <= 180; degrees += 5) {
        const float a = float(degrees) * 3.14159265f / 180.0f;
        const BorderTag tag = PlaceBorderTag(Vector3(20.0f * std::sin(a), 20.0f * std::cos(a), 0.0f), 100.0f, 1024.0f, 768.0f);
        SCOPED_TRACE(degrees);
        EXPECT_GE(tag.x, 0.0f);
        EXPECT_LE(tag.x, 1024.0f);
        EXPECT_GE(tag.y, 0.0f);
        EXPECT_LE(tag.y, 768.0f);
    }
}
