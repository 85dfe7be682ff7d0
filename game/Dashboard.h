#pragma once
// The dashboard: a speedometer and a tachometer drawn over the picture of the followed car, each
// built from its artist's meshes (dial face, bezel, needle, warning lamp) whose locators place the
// scale's arc ("center", "start", "end"), the speed digits ("locDigit1".."locDigit3"), the gear
// ("locDigitG") and the lamps ("locTCS", "locRed"). The numbered scale is not a mesh: it is
// rendered once, when the dashboard is built, into a 256 x 256 texture from the gauge's range, so
// one dial face serves every car whatever its top speed or rev range. Each frame the needles turn
// to the car's speed and engine speed, three digit meshes show the speed, a glyph the gear, the
// tachometer's warning mesh blinks above the red line and a lamp shows traction control acting.
//
//     DashboardConfig config;
//     config.Load(FindDataNode("dashboard.dashboard01"));
//     config.SetRanges(topSpeed, topSpeed, maxRpm, redRpm);   // the part shop keeps the data's ranges
//     dashboard.Create(config);                                // loads the meshes, renders the scales
//     ... each frame: dashboard.SetReadings(reading);  dashboard.UpdateLamps(nowMs);
//                     dashboard.Layout(areaWidget, screenHeight);  dashboard.Draw();
//     dashboard.ReleaseTextures();                             // before the GL context goes
//
// The data node "dashboard.<name>" (the installed dashboard part's catalogue name) names the
// meshes (paths joined to its "folder"), places the dials as fractions of the area they are drawn
// in, and gives the markers' colours. One mesh unit is one screen height. Main thread only.

#include "core/MathGeometry.h"
#include "core/RefPtr.h"
#include "ui/Widget.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class DataNode;
class Material;
class Node;
class Texture;
struct RaceSimGauges;

struct DashboardGaugeConfig {
    std::string primary;         // the dial face, with the locators
    std::string secondary;       // drawn over the scale (the bezel)
    std::string pin;             // the needle, modelled along +y from "center"
    std::string red;             // the warning mesh (the tachometer's blinks)
    float x = 0.0f;              // centre, fraction of the area's width
    float y = 0.0f;              // centre, fraction of the area's height
    float maxValue = 0.0f;       // speedometer m/s, tachometer rpm
    float redValue = 0.0f;
};

struct DashboardConfig {
    static constexpr float kDefaultSpeedMax = 60.0f;
    static constexpr float kDefaultSpeedRed = 50.0f;
    static constexpr float kDefaultRpmMax = 8000.0f;
    static constexpr float kDefaultRpmRed = 6000.0f;
    static constexpr std::size_t kMaxPath = 260;

    float margin = 0.1f;
    std::string bigMarker;
    std::string smallMarker;
    float markerColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float redColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The colours the meshes are drawn in: the dial faces, the bezels, the needles, the display.
    float faceColor[4] = {0.04f, 0.06f, 0.12f, 0.9f};
    float bezelColor[4] = {0.72f, 0.74f, 0.78f, 1.0f};
    float needleColor[4] = {1.0f, 0.28f, 0.08f, 1.0f};
    float digitColor[4] = {0.55f, 1.0f, 0.85f, 1.0f};
    std::string asmLamp;
    std::string tcsLamp;
    std::string oilLamp;
    std::string smallDigits[10];    // the scale's numbers
    std::string bigDigits[10];      // the scale's numbers at every fifth major mark
    std::string displayDigits[10];  // the speed display and the gears 1 to 9
    std::string gearGlyphs[3];      // D, N, R
    DashboardGaugeConfig speedometer;
    DashboardGaugeConfig tachometer;

    DashboardConfig() : DashboardConfig(0) {}
    // Every field back to its default.
    void Clear();
    // Reads the keys of a "dashboard.<name>" node (missing keys keep their defaults). A range that
    // is not finite or not above 0 keeps the default range, with a log line; a path longer than
    // 260 characters is dropped, with a log line.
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
    static constexpr int kScaleSize = 256;   // the scale texture's pixels, square

    // One mark of a scale.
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
        Node* root = nullptr;    // one reference each; the root holds the dial's meshes
        Node* needle = nullptr;
        Node* red = nullptr;
        Node* face = nullptr;    // the primary and secondary meshes, held by the root
        Node* bezel = nullptr;
        Vector3 pivot;           // the primary's "center"
        Vector3 start;           // its "start" and "end"
        Vector3 end;
        bool hasArc = false;     // "center", "start" and "end" were all there
        BoundingBox dial;        // the primary's own bounds
        Vector2 centre;          // where the dial's centre lands in the area, after Layout
        float unit = 0.0f;       // area units per mesh unit, after Layout
        float value = 0.0f;      // the needle's value
        int marksDrawn = 0;      // marks the scale texture shows
    };

    Dashboard() = default;
    ~Dashboard();
    Dashboard(const Dashboard&) = delete;
    Dashboard& operator=(const Dashboard&) = delete;

    // The scale's steps by the gauge's maximum.
    static float MajorStep(float maximum);
    static float MinorStep(float maximum);
    // The arc of the scale from the primary's locators: the start angle is that of "start" about
    // "center" from straight down, the end angle 2 pi less that of "end"; both stay as they are
    // unless all three locators were found (hasArc).
    static void ComputeAngles(Gauge& gauge);
    // The needle's angle for a value: pi - (start + (end - start) * clamp(v, 0, max) / max).
    static float ValueToAngle(const Gauge& gauge, float value);
    // Three digits of the speed in km/h, leading zeros kept: 5 gives "005", 1234 "234".
    static void SpeedDigits(float kmh, char (&out)[4]);
    // The gear's glyph: 'R' for 0, '1'..'9', 'D' for a negative gear or no car; 0 (nothing) above 9.
    static char GearGlyph(int gear, bool hasCar);
    // The parts of a scale's picture (size x size alpha bytes, rows from the bottom) that show:
    // the picture cut into tiles of tile x tile texels, each row of tiles into runs of tiles
    // where a texel with alpha, or one beside them (the filter reaches a texel further), lies.
    // Each run is {x0, y0, x1, y1} in tiles, x1 and y1 past the end. Drawing only these leaves
    // every pixel as the whole picture left it: the rest blends nothing.
    static std::vector<std::array<int, 4>> VisibleScaleRuns(const std::uint8_t* alpha, int size, int tile);
    // Where a scale's label goes: from the dial's centre towards its mark, as close to the mark as
    // twentieths of that distance allow without touching the mark's square; the dial's centre
    // when every step touches. Rectangles are {x0, y0, x1, y1}; the label's is centred on centre.
    static Vector2 PlaceLabel(const Vector2& centre, const float label[4], const float mark[4]);

    // Builds both dials: loads the meshes and renders the scales (again from scratch when
    // called again). Needs the GL context.
    void Create(const DashboardConfig& config);
    void SetReadings(const DashboardReading& reading) { readings = reading; }
    // The blink of the red line (400 ms cycle of the clock, on for 200) and the traction lamp.
    void UpdateLamps(std::uint32_t nowMs);
    // Places the dials over a widget's rectangle (null: the current scene's virtual screen) at
    // their fractions of it (RelativeX, RelativeY), one mesh unit being screenHeight. With a
    // margin (screen heights) the tachometer sits left of the speedometer, the margin apart;
    // without one at its own place.
    void Layout(const Widget* area, float screenHeight);
    // The same over an area of width x height (UI units) with its lower left at the origin.
    void Layout(float width, float height, float screenHeight);
    // The part shop's preview: both dials side by side filling the area, the tachometer left.
    void FitToWidget(float width, float height, float margin);
    // Draws both dials in the current coordinates (the area's lower left at the origin).
    void Draw();
    // Drops every mesh and the scales.
    void ReleaseTextures();

    const Gauge& Speedometer() const { return speedometer; }
    const Gauge& Tachometer() const { return tachometer; }
    bool IsBlinking() const { return blink; }
    bool IsTractionLit() const { return tractionLit; }
    bool IsBuilt() const { return speedometer.built && tachometer.built; }
    const DashboardReading& GetReadings() const { return readings; }

private:
    // What both dials are built alike by: the range in the dial's unit, the primary's bounds,
    // locators and angles, the scale's marks and texture, the meshes under the root, the lamps
    // and the warning mesh. The primary mesh (held by the root), or null when it did not load.
    Node* BuildGauge(Gauge& gauge, const DashboardGaugeConfig& config, float unitScale);
    // The speedometer in km/h, with the speed digits' places ("locDigit1".."locDigit3").
    void BuildSpeedometer(const DashboardGaugeConfig& config);
    // The tachometer in rpm, with the gear glyph's place ("locDigitG").
    void BuildTachometer(const DashboardGaugeConfig& config);
    void RenderScale(Gauge& gauge);
    // The marks a scale shows (those whose marker mesh loaded).
    int CountScaleMarks(const Gauge& gauge) const;
    // The material that shows a scale's picture ("dashboardGuage.tex" for the time of its load).
    static RefPtr<Material> MakeScaleMaterial(Texture* texture);
    // The scale's picture over the dial, on the quads of it that show (the whole quad when its
    // texels cannot be read); takes over one reference to texture.
    void MakeScaleQuad(Gauge& gauge, Texture* texture);
    void DrawScaleMarks(Gauge& gauge, Node* primary);
    void DrawMark(Gauge& gauge, Node* marker, Node* const* digits, float value, const float colour[4]);
    void PlaceLamp(Gauge& gauge, Node* primary, Node* lamp, const char* locator);
    // The lamps whose locators ("locTCS", "locASM", "locOil") this dial's primary holds, in
    // that order, centred on them under the root.
    void PlaceLamps(Gauge& gauge, Node* primary);
    // The warning mesh, when the resource pack holds it: on "locRed" under the root, hidden.
    void PlaceRedMesh(Gauge& gauge, Node* primary);
    void DrawGlyph(const Gauge& gauge, Node* glyph, const Vector3& at);
    // The speedometer's three digits, leading zeros included.
    void DrawSpeedDigits(float kmh);
    // The tachometer's gear glyph.
    void DrawGear();
    void DrawGauge(const Gauge& gauge);
    void SetNeedle(Gauge& gauge, float value);
    // Both roots to their centres (in area units; the tachometer's x by the margin when there is
    // one), k area units a mesh unit.
    void PlaceGauges(const Vector2& speedometerAt, const Vector2& tachometerAt, float k);

    Gauge speedometer;
    Gauge tachometer;
    float margin = 0.0f;
    float markerColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float redColor[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    float faceColor[4] = {};
    float bezelColor[4] = {};
    float needleColor[4] = {};
    float digitColor[4] = {};
    // Only while Create renders the scales: what besides a dial's own face and range decides its
    // scale's picture (the cached scales are found by it).
    std::string scaleLooks;
    Node* buildBigMarker = nullptr;
    Node* buildSmallMarker = nullptr;
    Node* buildSmallLabels[10] = {};
    Node* buildBigLabels[10] = {};
    Node* displayDigits[10] = {};   // one reference each
    Node* gearGlyphs[3] = {};
    Node* tcsLamp = nullptr;
    Node* asmLamp = nullptr;
    Node* oilLamp = nullptr;
    Vector3 speedDigitAt[3];
    Vector3 gearAt;
    DashboardReading readings;
    bool blink = false;
    bool tractionLit = false;
};

// "raceDashboard": a widget that draws a Dashboard over its rectangle (the race and replay scenes'
// head-up display). Empty until the scene builds it.
class RaceDashboardWidget : public Widget {
public:
    RaceDashboardWidget() = default;
    void Eval(DataNode* node) override;
    bool OnStateChanged(int) override { return false; }
    bool HasContent() const override { return true; }
    void DrawContent() override;
    Dashboard& GetDashboard() { return dashboard; }

private:
    Dashboard dashboard;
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
