// The room mirror's course on "harbourLoop" as the build makes it, seen back from the first of two
// sample cars, the second nine metres behind it: the course cut into pieces shows in the glass
// exactly as the whole course did, the car behind where it was, for a fraction of the triangles,
// at every "roomMirrorDetail"; the pieces hold the course's triangles exactly; and the glass
// shows the same picture whatever the frame held before the mirror drew.

#include "game/RaceCarViews.h"
#include "game/RaceRoomMirror.h"
#include "game/RaceSim.h"
#include "game/RoomMirror.h"

#include "car/Car.h"
#include "core/OptionCatalogue.h"
#include "course/Course.h"
#include "course/CourseTrack.h"
#include "device/Screenshot.h"
#include "platform/Gl.h"
#include "render/AnimationManager.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/NodeFileLoad.h"
#include "render/NodePieces.h"
#include "render/Program.h"
#include "render/RenderDevice.h"
#include "render/SkyElem.h"
#include "tests/render/NodeTestSupport.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/game/HarbourRaceGlTest.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// What one mirror draw left in the glass (inside the frame's edge) and sent to the GL.
struct Glass {
    std::vector<std::uint8_t> rgba;
    std::uint32_t draws = 0;
    std::uint32_t triangles = 0;
};

// The pixels that differ by more than tolerance in any channel.
int Differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int tolerance)
{
    int count = 0;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        for (int k = 0; k < 3; ++k)
            if (std::abs(int(a[i + std::size_t(k)]) - int(b[i + std::size_t(k)])) > tolerance) {
                ++count;
                break;
            }
    return count;
}

class RoomMirrorCourseGlTest : public HarbourRaceGlTest {
protected:
    void SetUp() override
    {
        HarbourRaceGlTest::SetUp();
        ASSERT_TRUE(StartRace(2));
        Entity* courseEntity = race->GetTrack()->GetCourseEntity();
        SetupRaceCarLooks(*race, 0, 1, courseEntity ? courseEntity->GetSceneNode() : nullptr);
        // The second car straight behind the first, a little to its right.
        Vector3 velocity;
        ASSERT_TRUE(GetCarFrame(race->GetCar(0), position, orientation, velocity));
        race->GetCar(1)->PlaceAt(env, kPlaceExact, position + orientation.RotateVector(Vector3(0.6f, -9.0f, 0.0f)),
                                 orientation, Vector3(), Vector3());
        race->UpdateCars(20);
        const std::int32_t* viewport = device->GetViewport();
        width = viewport[2] - viewport[0];
        height = viewport[1] - viewport[3];
    }
    void TearDown() override
    {
        SetOption(kOptionRoomMirrorDetail, 1);
        HarbourRaceGlTest::TearDown();
    }

    // A mirror of the first car as the race makes it, its course from the mesh list of that
    // "roomMirrorDetail", cut by cell (0: whole).
    std::unique_ptr<RoomMirror> MakeMirror(RefPtr<Camera>& camera, int detail, float cell)
    {
        SetOption(kOptionRoomMirrorDetail, detail);
        std::unique_ptr<Course> listed(CreateCourse("course.harbourLoop"));
        std::unique_ptr<RoomMirror> mirror = CreateRoomMirror(camera, env);
        mirror->SetCoursePieceCell(cell);
        mirror->SetLowDetailCars(RoomMirror::UsesLowDetailCars(detail));
        if (!listed || !LoadCarRoomMirror(*mirror, race->GetCar(0), listed->GetRoomMirrorMeshes(),
                                          race->GetTrack()->GetSkyNodes()))
            return nullptr;
        mirror->Layout(width, height, float(width), float(height));
        mirror->SetOwnSlot(0);
        mirror->SetEnabled(true);
        if (!mirror->IsEnabled() || !PlaceRoomMirrorCamera(camera.Get(), race->GetCar(0)))
            return nullptr;
        for (int slot = 0; slot < 2; ++slot)
            SetRoomMirrorCar(*mirror, slot, race->GetCar(slot));
        return mirror;
    }

    // The mirror drawn over a frame that fill() fills (after a clear to black).
    Glass Draw(RoomMirror& mirror, const std::function<void()>& fill)
    {
        gl.Viewport(0, 0, width, height);
        gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.DepthMask(GL_TRUE);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        if (fill)
            fill();
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadMatrixf(Matrix4::Ortho(0.0f, float(width), 0.0f, float(height), -1.0f, 1.0f).m);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        const FrameStats start = device->CurrentFrameStats();
        mirror.Draw();
        const FrameStats& end = device->CurrentFrameStats();
        Glass glass;
        glass.draws = end.drawCalls - start.drawCalls;
        glass.triangles = end.triangles - start.triangles;
        const int* rect = mirror.GetRectangle();
        EXPECT_TRUE(ReadFramebufferRgba(rect[0] + 3, rect[1] + 3, rect[2] - rect[0] - 6, rect[3] - rect[1] - 6, glass.rgba));
        return glass;
    }

    // The glass of a mirror at "roomMirrorDetail" 0 is the same whatever the frame held before
    // it drew: nothing, the race's own view, a magenta nothing draws.
    void ExpectTheGlassToKeepNothingOfTheFrame()
    {
        RefPtr<Camera> camera;
        std::unique_ptr<RoomMirror> mirror = MakeMirror(camera, 0, RoomMirror::kCoursePieceCell);
        ASSERT_NE(mirror, nullptr);
        // First of all, with no shader program on: no view of the race has been drawn yet to leave
        // its state behind.
        if (device->GetProgramCache())
            device->GetProgramCache()->Unbind();
        const Glass overNothing = Draw(*mirror, {});
        const Glass overView = Draw(*mirror, [&] { DrawMainView(); });
        const Glass overMagenta = Draw(*mirror, [] {
            gl.ClearColor(1.0f, 0.0f, 1.0f, 1.0f);
            gl.Clear(GL_COLOR_BUFFER_BIT);
        });
        ASSERT_FALSE(overView.rgba.empty());
        const int pixels = int(overView.rgba.size() / 4);
        EXPECT_LE(Differing(overNothing.rgba, overView.rgba, 2) * 1000, pixels)
            << Differing(overNothing.rgba, overView.rgba, 2) << " of " << pixels << " pixels differ over a cleared frame";
        EXPECT_LE(Differing(overMagenta.rgba, overView.rgba, 2) * 1000, pixels)
            << Differing(overMagenta.rgba, overView.rgba, 2) << " of " << pixels << " pixels differ over magenta";
        if (const char* folder = std::getenv("MIRROR_PICTURES")) {
            const int* rect = mirror->GetRectangle();
            WriteRgbaPngFile((std::string(folder) + "/mirror_over_nothing.png").c_str(), rect[2] - rect[0] - 6,
                             rect[3] - rect[1] - 6, overNothing.rgba.data());
            WriteRgbaPngFile((std::string(folder) + "/mirror_over_view.png").c_str(), rect[2] - rect[0] - 6,
                             rect[3] - rect[1] - 6, overView.rgba.data());
        }
    }

    // The race's own view from behind and above the first car, as the race draws it first.
    void DrawMainView()
    {
        const Vector3 forward = orientation.RotateVector(Vector3(0.0f, 1.0f, 0.0f));
        RefPtr<Camera> view = RefPtr<Camera>::Adopt(
            new Camera(position - forward * 7.0f + Vector3(0.0f, 0.0f, 2.2f), forward, Vector3(0.0f, 0.0f, 1.0f),
                       Matrix4::Perspective(0.785f, float(width) / float(height), 0.1f, 700.0f)));
        env->Submit(*view);
        env->Draw(*view, device->GetViewport());
    }

    Vector3 position;
    Quaternion orientation;
    int width = 0, height = 0;
};

// The road, kerbs, grass and walls of the core file are in the pieces, each triangle once, with
// its own material: nothing lost, nothing drawn twice.
TEST_F(RoomMirrorCourseGlTest, ThePiecesHoldTheCoursesTrianglesExactly)
{
    RefPtr<Node> core = RefPtr<Node>::Adopt(LoadNode(course->GetCoreMesh().c_str()));
    ASSERT_FALSE(core->IsPlaceholder());
    int coreMeshes = 0, pieceMeshes = 0;
    const std::vector<std::string> triangles = node_test::TriangleBytes(*core, &coreMeshes);
    RefPtr<Node> pieces = RefPtr<Node>::Adopt(MakeGridPieces(*core, RoomMirror::kCoursePieceCell));
    EXPECT_EQ(node_test::TriangleBytes(*pieces, &pieceMeshes) == triangles, true);
    EXPECT_GT(triangles.size(), 1000u);
    EXPECT_NE(pieceMeshes, coreMeshes) << "the course laid out again";
}

// At each "roomMirrorDetail", the glass with the course in the mirror's pieces is the glass with
// the course as its files cut it, the car behind in it, for fewer draws and fewer triangles.
TEST_F(RoomMirrorCourseGlTest, TheCutCourseShowsAsTheWholeCourseForAFractionOfItsTriangles)
{
    for (int detail = 0; detail <= 2; ++detail) {
        SCOPED_TRACE(detail);
        RefPtr<Camera> wholeCamera, cutCamera;
        std::unique_ptr<RoomMirror> whole = MakeMirror(wholeCamera, detail, 0.0f);
        std::unique_ptr<RoomMirror> cut = MakeMirror(cutCamera, detail, RoomMirror::kCoursePieceCell);
        ASSERT_NE(whole, nullptr);
        ASSERT_NE(cut, nullptr);
        const auto mainView = [&] { DrawMainView(); };
        const Glass wholeGlass = Draw(*whole, mainView);
        const Glass cutGlass = Draw(*cut, mainView);
        ASSERT_FALSE(cutGlass.rgba.empty());
        ASSERT_EQ(cutGlass.rgba.size(), wholeGlass.rgba.size());
        // Coplanar road markings may settle the other way at a pixel or two.
        EXPECT_LE(Differing(cutGlass.rgba, wholeGlass.rgba, 8) * 500, int(cutGlass.rgba.size() / 4))
            << Differing(cutGlass.rgba, wholeGlass.rgba, 8) << " pixels differ";
        EXPECT_LT(cutGlass.triangles, wholeGlass.triangles)
            << cutGlass.triangles << " triangles against " << wholeGlass.triangles;
        EXPECT_LT(cutGlass.draws * 5, wholeGlass.draws * 4) << cutGlass.draws << " draws against " << wholeGlass.draws;

        // The car behind is in the glass: taking it out changes a good part of it.
        cut->RemoveCar(1);
        const Glass empty = Draw(*cut, mainView);
        EXPECT_GT(Differing(cutGlass.rgba, empty.rgba, 24), 300) << "the car behind in the glass";
        if (const char* folder = std::getenv("MIRROR_PICTURES")) {
            const int* rect = cut->GetRectangle();
            WriteRgbaPngFile((std::string(folder) + "/mirror_course_detail" + std::to_string(detail) + ".png").c_str(),
                             rect[2] - rect[0] - 6, rect[3] - rect[1] - 6, cutGlass.rgba.data());
        }
    }
}

// The glass is the mirror's own picture: over a cleared frame with nothing drawn before it, over a
// frame of another colour, and over the race's own view it is the same.
TEST_F(RoomMirrorCourseGlTest, TheGlassDoesNotDependOnWhatTheFrameHeldBefore)
{
    ExpectTheGlassToKeepNothingOfTheFrame();
}

// At the lowest "graphicDetail" the course's dome leaves its flat underside to the clear colour,
// which the mirror clears its glass to: the glass still keeps nothing of the frame behind it.
class RoomMirrorLowDetailGlTest : public RoomMirrorCourseGlTest {
protected:
    void SetUp() override
    {
        SetOption(kOptionGraphicDetail, 0);
        RoomMirrorCourseGlTest::SetUp();
    }
    void TearDown() override
    {
        RoomMirrorCourseGlTest::TearDown();
        SetOption(kOptionGraphicDetail, kDefaultGraphicDetail);
    }
    const int kDefaultGraphicDetail = GetOption(kOptionGraphicDetail);
};

TEST_F(RoomMirrorLowDetailGlTest, WithTheSkysUndersideLeftToTheClearTheGlassKeepsNothingOfTheFrame)
{
    const auto* dome = dynamic_cast<const SkyElem*>(race->GetTrack()->GetSkyNodes().at(0));
    ASSERT_NE(dome, nullptr);
    ASSERT_TRUE(dome->GetFlatUnderside()) << "the dome left its underside to the clear";
    ExpectTheGlassToKeepNothingOfTheFrame();
}

}  // namespace
