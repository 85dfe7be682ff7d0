#pragma once
// RacingScene ("racing"): one race from the loaded course to the return to the garage. The race
// itself runs headless in RaceSim (game/RaceSim.h, over RaceRun: the cars, their progress and assists, the
// replay) and its state machine in RaceFlow (game/RaceFlow.h: loading, clock agreement, transfer,
// ready, countdown, racing, finish, results); the scene joins them to the game session's events,
// the windows of the race, the sounds and the racing camera on the viewed car (RaceViews.cpp).
//
// Windows it drives (from the UI data, each optional): "taTransferWin", "raceReadyWin" with
// "timeToStartLabel", "startSignWin" with "startSignLabel", "bestRecordsWin", "lapWin" with
// "lapLabel" and "lapCountLabel", "finalLapWin", "leaderTimeWin" with "leaderTimeText" and
// "foreTimeText", "followerTimeWin" with "followerTimeText", "bestLapTimeWin" with
// "bestLapTime1".."bestLapTime3", "bestLapName1".."bestLapName3", "bestLapTimeMe" and
// "bestLapNameMe", "reverseWarnWin",
// "dirSignWin" (the corner signs, with the option "directionSign"), "teamPointWin",
// "endingCountWin" and "resultsWin" with "resultsText" (order, times and points until the results
// window has its own content: "resultsRow1".."resultsRow12").
//
// The head-up display (scenes/race/RaceHud.h: clock, gauges, dashboard, mini-map, standings,
// drift score, results) and the player's commands in the race (the race menu, chat macros,
// observing, the results' buttons; scenes/race/RacingSceneHud.cpp) sit beside the flow.
//
// Offline the session answers the ready, lap and end reports itself; the quick race of the
// debug scene (game/QuickRace.h) starts one. Main thread only.

#include "core/RefPtr.h"
#include "game/RaceContacts.h"
#include "game/RaceFlow.h"
#include "game/RaceNetStats.h"
#include "game/RaceSim.h"
#include "render/AnimationManager.h"
#include "game/MotionBlurSettings.h"
#include "game/NameTags.h"
#include "game/NameTag.h"
#include "render/TextRasterizer.h"
#include "game/OpeningTour.h"
#include "game/RacingCamera.h"
#include "render/RaceCamera.h"
#include "game/session/CommunityListener.h"
#include "platform/ThreadTimes.h"
#include "scenes/ClientScene.h"
#include "scenes/race/NameTagLabels.h"

#include <memory>
#include <string>
#include <vector>

class Course;
class EnvironmentMap;
class LabelWidget;
class ListWidget;
class Font;
class RaceHud;
class RoomMirror;
class Texture;
class RewardWindow;
class WindowWidget;

class RacingScene : public ClientScene, public RaceListener, public RoomListener, public RaceFlowHost,
                    public RaceProgressEvents, public RaceModeEvents, public CommunityListener {
public:
    RacingScene();
    ~RacingScene() override;

    void OnLoad(DataNode* definition) override;
    void Update(std::uint32_t now) override;
    // The racing bindings: the driving axes follow the devices each frame (the menus get none).
    bool UpdateInput() override;
    // The camera's keys and mouse (RaceViews.cpp).
    bool OnMouse(const InputEvent& event) override;
    bool OnKey(const KeyMessage& message) override;
    // The main camera's perspective: "fov" of the scene data, near 0.1, the race's far clip.
    void OnViewportChanged() override;
    // The name tags over the other cars.
    void DrawUnderUi() override;
    // The room mirror over the display (RaceMirror.cpp).
    void DrawOverUi() override;
    // The viewed car's room mirror; null before the race's views stand.
    RoomMirror* GetRoomMirror() const { return roomMirror.get(); }
    // The world, then the motion blur ("motionBlur" samples, over 1) and the screen glow.
    void DrawWorld(const std::int32_t* viewport) override;
    // How often the world was drawn (once a frame whatever the filters do).
    int GetWorldDrawCount() const { return worldDraws; }
    const MotionBlurSettings& GetMotionBlur() const { return motionBlur; }
    // The cube map round the viewed car ("reflectionLevel" 1 to 3); null without one.
    const EnvironmentMap* GetReflection() const { return reflection.get(); }
    // The course's static cube map; null when it could not be made.
    const EnvironmentMap* GetStaticReflection() const { return staticReflection.get(); }

    // The computer drives the local car from the start (the race demo tool; a test).
    static void SetLocalAutopilot(bool on);
    // The computer takes the local car ms after the start signal (-1: not; the play-through's
    // hook for a car that stands first, or with keysFirst that the player's keys drive first).
    static void SetLocalAutopilotAfter(std::int32_t ms, bool keysFirst = false);
    // The booster key held down for the local car whatever the devices say (the race demo tool
    // fires the booster so).
    static void SetLocalTurboHeld(bool held);

    // RaceListener.
    void OnTimeSyncReply(std::uint32_t clientClock, std::uint32_t serverClock) override;
    void OnRestartRace() override;
    void OnBeginRace(std::uint32_t start, std::uint32_t time, int count, const RaceRecord* records) override;
    void OnBeginRaceWithRecords(std::uint32_t start, std::uint32_t time, int count, const RaceRecord* records) override;
    void OnBeginRaceShort(std::uint32_t start) override;
    void OnEndRace() override;
    void OnRaceEnding(int count, const RaceReward* results, const bool* levelUps, const DriverInfo& driver,
                      int listCount, const ByteList* lists) override;
    void OnLapUpdate(int seat, int lap, std::uint32_t time) override;
    void OnCarStateUpdate(int seat, const CarSnapshot& state) override;
    void OnCarInput(int seat, int count, const CarControls* inputs) override;
    void OnUploadFilesDone() override;
    void OnStartLoading() override;
    void OnRecv1146(int seat) override;
    void OnSlotRaceValue(int seat, int value) override;
    // A jump's result (the jump contest, RacingSceneJump.cpp).
    void OnJumpResult(const JumpResult& result) override;
    // RoomListener.
    void OnUserLeftChannel(int seat) override;
    void OnLeftChannel() override;
    void OnTimer4() override;
    // CommunityListener: the race's chat lines.
    void OnChatMessage(int kind, const char16_t* sender, const char16_t* text) override;
    Widget* GetChatEdit() override;

    // The player's commands: window actions ("watchReplay", the results window's button, shows
    // the race just run in the replay scene), the cancel key, the race menu.
    bool OnAction(Widget* source, DataNode* action) override;
    bool HandleCancel(int command) override;
    void ToggleRaceMenu(bool show);
    // The racing actions of the frame: menu, chat macros, screenshot.
    void HandleRaceInput(std::uint32_t now);
    // Chat macro n (0-7) pressed at now (device ms): sent, or refused with the quota line when
    // the last one went out too recently.
    void SendChatMacro(int n, std::uint32_t now);
    // The name tags over the other cars: 0 and 1 drawn, 2 none (the back-quote key steps it).
    int GetNameTagMode() const { return nameTagMode; }
    // The border tags of name-tag mode 1: how many the last frame drew, and a seat's tag (null
    // before it was first needed).
    int GetBorderTagsDrawn() const { return borderTagsDrawn; }
    const NameTag* GetBorderTag(int slot) const;
    // Follows the racer of a rank (or the first), or steps through them.
    void ObserveRank(int rank);
    void ObserveStep(int direction);
    // The emergency refuel bought by "emergencyRefuel", one step of it (held while it stands).
    void UpdateRefuel(int stepMs);
    bool IsRefuelling() const { return refuel.active; }
    RaceHud* GetHud() const { return hud.get(); }
    bool IsMenuOpen() const { return menuOpen; }

    // RaceFlowHost.
    std::int32_t GetSimulatedTime() const override;
    void Simulate(int frameMs) override;
    void PlayOpening(int frameMs) override;
    void SendTimeSync(std::uint32_t nowMs) override;
    void OnTransfer() override;
    void OnTransferDone() override;
    void ReportReady() override;
    void OnCountdownStart(int seconds) override;
    void OnCountdownTick(int secondsLeft) override;
    void OnStart(std::int32_t raceStartTime) override;
    void OnRaceOver() override;
    void OnResults() override;
    void OnLeave() override;
    void OnTransferOutTimeout() override;

    // RaceProgressEvents.
    void OnLapLabel(int lap) override;
    void OnFinalLap() override;
    void OnReportLap(int lap, std::int32_t lapMs) override;
    void OnLocalFinished(std::int32_t deadline) override;
    // The player's own finish opens the finish window, whether or not the team is through.
    void OnRacerFinished(int slot) override;
    void OnLapCompleted(int slot, int lap, std::int32_t lapMs) override;
    // A time attack's lap: a new record opens "taNewRecordWin" with "taNewTimeLabel".
    void OnTimeAttackResult(std::int32_t lapMs, bool newRecord) override;
    void OnSign(const std::string& texture) override;
    void OnGap(const char* key, float seconds) override;
    void OnWrongWay(bool show) override;
    void OnBestLap(int place, std::int32_t lapMs, int slot) override;
    void OnTeamScore(int other, int own, bool open) override;
    // RaceModeEvents: online the server hears of the local car's collisions.
    void OnLocalCollision(int kind) override;
    // The local car's damage: its repair price shows for a moment.
    void OnLocalDamage(float lost) override;
    // A hard touch of the viewed car jolts the wheel.
    void OnViewedJolt(float strength) override;
    // The booster's first burn uses the part up.
    void OnPartUsed(int partType, int partId) override;

    const RaceFlow& GetFlow() const { return flow; }
    RaceSim& GetRace() { return *race; }
    bool HasRacers() const { return hasRacers; }
    // The three paths of the race's replays in the player's folder.
    const std::string& GetTempReplayPath() const { return tempReplayPath; }
    const std::string& GetLastReplayPath() const { return lastReplayPath; }
    // The results text "resultsWin" shows (order, times and points).
    const std::u16string& GetResultsText() const { return resultsText; }
    RacingCamera* GetRacingCamera() const { return racingCamera; }
    const OpeningTour& GetOpeningTour() const { return openingTour; }

private:
    // Leaving the race (whichever way) costs the installed staff one race of their contracts, once.
    void ConsumeStaffRace();
    // The frame times of this race, from the scene's first frame to the results: logged once
    // with the results ("RacingScene: frame times; frames= mean_ms= p95_ms= worst_ms=").
    void LogFrameTimes();
    std::vector<std::uint32_t> frameTimes;
    std::uint32_t lastFrameAt = 0;
    static constexpr std::uint32_t kLongFrameMs = 250;   // a frame this long is logged
    bool frameTimesLogged = false;

    // The racing frames' times, then the frame profiler's sections, each over "raceProfileFrames"
    // racing frames, logged once ("RacingScene: racing frame times", "RacingScene: frame
    // profile"; RacingSceneProfile.cpp); a run still going ends with the scene.
    void UpdateFrameProfile();
    void EndFrameProfile();
    // What each of the program's threads (the GL driver's among them) used a frame over the first
    // run ("RacingScene: racing frame cpu").
    void LogThreadTimes(int frames);
    int frameProfileSettled = 0;       // racing frames seen before the run
    // "raceShotMs": the screenshot of the first frame that far into the race (RacingSceneProfile.cpp).
    void UpdateDeveloperShot();
    bool developerShotTaken = false;
    bool frameProfileRunning = false;
    bool frameProfileWaits = false;    // the second run: the sections wait for the GL
    bool frameProfileLogged = false;
    std::vector<ThreadCpuTime> frameProfileCpu;   // the threads' times when the first run began

    bool BuildRace();
    // The head-up display's hooks (scenes/race/RacingSceneHud.cpp).
    bool BuildHud();
    void UpdateHud(std::uint32_t now);
    void ShowResults();
    void SetViewSlot(int slot);
    void OnCountdownHud();
    void OnRacerLeftHud(int seat);
    // "observerIcon" shows while another seat watches the player's car (never to an observer).
    void UpdateObserverIcon();
    // An empty tank off the pit lane offers the paid refuel ("emergencyRefuelWin").
    void UpdateRefuelOffer();
    // The window manager hides the pointer while the player only drives; it gives it back
    // wherever a click is wanted (a racer's, never a watcher's: he picks racers to follow).
    void UpdateCursorControl();
    // Writes through a label found at load; a missing one (logged at load) takes nothing.
    static void SetLabel(LabelWidget* label, const std::u16string& text);
    // The widget of that id in the named window, of class T; null when either is missing.
    template <class T>
    T* FindInWindow(const char* window, const char* id) const;
    // The same for a label the race writes to: a missing one is logged here, once.
    LabelWidget* FindLabel(const char* window, const char* id) const;
    // The windows the race writes to again and again, found once at load.
    void FindWindows();
    // "bestLapTimeWin": every place's time and name, and the viewed racer's own best.
    void RefreshBestLaps();
    // "bestRecordsWin": a time attack's records board ("bname%d", "brecord%d", "bmyrecord").
    void RefreshRecordsBoard();
    // A time attack's exit (the race menu's exit): the laps are kept, the files uploaded and the
    // room left once the session answers. Once only.
    void ExitTimeAttack();
    void SaveTimeAttack();

    // The handlers of the race's action table (OnAction); each takes the action.
    bool DoObservePrev(Widget* source, DataNode* action);
    bool DoObserveNext(Widget* source, DataNode* action);
    bool DoCancel(Widget* source, DataNode* action);
    bool DoRewardContinue(Widget* source, DataNode* action);
    bool DoWatchReplay(Widget* source, DataNode* action);
    // "raceExit", "timeAttackExit": a racer's time attack ends through its own exit; otherwise
    // (a watcher's time attack keeps the laps he saw) the room is left for the garage.
    bool DoRaceExit(Widget* source, DataNode* action);
    // "raceSaveExit", "raceViewExit": the race kept, the room left; the view exit watches it.
    bool DoSaveExit(Widget* source, DataNode* action);
    bool DoDurateStartSignWin(Widget* source, DataNode* action);
    bool DoRestart(Widget* source, DataNode* action);
    bool DoQuit(Widget* source, DataNode* action);
    bool DoCloseStartSignWin(Widget* source, DataNode* action);
    bool DoEmergencyRefuel(Widget* source, DataNode* action);
    bool DoSaveResultsReplay(Widget* source, DataNode* action);
    // The race's recording closed (it becomes the last replay) and copied to path, or to the
    // replay of that name in the player's folder; saved is the file written (a counter added
    // when the name is taken), empty after a log line when nothing was saved.
    bool KeepRecordingAs(const std::string& path, std::string& saved);
    bool KeepRecording(const std::u16string& name, std::string& saved);
    // "durateStartSignWin"'s timed close of the start sign.
    std::unique_ptr<DataNode> closeStartSignAction;
    // The records of the begin event: the player's own best and the course's best three.
    void FillBestRecords(std::uint32_t myRecord, int count, const RaceRecord* records);
    // The name of a room seat (empty outside the seats).
    std::u16string SeatName(int slot) const;
    void OpenWindow(const char* name);
    void CloseWindow(const char* name);
    // The player's own music (game/CustomMusic.h): a new track at the countdown (restart) and
    // whenever none plays while racing; nothing when "backgroundMusic" says the game's own.
    void PlayCustomMusic(bool restart);
    // The selected owned car's wear (RacingSceneWear.cpp): its durability and kilometres left
    // given to the local car at the start, the race's wear reported at the end.
    void LoadCarWear();
    void ReportCarWear();
    // The reward window (RacingSceneRewards.cpp): filled at the race's end, opened after the
    // results, updated while open, closed by its continue button.
    void FillRewards(int count, const RaceReward* results, const bool* levelUps, const DriverInfo& driver,
                     int queenGroupCount, const ByteList* queenGroups);
    // The race's rewards are for this player and not yet opened (offline, with an own record).
    bool RewardsDue() const;
    bool OpenRewards();
    void UpdateRewards(int frameMs);
    // The jump contest (RacingSceneJump.cpp): the local jumps reported, the turn passed, the
    // jump windows and the ranking's labels.
    void SetupJumpWindows();
    void UpdateJumps(int frameMs);
    void OnNextJumper();
    void UpdateJumpRanking();
    void OnJumperLeft(int seat);
    std::u16string RacerName(int slot) const;
    // The developer's statistics (RacingSceneDebug.cpp): the network table once a second, the
    // assist values and the viewed car's gate, drawn into the debug windows when they are open.
    void SetupDebugWindows();
    void UpdateNetStats(int frameMs);
    void UpdateDebugWindows();
    void ToggleDebugWindows();
    // The views (RaceViews.cpp): the racing camera, shadows and skid marks, the opening tour.
    void SetupViews();
    void SetupMotionBlur();
    void SetupReflections();
    // At night: the beam's picture, and the local car's lights on for the start.
    void SetupHeadlights();
    // The viewed car's beam thrown on the course while its lights are on (nights only).
    void UpdateHeadlights();
    void RenderStaticReflection();
    void UpdateReflection();
    void DrawNameTags();
    // Name-tag mode 1 (RaceBorderTags.cpp): every other racer's tag at the screen's border.
    void DrawBorderTags();
    // Renders the name tag of every other racer that has none yet (the GL context is current
    // while drawing); the viewed racer's own car carries none.
    void CreateNameTags();
    void SetupCarLooks();
    void PlaceOpeningCameras();
    void PlayOpeningCamera(std::uint32_t now);
    void UpdateCamera(int frameMs);
    // Opens a window that closes itself after ms of simulated time.
    void ShowFor(const char* name, int ms);
    void CloseTimedWindows();

    // The room mirror (RaceMirror.cpp): made with the views, loaded from the viewed car's mirror
    // record (again when another car is viewed), shown by the mirror's rules every frame.
    void SetupRoomMirror();
    void LoadRoomMirror();
    void LayoutRoomMirror();
    void UpdateRoomMirror();
    // The rear-view camera at the viewed car's pilot, looking back; false without that car.
    bool UpdateMirrorCamera();
    void ToggleRoomMirrorKey();
    void RemoveMirrorCar(int seat);
    RefPtr<Camera> mirrorCamera;
    std::unique_ptr<RoomMirror> roomMirror;
    int mirrorLoadedSlot = -1;

    RaceFlow flow;
    std::unique_ptr<RaceSim> race;
    std::unique_ptr<Course> course;
    AnimationManager animations;
    RacingCamera* racingCamera = nullptr;       // the UI's, or ownCamera
    std::unique_ptr<RacingCamera> ownCamera;
    OpeningTour openingTour;
    bool tourShown = false;                     // the tour placed the camera last
    float fieldOfView = 45.0f;                  // degrees, vertical
    MotionBlurSettings motionBlur;
    float storedBlur = 0.0f;                    // the blur filter's strength before the race's
    int worldDraws = 0;
    std::unique_ptr<EnvironmentMap> reflection;
    // The course's sky and distant scenery round the viewed car's place on the grid, rendered
    // once at load: the device's cube map while the race runs (what a body without a map of its
    // own reflects); the cube map it replaced comes back with the scene's end.
    std::unique_ptr<EnvironmentMap> staticReflection;
    RefPtr<Texture> previousCubeMap;
    bool replayFollows = false;   // the scene asked for goes on to this race's replay
    int nameTagMode = 0;                        // 2: no name tags
    RefPtr<Font> nameFont;
    std::vector<NameTagEntry> tagEntries;
    std::vector<NameTagState> tagStates = std::vector<NameTagState>(kDriverSlotCount);
    std::vector<float> tagAspects = std::vector<float>(kDriverSlotCount, 0.0f);
    std::vector<float> tagScales = std::vector<float>(kDriverSlotCount, 1.0f);
    // The other racers' name tags by seat, made when first drawn (CreateNameTags).
    NameTagLabels nameTags;
    int borderTagsDrawn = 0;
    bool online = false;
    bool observer = false;
    bool hasRacers = false;
    bool raceRefused = false;          // the room gave no course or no car of the player's to race
    bool recording = false;
    bool timeAttack = false;
    bool night = false;                // the room's time of day: the course's night, headlights
    bool attackSaved = false;          // the time attack's laps were kept (its exit ran)           // game mode 2: laps against the ghost
    int mySlot = 0;
    int viewSlot = 0;
    int lapCount = 3;
    std::uint32_t lastInputTime = 0;   // device ms of the last input update
    std::uint32_t emptyStateLogged = 0;   // seats whose states for no car were logged
    std::uint32_t emptyInputLogged = 0;
    std::int32_t lastResultsMs = 0;
    std::string datedReplayPath;
    std::string tempReplayPath;
    std::string lastReplayPath;
    std::u16string resultsText;
    struct TimedWindow {
        const char* name;
        std::int32_t closeAt;   // simulated ms
    };
    std::vector<TimedWindow> timedWindows;
    static constexpr int kSignShowMs = 2000;   // how long a corner sign stays, simulated ms
    static constexpr int kDamageCostShownMs = 2000;   // how long a collision's repair price stays
    WindowWidget* signWindow = nullptr;        // "dirSignWin"; null with the option "directionSign" off
    RewardWindow* rewardWindow = nullptr;      // "rewardWin", found at load; null without one
    // The developer windows' widgets the frames fill, found at load; null without them.
    LabelWidget* trackPointLabel = nullptr;    // "debug2Win" "trackPointLabel"
    LabelWidget* assistTotalLabel = nullptr;   // "debug2Win" "assistTotalLabel"
    ListWidget* assistList = nullptr;          // "debug2Win" "assistList"
    ListWidget* netStatsList = nullptr;        // "debug3Win" "debugList"
    // The labels the race writes to, found at load; null without them.
    struct Labels {
        LabelWidget* lap = nullptr;                                // "lapWin" "lapLabel"
        LabelWidget* lapCount = nullptr;                           // "lapWin" "lapCountLabel"
        LabelWidget* timeToStart = nullptr;                        // "raceReadyWin" "timeToStartLabel"
        LabelWidget* newRecordTime = nullptr;                      // "taNewRecordWin" "taNewTimeLabel"
        LabelWidget* followerGap = nullptr;                        // "followerTimeWin" "followerTimeText"
        LabelWidget* leaderGap = nullptr;                          // "leaderTimeWin" "leaderTimeText"
        LabelWidget* foreGap = nullptr;                            // "leaderTimeWin" "foreTimeText"
        LabelWidget* bestLapTime[3] = {};                          // "bestLapTimeWin" "bestLapTime1".."3"
        LabelWidget* bestLapName[3] = {};                          // "bestLapTimeWin" "bestLapName1".."3"
        LabelWidget* bestLapTimeMe = nullptr;                      // "bestLapTimeWin" "bestLapTimeMe"
        LabelWidget* bestLapNameMe = nullptr;                      // "bestLapTimeWin" "bestLapNameMe"
        LabelWidget* recordName[kRaceSimRecordPlaces] = {};        // "bestRecordsWin" "bname0".."
        LabelWidget* recordTime[kRaceSimRecordPlaces] = {};        // "bestRecordsWin" "brecord0"..
        LabelWidget* myRecord = nullptr;                           // "bestRecordsWin" "bmyrecord"
        LabelWidget* otherTeam = nullptr;                          // "teamPointWin" "otherTeamLabel"
        LabelWidget* ownTeam = nullptr;                            // "teamPointWin" "ownTeamLabel"
        LabelWidget* damageCost = nullptr;                         // "damageCostWin" "damageCostLabel"
        LabelWidget* clampMethod = nullptr;                        // "debug2Win" "clampMethod"
        LabelWidget* collisionShape = nullptr;                     // "debug2Win" "collisionShape"
        LabelWidget* watchedName = nullptr;                        // "observerWin" "playerNameStatic"
        LabelWidget* refuelCost = nullptr;                         // "emergencyRefuelWin" "emergencyRefuelCost"
        LabelWidget* replayName = nullptr;                         // "raceMenuWin" "menuSaveFileName"
        LabelWidget* jumpTime = nullptr;                           // "jumpTimeWin" "jumpTime"
        LabelWidget* jumpName = nullptr;                           // "jumpResultWin" "jumpNameLabel"
        LabelWidget* jumpDistance = nullptr;                       // "jumpResultWin" "jumpDistanceLabel"
        LabelWidget* bestJumpName[3] = {};                         // "bestDistanceWin" "bestDistanceName1".."3"
        LabelWidget* bestJump[3] = {};                             // "bestDistanceWin" "bestDistance1".."3"
        LabelWidget* ownJump = nullptr;                            // "bestDistanceWin" "bestPlayerDistance"
    } labels;
    std::unique_ptr<RaceHud> hud;
    bool menuOpen = false;
    Refuel refuel;                       // the emergency refuel the player paid for
    bool refuelOffered = false;          // the empty tank's refuel window is open
    bool chatKeyDown = false;            // the chat key was down last frame
    std::vector<int> watchedSeat = std::vector<int>(kRoomSlotCount, -1);   // the seat each seat watches, -1 none
    std::uint32_t lastHudTime = 0;       // device ms of the last display update
    std::uint32_t lastStatsTime = 0;     // device ms of the last statistics update
    RaceNetStats netStats;
    bool debugShown = false;             // the developer's windows are open
    bool consumablesUsed = false;        // the start used the seat's consumables
    bool staffRaceConsumed = false;      // the installed staff paid this race off their contracts
};
