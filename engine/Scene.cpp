#include "engine/Scene.h"

#include "core/DataNode.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "device/Cursor.h"
#include "world/SceneEnv.h"
#include "platform/Gl.h"
#include "render/Camera.h"
#include "render/FrameProfiler.h"
#include "render/Light.h"
#include "render/Node.h"
#include "render/NodeFileLoad.h"
#include "render/RenderDevice.h"
#include "ui/ClassFactory.h"
#include "ui/KeyMessage.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <cstdlib>
#include <memory>

namespace {

constexpr float kFieldOfView = kPi / 4.0f;   // radians, vertical
constexpr float kNearPlane = 0.1f;
constexpr float kFarPlane = 1000.0f;
constexpr int kDefaultDimension = 100;       // a "dimension" value that is missing
constexpr float kDefaultRestitution = 0.0f;
constexpr const char kWhiteLightmap[] = "Common/white.tex";

// GL calls need the device's window and context; scenes made in tests without one skip them.
bool HasGl()
{
    return gRenderDevice && gRenderDevice->GetWindow();
}

float ViewportAspect()
{
    if (!gRenderDevice)
        return 4.0f / 3.0f;
    const std::int32_t* viewport = gRenderDevice->GetViewport();
    const float width = static_cast<float>(viewport[2] - viewport[0]);
    const float height = static_cast<float>(viewport[1] - viewport[3]);
    return width > 0.0f && height > 0.0f ? width / height : 4.0f / 3.0f;
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t)
{
    return a + (b - a) * t;
}

float ChildFloat(DataNode* node, const char* key)
{
    return node->GetFloat(key, 0.0f);
}

}  // namespace

Scene::Scene(int flags) : clampMethod(flags & kClampMethodMask)
{
    if (flags & kPhysics)
        env = SceneEnv::Create(kDefaultRestitution);
    if (env) {
        // Light falling from (+1, +1, +1) towards the origin.
        LightDesc desc;
        desc.direction = -Vector3(0.5f, 0.5f, 0.5f).Normalized();
        auto* light = new Light;
        light->SetDesc(desc);
        env->SetLight(light);
        light->Release();
    }
    mainCamera = RefPtr<Camera>::Adopt(
        new Camera(Vector3{0.0f, 0.0f, 256.0f}, Vector3{0.0f, 0.0f, -1.0f}, Vector3{0.0f, 1.0f, 0.0f},
                   Matrix4::Perspective(kFieldOfView, ViewportAspect(), kNearPlane, kFarPlane)));
    uiCamera = RefPtr<Camera>::Adopt(new Camera(Vector3{0.0f, 0.0f, 0.0f}, Vector3{0.0f, 0.0f, -1.0f},
                                                Vector3{0.0f, 1.0f, 0.0f},
                                                Matrix4::Ortho(-1.0f, 1.0f, -1.0f, 1.0f, -2.0f, 2.0f)));

    if (HasGl()) {
        gl.ShadeModel(GL_SMOOTH);
        gl.ClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        gl.ClearDepth(1.0);
        gl.Enable(GL_DEPTH_TEST);
        gl.Enable(GL_CULL_FACE);
        gl.DepthFunc(GL_LEQUAL);
        gl.Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
        const GLfloat separateSpecular = GL_SEPARATE_SPECULAR_COLOR;
        gl.LightModelfv(GL_LIGHT_MODEL_COLOR_CONTROL, &separateSpecular);
        const GLfloat ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        gl.LightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        if (gRenderDevice->UseShaders()) {
            gl.Enable(GL_VERTEX_PROGRAM_ARB);
            gl.Enable(GL_FRAGMENT_PROGRAM_ARB);
        }
    }
    // A scene without a course draws with a white lightmap.
    if (HasGl())
        gRenderDevice->SetLightmap(kWhiteLightmap);
}

Scene::~Scene()
{
    SceneEnv::Destroy(env);
}

void Scene::Draw()
{
    if (!HasGl())
        return;
    const std::int32_t* viewport = gRenderDevice->GetViewport();
    gl.Viewport(viewport[0], viewport[3], viewport[2] - viewport[0], viewport[1] - viewport[3]);
    gl.DepthMask(GL_TRUE);
    GLbitfield buffers = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    if (clearColor)
        buffers |= GL_COLOR_BUFFER_BIT;
    // A sky that leaves its flat underside to the clear needs the colour cleared to it.
    if (!env || !env->ClearToBackdrop(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT))
        gl.Clear(buffers);

    // The 3-D pass with the main camera, multisampled when the device has a multisampled format.
    const bool multisample = gRenderDevice->GetChosenSamples() > 0;
    if (multisample)
        gl.Enable(GL_MULTISAMPLE);
    if (env)
        DrawWorld(viewport);
    if (multisample)
        gl.Disable(GL_MULTISAMPLE);
    if (screenshotRequest == 1) {
        gRenderDevice->SaveScreenshot(viewport);
        screenshotRequest = 0;
    }

    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    const GLfloat uiLight[4] = {-1.0f, 1.0f, 1.0f, 0.0f};
    gl.Lightfv(GL_LIGHT0, GL_POSITION, uiLight);

    gl.MatrixMode(GL_PROJECTION);
    gl.LoadMatrixf(uiCamera->GetProjection().m);
    gl.MatrixMode(GL_MODELVIEW);
    {
        ProfileScope section("Scene::Ortho");
        // Each layer of the interface a section of its own, its GL work waited for at its end
        // while the profiler asks for it.
        {
            ProfileScope layer("Scene::DrawUnderUi");
            DrawUnderUi();
            if (gFrameProfiler)
                gFrameProfiler->WaitForGl();
        }
        if (windowManager) {
            ProfileScope layer("WindowManager::Draw");
            windowManager->Draw();
            if (gFrameProfiler)
                gFrameProfiler->WaitForGl();
        }
        ProfileScope layer("Scene::DrawOverUi");
        DrawOverUi();
        if (gFrameProfiler)
            gFrameProfiler->WaitForGl();
    }
    if (screenshotRequest == 2) {
        gRenderDevice->SaveScreenshot(viewport);
        screenshotRequest = 0;
    }
}

void Scene::DrawWorld(const std::int32_t* viewport)
{
    {
        ProfileScope section("Scene::env->Submit");
        env->Submit(*mainCamera);
    }
    ProfileScope section("Scene::env->Draw");
    env->Draw(*mainCamera, viewport);
    // Hand the world to the GL now: a rasteriser that draws only when flushed (Mesa's llvmpipe)
    // then draws it while this thread goes on to the interface, instead of after the swap.
    if (gl.Flush)
        gl.Flush();
    if (gFrameProfiler)
        gFrameProfiler->WaitForGl();
}

bool Scene::OnAction(Widget*, DataNode*)
{
    return false;
}

bool Scene::OnMouse(const InputEvent&)
{
    return false;
}

bool Scene::OnKey(const KeyMessage&)
{
    return false;
}

void Scene::OnViewportChanged()
{
}

void Scene::Update(std::uint32_t now)
{
    if (lastUpdateTime == 0)
        lastUpdateTime = now;
    std::uint32_t elapsed = now - lastUpdateTime;
    if (elapsed > kMaxFrameTimeMs)
        elapsed = kMaxFrameTimeMs;
    lastUpdateTime = now;
    lastElapsedMs = elapsed;

    if (!sequences.empty())
        PlayCameraSequences(now);

    if (env) {
        env->AdvanceTime(static_cast<int>(elapsed));
        while (env->NeedsStep())
            env->StepPhysics();
        env->InterpolateEntities();
    }
}

bool Scene::UpdateInput()
{
    return false;
}

void Scene::OnLoad(DataNode*)
{
}

void Scene::DrawUnderUi()
{
}

void Scene::DrawOverUi()
{
}

void Scene::PlayCameraSequences(std::uint32_t now)
{
    if (keyStartTime == 0)
        keyStartTime = now;
    const CameraSequence* sequence = &sequences[static_cast<std::size_t>(sequenceIndex)];
    if (sequence->size() < 2) {
        // One key has nothing to move towards: the camera stands at it.
        PlaceCamera(sequence->front().position, sequence->front().angles);
        return;
    }
    const float duration = (*sequence)[static_cast<std::size_t>(keyIndex)].durationMs;
    if (static_cast<float>(static_cast<std::int32_t>(now - keyStartTime)) >= duration) {
        keyStartTime = now;
        ++keyIndex;
        if (keyIndex >= static_cast<int>(sequence->size()) - 1) {
            ++sequenceIndex;
            keyIndex = 0;
        }
        if (sequenceIndex >= static_cast<int>(sequences.size()))
            sequenceIndex = 0;
        sequence = &sequences[static_cast<std::size_t>(sequenceIndex)];
        if (sequence->size() < 2) {
            PlaceCamera(sequence->front().position, sequence->front().angles);
            return;
        }
    }
    const CameraKey& from = (*sequence)[static_cast<std::size_t>(keyIndex)];
    const CameraKey& to = (*sequence)[static_cast<std::size_t>(keyIndex) + 1];
    // Two keys on one frame have no time between them: the camera is at the second.
    const float t = from.durationMs > 0.0f ? static_cast<float>(now - keyStartTime) / from.durationMs : 1.0f;
    PlaceCamera(Lerp(from.position, to.position, t), Lerp(from.angles, to.angles, t));
}

void Scene::PlaceCamera(const Vector3& position, const Vector3& angles)
{
    mainCamera->SetPosition(position);
    mainCamera->SetOrientationAngles(angles.x, angles.y, angles.z);
}

void Scene::Load(DataNode* definition, WindowManager* manager)
{
    windowManager = manager;
    if (!definition)
        return;
    id = definition->GetString("id", "");

    int width = 0;
    int height = 0;
    if (DataNode* dimension = definition->FindChild("dimension")) {
        width = std::atoi(dimension->ChildName(0, "100"));
        height = std::atoi(dimension->ChildName(1, "100"));
    } else if (gRenderDevice) {
        width = gRenderDevice->GetDisplaySettings().windowWidth;
        height = gRenderDevice->GetDisplaySettings().windowHeight;
    } else {
        width = DisplaySettings{}.windowWidth;
        height = DisplaySettings{}.windowHeight;
    }
    if (width <= 0 || height <= 0) {
        LogError("Scene '%s': bad dimension %dx%d; using %dx%d", id.c_str(), width, height, kDefaultDimension,
                 kDefaultDimension);
        width = kDefaultDimension;
        height = kDefaultDimension;
    }
    SetVirtualScreen(0, 0, width, height);

    if (env && definition->Find("shadow")) {
        env->SetShadowsEnabled(true);
        env->SetShadowIntensity(definition->GetFloat("shadow", 0.0f));
    }
    tooltip = definition->Find("tooltip");
    SetCursor(kCursorKey);
    ReadChildren(definition);
    OnLoad(definition);
}

void Scene::SetLight(Light* light)
{
    if (env)
        env->SetLight(light);
}

void Scene::ReadChildren(DataNode* node)
{
    for (DataNode* child = node->FirstChild(); child; child = child->Next()) {
        const std::string& name = child->NameString();
        if (name == "render") {
            const char* car = child->GetString("car", "");
            carId = IdCatalog::IdOf("car", car);
            // The model comes through the node cache (a file that cannot be read gives the
            // placeholder node) into an entity of the environment; the entity keeps its own reference.
            const char* file = child->GetString("file", "");
            if (file[0] != '\0' && env && HasGl()) {
                Node* node = LoadNode(file);
                env->CreateEntity(kEntityGroupZero)->SetNode(node);
                node->Release();
            }
        } else if (name == "camera") {
            ReadChildren(child);
            if (!sequences.empty()) {
                sequenceIndex = 0;
                keyIndex = 0;
                const CameraKey& first = sequences[0][0];
                auto* camera = new Camera(first.position, first.angles.x, first.angles.y, first.angles.z, Matrix4::Identity());
                SetCamera(camera);
                camera->Release();
            }
        } else if (name == "sequence") {
            ReadSequence(child);
        } else if (name == "fixed") {
            const Vector3 position{ChildFloat(child, "posX"), ChildFloat(child, "posY"), ChildFloat(child, "posZ")};
            const Vector3 lookAt{ChildFloat(child, "lookAtX"), ChildFloat(child, "lookAtY"), ChildFloat(child, "lookAtZ")};
            const Vector3 up{ChildFloat(child, "upX"), ChildFloat(child, "upY"), ChildFloat(child, "upZ")};
            Vector3 forward{0.0f, 0.0f, -1.0f};
            const Vector3 towards = lookAt - position;
            if (towards.Length() > 0.0f)
                forward = towards.Normalized();
            else
                LogError("Scene '%s': fixed camera looks at its own position", id.c_str());
            auto* camera = new Camera(position, forward, up, Matrix4::Identity());
            SetCamera(camera);
            camera->Release();
        } else {
            std::unique_ptr<Widget> widget(CreateWidget(name));
            if (!widget)
                continue;
            auto* window = dynamic_cast<WindowWidget*>(widget.get());
            if (!window) {
                LogError("Scene '%s': '%s' is not a window class", id.c_str(), name.c_str());
                continue;
            }
            if (windowManager && windowManager->LoadTopLevelWindow(child, window))
                widget.release();
        }
    }
    if (windowManager)
        windowManager->ApplyHinges();
}

void Scene::ReadSequence(DataNode* node)
{
    const float fps = node->GetFloat("fps", 0.0f);
    CameraSequence sequence;
    for (DataNode* child = node->FirstChild(); child; child = child->Next()) {
        if (child->NameString() != "key")
            continue;
        CameraKey key;
        key.frame = child->GetInt("frame", 0);
        key.position = {ChildFloat(child, "x"), ChildFloat(child, "y"), ChildFloat(child, "z")};
        key.angles = {-DegToRad(ChildFloat(child, "rotx")), -DegToRad(ChildFloat(child, "roty")),
                      -DegToRad(ChildFloat(child, "rotz"))};
        sequence.push_back(key);
    }
    if (sequence.empty())
        return;
    if (sequence.size() > 1 && !(fps > 0.0f)) {
        LogError("Scene '%s': camera sequence without a positive fps; fps=%g", id.c_str(), fps);
        return;
    }
    for (std::size_t i = 0; i + 1 < sequence.size(); ++i) {
        const int frames = (sequence[i + 1].frame - sequence[i].frame) * 1000;
        sequence[i].durationMs = static_cast<float>(frames) / fps;
    }
    sequences.push_back(std::move(sequence));
}

void Scene::SetVirtualScreen(int left, int bottom, int right, int top)
{
    virtualScreen[0] = left;
    virtualScreen[1] = top;
    virtualScreen[2] = right;
    virtualScreen[3] = bottom;
    if (gRenderDevice)
        gRenderDevice->UpdateUiScale();
    uiCamera->SetProjection(Matrix4::Ortho(static_cast<float>(left), static_cast<float>(right), static_cast<float>(bottom),
                                           static_cast<float>(top), -2.0f, 2.0f));
    if (HasGl()) {
        gl.MatrixMode(GL_PROJECTION);
        gl.LoadMatrixf(uiCamera->GetProjection().m);
        gl.MatrixMode(GL_MODELVIEW);
    }
}

void Scene::SetCamera(Camera* camera)
{
    if (!camera)
        return;
    camera->SetProjection(Matrix4::Perspective(kFieldOfView, ViewportAspect(), kNearPlane, kFarPlane));
    mainCamera = camera;
}
