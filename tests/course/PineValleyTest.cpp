// The second circuit, "course.pineValley", as the build makes it (the run directory's
// Resource/), brought into a world on Mesa and Bullet: every file it names loads, every grid
// place stands on the road and every pit on the pit lane, and a point driven round its gates,
// on the road and through the pit lane, meets them all in order.

#include "tests/course/BuiltCourseFixture.h"

#include <cstdio>
#include <vector>

namespace {

constexpr std::uint32_t kRoadSurface = 1;

class PineValleyTest : public BuiltCourseTest {
protected:
    PineValleyTest() : BuiltCourseTest("course.pineValley") {}

    // Where a ray straight down from above a locator meets the course.
    bool GroundUnder(const char* locator, RaycastHit& hit) const
    {
        const Locator* found = track->GetCourseNode()->FindLocator(locator);
        EXPECT_NE(found, nullptr) << locator;
        return found && env->Raycast(found->transform.GetTranslation() + Vector3(0, 0, 2.0f), Vector3(0, 0, -1), 10.0f, &hit);
    }
};

TEST_F(PineValleyTest, EveryFileTheCourseNamesLoads)
{
    EXPECT_STREQ(course->GetFolder(), "Course/PineValley");
    ExpectEveryFileLoads(4u, 24);
}

TEST_F(PineValleyTest, TheGridStandsOnTheRoadAndThePitsOnThePitLane)
{
    for (int n = 1; n <= 12; ++n) {
        char name[16];
        RaycastHit hit;
        std::snprintf(name, sizeof name, "Grid%02d", n);
        ASSERT_TRUE(GroundUnder(name, hit)) << name;
        EXPECT_EQ(hit.surface, kRoadSurface) << name << " stands on surface " << hit.surface;
        EXPECT_NEAR(hit.point.z, 0.0f, 1e-3f) << name;
        // The pit lane lies level with the road, the grass a little below both.
        std::snprintf(name, sizeof name, "Pit%02d", n);
        ASSERT_TRUE(GroundUnder(name, hit)) << name;
        EXPECT_NEAR(hit.point.z, 0.0f, 1e-3f) << name << " is not on the pit lane";
        EXPECT_NE(hit.surface, kRoadSurface) << name;
    }
}

// A car that leaves the course meets a wall at the grass's edge, not the end of the world.
TEST_F(PineValleyTest, AWallStandsRoundTheGrass)
{
    ExpectAWallRoundTheGround(-280.0f, -60.0f, 200.0f, 300.0f);
}

TEST_F(PineValleyTest, APointDrivenThroughTheGatesPassesEachOnceInOrder)
{
    // Indexes: 0 the start line, 17 the split before the pit lane, 20-23 the pit lane (20 in its
    // entry funnel), 19 the lap's last gate.
    ExpectBothLapsPassTheGatesInOrder(17, {20, 21, 22, 23}, 19);
    const TrackpointSet& set = track->GetTrackpoints(false);
    EXPECT_EQ(set.lapEnd, 19);
    // The lap measured along the road's gates: a little under the centreline's 1,120 m.
    EXPECT_GT(set.gateDistances[0], 1050.0f);
    EXPECT_LT(set.gateDistances[0], 1121.0f);
}

}  // namespace
