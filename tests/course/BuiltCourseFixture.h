#pragma once
// A course as the build makes it (the run directory's Resource/), brought into a world on Mesa
// and Bullet with every mesh of the main view, for the tests of each built course. A test
// names its course and checks that course's own facts with the helpers below:
//
//     class PineValleyTest : public BuiltCourseTest {
//     protected:
//         PineValleyTest() : BuiltCourseTest("course.pineValley") {}
//     };
//     TEST_F(PineValleyTest, ...) { ExpectEveryFileLoads(4u, 23); ... }

#include "course/Course.h"
#include "course/CourseTrack.h"
#include "tests/support/TestPaths.h"

#include "core/ConfigValue.h"
#include "core/DataRoot.h"
#include "core/ResourceManager.h"
#include "platform/Gl.h"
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
#include <memory>
#include <string>
#include <vector>

class BuiltCourseTest : public render_test::GlTest {
protected:
    explicit BuiltCourseTest(const char* courseId) : courseId_(courseId) {}

    void SetUp() override
    {
        GlTest::SetUp();
        CreateResourceManager(GameRunPath("/Resource"));
        CreateDataRoot(GameRunPath("/Resource/Data"));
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
        course.reset(CreateCourse(courseId_));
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
        // What a test that draws a frame left switched on.
        gl.Disable(GL_LIGHTING);
        gl.Disable(GL_LIGHT0);
        gl.Disable(GL_CULL_FACE);
        ClearMaterialClasses();
        DestroyAnimationRegistry();
        DestroyDataRoot();
        DestroyResourceManager();
        ClearConfigValues();
        GlTest::TearDown();
    }

    // The course node's locator of that name; a failure and an empty locator when there is none.
    const Locator& FindLocator(const char* name) const
    {
        const Locator* locator = track->GetCourseNode()->FindLocator(name);
        EXPECT_NE(locator, nullptr) << name;
        static const Locator kNone;
        return locator ? *locator : kNone;
    }

    // Every mesh, sky element and start light of the course node, the mini map, the low-detail
    // course and the pit crew load without an error; the course has its 12 pits, the given
    // number of cameras and gates, 4 checkpoints, and fog.
    void ExpectEveryFileLoads(std::size_t cameras, int gates)
    {
        EXPECT_TRUE(log.Errors().empty()) << log.All();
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
        EXPECT_EQ(track->GetCameras().size(), cameras);
        EXPECT_EQ(track->GetTrackpoints(false).GetCount(), gates);
        EXPECT_EQ(track->GetTrackpoints(false).checkpointDistances.size(), 4u);
        EXPECT_TRUE(track->IsFogEnabled());
    }

    // The ground (x0, y0) .. (x1, y1) ends at a wall all round: a ray at a car's height, cast
    // inwards from 5 m outside the ground's edge at points along each side, meets something solid
    // at the edge, not the course 100 m further in (or nothing, off the end of the world).
    void ExpectAWallRoundTheGround(float x0, float y0, float x1, float y1)
    {
        constexpr float kOutside = 5.0f;
        constexpr float kHeight = 0.6f;
        struct Side {
            Vector3 from, to;   // the side's ends, 5 m outside it
            Vector3 inwards;
        };
        const Side sides[] = {
            {Vector3(x0, y0 - kOutside, kHeight), Vector3(x1, y0 - kOutside, kHeight), Vector3(0, 1, 0)},
            {Vector3(x0, y1 + kOutside, kHeight), Vector3(x1, y1 + kOutside, kHeight), Vector3(0, -1, 0)},
            {Vector3(x0 - kOutside, y0, kHeight), Vector3(x0 - kOutside, y1, kHeight), Vector3(1, 0, 0)},
            {Vector3(x1 + kOutside, y0, kHeight), Vector3(x1 + kOutside, y1, kHeight), Vector3(-1, 0, 0)},
        };
        for (const Side& side : sides) {
            for (float share : {0.05f, 0.3f, 0.5f, 0.7f, 0.95f}) {
                const Vector3 origin = side.from + (side.to - side.from) * share;
                SCOPED_TRACE("from (" + std::to_string(origin.x) + ", " + std::to_string(origin.y) + ")");
                RaycastHit hit;
                ASSERT_TRUE(env->Raycast(origin, side.inwards, 100.0f, &hit)) << "nothing at the edge";
                EXPECT_NEAR(hit.distance, kOutside, 0.1f);
            }
        }
    }

    // Drives a point at 50 m/s in 5 ms steps through the centres of the gates of path (indexes,
    // the first the start) and returns every gate the track reports passed, in order.
    std::vector<int> Drive(const std::vector<int>& path) const
    {
        const TrackpointSet& set = track->GetTrackpoints(false);
        std::vector<Trackpoint*> passed;
        int gate = path.front();
        constexpr float kStep = 50.0f * 0.005f;
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            const Vector3 from = set.GetGate(path[i])->centre;
            const Vector3 to = set.GetGate(path[i + 1])->centre;
            const float length = Vector3::Distance(from, to);
            // The last point lies a little past the gate's centre.
            const int steps = int(std::ceil(length / kStep)) + 1;
            for (int step = 1; step <= steps; ++step) {
                const Vector3 point = from + (to - from) * (std::min(float(step) * kStep, length + 0.05f) / length);
                gate = track->AdvanceTrackpoint(false, point, gate, passed);
            }
        }
        std::vector<int> indexes;
        for (const Trackpoint* p : passed)
            indexes.push_back(p->index);
        return indexes;
    }

    // Drives a lap on the road (gates 0 to lapEnd, back to 0) and one through the pit lane (0 to
    // split, the pit gates, lapEnd, 0): each passes its gates once in order, meets checkpoints 2,
    // 3, 4 and the lap at the start line, and only the second passes pit gates.
    void ExpectBothLapsPassTheGatesInOrder(int split, const std::vector<int>& pitGates, int lapEnd)
    {
        std::vector<int> road;
        for (int i = 0; i <= lapEnd; ++i)
            road.push_back(i);
        road.push_back(0);
        std::vector<int> pits;
        for (int i = 0; i <= split; ++i)
            pits.push_back(i);
        pits.insert(pits.end(), pitGates.begin(), pitGates.end());
        pits.push_back(lapEnd);
        pits.push_back(0);

        const TrackpointSet& set = track->GetTrackpoints(false);
        for (const std::vector<int>* path : {&road, &pits}) {
            const std::vector<int> passed = Drive(*path);
            EXPECT_EQ(passed, std::vector<int>(path->begin() + 1, path->end()));
            std::vector<int> checkpoints;
            for (int index : passed)
                if (set.GetGate(index)->checkpoint != -1)
                    checkpoints.push_back(set.GetGate(index)->checkpoint + 1);
            EXPECT_EQ(checkpoints, (std::vector<int>{2, 3, 4, 1})) << "and the lap at the start line";
            bool pitGatesPassed = false;
            for (int index : passed)
                pitGatesPassed = pitGatesPassed || set.GetGate(index)->pit;
            EXPECT_EQ(pitGatesPassed, path == &pits);
        }
    }

    LogCapture log;
    SceneEnv* env = nullptr;
    AnimationManager animations;
    std::unique_ptr<Course> course;
    std::unique_ptr<CourseTrack> track;

private:
    const char* courseId_;
};
