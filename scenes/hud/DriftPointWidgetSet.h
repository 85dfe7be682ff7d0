#pragma once
// DriftPointWidgetSet: the drift score of the followed car in the race, driving and replay
// scenes. While the car drifts it shows the drift's running points ("%1.0f!"); when the drift ends
// well the points gained ("+%d") with the success animation and sound, when it fails "Oops" with
// the failure animation and sound; and always the car's total. The scoring is the car's; this only
// reads the two numbers of its drift record: the total, and the current value (above 0 while a
// drift runs, 0 once it ended well, -1 when it failed).
//
//     DriftPointWidgetSet drift;
//     if (!drift.Init(*windowManager)) LogError("Drift Point Widget-Set init failed");
//     ... each frame: score += drift.Update(total, current);  drift.Tick(frameMs);
//
// Its widgets, all required, are "driftPointWin" and "driftingWin" (windows), "totalDriftPoint",
// "driftPointPlus", "driftPoint" (labels), "driftStart", "driftSucceed", "driftFailed". Each
// widget's animation is the one its UI data gives it. Main thread only.

class LabelWidget;
class Sound;
class Widget;
class ClientScene;
class WindowManager;
class WindowWidget;

class DriftPointWidgetSet {
public:
    DriftPointWidgetSet() = default;
    virtual ~DriftPointWidgetSet();
    DriftPointWidgetSet(const DriftPointWidgetSet&) = delete;
    DriftPointWidgetSet& operator=(const DriftPointWidgetSet&) = delete;

    // How long the end of a drift stays on the screen.
    static constexpr int kLingerMs = 1500;

    // Finds the widgets, opens the score window (the drifting one waits for a drift) and makes the sounds;
    // false, with one log line naming the missing widget, when one is not there.
    bool Init(WindowManager& windows);
    // The same from a scene's windows (ClientScene::RequireWidget): a missing widget throws Error
    // "Could not find widget '%s'"; true otherwise.
    bool Init(ClientScene& scene);
    // The points of a drift that ended well in this call, else 0.
    int Update(float totalPoints, float current);
    // The drifting window goes kLingerMs after the drift ended.
    void Tick(int ms);
    int GetRunningPoints() const { return running; }
    bool IsReady() const { return ready; }

private:
    // The widgets found: opens the score window and makes the sounds.
    void Start(WindowManager& windows);
    bool ready = false;
    WindowManager* manager = nullptr;
    int lingerMs = 0;   // left before the drifting window goes; 0 none pending
    int running = 0;   // points of the drift running; 0 idle
    WindowWidget* pointWin = nullptr;
    WindowWidget* driftingWin = nullptr;
    LabelWidget* total = nullptr;
    LabelWidget* plus = nullptr;
    Widget* start = nullptr;
    LabelWidget* point = nullptr;
    Widget* succeed = nullptr;
    Widget* failed = nullptr;
    Sound* succeedSound = nullptr;   // owned
    Sound* failedSound = nullptr;    // owned
};
