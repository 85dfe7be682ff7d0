/*
 * Shows one car turning on a showroom floor inside a widget, with an optional fade-in and a mirror
 * image in the floor. Eval reads the settings and builds the floor and the mirror's render target;
 * it has to run before SetCar, which aims the camera and starts the fade from those settings.
 * Update then turns and tints the car, and Draw renders the mirrored world into the texture before
 * the base class draws the view. All of it works on one world, made in the constructor only when a
 * render device exists; without it no car is put up.
 */
#include "screens/CarWidget.h"

#include "car/Car.h"
#include "car/CarPhysicsData.h"
#include "car/PartTypes.h"
#include "core/DataNode.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/Matrix.h"
#include "core/OptionCatalogue.h"
#include "device/RenderTarget.h"
#include "game/CarStats.h"
#include "game/ShowroomStage.h"
#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "render/Node.h"
#include "render/RenderDevice.h"
#include "render/StandardMaterial.h"
#include "render/Texture.h"
#include "world/Entity.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// While set, every other CarWidget skips its Draw; null lets them all draw. Not owned: the
// destructor clears it so that it never points at a dead widget.
CarWidget* gExclusive = nullptr;

// The fade is cut short by this much when it lasts longer, ms.
constexpr int kFadeLead = 500;
// Turn per millisecond at rotation speed 1, radians.
constexpr float kTurnPerMs = 0.0001f;
// The floor quad (2 x 2) is scaled to cover -20..20.
constexpr float kFloorScale = 20.0f;

// The point the camera is aimed at; the origin when there is no car or it has no "body" part.
Vector3 BodyCentre(Car* car)
{
    Node* body = car ? car->FindPartNode("body") : nullptr;
    if (!body)
        return Vector3{0.0f, 0.0f, 0.0f};
    const BoundingBox box = body->GetWorldBounds(Matrix4::Identity());
    return box.Center();
}

}  // namespace

namespace ExclusiveCarWidget {
void Set(CarWidget* widget)
{
    gExclusive = widget;
}
CarWidget* Get()
{
    return gExclusive;
}
}  // namespace ExclusiveCarWidget

CarWidget::CarWidget()
{
    if (!gRenderDevice)
        return;
    env = ShowroomStage::CreateWorld(true);
    ownCamera = new Camera(Vector3{0.0f, 0.0f, 0.0f}, Vector3{0.0f, 1.0f, 0.0f}, Vector3{0.0f, 0.0f, 1.0f},
                           Matrix4::Identity());
    SetEnvironment(env);
}

CarWidget::~CarWidget()
{
    if (gExclusive == this)
        gExclusive = nullptr;
    // The car and the entities leave while their world still exists, the render target goes before
    // the texture it draws into, and the world goes last.
    RemoveCar();
    if (env)
        env->RemoveAllEntities();
    if (ownCamera)
        ownCamera->Release();
    RenderTarget::Destroy(&reflectionTarget);
    if (reflectionTexture)
        reflectionTexture->Release();
    if (env)
        SceneEnv::Destroy(env);
}

// A duration of 2000 gives 1500 and 501 gives 1, but 500 stays 500, since only longer fades are
// cut. Zero and negative durations, the -1 of "no fade" included, give 0.
int CarWidget::FadeLength(int duration)
{
    if (duration <= 0)
        return 0;
    return duration > kFadeLead ? duration - kFadeLead : duration;
}

void CarWidget::Eval(DataNode* node)
{
    EnvironmentWidget::Eval(node);
    if (!node)
        return;
    if (const DataNode* cameraNode = node->FindChild("camera")) {
        fov = cameraNode->GetFloat("fov", 45.0f);
        if (const DataNode* pos = cameraNode->FindChild("pos"))
            cameraPosition = Vector3{pos->GetFloat("x", 0.0f), pos->GetFloat("y", 0.0f), pos->GetFloat("z", 0.0f)};
    }
    rotationSpeed = node->GetFloat("rotationSpeed", 1.0f);
    // -1 means no fade: SetCar starts at full level and Update leaves the tint alone.
    gradDuration = node->GetInt("gradDuration", -1);
    reflection = node->GetBool("reflection", false);
    if (!env || !gRenderDevice)
        return;
    int rect[4];
    GetScreenRect(rect);
    // The filters' buffers (a copy of the screen and two half-size targets) only when a filter
    // may run: the showroom draws neither blur nor glow itself.
    if (GetOption(kOptionMotionBlur) > 0 || GetOption(kOptionScreenGlow))
        env->ResizeScreenFilters(rect);
    // Made once and kept by later Evals. The sides go to powers of two, so a 300 x 200 rectangle
    // gets a 512 x 256 target; an empty rectangle gets none, and the floor then has no mirror
    // image.
    if (!reflectionTarget && rect[2] > rect[0] && rect[3] > rect[1]) {
        const int width = NextPowerOfTwo(rect[2] - rect[0]);
        const int height = NextPowerOfTwo(rect[3] - rect[1]);
        reflectionTexture = new Texture();
        reflectionTexture->AllocateStorage(width, height);
        reflectionTarget = RenderTarget::Create(width, height, reflectionTexture->GetGlName());
    }
    BuildFloor(node);
}

// A named "matTexture" gives a plain textured floor. Without one the material is composed as
// definition text from the background colour, and only that floor samples the reflection texture.
void CarWidget::BuildFloor(DataNode* node)
{
    Material* material = nullptr;
    const char* texture = node->GetString("matTexture", "");
    if (texture[0]) {
        material = CreateTextureMaterial(texture);
    } else {
        const float* colour = GetBgColor();
        char text[160];
        std::snprintf(text, sizeof text, "planarReflect .5, diffuse color (r %f, g %f, b %f, a %f)", colour[0],
                      colour[1], colour[2], colour[3]);
        DataNode definition("__none__");
        if (definition.ParseBuffer(text, std::strlen(text))) {
            auto* standard = new StandardMaterial();
            standard->Load(&definition);
            material = standard;
        }
    }
    Node* quad = gRenderDevice->CreateQuadNode(material);
    if (material)
        material->Release();
    if (!quad)
        return;
    quad->Scale(Vector3{kFloorScale, kFloorScale, kFloorScale});
    if (!texture[0] && reflectionTarget && reflectionTexture)
        quad->SetEnvironmentTexture(reflectionTexture);
    if (Entity* floor = env->CreateEntity(kEntityGroupZero))
        floor->SetNode(quad);
    quad->Release();
}

void CarWidget::SetCar(const CarPhysicsData& data)
{
    RemoveCar();
    if (!env)
        return;
    ShowroomLook look;
    look.shadow = true;
    look.hideDriver = true;
    ShowroomStage::Failure why = ShowroomStage::kNone;
    car = ShowroomStage(env).PutCar(data.installed, look, &why);
    if (why == ShowroomStage::kNotLoaded) {
        LogError("car->Load() failed");
        return;
    }
    angle = 0.0f;
    fadeElapsed = 0;
    if (!car)
        return;
    // The camera looks from its set place to the body's centre. If the two coincide the difference
    // has no direction to normalise, so +y is used.
    Vector3 direction = BodyCentre(car) - cameraPosition;
    if (direction.Length() > 0.0f)
        direction = direction.Normalized();
    else
        direction = Vector3{0.0f, 1.0f, 0.0f};
    if (ownCamera) {
        ownCamera->SetPosition(cameraPosition);
        ownCamera->SetDirection(direction);
        ownCamera->SetUp(Vector3{0.0f, 0.0f, 1.0f});
        SetCamera(ownCamera, fov, false);
    }
    fading = true;
    // With a fade the car starts black, and Update raises the level from 0.
    fadeLevel = gradDuration == -1 ? 1.0f : 0.0f;
}

void CarWidget::SetShownCar(std::uint32_t itemId, int carId)
{
    // When no data can be made for the car, the previous one is taken off rather than left on
    // show.
    if (std::unique_ptr<CarPhysicsData> data = MakeShownCarData(itemId, carId))
        SetCar(*data);
    else
        RemoveCar();
}

void CarWidget::RemoveCar()
{
    ShowroomStage(env).TakeCarOff(car);
}

void CarWidget::Update(std::uint32_t elapsedMs)
{
    if (!car)
        return;
    fadeElapsed += static_cast<int>(elapsedMs);
    // At speed 1 this is 0.1 radian a second, a full turn in about 63 seconds.
    angle -= rotationSpeed * kTurnPerMs * static_cast<float>(elapsedMs);
    if (Node* node = car->GetEntityNode()) {
        // The pivot is the centre of the bounds, not the node's origin, so a car modelled off its
        // origin does not swing round it.
        const Vector3 centre = node->GetWorldBounds(Matrix4::Identity()).Center();
        node->SetRotationAboutPivot(angle, Vector3{0.0f, 0.0f, 1.0f}, centre);
    }
    if (gradDuration != -1 && fading) {
        // With gradDuration 2000 the length is 1500, so 750 ms in the level is 0.5.
        const int length = FadeLength(gradDuration);
        // A fade of no length has nothing to fade: the car shows as it is.
        const float level = length > 0 ? std::min(static_cast<float>(fadeElapsed) / static_cast<float>(length), 1.0f)
                                       : 1.0f;
        fadeLevel = level;
        const Vector4 tint{level, level, level, 1.0f};
        car->SetTint(tint, tint);
        // Tested after the tint is set, so the last pass of the fade leaves the car at level 1.
        if (fadeElapsed > length)
            fading = false;
    }
}

void CarWidget::Draw()
{
    if (!IsShown() || !car || (gExclusive && gExclusive != this))
        return;
    ++drawnFrames;
    // The mirror image comes first because the floor samples its texture in the draw below.
    if (reflectionTarget && gRenderDevice && gRenderDevice->GetWindow()) {
        gl.PushMatrix();
        RenderTarget::Bind(reflectionTarget);
        DrawReflection();
        RenderTarget::Bind(nullptr);
        gl.PopMatrix();
    }
    EnvironmentWidget::Draw();
}

// Flips z before the view is applied, so a point at height 1 is seen at -1, under the floor. The
// flip has to be set as a matrix, as position, direction and up cannot express it. The caller
// releases the camera.
Camera* NewFloorMirrorCamera(Camera& camera)
{
    auto* mirrored = new Camera(camera.GetPosition(), camera.GetDirection(), camera.GetUp(), camera.GetProjection());
    mirrored->SetViewMatrix(camera.GetViewMatrix() * Matrix4::Scaling(Vector3{1.0f, 1.0f, -1.0f}));
    mirrored->SetProjection(camera.GetProjection());
    return mirrored;
}

void DrawAboveFloor(SceneEnv& env, Camera& mirrored, const std::int32_t* viewport)
{
    // The plane is given in the world's coordinates: the modelview is the mirrored view when
    // it is set, and GL keeps it in eye space from then on. A millimetre up, so that the
    // floor's own top face is cut away too.
    static constexpr GLdouble kAboveFloor[4] = {0.0, 0.0, 1.0, -0.001};
    gl.MatrixMode(GL_MODELVIEW);
    gl.PushMatrix();
    gl.LoadMatrixf(mirrored.GetViewMatrix().m);
    gl.ClipPlane(GL_CLIP_PLANE0, kAboveFloor);
    gl.PopMatrix();
    gl.Enable(GL_CLIP_PLANE0);
    env.Draw(mirrored, viewport);
    gl.Disable(GL_CLIP_PLANE0);
}

void CarWidget::DrawReflection()
{
    Camera* camera = GetCamera();
    if (!camera || !env)
        return;
    const Matrix4 view = camera->GetViewMatrix();
    // The eye's place in the world is the view's inverse applied to the origin; its height decides
    // whether the mirror pass runs.
    const Vector3 eye = view.Inverse().TransformPoint(Vector3{0.0f, 0.0f, 0.0f});
    if (!DrawsReflection(eye.z))
        return;
    Camera* mirrored = NewFloorMirrorCamera(*camera);
    gl.PushMatrix();
    // Saves the clear colour, depth mask, viewport and front face changed below, so the main draw
    // finds them as they were.
    gl.PushAttrib(GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
    // glClear obeys the depth mask, so with it off the old depths would survive.
    gl.DepthMask(GL_TRUE);
    const float* colour = GetBgColor();
    gl.ClearColor(colour[0], colour[1], colour[2], colour[3]);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Mirroring reverses the winding of each triangle, so clockwise ones now face the viewer.
    gl.FrontFace(GL_CW);
    // With "reflection" off the target has still been cleared, and the floor mirrors the plain
    // background colour.
    if (reflection) {
        const std::int32_t viewport[4] = {0, RenderTarget::GetHeight(reflectionTarget),
                                          RenderTarget::GetWidth(reflectionTarget), 0};
        env->SetShadowsEnabled(false);
        env->Submit(*mirrored);
        DrawAboveFloor(*env, *mirrored, viewport);
        env->SetShadowsEnabled(true);
        ++reflectionPasses;
    }
    gl.PopAttrib();
    gl.PopMatrix();
    mirrored->Release();
}
