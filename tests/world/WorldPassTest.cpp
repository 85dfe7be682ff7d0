// The world render pass and the screen filters on Mesa: the order in which the layers are
// flushed and the GL state each one gets, the shadow casters and the darkening of stencilled
// pixels, the program parameters, the filter buffers' sizes and the glow and luminance filters.
// The pictures are also written as PNG files into the working directory.

#include "WorldGlTestSupport.h"

#include "core/Log.h"
#include "device/RenderTarget.h"
#include "render/Camera.h"
#include "render/Light.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using namespace world_test;

namespace {

// The GL state a drawable finds when the queue draws it.
struct LayerState {
    // -1 is no valid layer index, so a state that was never filled in cannot match a row of
    // kLayerOrder by accident.
    int layer = -1;
    GLint depthFunc = 0;
    GLint depthMask = 0;
    bool depthTest = false;
    bool blend = false;
    GLint blendSrc = 0;
    GLint blendDst = 0;
    float depthRange[2] = {};
    bool alphaTest = false;
    GLint alphaFunc = 0;
    GLint colourMask[4] = {};
    bool stencil = false;
    int passMode = -1;
    float projection[16] = {};
    float modelView[16] = {};
    GLint viewport[4] = {};
};

// Called from inside a drawable's Draw, so it samples GL at the moment the queue reaches that
// entry. The layer is not queried: it is the number the drawable was queued under, and the order
// in which these records pile up gives the flush order.
LayerState ReadLayerState(int layer)
{
    LayerState s;
    s.layer = layer;
    gl.GetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
    gl.GetIntegerv(GL_DEPTH_WRITEMASK, &s.depthMask);
    s.depthTest = gl.IsEnabled(GL_DEPTH_TEST);
    s.blend = gl.IsEnabled(GL_BLEND);
    gl.GetIntegerv(GL_BLEND_SRC, &s.blendSrc);
    gl.GetIntegerv(GL_BLEND_DST, &s.blendDst);
    // GL writes two floats here, near then far, which is why depthRange is an array of two.
    gl.GetFloatv(GL_DEPTH_RANGE, s.depthRange);
    s.alphaTest = gl.IsEnabled(GL_ALPHA_TEST);
    gl.GetIntegerv(GL_ALPHA_TEST_FUNC, &s.alphaFunc);
    gl.GetIntegerv(GL_COLOR_WRITEMASK, s.colourMask);
    s.stencil = gl.IsEnabled(GL_STENCIL_TEST);
    s.passMode = gRenderDevice->GetPassMode();
    // GL returns the matrices as 16 floats in column order. The layer test compares them element
    // by element with Matrix4::m, so it also pins down the memory layout of Matrix4.
    gl.GetFloatv(GL_PROJECTION_MATRIX, s.projection);
    gl.GetFloatv(GL_MODELVIEW_MATRIX, s.modelView);
    gl.GetIntegerv(GL_VIEWPORT, s.viewport);
    return s;
}

// What the pass must set up for a layer; blend functions only matter while blending is on.
struct LayerExpectation {
    // The rows of kLayerOrder are filled by position, so a field moved or inserted here shifts the
    // meaning of each value in the table.
    int layer;
    GLenum depthFunc;
    bool depthMask;
    bool blend;
    GLenum blendSrc;
    GLenum blendDst;
    float depthNear;
    float depthFar;
    bool alphaTest;
    // One flag stands for all four channels: the test holds red, green, blue and alpha of the
    // colour mask to the same value.
    bool colourWrites;
    int passMode;
};

// With a depth range of 0.9999 to 1, layers 3 and 4 land in the last ten-thousandth of the depth
// buffer. They still pass GL_LESS against a cleared depth of 1, but lie behind nearly everything
// drawn with the full range.
constexpr float kSkyNear = 0.9999f;
// The opposite squeeze: layer 13 is mapped to depths from 0 to 0.001, so it comes out in front of
// nearly everything drawn with the full range, whatever its distance in eye space.
constexpr float kNearFar = 0.001f;

// In the order the layers must be flushed.
const LayerExpectation kLayerOrder[] = {
    {0, GL_LESS, true, false, 0, 0, 0, 1, false, true, 0},
    {1, GL_LESS, true, false, 0, 0, 0, 1, true, true, 0},
    {3, GL_LESS, false, false, 0, 0, kSkyNear, 1, false, true, 0},
    {4, GL_LESS, false, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, kSkyNear, 1, false, true, 0},
    {5, GL_LESS, false, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 0, 1, false, true, 0},
    {6, GL_LESS, false, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 0, 1, false, true, 0},
    {7, GL_LESS, true, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 0, 1, false, true, 0},
    {8, GL_LESS, true, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 0, 1, false, false, 1},
    {9, GL_EQUAL, true, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 0, 1, false, true, 0},
    {10, GL_LESS, false, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 0, 1, false, true, 0},
    {11, GL_LESS, false, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 0, 1, false, true, 0},
    {12, GL_LESS, false, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, 0, 1, false, true, 0},
    {2, GL_LESS, false, true, GL_ONE, GL_ONE, 0, 1, false, true, 0},
    {13, GL_LESS, true, false, 0, 0, 0, kNearFar, false, true, 0},
};

// Adds a light, a camera and a stencil-marking drawable to the GL fixture. The fixture holds one
// reference to the light and one to the camera. A test that releases either early must set the
// pointer to null, because TearDown releases whatever is still set.
class WorldPassTest : public WorldGlTest {
protected:
    void TearDown() override
    {
        if (light)
            light->Release();
        if (camera)
            camera->Release();
        // Comes last because the base class destroys the environment and the program cache and
        // then shuts down the GL fixture; the test's own references are dropped while all of that
        // still exists.
        WorldGlTest::TearDown();
    }

    // Overwrites the light pointer without releasing what it held, so a test that calls this in a
    // loop has to release the old light first. It also attaches the light to the current env, so
    // it must be called again after env has been recreated.
    void UseLight()
    {
        light = new Light;
        LightDesc desc;
        // Points mostly down the z axis and slightly sideways. It is not of unit length: its
        // length is about 1.06.
        desc.direction = Vector3(0.3f, 0.2f, -1.0f);
        light->SetDesc(desc);
        env->SetLight(light);
    }

    // Paints the picture in layer 0: the left half writes stencil value 1, the right half does
    // not; both in kPaint.
    void QueuePaintWithStencilMarks()
    {
        // The tests call this between env->Submit and env->Draw. With the identity matrix and the
        // screen camera, the quads' coordinates from -1 to 1 span the viewport exactly.
        env->GetRenderQueue().Add(RenderQueue::kOpaque, &paint, identity.m, nullptr, 0.0f);
    }

    // Three different values, so that swapped channels would show. In bytes they are 204, 153 and
    // 102; darkened to 0.4 of that they become about 82, 61 and 41.
    static constexpr float kPaint[3] = {0.8f, 0.6f, 0.4f};

    Light* light = nullptr;
    Camera* camera = nullptr;
    Matrix4 identity;
    // A member rather than a local of the helper, because the queue is given its address and runs
    // it later, during env->Draw.
    FunctionDrawable paint{[] {
        BeginColourDrawing();
        gl.Color4f(kPaint[0], kPaint[1], kPaint[2], 1.0f);
        gl.Enable(GL_STENCIL_TEST);
        gl.StencilFunc(GL_ALWAYS, 1, ~0u);
        // REPLACE in all three places writes the reference value 1 whether the depth test passes
        // or fails, so the mark does not depend on the depth state the pass has set for layer 0.
        gl.StencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
        // Depth -1 lies in front of the screen camera, which looks along -z and sees distances
        // from 0.1 to 10.
        DrawQuad(-1.0f, -1.0f, 0.0f, 1.0f, -1.0f);
        // Switched off before the right half is drawn, so its stencil keeps the cleared 0, and so
        // the pass gets the stencil test back disabled.
        gl.Disable(GL_STENCIL_TEST);
        DrawQuad(0.0f, -1.0f, 1.0f, 1.0f, -1.0f);
    }};
};

// Queues one probing drawable per layer, runs the pass once and compares the recorded states with
// kLayerOrder row by row. The second round starts with the GL state the first one left, such as
// GL_EQUAL as depth function, so it also shows that the pass sets its state itself.
TEST_F(WorldPassTest, LayersAreFlushedInOrderWithTheirState)
{
    for (const bool shaders : {true, false}) {
        SCOPED_TRACE(shaders ? "shader programs" : "fixed function");
        ASSERT_TRUE(SetShaders(shaders));
        camera = new Camera(Vector3(1, -8, 3), Vector3(-0.2f, 1, 0), Vector3(0, 0, 1),
                            Matrix4::Perspective(1.0f, 1.0f, 0.5f, 200.0f));
        UseLight();
        ClearPicture(0, 0, 0);
        // Given as left, top, right, bottom with y growing upwards. GL wants the lower left corner
        // and a size, so the probes must find x 10, y 20, width 170 - 10 = 160 and height 200 - 20
        // = 180.
        const std::int32_t viewport[4] = {10, 200, 170, 20};

        std::vector<LayerState> seen;
        // Each drawable has its own heap allocation, so the raw pointers handed to the queue stay
        // valid while this vector grows, and the drawables outlive env->Draw.
        std::vector<std::unique_ptr<FunctionDrawable>> drawables;
        // Sized in advance: the vector never reallocates, so the pointers to the matrices stay
        // good until the pass has drawn and the results are compared.
        std::vector<Matrix4> matrices(RenderQueue::kLayerCount);
        env->Submit(*camera);
        for (int layer = 0; layer < RenderQueue::kLayerCount; ++layer) {
            // The layer number goes into the x translation, which makes each matrix different; an
            // entry drawn with another layer's matrix would be noticed.
            matrices[std::size_t(layer)] = Matrix4::Translation(Vector3(float(layer), 2, -5));
            // The layer is captured by value because the loop variable changes before the drawable
            // runs; the list is captured by reference because it is filled during env->Draw.
            drawables.push_back(std::make_unique<FunctionDrawable>([&seen, layer] { seen.push_back(ReadLayerState(layer)); }));
            env->GetRenderQueue().Add(layer, drawables.back().get(), matrices[std::size_t(layer)].m, nullptr, 0.0f);
        }
        // The depth of the projection stack and the matrix on top of it are noted before the pass.
        // A push without its pop, or a projection left loaded, then shows in the comparison
        // afterwards.
        GLint projectionDepth = 0;
        gl.GetIntegerv(GL_PROJECTION_STACK_DEPTH, &projectionDepth);
        float projectionBefore[16];
        gl.MatrixMode(GL_PROJECTION);
        // The identity differs from the camera's perspective matrix, so a pass that left its own
        // projection behind could not go unnoticed.
        gl.LoadIdentity();
        gl.GetFloatv(GL_PROJECTION_MATRIX, projectionBefore);
        gl.MatrixMode(GL_MODELVIEW);

        env->Draw(*camera, viewport);

        // An assertion that stops the test, because the loop below indexes kLayerOrder by the
        // number of records. It also catches a layer that was skipped or drawn twice.
        ASSERT_EQ(seen.size(), std::size(kLayerOrder));
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const LayerExpectation& want = kLayerOrder[i];
            const LayerState& got = seen[i];
            SCOPED_TRACE("layer " + std::to_string(want.layer));
            EXPECT_EQ(got.layer, want.layer);
            EXPECT_TRUE(got.depthTest);
            EXPECT_EQ(GLenum(got.depthFunc), want.depthFunc);
            EXPECT_EQ(got.depthMask != 0, want.depthMask);
            EXPECT_EQ(got.blend, want.blend);
            if (want.blend) {
                EXPECT_EQ(GLenum(got.blendSrc), want.blendSrc);
                EXPECT_EQ(GLenum(got.blendDst), want.blendDst);
            }
            // The tolerance is a hundred times smaller than the gap between 0.9999 and 1, so float
            // rounding is forgiven but a full depth range is not mistaken for the squeezed one.
            EXPECT_NEAR(got.depthRange[0], want.depthNear, 1e-6);
            EXPECT_NEAR(got.depthRange[1], want.depthFar, 1e-6);
            EXPECT_EQ(got.alphaTest, want.alphaTest);
            if (want.alphaTest) {
                EXPECT_EQ(GLenum(got.alphaFunc), GLenum(GL_GREATER));
            }
            for (GLint mask : got.colourMask)
                EXPECT_EQ(mask != 0, want.colourWrites);
            EXPECT_FALSE(got.stencil);
            EXPECT_EQ(got.passMode, want.passMode);
            for (int k = 0; k < 16; ++k) {
                EXPECT_FLOAT_EQ(got.projection[k], camera->GetProjection().m[k]);
                // The entry's matrix must arrive unchanged as the model-view matrix. The camera
                // stands away from the origin and is turned, so a view matrix multiplied in by the
                // queue would show: callers have to put the view into the matrix themselves.
                EXPECT_FLOAT_EQ(got.modelView[k], matrices[std::size_t(want.layer)].m[k]);
            }
            EXPECT_EQ(got.viewport[0], 10);
            EXPECT_EQ(got.viewport[1], 20);
            EXPECT_EQ(got.viewport[2], 160);
            EXPECT_EQ(got.viewport[3], 180);
        }

        // What the pass leaves behind.
        GLint value = 0;
        // The pass ends with GL_EQUAL, not with GL's default GL_LESS. Whatever draws next with the
        // depth test on has to choose its own function; the fixture's TearDown sets GL_LESS again.
        gl.GetIntegerv(GL_DEPTH_FUNC, &value);
        EXPECT_EQ(GLenum(value), GLenum(GL_EQUAL));
        gl.GetIntegerv(GL_BLEND_SRC, &value);
        EXPECT_EQ(GLenum(value), GLenum(GL_SRC_ALPHA));
        gl.GetIntegerv(GL_BLEND_DST, &value);
        EXPECT_EQ(GLenum(value), GLenum(GL_ONE_MINUS_SRC_ALPHA));
        EXPECT_FALSE(gl.IsEnabled(GL_DEPTH_TEST));
        // Depth writes must be on again after layers that turned them off, since glClear obeys the
        // depth mask and the next frame's depth clear would otherwise do nothing.
        gl.GetIntegerv(GL_DEPTH_WRITEMASK, &value);
        EXPECT_NE(value, 0);
        gl.GetIntegerv(GL_MATRIX_MODE, &value);
        EXPECT_EQ(GLenum(value), GLenum(GL_MODELVIEW));
        gl.GetIntegerv(GL_PROJECTION_STACK_DEPTH, &value);
        EXPECT_EQ(value, projectionDepth);
        float projectionAfter[16];
        gl.GetFloatv(GL_PROJECTION_MATRIX, projectionAfter);
        // A comparison of the raw bytes is fair here: a matrix restored from the stack is the same
        // matrix, not one computed again.
        EXPECT_EQ(std::memcmp(projectionBefore, projectionAfter, sizeof projectionAfter), 0);
        EXPECT_EQ(device->GetPassMode(), int(RenderDevice::kPassNormal));

        camera->Release();
        camera = nullptr;
        light->Release();
        light = nullptr;
    }
}

// Multiplies a row of four program parameters with (v, w).
float Row(const float* row, const Vector3& v, float w)
{
    // The same dot product a vertex program's DP4 makes of a parameter and a position. Four such
    // rows make a matrix product, each row giving one component of the result.
    return row[0] * v.x + row[1] * v.y + row[2] * v.z + row[3] * w;
}

// Draws an environment with no entities and reads back the vertex program parameters the pass has
// set. It then multiplies them with eye-space points by hand and compares the results with
// positions worked out from the camera.
TEST_F(WorldPassTest, ProgramParametersCarryEyeSpaceToTheirSpaces)
{
    camera = new Camera(Vector3(10, -20, 5), Vector3(0.3f, 1, 0).Normalized(), Vector3(0, 0, 1),
                        Matrix4::Perspective(1.0f, 1.0f, 0.5f, 500.0f));
    ClearPicture(0, 0, 0);
    env->Submit(*camera);
    env->Draw(*camera, kViewport);
    const Matrix4& view = camera->GetViewMatrix();
    // Parameters 5 to 19. Counted from 5, rows 0 to 3 are the shadow matrix, 8 to 11 the mirror
    // matrix and 12 to 14 the eye-to-world rotation; rows 4 to 7 are fetched but not checked.
    float rows[15][4];
    for (int i = 0; i < 15; ++i)
        gl.GetProgramEnvParameterfvARB(GL_VERTEX_PROGRAM_ARB, GLuint(5 + i), rows[i]);
    const float* shadowRows[4] = {rows[0], rows[1], rows[2], rows[3]};
    const float* mirrorRows[4] = {rows[8], rows[9], rows[10], rows[11]};
    const float* worldRows[3] = {rows[12], rows[13], rows[14]};

    // Eye to world: the rotation only.
    for (const Vector3& d : {Vector3(1, 0, 0), Vector3(0.2f, -0.7f, 0.4f), Vector3(0, 0, -1)}) {
        // The view turns a world direction into eye space and the rows must turn it back. As w is
        // passed as 1 and the camera stands far from the origin, a translation in the fourth
        // column would spoil the result.
        const Vector3 eye = view.TransformVector(d);
        EXPECT_NEAR(Row(worldRows[0], eye, 1), d.x, 1e-5);
        EXPECT_NEAR(Row(worldRows[1], eye, 1), d.y, 1e-5);
        EXPECT_NEAR(Row(worldRows[2], eye, 1), d.z, 1e-5);
    }

    // The world's shadow camera looks down from 500 m over 6 km square, depth from -500 to 500
    // around it: this point lies three quarters across, three eighths up and 400 m below it.
    const Vector3 eye = view.TransformPoint(Vector3(1500, -750, 100));
    // Worked out: across (1500 + 3000) / 6000 = 0.75, up (-750 + 3000) / 6000 = 0.375. In depth
    // the point is 500 - 100 = 400 below the shadow camera, and (400 + 500) / 1000 = 0.9.
    EXPECT_NEAR(Row(shadowRows[0], eye, 1), 0.75f, 1e-4);
    EXPECT_NEAR(Row(shadowRows[1], eye, 1), 0.375f, 1e-4);
    EXPECT_NEAR(Row(shadowRows[2], eye, 1), 0.9f, 1e-4);
    // The shadow projection is orthographic, so w stays 1 and the coordinates above need no
    // division.
    EXPECT_NEAR(Row(shadowRows[3], eye, 1), 1.0f, 1e-5);

    // A point above the ground lands where the camera sees its mirror image below the ground.
    const Vector3 above(3, 40, 2);
    // The expected position: the point with its height negated from 2 to -2, sent through the
    // ordinary view and projection.
    const Vector4 clip = camera->GetProjection() * (view * Vector4(3, 40, -2, 1));
    const Vector3 mirrorEye = view.TransformPoint(above);
    const float w = Row(mirrorRows[3], mirrorEye, 1);
    // The mirror rows hold a perspective projection, so their result has to be divided by w. Clip
    // coordinates run from -1 to 1 and texture coordinates from 0 to 1, hence the halving and the
    // added 0.5.
    EXPECT_NEAR(Row(mirrorRows[0], mirrorEye, 1) / w, 0.5f * clip.x / clip.w + 0.5f, 1e-4);
    EXPECT_NEAR(Row(mirrorRows[1], mirrorEye, 1) / w, 0.5f * clip.y / clip.w + 0.5f, 1e-4);
    EXPECT_NEAR(Row(mirrorRows[2], mirrorEye, 1) / w, 0.5f * clip.z / clip.w + 0.5f, 1e-4);
}

TEST_F(WorldPassTest, ShadowCastersFollowModesAndFlagsOnlyWhileShadowsAreOn)
{
    camera = NewScreenCamera();
    UseLight();
    struct Caster {
        std::uint32_t flags;
        // Mode 1 puts an entity into the volume list and mode 2 into the projected list; 0 and the
        // unknown 3 put it into neither. The entities marked as effects stay out of both lists in
        // either mode.
        std::uint32_t mode;
    };
    // Volume caster, effects entity (never a caster), projected caster, no shadow, projected
    // caster, effects entity, unknown mode.
    const Caster casters[] = {{1, 1}, {kEntityEffects, 1}, {kEntityDynamic, 2}, {1, 0}, {1, 2}, {6, 2}, {1, 3}};
    std::vector<Entity*> made;
    for (const Caster& c : casters) {
        Entity* entity = env->CreateEntity(c.flags);
        Node* node = new Node;
        entity->SetNode(node);
        // Drops the reference from new; from here on the node lives by the one the entity took in
        // SetNode. The entities themselves are never released here, as the environment removes
        // them.
        node->Release();
        entity->SetShadowMode(c.mode);
        made.push_back(entity);
    }

    env->SetShadowsEnabled(true);
    ClearPicture(0, 0, 0);
    env->Submit(*camera);
    env->Draw(*camera, kViewport);
    EXPECT_EQ(env->GetShadowVolumeCasters(), (std::vector<Entity*>{made[0]}));
    // Vectors are compared, so the order counts too: casters are listed in the order their
    // entities were created.
    EXPECT_EQ(env->GetProjectedShadowCasters(), (std::vector<Entity*>{made[2], made[4]}));

    // With shadows off the lists keep what the last shadowed frame found.
    env->SetShadowsEnabled(false);
    // Chosen so that a rebuilt list could not look like the old one: the volume list would become
    // entity 3 alone, and the projected list would gain entity 0.
    made[0]->SetShadowMode(2);
    made[3]->SetShadowMode(1);
    env->Submit(*camera);
    env->Draw(*camera, kViewport);
    EXPECT_EQ(env->GetShadowVolumeCasters(), (std::vector<Entity*>{made[0]}));
    EXPECT_EQ(env->GetProjectedShadowCasters(), (std::vector<Entity*>{made[2], made[4]}));

    // A removed entity leaves the lists with the environment's.
    env->RemoveEntity(made[4]);
    // The lists hold plain pointers. An entity that stayed listed after its removal would be
    // reached through a stale pointer, and this must hold even while shadows are off and the lists
    // are not rebuilt.
    EXPECT_EQ(env->GetProjectedShadowCasters(), (std::vector<Entity*>{made[2]}));
    env->RemoveAllEntities();
    EXPECT_TRUE(env->GetShadowVolumeCasters().empty());
    EXPECT_TRUE(env->GetProjectedShadowCasters().empty());
}

struct DarkeningCase {
    // Serves both as the trace text and as part of the PNG file's name, so it must be unique and
    // usable in a file name.
    const char* name;
    bool shaders;
    bool shadows;
    bool light;
    bool darkened;
};

// Marks the left half of the picture in the stencil buffer and lets the pass finish the frame. The
// marked half must come out at 0.4 of its colour when shadows are on and a light is set, and
// unchanged otherwise; the right half must keep its colour in all cases.
TEST_F(WorldPassTest, StencilMarkedPixelsAreDarkenedOnlyWhenShadowsAreDrawn)
{
    const DarkeningCase cases[] = {
        {"shadows", true, true, true, true},
        {"shadows_fixed_function", false, true, true, true},
        {"no_shadows", true, false, true, false},
        {"shadows_without_light", true, true, false, false},
    };
    for (const DarkeningCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetShaders(c.shaders));
        // A new environment for each case, so that no light or shadow setting carries over. The
        // case without a light depends on this.
        SceneEnv::Destroy(env);
        env = SceneEnv::Create(0.0f);
        if (light) {
            light->Release();
            light = nullptr;
        }
        if (c.light)
            UseLight();
        camera = NewScreenCamera();
        env->SetShadowsEnabled(c.shadows);
        ClearPicture(0, 0, 0);
        env->Submit(*camera);
        QueuePaintWithStencilMarks();
        env->Draw(*camera, kViewport);
        const std::vector<std::uint8_t> picture = ReadPicture(0, 0, kSize, kSize);
        WritePicture(std::string("WorldPass_darkening_") + c.name + ".png", kSize, kSize, picture);

        const int paint[3] = {int(kPaint[0] * 255 + 0.5f), int(kPaint[1] * 255 + 0.5f), int(kPaint[2] * 255 + 0.5f)};
        // For the red channel, 204 * 0.4 + 0.5 cuts down to 82 in a darkened case and stays 204 in
        // the others.
        const float keep = c.darkened ? 0.4f : 1.0f;
        // Probes near the bottom, in the middle and near the top, so a darkening quad that covers
        // only part of the viewport is caught. The largest x stops three pixels short of the
        // border between the halves.
        for (const int y : {10, kSize / 2, kSize - 10}) {
            for (const int x : {8, kSize / 4, kSize / 2 - 3}) {
                const std::uint8_t* marked = &picture[std::size_t(4 * (y * kSize + x))];
                // Two levels of tolerance, against one for the unmarked pixels, because the
                // darkened colour is the result of a further 8-bit blend.
                EXPECT_TRUE(ColourNear(marked, int(paint[0] * keep + 0.5f), int(paint[1] * keep + 0.5f),
                                       int(paint[2] * keep + 0.5f), 2))
                    << "marked pixel " << x << ", " << y;
                // The same column counted from the right edge, which puts it in the half that
                // wrote no stencil value.
                const std::uint8_t* unmarked = &picture[std::size_t(4 * (y * kSize + kSize - 1 - x))];
                EXPECT_TRUE(ColourNear(unmarked, paint[0], paint[1], paint[2], 1)) << "unmarked pixel";
            }
        }
        camera->Release();
        camera = nullptr;
    }
}

// Three frames must give one message, not three, and a second environment must give its own. The
// memory of having reported therefore belongs to the environment and not to the process.
TEST_F(WorldPassTest, ShadowsWithoutLightAreReportedOncePerEnvironment)
{
    camera = NewScreenCamera();
    Entity* caster = env->CreateEntity(1);
    caster->SetShadowMode(1);
    env->SetShadowsEnabled(true);
    // Starts after shadows were switched on, so the message counted below must come from the
    // frames and not from SetShadowsEnabled.
    LogCapture log;
    for (int frame = 0; frame < 3; ++frame) {
        env->Submit(*camera);
        env->Draw(*camera, kViewport);
    }
    // Counts from the start of the capture at each call, so the result is a running total: 1 after
    // the first environment, 2 after the second.
    auto reports = [&log] {
        const std::vector<std::string> lines = log.Lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("shadows enabled without a light") != std::string::npos;
        });
    };
    EXPECT_EQ(reports(), 1);
    // The entity has a caster's mode, yet without a light no caster is collected.
    EXPECT_TRUE(env->GetShadowVolumeCasters().empty());

    SceneEnv* other = SceneEnv::Create(0.0f);
    other->SetShadowsEnabled(true);
    other->Submit(*camera);
    other->Draw(*camera, kViewport);
    other->Draw(*camera, kViewport);
    SceneEnv::Destroy(other);
    EXPECT_EQ(reports(), 2);
}

// Reports the GL size of a 2-D texture.
void TextureSize(GLuint texture, GLint* width, GLint* height)
{
    // Leaves the texture bound to the active unit; only level 0 is measured.
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, width);
    gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, height);
}

// Makes the device believe the driver has (or lacks) non-power-of-two textures.
bool SetNonPowerOfTwo(RenderDevice* device, bool on)
{
    // To switch the feature on, the device simply reads the driver's real strings again. That also
    // undoes an earlier call with false, and the result is false on a driver that lacks the
    // feature.
    if (on)
        return device->CheckCapabilities() && device->GetCapabilities().nonPowerOfTwoTextures;
    // GL owns these strings and they may not be changed, so they are copied before the extension's
    // name is cut out.
    const std::string version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
    std::string extensions = reinterpret_cast<const char*>(gl.GetString(GL_EXTENSIONS));
    const std::string name = "GL_ARB_texture_non_power_of_two";
    if (const std::size_t at = extensions.find(name); at != std::string::npos)
        extensions.erase(at, name.size());
    // Returns whether the device really ended up without the feature, so a caller's assertion
    // fails instead of testing the wrong path.
    return device->CheckCapabilities(version.c_str(), extensions.c_str()) &&
           !device->GetCapabilities().nonPowerOfTwoTextures;
}

struct FilterSizeCase {
    bool nonPowerOfTwo;
    std::int32_t viewport[4];
    int copyWidth, copyHeight;
    int targetWidth, targetHeight;
};

TEST_F(WorldPassTest, FilterBuffersFollowTheViewportAndTheDriver)
{
    // Without the power-of-two limit the copy is as large as the viewport and the targets half of
    // it, rounded down. With it, each size is rounded up separately: for 300 x 257 the copy is 512
    // x 512, while the halves 150 and 128 become 256 and 128. The targets thus follow the halved
    // viewport, not the halved copy. The viewport's position has no influence.
    const FilterSizeCase cases[] = {
        {true, {0, 600, 1000, 0}, 1000, 600, 500, 300},
        {false, {0, 600, 1000, 0}, 1024, 1024, 512, 512},
        {true, {100, 700, 1100, 100}, 1000, 600, 500, 300},
        {true, {0, 480, 640, 0}, 640, 480, 320, 240},
        {false, {0, 257, 300, 0}, 512, 512, 256, 128},
        {true, {0, 3, 3, 0}, 3, 3, 1, 1},
    };
    for (const FilterSizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.viewport[2] - c.viewport[0]) + "x" + std::to_string(c.viewport[1] - c.viewport[3]) +
                     (c.nonPowerOfTwo ? " npot" : " pot"));
        ASSERT_TRUE(SetNonPowerOfTwo(device, c.nonPowerOfTwo));
        env->ResizeScreenFilters(c.viewport);
        ASSERT_NE(env->GetCopyTexture(), 0u);
        EXPECT_EQ(env->GetCopyTextureWidth(), c.copyWidth);
        EXPECT_EQ(env->GetCopyTextureHeight(), c.copyHeight);
        GLint width = 0;
        GLint height = 0;
        // Asks GL as well, since the sizes the environment reports could differ from the texture
        // it allocated.
        TextureSize(env->GetCopyTexture(), &width, &height);
        EXPECT_EQ(width, c.copyWidth);
        EXPECT_EQ(height, c.copyHeight);
        for (int i = 0; i < 2; ++i) {
            ASSERT_NE(env->GetFilterTarget(i), nullptr);
            EXPECT_EQ(RenderTarget::GetWidth(env->GetFilterTarget(i)), c.targetWidth);
            EXPECT_EQ(RenderTarget::GetHeight(env->GetFilterTarget(i)), c.targetHeight);
            TextureSize(RenderTarget::GetTextureName(env->GetFilterTarget(i)), &width, &height);
            EXPECT_EQ(width, c.targetWidth);
            EXPECT_EQ(height, c.targetHeight);
        }
    }
    // Gives the device the driver's real abilities back after the cases that hid one.
    ASSERT_TRUE(SetNonPowerOfTwo(device, true));
}

TEST_F(WorldPassTest, ViewportsWithoutRoomForFiltersSwitchThemOff)
{
    GLint maxSize = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    const std::int32_t good[4] = {0, 256, 256, 0};
    const std::int32_t empty[4] = {0, 0, 0, 0};
    // Large enough for a copy texture, but half of one pixel rounds down to a target of size 0.
    const std::int32_t onePixel[4] = {0, 1, 1, 0};
    const std::int32_t upsideDown[4] = {0, 0, 256, 256};
    // Half this width would still fit into a texture; the full-width copy does not.
    const std::int32_t huge[4] = {0, 64, 2 * maxSize, 0};
    // The cast gives the null pointer the same type as the arrays, which the braced list needs to
    // deduce its element type.
    for (const std::int32_t* bad : {empty, onePixel, upsideDown, huge, static_cast<const std::int32_t*>(nullptr)}) {
        // Buffers exist before each bad viewport, so the checks below show that they are given up
        // and not merely never made.
        env->ResizeScreenFilters(good);
        ASSERT_NE(env->GetFilterTarget(0), nullptr);
        LogCapture log;
        env->ResizeScreenFilters(bad);
        EXPECT_EQ(log.Count("Can't create render target for rendering filters; disabling"), 1);
        EXPECT_EQ(env->GetCopyTexture(), 0u);
        EXPECT_EQ(env->GetFilterTarget(0), nullptr);
        EXPECT_EQ(env->GetFilterTarget(1), nullptr);
        // The filters then leave the picture alone.
        ClearPicture(0.2f, 0.4f, 0.6f);
        env->ApplyScreenGlow(nullptr, kViewport);
        env->ApplyScreenLuminance(nullptr, kViewport);
        // The cleared colour in bytes: 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153.
        EXPECT_TRUE(ColourNear(ReadPicture(kSize / 2, kSize / 2, 1, 1).data(), 51, 102, 153, 1));
    }
}

TEST_F(WorldPassTest, GlowSpreadsBrightPartsOverTheirSurroundings)
{
    for (const bool shaders : {true, false}) {
        SCOPED_TRACE(shaders ? "shader programs" : "fixed function");
        ASSERT_TRUE(SetShaders(shaders));
        env->ResizeScreenFilters(kViewport);
        // A white square of 64 pixels on dark grey.
        ClearPicture(0.1f, 0.1f, 0.1f);
        gl.Enable(GL_SCISSOR_TEST);
        // The clear obeys the scissor box, which fills columns and rows 96 to 159 without any
        // drawing state.
        gl.Scissor(96, 96, 64, 64);
        gl.ClearColor(1, 1, 1, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.Disable(GL_SCISSOR_TEST);
        const std::vector<std::uint8_t> before = ReadPicture(0, 0, kSize, kSize);

        env->ApplyScreenGlow(nullptr, kViewport);
        const std::vector<std::uint8_t> after = ReadPicture(0, 0, kSize, kSize);
        WritePicture(std::string("WorldPass_glow_") + (shaders ? "programs" : "fixed") + ".png", kSize, kSize, after);

        auto at = [](const std::vector<std::uint8_t>& p, int x, int y) { return &p[std::size_t(4 * (y * kSize + x))]; };
        // White can't get brighter, since the added glow is cut off at 255. The corner probe is 76
        // pixels away from the square and its grey is too dark to glow itself.
        EXPECT_TRUE(ColourNear(at(after, 128, 128), 255, 255, 255, 0));
        EXPECT_TRUE(ColourNear(at(after, 20, 20), 26, 26, 26, 1)) << "far from the square";
        if (shaders) {
            // Just outside each edge of the square the glow shows.
            for (const auto& [x, y] : {std::pair{93, 128}, std::pair{162, 128}, std::pair{128, 93}, std::pair{128, 162}})
                EXPECT_GT(int(at(after, x, y)[1]), int(at(before, x, y)[1]) + 10) << x << ", " << y;
        } else {
            // Without programs the glow must leave the picture untouched, byte for byte.
            EXPECT_EQ(before, after);
        }
    }
}

// The filters take the picture straight from the window where the driver can scale it into
// their buffers, else through the copy texture: both ways give the same picture within a level.
TEST_F(WorldPassTest, FiltersGiveThePictureOfTheCopyWithoutIt)
{
    ASSERT_TRUE(SetShaders(true));
    // A null entry point means the filters have only the copy texture to go through, and then
    // there would be nothing to compare.
    ASSERT_NE(gl.BlitFramebufferEXT, nullptr) << "the driver scales nothing: only one way to test";
    env->ResizeScreenFilters(kViewport);
    camera = new Camera(Vector3(1, -8, 3), Vector3(-0.2f, 1, 0), Vector3(0, 0, 1),
                        Matrix4::Perspective(1.0f, 1.0f, 0.5f, 200.0f));
    // Blocks of 8 pixels in colours all over the range, a third of them bright.
    auto paint = [] {
        gl.Viewport(0, 0, kSize, kSize);
        gl.Enable(GL_SCISSOR_TEST);
        for (int y = 0; y < kSize; y += 8) {
            for (int x = 0; x < kSize; x += 8) {
                // A fixed mix of the position, wrapped at 32 bits, from which the channels take
                // separate bytes. It looks random but is the same at each call, so both ways start
                // from equal pictures.
                const unsigned h = unsigned(x * 7919 + y * 104729) * 2654435761u;
                const bool bright = (x / 8 + y / 8) % 3 == 0;
                gl.Scissor(x, y, 8, 8);
                // In bright blocks red runs from 0.9 to 0.9 + 15 / 160, about 0.99, and blue is
                // full.
                gl.ClearColor(bright ? 0.9f + float(h & 15) / 160.0f : float(h & 255) / 255.0f,
                              float((h >> 8) & 255) / 255.0f, bright ? 1.0f : float((h >> 16) & 255) / 255.0f, 1);
                gl.Clear(GL_COLOR_BUFFER_BIT);
            }
        }
        gl.Disable(GL_SCISSOR_TEST);
    };
    auto filtered = [&](bool glow, bool scaled) {
        const auto blit = gl.BlitFramebufferEXT;
        // A null pointer makes the filters take the way through the copy texture. The pointer is
        // shared by all GL code in the process, so it is put back as soon as the filter has run.
        if (!scaled)
            gl.BlitFramebufferEXT = nullptr;
        // Painted afresh each time, because the filters change the picture in place.
        paint();
        if (glow)
            env->ApplyScreenGlow(nullptr, kViewport);
        else
            env->ApplyMotionBlur(*camera, kViewport, Vector3(2, 1, 0), 1.0f, 0);
        gl.BlitFramebufferEXT = blit;
        return ReadPicture(0, 0, kSize, kSize);
    };
    paint();
    const std::vector<std::uint8_t> painted = ReadPicture(0, 0, kSize, kSize);
    for (const bool glow : {true, false}) {
        SCOPED_TRACE(glow ? "glow" : "motion blur");
        const std::vector<std::uint8_t> direct = filtered(glow, true);
        const std::vector<std::uint8_t> copied = filtered(glow, false);
        // Two filters that do nothing would agree perfectly, so the result must first differ from
        // the painted picture.
        ASSERT_NE(painted, copied) << "the filter changed nothing";
        int worst = 0;
        for (std::size_t i = 0; i < direct.size(); ++i)
            worst = std::max(worst, std::abs(int(direct[i]) - int(copied[i])));
        EXPECT_LE(worst, 1);
    }
}

// The glow the filter should add, worked out in floating point from the picture as it stands:
// the picture averaged over 2 x 2 pixels into the half-size buffer; its bright part (above 0.2,
// stretched back to the full range); three blurs, each the mean of four diagonal 2 x 2 boxes
// 0.5, 1.5 and 2.5 texels out, with the buffer's edge texels repeated beyond it; the result
// magnified back linearly and added with the alpha 0.3 (as stored in 8 bits).
std::vector<float> ExpectedGlowPicture(const std::vector<std::uint8_t>& picture)
{
    constexpr int n = kSize / 2;
    // Repeats the edge texels, as clamped texture addressing does: index -2 reads texel 0, index n
    // + 1 reads texel n - 1.
    auto clampIndex = [](int i) { return std::clamp(i, 0, n - 1); };
    std::vector<float> glow(std::size_t(n * n * 3));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            for (int c = 0; c < 3; ++c) {
                float sum = 0.0f;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += float(picture[std::size_t(4 * ((2 * y + dy) * kSize + 2 * x + dx) + c)]);
                const float mean = sum / 4.0f / 255.0f;
                // A mean of 0.6 becomes (0.6 - 0.2) / 0.8 = 0.5, and 0.2 or less becomes 0, so
                // dark parts add nothing.
                glow[std::size_t(3 * (y * n + x) + c)] = std::clamp((mean - 0.2f) / 0.8f, 0.0f, 1.0f);
            }
    for (int reach = 0; reach < 3; ++reach) {
        // A sample halfway between two texels averages both, so a distance of 0.5 reads texels 0
        // and 1, 1.5 reads 1 and 2, 2.5 reads 2 and 3. In the first round texel 0 counts twice,
        // which gives the weights 1/4, 1/2, 1/4.
        const int offsets[4] = {-reach - 1, -reach, reach, reach + 1};
        // Four diagonal boxes weigh the texels as a product of a row and a column pattern, so
        // blurring along x and then along y gives the same result with fewer reads.
        for (int axis = 0; axis < 2; ++axis) {
            // A separate buffer, so that each sum reads values from before this pass and not
            // neighbours already blurred.
            std::vector<float> blurred(glow.size());
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                    for (int c = 0; c < 3; ++c) {
                        float sum = 0.0f;
                        for (int offset : offsets) {
                            const int sx = axis == 0 ? clampIndex(x + offset) : x;
                            const int sy = axis == 1 ? clampIndex(y + offset) : y;
                            sum += glow[std::size_t(3 * (sy * n + sx) + c)];
                        }
                        blurred[std::size_t(3 * (y * n + x) + c)] = sum / 4.0f;
                    }
            glow.swap(blurred);
        }
    }
    // 0.3 * 255 is 76.5, stored as 77, so the glow is really added with about 0.302.
    const float alpha = std::round(0.3f * 255.0f) / 255.0f;
    std::vector<float> expected(std::size_t(kSize * kSize * 3));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Linear magnification: pixel centres of the window in the buffer's texels.
            const float u = float(x) / 2.0f - 0.25f;
            const float v = float(y) / 2.0f - 0.25f;
            // Rounded down and not cut off: at x = 0, u is -0.25, which must give texel -1 with a
            // weight of 0.75 for texel 0. A plain cast would give texel 0 and a negative weight.
            const int x0 = int(std::floor(u));
            const int y0 = int(std::floor(v));
            const float fu = u - float(x0);
            const float fv = v - float(y0);
            for (int c = 0; c < 3; ++c) {
                auto at = [&](int tx, int ty) { return glow[std::size_t(3 * (clampIndex(ty) * n + clampIndex(tx)) + c)]; };
                const float g = (1 - fv) * ((1 - fu) * at(x0, y0) + fu * at(x0 + 1, y0)) +
                                fv * ((1 - fu) * at(x0, y0 + 1) + fu * at(x0 + 1, y0 + 1));
                const float before = float(picture[std::size_t(4 * (y * kSize + x) + c)]);
                // Cut off at 255 like the framebuffer's own addition. A glow of 0.5 adds about
                // 38.5 levels.
                expected[std::size_t(3 * (y * kSize + x) + c)] = std::min(255.0f, before + 255.0f * alpha * g);
            }
        }
    return expected;
}

// Pictures of rectangles cleared in colours.
struct GlowPictureCase {
    const char* name;
    std::function<void()> paint;
};

// Fills a rectangle by a scissored clear, so no program, matrix or blend state can alter the
// colour. Coordinates count from the lower left corner, and GL's clear colour stays changed.
void PaintRectangle(int x, int y, int w, int h, float r, float g, float b)
{
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(x, y, w, h);
    gl.ClearColor(r, g, b, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.Disable(GL_SCISSOR_TEST);
}

// The glow adds what three box blurs of the bright part give, within a level everywhere, the
// picture's edges included: bright parts at the border, sharp blocks in colours all over the
// range, and a smooth ramp across the threshold.
TEST_F(WorldPassTest, GlowAddsTheBlurredBrightPartWithinALevel)
{
    ASSERT_TRUE(SetShaders(true));
    env->ResizeScreenFilters(kViewport);
    const GlowPictureCase cases[] = {
        {"white squares at the corners",
         [] {
             PaintRectangle(0, 0, kSize, kSize, 0.1f, 0.1f, 0.1f);
             // Touches two borders of the picture, where the blur must repeat edge texels; a
             // buffer that wrapped round would bring this light in from the opposite side.
             PaintRectangle(0, 0, 40, 40, 1, 1, 1);
             PaintRectangle(kSize - 24, kSize - 56, 24, 56, 1, 0.6f, 0.3f);
         }},
        {"blocks of 8 pixels",
         [] {
             for (int y = 0; y < kSize; y += 8)
                 for (int x = 0; x < kSize; x += 8) {
                     const unsigned h = unsigned(x * 7919 + y * 104729) * 2654435761u;
                     PaintRectangle(x, y, 8, 8, float(h & 255) / 255.0f, float((h >> 8) & 255) / 255.0f,
                                    float((h >> 16) & 255) / 255.0f);
                 }
         }},
        {"a ramp across the threshold",
         [] {
             // Red passes the threshold of 0.2 a fifth of the way across and green at two fifths,
             // while blue stays above it throughout with a bright part of (0.3 - 0.2) / 0.8 =
             // 0.125.
             for (int x = 0; x < kSize; x += 4)
                 PaintRectangle(x, 0, 4, kSize, float(x) / float(kSize), 0.5f * float(x) / float(kSize), 0.3f);
         }},
    };
    for (const GlowPictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        gl.Viewport(0, 0, kSize, kSize);
        c.paint();
        // Worked out from the bytes read back and not from the painted floats, so the rounding to
        // 8 bits is already included. It has to be read before the glow is applied.
        const std::vector<float> expected = ExpectedGlowPicture(ReadPicture(0, 0, kSize, kSize));
        env->ApplyScreenGlow(nullptr, kViewport);
        const std::vector<std::uint8_t> after = ReadPicture(0, 0, kSize, kSize);
        int worst = 0;
        int worstAt = 0;
        for (int i = 0; i < kSize * kSize; ++i)
            for (int channel = 0; channel < 3; ++channel) {
                const int off = std::abs(int(after[std::size_t(4 * i + channel)]) -
                                         int(std::lround(expected[std::size_t(3 * i + channel)])));
                if (off > worst) {
                    worst = off;
                    worstAt = i;
                }
            }
        // The index of the worst pixel is turned back into column and row, as pixels are numbered
        // y * kSize + x.
        EXPECT_LE(worst, 1) << "at (" << worstAt % kSize << ", " << worstAt / kSize << ")";
    }
}

TEST_F(WorldPassTest, LuminanceTurnsThePictureGrey)
{
    for (const bool shaders : {true, false}) {
        SCOPED_TRACE(shaders ? "shader programs" : "fixed function");
        ASSERT_TRUE(SetShaders(shaders));
        // The filters work on a viewport away from the window's corner.
        const std::int32_t viewport[4] = {32, 224, 224, 32};
        env->ResizeScreenFilters(viewport);
        ClearPicture(0, 1, 0);
        gl.Enable(GL_SCISSOR_TEST);
        // Red covers columns 32 to 127, the left half of the viewport; the rest of the window
        // stays green.
        gl.Scissor(32, 32, 96, 192);
        gl.ClearColor(1, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.Disable(GL_SCISSOR_TEST);

        env->ApplyScreenLuminance(nullptr, viewport);
        SavePicture(std::string("WorldPass_luminance_") + (shaders ? "programs" : "fixed") + ".png");
        if (shaders) {
            // The channels are weighted and not simply averaged: full red gives 54 / 255, about
            // 0.21, and full green 182 / 255, about 0.71. A plain mean would give 85 for both.
            EXPECT_TRUE(ColourNear(ReadPicture(60, 100, 1, 1).data(), 54, 54, 54, 2)) << "red";
            EXPECT_TRUE(ColourNear(ReadPicture(180, 100, 1, 1).data(), 182, 182, 182, 2)) << "green";
        } else {
            EXPECT_TRUE(ColourNear(ReadPicture(60, 100, 1, 1).data(), 255, 0, 0, 0));
        }
        // Outside the viewport nothing changes.
        EXPECT_TRUE(ColourNear(ReadPicture(10, 10, 1, 1).data(), 0, 255, 0, 0));
        // Right of the viewport, which ends at column 224; together with the pixel at (10, 10)
        // this checks two sides.
        EXPECT_TRUE(ColourNear(ReadPicture(240, 100, 1, 1).data(), 0, 255, 0, 0));
    }
}

TEST_F(WorldTest, MotionBlurStrengthStartsAtSixTenthsAndHandsBackTheOldValue)
{
    // Each call returns what the one before it stored, so the chain 0.6, 1.0, 0.25 proves both the
    // default and the storing.
    EXPECT_FLOAT_EQ(env->SetMotionBlurStrength(1.0f), 0.6f);
    EXPECT_FLOAT_EQ(env->SetMotionBlurStrength(0.25f), 1.0f);
    EXPECT_FLOAT_EQ(env->GetMotionBlurStrength(), 0.25f);
}

// A world whose sky leaves its underside to the clear clears the picture's colour to its
// backdrop (within the scissor box when the scissor test is on, as the room mirror clears its
// rectangle) and gives GL its clear colour back; without one nothing is cleared.
TEST_F(WorldPassTest, TheBackdropIsClearedWhereTheSkyLeavesItAndTheClearColourComesBack)
{
    // Returns ints and not bytes, so that a failed comparison prints numbers instead of
    // characters.
    const auto pixel = [](int x, int y) {
        const std::vector<std::uint8_t> rgba = ReadPicture(x, y, 1, 1);
        return std::vector<int>(rgba.begin(), rgba.begin() + 3);
    };
    const auto clearColour = [] {
        GLfloat rgba[4] = {};
        gl.GetFloatv(GL_COLOR_CLEAR_VALUE, rgba);
        return std::vector<float>(rgba, rgba + 4);
    };
    gl.ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // Differs from both the blue picture and the backdrop, and its values are exact in binary, so
    // the comparison further down can demand equality.
    gl.ClearColor(0.25f, 0.5f, 0.75f, 1.0f);

    EXPECT_FALSE(env->GetBackdrop());
    // With no backdrop the call returns false and the caller has to clear for itself.
    EXPECT_FALSE(env->ClearToBackdrop(GL_DEPTH_BUFFER_BIT));
    EXPECT_EQ(pixel(kSize / 2, kSize / 2), (std::vector<int>{0, 0, 255})) << "nothing cleared";

    env->SetBackdrop(Color{179 / 255.0f, 194 / 255.0f, 204 / 255.0f, 1.0f});
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(0, 0, kSize / 2, kSize);
    // Only the depth bit is passed, yet the pixel below shows the backdrop's colour: the colour
    // clear does not have to be asked for.
    EXPECT_TRUE(env->ClearToBackdrop(GL_DEPTH_BUFFER_BIT));
    gl.Disable(GL_SCISSOR_TEST);
    EXPECT_EQ(pixel(1, kSize / 2), (std::vector<int>{179, 194, 204})) << "the backdrop's exact bytes";
    EXPECT_EQ(pixel(kSize - 2, kSize / 2), (std::vector<int>{0, 0, 255})) << "outside the scissor box";
    EXPECT_EQ(clearColour(), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));

    // An empty optional takes the backdrop away again, and the environment behaves as it did at
    // the start.
    env->SetBackdrop(std::nullopt);
    EXPECT_FALSE(env->ClearToBackdrop(GL_DEPTH_BUFFER_BIT));
}

}  // namespace
