/*
 * Turns one car's readings into what the instrument widgets show. Init finds the widgets and notes
 * where the pedal bars stand; Show then pushes each frame's readings into them, and leaves the
 * durability gauge and the pedal bars alone while their values stay the same. The dashboard
 * pointer doubles as the ready flag: it is set only after the last lookup succeeded, so
 * SetDashboard and Show do nothing until an Init has found every widget.
 */
#include "scenes/hud/GaugePanel.h"

#include "core/Log.h"
#include "game/Dashboard.h"
#include "game/RaceSim.h"
#include "scenes/hud/HudLookup.h"
#include "ui/GaugeWidgets.h"
#include "ui/LabelWidget.h"
#include "ui/WidgetDrawable.h"
#include "ui/WindowManager.h"

#include <algorithm>

const float GaugePanel::kTyreColours[4][4] = {
    {0.0f, 0.0f, 0.961386f, 1.0f},
    {0.00784314f, 0.973267f, 0.316832f, 1.0f},
    {0.980392f, 0.822772f, 0.0f, 1.0f},
    {0.891089f, 0.168317f, 0.0f, 1.0f},
};

bool GaugePanel::Init(WindowManager& windows)
{
    RaceDashboardWidget* dial = nullptr;
    if (!FindHudWidget(windows, "dashboard", dial) || !FindHudWidget(windows, "gasGauge", gasGauge) ||
        !FindHudWidget(windows, "damageGauge", damageGauge) || !FindHudWidget(windows, "frontLeftTire", tyres[0]) ||
        !FindHudWidget(windows, "frontRightTire", tyres[1]) || !FindHudWidget(windows, "backLeftTire", tyres[2]) ||
        !FindHudWidget(windows, "backRightTire", tyres[3]) || !FindHudWidget(windows, "accelMeter", accelMeter) ||
        !FindHudWidget(windows, "brakeMeter", brakeMeter))
        return false;
    dashboard = dial;
    // The bars grow upward from the lower edge their layout gives them; Show keeps that edge and
    // moves the upper one.
    pedalBottom[0] = accelMeter->GetBounds().min.y;
    pedalBottom[1] = brakeMeter->GetBounds().min.y;
    // A negative value stands for nothing shown yet, so the next Show sets the durability without
    // animating it.
    shownDurability = -1.0f;
    return true;
}

bool GaugePanel::SetDashboard(const RaceSimGauges& gauges, int slot)
{
    return dashboard && CreateCarDashboard(dashboard->GetDashboard(), gauges, slot);
}

void GaugePanel::TyreColour(int stage, float wear, float out[4])
{
    const int s = std::clamp(stage, 0, 3);
    const int next = std::min(s + 1, 3);
    const float w = std::clamp(wear, 0.0f, 1.0f);
    // Wear blends towards the next stage's colour: stage 1 at wear 0.5 gives red 0.494, halfway
    // between 0.008 and 0.980. Stage 3 blends with itself, so wear changes nothing there.
    for (int i = 0; i < 4; ++i)
        out[i] = kTyreColours[s][i] + w * (kTyreColours[next][i] - kTyreColours[s][i]);
}

void GaugePanel::Show(const RaceSimGauges* gauges, std::uint32_t deviceMs)
{
    if (!dashboard)
        return;
    Dashboard& dial = dashboard->GetDashboard();
    dial.SetReadings(MakeDashboardReading(gauges));
    dial.UpdateLamps(deviceMs);
    // Without a car only the dials are emptied; the gauges, tyres and pedal bars keep what they
    // last showed.
    if (!gauges)
        return;
    gasGauge->SetValues(gauges->fuel, gauges->fuel, false);
    // The durability gauge animates a change, not the first showing.
    if (gauges->durability != shownDurability) {
        damageGauge->SetValues(gauges->durability, gauges->durability, shownDurability >= 0.0f);
        shownDurability = gauges->durability;
    }
    for (int w = 0; w < 4; ++w) {
        float colour[4];
        TyreColour(gauges->tyreStage[w], gauges->tyreWear[w], colour);
        // The icon's own colour plate is recoloured in place: a frame makes no new drawable. A
        // plate shared with another widget is replaced by one of its own first.
        WidgetDrawable* plate = tyres[w]->GetBackground();
        if (plate && plate->GetKind() == WidgetDrawable::kColor && plate->RefCount() == 1)
            plate->SetColor(colour);
        else
            tyres[w]->SetBackgroundColorDrawable(colour);
    }
    const float pedals[2] = {std::clamp(gauges->throttle, 0.0f, 1.0f), std::clamp(gauges->brake, 0.0f, 1.0f)};
    Widget* bars[2] = {accelMeter, brakeMeter};
    for (int i = 0; i < 2; ++i) {
        const Rect& r = bars[i]->GetBounds();
        // With the lower edge at 20, half throttle puts the top at 20 + 60 * 0.5 = 50.
        const float top = pedalBottom[i] + kPedalBarHeight * pedals[i];
        if (r.max.y != top)
            bars[i]->SetBounds(r.min.x, pedalBottom[i], r.max.x, top);
    }
}
