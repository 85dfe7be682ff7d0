// The shadow, projector and motion-blur passes of the scene environment on a real context: the
// stencil they leave is read back and compared with where the shadows must fall, computed here
// by ray casts against the same boxes. Pictures of the scenes are written into the working
// directory ("shadow_volumes.png", "projected_shadows.png") for a person to look at.

#include "world/Entity.h"
#include "world/MotionBlur.h"
#include "world/SceneEnv.h"

#include "device/Screenshot.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/MeshDrawable.h"
#include "render/Node.h"
#include "render/Program.h"
#include "render/ShadowVolume.h"
#include "render/ShadowVolumeBuilder.h"
#include "tests/render/NodeTestSupport.h"
#include "tests/render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using render_test::GlCallCounter;
using render_test::LogCapture;

namespace {

constexpr int kSize = render_test::GlTest::kSize;

struct Box {
    Vector3 low, high;
};

// Whether the segment from origin along direction (t in [0, maxT]) meets the box.
bool SegmentHitsBox(const Vector3& origin, const Vector3& direction, float maxT, const Box& box)
{
    float enter = 0.0f, leave = maxT;
    const float o[3] = {origin.x, origin.y, origin.z}, d[3] = {direction.x, direction.y, direction.z};
    const float lo[3] = {box.low.x, box.low.y, box.low.z}, hi[3] = {box.high.x, box.high.y, box.high.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(d[axis]) < 1e-9f) {
            if (o[axis] < lo[axis] || o[axis] > hi[axis])
                return false;
            continue;
        }
        float t0 = (lo[axis] - o[axis]) / d[axis], t1 = (hi[axis] - o[axis]) / d[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    return true;
}

// A mesh drawable that counts its draws with the pass mode and model-view matrix of each.
class CountingDrawable : public MeshDrawable {
public:
    void Draw() override
    {
        passModes.push_back(gRenderDevice->GetPassMode());
        Matrix4 m;
        gl.GetFloatv(GL_MODELVIEW_MATRIX, m.m);
        matrices.push_back(m);
    }
    std::vector<int> passModes;
    std::vector<Matrix4> matrices;
};

class ShadowPassTest : public render_test::GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        device->CreateProgramCache();
        device->LoadEnginePrograms();
        ASSERT_NE(device->GetShadowVolumeProgram(), nullptr);
        ASSERT_TRUE(CreatePhysicsSdk());
        env = SceneEnv::Create(0.0f);
        ASSERT_NE(env, nullptr);
        material = node_test::MakeMaterial("emissive color ( r 1, g 1, b 1, a 1 )");
        cube = node_test::MakeCube();
        // Looking down at the origin from the south, high and at a slant.
        camera = new Camera(kEye, (Vector3(0, 0, 0) - kEye).Normalized(), Vector3(0, 0, 1),
                            Matrix4::Perspective(1.0f, 1.0f, 1.0f, 100.0f));
        gl.Viewport(0, 0, kSize, kSize);
    }
    void TearDown() override
    {
        SceneEnv::Destroy(env);
        ReleasePhysicsSdk();
        camera->Release();
        cube->Release();
        material->Release();
        device->DestroyProgramCache();
        device->SetPassMode(RenderDevice::kPassNormal);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        gl.Disable(GL_STENCIL_TEST);
        gl.DepthMask(GL_TRUE);
        GlTest::TearDown();
    }

    // A static entity at position whose node is marked and holds what fill gives it.
    Entity* AddEntity(const Vector3& position, std::uint32_t shadowMode, const std::function<void(Node&)>& fill)
    {
        Entity* entity = env->CreateEntity(0);
        auto* node = new Node;
        fill(*node);
        node->SetMarkedRecursive(true);
        entity->SetNode(node);
        node->Release();
        entity->SetPosition(position);
        entity->SetShadowMode(shadowMode);
        return entity;
    }

    // Clears everything, loads the camera's matrices and fills the depth buffer with the ground
    // (z = 0, grey) and the boxes (white) and, drawn over the ground, the tiles (raised ground).
    void DrawDepth(const std::vector<Box>& boxes, const std::vector<Box>& tiles = {})
    {
        device->GetProgramCache()->Unbind();
        device->ResetTextureUnits();
        gl.Disable(GL_LIGHTING);
        gl.Disable(GL_BLEND);
        gl.Disable(GL_CULL_FACE);
        gl.ClearColor(0.1f, 0.1f, 0.3f, 1.0f);
        gl.ClearDepth(1.0);
        gl.ClearStencil(0);
        gl.StencilMask(~0u);
        gl.DepthMask(GL_TRUE);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadMatrixf(camera->GetProjection().m);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadMatrixf(camera->GetViewMatrix().m);
        gl.Enable(GL_DEPTH_TEST);
        gl.DepthFunc(GL_LESS);
        gl.Begin(GL_QUADS);
        gl.Color4f(0.6f, 0.6f, 0.6f, 1.0f);
        for (const Box& tile : std::vector<Box>{{{-kGround, -kGround, 0}, {kGround, kGround, 0}}}) {
            gl.Vertex3f(tile.low.x, tile.low.y, 0);
            gl.Vertex3f(tile.high.x, tile.low.y, 0);
            gl.Vertex3f(tile.high.x, tile.high.y, 0);
            gl.Vertex3f(tile.low.x, tile.high.y, 0);
        }
        gl.Color4f(0.5f, 0.55f, 0.5f, 1.0f);
        for (const Box& tile : tiles) {
            gl.Vertex3f(tile.low.x, tile.low.y, tile.high.z);
            gl.Vertex3f(tile.high.x, tile.low.y, tile.high.z);
            gl.Vertex3f(tile.high.x, tile.high.y, tile.high.z);
            gl.Vertex3f(tile.low.x, tile.high.y, tile.high.z);
        }
        gl.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
        for (const Box& box : boxes) {
            const Vector3 l = box.low, h = box.high;
            const Vector3 faces[6][4] = {
                {{h.x, l.y, l.z}, {h.x, h.y, l.z}, {h.x, h.y, h.z}, {h.x, l.y, h.z}},
                {{l.x, h.y, l.z}, {l.x, l.y, l.z}, {l.x, l.y, h.z}, {l.x, h.y, h.z}},
                {{h.x, h.y, l.z}, {l.x, h.y, l.z}, {l.x, h.y, h.z}, {h.x, h.y, h.z}},
                {{l.x, l.y, l.z}, {h.x, l.y, l.z}, {h.x, l.y, h.z}, {l.x, l.y, h.z}},
                {{h.x, h.y, h.z}, {l.x, h.y, h.z}, {l.x, l.y, h.z}, {h.x, l.y, h.z}},
                {{h.x, l.y, l.z}, {l.x, l.y, l.z}, {l.x, h.y, l.z}, {h.x, h.y, l.z}},
            };
            for (const auto& face : faces) {
                for (const Vector3& p : face)
                    gl.Vertex3f(p.x, p.y, p.z);
            }
        }
        gl.End();
        // What the world pass leaves for its shadow passes.
        gl.DepthMask(GL_FALSE);
        gl.Enable(GL_CULL_FACE);
    }

    std::vector<std::uint8_t> ReadStencil()
    {
        std::vector<std::uint8_t> stencil(std::size_t(kSize * kSize));
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.ReadPixels(0, 0, kSize, kSize, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
        return stencil;
    }

    // Darkens the marked pixels as the world pass does and writes the picture.
    void WritePicture(const char* path)
    {
        device->GetProgramCache()->Unbind();
        device->ResetTextureUnits();
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadIdentity();
        gl.Ortho(0, 1, 0, 1, -1, 1);
        gl.MatrixMode(GL_MODELVIEW);
        gl.LoadIdentity();
        gl.Disable(GL_DEPTH_TEST);
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.Enable(GL_STENCIL_TEST);
        gl.StencilFunc(GL_NOTEQUAL, 0, ~0u);
        gl.StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        gl.Color4f(0, 0, 0, 0.6f);
        gl.Begin(GL_QUADS);
        gl.Vertex3f(0, 0, 0);
        gl.Vertex3f(1, 0, 0);
        gl.Vertex3f(1, 1, 0);
        gl.Vertex3f(0, 1, 0);
        gl.End();
        gl.Disable(GL_STENCIL_TEST);
        gl.Disable(GL_BLEND);
        std::vector<std::uint8_t> rgba;
        ASSERT_TRUE(ReadFramebufferRgba(0, 0, kSize, kSize, rgba));
        EXPECT_TRUE(WriteRgbaPngFile(path, kSize, kSize, rgba.data()));
    }

    // The window pixel of a world point, or false outside the picture.
    bool ToPixel(const Vector3& world, int* x, int* y)
    {
        const Vector4 clip = camera->GetProjection() * (camera->GetViewMatrix() * Vector4(world.x, world.y, world.z, 1));
        if (clip.w <= 0)
            return false;
        *x = int(std::floor((clip.x / clip.w * 0.5f + 0.5f) * kSize));
        *y = int(std::floor((clip.y / clip.w * 0.5f + 0.5f) * kSize));
        return *x >= 0 && *y >= 0 && *x < kSize && *y < kSize;
    }

    // Calls check(point, pixel) for ground points on a grid whose classification holds in a
    // small neighbourhood (so pixels on a boundary are left out) and that the eye sees.
    struct GroundPoint {
        Vector3 point;
        int x, y;
    };
    std::vector<GroundPoint> VisibleGroundPoints(const std::vector<Box>& occluders,
                                                 const std::function<int(const Vector3&)>& classify)
    {
        std::vector<GroundPoint> points;
        const float margin = 0.15f;
        for (float gx = -4.0f; gx <= 4.0f; gx += 0.2f) {
            for (float gy = -4.0f; gy <= 4.0f; gy += 0.2f) {
                const Vector3 g(gx, gy, 0.0f);
                bool steady = true;
                for (const Vector3& offset :
                     {Vector3(margin, 0, 0), Vector3(-margin, 0, 0), Vector3(0, margin, 0), Vector3(0, -margin, 0)}) {
                    steady = steady && classify(g + offset) == classify(g) && Visible(g + offset, occluders);
                }
                int x, y;
                if (steady && Visible(g, occluders) && ToPixel(g, &x, &y))
                    points.push_back({g, x, y});
            }
        }
        return points;
    }
    bool Visible(const Vector3& g, const std::vector<Box>& occluders)
    {
        for (const Box& box : occluders) {
            if (SegmentHitsBox(g, kEye - g, 1.0f, box))
                return false;
        }
        return true;
    }

    // Runs what the world pass runs before its shadow passes: the lists and the nodes' matrices.
    void PrepareCasters()
    {
        env->CollectShadowCasters();
        env->UpdateEntityNodes(*camera);
    }

    static constexpr Vector3 kEye{0.0f, -7.0f, 9.0f};
    static constexpr float kGround = 8.0f;
    SceneEnv* env = nullptr;
    Material* material = nullptr;
    Mesh* cube = nullptr;
    Camera* camera = nullptr;
};

// The extension names the capability check finds, less those given.
std::string ExtensionsWithout(const std::vector<std::string>& removed)
{
    std::string extensions(reinterpret_cast<const char*>(gl.GetString(GL_EXTENSIONS)));
    for (const std::string& name : removed) {
        for (std::size_t at = extensions.find(name); at != std::string::npos; at = extensions.find(name, at)) {
            const std::size_t end = at + name.size();
            if ((at == 0 || extensions[at - 1] == ' ') && (end == extensions.size() || extensions[end] == ' '))
                extensions.erase(at, name.size());
            else
                at = end;
        }
    }
    return extensions;
}

// A unit cube (from -1 to 1) 2 m above a ground quad, lit from above and a little aside.
TEST_F(ShadowPassTest, VolumesMarkTheGroundInsideTheCubesShadowAndNothingElse)
{
    const Vector3 toLight = Vector3(0.3f, 0.2f, 1.0f).Normalized();
    const Box cubeBox{{-1, -1, 1}, {1, 1, 3}};
    ShadowVolumeBlocks blocks;
    ASSERT_TRUE(BuildBoxShadowVolumeBlocks(Vector3(0, 0, 0), Vector3(1, 1, 1), blocks));
    AddEntity(Vector3(0, 0, 2), 1, [&](Node& node) {
        auto* volume = new ShadowVolume;
        ASSERT_TRUE(volume->Init(blocks.View()));
        node.SetShadowVolume(volume);
        volume->Release();
    });
    const Vector3 eyeToLight = camera->GetViewMatrix().TransformVector(toLight);
    const std::string version(reinterpret_cast<const char*>(gl.GetString(GL_VERSION)));

    const struct {
        const char* name;
        std::vector<std::string> removed;  // extensions the device is told are missing
        bool shaders;
        Vector3 light;
        bool marks;
    } cases[] = {
        {"two-sided stencil", {}, true, eyeToLight, true},
        {"separate stencil", {"GL_EXT_stencil_two_side"}, true, eyeToLight, true},
        {"neither stencil extension", {"GL_EXT_stencil_two_side", "GL_ATI_separate_stencil"}, true, eyeToLight, false},
        {"no shader programs", {}, false, eyeToLight, false},
        {"no light direction", {}, true, Vector3(0, 0, 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetShaders(c.shaders));
        const std::string extensions = ExtensionsWithout(c.removed);
        ASSERT_TRUE(device->CheckCapabilities(version.c_str(), extensions.c_str()));
        EXPECT_EQ(device->GetCapabilities().twoSidedStencil, c.removed.empty());
        PrepareCasters();
        ASSERT_EQ(env->GetShadowVolumeCasters().size(), 1u);
        DrawDepth({cubeBox});
        env->DrawShadowVolumes(c.light);
        EXPECT_FALSE(gl.IsEnabled(GL_STENCIL_TEST));
        const std::vector<std::uint8_t> stencil = ReadStencil();
        if (c.removed.empty() && c.shaders && c.marks)
            WritePicture("shadow_volumes.png");
        ASSERT_TRUE(device->CheckCapabilities());

        if (!c.marks) {
            EXPECT_EQ(std::count(stencil.begin(), stencil.end(), 0), kSize * kSize);
            continue;
        }
        auto inShadow = [&](const Vector3& g) { return int(SegmentHitsBox(g, toLight, 100.0f, cubeBox)); };
        int shadowed = 0, lit = 0;
        for (const GroundPoint& p : VisibleGroundPoints({cubeBox}, inShadow)) {
            const int value = stencil[std::size_t(p.y * kSize + p.x)];
            if (inShadow(p.point)) {
                ++shadowed;
                // Counted up once on entering the one volume: exactly 1.
                EXPECT_EQ(value, 1) << "shadowed ground at " << p.point.x << ", " << p.point.y;
            } else {
                ++lit;
                EXPECT_EQ(value, 0) << "lit ground at " << p.point.x << ", " << p.point.y;
            }
        }
        EXPECT_GT(shadowed, 20);
        EXPECT_GT(lit, 200);
    }
    ASSERT_TRUE(SetShaders(true));
}

// The whole world pass over real nodes: the cube's shadow on the ground comes out at 0.4 of the
// lit ground's colour, the lit ground keeps its own.
TEST_F(ShadowPassTest, TheWorldPassDarkensTheGroundInTheCubesShadow)
{
    const Vector3 toLight = Vector3(0.3f, 0.2f, 1.0f).Normalized();
    const Box cubeBox{{-1, -1, 1}, {1, 1, 3}};
    ShadowVolumeBlocks blocks;
    ASSERT_TRUE(BuildBoxShadowVolumeBlocks(Vector3(0, 0, 0), Vector3(1, 1, 1), blocks));
    Material* grey = node_test::MakeMaterial("diffuse color ( r 0.5, g 0.5, b 0.5 )", "ground");
    Material* red = node_test::MakeMaterial("diffuse color ( r 0.8, g 0.1, b 0.1 )", "cube");
    Mesh* quad = new Mesh;
    ASSERT_TRUE(MakeQuadMesh(*quad));
    AddEntity(Vector3(0, 0, 0), 0, [&](Node& node) {
        node.AddMesh(quad, grey);
        node.SetLocalTransform(Matrix4::Scaling(Vector3(kGround, kGround, 1)));
    });
    AddEntity(Vector3(0, 0, 2), 1, [&](Node& node) {
        node.AddMesh(cube, red);
        auto* volume = new ShadowVolume;
        ASSERT_TRUE(volume->Init(blocks.View()));
        node.SetShadowVolume(volume);
        volume->Release();
    });
    LightDesc desc;
    desc.direction = -toLight;
    auto* light = new Light;
    light->SetDesc(desc);
    env->SetLight(light);
    light->Release();
    env->SetShadowsEnabled(true);

    const std::int32_t viewport[4] = {0, kSize, kSize, 0};
    gl.ClearColor(0.1f, 0.1f, 0.3f, 1.0f);
    gl.ClearStencil(0);
    gl.DepthMask(GL_TRUE);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    env->Submit(*camera);
    env->Draw(*camera, viewport);
    EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(ReadFramebufferRgba(0, 0, kSize, kSize, rgba));
    EXPECT_TRUE(WriteRgbaPngFile("world_pass_shadow.png", kSize, kSize, rgba.data()));

    // The lit ground's grey is what the material and the light make of it: the one value the
    // lit points share; the shadow darkens it with alpha 0.6.
    auto inShadow = [&](const Vector3& g) { return int(SegmentHitsBox(g, toLight, 100.0f, cubeBox)); };
    std::vector<GroundPoint> points;
    for (const GroundPoint& p : VisibleGroundPoints({cubeBox}, inShadow)) {
        if (std::fabs(p.point.x) < kGround - 0.5f && std::fabs(p.point.y) < kGround - 0.5f)
            points.push_back(p);
    }
    auto redAt = [&](const GroundPoint& p) { return int(rgba[std::size_t(4 * (p.y * kSize + p.x))]); };
    int litGrey = -1;
    for (const GroundPoint& p : points) {
        if (!inShadow(p.point)) {
            litGrey = redAt(p);
            break;
        }
    }
    ASSERT_GT(litGrey, 60);
    ASSERT_LT(litGrey, 250);
    const int shadowGrey = int(std::lround(litGrey * 0.4));
    int shadowed = 0, lit = 0;
    for (const GroundPoint& p : points) {
        if (inShadow(p.point)) {
            ++shadowed;
            EXPECT_NEAR(redAt(p), shadowGrey, 2) << "shadowed ground at " << p.point.x << ", " << p.point.y;
        } else {
            ++lit;
            EXPECT_NEAR(redAt(p), litGrey, 2) << "lit ground at " << p.point.x << ", " << p.point.y;
        }
    }
    EXPECT_GT(shadowed, 20);
    EXPECT_GT(lit, 200);
    quad->Release();
    grey->Release();
    red->Release();
}

// The debugging view: the volumes in red through everything, the depth test back on after.
TEST_F(ShadowPassTest, ShownVolumesAreDrawnInRed)
{
    ShadowVolumeBlocks blocks;
    ASSERT_TRUE(BuildBoxShadowVolumeBlocks(Vector3(0, 0, 0), Vector3(1, 1, 1), blocks));
    AddEntity(Vector3(0, 0, 2), 1, [&](Node& node) {
        auto* volume = new ShadowVolume;
        ASSERT_TRUE(volume->Init(blocks.View()));
        node.SetShadowVolume(volume);
        volume->Release();
    });
    PrepareCasters();
    DrawDepth({{{-1, -1, 1}, {1, 1, 3}}});
    auto countRed = [] {
        std::vector<std::uint8_t> rgba;
        ReadFramebufferRgba(0, 0, kSize, kSize, rgba);
        int red = 0;
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            red += rgba[i] == 255 && rgba[i + 1] == 0 && rgba[i + 2] == 0;
        return red;
    };
    ASSERT_EQ(countRed(), 0);
    // The white texture the untextured drawing stands on (made at engine start-up).
    GLuint white = 0;
    const std::uint8_t texel[4] = {255, 255, 255, 255};
    gl.GenTextures(1, &white);
    gl.BindTexture(GL_TEXTURE_2D, white);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    device->SetWhiteTexture(white);
    device->SetShowShadowVolumes(true);
    env->DrawShadowVolumes(camera->GetViewMatrix().TransformVector(Vector3(0.3f, 0.2f, 1.0f).Normalized()));
    device->SetShowShadowVolumes(false);
    device->ResetTextureUnits();
    device->SetWhiteTexture(0);
    gl.DeleteTextures(1, &white);
    EXPECT_GT(countRed(), 1000);
    EXPECT_TRUE(gl.IsEnabled(GL_DEPTH_TEST));
}

// Two cubes whose flattened shadows overlap, lit from straight above: every shadowed pixel
// holds exactly 1. The shadow lies 0.01 above the ground: it shows over ground raised 0.005
// (the south tile) and hides under ground raised 0.02 (the north tile).
TEST_F(ShadowPassTest, ProjectedShadowsMarkEachPixelOnceJustAboveTheGround)
{
    auto* light = new Light;
    LightDesc desc;
    desc.direction = Vector3(0, 0, -1);
    light->SetDesc(desc);
    env->SetLight(light);
    light->Release();
    const Box first{{-1, -1, 1}, {1, 1, 3}}, second{{-0.2f, -1, 2}, {1.8f, 1, 4}};
    for (const Box& box : {first, second}) {
        AddEntity((box.low + box.high) * 0.5f, 2, [&](Node& node) { node.AddMesh(cube, material); });
    }
    const Box southTile{{-kGround, -kGround, 0}, {kGround, 0, 0.005f}};
    const Box northTile{{-kGround, 0, 0}, {kGround, kGround, 0.02f}};
    PrepareCasters();
    ASSERT_EQ(env->GetProjectedShadowCasters().size(), 2u);
    EXPECT_TRUE(env->GetShadowVolumeCasters().empty());

    DrawDepth({first, second}, {southTile, northTile});
    gl.DepthFunc(GL_LEQUAL);  // as the volume pass leaves it
    env->DrawProjectedShadows(*camera);
    EXPECT_EQ(device->GetPassMode(), RenderDevice::kPassNormal);
    EXPECT_FALSE(gl.IsEnabled(GL_STENCIL_TEST));
    const std::vector<std::uint8_t> stencil = ReadStencil();
    WritePicture("projected_shadows.png");

    // 0 lit, 1 under one cube, 2 under both (still marked once).
    auto under = [&](const Vector3& g) {
        int count = 0;
        for (const Box& box : {first, second})
            count += g.x > box.low.x && g.x < box.high.x && g.y > box.low.y && g.y < box.high.y;
        return count + (g.y > 0 ? 10 : 0);
    };
    int counted[2][3] = {};
    for (const GroundPoint& p : VisibleGroundPoints({first, second}, under)) {
        const int value = stencil[std::size_t(p.y * kSize + p.x)];
        const int cubes = under(p.point) % 10;
        const bool raisedAbove = p.point.y > 0;
        ++counted[raisedAbove][cubes];
        EXPECT_EQ(value, !raisedAbove && cubes > 0 ? 1 : 0)
            << "ground at " << p.point.x << ", " << p.point.y << " under " << cubes << " cubes";
    }
    // The south half has seen lit ground, single and double shadow; the north half shadow too.
    EXPECT_GT(counted[0][0], 20);
    EXPECT_GT(counted[0][1], 3);
    EXPECT_GT(counted[0][2], 3);
    EXPECT_GT(counted[1][1] + counted[1][2], 3);

    // A light on the horizon, and no light at all, flatten nothing.
    const struct {
        const char* name;
        Vector3 direction;
    } refused[] = {{"on the horizon", Vector3(1, 0, 0)}, {"from below the ground", Vector3(0, 0.2f, 1)}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        auto* sideways = new Light;
        desc.direction = c.direction;
        sideways->SetDesc(desc);
        env->SetLight(sideways);
        sideways->Release();
        DrawDepth({first, second});
        env->DrawProjectedShadows(*camera);
        const std::vector<std::uint8_t> none = ReadStencil();
        EXPECT_EQ(std::count(none.begin(), none.end(), 0), kSize * kSize);
    }
}

// Three cubes queued by the camera: one marked inside the projector's view, one marked outside
// it, one unmarked inside it. Only the first is drawn again, in the headlight pass mode, with the
// matrix it was queued with.
TEST_F(ShadowPassTest, TheProjectorRedrawsOnlyMarkedEntitiesItSees)
{
    std::vector<CountingDrawable*> drawables;
    auto addCube = [&](const Vector3& at, bool marked) {
        Entity* entity = AddEntity(at, 0, [&](Node& node) {
            auto* drawable = new CountingDrawable;
            drawable->SetMesh(cube);
            drawable->SetMaterial(material);
            node.AddDrawable(drawable);
            drawables.push_back(drawable);
        });
        entity->SetMarked(marked);
        return entity;
    };
    Entity* seen = addCube(Vector3(0, 0, 0), true);
    addCube(Vector3(4.5f, 0, 0), true);   // beyond the projector's cone
    addCube(Vector3(0, -1, 0), false);    // right under it, not marked
    auto* projector = new Camera(Vector3(0, -1, 6), Vector3(0, 0, -1), Vector3(0, 1, 0),
                                 Matrix4::Perspective(0.6f, 1.0f, 0.5f, 50.0f));
    env->SetShadowCamera(projector);
    projector->Release();

    env->Submit(*camera);
    ASSERT_EQ(env->GetRenderQueue().GetCount(RenderQueue::kOpaque), 3);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.MatrixMode(GL_MODELVIEW);
    Matrix4 projectionBefore;
    gl.GetFloatv(GL_PROJECTION_MATRIX, projectionBefore.m);

    env->DrawProjectorPass(*camera);

    ASSERT_EQ(drawables[0]->passModes, std::vector<int>{RenderDevice::kPassHeadlight});
    EXPECT_TRUE(drawables[1]->passModes.empty());
    EXPECT_TRUE(drawables[2]->passModes.empty());
    const Matrix4 queued = Matrix4::MultiplyAffine(camera->GetViewMatrix(), seen->GetWorldMatrix());
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(drawables[0]->matrices[0].m[i], queued.m[i], 1e-5f) << i;

    // The projector's texture space from eye space, in the rows of parameters 9 to 12.
    Matrix4 bias = Matrix4::Identity();
    for (int row = 0; row < 3; ++row) {
        bias.At(row, row) = 0.5f;
        bias.At(row, 3) = 0.5f;
    }
    const Matrix4 expected = (bias * projector->GetProjection())
                                 .MultiplyByAffine(projector->GetViewMatrix())
                                 .MultiplyByAffine(camera->GetViewMatrix().InverseAffine());
    for (int row = 0; row < 4; ++row) {
        float value[4];
        gl.GetProgramEnvParameterfvARB(GL_VERTEX_PROGRAM_ARB, GLuint(9 + row), value);
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(value[column], expected.At(row, column), 1e-5f) << row << "," << column;
    }
    // A point of the cube the projector looks at lands inside its texture.
    const Vector4 eyePoint = camera->GetViewMatrix() * Vector4(0, 0, 1, 1);
    const Vector4 texel = expected * eyePoint;
    EXPECT_GT(texel.x / texel.w, 0.0f);
    EXPECT_LT(texel.x / texel.w, 1.0f);
    EXPECT_GT(texel.y / texel.w, 0.0f);
    EXPECT_LT(texel.y / texel.w, 1.0f);

    EXPECT_EQ(device->GetPassMode(), RenderDevice::kPassNormal);
    Matrix4 projectionAfter;
    gl.GetFloatv(GL_PROJECTION_MATRIX, projectionAfter.m);
    EXPECT_EQ(projectionAfter, projectionBefore);
    GLint mode = 0;
    gl.GetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.DepthFunc(GL_LESS);
    gl.Disable(GL_BLEND);

    // Without a projector camera the pass draws nothing.
    env->SetShadowCamera(nullptr);
    env->Submit(*camera);
    env->DrawProjectorPass(*camera);
    EXPECT_EQ(drawables[0]->passModes.size(), 1u);
}

TEST_F(ShadowPassTest, MotionBlurWithoutStrengthOrFilterBuffersLeavesThePictureAlone)
{
    const std::int32_t viewport[4] = {0, kSize, kSize, 0};
    GlCallCounter calls;
    calls.Watch<&GlEntryPoints::Begin>("Begin");
    calls.Watch<&GlEntryPoints::PushAttrib>("PushAttrib");
    calls.Watch<&GlEntryPoints::CopyTexSubImage2D>("CopyTexSubImage2D");
    env->ApplyMotionBlur(*camera, viewport, Vector3(5, 0, 0), 0.0f, 1);
    env->ApplyMotionBlur(*camera, viewport, Vector3(5, 0, 0), -1.0f, 0);
    // No ResizeScreenFilters: no targets to blur into.
    env->ApplyMotionBlur(*camera, viewport, Vector3(5, 0, 0), 1.0f, 1);
    EXPECT_EQ(calls.Total(), 0);
}

// A picture white on the left half and black on the right, blurred sideways: the pixels next to
// the edge mix, those far from it keep their colour; without motion only the edge itself
// softens.
TEST_F(ShadowPassTest, MotionBlurSmearsAlongTheMotionAndLeavesAStillPictureAlone)
{
    const std::int32_t viewport[4] = {0, kSize, kSize, 0};
    env->ResizeScreenFilters(viewport);
    ASSERT_NE(env->GetFilterTarget(0), nullptr);
    auto paint = [] {
        gl.Viewport(0, 0, kSize, kSize);
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.Enable(GL_SCISSOR_TEST);
        gl.Scissor(0, 0, kSize / 2, kSize);
        gl.ClearColor(1, 1, 1, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.Disable(GL_SCISSOR_TEST);
    };
    auto row = [] {
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(ReadFramebufferRgba(0, kSize / 2, kSize, 1, rgba));
        return rgba;
    };
    for (int program = 0; program < 2; ++program) {
        SCOPED_TRACE(program);
        paint();
        env->ApplyMotionBlur(*camera, viewport, Vector3(0, 0, 0), 1.0f, program);
        // The blur works at half size: only the pixels at the edge itself soften.
        const std::vector<std::uint8_t> still = row();
        for (int x = 0; x < kSize; ++x) {
            if (std::abs(x - kSize / 2) > 2) {
                ASSERT_NEAR(still[std::size_t(4 * x)], x < kSize / 2 ? 255 : 0, 2) << "x=" << x;
            }
        }

        paint();
        // Moving to the right in view space: the picture streaks sideways.
        env->ApplyMotionBlur(*camera, viewport, Vector3(3, 0, 0), 1.0f, program);
        EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
        const std::vector<std::uint8_t> moving = row();
        int mixed = 0;
        for (int x = kSize / 2 - 16; x < kSize / 2 + 16; ++x)
            mixed += moving[std::size_t(4 * x)] > 20 && moving[std::size_t(4 * x)] < 235;
        EXPECT_GT(mixed, 4);
        EXPECT_NEAR(moving[0], 255, 2);
        EXPECT_NEAR(moving[std::size_t(4 * (kSize - 1))], 0, 2);
    }
}

// The corners' screen velocities for camera motions in view space.
TEST(ShadowPassCornerTest, CornerVelocitiesFollowTheCameraMotion)
{
    auto* camera = new Camera(Vector3(0, 0, 0), Vector3(0, 0, -1), Vector3(0, 1, 0),
                              Matrix4::Perspective(1.0f, 1.5f, 1.0f, 100.0f));
    const float width = 512, height = 256;
    // Expected signs of x and y at bottom-left, bottom-right, top-right, top-left.
    const struct {
        const char* name;
        Vector3 velocity;
        int signs[4][2];
    } cases[] = {
        {"standing still", Vector3(0, 0, 0), {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {"moving right: the world slides left", Vector3(3, 0, 0), {{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}},
        {"moving up: the world slides down", Vector3(0, 2, 0), {{0, -1}, {0, -1}, {0, -1}, {0, -1}}},
        {"moving forward: the world spreads out", Vector3(0, 0, -4), {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}},
        {"moving back: the world draws in", Vector3(0, 0, 4), {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vector2 corners[kMotionBlurCornerCount];
        ComputeMotionBlurCornerVelocities(*camera, c.velocity, width, height, corners);
        for (int corner = 0; corner < kMotionBlurCornerCount; ++corner) {
            const float v[2] = {corners[corner].x, corners[corner].y};
            for (int axis = 0; axis < 2; ++axis) {
                const int sign = c.signs[corner][axis];
                if (sign == 0)
                    EXPECT_NEAR(v[axis], 0.0f, 1e-3f) << "corner " << corner << " axis " << axis;
                else
                    EXPECT_GT(v[axis] * float(sign), 0.1f) << "corner " << corner << " axis " << axis;
            }
        }
        // A sideways motion moves every corner alike (all lie at the same depth).
        if (c.velocity.z == 0.0f) {
            for (int corner = 1; corner < kMotionBlurCornerCount; ++corner) {
                EXPECT_NEAR(corners[corner].x, corners[0].x, 1e-3f);
                EXPECT_NEAR(corners[corner].y, corners[0].y, 1e-3f);
            }
        }
    }
    // The size scales the result: one metre sideways at the corners' depth, in target units.
    Vector2 corners[kMotionBlurCornerCount];
    ComputeMotionBlurCornerVelocities(*camera, Vector3(1, 0, 0), width, height, corners);
    const Frustum& frustum = camera->GetFrustum();
    const Vector3 nearPoint = Plane::IntersectThree(frustum.planes[Frustum::kLeft], frustum.planes[Frustum::kBottom],
                                                    frustum.planes[Frustum::kNear]);
    const Vector3 farPoint = Plane::IntersectThree(frustum.planes[Frustum::kLeft], frustum.planes[Frustum::kBottom],
                                                   frustum.planes[Frustum::kFar]);
    const float depth = -(nearPoint.z + farPoint.z) * 0.5f;
    const float projectedMetre = camera->GetProjection().At(0, 0) / depth;
    EXPECT_NEAR(corners[kMotionBlurBottomLeft].x, -projectedMetre * width, 1e-3f * projectedMetre * width);
    camera->Release();
}

}  // namespace
