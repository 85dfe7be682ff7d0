/*
 * Lets a test drive the display by writing plain fields: it changes progress, gauges, booster or
 * pit between frames, and the display reads them back through the overridden getters at its next
 * update. The other overrides do no work and give fixed answers. Whether a racer exists is decided
 * by progress alone. The window texts know nothing of the race; the two sides meet only in the
 * display, which finds its widgets by the ids written here, so an id changed here must change
 * there too.
 */
#pragma once
// What the head-up display's tests and benchmarks stand it on: a race of their own making behind
// RaceSim's interface (a progress of the given racers, slot n at rank n; the gauges, booster and
// pit stop the test sets; cars standing 10 m apart; nothing runs, the test moves the race), and
// the display's windows as UI text laid out as the racing scene's data does (OtherWindowsText
// leaves out one widget by id).

#include "game/JumpContest.h"
#include "game/RaceAssists.h"
#include "game/RaceSim.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

// A race whose cars stand still: the progress is the test's, each slot's gauges too.
class StandInRace : public RaceSim {
public:
    // Fills progress and gauges at once, so the race can be queried without a call to Start. Ranks
    // count from 0: with four racers, slot 3 starts at rank 3.
    explicit StandInRace(int racers)
    {
        progress.Setup(nullptr, 3, 0, 0, 1);
        for (int slot = 0; slot < racers; ++slot) {
            progress.AddRacer(slot).rank = slot;
            gauges[slot].dashboard = "testDashboard";
            gauges[slot].topSpeed = 55.3f;
            gauges[slot].maxRpm = 8000.0f;
            gauges[slot].redRpm = 7000.0f;
        }
    }
    bool Start(const RaceSimSetup&) override { return true; }
    // The receiver is dropped, so no race event reaches it from here; a test calls the display's
    // own methods instead.
    void SetEvents(RaceProgressEvents*) override {}
    void SetRaceStart(std::int32_t) override {}
    int Simulate(int) override { return 0; }
    void UpdateCars(int) override {}
    // Stays 0 however often Simulate is called. A test that needs a moving clock passes its times
    // in the frame it hands to the display.
    std::int32_t GetSimulatedTime() const override { return 0; }
    RaceProgress& Progress() override { return progress; }
    CourseTrack* GetTrack() const override { return nullptr; }
    int GetRacerCount() const override { return int(progress.Racers().size()); }
    // index is a position in the racer list, from 0 to GetRacerCount() - 1, and is not checked. It
    // need not equal the slot once a racer has been removed.
    int GetSlot(int index) const override { return progress.Racers()[std::size_t(index)].slot; }
    bool HasRacer(int slot) const override { return progress.Find(slot) != nullptr; }
    // Without a racer in the slot it returns false and leaves the three outputs untouched. Slot 3,
    // for example, stands at x 30.
    bool GetCarPose(int slot, Vector3& position, Vector3& forward, Vector3& velocity) const override
    {
        if (!HasRacer(slot))
            return false;
        position = Vector3(float(slot) * 10.0f, 0.0f, 0.0f);
        forward = Vector3(0.0f, 1.0f, 0.0f);
        velocity = Vector3();
        return true;
    }
    void FinishRace() override {}
    bool SetAutopilot() override { return true; }
    int GetDriftPoints(int) const override { return 0; }
    float GetDurability(int) const override { return 100.0f; }
    float GetLifespanLeft(int) const override { return 0.0f; }
    void SetCarWear(int, float, float) override {}
    bool GetGauges(int slot, RaceSimGauges& out) const override
    {
        auto found = gauges.find(slot);
        // Both checks are needed: RemoveRacer leaves the slot's gauges in the map, and a test can
        // add gauges for a slot that has no racer.
        if (found == gauges.end() || !HasRacer(slot))
            return false;
        out = found->second;
        return true;
    }
    Car* GetCar(int) const override { return nullptr; }
    void RemoveRacer(int slot) override { progress.RemoveRacer(slot); }
    bool OnRemoteState(int, const CarSnapshot&) override { return false; }
    bool OnRemoteInputs(int, int, const CarControls*) override { return false; }
    void SetRemoteClockOffset(std::int32_t) override {}
    void OnLapUpdate(int, int, std::int32_t) override {}
    bool StopRecording() override { return false; }
    int GetRecordedFrames() const override { return 0; }
    RefuelReport UpdateLocalRefuel(Refuel& refuel, int) override
    {
        // Ends the refuelling on the first call, so a caller that loops while it is active does
        // not wait for a tank that nothing fills.
        refuel.active = false;
        return RefuelReport{};
    }
    void SetContactEvents(RaceModeEvents*) override {}
    void SetTurbo(bool) override {}
    // Derived from the display's window flag, so one write switches both answers, and assigning a
    // fresh RaceSimBooster takes the booster away.
    bool HasBooster() const override { return booster.display.window; }
    void CycleGhostMode() override {}
    int GetGhostMode() const override { return 0; }
    bool GetGhostPose(Vector3&) const override { return false; }
    std::int32_t GetGhostLapMs() const override { return 0; }
    bool ExitTimeAttack(const std::string&) override { return false; }
    RaceSimBooster GetBoosterDisplay() const override { return booster; }
    PitDisplay GetPitDisplay() const override { return pit; }
    const AssistReadout& GetAssistReadout() const override { return assists; }
    RaceSimBooster booster;
    PitDisplay pit;
    // Value-initialised because GetAssistReadout hands out a reference to it, and no code here
    // fills it first.
    AssistReadout assists{};
    bool GetNetRow(int, RacerNetRow&) const override { return false; }
    bool IsJumpMode() const override { return false; }
    const JumpContest& Jumps() const override { return jumps; }
    bool TakeLocalJump(JumpOutcome&) override { return false; }
    bool ApplyJumpResult(const JumpOutcome&) override { return false; }
    JumpTurn NextJumper(int) override { return JumpTurn::Stay; }
    JumpTurn OnJumperLeft(int) override { return JumpTurn::Stay; }
    std::int32_t GetJumpTimeLeft() const override { return 0; }
    JumpContest jumps;

    RaceProgress progress;
    // Keyed by slot, not by rank, so a racer keeps its gauges when the ranking changes.
    std::map<int, RaceSimGauges> gauges;
};

inline std::string RankWindowText()
{
    std::string text = "rankWindow ( id rankWin, bounds ( x 8, y 400, width 224, height 288 )";
    char line[256];
    // Twelve racer rows, then two observer rows. Ids count from 1 and start again for the
    // observers: r 11 gives rankNo12, r 12 gives rankObserverIcon1.
    for (int r = 0; r < 14; ++r) {
        const bool observer = r >= 12;
        const int n = observer ? r - 11 : r + 1;
        const char* prefix[4] = {observer ? "rankObserverIcon" : "rankNo", observer ? "rankObserverName" : "rankName",
                                 observer ? "rankObserverState" : "rankState", observer ? "rankObserverKick" : "rankKick"};
        for (int k = 0; k < 4; ++k) {
            // Each row sits 20 below the one before: y is 265 for the first and 5 for the last,
            // inside the window's height of 288. The columns start at x 4, 54, 104 and 154.
            std::snprintf(line, sizeof line, ", %s ( id %s%d, bounds ( x %d, y %d, width 40, height 18 )%s )",
                          k == 3 ? "button" : "label", prefix[k], n, 4 + 50 * k, 284 - (r + 1) * 20 + 1,
                          k == 0 ? ", background ( color \"#2060C0FF\" )" : "");
            text += line;
        }
    }
    return text + " )";
}

inline std::string ResultsWindowText()
{
    std::string text = "resultsWindow ( id resultsWin, bounds ( x 192, y 134, width 640, height 500 )";
    char line[200];
    // Row ids count from 0 here, unlike the rank window's: player0 at y 400 down to player11 at y
    // 92. The five labels of a row share the same bounds.
    for (int r = 0; r < 12; ++r)
        for (const char* kind : {"player", "rank", "carIcon", "name", "totalLap"}) {
            std::snprintf(line, sizeof line, ", label ( id %s%d, bounds ( x 0, y %d, width 60, height 26 ) )", kind, r,
                          400 - 28 * r);
            text += line;
        }
    return text + ", edit ( id saveFileName ), button ( id saveReplay ), button ( id continueBtn ) )";
}

// The display's other windows; skip leaves one widget out.
inline std::string OtherWindowsText(const char* skip)
{
    // Each entry is one whole widget, so leaving one out means not appending its string. The comma
    // straight after the id is part of the search below and must stay.
    const char* const widgets[] = {
        "miniMap ( id miniMapWidget, bounds ( x 0, y 0, width 200, height 200 ), myCircle ( color \"#FFD020FF\" ) )",
        "raceDashboard ( id dashboard, bounds ( x 200, y 0, width 500, height 240 ) )",
        "label ( id currentLapTime, bounds ( x 0, y 300, width 100, height 20 ) )",
        "label ( id totalTime, bounds ( x 0, y 320, width 100, height 20 ) )",
        "label ( id zeroToHundred, bounds ( x 0, y 340, width 100, height 20 ) )",
        "label ( id zeroToHundredTitle, bounds ( x 0, y 360, width 100, height 20 ) )",
        "gauge2 ( id gasGauge, bounds ( x 0, y 380, width 100, height 10 ), minValue 0, maxValue 1 )",
        "label ( id gasPumpImg, bounds ( x 0, y 400, width 30, height 20 ), text Fuel )",
        "gauge2 ( id damageGauge, bounds ( x 0, y 420, width 100, height 10 ), minValue 0, maxValue 100 )",
        "label ( id frontLeftTire, bounds ( x 0, y 440, width 10, height 10 ) )",
        "label ( id frontRightTire, bounds ( x 20, y 440, width 10, height 10 ) )",
        "label ( id backLeftTire, bounds ( x 0, y 460, width 10, height 10 ) )",
        "label ( id backRightTire, bounds ( x 20, y 460, width 10, height 10 ) )",
        "label ( id accelMeter, bounds ( x 40, y 8, width 10, height 0 ) )",
        "label ( id brakeMeter, bounds ( x 60, y 8, width 10, height 0 ) )",
    };
    // The smaller panels, each its own window.
    const char* const panels[] = {
        "window ( id boosterWin, bounds ( x 856, y 246, width 160, height 60 ), "
        "label ( id boosterPan, bounds ( x 4, y 4, width 52, height 52 ), text B ), "
        "label ( id boosterTimer, bounds ( x 60, y 8, width 96, height 22 ), text Charging ), "
        "label ( id boosterEmpty, bounds ( x 60, y 8, width 96, height 22 ), text EMPTY ) )",
        "window ( id boosterMeterWin, bounds ( x 856, y 310, width 160, height 44 ), "
        "gauge2 ( id boosterGauge, bounds ( x 8, y 22, width 144, height 14 ), minValue 0, maxValue 100 ), "
        "label ( id boosterOverHeated, bounds ( x 0, y 2, width 160, height 18 ), text \"Not ready\" ) )",
        "window ( id pitStopWin, bounds ( x 352, y 420, width 320, height 100 ), "
        "label ( id pitStopLabel, bounds ( x 64, y 62, width 248, height 30 ) ), "
        "label ( id pitStopTimeLabel, bounds ( x 64, y 32, width 248, height 28 ) ), "
        "label ( id pitStopTroubleLabel, bounds ( x 64, y 6, width 248, height 22 ), text Trouble ) )",
        "window ( id inputWin, bounds ( x 216, y 140, width 96, height 96 ), "
        "label ( id steeringWin, bounds ( x 8, y 8, width 80, height 80 ) ) )",
        "window ( id myLapTimeWin, bounds ( x 412, y 676, width 200, height 40 ), "
        "label ( id myLapTime, bounds ( x 76, y 8, width 118, height 24 ) ) )",
    };
    std::string text = "window ( id hudWin, bounds ( x 0, y 0, width 1024, height 768 )";
    // The closing comma keeps a skipped zeroToHundred from also matching zeroToHundredTitle. An
    // empty skip searches for "id ,", which no entry contains, so all are kept. skip must not be
    // null.
    for (const char* widget : widgets)
        if (!std::strstr(widget, (std::string("id ") + skip + ",").c_str()))
            text += std::string(", ") + widget;
    // Closes hudWin. The line break starts a new top-level node, which the loader opens as a
    // window of its own.
    text += " )\nwindow ( id dashboardWin, bounds ( x 0, y 0, width 10, height 10 ) )";
    for (const char* panel : panels) {
        std::string kept = panel;
        // The widget left out goes with its whole label.
        const std::string id = std::string("id ") + skip + ",";
        // Cuts only when skip names a widget inside this panel; a panel whose own window is named
        // is dropped whole further down.
        if (*skip && kept.find(id) != std::string::npos && kept.find("window ( " + id) == std::string::npos) {
            const std::size_t at = kept.find(id);
            // The last separator before the id is the one in front of the widget's class name, so
            // the cut takes it along and the list keeps no stray comma.
            const std::size_t open = kept.rfind(", ", at);
            // The first ")" after the id closes the bounds, and the next " )" closes the widget.
            // This holds only while bounds is the widget's sole nested group.
            const std::size_t close = kept.find(" )", kept.find(")", at + id.size()) + 1);
            // The 2 covers the closing " )" itself. Without boosterEmpty, its panel ends in "text
            // Charging ) )", still balanced.
            kept.erase(open, close + 2 - open);
        }
        // With skip boosterWin the whole panel goes, and the labels inside it too.
        if (kept.find("window ( " + id) == std::string::npos || !*skip)
            text += "\n" + kept;
    }
    return text;
}
