#pragma once
// GaugePanel: the followed car's instruments as the race shows them: the dashboard's dials, the
// fuel and durability gauges, the four tyre icons coloured by wear and the two pedal bars. The
// race and the replay both fill it from a car's readings (RaceSimGauges), the race from its
// simulation, the replay from the recorded states.
//
//     GaugePanel panel;
//     if (!panel.Init(*windowManager)) ...           // one log line names the missing widget
//     panel.SetDashboard(gauges, slot);              // when the followed car changes
//     ... each frame: panel.Show(&gauges, deviceMs); // null: no car, the dials empty
//
// Widgets: "dashboard" (raceDashboard), "gasGauge", "damageGauge" (gauge2), "frontLeftTire",
// "frontRightTire", "backLeftTire", "backRightTire", "accelMeter", "brakeMeter". Main thread only.

#include <cstdint>

class Gauge2Widget;
class LabelWidget;
class RaceDashboardWidget;
class Widget;
class WindowManager;
struct RaceSimGauges;

class GaugePanel {
public:
    static constexpr float kPedalBarHeight = 60.0f;   // UI units of a full pedal
    // The tyre icons' colours by wear stage (0 new .. 3 bad).
    static const float kTyreColours[4][4];

    // Finds the widgets; false after one log line.
    bool Init(WindowManager& windows);
    bool IsReady() const { return dashboard != nullptr; }
    // The dials for the car of those readings (its dashboard's layout and ranges); false (logged,
    // the dial as it was) when the data has no such dashboard.
    bool SetDashboard(const RaceSimGauges& gauges, int slot);
    // One frame of the readings; null: no car (the dials show nothing).
    void Show(const RaceSimGauges* gauges, std::uint32_t deviceMs);

    // The tyre icon's colour for a wear stage and the wear into it.
    static void TyreColour(int stage, float wear, float out[4]);

    RaceDashboardWidget* GetDashboard() const { return dashboard; }
    Widget* GetPedal(int i) const { return i == 0 ? accelMeter : i == 1 ? brakeMeter : nullptr; }
    Gauge2Widget* GetFuelGauge() const { return gasGauge; }
    Gauge2Widget* GetDurabilityGauge() const { return damageGauge; }
    LabelWidget* GetTyre(int k) const { return k >= 0 && k < 4 ? tyres[k] : nullptr; }

private:
    RaceDashboardWidget* dashboard = nullptr;
    Gauge2Widget* gasGauge = nullptr;
    Gauge2Widget* damageGauge = nullptr;
    LabelWidget* tyres[4] = {};
    Widget* accelMeter = nullptr;
    Widget* brakeMeter = nullptr;
    float pedalBottom[2] = {};
    float shownDurability = -1.0f;
};
