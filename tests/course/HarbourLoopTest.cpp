// The first course, "course.harbourLoop", as the build makes it (the run directory's Resource/),
// brought into a world on Mesa and Bullet: every file it names loads, cars can stand on its grid,
// a point driven round its gates meets them all in order, and a frame from its first trackside
// camera is written as "harbour_camera1.png" for a person to look at.

#include "tests/course/BuiltCourseFixture.h"

#include "core/DataNode.h"
#include "core/MathUtil.h"
#include "device/Screenshot.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/MeshDrawable.h"
#include "render/NodeFileLoad.h"
#include "render/Program.h"
#include "render/RenderQueue.h"
#include "render/SkyElem.h"
#include "render/StandardMaterial.h"
#include "render/Texture.h"
#include "world/PhysicsActor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kFarDistance = 700.0f;  // 400 + 600 x the default "racingViewRange" of 0.5
constexpr int kGridSlots = 12;

class HarbourLoopTest : public BuiltCourseTest {
protected:
    HarbourLoopTest() : BuiltCourseTest("course.harbourLoop") {}

    // Steps the world for the given simulated milliseconds.
    void Simulate(int ms)
    {
        env->AdvanceTime(ms);
        while (env->NeedsStep())
            env->StepPhysics();
        env->InterpolateEntities();
    }

    // Every buffer cleared (the colour to r, g, b, a) and the depth test and culling the world
    // pass expects.
    static void ClearForWorld(float r, float g, float b, float a)
    {
        gl.ClearColor(r, g, b, a);
        gl.DepthMask(GL_TRUE);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        gl.Enable(GL_DEPTH_TEST);
        gl.Enable(GL_CULL_FACE);
        gl.DepthFunc(GL_LEQUAL);
    }

    // One frame of the course from position along forward (vertical field of view fovRadians)
    // into a width x height viewport at the window's corner, read back as RGBA; the clear colour
    // is a magenta nothing draws. With a query, it counts the fragment shader's invocations of
    // the drawing.
    std::vector<std::uint8_t> DrawFrame(const Vector3& position, const Vector3& forward, float fovRadians, int width,
                                        int height, GLuint query = 0, GLuint* fragments = nullptr)
    {
        auto* camera = new Camera(position, forward, Vector3(0, 0, 1),
                                  Matrix4::Perspective(fovRadians, float(width) / float(height), 0.1f, kFarDistance));
        const std::int32_t* window = device->GetViewport();
        const std::int32_t viewport[4] = {0, height, width, 0};
        env->SetLight(track->GetLight());
        gl.Viewport(0, 0, window[2] - window[0], window[1] - window[3]);
        ClearForWorld(1.0f, 0.0f, 1.0f, 1.0f);
        env->ClearToBackdrop(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);  // as the scene clears
        env->Submit(*camera);
        if (query)
            gl.BeginQueryARB(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, query);
        env->Draw(*camera, viewport);
        if (query) {
            gl.EndQueryARB(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
            gl.GetQueryObjectuivARB(query, GL_QUERY_RESULT_ARB, fragments);
        }
        camera->Release();
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(ReadFramebufferRgba(0, 0, width, height, rgba));
        return rgba;
    }
};

TEST_F(HarbourLoopTest, EveryFileTheCourseNamesLoads)
{
    ExpectEveryFileLoads(3u, 20);
    EXPECT_EQ(track->GetAnimations().size(), 1u) << "the turning clouds";
}

TEST_F(HarbourLoopTest, ARayDownFromEveryGridPlaceHitsTheRoad)
{
    for (int n = 1; n <= kGridSlots; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "Grid%02d", n);
        const Vector3 place = FindLocator(name).transform.GetTranslation();
        RaycastHit hit;
        ASSERT_TRUE(env->Raycast(place, Vector3(0, 0, -1), 10.0f, &hit)) << name;
        EXPECT_EQ(hit.surface, 1u) << name << " stands on surface " << hit.surface;
        EXPECT_NEAR(hit.point.z, 0.0f, 1e-3f) << name;
    }
}

TEST_F(HarbourLoopTest, OnlyTheRedLightShowsUntilTheSignalChanges)
{
    EXPECT_FALSE(track->GetSignalNode(0)->IsVisible());
    EXPECT_FALSE(track->GetSignalNode(1)->IsVisible());
    EXPECT_TRUE(track->GetSignalNode(2)->IsVisible());
    track->SetSignal(1);
    EXPECT_FALSE(track->GetSignalNode(0)->IsVisible());
    EXPECT_TRUE(track->GetSignalNode(1)->IsVisible());
    EXPECT_FALSE(track->GetSignalNode(2)->IsVisible());
}

TEST_F(HarbourLoopTest, ApplyingTheFogScalesItsRangeByTheFarDistance)
{
    track->ApplyFog(kFarDistance);
    float start = 0.0f;
    float end = 0.0f;
    float colour[4] = {};
    gl.GetFloatv(GL_FOG_START, &start);
    gl.GetFloatv(GL_FOG_END, &end);
    gl.GetFloatv(GL_FOG_COLOR, colour);
    EXPECT_NEAR(start, 0.05f * kFarDistance, 1e-3f);
    EXPECT_NEAR(end, 0.9f * kFarDistance, 1e-3f);
    EXPECT_NEAR(colour[0], 0.72f, 1e-3f);
    EXPECT_NEAR(colour[1], 0.8f, 1e-3f);
    EXPECT_NEAR(colour[2], 0.88f, 1e-3f);
    EXPECT_EQ(colour[3], 1.0f);
}

// A car that leaves the course meets a wall at the grass's edge, not the end of the world.
TEST_F(HarbourLoopTest, AWallStandsRoundTheGrass)
{
    ExpectAWallRoundTheGround(-280.0f, -140.0f, 280.0f, 140.0f);
}

TEST_F(HarbourLoopTest, APointDrivenThroughTheGatesPassesEachOnceInOrder)
{
    // Indexes: 0 the start line, 13 the split before the pit lane, 16-19 the pit lane (16 in its
    // entry funnel), 15 the lap's last gate.
    ExpectBothLapsPassTheGatesInOrder(13, {16, 17, 18, 19}, 15);
    const TrackpointSet& set = track->GetTrackpoints(false);
    EXPECT_EQ(set.lapEnd, 15);
    // The lap measured along the road's gates: a little under the centreline's 1,228 m.
    EXPECT_GT(set.gateDistances[0], 1180.0f);
    EXPECT_LT(set.gateDistances[0], 1230.0f);
}

TEST_F(HarbourLoopTest, ACarSizedBoxDroppedOnEachGridPlaceRestsOnTheRoad)
{
    const Vector3 half(0.9f, 2.2f, 0.7f);
    std::vector<Entity*> boxes;
    std::vector<Vector3> places;
    for (int n = 1; n <= kGridSlots; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "Grid%02d", n);
        places.push_back(FindLocator(name).transform.GetTranslation());
        Entity* box = env->CreateEntity(kEntityDynamic);
        box->AddBoxShape(Matrix4::Identity(), half);
        box->GetActor()->SetMassBox(1200.0f, half * 2.0f);
        box->SetPosition(places.back() + Vector3(0, 0, 1.0f));
        boxes.push_back(box);
    }
    for (int ms = 0; ms < 3000; ms += 20)
        Simulate(20);
    for (int n = 0; n < kGridSlots; ++n) {
        PhysicsActor* actor = boxes[std::size_t(n)]->GetActor();
        const Vector3 position = actor->GetPosition();
        EXPECT_NEAR(position.z, half.z, 0.05f) << "grid " << n + 1;
        const Vector3 drift = position - places[std::size_t(n)];
        EXPECT_LT(std::hypot(drift.x, drift.y), 0.3f) << "grid " << n + 1 << ": settled where it fell";
        EXPECT_LT(actor->GetLinearVelocity().Length(), 0.05f) << "grid " << n + 1;
        RaycastHit hit;
        ASSERT_TRUE(env->Raycast(position, Vector3(0, 0, -1), 5.0f, &hit));
        EXPECT_EQ(hit.surface, 1u);
    }
}

TEST_F(HarbourLoopTest, AFrameFromCameraOneShowsSkyRoadAndFog)
{
    const std::int32_t* viewport = device->GetViewport();
    const int width = viewport[2] - viewport[0];
    const int height = viewport[1] - viewport[3];
    ASSERT_EQ(width, 1024);
    ASSERT_EQ(height, 768);

    const Locator& camera1 = FindLocator("Camera1");
    auto* camera = new Camera(camera1.transform.GetTranslation(), camera1.transform.GetColumn(1), Vector3(0, 0, 1),
                              Matrix4::Perspective(kPi / 4.0f, float(width) / float(height), 0.1f, 1000.0f));
    env->SetLight(track->GetLight());
    track->ApplyFog(kFarDistance);
    animations.Update(1);
    animations.Update(2001);  // the clouds turn a little

    // The scene's drawing state: depth, back faces culled, no extra ambient light.
    gl.Viewport(0, 0, width, height);
    gl.ClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    gl.ClearDepth(1.0);
    gl.DepthMask(GL_TRUE);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    gl.Enable(GL_DEPTH_TEST);
    gl.Enable(GL_CULL_FACE);
    gl.DepthFunc(GL_LEQUAL);
    const GLfloat ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    gl.LightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    env->Submit(*camera);
    env->Draw(*camera, viewport);
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(ReadFramebufferRgba(0, 0, width, height, rgba));
    ASSERT_TRUE(WriteRgbaPngFile("harbour_camera1.png", width, height, rgba.data()));
    camera->Release();
    EXPECT_TRUE(log.Errors().empty()) << log.All();

    auto pixel = [&](int x, int y) { return &rgba[std::size_t(4 * (y * width + x))]; };
    // Rows count from the bottom. The sky at the top is blue.
    const std::uint8_t* sky = pixel(width / 2, height - 20);
    EXPECT_GT(int(sky[2]), int(sky[0]) + 40) << int(sky[0]) << " " << int(sky[1]) << " " << int(sky[2]);
    // Below the camera the road, grey.
    const std::uint8_t* road = pixel(width / 2, 10);
    EXPECT_LE(std::abs(int(road[0]) - int(road[2])), 16) << int(road[0]) << " " << int(road[1]) << " " << int(road[2]);
    EXPECT_LE(std::abs(int(road[0]) - int(road[1])), 16) << int(road[0]) << " " << int(road[1]) << " " << int(road[2]);
    EXPECT_GT(int(road[0]), 50);
    EXPECT_LT(int(road[0]), 130);
    // The far end, just below the horizon (4.6 degrees above the middle of the picture, whose
    // half height is 22.5 degrees), fades into the fog colour (0.72, 0.8, 0.88).
    const int horizon = height / 2 + int(std::lround(std::atan(0.08) / (kPi / 8.0f) * (height / 2.0f)));
    const std::uint8_t* far = pixel(width / 2, horizon - 4);
    const int fog[3] = {184, 204, 224};
    for (int c = 0; c < 3; ++c)
        EXPECT_LE(std::abs(int(far[c]) - fog[c]), 30) << "channel " << c << " is " << int(far[c]);
}

// The grass runs under the whole course, 4 cm below the road; the road runs under the cars
// and stands. Drawn first, the ground would be shaded under all of them and then covered. The
// boards stand 2 cm off the walls: far away, where the depth buffer ties them, the one drawn
// first shows. From the grid, looking down the road, the opaque layer draws the boards and what
// stands on the ground first, then every wall, road and kerb square, then the grass, whatever
// the materials' addresses.
TEST_F(HarbourLoopTest, TheGroundIsDrawnAfterWhatStandsOnItAndTheGrassLast)
{
    const Locator& grid = FindLocator("Grid01");
    auto* camera = new Camera(grid.transform.GetTranslation() + Vector3(0, 0, 1.5f), grid.transform.GetColumn(1),
                              Vector3(0, 0, 1), Matrix4::Perspective(kPi / 4.0f, 4.0f / 3.0f, 0.1f, kFarDistance));
    env->Submit(*camera);
    RenderQueue& queue = env->GetRenderQueue();
    gl.MatrixMode(GL_MODELVIEW);
    queue.Flush(RenderQueue::kOpaque, RenderQueue::kSortMaterial);
    camera->Release();
    const RenderQueueEntry* entries = queue.GetEntries(RenderQueue::kOpaque);
    // 0 boards and what stands on the ground, 1 walls, road and kerbs, 2 grass: never decreasing.
    int previous = 0;
    int seen[3] = {};
    for (int i = 0; i < queue.GetCount(RenderQueue::kOpaque); ++i) {
        const std::string name = entries[i].material ? entries[i].material->GetName() : std::string();
        const int kind = name == "material.course.grass"                                            ? 2
                         : name == "material.course.road" || name == "material.course.barrier" ||
                                   name.rfind("material.course.kerb", 0) == 0
                             ? 1
                             : 0;
        EXPECT_GE(kind, previous) << name << " drawn after ground, entry " << i;
        previous = std::max(previous, kind);
        ++seen[kind];
    }
    EXPECT_GT(seen[0], 0) << "no boards in view";
    EXPECT_GT(seen[1], 0) << "no road in view";
    EXPECT_GT(seen[2], 0) << "no grass in view";
}

// The course by day and at night, seen from 40 m straight above two points of the ground: the
// back straight by the harbour, where no lamp stands, and the middle of the pit lane under the
// pit building's lights. By day both are in the sun. At night the back straight is a fraction of
// its daylight, while the pit lane keeps a warm pool of light several times brighter than the
// dark road. The night's materials are the day's, kept in the cache: they take the lightmap of
// the course drawn now. A picture of each view is written ("harbour_<time>_<where>.png").
TEST_F(HarbourLoopTest, AtNightTheGroundIsDarkAwayFromTheLampsAndLitUnderThem)
{
    const std::int32_t* viewport = device->GetViewport();
    const int width = viewport[2] - viewport[0];
    const int height = viewport[1] - viewport[3];
    struct Point {
        const char* where;
        Vector3 ground;
    };
    const Point points[] = {{"backStraight", Vector3(0.0f, 100.0f, 0.0f)}, {"pitLane", Vector3(-48.0f, -78.0f, 0.0f)}};
    // The mean red, green and blue round the middle of the view down onto the point.
    const auto seen = [&](const Point& point, const char* time) {
        auto* camera = new Camera(point.ground + Vector3(0.0f, 0.0f, 40.0f), Vector3(0.0f, 0.0f, -1.0f),
                                  Vector3(0.0f, 1.0f, 0.0f),
                                  Matrix4::Perspective(kPi / 4.0f, float(width) / float(height), 0.1f, 1000.0f));
        env->SetLight(track->GetLight());
        gl.Viewport(0, 0, width, height);
        ClearForWorld(0.0f, 0.0f, 0.0f, 1.0f);
        const GLfloat ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        gl.LightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        env->Submit(*camera);
        env->Draw(*camera, viewport);
        camera->Release();
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(ReadFramebufferRgba(0, 0, width, height, rgba));
        const std::string file = std::string("harbour_") + time + "_" + point.where + ".png";
        EXPECT_TRUE(WriteRgbaPngFile(file.c_str(), width, height, rgba.data()));
        std::vector<int> mean(3, 0);
        for (int y = height / 2 - 4; y <= height / 2 + 4; ++y)
            for (int x = width / 2 - 4; x <= width / 2 + 4; ++x)
                for (int c = 0; c < 3; ++c)
                    mean[std::size_t(c)] += rgba[std::size_t(4 * (y * width + x) + c)];
        for (int& m : mean)
            m /= 81;
        return mean;
    };
    const auto sum = [](const std::vector<int>& rgb) { return rgb[0] + rgb[1] + rgb[2]; };

    std::vector<int> day[2], night[2];
    for (const bool atNight : {false, true}) {
        SCOPED_TRACE(atNight ? "night" : "day");
        track.reset();
        device->SetNight(atNight);
        course.reset(CreateCourse("course.harbourLoop", atNight));
        ASSERT_NE(course, nullptr);
        EXPECT_STREQ(course->GetLuminanceMap(), "Course/HarbourLoop/light.tex");
        ApplyLuminanceMap(*course);
        track.reset(course->CreateTrack(env, false, false, &animations));
        ASSERT_NE(track, nullptr);
        for (int i = 0; i < 2; ++i)
            (atNight ? night : day)[i] = seen(points[i], atNight ? "night" : "day");
    }
    device->SetNight(false);
    device->SetLightmapTexture(nullptr);
    EXPECT_EQ(log.All().find("Cannot find night lightmap"), std::string::npos) << log.All();

    for (int i = 0; i < 2; ++i)
        EXPECT_GT(sum(day[i]), 200) << points[i].where << " by day";
    EXPECT_LT(sum(night[0]) * 5, sum(day[0])) << "the back straight: " << sum(night[0]) << " at night";
    EXPECT_GT(sum(night[1]), sum(night[0]) * 3) << "under the pit lights " << sum(night[1]) << ", away "
                                                << sum(night[0]);
    EXPECT_LT(sum(night[1]), sum(day[1])) << "a lamp is no sun";
    EXPECT_GT(night[1][0], night[1][2] + 5) << "the lamps' light is warm";
}

TEST_F(HarbourLoopTest, AtTheLowestDetailTheDomeReadsNoTexture)
{
    // The fixture's track is at detail 2: its dome takes the cube map per pixel.
    auto domeProgram = [](const CourseTrack& shown) {
        const auto* dome = dynamic_cast<const StandardMaterial*>(shown.GetSkyNodes().at(0)->GetMesh(0)->GetMaterial());
        return dome ? dome->GetProgramFile() : std::string();
    };
    EXPECT_EQ(domeProgram(*track), "Shader/Sky_ET.vfp");
    DeclareConfigInt("graphicDetail", 1)->SetInt(0);
    std::unique_ptr<CourseTrack> low(course->CreateTrack(env, false, true, &animations));
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(domeProgram(*low), "Shader/UI.vfp") << "its colours at the vertices";
    EXPECT_EQ(low->GetSkyNodes().at(1)->GetMesh(0)->GetMaterial()->GetName(), "material.sky.clearNoon.clouds")
        << "the clouds keep their picture";
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

// The ground hides the sky under the horizon, so the course's dome is cut a little under it and
// what lies beneath is never rasterised. Seen from where the race looks (a car on the grid
// looking along the road, a chase camera over it, the opening tour's height, the trackside
// camera), at the middle detail and at the highest, the frame is the one the whole dome gave:
// no pixel is left undrawn (the clear colour is a magenta nothing draws) and none differs. The
// fragments the frame shades (the fragment shader's invocations, which count every covered
// pixel the depth test then rejects) drop with the cut. GAME_WRITE_SKY_PNG names a folder for
// each pair of frames.
TEST_F(HarbourLoopTest, TheDomeIsCutUnderTheHorizonAndTheFrameStaysTheSame)
{
    const char* pictures = std::getenv("GAME_WRITE_SKY_PNG");
    const std::int32_t* viewport = device->GetViewport();
    const int width = viewport[2] - viewport[0];
    const int height = viewport[1] - viewport[3];
    const char* extensions = reinterpret_cast<const char*>(gl.GetString(GL_EXTENSIONS));
    const bool counted = gl.GenQueriesARB && extensions && std::strstr(extensions, "GL_ARB_pipeline_statistics_query");
    ASSERT_TRUE(counted) << "Mesa counts the fragment shader's invocations";
    GLuint query = 0;
    gl.GenQueriesARB(1, &query);

    struct View {
        const char* name;
        Vector3 offset;   // from the locator
        float pitch;      // radians, down
        const char* locator;
    };
    const View views[] = {
        {"driver", Vector3(0.0f, 0.0f, 1.2f), 0.0f, "Grid01"},
        {"chase", Vector3(0.0f, 0.0f, 2.5f), 0.12f, "Grid06"},
        {"tour", Vector3(0.0f, 0.0f, 11.0f), 0.35f, "Grid12"},
        {"trackside", Vector3(), 0.0f, "Camera1"},
    };
    struct Frame {
        std::vector<std::uint8_t> rgba;
        GLuint fragments = 0;
    };
    const auto draw = [&](const View& view) {
        const Locator& at = FindLocator(view.locator);
        Vector3 forward = at.transform.GetColumn(1);
        forward.z = 0.0f;
        forward = forward.Normalized() * std::cos(view.pitch) + Vector3(0.0f, 0.0f, -std::sin(view.pitch));
        Frame frame;
        frame.rgba = DrawFrame(at.transform.GetTranslation() + view.offset, forward, kPi / 4.0f, width, height, query,
                               &frame.fragments);
        return frame;
    };
    // The track's sky meshes swapped for the whole dome, as the files give it and the detail
    // shades it; given back after.
    const auto swapInWholeSky = [&](bool vertexShaded, std::vector<RefPtr<Mesh>>& kept) {
        const auto& elements = course->GetSkyElements();
        ASSERT_EQ(elements.size(), track->GetSkyNodes().size());
        for (std::size_t e = 0; e < elements.size(); ++e) {
            auto* whole = new SkyElem();
            LoadNodeInto(*whole, elements[e].mesh.c_str());
            if (vertexShaded)
                whole->ShadeCubeMapsAtVertices();
            Node* shown = track->GetSkyNodes()[e];
            ASSERT_EQ(whole->GetMeshCount(), shown->GetMeshCount());
            for (int i = 0; i < shown->GetMeshCount(); ++i) {
                kept.emplace_back(shown->GetMesh(i)->GetMesh());
                shown->GetMesh(i)->SetMesh(whole->GetMesh(i)->GetMesh());
            }
            whole->Release();
        }
    };

    // A frame of the sky as the detail draws it (ours) against the one the whole dome gave: no
    // pixel of either left undrawn (the clear colour is a magenta nothing draws), none further
    // apart than 2 in any channel, fewer fragments shaded. Both written under stem with
    // GAME_WRITE_SKY_PNG.
    const auto expectSameFrame = [&](const Frame& ours, const Frame& whole, const std::string& stem) {
        if (pictures) {
            EXPECT_TRUE(WriteRgbaPngFile((stem + "_whole.png").c_str(), width, height, whole.rgba.data()));
            EXPECT_TRUE(WriteRgbaPngFile((stem + "_cut.png").c_str(), width, height, ours.rgba.data()));
        }
        const auto magenta = [](const std::uint8_t* p) { return p[0] == 255 && p[1] == 0 && p[2] == 255; };
        int undrawn = 0, differing = 0, worst = 0;
        for (std::size_t i = 0; i < whole.rgba.size(); i += 4) {
            const std::uint8_t* a = &ours.rgba[i];
            const std::uint8_t* b = &whole.rgba[i];
            undrawn += magenta(a) || magenta(b);
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d = std::max(d, std::abs(int(a[c]) - int(b[c])));
            differing += d > 2;
            worst = std::max(worst, d);
        }
        EXPECT_EQ(undrawn, 0);
        EXPECT_EQ(differing, 0) << "worst " << worst;
        EXPECT_LT(ours.fragments, whole.fragments) << "ours " << ours.fragments << ", whole " << whole.fragments;
    };

    // At the lowest detail the vertex-shaded dome is one colour under the horizon: its triangles
    // there are dropped and the frame is cleared to that colour. From every view, a high one
    // (the helicopter's) too, the frame is the one the whole dome gave. The whole dome is put
    // back for the comparison as a child of the dome, drawn over the dome's own meshes and under
    // the clouds.
    {
        SCOPED_TRACE("graphicDetail 0");
        DeclareConfigInt("graphicDetail", 1)->SetInt(0);
        track.reset();
        EXPECT_FALSE(env->GetBackdrop()) << "the track took its backdrop with it";
        course.reset(CreateCourse("course.harbourLoop"));
        ASSERT_NE(course, nullptr);
        track.reset(course->CreateTrack(env, false, true, &animations));
        ASSERT_NE(track, nullptr);
        track->ApplyFog(kFarDistance);
        const auto* dome = dynamic_cast<const SkyElem*>(track->GetSkyNodes().at(0));
        ASSERT_NE(dome, nullptr);
        ASSERT_TRUE(env->GetBackdrop());
        ASSERT_TRUE(dome->GetFlatUnderside());
        const Color backdrop = *env->GetBackdrop();
        EXPECT_NEAR(backdrop.r, 0.70f, 0.01f) << "the sky's colour under the horizon";
        EXPECT_NEAR(backdrop.g, 0.76f, 0.01f);
        EXPECT_NEAR(backdrop.b, 0.80f, 0.01f);

        View lowViews[std::size(views) + 1];
        std::copy(std::begin(views), std::end(views), lowViews);
        lowViews[std::size(views)] = {"helicopter", Vector3(0.0f, 0.0f, 30.0f), 0.25f, "Grid06"};
        std::vector<Frame> dropped;
        for (const View& view : lowViews)
            dropped.push_back(draw(view));
        auto* whole = new SkyElem();
        LoadNodeInto(*whole, course->GetSkyElements().at(0).mesh.c_str());
        whole->ShadeCubeMapsAtVertices();
        track->GetSkyNodes()[0]->AddChild(whole);
        env->SetBackdrop(std::nullopt);
        for (std::size_t v = 0; v < std::size(lowViews); ++v) {
            SCOPED_TRACE(lowViews[v].name);
            const Frame reference = draw(lowViews[v]);
            expectSameFrame(dropped[v], reference, std::string(pictures ? pictures : "") + "/sky_" + lowViews[v].name +
                                                       "_detail0");
            std::printf("[ sky ] detail 0 %-10s fragments: whole dome %u, underside dropped %u (%.1f%% fewer)\n",
                        lowViews[v].name, reference.fragments, dropped[v].fragments,
                        100.0 * (double(reference.fragments) - double(dropped[v].fragments)) /
                            double(reference.fragments));
        }
        track->GetSkyNodes()[0]->RemoveChild(whole);
        whole->Release();
    }
    for (const int detail : {1, 2}) {
        SCOPED_TRACE("graphicDetail " + std::to_string(detail));
        DeclareConfigInt("graphicDetail", 1)->SetInt(detail);
        track.reset();
        course.reset(CreateCourse("course.harbourLoop"));
        ASSERT_NE(course, nullptr);
        track.reset(course->CreateTrack(env, false, true, &animations));
        ASSERT_NE(track, nullptr);
        track->ApplyFog(kFarDistance);
        const int domeTriangles = int(track->GetSkyNodes().at(0)->GetMesh(0)->GetMesh()->GetIndexCount() / 3);

        std::vector<Frame> cut;
        for (const View& view : views)
            cut.push_back(draw(view));
        std::vector<RefPtr<Mesh>> cutMeshes;
        swapInWholeSky(false, cutMeshes);
        EXPECT_GT(int(track->GetSkyNodes().at(0)->GetMesh(0)->GetMesh()->GetIndexCount() / 3), domeTriangles)
            << "the whole dome has more triangles than the cut one";
        for (std::size_t v = 0; v < std::size(views); ++v) {
            SCOPED_TRACE(views[v].name);
            const Frame whole = draw(views[v]);
            expectSameFrame(cut[v], whole, std::string(pictures ? pictures : "") + "/sky_" + views[v].name + "_detail" +
                                               std::to_string(detail));
            const std::uint8_t* top = &whole.rgba[std::size_t(4 * ((height - 10) * width + width / 2))];
            EXPECT_GT(int(top[2]), 120) << "the sky shows at the top: " << int(top[0]) << " " << int(top[1]) << " "
                                        << int(top[2]);
            std::printf("[ sky ] detail %d %-9s fragments: whole dome %u, cut %u (%.1f%% fewer)\n", detail, views[v].name,
                        whole.fragments, cut[v].fragments,
                        100.0 * (double(whole.fragments) - double(cut[v].fragments)) / double(whole.fragments));
        }
    }
    gl.DeleteQueriesARB(1, &query);
    DeclareConfigInt("graphicDetail", 1)->SetInt(2);
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

// The sky's textures are sampled without their mip chains where the view magnifies them: the
// dome's cube map has none of its own, the clouds drop theirs per view. A table of views at the
// highest detail (the race's views, one looking up into the clouds, a face of a car's reflection
// map, the room mirror) draws every pixel as the mip-mapped textures drew it ("sky.tex" on the
// dome, the clouds with their own filter). The reflection map's face shrinks the clouds: there
// the clouds without their mip chain would differ, so that view shows the chain is kept where it
// counts. GAME_WRITE_SKY_PNG names a folder for each pair of frames.
TEST_F(HarbourLoopTest, TheSkyWithoutItsMipChainsDrawsTheSamePixelsInEveryView)
{
    const char* pictures = std::getenv("GAME_WRITE_SKY_PNG");
    const std::int32_t* full = device->GetViewport();
    const int fullWidth = full[2] - full[0];
    const int fullHeight = full[1] - full[3];
    // The fixture's track is the highest detail's.
    track->ApplyFog(kFarDistance);
    ASSERT_EQ(track->GetSkyNodes().size(), 2u);
    MeshDrawable* dome = track->GetSkyNodes()[0]->GetMesh(0);
    MeshDrawable* clouds = track->GetSkyNodes()[1]->GetMesh(0);
    const RefPtr<Material> gameDome(dome->GetMaterial());
    const RefPtr<Material> gameClouds(clouds->GetMaterial());
    EXPECT_EQ(gameClouds->GetName(), "material.sky.clearNoon.clouds");
    EXPECT_EQ(gameClouds->GetLayer(), RenderQueue::kSkyTransparent);

    // The sky as it was drawn with the mip chains.
    const RefPtr<Material> plainClouds = RefPtr<Material>::Adopt(device->GetMaterial("material.sky.clearNoon.clouds"));
    const auto* plain = dynamic_cast<const StandardMaterial*>(plainClouds.Get());
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plainClouds.Get(), gameClouds.Get()) << "the track's clouds choose their filter per view";
    const Texture* cloudTexture = plain->GetStage(0)->texture.Get();
    ASSERT_NE(cloudTexture, nullptr);
    const auto setCloudFilter = [&](GLint filter) {
        gl.ActiveTextureARB(GL_TEXTURE0);
        gl.BindTexture(GL_TEXTURE_2D, cloudTexture->GetGlName());
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    };
    RefPtr<Material> mipDome = RefPtr<Material>::Adopt(new StandardMaterial());
    {
        DataNode root("__none__");
        root.ParseTextf("material ( layer skyOpaque, emissive ( texture ( map Sky/ClearNoon/sky.tex, type cube ) ) )");
        mipDome->Load(root.FirstChild());
    }

    struct View {
        const char* name;
        int width, height;  // pixels; 0 for the whole window
        float fovDegrees;   // vertical
        Vector3 offset;     // from the locator
        float heading;      // radians, turned from the locator's forward
        float pitch;        // radians, down
        bool shrinksClouds; // the clouds without their mip chain would differ here
    };
    const View views[] = {
        {"driver", 0, 0, 45.0f, Vector3(0.0f, 0.0f, 1.2f), 0.0f, 0.0f, false},
        {"chase", 0, 0, 45.0f, Vector3(0.0f, 0.0f, 2.5f), 0.6f, 0.12f, false},
        {"up", 0, 0, 45.0f, Vector3(0.0f, 0.0f, 1.2f), 2.0f, -0.3f, false},
        {"reflection", 256, 256, 90.0f, Vector3(0.0f, 0.0f, 1.35f), 1.0f, -0.2f, true},
        {"mirror", 240, 96, 20.0f, Vector3(0.0f, 0.0f, 1.2f), kPi, -0.15f, false},
    };
    const auto draw = [&](const View& view, std::vector<std::uint8_t>& rgba) {
        const int width = view.width ? view.width : fullWidth;
        const int height = view.height ? view.height : fullHeight;
        const Locator& at = FindLocator("Grid01");
        Vector3 forward = at.transform.GetColumn(1);
        forward.z = 0.0f;
        forward = Matrix4::FromAxisAngle(Vector3(0, 0, 1), view.heading).TransformVector(forward.Normalized());
        forward = forward * std::cos(view.pitch) + Vector3(0.0f, 0.0f, -std::sin(view.pitch));
        rgba = DrawFrame(at.transform.GetTranslation() + view.offset, forward, view.fovDegrees * kPi / 180.0f, width,
                         height);
        return std::pair<int, int>(width, height);
    };
    const auto differing = [](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int count = 0;
        for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
            count += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
        return count;
    };

    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        std::vector<std::uint8_t> game, mipMapped, cloudsWithoutMips;
        dome->SetMaterial(gameDome.Get());
        clouds->SetMaterial(gameClouds.Get());
        setCloudFilter(GL_LINEAR);  // whatever the last view left: the track's clouds choose again
        const auto [width, height] = draw(view, game);
        dome->SetMaterial(mipDome.Get());
        clouds->SetMaterial(plainClouds.Get());
        setCloudFilter(GL_LINEAR_MIPMAP_LINEAR);
        draw(view, mipMapped);
        setCloudFilter(GL_LINEAR);
        draw(view, cloudsWithoutMips);
        setCloudFilter(GL_LINEAR_MIPMAP_LINEAR);
        if (pictures) {
            const std::string stem = std::string(pictures) + "/sky_mips_" + view.name;
            EXPECT_TRUE(WriteRgbaPngFile((stem + "_mipmapped.png").c_str(), width, height, mipMapped.data()));
            EXPECT_TRUE(WriteRgbaPngFile((stem + "_game.png").c_str(), width, height, game.data()));
        }
        EXPECT_EQ(differing(game, mipMapped), 0);
        const int shrunk = differing(cloudsWithoutMips, mipMapped);
        if (view.shrinksClouds)
            EXPECT_GT(shrunk, 100) << "the view shrinks the clouds";
        else
            EXPECT_EQ(shrunk, 0) << "the view magnifies the clouds";
    }
    dome->SetMaterial(gameDome.Get());
    clouds->SetMaterial(gameClouds.Get());
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

// At the lowest detail the cloud layer is drawn opaque over the dome's colours and the dome is
// cut away behind it: each of those pixels is shaded once, not twice and blended. Against the
// sky as the other details draw it there (the whole vertex-shaded dome, the clouds blended over
// it), from the grid, looking up, from the opening tour's height and with the clouds turned a
// radian, no pixel is left undrawn (the clear colour is a magenta nothing draws), none differs
// by more than kLayerTolerance of 255 (the dome's gradient followed at the layer's vertices),
// and a frame with clouds in it shades fewer fragments. GAME_WRITE_SKY_PNG names a folder for each pair.
TEST_F(HarbourLoopTest, AtTheLowestDetailTheCloudsAreLaidOverTheDomeAndTheFrameBarelyChanges)
{
    constexpr int kLayerTolerance = 5;
    const char* pictures = std::getenv("GAME_WRITE_SKY_PNG");
    const std::int32_t* window = device->GetViewport();
    const int width = window[2] - window[0];
    const int height = window[1] - window[3];
    GLuint query = 0;
    gl.GenQueriesARB(1, &query);
    DeclareConfigInt("graphicDetail", 1)->SetInt(0);
    track.reset();
    course.reset(CreateCourse("course.harbourLoop"));
    ASSERT_NE(course, nullptr);
    track.reset(course->CreateTrack(env, false, true, &animations));
    ASSERT_NE(track, nullptr);
    track->ApplyFog(kFarDistance);
    ASSERT_EQ(track->GetSkyNodes().size(), 2u);
    Node* domeNode = track->GetSkyNodes()[0];
    Node* cloudNode = track->GetSkyNodes()[1];
    ASSERT_EQ(domeNode->GetMeshCount(), 2) << "the dome under and over the clouds";
    ASSERT_EQ(cloudNode->GetMeshCount(), 1);
    EXPECT_EQ(cloudNode->GetMesh(0)->GetMaterial()->GetLayer(), RenderQueue::kSkyOpaque);
    EXPECT_EQ(cloudNode->GetMesh(0)->GetMaterial()->GetName(), "material.sky.clearNoon.clouds");

    // The sky as the other details layer it.
    SkyElem wholeDome;
    LoadNodeInto(wholeDome, course->GetSkyElements().at(0).mesh.c_str());
    wholeDome.ShadeCubeMapsAtVertices();
    SkyElem blendedClouds;
    LoadNodeInto(blendedClouds, course->GetSkyElements().at(1).mesh.c_str());
    const RefPtr<Mesh> layeredUnder(domeNode->GetMesh(0)->GetMesh());
    const RefPtr<Mesh> layeredOver(domeNode->GetMesh(1)->GetMesh());
    const RefPtr<Mesh> layeredClouds(cloudNode->GetMesh(0)->GetMesh());
    const RefPtr<Material> layeredMaterial(cloudNode->GetMesh(0)->GetMaterial());
    const auto useSky = [&](bool layered) {
        domeNode->GetMesh(0)->SetMesh(layered ? layeredUnder.Get() : wholeDome.GetMesh(0)->GetMesh());
        domeNode->GetMesh(1)->SetMesh(layered ? layeredOver.Get() : nullptr);
        cloudNode->GetMesh(0)->SetMesh(layered ? layeredClouds.Get() : blendedClouds.GetMesh(0)->GetMesh());
        cloudNode->GetMesh(0)->SetMaterial(layered ? layeredMaterial.Get() : blendedClouds.GetMesh(0)->GetMaterial());
    };

    struct View {
        const char* name;
        Vector3 offset;  // from the grid's first place
        float pitch;     // radians, down
        float turn;      // radians the clouds have turned
        bool clouds;     // the clouds fill part of the view
    };
    const View views[] = {
        {"driver", Vector3(0.0f, 0.0f, 1.2f), 0.0f, 0.0f, true},
        {"up", Vector3(0.0f, 0.0f, 1.2f), -0.3f, 0.0f, true},
        {"tour", Vector3(0.0f, 0.0f, 11.0f), 0.35f, 0.0f, false},
        {"turned", Vector3(0.0f, 0.0f, 1.2f), -0.2f, 1.0f, true},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        cloudNode->SetLocalTransform(Matrix4::FromAxisAngle(Vector3(0, 0, 1), view.turn));
        const Locator& at = FindLocator("Grid01");
        Vector3 forward = at.transform.GetColumn(1);
        forward.z = 0.0f;
        forward = forward.Normalized() * std::cos(view.pitch) + Vector3(0.0f, 0.0f, -std::sin(view.pitch));
        const Vector3 eye = at.transform.GetTranslation() + view.offset;
        GLuint layeredFragments = 0, blendedFragments = 0;
        useSky(true);
        const std::vector<std::uint8_t> layered =
            DrawFrame(eye, forward, kPi / 4.0f, width, height, query, &layeredFragments);
        useSky(false);
        const std::vector<std::uint8_t> blended =
            DrawFrame(eye, forward, kPi / 4.0f, width, height, query, &blendedFragments);
        useSky(true);
        if (pictures) {
            const std::string stem = std::string(pictures) + "/sky_layer_" + view.name;
            EXPECT_TRUE(WriteRgbaPngFile((stem + "_blended.png").c_str(), width, height, blended.data()));
            EXPECT_TRUE(WriteRgbaPngFile((stem + "_layered.png").c_str(), width, height, layered.data()));
        }
        int undrawn = 0, worst = 0, changed = 0;
        for (std::size_t i = 0; i + 3 < layered.size(); i += 4) {
            undrawn += layered[i] == 255 && layered[i + 1] == 0 && layered[i + 2] == 255;
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d = std::max(d, std::abs(int(layered[i + c]) - int(blended[i + c])));
            worst = std::max(worst, d);
            changed += d > 0;
        }
        EXPECT_EQ(undrawn, 0);
        EXPECT_LE(worst, kLayerTolerance);
        if (view.clouds) {
            EXPECT_LT(layeredFragments, blendedFragments);
        }
        std::printf("[ sky ] %-7s fragments: blended %u, layered %u (%.1f%% fewer); pixels changed %d, by at most %d\n",
                    view.name, blendedFragments, layeredFragments,
                    100.0 * (double(blendedFragments) - double(layeredFragments)) / double(blendedFragments), changed,
                    worst);
    }
    gl.DeleteQueriesARB(1, &query);
    DeclareConfigInt("graphicDetail", 1)->SetInt(2);
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

}  // namespace
