#pragma once
// RaceHud: the race scene's head-up display. It finds the display's widgets in the scene's
// windows once, at load, and brings them up to the race every frame: the race clock and the speed
// trophies, the fuel, durability and tyre gauges with the fuel warning, the pedal bars, the
// dashboard of the followed car, the mini-map's markers, the standings and the drift score; at
// the end it fills the results window and runs it until the player continues.
//
//     RaceHud hud;
//     if (!hud.Build(*windowManager, race, course, viewSlot, observer)) ... back to the garage
//     ... each frame: hud.Update(frame);   at the end: hud.ShowResults(rows, count);
//
// Required widgets (a missing one is one log line and a refused build): "rankWin", "resultsWin",
// "miniMapWidget", "dashboard", "currentLapTime", "totalTime", "zeroToHundred",
// "zeroToHundredTitle", "gasGauge", "gasPumpImg", "damageGauge", "frontLeftTire",
// "frontRightTire", "backLeftTire", "backRightTire", "accelMeter", "brakeMeter"; the booster's
// "boosterWin" ("boosterPan", "boosterEmpty", "boosterTimer") and "boosterMeterWin"
// ("boosterGauge", "boosterOverHeated"); the pit's "pitStopWin" ("pitStopLabel",
// "pitStopTimeLabel", "pitStopTroubleLabel"); the controls' "inputWin" with "steeringWin" (the
// pedal bars are the gauge panel's) and,
// with mouse steering, "steerGaugeWin" ("steerGauge", "steerKnob"); the last lap's
// "myLapTimeWin" ("myLapTime"). The drift display (GetDrift) is the scene's to set up. Main
// thread only.

#include "game/RaceFlow.h"
#include "scenes/hud/DriftPointWidgetSet.h"
#include "scenes/hud/GaugePanel.h"
#include "scenes/hud/SteerKnob.h"
#include "scenes/race/RaceChat.h"

#include <cstdint>
#include <string>

class Course;
class Gauge2Widget;
class LabelWidget;
class MiniMapWidget;
class RaceDashboardWidget;
class RaceSim;
class RankWindow;
class ResultsWindow;
class Sound;
class Widget;
class WindowManager;
struct RaceResultRow;

// What the display needs of the race each frame.
struct RaceHudFrame {
    int frameMs = 0;
    std::uint32_t deviceMs = 0;     // the device clock (the dashboard's blink)
    std::int32_t simulatedMs = 0;
    std::int32_t raceStartMs = 0;
    RaceState state = kRaceLoading;
};

class RaceHud {
public:
    static constexpr float kLowFuel = 0.1f;
    static constexpr int kMapZoomOutSteps = 3;   // the map's zoom from its closest to the course's size
    static constexpr float kPedalBarHeight = GaugePanel::kPedalBarHeight;

    RaceHud();
    ~RaceHud();
    RaceHud(const RaceHud&) = delete;
    RaceHud& operator=(const RaceHud&) = delete;

    // Finds the widgets and sets up the followed slot; false after one log line.
    bool Build(WindowManager& windows, RaceSim& race, const Course* course, int viewSlot, bool observer);
    void Update(const RaceHudFrame& frame);
    // The display follows another racer: map, dashboard, rank colours.
    void SetViewSlot(int slot);
    int GetViewSlot() const { return viewSlot; }
    // The rank rows from the ranking; withState shows the loading state and kick buttons.
    void RefreshRankWindow(bool withState);
    // The observer rows: the names of the watching seats 12 and 13.
    void ShowObservers();
    void SetKickEnabled(bool on);
    // The seat finished loading.
    void OnSlotLoaded(int slot);
    void RemoveRacer(int slot);
    // Opens the results window with the rows given.
    // jumpMode: the rows show jump distances in place of times.
    void ShowResults(const RaceResultRow* rows, int count, const char16_t* replayName, bool jumpMode = false);
    // The results window runs (its close and its continue); true once it is done.
    bool UpdateResults(int frameMs);
    bool IsShowingResults() const;

    // The tyre icon's colour for a wear stage and the wear into it.
    static void TyreColour(int stage, float wear, float out[4]);

    RankWindow* GetRankWindow() const { return rank; }
    ResultsWindow* GetResultsWindow() const { return results; }
    MiniMapWidget* GetMiniMap() const { return miniMap; }
    RaceDashboardWidget* GetDashboard() const { return panel.GetDashboard(); }
    DriftPointWidgetSet& GetDrift() { return drift; }
    RaceChat& GetChat() { return chat; }
    bool IsFuelWarning() const { return fuelWarning; }
    // The last lap's time shows for a moment ("myLapTimeWin").
    void ShowLastLap(std::int32_t lapMs);
    // Mouse steering: the knob under the steering gauge follows the steering axis.
    bool IsMouseSteering() const { return steerKnob.IsMouseSteering(); }
    // The steering wheel turns by the car's steering times this (the wheel's lock).
    static constexpr float kSteerWheelScale = 2.5f;
    int GetDriftScore() const { return driftScore; }
    std::uint8_t GetTrophies() const { return trophies; }

private:
    void UpdateRaceClock(const RaceHudFrame& frame);
    void UpdateGaugePanel(const RaceHudFrame& frame);
    void UpdateInputGauges(const RaceSimGauges* gauges);
    void UpdateBooster();
    void UpdatePitWindow();
    void UpdateMap();
    void SetupDashboard();
    bool BuildPanels(WindowManager& manager);
    void ShowWindow(WindowWidget* window, bool show);

    WindowManager* windows = nullptr;
    RaceSim* race = nullptr;
    bool observer = false;
    int viewSlot = -1;
    RankWindow* rank = nullptr;
    ResultsWindow* results = nullptr;
    MiniMapWidget* miniMap = nullptr;
    LabelWidget* lapTime = nullptr;
    LabelWidget* totalTime = nullptr;
    LabelWidget* zeroTo = nullptr;
    LabelWidget* zeroToTitle = nullptr;
    LabelWidget* gasPump = nullptr;
    GaugePanel panel;
    DriftPointWidgetSet drift;
    RaceChat chat;
    Sound* gasWarning = nullptr;   // owned
    bool fuelWarning = false;
    std::uint8_t trophies = 0;     // bit k-1: 0-100k km/h shown
    int driftScore = 0;
    int shownOrder[12] = {};       // the slot shown in each rank row, -1 none
    int shownCount = -1;
    bool shownWithState = false;
    std::string dashboardName;
    std::int32_t lastClockMs[2] = {-1, -1};

    // The booster: the icon and its signs while the car has one, the meter while it is wanted.
    WindowWidget* boosterWin = nullptr;
    WindowWidget* boosterMeterWin = nullptr;
    LabelWidget* boosterPan = nullptr;
    Widget* boosterEmpty = nullptr;
    Widget* boosterTimer = nullptr;
    Widget* boosterOverHeated = nullptr;
    Gauge2Widget* boosterGauge = nullptr;
    int boosterShown = -1;             // the signs last shown (bits), -1 none yet
    float boosterGaugeShown = -1.0f;
    // The pit stop of the player's car.
    WindowWidget* pitStopWin = nullptr;
    LabelWidget* pitStopLabel = nullptr;
    LabelWidget* pitStopTimeLabel = nullptr;
    LabelWidget* pitStopTroubleLabel = nullptr;
    std::uint32_t pitStops = 0;        // the stops and leaves last shown
    std::uint32_t pitLeaves = 0;
    bool pitExtraShown = false;
    std::int32_t pitElapsedShown = -1; // centiseconds
    bool pitClosing = false;           // the window closes at pitCloseAt (device ms)
    std::uint32_t pitCloseAt = 0;
    // The controls: the steering wheel, and with mouse steering the knob on its gauge.
    WindowWidget* inputWin = nullptr;
    Widget* steeringWin = nullptr;
    SteerKnob steerKnob;
    // The last lap.
    WindowWidget* myLapTimeWin = nullptr;
    LabelWidget* myLapTime = nullptr;
    bool lastLapClosing = false;
    std::uint32_t lastLapCloseAt = 0;  // device ms
    std::uint32_t deviceNow = 0;
};
