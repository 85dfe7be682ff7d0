// The room mirror's cars on "harbourLoop" as the build makes it: two sample cars, the second
// nine metres behind the first, seen in the first car's mirror. Below the mirror's highest detail
// the car behind is its low-detail stand-in: it covers the glass where the full car does, in the
// same colours, for a fraction of the full car's draws.

#include "game/LowDetailCar.h"
#include "game/RaceCarViews.h"
#include "game/RaceRoomMirror.h"
#include "game/RaceSim.h"
#include "game/RoomMirror.h"

#include "car/Car.h"
#include "course/Course.h"
#include "course/CourseTrack.h"
#include "device/Screenshot.h"
#include "platform/Gl.h"
#include "render/AnimationManager.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/RenderDevice.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/game/HarbourRaceGlTest.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class RoomMirrorCarsGlTest : public HarbourRaceGlTest {
protected:
    // What the glass shows (inside the frame's edge) with the car behind (distance metres back)
    // and without it, and the draws and triangles the car behind added. MIRROR_PICTURES=<folder>
    // writes the glass with the car as "mirror_<distance>m_<full|low>.png".
    struct Glass {
        int width = 0, height = 0;
        std::vector<std::uint8_t> with, without;
        std::uint32_t carDraws = 0;
        std::uint32_t carTriangles = 0;
        bool far = false;                  // the stand-in showed its far picture
    };

    Glass Look(bool lowDetail, float distance)
    {
        Glass glass;
        RefPtr<Camera> camera;
        std::unique_ptr<RoomMirror> mirror = CreateRoomMirror(camera, env);
        mirror->SetLowDetailCars(lowDetail);
        const std::int32_t* viewport = device->GetViewport();
        const int width = viewport[2] - viewport[0];
        const int height = viewport[1] - viewport[3];
        if (!LoadCarRoomMirror(*mirror, race->GetCar(0), course->GetRoomMirrorMeshes(), race->GetTrack()->GetSkyNodes()))
            return glass;
        mirror->Layout(width, height, float(width), float(height));
        mirror->SetOwnSlot(0);
        mirror->SetEnabled(true);
        if (!mirror->IsEnabled() || !PlaceRoomMirrorCamera(camera.Get(), race->GetCar(0)))
            return glass;
        Vector3 position, velocity;
        Quaternion orientation;
        GetCarFrame(race->GetCar(0), position, orientation, velocity);
        const Vector3 forward = orientation.RotateVector(Vector3(0.0f, 1.0f, 0.0f));
        RefPtr<Camera> view = RefPtr<Camera>::Adopt(
            new Camera(position - forward * 7.0f + Vector3(0.0f, 0.0f, 2.2f), forward, Vector3(0.0f, 0.0f, 1.0f),
                       Matrix4::Perspective(0.785f, float(width) / float(height), 0.1f, 700.0f)));
        const int* rect = mirror->GetRectangle();
        glass.width = rect[2] - rect[0] - 6;
        glass.height = rect[3] - rect[1] - 6;
        const auto draw = [&](std::vector<std::uint8_t>& rgba) {
            gl.Viewport(0, 0, width, height);
            gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            // The race's own view first, as the race draws the mirror over it.
            env->Submit(*view);
            env->Draw(*view, viewport);
            gl.MatrixMode(GL_PROJECTION);
            gl.LoadMatrixf(Matrix4::Ortho(0.0f, float(width), 0.0f, float(height), -1.0f, 1.0f).m);
            gl.MatrixMode(GL_MODELVIEW);
            gl.LoadIdentity();
            const FrameStats before = device->CurrentFrameStats();
            mirror->Draw();
            const FrameStats& after = device->CurrentFrameStats();
            EXPECT_TRUE(ReadFramebufferRgba(rect[0] + 3, rect[1] + 3, glass.width, glass.height, rgba));
            return std::pair<std::uint32_t, std::uint32_t>(after.drawCalls - before.drawCalls,
                                                           after.triangles - before.triangles);
        };
        for (int slot = 0; slot < 2; ++slot)
            SetRoomMirrorCar(*mirror, slot, race->GetCar(slot));
        const auto withCar = draw(glass.with);
        glass.far = mirror->GetStandIn(1) && mirror->GetStandIn(1)->IsShowingFar();
        mirror->RemoveCar(1);
        const auto withoutCar = draw(glass.without);
        glass.carDraws = withCar.first - withoutCar.first;
        glass.carTriangles = withCar.second - withoutCar.second;
        if (const char* folder = std::getenv("MIRROR_PICTURES"))
            WriteRgbaPngFile((std::string(folder) + "/mirror_" + std::to_string(int(distance)) + "m_" +
                              (lowDetail ? "low" : "full") + ".png").c_str(),
                             glass.width, glass.height, glass.with.data());
        return glass;
    }

};

// The pixels where the car behind shows: those that change when it leaves the glass.
std::vector<bool> Footprint(const std::vector<std::uint8_t>& with, const std::vector<std::uint8_t>& without)
{
    std::vector<bool> covered(with.size() / 4);
    for (std::size_t i = 0; i < covered.size(); ++i)
        covered[i] = std::abs(int(with[4 * i]) - int(without[4 * i])) + std::abs(int(with[4 * i + 1]) - int(without[4 * i + 1])) +
                         std::abs(int(with[4 * i + 2]) - int(without[4 * i + 2])) > 24;
    return covered;
}

TEST_F(RoomMirrorCarsGlTest, TheCarBehindShowsWhereTheFullCarDoesForAFractionOfItsDraws)
{
    ASSERT_TRUE(StartRace(2));
    Entity* courseEntity = race->GetTrack()->GetCourseEntity();
    SetupRaceCarLooks(*race, 0, 1, courseEntity ? courseEntity->GetSceneNode() : nullptr);
    // The second car straight behind the first, a little to its right: near, the stand-in shows
    // its meshes as modelled, pixel for pixel as the full car; far, its welded picture, on
    // nearly the same pixels in nearly the same colours for a fraction of the triangles.
    const struct {
        float distance;          // m behind
        bool far;
        int overlapPercent;      // of the pixels either picture covers, both cover at least
        int meanDifference;      // per channel where both cover, at most
    } cases[] = {{9.0f, false, 90, 6}, {60.0f, true, 50, 40}};
    Vector3 position, velocity;
    Quaternion orientation;
    ASSERT_TRUE(GetCarFrame(race->GetCar(0), position, orientation, velocity));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        const Vector3 behind = position + orientation.RotateVector(Vector3(0.6f, -c.distance, 0.0f));
        race->GetCar(1)->PlaceAt(env, kPlaceExact, behind, orientation, Vector3(), Vector3());
        race->UpdateCars(20);

        const Glass full = Look(false, c.distance);
        const Glass low = Look(true, c.distance);
        ASSERT_GT(full.width, 20);
        ASSERT_EQ(low.with.size(), full.with.size());
        ASSERT_EQ(low.without, full.without) << "the glass without the car behind is the same in both";
        EXPECT_EQ(low.far, c.far);

        const std::vector<bool> fullCar = Footprint(full.with, full.without);
        const std::vector<bool> lowCar = Footprint(low.with, low.without);
        int both = 0, either = 0, fullCount = 0;
        int colourDifference = 0;
        for (std::size_t i = 0; i < fullCar.size(); ++i) {
            fullCount += fullCar[i];
            both += fullCar[i] && lowCar[i];
            either += fullCar[i] || lowCar[i];
            if (fullCar[i] && lowCar[i])
                for (int k = 0; k < 3; ++k)
                    colourDifference += std::abs(int(full.with[4 * i + k]) - int(low.with[4 * i + k]));
        }
        ASSERT_GT(fullCount, c.far ? 15 : 400) << "the car behind shows in the glass";
        EXPECT_GE(both * 100, either * c.overlapPercent) << both << " of " << either << " pixels covered by both";
        EXPECT_LE(colourDifference, both * 3 * c.meanDifference)
            << "mean difference " << double(colourDifference) / (3.0 * both);

        // The full car costs a draw for each of its meshes (far, those that span a pixel); the
        // stand-in one for each of its materials, less than half as many near; far, less than
        // half the full car's triangles.
        EXPECT_GT(full.carDraws, 20u);
        EXPECT_LT(low.carDraws * (c.far ? 1 : 2), full.carDraws) << low.carDraws << " draws against " << full.carDraws;
        if (c.far)
            EXPECT_LT(low.carTriangles * 2, full.carTriangles)
                << low.carTriangles << " triangles against " << full.carTriangles;
        else
            EXPECT_EQ(low.carTriangles, full.carTriangles);
    }
}

}  // namespace
