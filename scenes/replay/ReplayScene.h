#pragma once
// ReplayScene ("replay"): a finished race watched again. The replay to play is the path the game
// session holds (GameSession::SetReplayToPlay: the race's "LastReplay.qvr", a saved replay from
// the list); without one the scene opens the player's replay list. The scene reads the whole
// file, checks it (game/ReplayPlayback.h), rebuilds the race's laps and ranks from the records
// (game/ReplayRebuild.h), builds the recorded course and one kinematic car per recorded user
// through RaceWorld (game/ReplayPlayer.h), and moves the cars along their records under the
// viewer's clock: pause, 0x .. 16x, reverse, seeking, looping; a chase camera follows one user.
//
// Keys (with Ctrl +0x8000, with Shift +0x4000, as the window messages give them): Ctrl+PageUp and
// Ctrl+PageDown the previous and next user, Ctrl+S/M/A/C/N/T/U/I/D/R the display options, Ctrl+E
// the edit windows, Caps Lock the whole HUD, Shift+Left/Right slower and faster, Shift+Up speed 0,
// Shift+Down pause, Space pause, V the next camera, Escape the menu. The control bar's buttons
// and the menu act through their actions (OnAction).
//
// A replay that cannot be played is refused with one log line and "badReplayWin", whose button
// goes back to the scene the replay was opened from (SetReturnScene; "newGarage" unless told).
// Main thread only.

#include "core/RefPtr.h"
#include "game/MotionBlurSettings.h"
#include "game/ReplayPlayer.h"
#include "scenes/ClientScene.h"
#include "scenes/hud/GaugePanel.h"
#include "scenes/race/NameTagLabels.h"
#include "scenes/race/RaceChat.h"
#include "scenes/race/RewardWindow.h"
#include "scenes/replay/ReplayOptionWindow.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>


// The display options, by index; the first nine persist in the settings "showReplay...".
enum ReplayOption {
    kReplayOptionDash = 0,
    kReplayOptionMiniMap = 1,
    kReplayOptionInput = 2,
    kReplayOptionChat = 3,
    kReplayOptionNameTags = 4,
    kReplayOptionLaps = 5,
    kReplayOptionControl = 6,
    kReplayOptionIndicators = 7,
    kReplayOptionDrift = 8,
    kReplayOptionResults = 9,
    kReplayOptionEdit = 10,
    kReplayOptionCount = 11,
};
constexpr int kReplayPersistentOptions = 9;

class Camera;
class Car;
class ComboWidget;
class EditWidget;
class ListWidget;
class NumberSlider;
class ReplayGraph;
class ReplayOptionWindow;
class ScrubWidget;
class DriftPointWidgetSet;
class Entity;
class EnvironmentMap;
class RoomMirror;
class Sound;
class MiniMapWidget;
class RacingCamera;
class RankWindow;
class ResultsWindow;
class Texture;

class ReplayScene : public ClientScene, public ReplayOptionListener, public CommunityListener {
public:
    ReplayScene();
    ~ReplayScene() override;

    // Where "back" (the bad replay's button, the menu's exit) goes: the scene the replay was
    // opened from, told by whoever opens it; "newGarage" when nobody did.
    static void SetReturnScene(const char* name);
    static const std::string& GetReturnScene();
    // The race's podium and prize, handed over by a race whose results opened its replay before
    // its reward window: "back" shows them (the race's own reward window, from the race scene's
    // definition) before it leaves, and their continue leaves. Null takes them back.
    static void SetPendingRewards(const RewardShowing* showing);

    void OnLoad(DataNode* definition) override;
    void Update(std::uint32_t now) override;
    bool UpdateInput() override;
    bool OnAction(Widget* source, DataNode* action) override;
    bool OnKey(const KeyMessage& message) override;
    // Cancel (5) closes the options window when it is the one open, else it is the menu key.
    bool HandleCancel(int command) override;
    // The menu key: leaves the chat input while it has the keys, else opens "replayMenuWin" or
    // closes the modal window that is open.
    void ToggleMenu();
    // The name tags over the cars (the nameTags option, the HUD shown) and the room mirror.
    void DrawUnderUi() override;
    // The race's motion blur and screen glow over the world, where the settings ask for them.
    void DrawWorld(const std::int32_t* viewport) override;
    void OnViewportChanged() override;
    // The race's chat: the lines the session hears, the input the viewer types into.
    Widget* GetChatEdit() override;
    void OnChatMessage(int kind, const char16_t* sender, const char16_t* text) override;
    // A lost server leaves the viewer in the replay; scene changes asked for later show the
    // "disconnected" error instead.
    void OnServerLost() override;
    void OnDisconnected() override;

    // The playback, as the controls drive it (tools and tests too).
    ReplayPlayer& Player() { return player; }
    const ReplayPlayer& Player() const { return player; }
    bool LoadReplay(const std::string& path);
    void SetSpeedStep(int step);
    void SelectUser(int user);
    void ToggleOption(int index);
    // The options window "optionWin" opens (its check marks taken from the options) or closes.
    void ToggleOptionWindow();
    void SyncOptionChecks();
    // All nine display options on.
    void RestoreDefaultOptions();
    // A check mark of the options window: the option follows it (a hidden HUD stays hidden).
    void OnReplayOptionTicked(int option, bool on) override;
    void ToggleHud();
    // One jumper's result over the replay (a jump contest's): the name and the distance, or how
    // the jump failed.
    void ShowJumpResult(int user);
    void ApplyVisibility();
    void ShowReplayList();
    void PlaySelectedReplay();
    // Writes the replay in memory as a new dated file (never over another); false when nothing
    // was written (an error window shows, not the saved one).
    bool SaveReplay();
    // Keeps the frames inside [from, to] of the replay and rebuilds the race.
    bool CropReplay(float from, float to);
    void SetCameraMode(int mode);
    // "cameraTypeCombo" shows the camera's present mode (the camera's own keys change it too).
    void SyncCameraCombo();
    // The value list "instant": a row's pick on or off, every pick off; the picks' rows take
    // their colours in turn.
    void ToggleGraphKey(int row);
    void ClearGraphKeys();
    // The graph's curves again: the picked values of the followed user over every frame.
    void RebuildGraph();

    bool GetOption(int index) const { return index >= 0 && index < kReplayOptionCount && options[index]; }
    bool IsHudHidden() const { return hudHidden; }
    int GetCameraMode() const { return cameraMode; }
    // The race's standings and map, as the race shows them (null when the race's data lacks them).
    RankWindow* GetRankWindow() const { return rankWindow; }
    const GaugePanel* GetGauges() const { return gaugesReady ? &gauges : nullptr; }
    const DriftPointWidgetSet* GetDrift() const { return drift.get(); }
    ResultsWindow* GetResultsWindow() const { return results; }
    MiniMapWidget* GetMiniMap() const { return miniMap; }
    // The user each rank row shows this frame (-1 for none).
    int GetRowUser(int row) const { return row >= 0 && row < kRankRowCount ? rowUsers[row] : -1; }
    const std::vector<std::string>& GetReplayList() const { return replayList; }
    RoomMirror* GetRoomMirror() const { return roomMirror.get(); }
    Entity* GetToyEntity() const { return toyEntity; }
    EnvironmentMap* GetReflection() const { return reflection.get(); }
    // The course round its first grid place, rendered once at load: the bodies' reflection.
    const EnvironmentMap* GetStaticReflection() const { return staticReflection.get(); }
    // The recorded knocks still playing (at most kMaxSounds) and where the effects' volume glides.
    int GetPlayingSounds() const { return soundCount; }
    int GetHeardKnocks() const { return heardKnocks; }
    float GetEffectVolumeTarget() const { return volumeTarget; }
    float GetSavedEffectVolume() const { return effectVolume; }
    static constexpr int kMaxSounds = 8;
    const std::u16string& GetReplayTitle() const { return title; }
    // The tag markers' texture, "<shadowedLine>": 8 x 1 texels, clear, shadow, four white, shadow,
    // clear (a white line with soft dark edges), registered under its name while the scene holds it.
    static constexpr const char* kShadowedLineName = "<shadowedLine>";
    static constexpr int kShadowedLineWidth = 8;
    Texture* GetShadowedLine() const { return shadowedLine.Get(); }
    const std::string& GetLastSavedPath() const { return lastSaved; }

private:
    template <class T>
    T* Find(const char* name) const;
    void SetLabel(const char* name, const std::u16string& text);
    void ShowWindow(const char* name, bool shown);
    void OpenModal(const char* name);
    // The menu's controls stay off once the topmost modal window is closed.
    void CloseTopModal() override;
    void Refuse();
    void UpdateDisplay();
    // The rank rows and the map's markers from the recorded ranks and poses of this frame.
    void UpdateStandings();
    // The dials of the followed car from its recorded state.
    void UpdateGauges();
    // The results window (Ctrl+R) runs while shown; it closes itself as the race's does.
    void UpdateResults(int frameMs);
    void FillResults();
    // The followed car's drift score as the recorded frames pass its drifts.
    void UpdateDrift(int frameMs);
    // The race's heads-up windows the definition's "raceWindows" names, each at its x and y.
    void LoadRaceWindows(DataNode* definition);
    void GoBack();
    // The race's podium over the stopped replay; false when there is none to show.
    bool ShowPendingRewards();
    // The recorded course in the scene: the map drawn from it, the racing camera on its track.
    void SetUpCourse();
    void FillTelemetryNames();
    void UpdateTelemetryValues();
    // The value with format (printf, at most 100 characters) as edit's text, unless the viewer is
    // typing into it.
    void SetEditNumber(EditWidget* edit, const char* format, double value);
    // One curve of the graph: key's value of the followed user over every frame, in the next
    // colour; nothing while "instantWin" is closed.
    void AddGraphCurve(int key);
    // Renders the labels of the racing users that have none yet (the GL context is current while
    // drawing); their shapes follow the rendered plates.
    void CreateNameTags();
    // Makes and registers "<shadowedLine>" once for the scene (the GL context is current at load).
    void CreateShadowedLineTexture();
    void ColourTelemetryRows();
    // The static map of the course and the followed car's reflection map ("reflectionLevel"
    // 1..3); released with the replay, giving the device its earlier reflection back.
    void SetUpEnvironmentMaps();
    void ReleaseEnvironmentMaps();
    void UpdateReflection();
    // The room mirror of the followed car: loaded for it, its camera at the driver's eye looking
    // back, the other cars in it; off in the views from outside and while "rearview" is held.
    void LoadRoomMirror();
    void LayoutRoomMirror();
    void UpdateMirrorCamera();
    // The recorded knocks of the frames just reached, at most kMaxSounds at once.
    void PlayCollisionSounds();
    // Drops the knocks that ended; the effects' volume glides towards its target.
    void UpdateSounds(int frameMs);
    // The target: the player's volume while the replay moves, silence (at once) otherwise.
    void UpdateEffectVolume(bool atEnd, bool dragging);
    void ReleaseSounds();
    // The followed car's toy hangs in the cockpit views under the mirror.
    void UpdateToyDisplay();
    // A jump contest's three best jumps, from the rebuilt ranks.
    void FillJumpRanking();
    void HandleFrameActions();

    // The handlers of the scene's two action tables (OnAction): the controls by their widget's
    // id, the menus' actions by name. Each takes the action.
    bool DoStepUser(Widget* source, DataNode* action);
    bool DoTogglePause(Widget* source, DataNode* action);
    bool DoStop(Widget* source, DataNode* action);
    bool DoHalt(Widget* source, DataNode* action);
    bool DoPlayForward(Widget* source, DataNode* action);
    bool DoPlayBackward(Widget* source, DataNode* action);
    bool DoJumpToEnd(Widget* source, DataNode* action);
    bool DoFastForward(Widget* source, DataNode* action);
    bool DoRewind(Widget* source, DataNode* action);
    bool DoChangeSpeed(Widget* source, DataNode* action);
    bool DoToggleLoop(Widget* source, DataNode* action);
    bool DoOpenReplayList(Widget* source, DataNode* action);
    bool DoPlaySelectedReplay(Widget* source, DataNode* action);
    bool DoTimeFactorSlider(Widget* source, DataNode* action);
    bool DoCameraCombo(Widget* source, DataNode* action);
    bool DoCameraChanged(Widget* source, DataNode* action);
    bool DoUserCombo(Widget* source, DataNode* action);
    bool DoTimeFactorEdit(Widget* source, DataNode* action);
    bool DoScrubEdit(Widget* source, DataNode* action);
    bool DoInterpolation(Widget* source, DataNode* action);
    bool DoGraphKey(Widget* source, DataNode* action);
    bool DoClearGraphKeys(Widget* source, DataNode* action);
    bool DoTimeScrub(Widget* source, DataNode* action);
    bool DoToggleOptions(Widget* source, DataNode* action);
    bool DoCrop(Widget* source, DataNode* action);
    bool DoGraphCursor(Widget* source, DataNode* action);
    bool DoSaveReplay(Widget* source, DataNode* action);
    bool DoBack(Widget* source, DataNode* action);
    bool DoRewardContinue(Widget* source, DataNode* action);
    bool DoDefaultSettings(Widget* source, DataNode* action);
    bool DoExit(Widget* source, DataNode* action);
    bool DoShow(Widget* source, DataNode* action);

    // The player's and the debug panel's controls, found once at load (FindControls); each is
    // null when the scene's windows have no such widget (the plain player has no graph).
    struct Controls {
        ReplayGraph* graph = nullptr;                  // "graph"
        ListWidget* instant = nullptr;                 // "instant": the graph's telemetry keys
        ListWidget* replayList = nullptr;              // "replayList"
        ComboWidget* cameraCombo = nullptr;            // "cameraTypeCombo"
        ComboWidget* userCombo = nullptr;              // "userSelectCombo"
        NumberSlider* timeFactorSlider = nullptr;      // "timeFactorSlider"
        EditWidget* timeFactorEdit = nullptr;          // "timeFactorEdit"
        EditWidget* scrubEdit = nullptr;               // "scrubEdit"
        ScrubWidget* timeScrub = nullptr;              // "timeScrub"
        ReplayOptionWindow* optionWindow = nullptr;    // "replayOptionWin"
    };
    void FindControls();
    Controls controls;

    ReplayPlayer player;
    std::string returnScene = "newGarage";
    RewardWindow* rewards = nullptr;             // the podium, once shown (owned by the window manager)
    RacingCamera* racingCamera = nullptr;       // the UI's "racingCamera" (not owned); null: the chase camera
    static constexpr int kRankRowCount = 12;
    RankWindow* rankWindow = nullptr;            // the race's, loaded into this scene (not owned)
    MiniMapWidget* miniMap = nullptr;            // inside the race's "miniMapWin" (not owned)
    int rowUsers[kRankRowCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int shownRows = -1;
    GaugePanel gauges;                           // the race's dials and gauges, loaded here
    bool gaugesReady = false;
    int dashboardUser = -1;                      // the user whose dashboard the dials show
    ResultsWindow* results = nullptr;            // the race's, loaded here (not owned)
    std::unique_ptr<DriftPointWidgetSet> drift;  // null when the race's drift windows are missing
    std::vector<float> tagAspects;               // per user: label width / height, 0 for none
    std::vector<std::u16string> tagNames;
    std::vector<int> tagRanks;                   // per user, this frame's
    NameTagLabels tagLabels;                     // per racing user, rendered on first sight
    RefPtr<Texture> shadowedLine;                // "<shadowedLine>": the tag markers' texture
    int cameraMode = 0;
    int graphColours = 0;                        // the curves coloured since the graph was cleared
    std::vector<std::string> replayList;
    std::u16string title;
    std::string lastSaved;
    bool options[kReplayOptionCount] = {};
    bool hudHidden = true;
    std::uint32_t lastUpdate = 0;
    bool haveLastUpdate = false;
    float effectVolume = 1.0f;   // the player's setting, given back when the last replay scene goes
    float volumeTarget = 0.0f;
    Sound* sounds[kMaxSounds] = {};
    int soundCount = 0;
    int heardKnocks = 0;                         // knocks started since the scene loaded
    RefPtr<Camera> mirrorCamera;
    std::unique_ptr<RoomMirror> roomMirror;
    int mirrorUser = -1;                         // the user the mirror was loaded for
    Entity* toyEntity = nullptr;                 // of the scene's world
    Car* toyCar = nullptr;                       // the car whose toy hangs in it
    std::unique_ptr<EnvironmentMap> reflection;
    Car* reflectedCar = nullptr;
    std::unique_ptr<EnvironmentMap> staticReflection;
    RefPtr<Texture> previousCubeMap;             // the device's reflection before the static map
    MotionBlurSettings motionBlur;
    RaceChat chat;
    bool chatReady = false;
    bool chatKeyDown = false;
    bool serverLost = false;
    std::uint32_t setUpMs = 0;                   // the scene's own set-up before the replay loads
};
