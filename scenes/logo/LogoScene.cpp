/*
 * Plays two logo movies in turn inside a widget, then runs the offline start once and either
 * leaves for another scene or asks for a new driver's name. Update drives it: when a movie is
 * marked finished it opens the next through Advance, then picks the due frame from the clock,
 * decodes up to it and uploads the picture. A click, a key or the skip action sets the step to
 * over and calls Advance directly, which closes the movie and enters the offline step. OnLoad must
 * have found the widgets before a movie opens, as OpenMovie uses the movie widget unchecked.
 */
#include "scenes/logo/LogoScene.h"

#include "core/Clock.h"
#include "core/DataNode.h"
#include "core/Error.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "device/Audio.h"
#include "device/AudioPlayer.h"
#include "device/InputEvent.h"
#include "device/QvmPlayer.h"
#include "game/DrivingControls.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "game/CarStatCache.h"
#include "game/GameDataHelpers.h"
#include "game/LicenseRewards.h"
#include "game/OfflineProfile.h"
#include "game/OfflineSession.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "net/ProtocolFields.h"
#include "engine/EngineStartUp.h"
#include "engine/SceneManager.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"
#include "ui/WindowWidget.h"
#include "render/RenderDevice.h"
#include "platform/AudioDevice.h"
#include "platform/Gl.h"
#include "render/Texture.h"
#include "ui/ImageDrawable.h"
#include "ui/KeyMessage.h"
#include "ui/Widget.h"
#include "ui/WindowManager.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kMovieWidgetId = "movieBtn";

constexpr const char* kNameWindow = "sorvandaWin";
constexpr const char* kNameErrorWindow = "nameErrorWin";

// Without a render device, a window or the GL entry point the movies still run by the clock and
// decode; only the texture and its upload are left out.
bool CanUpload()
{
    return gRenderDevice && gRenderDevice->GetWindow() && gl.TexSubImage2D;
}

}  // namespace

LogoScene::LogoScene() = default;

LogoScene::~LogoScene()
{
    CloseMovie();
}

void LogoScene::OnLoad(DataNode* definition)
{
    ClientScene::OnLoad(definition);
    clearColor = true;
    if (CanUpload())
        gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // The controls start afresh and leave the menus: the logo takes its keys as window messages
    // and has no keyboard grid to move in.
    ResetAxes();
    EnableUiInput(false);
    ClearInputEdges();
    // Throws for an absent window manager as well as an absent widget, so windowManager can be
    // used unchecked once the first lookup has passed.
    auto require = [this](const char* id) {
        Widget* widget = windowManager ? windowManager->FindWidget(id) : nullptr;
        if (!widget)
            throw Error("Could not find widget '%s'", id);
        return widget;
    };
    auto requireWindow = [&require](const char* id) {
        auto* window = dynamic_cast<WindowWidget*>(require(id));
        if (!window)
            throw Error("Could not find widget '%s'", id);
        return window;
    };
    movieBtn = require(kMovieWidgetId);
    loginErrorWin = requireWindow("loginErrorWin");
    // A widget of this id that is no label gives null without an error; ShowError then skips the
    // text and still opens its window.
    errorStatic = dynamic_cast<LabelWidget*>(require("errorStatic"));
    errorOkBtn = require("errorOkBtn");
    loginErrorWin2 = requireWindow("loginErrorWin2");
    errorStatic2 = dynamic_cast<LabelWidget*>(require("errorStatic2"));
    loginWaitingWin = requireWindow("loginWaitingWin");
    waitingStatic = dynamic_cast<LabelWidget*>(require("waitingStatic"));
    waitingCancelBtn = require("waitingCancelBtn");
    nameEdit = dynamic_cast<EditWidget*>(require("nameEdit"));
    if (!nameEdit)
        throw Error("Could not find widget '%s'", "nameEdit");
    nameEdit->SetMaxLength(kNameMaxLength);
    windowManager->SetActiveAnchor(movieBtn, nullptr);
}

void LogoScene::CloseMovie()
{
    // The movie's texture leaves the widget with it: a skipped or ended movie leaves nothing on
    // the screen.
    if (movieBtn && movieTexture)
        movieBtn->SetBackground(nullptr);
    movieTexture = 0;
    if (!player)
        return;
    player->Close();
    player.reset();
    SetMovieAudioOutput(nullptr, 0);
}

// Any movie still open is closed first, so player, texture and sound output belong to one movie at
// a time. The sound output is set before the player opens and taken back if that fails; the player
// is then null, which Update reads as nothing to play.
bool LogoScene::OpenMovie(const char* path)
{
    CloseMovie();
    // On a slow start the first movie may open before the first frame, ahead of the audio's
    // start: its sound needs the device now.
    FinishEngineStartUp();
    // Without a sound device the movie plays silently.
    // The movie's sound streams on the last voice of the sound system's device.
    AudioDevice* device = GetAudioDevice();
    SetMovieAudioOutput(device, device ? device->VoiceCount() - 1 : 0);
    player = std::make_unique<QvmPlayer>();
    if (!player->Open(path)) {
        LogError("QvmPlayer::Open(%s) failed!", path);
        player.reset();
        SetMovieAudioOutput(nullptr, 0);
        return false;
    }
    // A header of under a millisecond per frame would divide by zero below.
    frameDuration = std::max<std::uint32_t>(1, player->FrameDuration() / 1000);
    movieWidth = 0;
    movieHeight = 0;
    player->GetFrameSize(movieWidth, movieHeight);
    movieTexture = 0;
    if (CanUpload() && movieWidth > 0 && movieHeight > 0) {
        int textureWidth = static_cast<int>(movieWidth);
        int textureHeight = static_cast<int>(movieHeight);
        // With 640 x 480 on hardware limited to powers of two the texture becomes 1024 x 512, and
        // the region below runs from x 0 to 640 and y 32 to 512.
        if (!gRenderDevice->GetCapabilities().nonPowerOfTwoTextures) {
            textureWidth = NextPowerOfTwo(textureWidth);
            textureHeight = NextPowerOfTwo(textureHeight);
        }
        auto* texture = new Texture();
        texture->AllocateStorage(textureWidth, textureHeight);
        movieTexture = texture->GetGlName();
        // Exactly the part the frame fills, the decoded picture's first row at the top.
        const Rect region(0.0f, static_cast<float>(textureHeight) - static_cast<float>(movieHeight),
                          static_cast<float>(movieWidth), static_cast<float>(textureHeight));
        auto* drawable = new ImageDrawable();
        drawable->SetImage(texture, &region, 0, ImageDrawable::kFlipVertical, 1.0f);
        movieBtn->SetBackground(drawable);
        // Both local references are dropped, as the widget's background keeps the drawable and
        // that keeps the texture. movieTexture is only a borrowed GL name, so CloseMovie zeroes it
        // when it removes the background.
        drawable->Release();
        texture->Release();
    }
    // The widget takes the movie's aspect ratio, centred in its present box.
    if (movieWidth > 0 && movieHeight > 0) {
        const float sx = gRenderDevice && gRenderDevice->GetUiScaleX() > 0.0f ? gRenderDevice->GetUiScaleX() : 1.0f;
        const float sy = gRenderDevice && gRenderDevice->GetUiScaleY() > 0.0f ? gRenderDevice->GetUiScaleY() : 1.0f;
        const float aspect = static_cast<float>(movieWidth) / static_cast<float>(movieHeight);
        // The box is divided by the interface scale for the fit and multiplied back for SetBounds.
        // At scale 1 a 1280 x 720 movie in a 1024 x 768 box is the wider shape, so it keeps the
        // width 1024, gets the height 576 and moves up by 96.
        const Rect box = movieBtn->GetBounds();
        const float bw = box.Width() / sx;
        const float bh = box.Height() / sy;
        if (bw > 0.0f && bh > 0.0f) {
            const float ratio = bw / bh;
            const float fw = aspect < ratio ? bh * aspect : bw;
            const float fh = aspect <= ratio ? bh : bw / aspect;
            const float left = box.min.x + (bw - fw) * 0.5f * sx;
            const float bottom = box.min.y + (bh - fh) * 0.5f * sy;
            movieBtn->SetBounds(left, bottom, left + fw * sx, bottom + fh * sy);
        }
    }
    player->Rewind();
    return true;
}

// The step moves on before a movie is opened, so one that fails still counts as passed and the
// next call goes to the one after. Callers that skip set kStepOver themselves and land in the
// default branch.
void LogoScene::Advance()
{
    switch (step) {
    case kStepNone:
        step = kStepFirst;
        // A movie that cannot be played is passed over: the next update goes on.
        if (!OpenMovie(kFirstMovie))
            finished = true;
        break;
    case kStepFirst:
        step = kStepSecond;
        if (!OpenMovie(kSecondMovie))
            finished = true;
        break;
    case kStepSecond:
        step = kStepOver;
        CloseMovie();
        RunOfflineStep();
        break;
    default:
        CloseMovie();
        RunOfflineStep();
        break;
    }
}

void LogoScene::RunOfflineStep()
{
    // A skip between the movies, a click after the end and "skip" all land here: once is enough.
    if (offlineStepDone)
        return;
    offlineStepDone = true;
    const std::uint32_t start = GetMilliseconds();
    // The cache is built before it is loaded, and the profile comes after both. The three clock
    // readings split the time for the log: 5000, 5120 and 5150 give 120 ms and 30 ms.
    BuildCarStatCache();
    LoadCarStatCache();
    const std::uint32_t cached = GetMilliseconds();
    const bool loaded = LoadOfflinePlayer();
    const std::uint32_t now = GetMilliseconds();
    LogInfo("LogoScene: offline start times; car_stat_cache_ms=%u profile_ms=%u at_ms=%u", cached - start, now - cached, now);
    if (loaded) {
        ChangeScene("newGarage");
        return;
    }
    // The name window is opened first and the damage message second; with no damaged profile the
    // second call shows nothing.
    OnNewPlayer();
    TellDamagedProfile();
}

void LogoScene::TellDamagedProfile()
{
    // The player's own profile was refused: said before a new driver is asked for, with where
    // the damaged file went.
    const OfflineProfile& profile = GetOfflineProfile();
    // The stored path is UTF-8 while the interface text is UTF-16, so it is converted before it
    // goes into the message. Without such a path, a file damaged in its place gets a text of its
    // own.
    if (!profile.KeptAside().empty()) {
        char16_t kept[kMaxPath] = {};
        Utf8ToWide(kept, kMaxPath, profile.KeptAside().c_str());
        char16_t text[512];
        SafeSwprintf(text, 512, LookupString("str_profile_damaged"), static_cast<const char16_t*>(kept));
        ShowNameError(text);
    } else if (profile.IsDamagedInPlace()) {
        ShowNameError(LookupString("str_profile_damaged_left"));
    }
}

// Each stage runs only if the one before it passed: the name check, the creation, the load. Only
// the full chain changes the scene; each failure ends with a message in the name error window, and
// nothing here closes the name window.
void LogoScene::CreateNewPlayer()
{
    if (!nameEdit)
        return;
    const char16_t* name = nameEdit->GetText();
    const char16_t* message = nullptr;
    const int code = ValidatePlayerName(name);
    if (code != kNameOk)
        message = UserNameErrorText(code);
    else if (!CreateOfflinePlayer(name))
        message = LookupString("str_player_creation_failed");
    else if (LoadOfflinePlayer()) {
        ChangeScene(IsLicenseCentreOpen() ? "license" : "newGarage");
        return;
    } else
        message = LookupString("str_player_loading_failed");
    ShowNameError(message);
}

void LogoScene::ShowStatus(const char* key)
{
    if (LabelWidget* label = waitingStatic)
        label->SetText(LookupString(key));
}

// Null text empties the label, so an earlier message does not stay in view. Name errors go through
// ShowNameError to a separate window.
void LogoScene::ShowError(const char16_t* text)
{
    if (LabelWidget* label = errorStatic)
        label->SetText(text ? text : u"");
    if (windowManager && loginErrorWin)
        windowManager->OpenModal(loginErrorWin);
}

void LogoScene::ShowNameError(const char16_t* text)
{
    if (LabelWidget* label = errorStatic2)
        label->SetText(text ? text : u"");
    if (windowManager && loginErrorWin2)
        windowManager->OpenModal(loginErrorWin2);
}

// The session's login events ---------------------------------------------------------------------

void LogoScene::OnConnected()
{
    ShowStatus("connected");
}

void LogoScene::OnConnectFailed()
{
    // Closed before the error opens, or this call would close the error itself. While the session
    // reports an exit request no message is shown.
    CloseTopModal();
    GameSession* session = GetGameSession();
    if (!session || !session->IsExitRequested())
        ShowError(LookupString("connect_failed"));
}

void LogoScene::OnDisconnected()
{
    ShowError(LookupString("disconnected"));
}

void LogoScene::OnServerLost()
{
    // After a protocol mismatch the explanation has already been opened; closing the top modal
    // here would take it away.
    if (protocolError)
        return;
    CloseTopModal();
    ClientScene::OnServerLost();
}

void LogoScene::Quit()
{
    CloseTopModal();
    ClientScene::Quit();
}

// Status 1 moves the waiting text on and 2 ends the attempt with an error; any other value is
// ignored. The flag set for 2 makes OnServerLost stay quiet afterwards.
void LogoScene::OnLoginChallengeResult(std::uint8_t status)
{
    if (status == 1) {
        ShowStatus("authenticating");
    } else if (status == 2) {
        CloseTopModal();
        ShowError(LookupString("protocol_invalid"));
        protocolError = true;
    }
}

void LogoScene::OnPasswordResult(std::uint8_t result)
{
    if (result == 1) {
        ShowStatus("handshaking");
    } else if (result == 2) {
        CloseTopModal();
        ShowError(LookupString("auth_invalid"));
    } else if (result == 3) {
        CloseTopModal();
        ShowError(LookupString("duplicate_login"));
    }
}

void LogoScene::OnLoginComplete()
{
    LoadCarStatCache();
    GameSession* session = GetGameSession();
    // The licence scene needs all three: a session, licence level 0 and an open licence centre.
    // Anything else goes to the garage.
    ChangeScene(session && session->GetLicenseLevel() == 0 && IsLicenseCentreOpen() ? "license" : "newGarage");
}

void LogoScene::OnSlot105()
{
    if (SceneManager* manager = GetSceneManager())
        manager->SetIgnoreInput(true);
}

void LogoScene::OnSlot106()
{
    if (SceneManager* manager = GetSceneManager())
        manager->SetIgnoreInput(false);
}

void LogoScene::OnNewPlayer()
{
    if (windowManager && !windowManager->OpenModalByName(kNameWindow)) {
        LogError("LogoScene: no new-player window; window=%s", kNameWindow);
        return;
    }
    LogInfo("LogoScene: no profile yet; the driver's name is asked for");
    // The player types the name at once, from the next frame: the character of a key that
    // skipped the movies is still on its way and must not land in the name.
    focusNamePending = true;
}

void LogoScene::OnCreatePlayerResult(const char16_t*, bool accepted)
{
    // Input comes back whatever the answer is, as a refused player must be able to act on the
    // error window.
    OnSlot106();
    if (!accepted && windowManager && !windowManager->OpenModalByName(kNameErrorWindow))
        LogError("LogoScene: no name error window; window=%s", kNameErrorWindow);
}

void LogoScene::UploadPicture()
{
    if (!movieTexture || !CanUpload() || !player->Picture())
        return;
    gRenderDevice->BindTexture(GL_TEXTURE0, GL_TEXTURE_2D, movieTexture);
    // The rows are 3 bytes a pixel without padding: 642 pixels make 1926 bytes, and the default
    // alignment of 4 would step 1928 and slant the picture. The default is put back for other
    // uploads.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(movieWidth), static_cast<GLsizei>(movieHeight),
                     GL_BGR, GL_UNSIGNED_BYTE, player->Picture());
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void LogoScene::Update(std::uint32_t now)
{
    lastUpdateTime = now;
    if (focusNamePending && nameEdit) {
        focusNamePending = false;
        nameEdit->SetState(Widget::kStatePushed);
    }
    // startTime is 0 whenever finished is set here, so the device clock itself is compared with
    // the delay. That holds back the first movie only; later the clock is already past 870 and the
    // next movie opens at the following update.
    if (finished && step != kStepOver && now - startTime > kFirstMovieDelayMs) {
        currentFrame = -1;
        startTime = 0;
        finished = false;
        Advance();
    }
    if (step <= 0 || !player)
        return;
    if (startTime == 0)
        startTime = now;
    const std::uint32_t frames = player->FrameCount();
    // Caught before frames - 1 below, which would wrap to the largest unsigned value.
    if (frames == 0) {
        finished = true;
        startTime = 0;
        return;
    }
    // An update late enough to pass the last frame ends the movie there.
    const std::uint32_t due = (now - startTime) / frameDuration;
    // With 40 ms a frame, a start at 1000 and now 1250, frame 6 is due. If frame 3 was shown last,
    // 4, 5 and 6 are decoded but only 6 is uploaded.
    const int index = static_cast<int>(std::min(due, frames - 1));
    if (index == currentFrame)
        return;
    for (int frame = currentFrame + 1; frame <= index; ++frame)
        player->DecodeFrame(frame);
    UploadPicture();
    // Only the flags end the movie here; its last picture stays until the next update advances.
    if (player->IsFrameCount(index + 1)) {
        startTime = 0;
        finished = true;
    }
    currentFrame = index;
}

bool LogoScene::UpdateInput()
{
    // Nothing is polled here: a poll of the racing bindings would take the press of the
    // screenshot key before the main loop asks for it.
    return false;
}

bool LogoScene::OnMouse(const InputEvent& event)
{
    if (event.type == InputEvent::kButtonDown && step != kStepOver) {
        step = kStepOver;
        Advance();
    }
    return true;
}

bool LogoScene::OnKey(const KeyMessage& message)
{
    if (message.message == kWmKeyDown && step != kStepOver) {
        step = kStepOver;
        Advance();
    }
    return true;
}

bool LogoScene::OnAction(Widget* source, DataNode* action)
{
    const char* name = action ? action->Name() : "";
    if (std::strcmp(name, "skip") == 0) {
        // No step check is needed: a second skip finds the movie closed and the offline step done.
        step = kStepOver;
        Advance();
        return true;
    }
    if (std::strcmp(name, "update_user_name") == 0) {
        CreateNewPlayer();
        return true;
    }
    return ClientScene::OnAction(source, action);
}
