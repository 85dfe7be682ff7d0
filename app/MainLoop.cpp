// The main loop, one frame, and the window procedure of the client.

#include "app/Client.h"
#include "game/session/GameSession.h"
#include "app/LauncherBridge.h"
#include "app/ScreenshotKey.h"
#include "game/DrivingControls.h"
#include "game/OfflineProfile.h"
#include "game/OfflineSession.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "device/Audio.h"
#include "device/InputEvent.h"
#include "device/InputSystem.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "net/Network.h"
#include "platform/Window.h"
#include "render/FrameProfiler.h"
#include "render/RenderDevice.h"
#include "ui/KeyMessage.h"

#include <chrono>
#include <thread>

namespace {

// While the window is minimised nothing is drawn, so no buffer swap holds the loop back.
constexpr std::chrono::milliseconds kMinimisedFrameSleep{10};

constexpr std::uintptr_t kScClose = 0xF060;

bool IsKeyMessage(std::uint32_t message)
{
    return message == kWmKeyDown || message == kWmKeyUp || message == kWmChar || IsImeMessage(message);
}

bool IsMouseMessage(std::uint32_t message)
{
    return (message >= kWmMouseMove && message <= kWmMouseWheel) ||
           message == kWmNcMouseLeave || message == kWmMouseLeave;
}

}  // namespace

void KeepAspectRatio(int edge, SizingRect& rect, int width, int height)
{
    // The X11 window manager draws the frame outside the client area: the outer and the inner
    // ratio are the same.
    if (width <= 0 || height <= 0)
        return;
    const float ratio = static_cast<float>(height) / static_cast<float>(width);
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    switch (edge) {
    case 1:  // left
    case 2:  // right
    case 7:  // bottom-left
    case 8:  // bottom-right
        rect.bottom = rect.top + static_cast<int>(static_cast<float>(w) * ratio);
        break;
    case 4:  // top-left
    case 5:  // top-right
        rect.top = rect.bottom - static_cast<int>(static_cast<float>(w) * ratio);
        break;
    case 3:  // top
    case 6:  // bottom
        rect.right = rect.left + static_cast<int>(static_cast<float>(h) / ratio);
        break;
    default:
        break;
    }
}

void Client::MessageLoop()
{
    quitPosted = false;
    for (;;) {
        DispatchWindowEvents();
        RunDueTimers(GetMilliseconds());
        if (quitPosted)
            return;
        TickFrame();
    }
}

void Client::DispatchWindowEvents()
{
    Window* window = gRenderDevice ? gRenderDevice->GetWindow() : nullptr;
    if (!window)
        return;
    WindowEvent event;
    while (window->PollEvent(event)) {
        messages.clear();
        translator.Translate(event, messages);
        for (const WindowMessage& message : messages) {
            if (message.message == kWmQuit)
                quitPosted = true;
            else
                WindowProc(message.message, message.wParam, message.lParam);
        }
    }
}

void Client::RunDueTimers(std::uint32_t now)
{
    timerNowMs = now;
    for (int id; (id = timers.TakeDue(now)) != 0;)
        WindowProc(kWmTimer, static_cast<std::uintptr_t>(id), 0);
}

void Client::TickFrame()
{
    if (launcherMode && launcherBridge)
        launcherBridge->Poll();
    const std::uint32_t now = gRenderDevice ? gRenderDevice->GetTimeMs() : GetMilliseconds();
    if (gRenderDevice)
        gRenderDevice->CountFrame(now);
    {
        ProfileScope section("Client: input devices");
        PollInputDevices();
    }
    SceneManager* sceneManager = GetSceneManager();
    if (sceneManager)
        sceneManager->Update(now);
    // The player's screenshot key: the scene on screen saves its next whole frame, or with Shift
    // held its world before the windows.
    if (Scene* scene = sceneManager ? sceneManager->GetCurrentScene() : nullptr) {
        inputDevices.clear();
        for (int i = 0; i < GetInputDeviceCount(); ++i)
            inputDevices.push_back(GetInputDevice(i));
        if (const int when = TakeScreenshotKeyPress(GetInputConfig(), inputDevices))
            scene->RequestScreenshot(when);
    }
    // The audio's update runs here, after the scenes and before the network.
    {
        ProfileScope section("Client: audio");
        UpdateAudio();
    }
    {
        ProfileScope section("Client: network");
        UpdateNetwork(now);
    }
    // An offline purchase, sale or fitting is kept at once: a game killed later loses nothing.
    if (TakeOfflineGarageChange()) {
        if (SaveOfflinePlayer())
            LogInfo("Client: the garage change is saved; file=%s", GetOfflineProfile().GetPath().c_str());
        else
            LogError("Client: the garage change was not saved; file=%s", GetOfflineProfile().GetPath().c_str());
    }
    ++frameCount;
    if (active) {
        if (sceneManager) {
            sceneManager->Render();
            Scene* scene = sceneManager->GetCurrentScene();
            if (!firstFrameReported && scene && sceneManager->DrewLastFrame()) {
                firstFrameReported = true;
                LogInfo("Client: first frame drawn; scene=%s ms=%u", scene->GetId().c_str(), GetMilliseconds());
            }
        }
    } else {
        std::this_thread::sleep_for(kMinimisedFrameSleep);
    }
    // What the first frame does not need comes right after it (or with the first tick of a
    // minimised start, which draws none).
    if (startUpDone && !startUpFinished && (firstFrameReported || !active))
        FinishStartUp();
    if (now - lastSnapshotMs >= kSnapshotIntervalMs) {
        lastSnapshotMs = now;
        RefreshConfigSnapshot();
    }
}

bool Client::HandleMouseMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    SceneManager* sceneManager = GetSceneManager();
    if (!sceneManager)
        return false;
    MouseViewMapping mapping;
    const MouseViewMapping* mappingInUse = nullptr;
    Scene* scene = sceneManager->GetCurrentScene();
    if (scene && gRenderDevice) {
        const std::int32_t* viewport = gRenderDevice->GetViewport();
        const std::int32_t* screen = scene->GetVirtualScreen();
        mapping.viewportLeft = static_cast<float>(viewport[0]);
        mapping.viewportTop = static_cast<float>(viewport[1]);
        mapping.viewportRight = static_cast<float>(viewport[2]);
        mapping.viewportBottom = static_cast<float>(viewport[3]);
        mapping.screenLeft = static_cast<float>(screen[0]);
        mapping.screenTop = static_cast<float>(screen[1]);
        mapping.screenRight = static_cast<float>(screen[2]);
        mapping.screenBottom = static_cast<float>(screen[3]);
        mapping.clientBottom = static_cast<float>(viewport[1]);
        mappingInUse = &mapping;
    }
    const InputEvent event = InputEvent::FromMouseMessage(mappingInUse, message, wParam, lParam);
    return sceneManager->OnMouse(event);
}

std::intptr_t Client::WindowProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    // The key state follows every key message, as the thread's keyboard state does.
    if (message == kWmKeyDown || message == kWmSysKeyDown)
        SetVirtualKeyDown(static_cast<int>(wParam), true);
    else if (message == kWmKeyUp || message == kWmSysKeyUp)
        SetVirtualKeyDown(static_cast<int>(wParam), false);

    if (!initialised)
        return DefWindowProc(message, wParam, lParam);

    SceneManager* sceneManager = GetSceneManager();
    switch (message) {
    case kWmSize: {
        const int width = LowWord(static_cast<std::uintptr_t>(lParam));
        const int height = HighWord(static_cast<std::uintptr_t>(lParam));
        if (width != 0 && height != 0 && gRenderDevice) {
            gRenderDevice->SetViewportSize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
            if (sceneManager && sceneManager->GetCurrentScene())
                sceneManager->GetCurrentScene()->OnViewportChanged();
        }
        return 0;
    }
    case kWmActivate:
        // Only the minimised state counts: a visible window without the focus keeps drawing.
        active = HighWord(wParam) == 0;
        return 0;
    case kWmClose:
        PostQuitMessage();
        return 0;
    case kWmActivateApp:
        audioMuted = wParam == 0;
        if (wParam != 0) {
            AcquireInputDevices();
            SetAudioMuted(false);
        } else {
            ReleaseInputDevices();
            ClearVirtualKeys();
            SetAudioMuted(true);
        }
        return DefWindowProc(message, wParam, lParam);
    case kWmSysCommand:
        if (wParam == kScScreenSave || wParam == kScMonitorPower)
            return 0;
        return DefWindowProc(message, wParam, lParam);
    case kWmTimer: {
        GameSession* session = GetGameSession();
        switch (wParam) {
        case kTimerFrame:
            TickFrame();
            break;
        case kTimerPlayHour:
            if (session)
                session->OnPlayHour();
            break;
        case kTimerMidnight:
            if (session)
                session->OnMidnight();
            timers.Kill(kTimerMidnight);
            timers.Set(kTimerMidnight, kDayMs, timerNowMs);
            break;
        case kTimerSession:
            if (session)
                session->OnTimer4();
            timers.Kill(kTimerSession);
            break;
        default:
            break;
        }
        return 0;
    }
    case kWmEnterMenuLoop:
    case kWmEnterSizeMove:
        timers.Set(kTimerFrame, kFrameTimerMs, GetMilliseconds());
        return 1;
    case kWmExitMenuLoop:
    case kWmExitSizeMove:
        timers.Kill(kTimerFrame);
        return 1;
    case kWmSizing:
        if (lParam != 0) {
            KeepAspectRatio(static_cast<int>(wParam), *reinterpret_cast<SizingRect*>(lParam), GetOption(kOptionWindowWidth),
                            GetOption(kOptionWindowHeight));
        }
        return 0;
    default:
        break;
    }
    if (IsKeyMessage(message)) {
        if (!sceneManager)
            return 0;
        KeyMessage key;
        key.window = gRenderDevice ? gRenderDevice->GetWindow() : nullptr;
        key.message = message;
        key.wParam = wParam;
        key.lParam = lParam;
        const bool handled = sceneManager->OnKey(key);
        // A key's release and a button's release close what a player's press began: one line
        // each, so that whoever drives the game from outside knows it has taken the input.
        if (message == kWmKeyUp || message == kWmSysKeyUp)
            LogInfo("Client: key released; key=%u", unsigned(wParam));
        return handled ? 1 : 0;
    }
    if (IsMouseMessage(message)) {
        const bool handled = HandleMouseMessage(message, wParam, lParam);
        if (message == kWmLButtonUp || message == kWmRButtonUp || message == kWmMButtonUp)
            LogInfo("Client: mouse button released; x=%d y=%d", LowWord(static_cast<std::uintptr_t>(lParam)),
                    HighWord(static_cast<std::uintptr_t>(lParam)));
        return handled ? 1 : 0;
    }
    return DefWindowProc(message, wParam, lParam);
}

std::intptr_t Client::DefWindowProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t)
{
    // Alt+F4 asks to close the window, as the system's default handling does.
    if (message == kWmSysKeyDown && wParam == static_cast<std::uintptr_t>(kVkF4))
        return WindowProc(kWmSysCommand, kScClose, 0);
    if (message == kWmSysCommand && wParam == kScClose)
        return WindowProc(kWmClose, 0, 0);
    return 0;
}
