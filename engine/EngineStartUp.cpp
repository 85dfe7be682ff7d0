#include "engine/EngineStartUp.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/DataSchema.h"
#include "core/Clock.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/RefPtr.h"
#include "device/Audio.h"
#include "device/Cursor.h"
#include "device/GlDeviceHooks.h"
#include "device/InputSystem.h"
#include "device/RenderTarget.h"
#include "device/Screenshot.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "world/SceneEnv.h"
#include "platform/AudioDevice.h"
#include "platform/Gl.h"
#include "platform/InputMethod.h"
#include "platform/Window.h"
#include "render/AnimationRegistry.h"
#include "render/Font.h"
#include "render/FrameProfiler.h"
#include "render/Image.h"
#include "render/MaterialCache.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/TextureCache.h"
#include "ui/ClassFactory.h"
#include "ui/EditWidget.h"
#include "ui/ListWidget.h"
#include "ui/WidgetClasses.h"

namespace {

constexpr int kBitsPerPixel = 32;
// The mixer's rate.
constexpr int kAudioRate = 22050;

// What the device asks of the layers above it: the scene manager, the fonts and the frame
// profiler.
class EngineHooks : public GlDeviceHooks {
public:
    bool HasSceneManager() override { return GetSceneManager() != nullptr; }

    bool GetVirtualScreen(int& left, int& top, int& right, int& bottom) override
    {
        SceneManager* manager = GetSceneManager();
        Scene* scene = manager ? manager->GetCurrentScene() : nullptr;
        if (!scene)
            return false;
        const std::int32_t* screen = scene->GetVirtualScreen();
        left = screen[0];
        top = screen[1];
        right = screen[2];
        bottom = screen[3];
        return true;
    }

    void OnResize() override
    {
        if (SceneManager* manager = GetSceneManager())
            manager->OnResize();
    }

    void RescaleFonts(float pixelsPerUnit) override { ResizeAllFonts(pixelsPerUnit); }

    // The profiler's overlay covers the current scene's virtual screen (400 x 300 without one).
    // The frame's rows end with the present of the frame before (this one's is still to come):
    // the frame limiter's sleep, then the swap.
    void DrawProfilerFrame() override
    {
        if (!gFrameProfiler)
            return;
        if (gFrameProfiler->IsEnabled() && gRenderDevice) {
            gFrameProfiler->AddValue("FrameLimiter::Wait (frame before)", 0, gRenderDevice->GetLastLimitWaitMs());
            gFrameProfiler->AddValue("Window::Swap (frame before)", 0, gRenderDevice->GetLastSwapMs());
            // What the sections left queued (with the wait for the GL on).
            if (gFrameProfiler->IsWaitingForGl()) {
                ProfileScope section("GL finish before the swap");
                gFrameProfiler->WaitForGl();
            }
        }
        int left = 0, top = 0, right = 0, bottom = 0;
        const std::int32_t* viewport = gRenderDevice ? gRenderDevice->GetViewport() : nullptr;
        const bool hasViewport = viewport && viewport[2] > viewport[0] && viewport[1] > viewport[3];
        if (hasViewport && GetVirtualScreen(left, top, right, bottom))
            gFrameProfiler->EndFrame(static_cast<float>(right - left), static_cast<float>(top - bottom));
        else
            gFrameProfiler->EndFrame(0.0f, 0.0f);
    }
};

// What start-up has brought up, so that shut-down takes down exactly that.
struct EngineState {
    bool videoStarted = false;
    bool cursorsLoaded = false;
    bool physicsSdkCreated = false;
    bool dataRootCreated = false;
    bool inputStarted = false;
    bool fontsStarted = false;
    bool audioStarted = false;
    bool audioPending = false;  // its output is being opened; FinishEngineStartUp takes it
};

EngineHooks* gEngineHooks = nullptr;  // from start-up to the end of shut-down
EngineState gEngine;
EnginePostWindowHook gPostWindowHook = nullptr;

std::uint32_t DeviceTimeMs()
{
    return gRenderDevice ? gRenderDevice->GetTimeMs() : 0;
}

}  // namespace

void SetEnginePostWindowHook(EnginePostWindowHook hook)
{
    gPostWindowHook = hook;
}

bool EngineStartUp(RenderDevice& device, const std::u16string& title, const char* dataRootDirectory)
{
    // Where the start-up's time goes, logged in one line at its end ("data_ms": the data root,
    // its schema, the ID catalog and the typefaces).
    LapTimer timer;
    // The engine clock starts now.
    device.StartClock();
    delete gEngineHooks;
    gEngineHooks = new EngineHooks;
    device.SetHooks(gEngineHooks);
    device.CreateProgramCache();
    const char* dataDirectory = dataRootDirectory ? dataRootDirectory : kDataRootDirectory;
    struct FreeOnFailure {
        ~FreeOnFailure()
        {
            // Start-up stopped before the data was taken: the thread is waited for and what
            // it built is freed, as though it had never started.
            if (!taken)
                DestroyDataRoot();
        }
        bool taken = false;
    } freeOnFailure;
    if (!StartVideo())
        return false;
    gEngine.videoStarted = true;
    // The data is read on a thread of its own while the window and its driver come up, which
    // takes far longer and needs none of it. Not before the video starts: beside the reading,
    // the video's start took 10 to 15 ms longer.
    BeginDataRootLoad(dataDirectory);
    const std::uint32_t videoMs = timer.Lap();

    // Cursors; the random tables of the widget effects join with the widget toolkit.
    LoadCursors();
    gEngine.cursorsLoaded = true;
    const std::uint32_t cursorsMs = timer.Lap();

    // Display modes, the window and its context, the client's hook, the capabilities.
    device.EnumerateDisplayModes(kBitsPerPixel);
    if (!device.CreateWindow(title, kBitsPerPixel))
        return false;
    const std::uint32_t windowMs = timer.Lap();
    if (gPostWindowHook && !gPostWindowHook())
        return false;
    if (!device.CheckCapabilities())
        return false;
    const std::uint32_t capabilitiesMs = timer.Lap();
    // The sound output is looked for and its mixer made on a second thread from here (after the
    // window, whose driver loading it would only queue behind); FinishEngineStartUp takes them
    // and reports as an audio start always does.
    AudioDevice::PrepareOpen(kAudioRate, AudioVoiceCount());

    // Multisampling: the window is made again with a multisampled format when one exists.
    // The input method's context is attached by the edit widgets while they have the focus.
    const int fsaa = device.GetDisplaySettings().fsaa;
    if (fsaa > 1)
        device.SetRequestedSamples(fsaa);
    if (device.GetCapabilities().multisample && device.GetRequestedSamples() > 1) {
        if (device.ChooseMultisamplePixelFormat(kBitsPerPixel)) {
            device.Release();
            if (!device.CreateWindow(title, kBitsPerPixel))
                return false;
        }
    }

    // Render targets take framebuffer objects when the driver has them. The physics SDK.
    RenderTarget::SetUseFramebufferObjects(device.GetCapabilities().framebufferObjects);
    if (!CreatePhysicsSdk())
        return false;
    gEngine.physicsSdkCreated = true;
    const std::uint32_t multisamplePhysicsMs = timer.Lap();

    // The data root, its type schema and the ID catalog.
    DataNode* root = FinishDataRootLoad(dataDirectory);
    freeOnFailure.taken = true;
    gEngine.dataRootCreated = true;
    SetSchemaRoot(root);
    InitSchema();
    if (!IdCatalog::Load("Data/id.g")) {
        LogError("Can't load ID catalog; file=%s", "Data/id.g");
        return false;
    }

    // The shader program cache (made with the hooks, at the start); the font system (false
    // aborts).
    gEngine.fontsStarted = true;  // whatever InitFonts got to is taken down at shut-down
    if (!InitFonts())
        return false;
    const std::uint32_t dataFontsMs = timer.Lap();

    // The animation files are read once and kept for the run.
    CreateAnimationRegistry();

    // The scene manager and the factory maps (the material factory map joins with the
    // materials; the animation registry is the animation manager's).
    SetSceneManager(new SceneManager());
    SetWidgetFactoryMap(new WidgetFactoryMap());

    // Input devices, timed on the device clock.
    SetInputClock(&DeviceTimeMs);
    SetAudioClock(&DeviceTimeMs);
    if (StartInput())
        gEngine.inputStarted = true;
    else
        LogError("Failed to start input devices.");
    const std::uint32_t inputMs = timer.Lap();

    // The material class "standard" and the built-in widget classes; the widget
    // animation classes ("alpha", "blinkHide", "composite", "effect", "fontsize", "keyFrame",
    // "sequence", "trans", "zoom", "grad") join the animation registry with the animations.
    RegisterStandardMaterialClass();
    RegisterWidgetClasses(*GetWidgetFactoryMap());

    // The input method stays off until a field that takes composed text has the focus; its
    // conversion mode is read once here.
    GetInputMethod()->SetEnabled(false);
    RefreshImeMode();

    // The input method's conversion mode and the chat emotion icons; the six icon-glow
    // render targets ("Can't create render target for icon glow.") are made after the first
    // frame (or when a glow asks for one before it): the first frame has none.
    LoadEmotionIcons();
    device.WantIconGlowTargets();

    // The engine's shader program pairs.
    const std::uint32_t widgetsMs = timer.Lap();
    device.LoadEnginePrograms();
    const std::uint32_t programsMs = timer.Lap();

    // The screenshot counter over "Screen", the frame profiler with its fonts
    // "perf_small" and "perf_big", the built-in textures "<white>" and "<lineGradation>".
    RefPtr<Image> screenshotImage = RefPtr<Image>::Adopt(new Image);
    device.SetScreenshotImage(screenshotImage.Get());
    device.SetScreenshotCounter(InitScreenshotCounter(device.GetScreenshotCounter()));
    if (!gFrameProfiler) {
        gFrameProfiler = new FrameProfiler();
        gFrameProfiler->Init();
    }
    CreateBuiltInTextures(device);

    // Every texture unit starts with texturing off and no stage in use, as the first frame expects.
    device.ResetTextureUnits();
    const std::uint32_t texturesMs = timer.Lap();

    // The audio is taken by FinishEngineStartUp, after the first frame: its output is still
    // being opened on its own thread, and nothing before the first frame plays a sound.
    gEngine.audioPending = true;
    LogInfo("EngineStartUp: times; video_ms=%u cursors_ms=%u window_ms=%u options_capabilities_ms=%u physics_ms=%u "
            "data_ms=%u input_ms=%u widgets_ms=%u programs_ms=%u textures_ms=%u",
            videoMs, cursorsMs, windowMs, capabilitiesMs, multisamplePhysicsMs, dataFontsMs, inputMs, widgetsMs,
            programsMs, texturesMs);
    return true;
}

void FinishEngineStartUp()
{
    if (!gEngine.audioPending)
        return;
    gEngine.audioPending = false;
    // Audio at kAudioRate (22050 Hz): a failure logs "Failed to Init Audio!" and the game goes on
    // silent.
    LapTimer timer;
    if (StartAudio(kAudioRate))
        gEngine.audioStarted = true;
    else
        LogError("Failed to Init Audio!");
    const std::uint32_t ms = timer.Lap();
    LogInfo("EngineStartUp: audio; ms=%u at_ms=%u", ms, timer.LastMark());
}

void EngineShutDown(RenderDevice& device)
{
    // The frame profiler goes first; then the schema classes.
    delete gFrameProfiler;
    gFrameProfiler = nullptr;
    ClearSchemaClasses();

    // The device's texture slots and built-in textures, the screenshot image, its caches,
    // then the registered textures: all before the context goes.
    ReleaseBuiltInTextures(device);
    device.SetScreenshotImage(nullptr);
    device.ClearCaches();
    device.GetRegisteredTextures().Clear();

    // The factory maps (the animation registry goes with the animation manager).
    WidgetFactoryMap* widgets = GetWidgetFactoryMap();
    SetWidgetFactoryMap(nullptr);
    delete widgets;
    ClearMaterialClasses();

    // The scene manager, with its scene, its windows and its animation manager.
    SceneManager* manager = GetSceneManager();
    SetSceneManager(nullptr);
    delete manager;
    DestroyAnimationRegistry();

    // The program cache (its programs go while the context exists; the engine's pairs stand
    // on them and go with them), the font system, input and audio.
    device.DestroyProgramCache();
    device.ReleaseSharedMeshes();
    if (gEngine.fontsStarted) {
        ShutdownFonts();
        FreeEmotionIcons();
        gEngine.fontsStarted = false;
    }
    if (gEngine.inputStarted) {
        StopInput();
        gEngine.inputStarted = false;
    }
    if (gEngine.audioStarted) {
        StopAudio();
        gEngine.audioStarted = false;
    }
    gEngine.audioPending = false;
    AudioDevice::DiscardPreparedOpen();

    // The data root (the engine's program pairs went with the program cache).
    if (gEngine.dataRootCreated) {
        SetSchemaRoot(nullptr);
        DestroyDataRoot();
        gEngine.dataRootCreated = false;
    }

    // The icon-glow render targets; the physics SDK.
    device.DestroyIconGlowTargets();
    if (gEngine.physicsSdkCreated) {
        ReleasePhysicsSdk();
        gEngine.physicsSdkCreated = false;
    }

    // The window, its context and the desktop's mode.
    device.Release();
    if (gEngine.cursorsLoaded) {
        FreeCursors();
        gEngine.cursorsLoaded = false;
    }
    if (gEngine.videoStarted) {
        StopVideo();
        gEngine.videoStarted = false;
    }
    device.SetHooks(nullptr);
    delete gEngineHooks;
    gEngineHooks = nullptr;
}
