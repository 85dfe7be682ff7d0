/*
 * Plays a recorded race back in a scene of its own: the ReplayPlayer holds the recording and its
 * cars, and the scene turns the player's state into camera, HUD, sounds and drawing. OnLoad finds
 * the widgets, then either loads the replay handed over by the session or shows the list of files.
 * From then on Update advances the player once a frame and refreshes the parts that depend on it,
 * the camera before the mirror and the toy that are placed from it. Commands come in through
 * OnAction for widgets, OnKey for keys and HandleFrameActions for bindings, and they change the
 * player, the options or the followed car. ApplyVisibility turns the options into open and closed
 * windows, and SelectUser brings the camera, graph and labels in line with the followed car. The
 * return scene, the pending rewards and the player's effect volume are kept outside the class
 * because they must outlive a change of scene.
 */
#include "scenes/replay/ReplayScene.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/FileSystem.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "game/DrivingControls.h"
#include "game/RaceCarViews.h"
#include "game/CarReflectionMaps.h"
#include "game/RaceWorld.h"
#include "game/RaceRoomMirror.h"
#include "game/RoomMirror.h"
#include "device/Sound.h"
#include "render/Node.h"
#include "world/Entity.h"
#include "world/EnvironmentMap.h"
#include "world/SceneEnv.h"
#include "render/AnimationManager.h"
#include "ui/Widget.h"
#include "game/session/ReplayNames.h"
#include "game/RaceSim.h"
#include "scenes/hud/DriftPointWidgetSet.h"
#include "scenes/hud/MiniMapWidget.h"
#include "scenes/hud/RaceHudWindows.h"
#include "scenes/hud/RankWindow.h"
#include "scenes/hud/ResultsWindow.h"
#include "scenes/replay/ReplayGraph.h"
#include "scenes/replay/ReplaySessionLink.h"
#include "scenes/replay/ReplayTagDrawing.h"
#include "scenes/replay/ReplayTelemetryList.h"
#include "render/Camera.h"
#include "render/Font.h"
#include "course/Course.h"
#include "course/CourseTrack.h"
#include "game/RacingCamera.h"
#include "game/ReplaySaves.h"
#include "game/TelemetryKeys.h"
#include "game/NameTag.h"
#include "render/Image.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "ui/ActionTable.h"
#include "ui/ComboWidget.h"
#include "ui/TextDrawable.h"
#include "ui/UiDrawing.h"
#include "core/Clock.h"
#include "ui/EditWidget.h"
#include "ui/ImageTextWidget.h"
#include "ui/KeyMessage.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/NumberSlider.h"
#include "ui/TextFocus.h"
#include "ui/WindowManager.h"
#include "ui/UiContext.h"
#include "ui/WindowWidget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Where "back" leads. OnLoad copies it into the scene and puts it back to "newGarage", so an
// opener has to set it before each replay it starts; PlaySelectedReplay does so when one replay
// leads to another.
std::string gReturnScene = "newGarage";
// The race's rewards still to be shown after its replay.
std::unique_ptr<RewardShowing> gPendingRewards;

// The name tags' plates hug the names: a tag over a car rather than a strip across the screen.
constexpr float kTagPadding = 8.0f;   // pixels of plate beside the name

// The racing actions the replay answers: "rearview" held looks back with the whole view (the
// mirror goes), "mirror" switches the room mirror on and off, "help" the options window.
constexpr int kReplayActionRearView = 27;
constexpr int kReplayActionMirror = 40;
constexpr int kActionHelp = 30;

// The recorded knocks: the race's event bits and the sounds it played for them, in this order.
const std::pair<std::uint32_t, const char*> kContactSounds[] = {
    {kEventStrongCarContact, "sound.strongcartocar"},
    {kEventWeakCarContact, "sound.weakcartocar"},
    {kEventTerrainContact, "sound.cartoterrain"},
};
constexpr float kContactVolume = 0.7f;
// Per millisecond, so the fade lasts the same at any frame rate: from 0 to a volume of 1 takes 200
// ms, and a frame of 16 ms moves it by 0.08.
constexpr float kVolumeGlidePerMs = 0.005f;

// The toy hangs under the mirror: its gap below the mirror's bottom edge, as a share of the
// mirror's distance from the top.
constexpr float kReplayToyMirrorGap = 1.2f;

// The player's effect volume while replay scenes hold it down: the next replay scene is made
// before the last one goes, so the first one takes it and the last one gives it back.
int gVolumeHolders = 0;
float gPlayerVolume = 1.0f;

// Added to the virtual key code in OnKey so that a key with its modifiers is one number to
// compare. Key codes fit in a byte, far below both bits, so a sum stays unambiguous: Ctrl+S is
// 0x8000 + 0x53 = 0x8053.
constexpr std::uintptr_t kCtrl = 0x8000;
constexpr std::uintptr_t kShift = 0x4000;

// Entry i is the stored setting behind options[i]. The constructor reads by this order,
// ApplyVisibility and the destructor write by it, and the option window's check marks use the same
// indices, so moving an entry would save one option's value under another's setting.
const BoolOption kPersistentOptions[kReplayPersistentOptions] = {
    kOptionShowReplayDash,       kOptionShowReplayMiniMap, kOptionShowReplayInput,
    kOptionShowReplayChat,       kOptionShowReplayNameTags, kOptionShowReplayLaps,
    kOptionShowReplayControl,    kOptionShowReplayIndicators, kOptionShowReplayDrift,
};

// The Ctrl keys of the options, by option index (Ctrl+E for the edit windows).
const char kOptionKeys[kReplayOptionCount] = {'S', 'M', 'A', 'C', 'N', 'T', 'U', 'I', 'D', 'R', 'E'};

// The race's gauge panel: the widgets of the indicators and those of the input display.
const char* const kPanelIndicators[] = {"gasPumpImg", "gasGauge", "damage", "damageGauge", "tireWear",
                                        "frontLeftTire", "frontRightTire", "backLeftTire", "backRightTire"};
// These share gaugePanelWin with the indicators above, so the window opens when either option is
// on and ApplyVisibility then shows or hides the two groups separately.
const char* const kPanelPedals[] = {"accelMeterBack", "accelMeter", "brakeMeterBack", "brakeMeter"};

// The nine edit windows.
const char* const kEditWindows[] = {"replayNameWin", "cameraWin", "graphWin", "buttonWin", "timeFactorWin",
                                    "instantWin", "editWin", "modeWin", "clearWin"};

// Widens byte by byte, which suits ASCII and Latin-1 text but would split a UTF-8 sequence into
// separate characters. The step through unsigned char matters where char is signed: byte 0xE9
// becomes U+00E9, not U+FFE9. The text must not be null.
std::u16string WidenReplayText(const char* text)
{
    std::u16string out;
    for (const char* p = text; *p; ++p)
        out.push_back(char16_t(static_cast<unsigned char>(*p)));
    return out;
}

std::u16string Formatted(const char* format, double value)
{
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    return WidenReplayText(text);
}

// A typed number: finite or nothing (a NaN would make a wild frame index).
bool ParseNumber(const char16_t* text, float& out)
{
    if (!text)
        return false;
    // At most 63 characters are looked at, which leaves room for the terminator; text beyond that
    // plays no part in the result.
    char narrow[64];
    std::size_t n = 0;
    for (; text[n] && n + 1 < sizeof narrow; ++n) {
        // Refused rather than narrowed, because the cast to char keeps just the low byte: U+0131
        // would turn into 0x31, the digit 1.
        if (text[n] > 0x7F)
            return false;
        narrow[n] = char(text[n]);
    }
    narrow[n] = '\0';
    char* end = nullptr;
    const float value = std::strtof(narrow, &end);
    // An unmoved end means that no number was found, as with an empty text. The finite test is
    // needed because strtof accepts "inf" and "nan" and turns an overflow such as "1e99" into
    // infinity.
    if (end == narrow || !std::isfinite(value))
        return false;
    // Blanks after the number are allowed, so "12.5 " passes and "12.5x" fails. The leading blanks
    // that "%8.3f" pads with are skipped by strtof itself.
    while (*end == ' ')
        ++end;
    if (*end != '\0')
        return false;
    // Written on success alone: on a refusal the caller's value stays as it was.
    out = value;
    return true;
}

// Minutes are not split into hours: 83456 ms gives "1:23.456" and 3600000 ms gives "60:00.000".
// Zero and negative times mean there is no time yet and give dashes.
std::u16string ReplayTimeText(std::int32_t ms)
{
    if (ms <= 0)
        return u"--:--.---";
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d.%03d", ms / 60000, (ms / 1000) % 60, ms % 1000);
    return WidenReplayText(text);
}

// A racing user's team: the users are seated team after team.
int UserTeam(int user, int teamCount, int racingUsers)
{
    // With fewer users than teams the integer share per team is 0, which the division below could
    // not take; everyone is then in team 0.
    if (teamCount <= 0 || racingUsers / teamCount == 0)
        return 0;
    // With 8 users in 2 teams the share is 4, so user 5 is in team 1. With 7 users the share is 3
    // and user 6 would come out as team 2; the min keeps such leftovers in the last team.
    return std::min(user / (racingUsers / teamCount), teamCount - 1);
}

bool IsEditFocused(const EditWidget* edit)
{
    return edit && GetTextFocus() == edit;
}

}  // namespace

void ReplayScene::SetReturnScene(const char* name)
{
    gReturnScene = name && *name ? name : "newGarage";
}

const std::string& ReplayScene::GetReturnScene()
{
    return gReturnScene;
}

// Keeps a copy, so the caller's object may go afterwards; null drops what was pending. The copy
// lasts across scene changes until the reward window's continue action clears it or
// ShowPendingRewards finds that it cannot build the window.
void ReplayScene::SetPendingRewards(const RewardShowing* showing)
{
    gPendingRewards = showing ? std::make_unique<RewardShowing>(*showing) : nullptr;
}

ReplayScene::ReplayScene() : ClientScene(kPhysics)
{
    for (int i = 0; i < kReplayPersistentOptions; ++i)
        options[i] = ::GetOption(kPersistentOptions[i]);
    // The count is tested before it goes up, so just the first of two overlapping scenes reads the
    // setting. The second would read the volume that the first is holding down, possibly 0, and
    // that would later be given back as the player's own.
    if (gVolumeHolders++ == 0)
        gPlayerVolume = ::GetOption(kOptionEffectVolume);
    effectVolume = gPlayerVolume;
}

// The order matters here. ReleaseEnvironmentMaps needs the player's course and track to file the
// map away and takes the reflection off a car that came from the player, so it has to run before
// player.Unload; the shadow camera is cleared before the cars go for the same reason.
ReplayScene::~ReplayScene()
{
    // A scene left while the chat had the keyboard gives the bindings back to the next one.
    SetInputBlocked(kInputSetRacing, false);
    SetInputBlocked(kInputSetInterface, false);
    for (int i = 0; i < kReplayPersistentOptions; ++i)
        SetOption(kPersistentOptions[i], options[i]);
    ReleaseSounds();
    ReleaseEnvironmentMaps();
    roomMirror.reset();
    mirrorCamera = RefPtr<Camera>();
    if (toyEntity && env)
        env->RemoveEntity(toyEntity);
    toyEntity = nullptr;
    if (env)
        env->SetShadowCamera(nullptr);
    player.Unload();
    // The next replay scene is made before this one goes: its own texture stays registered.
    if (gRenderDevice && shadowedLine && gRenderDevice->FindRegisteredTexture(kShadowedLineName) == shadowedLine.Get())
        gRenderDevice->RegisterTexture(kShadowedLineName, nullptr);
    shadowedLine = RefPtr<Texture>();
    // The garage and the next race choose their own time of day.
    if (gRenderDevice)
        gRenderDevice->SetNight(false);
    if (--gVolumeHolders == 0)
        SetOption(kOptionEffectVolume, gPlayerVolume);
}

// --- Widgets -----------------------------------------------------------------------------------

template <class T>
T* ReplayScene::Find(const char* name) const
{
    // The cast makes a widget of another kind look the same as a missing one, so a definition may
    // leave widgets out and callers must test the result for null.
    return windowManager ? dynamic_cast<T*>(windowManager->FindWidget(name)) : nullptr;
}

// A missing label is passed over silently, which lets the update code set every text without
// asking which labels the definition has.
void ReplayScene::SetLabel(const char* name, const std::u16string& text)
{
    if (auto* label = Find<LabelWidget>(name))
        label->SetText(text);
}

// Can be called again with the same answer at no cost: an open window is not opened twice and a
// closed one is left alone. ApplyVisibility relies on this, since it goes through its whole list
// after any change.
void ReplayScene::ShowWindow(const char* name, bool shown)
{
    if (!windowManager)
        return;
    WindowWidget* window = windowManager->FindWindow(name);
    if (!window)
        return;
    // A pending window counts as open. Without that, two calls in one frame would ask for the same
    // window twice, and a window still waiting to open could not be called off.
    const bool open = windowManager->IsWindowOpen(window) || windowManager->IsPending(window);
    if (shown && !open)
        windowManager->OpenWindow(window);
    else if (!shown && open)
        windowManager->CloseWindow(window);
}

// Takes the place of the top modal instead of stacking on it, then hands input to the UI.
// CloseTopModal is the other half and gives input back to the replay.
void ReplayScene::OpenModal(const char* name)
{
    if (!windowManager)
        return;
    windowManager->CloseTopModal();
    if (windowManager->FindWindow(name))
        windowManager->OpenModalByName(name);
    EnableUiInput(true);
}

// With UI input off again, UpdateInput goes back to reading the menu and screenshot bindings
// itself.
void ReplayScene::CloseTopModal()
{
    ClientScene::CloseTopModal();
    EnableUiInput(false);
}

// --- Set-up ------------------------------------------------------------------------------------

void ReplayScene::OnLoad(DataNode* definition)
{
    LapTimer timer;
    ClientScene::OnLoad(definition);
    FindControls();
    rewards = nullptr;
    rankWindow = nullptr;
    miniMap = nullptr;
    // -1 differs from any row count, so the first UpdateStandings lays out the rank window. The -1
    // entries below likewise match no user, so that a click on a row selects nobody and the
    // dashboard is set for the first car shown.
    shownRows = -1;
    std::fill(std::begin(rowUsers), std::end(rowUsers), -1);
    dashboardUser = -1;
    // Told once: the next opener tells its own.
    returnScene = gReturnScene;
    gReturnScene = "newGarage";
    EnableUiInput(false);
    ClearInputEdges();
    SetClearColor(true);
    if (auto* exit = Find<LabelWidget>("exitBtn")) {
        const char16_t* text = LookupString(replay_session::IsInRoom() ? "cmd_exit_to_channel" : "cmd_exit");
        if (text)
            exit->SetText(text);
    }
    // Negative factors play backwards, so the range is symmetric: -16 is sixteen times normal
    // speed in reverse.
    if (auto* slider = controls.timeFactorSlider)
        slider->SetRange(-16.0f, 16.0f);
    racingCamera = Find<RacingCamera>("racingCamera");
    if (racingCamera) {
        if (windowManager->FindWindow("racingViewWin"))
            windowManager->OpenWindowByName("racingViewWin");
        racingCamera->SetCamera(mainCamera.Get());
        racingCamera->SetSceneEnv(env);
        // Mode changes here are the viewer's, not the player's setting.
        racingCamera->SetSaveMode(false);
    }
    // Over the racing view, which would take their clicks.
    LoadRaceWindows(definition);
    chatReady = windowManager && chat.Init(*windowManager);
    serverLost = false;
    // The mirror's camera: a copy of the scene's, looking the other way.
    roomMirror = CreateRoomMirror(mirrorCamera, env, mainCamera.Get());
    mirrorUser = -1;
    // The toy's own entity: it draws the followed car's toy, which nothing collides with.
    if (env && !toyEntity)
        toyEntity = env->CreateEntity(kEntityEffects);
    motionBlur = LoadMotionBlurSettings(GetDataRoot());
    if (env && motionBlur.hasNormal)
        env->SetMotionBlurStrength(motionBlur.normal);
    // Called by hand because the window may not change size after loading. It has to come after
    // the mirror is created and the motion blur settings are read, as it lays out the one and may
    // size the screen filters for the other.
    OnViewportChanged();
    // The item's position is the camera mode: DoCameraCombo passes the selected index straight to
    // SetCameraMode and SyncCameraCombo selects by mode number, so the order of these keys has to
    // follow the modes. A key without a translation is shown as it is.
    if (auto* combo = controls.cameraCombo) {
        combo->Clear();
        const char* keys[] = {"str_camera_incar", "str_camera_bonnet", "str_camera_follow", "str_camera_long_follow",
                              "str_camera_helicopter", "str_camera_stationary", "str_camera_fps", "str_camera_orbit"};
        for (const char* key : keys) {
            const char16_t* text = LookupString(key);
            combo->AddItem(text ? text : WidenReplayText(key).c_str());
        }
    }
    SetSpeedStep(0);
    FillTelemetryNames();
    CreateShadowedLineTexture();
    if (auto* optionWindow = controls.optionWindow)
        optionWindow->SetListener(this);
    if (auto* instant = controls.instant)
        instant->SetClickCount(1);
    // A guest in a room starts paused. LoadReplay carries the pause over the load, so setting it
    // before there is a replay is enough.
    if (replay_session::IsRoomGuest())
        player.SetPaused(true);
    setUpMs = timer.Lap();
    const std::string path = replay_session::TakeReplayToPlay();
    // Nothing was handed over, so the viewer picks from the list. The HUD is hidden first, as
    // there is no race behind it to show.
    if (path.empty()) {
        hudHidden = true;
        ApplyVisibility();
        ShowReplayList();
        return;
    }
    if (!LoadReplay(path))
        Refuse();
}

void ReplayScene::FindControls()
{
    // Starts from null pointers so that a second load keeps none from the first. The results are
    // cached because Update uses several of them each frame, and each may be null when the
    // definition lacks the widget.
    controls = Controls{};
    controls.graph = Find<ReplayGraph>("graph");
    controls.instant = Find<ListWidget>("instant");
    controls.replayList = Find<ListWidget>("replayList");
    controls.cameraCombo = Find<ComboWidget>("cameraTypeCombo");
    controls.userCombo = Find<ComboWidget>("userSelectCombo");
    controls.timeFactorSlider = Find<NumberSlider>("timeFactorSlider");
    controls.timeFactorEdit = Find<EditWidget>("timeFactorEdit");
    controls.scrubEdit = Find<EditWidget>("scrubEdit");
    controls.timeScrub = Find<ScrubWidget>("timeScrub");
    controls.optionWindow = Find<ReplayOptionWindow>("replayOptionWin");
}

// Each child of "raceWindows" names a race HUD window to load, and gives it a new position when it
// has both x and y; with one of the two missing the window stays where its own definition put it.
// The widget lookups come after the loop because they search the windows it has just loaded.
void ReplayScene::LoadRaceWindows(DataNode* definition)
{
    gaugesReady = false;
    DataNode* list = definition && windowManager ? definition->FindChild("raceWindows") : nullptr;
    for (DataNode* child = list ? list->FirstChild() : nullptr; child; child = child->Next()) {
        WindowWidget* window = LoadRaceHudWindow(*windowManager, child->Name());
        if (window && child->FindChild("x") && child->FindChild("y"))
            window->SetPosition(child->GetFloat("x", 0.0f), child->GetFloat("y", 0.0f));
    }
    rankWindow = Find<RankWindow>("rankWin");
    miniMap = Find<MiniMapWidget>("miniMapWidget");
    // The gauges spread over both windows, so they are set up when both exist; gaugesReady then
    // guards UpdateGauges.
    if (windowManager && windowManager->FindWindow("dashboardWin") && windowManager->FindWindow("gaugePanelWin"))
        gaugesReady = gauges.Init(*windowManager);
    results = Find<ResultsWindow>("resultsWin");
    if (results)
        results->HideFooter();
    // The race's way to its replay has no place in the replay.
    if (Widget* watch = Find<Widget>("watchReplayBtn"))
        watch->SetVisible(false);
    // Dropped again when its window is missing or its Init fails, so a null drift is all that
    // UpdateDrift has to test for.
    drift = std::make_unique<DriftPointWidgetSet>();
    if (!windowManager || !windowManager->FindWindow("driftPointWin") || !drift->Init(*windowManager)) {
        LogWarning("Drift Point Widget-Set init failed");
        drift.reset();
    }
}

void ReplayScene::UpdateDrift(int frameMs)
{
    const int u = player.GetFollowedUser();
    if (!drift || u < 0 || hudHidden || !options[kReplayOptionDrift])
        return;
    RaceSimGauges readings;
    if (!player.GetUserGauges(u, readings))
        return;
    drift->Update(readings.driftTotal, readings.driftCurrent);
    drift->Tick(frameMs);
}

// A followed car that is away passes null readings to Show instead of the last ones. The dashboard
// itself is set when the followed car changes, not on each frame.
void ReplayScene::UpdateGauges()
{
    const int u = player.GetFollowedUser();
    if (!gaugesReady || u < 0)
        return;
    RaceSimGauges readings;
    const bool present = player.GetUserGauges(u, readings);
    // A car that is away when it is picked gets its dials once it shows.
    if (present && dashboardUser != u) {
        gauges.SetDashboard(readings, u);
        dashboardUser = u;
    }
    gauges.Show(present ? &readings : nullptr, GetMilliseconds());
}

// The end of a failed load: no race to show, so the HUD goes and the viewer is told. The modal
// opens last, over windows that ApplyVisibility has already closed.
void ReplayScene::Refuse()
{
    hudHidden = true;
    ApplyVisibility();
    OpenModal("badReplayWin");
}

// Loads a replay into the running scene and returns false when the player refuses it. What hangs
// on the old cars and course is let go before player.Load, and what needs the new ones is set up
// after it, so steps should not be moved across that call.
bool ReplayScene::LoadReplay(const std::string& path)
{
    // Read before the load and put back after it, so that loading does not start a replay the
    // viewer, or the room guest's set-up in OnLoad, had paused.
    const bool paused = player.IsPaused();
    // The effects are silent until the replay moves; they fade in then.
    volumeTarget = 0.0f;
    if (::GetOption(kOptionEffectVolume) != 0.0f)
        SetOption(kOptionEffectVolume, 0.0f);
    ReleaseSounds();
    ReleaseEnvironmentMaps();
    // Forgetting the car and the mirror's user makes both be set up afresh for the new replay,
    // even if a new car lands at an old car's address or the same user number is followed again.
    toyCar = nullptr;
    mirrorUser = -1;
    // The beam of the last replay's car goes with its car.
    if (env)
        env->SetShadowCamera(nullptr);
    LapTimer timer;
    if (!player.Load(path, env, GetFarClipDistance()))
        return false;
    if (player.IsNight() && gRenderDevice) {
        gRenderDevice->SetHeadlightTexture("Effect/headLight.tex");
        LogInfo("ReplayScene: the race ran at night; the cars' lights as recorded");
    }
    const std::uint32_t playerMs = timer.Lap();
    player.SetPaused(paused);
    SetUpEnvironmentMaps();
    const std::uint32_t reflectionMs = timer.Lap();
    char16_t name[128];
    ReplayTitleFromPath(name, 128, path.c_str());
    char16_t text[160];
    SafeSwprintf(text, 160, u"%s (v%d)", name, player.GetVersion());
    title = text;
    SetLabel("replayNameLabel", title);
    if (auto* combo = controls.userCombo) {
        combo->Clear();
        // Items are added in user order, so the selected index is the user number that DoUserCombo
        // passes on. An asterisk marks the viewer's own car.
        for (int u = 0; u < player.GetUserCount(); ++u) {
            std::u16string item = player.IsOwnUser(u) ? u"* " : u"";
            item += player.GetUserName(u);
            combo->AddItem(item.c_str());
        }
    }
    SetLabel("totalLapLabel", Formatted("%.0f", double(player.GetTotalLaps())));
    SetLabel("clampMethod", WidenReplayText("Clamp ") + WidenReplayText(player.GetGradeName()));
    SetLabel("collisionShape", WidenReplayText("Shape ") + WidenReplayText(player.GetShapeName()));
    // The labels: the name's width decides the plate's (the label is 256 x 32 pixels).
    tagAspects.assign(std::size_t(player.GetUserCount()), 0.0f);
    tagNames.assign(std::size_t(player.GetUserCount()), u"");
    Font* font = GetFont("default");
    for (int u = 0; u < player.GetUserCount(); ++u) {
        tagNames[std::size_t(u)] = player.GetUserName(u);
        float size[2] = {0.0f, 0.0f};
        if (font)
            font->MeasureText(size, tagNames[std::size_t(u)].c_str());
        // A first estimate from the measured name: a margin of 64 pixels on each side leaves (256
        // - 128) / 32 = 4 times as wide as high. CreateNameTags replaces it with the real ratio
        // once the label's texture exists.
        const float margin = NameTagMargin(size[0]);
        tagAspects[std::size_t(u)] = (kNameTagLabelWidth - 2.0f * margin) / kNameTagLabelHeight;
    }
    if (font)
        font->Release();
    // The labels hold the last replay's names under the same user numbers; cleared here,
    // CreateNameTags makes them anew when they are next drawn.
    tagLabels.Clear();
    if (auto* graph = controls.graph) {
        graph->SetSampleCount(player.GetFramesPerUser());
        graph->SetWindowStart(0.0f);
        graph->SetWindowEnd(1.0f);
    }
    SetUpCourse();
    shownRows = -1;
    hudHidden = false;
    // Selects the car the player already follows: the point is the rest of SelectUser, which hands
    // that car to the camera, the reflection, the combo and the graph.
    SelectUser(player.GetFollowedUser());
    if (player.IsJumpReplay())
        FillJumpRanking();
    // The trackside cameras first (the orbit without them).
    SetCameraMode(kCameraStationary);
    // The time spent loading must not count as a frame: the first Update after this takes a step
    // of 0 ms.
    haveLastUpdate = false;
    UpdateDisplay();
    UpdateStandings();
    UpdateGauges();
    ApplyVisibility();
    // Where the wait for a replay goes, for the loading times a viewer sits through.
    const ReplayPlayer::LoadTimes& times = player.GetLoadTimes();
    // The parts are subtracted from the whole in unsigned arithmetic, so the min stops a wrap when
    // rounding makes them add up to more: 900 ms measured against parts of 905 logs 0 and not
    // about four billion.
    LogInfo("ReplayScene: load times; set_up_ms=%u read_ms=%u world_ms=%u annotate_ms=%u other_ms=%u reflection_ms=%u "
            "display_ms=%u",
            setUpMs, times.readMs, times.worldMs, times.annotateMs,
            playerMs - std::min(playerMs, times.readMs + times.worldMs + times.annotateMs), reflectionMs, timer.Lap());
    return true;
}

void ReplayScene::SetUpCourse()
{
    // The player has built the course, its track and fog in the world; the scene's parts take it.
    if (miniMap) {
        if (const Course* course = player.GetCourse())
            miniMap->SetCourse(*course);
        // The team of each marker is worked out from its number, for the fixed marker count of the
        // map rather than the users of this replay, as SetTeams takes a full array.
        int teams[MiniMapWidget::kMarkers] = {};
        for (int u = 0; u < MiniMapWidget::kMarkers; ++u)
            teams[u] = UserTeam(u, player.GetTeamCount(), player.GetRacingUsers());
        miniMap->SetTeams(player.GetTeamCount(), teams);
    }
    if (racingCamera) {
        racingCamera->SetTrack(player.GetTrack());
        // Without trackside cameras on the track the stationary mode has nothing to use. This has
        // to be told before LoadReplay asks for that mode.
        racingCamera->SetStationaryAvailable(player.GetTrack() && !player.GetTrack()->GetCameras().empty());
    }
}

// --- Frames ------------------------------------------------------------------------------------

bool ReplayScene::UpdateInput()
{
    // Keys come as window messages (OnKey); the bindings give the screenshot and the menu. While
    // the chat input has the keyboard its keys are text: both binding sets rest.
    Widget* chatInput = GetChatEdit();
    const bool typing = chatInput && IsTextFocus(chatInput);
    // Set on each frame from the current focus, so the bindings come back by themselves on the
    // first frame after the chat loses it, however that happened. Blocking comes before PollInput
    // so that the letters being typed are not polled as actions.
    SetInputBlocked(kInputSetRacing, typing);
    SetInputBlocked(kInputSetInterface, typing);
    PollInput();
    HandleFrameActions();
    // With UI input off the scene answers these two bindings itself and reports no input handled;
    // with it on, the base class takes over.
    if (!IsUiInputEnabled()) {
        if (ConsumeActionPress(kButtonScreenShot))
            RequestScreenshot(2);
        if (ConsumeActionPress(kButtonMenu))
            ToggleMenu();
        return false;
    }
    return ClientScene::UpdateInput();
}

// Answers the bound actions that work whether or not a window is open. While the chat has the
// focus nothing below the first test runs.
void ReplayScene::HandleFrameActions()
{
    Widget* input = GetChatEdit();
    const bool chatDown = IsChatActionDown(kChatSay);
    // The chat key counts on the frame it goes down. The state is stored before the early returns,
    // so a key held since the chat was open does not open it again when the focus leaves: down and
    // down gives no press, up and then down does.
    const bool chatPressed = chatDown && !chatKeyDown;
    chatKeyDown = chatDown;
    if (input && IsTextFocus(input))
        return;
    if (input && chatPressed && player.IsLoaded()) {
        FocusChatEdit(0);
        EnableUiInput(true);
        return;
    }
    // Flips the player's stored setting and not a replay option; UpdateMirrorCamera reads it later
    // in the frame.
    if (ConsumeActionPress(kReplayActionMirror))
        SetOption(kOptionRoomMirror, !::GetOption(kOptionRoomMirror));
    if (ConsumeActionPress(kActionHelp))
        ToggleOptionWindow();
}

// One frame, in an order that counts: the player moves first, then the camera follows the moved
// cars, then the mirror copies the camera and the toy is placed by the mirror. Without a loaded
// replay it stops after the reward window and the speed controls.
void ReplayScene::Update(std::uint32_t now)
{
    // The difference is taken in signed 64 bits, so a clock that steps back gives 0 and not a huge
    // unsigned number. The upper limit keeps a stall from skipping through the race: 5000 ms
    // without a frame counts as 1000.
    const int frameMs =
        haveLastUpdate ? int(std::clamp<std::int64_t>(std::int64_t(now) - std::int64_t(lastUpdate), 0, 1000)) : 0;
    lastUpdate = now;
    haveLastUpdate = true;
    if (rewards && windowManager && (windowManager->IsModalOpen(rewards) || windowManager->IsPending(rewards)))
        rewards->Update(std::uint32_t(frameMs));
    // The speed is written back to both controls each frame, as it can also be changed by keys,
    // buttons and the other control.
    if (auto* slider = controls.timeFactorSlider)
        slider->value = player.GetSpeed();
    SetEditNumber(controls.timeFactorEdit, "%8.3f", double(player.GetSpeed()));
    if (!player.IsLoaded())
        return;
    SetEditNumber(controls.scrubEdit, "%10.3f", double(player.GetTimeMs()) / 1000.0);
    auto* scrub = controls.timeScrub;
    auto* graph = controls.graph;
    // Passed to the player and to the volume logic: while a position is being dragged the viewer
    // holds the time, and the sounds stay silent.
    const bool dragging = (scrub && scrub->IsDragging()) || (graph && graph->IsDragging());
    const int followedBefore = player.GetFollowedUser();
    UpdateSounds(frameMs);
    player.Advance(frameMs, dragging);
    // After Advance, because reaching the end in this frame has to silence the effects at once.
    // The volume target it sets is glided towards by the next frame's UpdateSounds.
    UpdateEffectVolume(player.IsAtEnd() && !player.GetLoop(), dragging);
    PlayCollisionSounds();
    if (const int jumper = player.TakeJumpResult(); jumper >= 0)
        ShowJumpResult(jumper);
    // Not while dragging: writing the play position back would pull the handle out of the viewer's
    // hand.
    if (scrub && !dragging)
        scrub->SetValue(player.GetPosition());
    if (graph && !graph->IsDragging())
        graph->SetCursor(player.GetPosition());
    // The player may move on to another car by itself while advancing; SelectUser then brings the
    // camera, the labels and the graph after it.
    if (player.GetFollowedUser() != followedBefore)
        SelectUser(player.GetFollowedUser());
    // After a jump in time the view starts behind the car where it is now: gliding there from
    // where it was would sweep through the scenery and the other cars.
    const bool snap = player.TakeCameraSnap();
    if (racingCamera) {
        if (snap)
            racingCamera->RequestSnap();
        racingCamera->PollInput();
        racingCamera->Update(std::uint32_t(frameMs));
        // Goes over all cars and not just the followed one, since the others are heard as well.
        for (int u = 0; u < player.GetUserCount(); ++u)
            racingCamera->ApplyAmbientSounds(player.GetCar(u));
    } else {
        player.UpdateCamera(mainCamera.Get(), frameMs, cameraMode);
    }
    UpdateReflection();
    // At night the followed car throws its beam while its recorded lights are on.
    if (player.IsNight())
        ThrowHeadlights(env, player.IsUserShown(player.GetFollowedUser()) ? player.GetCar(player.GetFollowedUser()) : nullptr);
    // Has to follow the camera's update, or the mirror would show the view from one frame ago. The
    // toy's placement below reads the mirror's rectangle and whether it is enabled, so it comes
    // after this.
    UpdateMirrorCamera();
    UpdateToyDisplay();
    UpdateDisplay();
    UpdateStandings();
    UpdateGauges();
    UpdateDrift(frameMs);
    UpdateResults(frameMs);
    UpdateTelemetryValues();
}

// Refills the rows on each frame so that the table follows the play position, also after a seek.
// When the window has run its course the option goes off, the window is rearmed for its next
// showing, and ApplyVisibility lets the edit windows return.
void ReplayScene::UpdateResults(int frameMs)
{
    if (!results || !options[kReplayOptionResults])
        return;
    FillResults();
    results->Update(std::uint32_t(frameMs));
    if (results->IsDone()) {
        options[kReplayOptionResults] = false;
        results->Rearm();
        ApplyVisibility();
    }
}

void ReplayScene::FillResults()
{
    if (!results)
        return;
    // The race's results up to the play position: a car that has not crossed the line yet shows
    // no time. Each row's car icon is that of the slot its user raced in.
    const std::int32_t elapsed = std::int32_t(player.GetTimeMs()) - player.GetRaceStart();
    // The arrays below have a fixed size, so more racing users than rows are cut off here.
    const int racing = std::min(player.GetRacingUsers(), int(ResultsWindow::kRows));
    RaceResultRow rows[ResultsWindow::kRows];
    int slots[ResultsWindow::kRows] = {};
    for (int u = 0; u < racing; ++u) {
        RaceResultRow& row = rows[u];
        row.rank = player.GetFinalRank(u);
        row.name = player.GetUserName(u);
        const std::int32_t finish = player.GetFinishTime(u);
        // With the race start at 5000 ms and the play position at 65000, elapsed is 60000: a
        // finish at 58000 is shown, one at 61000 still reads 0.
        row.totalMs = finish > 0 && elapsed >= finish ? finish : 0;
        const int best = player.GetBestLap(u);
        // Zero, a negative value and the largest int count as no best lap and become 0 for the
        // table.
        row.bestLapMs = best > 0 && best != 2147483647 ? best : 0;
        row.jumpDistance = player.GetJumpDistance(u);
        row.jumpCollision = player.GetJumpCollision(u);
        row.jumpExpired = player.GetJumpExpired(u);
        slots[u] = player.GetUserSlot(u);
    }
    results->SetReplayResults(racing, rows, slots, player.IsJumpReplay());
}

// Brings the rank window, the row-to-user table that clicks use and the mini map's markers in line
// with the present moment. It works from the player's state alone, so it can be called after a
// seek, a crop or a change of car as well as each frame.
void ReplayScene::UpdateStandings()
{
    const int racing = std::min(player.GetRacingUsers(), int(kRankRowCount));
    const int followed = player.GetFollowedUser();
    // The rows in the recorded order of the cars present; a car that left gives up its row, so
    // a seek shows the same standings as playing up to the same moment.
    int order[kRankRowCount];
    int count = 0;
    for (int u = 0; u < racing; ++u)
        if (player.IsUserShown(u))
            order[count++] = u;
    // Sorts the present cars by rank; equal ranks keep user order, so rows do not swap from frame
    // to frame. With ranks 2, 0 and 1 for users 0, 1 and 2, the rows are users 1, 2, 0; if user 1
    // leaves they are 2, 0.
    std::stable_sort(order, order + count, [&](int a, int b) { return player.GetRank(a) < player.GetRank(b); });
    if (rankWindow) {
        // The layout is touched when the number of rows changes; names, teams and the highlight
        // are rewritten each time below.
        if (count != shownRows) {
            rankWindow->ShowRows(count, followed, false);
            shownRows = count;
        }
        for (int row = 0; row < count; ++row) {
            const int u = order[row];
            const std::u16string name = player.GetUserName(u);
            rankWindow->SetReplayRow(row, name.c_str(), UserTeam(u, player.GetTeamCount(), player.GetRacingUsers()),
                                     u == followed);
        }
    }
    // Cleared as a whole first, so rows past the present count hold -1 and not a car that has
    // left.
    std::fill(std::begin(rowUsers), std::end(rowUsers), -1);
    for (int row = 0; row < count; ++row)
        rowUsers[row] = order[row];
    if (!miniMap)
        return;
    for (int u = 0; u < MiniMapWidget::kMarkers; ++u) {
        Vector3 position, forward;
        // Markers beyond the user count, and those of cars without a pose at this moment, are
        // cleared, so none stays behind from an earlier frame.
        if (u < player.GetUserCount() && player.GetUserPose(u, position, forward)) {
            miniMap->SetMarker(u, player.GetRank(u));
            miniMap->SetMarkerPose(u, position, forward);
        } else {
            miniMap->ClearMarker(u);
        }
    }
    miniMap->SetSelectedSlot(followed);
}

void ReplayScene::SetEditNumber(EditWidget* edit, const char* format, double value)
{
    // A field being typed in is left alone; otherwise the next frame would overwrite the
    // half-written number. Once the focus leaves, the current value returns.
    if (!edit || IsEditFocused(edit))
        return;
    char text[101];
    std::snprintf(text, sizeof text, format, value);
    edit->SetText(WidenReplayText(text).c_str());
}

void ReplayScene::FillTelemetryNames()
{
    auto* list = controls.instant;
    if (!list)
        return;
    const std::vector<TelemetryKey>& keys = TelemetryKeys();
    // Row i of the list is key i of TelemetryKeys. ToggleGraphKey, RebuildGraph and AddGraphCurve
    // use the row number as the key index, so the list must not be sorted or filtered.
    for (std::size_t i = 0; i < keys.size(); ++i)
        list->SetCellText(int(i), 1, keys[i].name.c_str());
}

void ReplayScene::UpdateTelemetryValues()
{
    auto* list = controls.instant;
    const void* record = player.GetLiveRecord(player.GetFollowedUser());
    if (!list || !record || !windowManager)
        return;
    WindowWidget* window = windowManager->FindWindow("instantWin");
    // Filling the values on each frame is wasted work while the window is shut, so it is skipped
    // unless the window is open or about to open.
    if (!window || !(windowManager->IsWindowOpen(window) || windowManager->IsPending(window)))
        return;
    FillTelemetryValues(*list, record);
}

void ReplayScene::ToggleGraphKey(int row)
{
    auto* list = controls.instant;
    if (!list || row < 0 || row >= int(TelemetryKeys().size()) || row >= list->GetRowCount())
        return;
    const char16_t* mark = list->GetCellText(row, 0);
    // The cell in column 0 is the only record of which keys are graphed: empty is off, anything
    // else on. A single blank marks the row without drawing a sign; what the viewer sees is the
    // row's colour.
    list->SetCellText(row, 0, mark && *mark ? u"" : u" ");
    RebuildGraph();
    ColourTelemetryRows();
}

void ReplayScene::ClearGraphKeys()
{
    auto* list = controls.instant;
    if (!list)
        return;
    for (int row = 0; row < int(TelemetryKeys().size()) && row < list->GetRowCount(); ++row)
        list->SetCellText(row, 0, u"");
    RebuildGraph();
    ColourTelemetryRows();
}

void ReplayScene::ColourTelemetryRows()
{
    auto* list = controls.instant;
    if (!list)
        return;
    // Counts the marked rows from the top, just as RebuildGraph numbers its curves, so a row and
    // its curve get the same colour: with rows 2 and 5 marked they take colours 0 and 1. Unmarked
    // rows get a fully clear background.
    int counter = 0;
    for (int row = 0; row < int(TelemetryKeys().size()) && row < list->GetRowCount(); ++row) {
        const char16_t* mark = list->GetCellText(row, 0);
        float rgba[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (mark && *mark) {
            const Vector4 colour = TelemetryColour(counter++);
            rgba[0] = colour.x;
            rgba[1] = colour.y;
            rgba[2] = colour.z;
            rgba[3] = colour.w * 0.5f;
        }
        list->SetRowBackground(row, rgba);
    }
}

void ReplayScene::UpdateDisplay()
{
    const int u = player.GetFollowedUser();
    if (u < 0)
        return;
    int lap = player.GetLap(u);
    // Crossing the last line may count one lap more: lap 4 of 3 is shown as 3. The max below shows
    // 1 before the first lap counts.
    if (player.GetTotalLaps() > 0)
        lap = std::min(lap, player.GetTotalLaps());
    SetLabel("curLapLabel", Formatted("%.0f", double(std::max(lap, 1))));
    std::int32_t elapsed = std::max<std::int32_t>(0, std::int32_t(player.GetTimeMs()) - player.GetRaceStart());
    // The race clock stops at the followed car's finish, as it did in the race.
    if (const std::int32_t finish = player.GetFinishTime(u); finish > 0 && elapsed >= finish)
        elapsed = finish;
    const std::pair<const char*, std::int32_t> times[] = {
        {"currentLapTime", player.GetLapTime(u)}, {"totalTime", elapsed}, {"bestLapTimeMe", player.GetLapBest(u)}};
    for (const auto& [name, ms] : times) {
        // The definition may give either a picture-digit time or a plain label under this name.
        // SetLabel ignores a widget that is not a label, so both kinds are tried in turn.
        if (auto* time = Find<ImageTimeWidget>(name))
            time->SetTime(ms);
        else
            SetLabel(name, ReplayTimeText(ms));
    }
    SetLabel("bestLapNameMe", player.GetUserName(u));
    // Out of the cars still in the race: one that left counts no more, as in the race.
    int inRace = 0;
    for (int v = 0; v < player.GetRacingUsers(); ++v)
        inRace += player.IsUserShown(v);
    char text[32];
    // Ranks count from 0 and are shown from 1, so rank 2 among 8 cars reads "3/8". With no car
    // left in the race the second number stays at 1.
    std::snprintf(text, sizeof text, "%d/%d", player.GetRank(u) + 1, std::max(inRace, 1));
    SetLabel("rankLabel", WidenReplayText(text));
    for (int k = 0; k < 3; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "bestLapTime%d", k + 1);
        if (auto* time = Find<ImageTimeWidget>(name))
            time->SetTime(player.GetTopLapTime(k));
        else
            SetLabel(name, ReplayTimeText(player.GetTopLapTime(k)));
        std::snprintf(name, sizeof name, "bestLapName%d", k + 1);
        SetLabel(name, player.GetUserName(player.GetTopLapUser(k)));
    }
    SetLabel("speedValueLabel", Formatted("%.0f km/h", double(player.GetSpeedKmh(u))));
    SetLabel("speedLabel", player.GetSpeedLabel());
}

void ReplayScene::DrawUnderUi()
{
    ClientScene::DrawUnderUi();
    if (hudHidden || !player.IsLoaded() || !mainCamera)
        return;
    // The results table takes the screen, so the mirror is not drawn with it.
    if (roomMirror && !options[kReplayOptionResults])
        roomMirror->Draw();
    if (!options[kReplayOptionNameTags])
        return;
    // Comes before the placing, because making a label corrects the entry in tagAspects that
    // PlaceNameTags reads.
    CreateNameTags();
    player.PlaceNameTags(*mainCamera, GetMilliseconds(), tagAspects);
    tagRanks.resize(std::size_t(player.GetUserCount()));
    for (int u = 0; u < player.GetUserCount(); ++u)
        tagRanks[std::size_t(u)] = player.GetRank(u);
    ReplayTagView view;
    // The view points at the scene's own vectors and is good for this one draw call; none of them
    // may be resized before DrawReplayNameTags returns.
    view.entries = &player.GetNameTagEntries();
    view.tags = &player.GetNameTags();
    view.aspects = &tagAspects;
    view.names = &tagNames;
    view.ranks = &tagRanks;
    view.labels = &tagLabels.GetAll();
    view.followed = player.GetFollowedUser();
    view.teams = player.GetTeamCount();
    view.racingUsers = player.GetRacingUsers();
    view.markerTexture = shadowedLine ? shadowedLine->GetGlName() : 0u;
    Font* font = GetFont("default");
    DrawReplayNameTags(view, mainCamera->GetProjection(), GetVirtualScreen(), font);
    if (font)
        font->Release();
}

// Labels are made the first time they are drawn and then kept, so most frames just pass over them.
// LoadReplay clears them when the names change. The range is held to the size of tagAspects, which
// is indexed below.
void ReplayScene::CreateNameTags()
{
    const int racing = std::min(player.GetRacingUsers(), int(tagAspects.size()));
    const float scale = gRenderDevice ? gRenderDevice->GetUiScaleY() : 1.0f;
    for (int u = 0; u < racing; ++u) {
        if (tagLabels.Get(u))
            continue;
        const NameTag* label = tagLabels.Make(
            u, tagNames[std::size_t(u)], NameTagPlateColour(u, player.GetTeamCount(), player.GetRacingUsers()), scale,
            kTagPadding);
        if (label && label->HasTexture())
            tagAspects[std::size_t(u)] = label->GetRatio();
    }
}

void ReplayScene::CreateShadowedLineTexture()
{
    // Made once for the scene; a second load keeps the texture it has.
    if (shadowedLine || !gRenderDevice)
        return;
    // Alpha across the line: clear, shadow, the white core, shadow, clear.
    static const std::uint8_t kTexels[kShadowedLineWidth][4] = {
        {0, 0, 0, 0},         {0, 0, 0, 64},        {255, 255, 255, 255}, {255, 255, 255, 255},
        {255, 255, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 64},        {0, 0, 0, 0},
    };
    Image image;
    image.Init(kShadowedLineWidth, 1, 1, 1, IF_RGBA);
    std::uint8_t* texel = image.GetLevelData(0);
    for (const auto& rgba : kTexels) {
        // The image keeps its texels as B, G, R, A.
        texel[0] = rgba[2];
        texel[1] = rgba[1];
        texel[2] = rgba[0];
        texel[3] = rgba[3];
        texel += 4;
    }
    image.GenerateMipmaps(false);
    shadowedLine = RefPtr<Texture>::Adopt(new Texture);
    shadowedLine->SetImage(kShadowedLineName, &image.info, false);
    gRenderDevice->RegisterTexture(kShadowedLineName, shadowedLine.Get());
}

// --- Controls ----------------------------------------------------------------------------------

void ReplayScene::SetSpeedStep(int step)
{
    player.SetSpeedStep(step);
    SetLabel("speedLabel", player.GetSpeedLabel());
}

void ReplayScene::SetCameraMode(int mode)
{
    if (racingCamera) {
        // The two remainders wrap in both directions, as % keeps the sign in C++. With a count of
        // 8, mode 8 becomes 0, and -1 becomes -1, then 7, then 7.
        racingCamera->SetMode(((mode % kCameraModeCount) + kCameraModeCount) % kCameraModeCount);
        // Read back instead of keeping the mode asked for, since the camera may settle on another
        // one when the wanted one is not available.
        cameraMode = racingCamera->GetMode();
    } else {
        cameraMode = ((mode % kReplayCameraModes) + kReplayCameraModes) % kReplayCameraModes;
        player.SnapCamera();
    }
    SyncCameraCombo();
}

// Also runs when the racing camera reports a change of its own through its action, which is how
// the combo and cameraMode learn of camera keys it handled itself.
void ReplayScene::SyncCameraCombo()
{
    if (racingCamera)
        cameraMode = racingCamera->GetMode();
    if (auto* combo = controls.cameraCombo)
        combo->SetSelection(cameraMode);
}

// The one way to change the followed car: it keeps the reflection, the camera, the label, the
// combo, the graph and the standings in step. Calling player.SelectUser directly would leave them
// on the old car.
void ReplayScene::SelectUser(int user)
{
    player.SelectUser(user);
    // The player has the last word on the number. Stepping passes the current user plus or minus
    // one without a range check, so everything below uses what the player settled on.
    const int u = player.GetFollowedUser();
    if (u < 0)
        return;
    // The reflection texture belongs to one car at a time: it is taken off the old car before the
    // new one gets it. The comparison by car skips this when the same car is picked again.
    if (reflection && player.GetCar(u) != reflectedCar) {
        SetCarReflection(reflectedCar, nullptr);
        reflectedCar = player.GetCar(u);
        SetCarReflection(reflectedCar, reflection->GetTexture());
    }
    if (racingCamera) {
        racingCamera->SetCar(player.GetCar(u));
        racingCamera->SetViewedSlot(u);
        racingCamera->RequestSnap();
    }
    std::u16string text = player.GetUserName(u);
    const char* carName = IdCatalog::NameOf("car", player.GetUserCarId(u));
    if (const char16_t* carText = carName ? LookupString(carName) : nullptr) {
        text += u" - ";
        text += carText;
    }
    SetLabel("userLabel", text);
    if (auto* combo = controls.userCombo)
        combo->SetSelection(u);
    // The curves read the followed car's records, so they have to be built again for the new one.
    RebuildGraph();
    if (player.IsLoaded()) {
        UpdateStandings();
        UpdateGauges();
    }
}

// Builds the curves from the marks in the telemetry list. It is called after any change of what
// they rest on: the marks, the followed car, the cropped range, and the windows, as AddGraphCurve
// adds nothing while instantWin is shut.
void ReplayScene::RebuildGraph()
{
    auto* graph = controls.graph;
    if (!graph)
        return;
    // Cleared before the tests below, so that the graph is left empty, with no curves from earlier
    // records, when there is nothing to draw.
    graph->Clear();
    graph->SetSampleCount(player.GetFramesPerUser());
    auto* list = controls.instant;
    if (!list || !player.GetFirstRecord(player.GetFollowedUser()))
        return;
    graphColours = 0;
    for (int row = 0; row < int(TelemetryKeys().size()) && row < list->GetRowCount(); ++row) {
        const char16_t* mark = list->GetCellText(row, 0);
        if (mark && *mark)
            AddGraphCurve(row);
    }
}

void ReplayScene::AddGraphCurve(int key)
{
    auto* graph = controls.graph;
    const void* first = player.GetFirstRecord(player.GetFollowedUser());
    WindowWidget* window = windowManager ? windowManager->FindWindow("instantWin") : nullptr;
    const std::vector<TelemetryKey>& keys = TelemetryKeys();
    if (!graph || !first || key < 0 || key >= int(keys.size()) || !window ||
        !(windowManager->IsWindowOpen(window) || windowManager->IsPending(window)))
        return;
    const Vector4 colour = TelemetryColour(graphColours++);
    const float rgba[4] = {colour.x, colour.y, colour.z, colour.w};
    const TelemetryKey& k = keys[std::size_t(key)];
    // The curve starts at the key's offset in the first record and steps by the record stride:
    // with offset 12 and stride 64, sample 2 is read at byte 12 + 2 * 64 = 140.
    graph->AddCurve(static_cast<const std::uint8_t*>(first) + k.offset, player.GetRecordStride(), rgba, k.type, k.mask);
}

void ReplayScene::ToggleOption(int index)
{
    if (index < 0 || index >= kReplayOptionCount)
        return;
    // Rearmed and filled before the window opens, so it starts from the beginning and already has
    // its rows on the first frame.
    if (index == kReplayOptionResults && results) {
        results->Rearm();
        FillResults();
    }
    // A toggle while the HUD is hidden brings it back with that option on.
    options[index] = !options[index] || hudHidden;
    hudHidden = false;
    ApplyVisibility();
}

void ReplayScene::ToggleOptionWindow()
{
    if (windowManager && windowManager->IsModalOpenByName("optionWin")) {
        CloseTopModal();
        return;
    }
    // Keys can change the options while the window is shut, so the check marks are set from
    // options[] on each opening. SetChecked fires nothing, so this does not come back through
    // OnReplayOptionTicked.
    SyncOptionChecks();
    OpenModal("optionWin");
}

void ReplayScene::SyncOptionChecks()
{
    if (auto* window = controls.optionWindow)
        for (int k = 0; k < kReplayOptionChecks; ++k)
            window->SetChecked(k, options[k]);
}

void ReplayScene::RestoreDefaultOptions()
{
    // Turns the persistent options on and leaves the others, such as the results and edit windows,
    // as they are. Since setting the check marks fires nothing, the visibility has to be applied
    // here by hand.
    for (int k = 0; k < kReplayPersistentOptions; ++k)
        options[k] = true;
    SyncOptionChecks();
    ApplyVisibility();
}

void ReplayScene::OnReplayOptionTicked(int option, bool on)
{
    if (option < 0 || option >= kReplayPersistentOptions)
        return;
    options[option] = on;
    ApplyVisibility();
}

void ReplayScene::ToggleHud()
{
    hudHidden = !hudHidden;
    ApplyVisibility();
}

// The one place where options[] and hudHidden become open and closed windows. Code that changes
// either must call it afterwards, which also stores the persistent options.
void ReplayScene::ApplyVisibility()
{
    // Kept at once: the next replay scene is made before this one goes.
    for (int i = 0; i < kReplayPersistentOptions; ++i)
        SetOption(kPersistentOptions[i], options[i]);
    const bool jump = player.IsJumpReplay();
    auto on = [&](int option) { return !hudHidden && options[option]; };
    ShowWindow("rankWin", on(kReplayOptionLaps));
    ShowWindow("lapWin", on(kReplayOptionLaps));
    // The lap times and the best distances take turns: a jump replay shows the second, any other
    // replay the first.
    ShowWindow("lapTimeWin", on(kReplayOptionLaps) && !jump);
    ShowWindow("bestDistanceWin", on(kReplayOptionLaps) && jump);
    ShowWindow("miniMapWin", on(kReplayOptionMiniMap));
    ShowWindow("chatWin", on(kReplayOptionChat));
    ShowWindow("controlWin", on(kReplayOptionControl));
    ShowWindow("dashboardWin", on(kReplayOptionDash));
    ShowWindow("gaugePanelWin", on(kReplayOptionIndicators) || on(kReplayOptionInput));
    // The pedal bars are the input display; the rest of the panel the indicators.
    for (const char* name : kPanelIndicators)
        if (Widget* widget = Find<Widget>(name))
            widget->SetVisible(options[kReplayOptionIndicators]);
    for (const char* name : kPanelPedals)
        if (Widget* widget = Find<Widget>(name))
            widget->SetVisible(options[kReplayOptionInput]);
    ShowWindow("driftPointWin", on(kReplayOptionDrift));
    // The running drift's window is opened by the drift display; it only goes with the option.
    if (!on(kReplayOptionDrift))
        ShowWindow("driftingWin", false);
    ShowWindow("resultsWin", on(kReplayOptionResults));
    // The edit windows stay away while the results are up; UpdateResults calls back here when
    // those are done, and the edit windows then return.
    for (const char* name : kEditWindows)
        ShowWindow(name, on(kReplayOptionEdit) && !options[kReplayOptionResults]);
    // Last, because whether there are curves depends on instantWin being open or pending, which
    // was decided just above.
    RebuildGraph();
}

// Row i of the list widget stands for replayList[i], which is how PlaySelectedReplay finds the
// path again. Both are therefore emptied and filled together, in the same order.
void ReplayScene::ShowReplayList()
{
    replayList.clear();
    replay_session::ListReplayFiles(replayList);
    auto* list = controls.replayList;
    if (list) {
        list->Clear();
        for (const std::string& path : replayList) {
            char16_t name[128];
            ReplayTitleFromPath(name, 128, path.c_str());
            list->AddItem(name);
        }
    }
    if (replayList.empty()) {
        OpenModal("noReplaysWin");
        return;
    }
    if (list)
        list->SelectRow(0);
    OpenModal("replayListWin");
}

// Does not load into this scene: the path is left with the session and a new replay scene takes it
// in its OnLoad. Without a list or a selected row nothing happens.
void ReplayScene::PlaySelectedReplay()
{
    auto* list = controls.replayList;
    const int row = list ? list->GetSelectedIndex() : -1;
    if (row < 0 || row >= int(replayList.size()))
        return;
    replay_session::SetReplayToPlay(replayList[std::size_t(row)]);
    // Another replay from the list: "back" still goes where this one came from.
    gReturnScene = returnScene;
    ChangeScene("replay");
}

bool ReplayScene::SaveReplay()
{
    if (!player.IsLoaded()) {
        LogError("No replay in memory to save");
        return false;
    }
    const std::string dated = replay_session::DatedReplayPath();
    // An empty path counts as a failure like a failed write; the log line then gives the dated
    // name that was tried.
    const std::string path = FreeReplayName(dated);
    if (path.empty() || !player.Save(path)) {
        LogError("ReplayScene: the replay was not saved; path=%s", path.empty() ? dated.c_str() : path.c_str());
        OpenModal("saveErrorWin");
        return false;
    }
    lastSaved = path;
    char16_t name[128];
    ReplayTitleFromPath(name, 128, path.c_str());
    char16_t text[200];
    SafeSwprintf(text, 200, u"Replay Saved to '%s'", name);
    SetLabel("replaySavedLabel", text);
    // The version shown stays the one the replay was loaded as.
    SafeSwprintf(text, 200, u"%s (v%d)", name, player.GetVersion());
    title = text;
    SetLabel("replayNameLabel", title);
    OpenModal("replaySavedWin");
    return true;
}

bool ReplayScene::CropReplay(float from, float to)
{
    if (!player.Crop(from, to))
        return false;
    // The kept range is now the whole replay, so the graph's window goes back to 0 to 1; the old
    // bounds would show a part of the part.
    if (auto* graph = controls.graph) {
        graph->SetWindowStart(0.0f);
        graph->SetWindowEnd(1.0f);
    }
    RebuildGraph();
    // rfind with position 0 tests the start of the title alone. A title that already begins with a
    // bracket is left as it is, so a second crop does not give "(crop) (crop) name".
    if (title.rfind(u"(", 0) != 0)
        title = u"(crop) " + title;
    SetLabel("replayNameLabel", title);
    UpdateDisplay();
    UpdateStandings();
    return true;
}

// Leaves the replay, but by way of the rewards when some are pending: the first call shows them
// and stays in the scene, and the reward window's continue action clears them and calls this
// again, which then changes the scene.
void ReplayScene::GoBack()
{
    if (windowManager)
        while (windowManager->HasModal())
            windowManager->CloseTopModal();
    if (ShowPendingRewards())
        return;
    ChangeScene(returnScene.c_str());
}

bool ReplayScene::ShowPendingRewards()
{
    if (!gPendingRewards || !windowManager)
        return false;
    // The window is built once and kept, so going back a second time opens the same one.
    if (!rewards) {
        // The race scene's own reward window: one definition for both scenes.
        DataNode* race = FindDefinitionById("scene", "racing");
        DataNode* definition = nullptr;
        for (DataNode* child = race ? race->FirstChild() : nullptr; child && !definition; child = child->Next())
            if (child->NameString() == "rewardWindow")
                definition = child;
        if (!definition) {
            LogError("ReplayScene: no reward window in the race's definition; the rewards are not shown");
            gPendingRewards.reset();
            return false;
        }
        auto window = std::make_unique<RewardWindow>();
        // Until this succeeds the unique_ptr owns the window and frees it on the way out. After
        // success the window manager has it, so release gives up ownership and rewards is a plain
        // pointer to it.
        if (!windowManager->LoadTopLevelWindow(definition, window.get())) {
            gPendingRewards.reset();
            return false;
        }
        rewards = window.release();
        rewards->ShowAgain(*gPendingRewards);
    }
    // The race stands still and the HUD goes while the rewards are up, so neither sound nor
    // windows compete with them.
    player.SetPaused(true);
    hudHidden = true;
    ApplyVisibility();
    windowManager->CloseTopModal();
    windowManager->OpenModal(rewards);
    EnableUiInput(true);
    LogInfo("ReplayScene: rewards shown");
    return true;
}

bool ReplayScene::HandleCancel(int command)
{
    // OnKey sends 5 for Escape; other commands go to the base class.
    if (command != 5)
        return ClientScene::HandleCancel(command);
    if (windowManager && windowManager->IsModalOpenByName("optionWin"))
        CloseTopModal();
    else
        ToggleMenu();
    return true;
}

// Undoes one thing per press: first it leaves the chat, then it closes the top modal, and with
// neither in the way it opens the menu.
void ReplayScene::ToggleMenu()
{
    if (Widget* input = GetChatEdit(); chatReady && input && IsTextFocus(input)) {
        chat.Cancel();
        EnableUiInput(false);
        return;
    }
    if (windowManager && windowManager->HasModal())
        CloseTopModal();
    else
        OpenModal("replayMenuWin");
}

// The tests run from the most specific to the most general: the rank window, the chat input, the
// sender's id, the action's name, then the base class. An id found in kControls ends the search,
// unless its handler returns false, so a widget listed there does not reach kActions.
bool ReplayScene::OnAction(Widget* source, DataNode* action)
{
    using Self = ReplayScene;
    // The player's and the debug panel's controls answer by the sending widget's id, whatever
    // their action says.
    static const ActionTable<Self> kControls = {
        {"prevUserBtn", &Self::DoStepUser},
        {"nextUserBtn", &Self::DoStepUser},
        {"playBtn", &Self::DoTogglePause},
        {"debugPauseBtn", &Self::DoTogglePause},
        {"stopBtn", &Self::DoStop},
        {"debugStopBtn", &Self::DoHalt},
        {"debugPlayBtn", &Self::DoPlayForward},
        {"debugRevPlayBtn", &Self::DoPlayBackward},
        {"debugBeginBtn", &Self::DoJumpToEnd},
        {"debugEndBtn", &Self::DoJumpToEnd},
        {"debugFfBtn", &Self::DoFastForward},
        {"debugRewindBtn", &Self::DoRewind},
        {"fasterBtn", &Self::DoChangeSpeed},
        {"slowerBtn", &Self::DoChangeSpeed},
        {"debugLoopBtn", &Self::DoToggleLoop},
        {"openBtn", &Self::DoOpenReplayList},
        {"debugLoadBtn", &Self::DoOpenReplayList},
        {"replayListBtn", &Self::DoPlaySelectedReplay},
        {"replayList", &Self::DoPlaySelectedReplay},
        {"timeFactorSlider", &Self::DoTimeFactorSlider},
        {"cameraTypeCombo", &Self::DoCameraCombo},
        {"racingCamera", &Self::DoCameraChanged},
        {"userSelectCombo", &Self::DoUserCombo},
        {"timeFactorEdit", &Self::DoTimeFactorEdit},
        {"scrubEdit", &Self::DoScrubEdit},
        {"interpBtn", &Self::DoInterpolation},
        {"rawBtn", &Self::DoInterpolation},
        {"instant", &Self::DoGraphKey},
        {"clearBtn", &Self::DoClearGraphKeys},
        {"timeScrub", &Self::DoTimeScrub},
        {"optionBtn", &Self::DoToggleOptions},
        {"cropBtn", &Self::DoCrop},
        {"graph", &Self::DoGraphCursor},
        {"saveReplayBtn", &Self::DoSaveReplay},
    };
    // The actions of the menus and the reward window, by the action's name.
    static const ActionTable<Self> kActions = {
        {"back", &Self::DoBack},
        {"rewardContinue", &Self::DoRewardContinue},
        {"options", &Self::DoToggleOptions},
        {"defaultSettings", &Self::DoDefaultSettings},
        {"open", &Self::DoOpenReplayList},
        {"saveReplay", &Self::DoSaveReplay},
        {"exit", &Self::DoExit},
        {"show", &Self::DoShow},
    };
    if (source && source == rankWindow) {
        // A click on a rank row follows that car.
        const int user = GetRowUser(rankWindow->GetClickedRow());
        if (user >= 0 && !player.IsJumpReplay())
            SelectUser(user);
        // The click is used up even on an empty row or in a jump replay, so it does not fall
        // through to the tables below.
        return true;
    }
    if (chatReady && source && source == chat.GetInput()) {
        chat.Send();
        EnableUiInput(false);
        return true;
    }
    if (source && kControls.RunAs(source->GetId().c_str(), *this, source, action))
        return true;
    if (kActions.Run(*this, source, action))
        return true;
    return ClientScene::OnAction(source, action);
}

// Serves both buttons and tells them apart by the sender's id. In a jump replay stepping is off,
// and the button does nothing.
bool ReplayScene::DoStepUser(Widget* source, DataNode*)
{
    if (!player.IsJumpReplay())
        SelectUser(player.GetFollowedUser() + (source->GetId() == "prevUserBtn" ? -1 : 1));
    return true;
}

bool ReplayScene::DoTogglePause(Widget*, DataNode*)
{
    player.TogglePause();
    return true;
}

// The step is set again after stopping so that the speed label is rewritten from the player's
// state.
bool ReplayScene::DoStop(Widget*, DataNode*)
{
    player.Stop();
    SetSpeedStep(player.GetSpeedStep());
    return true;
}

// Stops the time where it is by a factor of 0; unlike DoTogglePause it leaves the pause state
// alone, and a new speed sets it going again.
bool ReplayScene::DoHalt(Widget*, DataNode*)
{
    player.SetTimeFactor(0.0f);
    return true;
}

bool ReplayScene::DoPlayForward(Widget*, DataNode*)
{
    SetSpeedStep(0);
    return true;
}

bool ReplayScene::DoPlayBackward(Widget*, DataNode*)
{
    player.SetTimeFactor(-1.0f);
    return true;
}

bool ReplayScene::DoJumpToEnd(Widget* source, DataNode*)
{
    player.SetPlayPosition(source->GetId() == "debugBeginBtn" ? 0.0f : 1.0f);
    return true;
}

bool ReplayScene::DoFastForward(Widget*, DataNode*)
{
    player.FastForward();
    return true;
}

bool ReplayScene::DoRewind(Widget*, DataNode*)
{
    player.Rewind();
    return true;
}

bool ReplayScene::DoChangeSpeed(Widget* source, DataNode*)
{
    SetSpeedStep(player.GetSpeedStep() + (source->GetId() == "fasterBtn" ? 1 : -1));
    return true;
}

bool ReplayScene::DoToggleLoop(Widget*, DataNode*)
{
    player.SetLoop(!player.GetLoop());
    return true;
}

bool ReplayScene::DoOpenReplayList(Widget*, DataNode*)
{
    ShowReplayList();
    return true;
}

bool ReplayScene::DoPlaySelectedReplay(Widget*, DataNode*)
{
    PlaySelectedReplay();
    return true;
}

// Update writes the player's speed into the same field on each frame, so the slider shows what the
// player made of the value.
bool ReplayScene::DoTimeFactorSlider(Widget* source, DataNode*)
{
    if (auto* slider = dynamic_cast<NumberSlider*>(source))
        player.SetTimeFactor(slider->value);
    return true;
}

bool ReplayScene::DoCameraCombo(Widget* source, DataNode*)
{
    if (auto* combo = dynamic_cast<ComboWidget*>(source))
        SetCameraMode(combo->selected);
    return true;
}

bool ReplayScene::DoCameraChanged(Widget*, DataNode*)
{
    SyncCameraCombo();
    return true;
}

bool ReplayScene::DoUserCombo(Widget* source, DataNode*)
{
    if (auto* combo = dynamic_cast<ComboWidget*>(source))
        SelectUser(combo->selected);
    return true;
}

// A text that is not a number leaves the speed as it was, and Update puts the current speed back
// into the field once the focus has left.
bool ReplayScene::DoTimeFactorEdit(Widget* source, DataNode*)
{
    float value = 0.0f;
    if (auto* edit = dynamic_cast<EditWidget*>(source); edit && ParseNumber(edit->GetText(), value))
        player.SetTimeFactor(value);
    return true;
}

// The field holds seconds, as Update shows them: the player's milliseconds divided by 1000.
bool ReplayScene::DoScrubEdit(Widget* source, DataNode*)
{
    float value = 0.0f;
    if (auto* edit = dynamic_cast<EditWidget*>(source); edit && ParseNumber(edit->GetText(), value))
        player.SeekSeconds(value);
    return true;
}

bool ReplayScene::DoInterpolation(Widget* source, DataNode*)
{
    // Raw steps from record to record: the clock's fraction is dropped in PlaceUser.
    const bool raw = source->GetId() == "rawBtn";
    player.SetRaw(raw);
    if (auto* graph = controls.graph)
        graph->SetInterpolated(!raw);
    return true;
}

bool ReplayScene::DoGraphKey(Widget* source, DataNode*)
{
    if (auto* list = dynamic_cast<ListWidget*>(source))
        ToggleGraphKey(list->GetSelectedIndex());
    return true;
}

bool ReplayScene::DoClearGraphKeys(Widget*, DataNode*)
{
    ClearGraphKeys();
    return true;
}

bool ReplayScene::DoTimeScrub(Widget* source, DataNode*)
{
    if (auto* scrub = dynamic_cast<ScrubWidget*>(source))
        player.SetPlayPosition(scrub->GetValue());
    return true;
}

bool ReplayScene::DoToggleOptions(Widget*, DataNode*)
{
    ToggleOptionWindow();
    return true;
}

bool ReplayScene::DoCrop(Widget*, DataNode*)
{
    // The graph's window; without a graph, from the play position to the end.
    if (auto* graph = controls.graph)
        CropReplay(graph->GetWindowStart(), graph->GetWindowEnd());
    else
        CropReplay(player.GetPosition(), 1.0f);
    return true;
}

bool ReplayScene::DoGraphCursor(Widget* source, DataNode*)
{
    if (auto* graph = dynamic_cast<ReplayGraph*>(source))
        player.SetPlayPosition(graph->GetCursorValue());
    return true;
}

// The menu is closed here because SaveReplay opens no window of its own when no replay is loaded,
// and the menu would then stay up.
bool ReplayScene::DoSaveReplay(Widget*, DataNode*)
{
    CloseTopModal();
    SaveReplay();
    return true;
}

bool ReplayScene::DoBack(Widget*, DataNode*)
{
    GoBack();
    return true;
}

bool ReplayScene::DoRewardContinue(Widget*, DataNode*)
{
    // Cleared before GoBack, which would otherwise find the rewards still pending and open the
    // same window again.
    gPendingRewards.reset();
    GoBack();
    return true;
}

bool ReplayScene::DoDefaultSettings(Widget*, DataNode*)
{
    RestoreDefaultOptions();
    return true;
}

bool ReplayScene::DoExit(Widget*, DataNode*)
{
    Quit();
    return true;
}

bool ReplayScene::DoShow(Widget*, DataNode* action)
{
    // Once the server is gone a change of scene asked for by a menu is answered with the login
    // error window instead, and the watching itself is not interrupted.
    if (serverLost) {
        OnDisconnected();
        return true;
    }
    const char* scene = action->Value(nullptr);
    if (scene && *scene)
        ChangeScene(scene);
    return true;
}

bool ReplayScene::OnKey(const KeyMessage& message)
{
    if (message.message != kWmKeyDown)
        return false;
    // Keys typed into the chat are text; Escape leaves it (the bindings rest while it is typed in).
    if (Widget* input = GetChatEdit(); input && IsTextFocus(input)) {
        if (message.wParam != kVkEscape)
            return false;
        ToggleMenu();
        return true;
    }
    // The modifiers are added to the code, so the plain cases below match the bare key alone:
    // Shift+V is 0x4056 and does not change the camera.
    std::uintptr_t key = message.wParam;
    if (IsVirtualKeyDown(kVkControl))
        key += kCtrl;
    if (IsVirtualKeyDown(kVkShift))
        key += kShift;
    const bool jump = player.IsJumpReplay();
    if (key == kCtrl + kVkPrior || key == kCtrl + kVkNext) {
        if (jump)
            SetSpeedStep(player.GetSpeedStep() + 1);
        else
            SelectUser(player.GetFollowedUser() + (key == kCtrl + kVkPrior ? -1 : 1));
        return true;
    }
    for (int i = 0; i < kReplayOptionCount; ++i) {
        // The letter's index in kOptionKeys is the option's index: Ctrl+M matches entry 1, the
        // mini map.
        if (key == kCtrl + std::uintptr_t(kOptionKeys[i])) {
            ToggleOption(i);
            return true;
        }
    }
    switch (key) {
    case kVkCapital:
        ToggleHud();
        return true;
    case kVkAdd:
        if (miniMap)
            miniMap->ZoomIn();
        return true;
    case kVkSubtract:
        if (miniMap)
            miniMap->ZoomOut();
        return true;
    case kShift + kVkLeft:
        SetSpeedStep(player.GetSpeedStep() - 1);
        return true;
    case kShift + kVkRight:
        SetSpeedStep(player.GetSpeedStep() + 1);
        return true;
    case kShift + kVkUp:
        SetSpeedStep(-5);
        return true;
    case kShift + kVkDown:
    case kVkSpace:
        player.TogglePause();
        return true;
    case 'V':
        // No range check is needed here: SetCameraMode wraps the step past the last mode to the
        // first.
        SetCameraMode(cameraMode + 1);
        return true;
    case kVkEscape:
        return HandleCancel(5);
    default:
        // The camera keys.
        return racingCamera && racingCamera->HandleKey(message);
    }
}


// --- The race's views ------------------------------------------------------------------------

void ReplayScene::SetUpEnvironmentMaps()
{
    // Straight after its race the race's own map of the course's surroundings; else the same
    // rendered from above its first grid place.
    const CourseTrack* track = player.GetTrack();
    staticReflection = TakeStaticReflection(player.GetCourse(), track && track->IsReverse(), previousCubeMap);
    if (track && player.GetCourse() && !staticReflection) {
        const std::vector<GridSlot> grid = CourseGrid(*track, 1);
        staticReflection = RenderStaticReflection(*player.GetCourse(), track->GetLight(),
                                                  grid.front().position + Vector3(0.0f, 0.0f, 1.0f), previousCubeMap);
    }
    reflection = CreateCarReflection(env, ::GetOption(kOptionReflectionLevel));
}

// Has to run while the player still holds the old course. The car loses the reflection before the
// texture goes, and the static map is taken out of use before it is handed over, since the move
// leaves the pointer empty.
void ReplayScene::ReleaseEnvironmentMaps()
{
    if (reflection)
        SetCarReflection(reflectedCar, nullptr);
    reflection.reset();
    reflectedCar = nullptr;
    RestoreStaticReflection(staticReflection.get(), previousCubeMap);
    // The next replay of the same course (another one, or this one again) takes the map instead of
    // rendering the same six faces again.
    if (const CourseTrack* track = player.GetTrack())
        KeepStaticReflection(std::move(staticReflection), player.GetCourse(), track->IsReverse());
    // For the case without a track, where the map was not handed on and is freed here.
    staticReflection.reset();
}

void ReplayScene::UpdateReflection()
{
    const int u = player.GetFollowedUser();
    // From inside the car its own reflections are hardly in view, so the rendering is saved then,
    // as it is for a car that is away.
    if (!reflection || u < 0 || !player.IsUserShown(u) || (racingCamera && racingCamera->IsInsideView()))
        return;
    UpdateCarReflection(reflection.get(), player.GetCar(u));
}

// The base class goes first. The screen filters are sized only when motion blur or glow is in use;
// the mirror is laid out again in either case.
void ReplayScene::OnViewportChanged()
{
    ClientScene::OnViewportChanged();
    if (env && gRenderDevice && (MotionBlurSamples() > 0 || ::GetOption(kOptionScreenGlow)))
        env->ResizeScreenFilters(gRenderDevice->GetViewport());
    LayoutRoomMirror();
}

// The filters work on the finished world picture, so they follow the base class's drawing: the
// blur first, then the glow over the blurred picture.
void ReplayScene::DrawWorld(const std::int32_t* viewport)
{
    ClientScene::DrawWorld(viewport);
    const int samples = MotionBlurSamples();
    const bool glow = ::GetOption(kOptionScreenGlow);
    if ((samples == 0 && !glow) || !env || !mainCamera)
        return;
    const int u = player.GetFollowedUser();
    Vector3 position, velocity;
    Quaternion orientation;
    if (samples > 1 && u >= 0 && player.IsUserShown(u) &&
        GetCarFrame(player.GetCar(u), position, orientation, velocity)) {
        const float speed = velocity.Length();
        // The division by the speed makes this the cosine between the view and the movement: 1
        // looking ahead, 0 to the side, -1 behind. A standing car has no direction and is given 1,
        // which avoids dividing by zero.
        const float cosAngle = speed > 0.0f ? Vector3::Dot(mainCamera->GetDirection(), velocity) / speed : 1.0f;
        // The factor 3.6 turns metres per second into km/h: 50 becomes 180. The movement passed on
        // below is turned into the camera's space and scaled down, so a speed of 50 arrives with
        // length 0.5.
        const float strength = motionBlur.Strength(speed * 3.6f, cosAngle);
        if (strength > 0.0f)
            env->ApplyMotionBlur(*mainCamera, viewport, mainCamera->GetViewMatrix().TransformVector(velocity) * 0.01f,
                                 strength, 0);
    }
    if (glow)
        env->ApplyScreenGlow(mainCamera.Get(), viewport);
}

void ReplayScene::LoadRoomMirror()
{
    const int u = player.GetFollowedUser();
    const Course* course = player.GetCourse();
    if (!roomMirror || !course || u < 0)
        return;
    static const std::vector<Node*> kNoSky;
    const CourseTrack* track = player.GetTrack();
    // Noted before the load and whatever its result, so a car whose mirror cannot be loaded is
    // tried once and not again on each frame by UpdateMirrorCamera.
    mirrorUser = u;
    if (LoadCarRoomMirror(*roomMirror, player.GetCar(u), course->GetRoomMirrorMeshes(),
                          track ? track->GetSkyNodes() : kNoSky))
        LayoutRoomMirror();
}

void ReplayScene::LayoutRoomMirror()
{
    if (roomMirror)
        roomMirror->LayoutOnScreen(virtualScreen);
}

// Copies the camera on each frame, loads the mirror of a newly followed car and then decides
// whether it shows. It has to run after the main camera has moved.
void ReplayScene::UpdateMirrorCamera()
{
    if (!roomMirror)
        return;
    if (mainCamera && mirrorCamera) {
        mirrorCamera->SetPosition(mainCamera->GetPosition());
        mirrorCamera->SetDirection(-mainCamera->GetDirection());
        mirrorCamera->SetUp(mainCamera->GetUp());
    }
    const int u = player.GetFollowedUser();
    if (u >= 0 && mirrorUser != u)
        LoadRoomMirror();
    const int mode = racingCamera ? racingCamera->GetMode() : kCameraFollow;
    // The mirror needs a followed car that is present, the player's setting on and the rear view
    // not held; when it is not shown the work on the other cars is skipped.
    if (!ShowRoomMirror(*roomMirror, mirrorCamera.Get(), u >= 0 ? player.GetCar(u) : nullptr, mode,
                        u >= 0 && player.IsUserShown(u) && ::GetOption(kOptionRoomMirror) &&
                            IsActionUp(kReplayActionRearView)))
        return;
    roomMirror->SetOwnSlot(u);
    // Cars come and go during the race, so each slot is set or cleared on each frame, up to the
    // number the mirror can hold.
    for (int v = 0; v < player.GetUserCount() && v < RoomMirror::kCars; ++v) {
        if (player.IsUserShown(v))
            SetRoomMirrorCar(*roomMirror, v, player.GetCar(v));
        else
            roomMirror->RemoveCar(v);
    }
}

void ReplayScene::UpdateToyDisplay()
{
    if (!toyEntity)
        return;
    const int u = player.GetFollowedUser();
    Car* car = u >= 0 && player.IsUserShown(u) && player.HasToy(u) ? player.GetCar(u) : nullptr;
    const int mode = racingCamera ? racingCamera->GetMode() : kCameraFollow;
    // The toy hangs in the cockpit, under the mirror; from outside the car there is none to see.
    const bool show = car && (mode == kCameraInCar || mode == kCameraBonnet) && roomMirror && roomMirror->IsEnabled() &&
                      gRenderDevice && mainCamera;
    if (!show) {
        if (Node* node = toyEntity->GetSceneNode())
            node->SetVisible(false);
        return;
    }
    // Hanging the toy is done once per car; LoadReplay sets toyCar back to null so that the next
    // replay's car gets its own.
    if (toyCar != car) {
        HangCarToy(car, toyEntity);
        toyCar = car;
    }
    if (Node* node = toyEntity->GetSceneNode())
        node->SetVisible(true);
    const std::int32_t* viewport = gRenderDevice->GetViewport();
    const float top = float(viewport[1] - viewport[3]);
    const float bottom = float(roomMirror->GetRectangle()[1]);
    // Turns a pixel row into the screen's -1 to 1 range, with the distance from the top stretched
    // by the gap. With a top of 1000 and the mirror's edge at 900 it is 1 - 2 * 100 * 1.2 / 1000 =
    // 0.76, a little below the edge itself at 0.8. Without a usable height a fixed place is taken.
    const float height = top > 0.0f ? 1.0f - 2.0f * (top - bottom) * kReplayToyMirrorGap / top : 0.85f;
    // The swing is the recorded one (the player poses the toy): nothing more to step here.
    UpdateCarToy(car, mainCamera.Get(), Vector2(0.0f, height), 0);
}

// --- Sounds ----------------------------------------------------------------------------------

void ReplayScene::PlayCollisionSounds()
{
    for (int u = 0; u < player.GetUserCount(); ++u) {
        Vector3 position;
        const std::uint32_t due = player.TakeContactSounds(u, position);
        for (const auto& [bit, name] : kContactSounds) {
            // One car can be due several sounds at once, one for each bit. When all slots are
            // taken further knocks are dropped, which also keeps the index below inside the array.
            if (!(due & bit) || soundCount >= kMaxSounds)
                continue;
            Sound* sound = Sound::CreateFromSpec(name);
            if (!sound)
                continue;
            Sound::SetPosition(sound, position);
            Sound::SetVolume(sound, kContactVolume);
            Sound::Play(sound);
            // The array owns the sound from here on: UpdateSounds destroys it when it has
            // finished, ReleaseSounds when the replay or the scene goes.
            sounds[soundCount++] = sound;
            ++heardKnocks;
        }
    }
}

// Frees the slots of finished sounds and moves the effect volume one step towards volumeTarget.
void ReplayScene::UpdateSounds(int frameMs)
{
    for (int i = 0; i < soundCount;) {
        if (Sound::IsPlaying(sounds[i])) {
            ++i;
            continue;
        }
        Sound::Destroy(sounds[i]);
        // The last sound fills the gap, and i stays where it is so that the moved one is tested
        // too: with three sounds and slot 0 finished, slot 2 moves to 0 and the count drops to 2.
        sounds[i] = sounds[--soundCount];
        sounds[soundCount] = nullptr;
    }
    const float current = ::GetOption(kOptionEffectVolume);
    if (current == volumeTarget)
        return;
    const float gap = volumeTarget - current;
    const float step = (gap > 0.0f ? 1.0f : -1.0f) * kVolumeGlidePerMs * float(frameMs);
    // A step larger than the remaining gap lands exactly on the target, so the volume does not
    // swing around it and the equality test above can end the glide: from 0.68 to 0.7 a step of
    // 0.08 gives 0.7.
    SetOption(kOptionEffectVolume, std::fabs(step) <= std::fabs(gap) ? current + step : volumeTarget);
}

void ReplayScene::UpdateEffectVolume(bool atEnd, bool dragging)
{
    // The effects are heard while the replay really moves. Rising goes through the target and is
    // faded in by UpdateSounds; falling silent below also writes the setting itself.
    if (!atEnd && !player.IsPaused() && player.GetSpeed() != 0.0f && !dragging) {
        volumeTarget = effectVolume;
        return;
    }
    // Cut at once; the sounds fade in again when the replay moves.
    volumeTarget = 0.0f;
    if (::GetOption(kOptionEffectVolume) != 0.0f)
        SetOption(kOptionEffectVolume, 0.0f);
}

void ReplayScene::ReleaseSounds()
{
    for (int i = 0; i < soundCount; ++i)
        Sound::Destroy(sounds[i]);
    std::fill(std::begin(sounds), std::end(sounds), nullptr);
    soundCount = 0;
}

// --- Chat, jumps, the server ---------------------------------------------------------------------

Widget* ReplayScene::GetChatEdit()
{
    return chatReady ? chat.GetInput() : nullptr;
}

void ReplayScene::OnChatMessage(int kind, const char16_t* sender, const char16_t* text)
{
    if (chatReady)
        chat.AddLine(kind, sender, text);
}

void ReplayScene::OnServerLost()
{
    // Just remembered: a loaded replay needs no server, so watching goes on, and DoShow brings up
    // the message when the viewer wants to go elsewhere.
    serverLost = true;
}

void ReplayScene::OnDisconnected()
{
    OpenModal("loginErrorWin");
}

void ReplayScene::ShowJumpResult(int user)
{
    if (user < 0 || user >= player.GetUserCount())
        return;
    SetLabel("jumpNameLabel", player.GetUserName(user));
    std::u16string distance;
    // An expired jump is named before a collision, so a jump with both marks reads as expired;
    // FillJumpRanking keeps the same order.
    if (player.GetJumpExpired(user)) {
        const char16_t* text = LookupString("str_jump_expired");
        distance = text ? text : u"";
    } else if (player.GetJumpCollision(user)) {
        const char16_t* text = LookupString("str_jump_collision");
        distance = text ? text : u"";
    } else {
        distance = Formatted("%.3f meters", double(player.GetJumpDistance(user)));
    }
    SetLabel("jumpDistanceLabel", distance);
    WindowWidget* window = windowManager ? windowManager->FindWindow("jumpResultWin") : nullptr;
    if (!window)
        return;
    if (!windowManager->IsWindowOpen(window) && !windowManager->IsPending(window))
        windowManager->OpenWindow(window);
    if (AnimationManager* animations = GetUiAnimationManager(); animations && window->GetAnimation()) {
        // Stopped first so that the animation starts from its beginning for this jumper, even when
        // the window is still open from the last one.
        animations->Stop(window->GetAnimation());
        animations->Play(window->GetAnimation(), true);
    }
}

void ReplayScene::FillJumpRanking()
{
    // The three best jumps by the rebuilt ranks; a failed jump shows how it failed.
    for (int u = 0; u < player.GetRacingUsers() && u < player.GetUserCount(); ++u) {
        const int rank = player.GetFinalRank(u);
        // The labels exist for three places: rank 0 goes to "bestDistanceName1" and
        // "bestDistance1", rank 2 to those ending in 3. A negative rank has no place and is passed
        // over.
        if (rank < 0 || rank >= 3)
            continue;
        char name[32];
        std::snprintf(name, sizeof name, "bestDistanceName%d", rank + 1);
        SetLabel(name, player.GetUserName(u));
        std::u16string distance;
        if (player.GetJumpExpired(u) || player.GetJumpCollision(u)) {
            const char16_t* text = LookupString(player.GetJumpExpired(u) ? "str_jump_expired" : "str_jump_collision");
            distance = text ? text : u"";
        } else {
            distance = Formatted("%0.3f", double(player.GetJumpDistance(u)));
        }
        std::snprintf(name, sizeof name, "bestDistance%d", rank + 1);
        SetLabel(name, distance);
    }
}
