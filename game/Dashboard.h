#pragma once
// The dashboard: a speedometer and a tachometer drawn over the picture of the followed car, each a
// round dial whose numbered scale is made from the gauge's range when the dashboard is built, so
// one dial serves every car whatever its top speed or rev range. Each frame the needles turn to
// the car's speed and engine speed, three digits show the speed, a glyph shows the gear, the
// tachometer's warning lamp blinks above the red line and a lamp shows traction control acting.
//
//     DashboardConfig config;
//     config.Load(FindDataNode("dashboard.dashboard01"));
//     config.SetRanges(topSpeed, topSpeed, maxRpm, redRpm);   // the part shop keeps the data's ranges
//     dashboard.Create(config);
//     ... each frame: dashboard.SetReadings(reading);  dashboard.UpdateLamps(nowMs);
//                     dashboard.Layout(width, height);  dashboard.Draw(font);
//
// The layout of a dial comes from the data node "dashboard.<name>" (the installed dashboard
// part's catalogue name): its place as fractions of the area it is drawn in, its radius in area
// heights, and the "center", "start" and "end" points of its arc (the scale runs clockwise over
// the top from start to end). RaceDashboardWidget ("raceDashboard") draws one in a widget's
// rectangle. Main thread only.

#include "core/MathGeometry.h"
#include "ui/Widget.h"

#include <cstdint>
#include <string>
#include <vector>

class DataNode;
class Font;
struct RaceSimGauges;

struct DashboardGaugeConfig {
    float x = 0.0f;              // centre, fraction of the area's width
    float y = 0.0f;              // centre, fraction of the area's height
    float radius = 0.15f;        // area heights
    Vector2 center{0.0f, 0.0f};  // the arc's locators, in dial units
    Vector2 start{-0.7f, -0.7f};
    Vector2 end{0.7f, -0.7f};
    float maxValue = 0.0f;       // speedometer m/s, tachometer rpm
    float redValue = 0.0f;
};

struct DashboardConfig {
    static constexpr float kDefaultSpeedMax = 60.0f;
    static constexpr float kDefaultSpeedRed = 50.0f;
    static constexpr float kDefaultRpmMax = 8000.0f;
    static constexpr float kDefaultRpmRed = 6000.0f;

    float margin = 0.1f;
    float markerColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float redColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float faceColor[4] = {0.0f, 0.0f, 0.0f, 0.6f};
    DashboardGaugeConfig speedometer;
    DashboardGaugeConfig tachometer;

    DashboardConfig() : DashboardConfig(0) {}
    // Every field back to its default.
    void Clear();
    // Reads the keys of a "dashboard.<name>" node (missing keys keep their defaults). A range that
    // is not finite or not above 0 keeps the default range, with a log line.
    void Load(DataNode* node);
    // The car's ranges: the top speed rounded up to 10 m/s, the red speed; the maximum rpm rounded
    // up past the next 1000 (8000 gives 9000, 7500 too), the red-line rpm. Values that are not
    // finite or not above 0 keep the ranges as they are, with a log line.
    void SetRanges(float topSpeed, float redSpeed, float maxRpm, float redRpm);

private:
    explicit DashboardConfig(int);   // the defaults
};

// What the dashboard shows each frame.
struct DashboardReading {
    bool hasCar = false;
    float speed = 0.0f;        // m/s
    float engineSpeed = 0.0f;  // rad/s
    int gear = 1;              // 0 reverse
    bool traction = false;     // traction control acted
};

class Dashboard {
public:
    // One mark of a scale, in dial units about the dial's centre.
    struct Mark {
        float value = 0.0f;
        float angle = 0.0f;   // radians, ValueToAngle
        bool major = false;
        bool red = false;
        bool bigLabel = false;
        int label = -1;       // the number shown (thousands shown as their count); -1 none
    };
    struct Gauge {
        bool built = false;
        DashboardGaugeConfig config;
        float maxValue = 0.0f;   // the dial's unit: km/h for the speedometer, rpm for the tachometer
        float redValue = 0.0f;
        float startAngle = 0.0f;
        float endAngle = 0.0f;
        std::vector<Mark> marks;
        Vector2 centre;          // area units, after Layout
        float radius = 0.0f;     // area units, after Layout
        float value = 0.0f;      // the needle's value
    };

    // The scale's steps by the gauge's maximum.
    static float MajorStep(float maximum);
    static float MinorStep(float maximum);
    // The needle's angle for a value: pi - (start + (end - start) * clamp(v, 0, max) / max).
    static float ValueToAngle(const Gauge& gauge, float value);
    // Three digits of the speed in km/h, leading zeros kept: 5 gives "005", 1234 "234".
    static void SpeedDigits(float kmh, char (&out)[4]);
    // The gear's glyph: 'R' for 0, '1'..'9', 'D' for a negative gear or no car; 0 (nothing) above 9.
    static char GearGlyph(int gear, bool hasCar);

    // Builds both scales (again from scratch when called again).
    void Create(const DashboardConfig& config);
    void SetReadings(const DashboardReading& reading) { readings = reading; }
    // The blink of the red line (400 ms cycle of the clock, on for 200) and the traction lamp.
    void UpdateLamps(std::uint32_t nowMs);
    // Places the dials in an area of width x height (UI units). With a margin the tachometer sits
    // left of the speedometer, the margin (in area heights) apart; without one at its own place.
    void Layout(float width, float height);
    // Draws both dials in the current coordinates (the area's lower left at the origin): the
    // scale's labels in labelFont, the speed digits and the gear in digitFont.
    void Draw(Font* labelFont, Font* digitFont);
    void Release();

    const Gauge& Speedometer() const { return speedometer; }
    const Gauge& Tachometer() const { return tachometer; }
    bool IsBlinking() const { return blink; }
    bool IsTractionLit() const { return tractionLit; }
    bool IsBuilt() const { return speedometer.built && tachometer.built; }
    const DashboardReading& GetReadings() const { return readings; }

private:
    void BuildGauge(Gauge& gauge, const DashboardGaugeConfig& config, float unitScale);
    void DrawGauge(const Gauge& gauge, Font* labelFont);
    void DrawText(Font* font, float x, float y, const char* text, const float rgba[4], bool centred);

    Gauge speedometer;
    Gauge tachometer;
    float margin = 0.0f;
    float markerColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float redColor[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    float faceColor[4] = {0.0f, 0.0f, 0.0f, 0.6f};
    DashboardReading readings;
    bool blink = false;
    bool tractionLit = false;
};

// "raceDashboard": a widget that draws a Dashboard over its rectangle (the race and replay scenes'
// head-up display), the scale's labels in the widget's font and the digits in "digitFont". Empty
// until the scene builds it.
class RaceDashboardWidget : public Widget {
public:
    RaceDashboardWidget() = default;
    ~RaceDashboardWidget() override;
    void Eval(DataNode* node) override;
    bool OnStateChanged(int) override { return false; }
    bool HasContent() const override { return true; }
    void DrawContent() override;
    Dashboard& GetDashboard() { return dashboard; }

private:
    Dashboard dashboard;
    Font* digitFont = nullptr;   // one reference; null draws the digits in the widget's font
};

// The dial of a car from its readings (game/RaceSim.h): the dashboard its part names
// ("dashboard.<name>" of the game's data) with the car's speed and engine ranges. False, after
// "cannot find dashboard [name]; slot=N", when the data has none of that name.
bool CreateCarDashboard(Dashboard& dial, const RaceSimGauges& gauges, int slot);
// The dashboard a car shows: the catalogue name of its installed dashboard part (parts: one id
// per part type), the car's default one where none is installed; empty when neither is known.
std::string CarDashboardName(int carId, const std::int32_t* parts);
// What the dial shows of those readings (null: no car).
DashboardReading MakeDashboardReading(const RaceSimGauges* gauges);
