// The race display's smaller panels: the booster's icon, signs and meter, the player's pit stop,
// the steering wheel with the mouse-steering knob, and the last lap's time. Each is looked at
// once a frame and touches its widgets only when what it shows has changed.

#include "scenes/race/RaceHud.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "game/DrivingControls.h"
#include "game/RaceSim.h"
#include "render/AnimationManager.h"
#include "scenes/hud/HudLookup.h"
#include "ui/GaugeWidgets.h"
#include "ui/LabelWidget.h"
#include "ui/UiContext.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <algorithm>
#include <cmath>

namespace {

const float kPanelWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float kPanelRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr std::uint32_t kPitTimeShownMs = 3000;    // the time stood stays so long after the stop
constexpr std::uint32_t kLastLapShownMs = 4000;


// The table's text, or the game's own English where the table lacks the key.
const char16_t* PanelText(const char* key, const char16_t* fallback)
{
    return HasStringTableEntry(key) ? LookupString(key) : fallback;
}

// The booster's signs as bits, to touch the widgets only on a change.
enum : int {
    kSignIcon = 1,
    kSignRed = 2,
    kSignEmpty = 4,
    kSignCharging = 8,
    kSignWindow = 16,
    kSignMeter = 32,
    kSignOverHeated = 64,
};

}  // namespace

bool RaceHud::BuildPanels(WindowManager& manager)
{
    if (!FindHudWidget(manager, "boosterWin", boosterWin) || !FindHudWidget(manager, "boosterMeterWin", boosterMeterWin) ||
        !FindHudWidget(manager, "boosterPan", boosterPan) || !FindHudWidget(manager, "boosterEmpty", boosterEmpty) ||
        !FindHudWidget(manager, "boosterTimer", boosterTimer) || !FindHudWidget(manager, "boosterOverHeated", boosterOverHeated) ||
        !FindHudWidget(manager, "boosterGauge", boosterGauge) || !FindHudWidget(manager, "pitStopWin", pitStopWin) ||
        !FindHudWidget(manager, "pitStopLabel", pitStopLabel) || !FindHudWidget(manager, "pitStopTimeLabel", pitStopTimeLabel) ||
        !FindHudWidget(manager, "pitStopTroubleLabel", pitStopTroubleLabel) || !FindHudWidget(manager, "inputWin", inputWin) ||
        !FindHudWidget(manager, "steeringWin", steeringWin) || !FindHudWidget(manager, "myLapTimeWin", myLapTimeWin) ||
        !FindHudWidget(manager, "myLapTime", myLapTime))
        return false;
    // The knob is the mouse's: with the mouse steering its gauge opens under the wheel.
    if (!steerKnob.Build(manager, GetInputConfig()))
        return false;
    boosterShown = -1;
    boosterGaugeShown = -1.0f;
    ShowWindow(boosterWin, false);
    ShowWindow(boosterMeterWin, false);
    ShowWindow(pitStopWin, false);
    ShowWindow(myLapTimeWin, false);
    ShowWindow(inputWin, !observer);
    return true;
}

void RaceHud::ShowWindow(WindowWidget* window, bool show)
{
    if (!window || !windows)
        return;
    const bool open = windows->IsWindowOpen(window) || windows->IsPending(window);
    if (show && !open)
        windows->OpenWindow(window);
    else if (!show && open)
        windows->CloseWindow(window);
}

void RaceHud::UpdateInputGauges(const RaceSimGauges* gauges)
{
    if (!steeringWin)
        return;
    steeringWin->SetRotation(gauges ? gauges->steering * kSteerWheelScale : 0.0f);
    steerKnob.Update(GetRacingAxisValue(kAxisSteer));
}

void RaceHud::UpdateBooster()
{
    // Without a booster (or the room's leave to burn one) there is no booster window at all.
    const RaceSimBooster booster = observer || !race->HasBooster() ? RaceSimBooster{} : race->GetBoosterDisplay();
    const BoosterDisplay& shown = booster.display;
    // The meter is wanted while the key is held or the booster burns.
    const bool meter = shown.window && (booster.turboHeld || booster.burning);
    int signs = 0;
    if (shown.window)
        signs |= kSignWindow;
    if (shown.iconShown)
        signs |= kSignIcon;
    if (shown.iconRed)
        signs |= kSignRed;
    if (shown.emptyWarning)
        signs |= kSignEmpty;
    if (shown.charging)
        signs |= kSignCharging;
    if (meter)
        signs |= kSignMeter;
    if (meter && !booster.burning && (shown.charging || shown.emptyWarning))
        signs |= kSignOverHeated;
    if (signs != boosterShown) {
        const int changed = boosterShown < 0 ? ~0 : signs ^ boosterShown;
        boosterShown = signs;
        ShowWindow(boosterWin, (signs & kSignWindow) != 0);
        ShowWindow(boosterMeterWin, (signs & kSignMeter) != 0);
        // The blinks first: a stopped blink leaves its widget as it was, then the sign is set.
        if (changed & kSignEmpty) {
            if (signs & kSignEmpty)
                PlayHudAnimation(boosterEmpty);
            else
                StopHudAnimation(boosterEmpty);
        }
        if (changed & kSignCharging) {
            if (signs & kSignCharging) {
                PlayHudAnimation(boosterTimer);
                PlayHudAnimation(boosterPan);
            } else {
                StopHudAnimation(boosterTimer);
                StopHudAnimation(boosterPan);
            }
        }
        boosterPan->SetVisible((signs & kSignIcon) != 0);
        boosterPan->SetColorRGBA((signs & kSignRed) != 0 ? kPanelRed : kPanelWhite);
        boosterEmpty->SetVisible((signs & kSignEmpty) != 0);
        boosterTimer->SetVisible((signs & kSignCharging) != 0);
        boosterOverHeated->SetVisible((signs & kSignOverHeated) != 0);
    }
    const float percent = std::round(booster.gauge * 1000.0f) * 0.1f;
    if (meter && percent != boosterGaugeShown) {
        boosterGauge->SetValues(percent, percent, false);
        boosterGaugeShown = percent;
    }
}

void RaceHud::UpdatePitWindow()
{
    const PitDisplay pit = observer ? PitDisplay{} : race->GetPitDisplay();
    if (pit.stops != pitStops) {
        // The car stands in its pit: the crew is at work.
        pitStops = pit.stops;
        pitStopLabel->SetText(PanelText("str_pit_in", u"Pit In ..."));
        StopHudAnimation(pitStopTimeLabel);
        pitStopTroubleLabel->SetVisible(false);
        pitStopTimeLabel->SetVisible(true);
        pitExtraShown = false;
        pitElapsedShown = -1;
        pitClosing = false;
        ShowWindow(pitStopWin, true);
    }
    if (pit.stopped && pit.extraShown != pitExtraShown) {
        pitExtraShown = pit.extraShown;
        pitStopTroubleLabel->SetVisible(pitExtraShown);
        if (pitExtraShown)
            pitStopLabel->SetTextF(PanelText("str_pit_in_extra", u"Pit In (+%2.2f sec.)..."), double(pit.extraSeconds));
    }
    const std::int32_t centis = std::int32_t(pit.elapsedSeconds * 100.0f);
    if ((pit.stopped || pit.leaves != pitLeaves) && centis != pitElapsedShown) {
        pitElapsedShown = centis;
        pitStopTimeLabel->SetTextF(u"%10.2f", double(pit.elapsedSeconds));
    }
    if (pit.leaves != pitLeaves) {
        // Done: the time stood stays a moment.
        pitLeaves = pit.leaves;
        pitStopTroubleLabel->SetVisible(false);
        PlayHudAnimation(pitStopTimeLabel);
        pitClosing = true;
        pitCloseAt = deviceNow + kPitTimeShownMs;
    }
    if (pitClosing && std::int32_t(deviceNow - pitCloseAt) >= 0) {
        pitClosing = false;
        ShowWindow(pitStopWin, false);
    }
    if (lastLapClosing && std::int32_t(deviceNow - lastLapCloseAt) >= 0) {
        lastLapClosing = false;
        ShowWindow(myLapTimeWin, false);
    }
}

void RaceHud::ShowLastLap(std::int32_t lapMs)
{
    if (!myLapTime)
        return;
    myLapTime->SetTimeText(lapMs);
    ShowWindow(myLapTimeWin, true);
    PlayHudAnimation(myLapTimeWin);
    lastLapClosing = true;
    lastLapCloseAt = deviceNow + kLastLapShownMs;
}
