// The second circuit, "course.pineValley", as the build makes it (the run directory's
// Resource/), brought into a world on Mesa and Bullet: every file it names loads, every grid
// place stands on the road and every pit on the pit lane, and a point driven round its gates,
// on the road and through the pit lane, meets them all in order.

#include "course/Course.h"
#include "course/CourseTrack.h"

#include "core/ConfigValue.h"
#include "core/DataRoot.h"
#include "core/ResourceManager.h"
#include "platform/Physics.h"
#include "render/AnimationManager.h"
#include "render/AnimationRegistry.h"
#include "render/Fog.h"
#include "render/Locator.h"
#include "render/MaterialCache.h"
#include "render/Node.h"
#include "render/NodeFileLoad.h"
#include "render/RenderDevice.h"
#include "render/TextureCache.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using render_test::GlTest;

constexpr std::uint32_t kRoadSurface = 1;

class PineValleyTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        CreateResourceManager(GAME_RUN_DIR "/Resource");
        CreateDataRoot(GAME_RUN_DIR "/Resource/Data");
        RegisterStandardMaterialClass();
        CreateAnimationRegistry();
        device->CreateProgramCache();
        device->SetPassMode(RenderDevice::kPassNormal);
        CreateBuiltInTextures(*device);
        ASSERT_TRUE(CreatePhysicsSdk());
        env = SceneEnv::Create(0.0f);
        ASSERT_NE(env, nullptr);
        env->SetPhysicsStep(5);
        DeclareConfigInt("graphicDetail", 1)->SetInt(2);  // every mesh of the main view
        course.reset(CreateCourse("course.pineValley"));
        ASSERT_NE(course, nullptr);
        track.reset(course->CreateTrack(env, false, true, &animations));
    }
    void TearDown() override
    {
        track.reset();
        course.reset();
        SceneEnv::Destroy(env);
        ReleasePhysicsSdk();
        EndDrawableFog();
        ReleaseBuiltInTextures(*device);
        device->ClearCaches();
        device->DestroyProgramCache();
        ClearMaterialClasses();
        DestroyAnimationRegistry();
        DestroyDataRoot();
        DestroyResourceManager();
        ClearConfigValues();
        GlTest::TearDown();
    }

    // Where a ray straight down from above a locator meets the course.
    bool GroundUnder(const char* locator, RaycastHit& hit) const
    {
        const Locator* found = track->GetCourseNode()->FindLocator(locator);
        EXPECT_NE(found, nullptr) << locator;
        return found && env->Raycast(found->transform.GetTranslation() + Vector3(0, 0, 2.0f), Vector3(0, 0, -1), 10.0f, &hit);
    }

    LogCapture log;
    SceneEnv* env = nullptr;
    AnimationManager animations;
    std::unique_ptr<Course> course;
    std::unique_ptr<CourseTrack> track;
};

TEST_F(PineValleyTest, EveryFileTheCourseNamesLoads)
{
    EXPECT_TRUE(log.Errors().empty()) << log.All();
    EXPECT_STREQ(course->GetFolder(), "Course/PineValley");
    EXPECT_EQ(course->GetMeshes().size(), 4u);
    EXPECT_EQ(track->GetCourseNode()->GetChildCount(), 4 + 2 + 3) << "meshes, sky elements, start lights";
    for (int i = 0; i < track->GetCourseNode()->GetChildCount(); ++i)
        EXPECT_FALSE(track->GetCourseNode()->GetChild(i)->IsPlaceholder()) << i;
    for (const std::string& extra : {course->GetMiniMap().mesh, std::string(course->GetMergeLessPath())}) {
        Node* node = LoadNode(extra.c_str());
        EXPECT_FALSE(node->IsPlaceholder()) << extra;
        EXPECT_GT(node->GetMeshCount(), 0) << extra;
        node->Release();
    }
    ASSERT_NE(track->GetPitStopEntity(), nullptr);
    EXPECT_FALSE(track->GetPitStopEntity()->GetSceneNode()->IsPlaceholder());
    EXPECT_EQ(track->GetPitCount(), 12);
    EXPECT_EQ(track->GetCameras().size(), 4u);
    EXPECT_EQ(track->GetTrackpoints(false).GetCount(), 23);
    EXPECT_EQ(track->GetTrackpoints(false).checkpointDistances.size(), 4u);
    EXPECT_TRUE(track->IsFogEnabled());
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

// Drives a point at 50 m/s in 5 ms steps through the centres of the gates of path (indexes, the
// first the start) and returns every gate the track reports passed, in order.
std::vector<int> Drive(const CourseTrack& track, const std::vector<int>& path)
{
    const TrackpointSet& set = track.GetTrackpoints(false);
    std::vector<Trackpoint*> passed;
    int gate = path.front();
    constexpr float kStep = 50.0f * 0.005f;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const Vector3 from = set.GetGate(path[i])->centre;
        const Vector3 to = set.GetGate(path[i + 1])->centre;
        const float length = Vector3::Distance(from, to);
        const int steps = int(std::ceil(length / kStep)) + 1;
        for (int step = 1; step <= steps; ++step) {
            const Vector3 point = from + (to - from) * (std::min(float(step) * kStep, length + 0.05f) / length);
            gate = track.AdvanceTrackpoint(false, point, gate, passed);
        }
    }
    std::vector<int> indexes;
    for (const Trackpoint* p : passed)
        indexes.push_back(p->index);
    return indexes;
}

TEST_F(PineValleyTest, APointDrivenThroughTheGatesPassesEachOnceInOrder)
{
    // Indexes: 0 the start line, 17 the split before the pit lane, 20-22 the pit lane, 19 the
    // lap's last gate.
    std::vector<int> road;
    for (int i = 0; i <= 19; ++i)
        road.push_back(i);
    road.push_back(0);
    std::vector<int> pits;
    for (int i = 0; i <= 17; ++i)
        pits.push_back(i);
    for (int i : {20, 21, 22, 19, 0})
        pits.push_back(i);

    const TrackpointSet& set = track->GetTrackpoints(false);
    for (const std::vector<int>* path : {&road, &pits}) {
        const std::vector<int> passed = Drive(*track, *path);
        EXPECT_EQ(passed, std::vector<int>(path->begin() + 1, path->end()));
        std::vector<int> checkpoints;
        for (int index : passed)
            if (set.GetGate(index)->checkpoint != -1)
                checkpoints.push_back(set.GetGate(index)->checkpoint + 1);
        EXPECT_EQ(checkpoints, (std::vector<int>{2, 3, 4, 1})) << "and the lap at the start line";
        bool pitGates = false;
        for (int index : passed)
            pitGates = pitGates || set.GetGate(index)->pit;
        EXPECT_EQ(pitGates, path == &pits);
    }
    EXPECT_EQ(set.lapEnd, 19);
    // The lap measured along the road's gates: a little under the centreline's 1,120 m.
    EXPECT_GT(set.gateDistances[0], 1050.0f);
    EXPECT_LT(set.gateDistances[0], 1121.0f);
}

}  // namespace
