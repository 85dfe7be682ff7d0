// The dashboard's dials from the car's ranges: the scale's marks and labels, the needle's angle,
// the speed digits and the gear glyph, the red-line blink, the layout with and without a margin,
// unusable ranges; and the tyre icons' colours of the head-up display.

#include "core/DataNode.h"
#include "core/MathUtil.h"
#include "game/Dashboard.h"
#include "scenes/race/RaceHud.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr float kRpmPerRadPerSec = 9.54929631978034f;

std::vector<float> Values(const Dashboard::Gauge& gauge, bool major)
{
    std::vector<float> out;
    for (const Dashboard::Mark& mark : gauge.marks)
        if (mark.major == major)
            out.push_back(mark.value);
    return out;
}

void Build(Dashboard& dashboard, float topSpeed, float maxRpm, float redRpm)
{
    DashboardConfig config;
    config.SetRanges(topSpeed, topSpeed, maxRpm, redRpm);
    dashboard.Create(config);
}

TEST(DashboardTest, TheSpeedometerFollowsTheCarsTopSpeed)
{
    Dashboard dashboard;
    Build(dashboard, 55.3f, 8000.0f, 6500.0f);
    const Dashboard::Gauge& speed = dashboard.Speedometer();
    EXPECT_FLOAT_EQ(speed.maxValue, 216.0f);   // 60 m/s
    EXPECT_EQ(Values(speed, true), (std::vector<float>{0, 30, 60, 90, 120, 150, 180, 210}));
    std::vector<float> minors;
    for (int v = 10; v <= 216; v += 10)
        if (v % 30 != 0)
            minors.push_back(float(v));
    EXPECT_EQ(Values(speed, false), minors);
    for (const Dashboard::Mark& mark : speed.marks) {
        SCOPED_TRACE(mark.value);
        EXPECT_EQ(mark.red, mark.value >= 55.3f * 3.6f);   // red from 199.08 km/h
        EXPECT_EQ(mark.bigLabel, mark.major && (mark.value == 0.0f || mark.value == 150.0f));
        EXPECT_EQ(mark.label, mark.major ? int(mark.value) : -1);
    }
}

TEST(DashboardTest, TheTachometerCountsThousandsUpPastTheMaximum)
{
    const struct {
        float maxRpm;
        float dial;
    } cases[] = {{8000.0f, 9000.0f}, {7500.0f, 9000.0f}, {6999.0f, 8000.0f}, {900.0f, 2000.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxRpm);
        Dashboard built;
        Build(built, 50.0f, c.maxRpm, 6000.0f);
        EXPECT_FLOAT_EQ(built.Tachometer().maxValue, c.dial);
    }
    Dashboard dashboard;
    Build(dashboard, 50.0f, 8000.0f, 7000.0f);
    const Dashboard::Gauge& rpm = dashboard.Tachometer();
    std::vector<int> labels;
    std::vector<int> big;
    for (const Dashboard::Mark& mark : rpm.marks) {
        if (mark.label >= 0)
            labels.push_back(mark.label);
        if (mark.bigLabel)
            big.push_back(mark.label);
    }
    EXPECT_EQ(labels, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(big, (std::vector<int>{0, 5}));
    const std::vector<float> minors = Values(rpm, false);
    ASSERT_FALSE(minors.empty());
    EXPECT_FLOAT_EQ(minors[0], 200.0f);
    EXPECT_EQ(minors.size(), 45u - 9u);   // every 200 to 9000, less the thousands
}

TEST(DashboardTest, TheScalesStepsByTheGaugesMaximum)
{
    const struct {
        float maximum;
        float major;
        float minor;
    } cases[] = {{200, 20, 10},     {209.9f, 20, 10}, {210, 30, 10},    {309, 30, 10},   {310, 40, 10},
                 {999, 40, 10},     {1000, 1000, 10}, {9000, 1000, 200}, {10000, 1000, 200}, {10001, 2000, 500},
                 {18001, 3000, 500}, {25001, 4000, 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maximum);
        EXPECT_FLOAT_EQ(Dashboard::MajorStep(c.maximum), c.major);
        EXPECT_FLOAT_EQ(Dashboard::MinorStep(c.maximum), c.minor);
    }
}

TEST(DashboardTest, TheNeedleStaysBetweenItsLocators)
{
    // start (-0.7, -0.7) and end (0.7, -0.7) about the centre: clockwise over the top.
    Dashboard::Gauge speed;
    speed.maxValue = 216.0f;
    speed.startAngle = 0.25f * kPi;
    speed.endAngle = 1.75f * kPi;
    EXPECT_NEAR(Dashboard::ValueToAngle(speed, 0.0f), 0.75f * kPi, 1e-5f);
    EXPECT_NEAR(Dashboard::ValueToAngle(speed, 108.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(Dashboard::ValueToAngle(speed, 216.0f), -0.75f * kPi, 1e-5f);
    EXPECT_NEAR(Dashboard::ValueToAngle(speed, 500.0f), -0.75f * kPi, 1e-5f);
    EXPECT_NEAR(Dashboard::ValueToAngle(speed, -30.0f), 0.75f * kPi, 1e-5f);
}

// The arc from the primary's locators: a needle modelled along +y, turned by the angle of 0,
// points at "start", turned by the angle of the maximum at "end", whichever way the dial opens.
TEST(DashboardTest, TheArcRunsFromTheStartLocatorToTheEndLocator)
{
    const struct {
        Vector3 centre, start, end;
        float startAngle, endAngle;
    } cases[] = {
        {{0, 0, 0}, {-1, -1, 0}, {1, -1, 0}, 0.25f * kPi, 1.75f * kPi},   // the usual dial, open below
        {{0, 0, 0}, {-1, 0, 0}, {0, 2, 0}, 0.5f * kPi, kPi},             // nine o'clock to twelve
        {{2, 3, 0}, {2, 1, 0}, {3, 3, 0}, 0.0f, 1.5f * kPi},             // off the origin, from straight down
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.x << "," << c.start.y << " to " << c.end.x << "," << c.end.y);
        Dashboard::Gauge gauge;
        gauge.pivot = c.centre;
        gauge.start = c.start;
        gauge.end = c.end;
        gauge.hasArc = true;
        gauge.maxValue = 200.0f;
        Dashboard::ComputeAngles(gauge);
        EXPECT_NEAR(gauge.startAngle, c.startAngle, 1e-5f);
        EXPECT_NEAR(gauge.endAngle, c.endAngle, 1e-5f);
        const struct {
            float value;
            Vector3 towards;
        } ends[] = {{0.0f, c.start - c.centre}, {200.0f, c.end - c.centre}};
        for (const auto& e : ends) {
            const float angle = Dashboard::ValueToAngle(gauge, e.value);
            const float length = std::sqrt(e.towards.x * e.towards.x + e.towards.y * e.towards.y);
            EXPECT_NEAR(-std::sin(angle), e.towards.x / length, 1e-5f) << e.value;
            EXPECT_NEAR(std::cos(angle), e.towards.y / length, 1e-5f) << e.value;
        }
    }
    // Without all three locators the angles stay as they were.
    Dashboard::Gauge partial;
    partial.start = Vector3(-1, 0, 0);
    partial.end = Vector3(1, 0, 0);
    partial.startAngle = 0.3f;
    Dashboard::ComputeAngles(partial);
    EXPECT_FLOAT_EQ(partial.startAngle, 0.3f);
    EXPECT_FLOAT_EQ(partial.endAngle, 0.0f);
}

TEST(DashboardTest, SpeedDigitsAndGearGlyphs)
{
    const struct {
        float kmh;
        const char* digits;
    } speeds[] = {{5.0f, "005"}, {1234.0f, "234"}, {99.9f, "099"}, {0.0f, "000"}, {-3.0f, "000"},
                  {std::numeric_limits<float>::quiet_NaN(), "000"}};
    for (const auto& c : speeds) {
        char digits[4];
        Dashboard::SpeedDigits(c.kmh, digits);
        EXPECT_STREQ(digits, c.digits) << c.kmh;
    }
    const struct {
        int gear;
        bool hasCar;
        char glyph;
    } gears[] = {{0, true, 'R'}, {3, true, '3'}, {9, true, '9'}, {-1, true, 'D'}, {10, true, 0}, {3, false, 'D'}};
    for (const auto& c : gears)
        EXPECT_EQ(Dashboard::GearGlyph(c.gear, c.hasCar), c.glyph) << c.gear << " " << c.hasCar;
}

TEST(DashboardTest, TheRedLampBlinksOnlyAboveTheRedValue)
{
    Dashboard dashboard;
    Build(dashboard, 50.0f, 8000.0f, 6000.0f);
    DashboardReading reading;
    reading.hasCar = true;
    reading.engineSpeed = 6000.0f / kRpmPerRadPerSec;
    dashboard.SetReadings(reading);
    dashboard.UpdateLamps(100);
    EXPECT_FALSE(dashboard.IsBlinking());
    reading.engineSpeed = 6100.0f / kRpmPerRadPerSec;
    dashboard.SetReadings(reading);
    const struct {
        std::uint32_t clock;
        bool lit;
    } cases[] = {{0, true}, {199, true}, {200, false}, {399, false}, {400, true}, {12345, false}};
    for (const auto& c : cases) {
        dashboard.UpdateLamps(c.clock);
        EXPECT_EQ(dashboard.IsBlinking(), c.lit) << c.clock;
    }
    reading.traction = true;
    dashboard.SetReadings(reading);
    dashboard.UpdateLamps(0);
    EXPECT_TRUE(dashboard.IsTractionLit());
    // Without a car the lamps stay as they were.
    dashboard.SetReadings(DashboardReading{});
    dashboard.UpdateLamps(300);
    EXPECT_TRUE(dashboard.IsBlinking());
}

TEST(DashboardTest, WithoutAMarginTheTachometerTakesItsOwnPlace)
{
    DashboardConfig config;
    DataNode node;
    ASSERT_TRUE(node.ParseText("margin 0\nspeedometer ( x 0.75, y 0.5 )\ntachometer ( x 0.2, y 0.45 )\n"));
    config.Load(&node);
    Dashboard dashboard;
    dashboard.Create(config);
    dashboard.Layout(500.0f, 200.0f, 768.0f);
    EXPECT_FLOAT_EQ(dashboard.Tachometer().centre.x, 100.0f);
    EXPECT_FLOAT_EQ(dashboard.Tachometer().centre.y, 90.0f);
    EXPECT_FLOAT_EQ(dashboard.Speedometer().centre.x, 375.0f);
}

// Drawn in a widget, the dials take their fractions of the widget's rectangle, not of the screen.
TEST(DashboardTest, TheDialsTakeTheirPlacesInTheWidgetTheyAreDrawnIn)
{
    DashboardConfig config;
    DataNode node;
    ASSERT_TRUE(node.ParseText("margin 0\nspeedometer ( x 0.75, y 0.5 )\ntachometer ( x 0.2, y 0.45 )\n"));
    config.Load(&node);
    Dashboard dashboard;
    dashboard.Create(config);
    RaceDashboardWidget area;
    area.Create(40.0f, 10.0f, 540.0f, 210.0f);   // 500 x 200, away from the origin
    dashboard.Layout(&area, 768.0f);
    EXPECT_FLOAT_EQ(dashboard.Tachometer().centre.x, 100.0f);
    EXPECT_FLOAT_EQ(dashboard.Tachometer().centre.y, 90.0f);
    EXPECT_FLOAT_EQ(dashboard.Speedometer().centre.x, 375.0f);
    EXPECT_FLOAT_EQ(dashboard.Speedometer().centre.y, 100.0f);
}

// The data's paths are joined to its folder; the fonts are formats of the digit, the gears' of
// the letter's character code; a format that is not one integer conversion gives no paths.
TEST(DashboardTest, TheMeshPathsComeFromTheFolderAndTheFontFormats)
{
    DashboardConfig config;
    DataNode node;
    ASSERT_TRUE(node.ParseText("folder Car/Dash\nmarker ( bigMarker big.nod )\n"
                               "font ( small s%d.nod, big b%s.nod, digit d%d%d.nod, gear g%c.nod )\n"
                               "speedometer ( primary face.nod, pin needle.nod )\ntachometer ( red red.nod )\n"));
    config.Load(&node);
    EXPECT_EQ(config.bigMarker, "Car/Dash/big.nod");
    EXPECT_EQ(config.smallMarker, "");
    EXPECT_EQ(config.smallDigits[0], "Car/Dash/s0.nod");
    EXPECT_EQ(config.smallDigits[9], "Car/Dash/s9.nod");
    EXPECT_EQ(config.bigDigits[3], "");
    EXPECT_EQ(config.displayDigits[3], "");
    EXPECT_EQ(config.gearGlyphs[0], "Car/Dash/gD.nod");
    EXPECT_EQ(config.gearGlyphs[1], "Car/Dash/gN.nod");
    EXPECT_EQ(config.gearGlyphs[2], "Car/Dash/gR.nod");
    EXPECT_EQ(config.speedometer.primary, "Car/Dash/face.nod");
    EXPECT_EQ(config.speedometer.pin, "Car/Dash/needle.nod");
    EXPECT_EQ(config.tachometer.red, "Car/Dash/red.nod");
    // Clear forgets them all.
    config.Clear();
    EXPECT_EQ(config.speedometer.primary, "");
    EXPECT_FLOAT_EQ(config.speedometer.maxValue, DashboardConfig::kDefaultSpeedMax);
}

// A label moves from the dial's centre towards its mark until it no longer touches the mark's
// square, in twentieths of the distance; when every step touches it stays at the centre.
TEST(DashboardTest, ALabelSitsBesideItsMark)
{
    const float label[4] = {-1.0f, -0.5f, 1.0f, 0.5f};   // 2 x 1 about the centre (0, 0)
    const struct {
        float mark[4];
        float x, y;
    } cases[] = {
        // A mark straight above at 10: at 9 the label's top touches the mark's bottom (9.5).
        {{-0.5f, 9.5f, 0.5f, 10.5f}, 0.0f, 8.5f},
        // To the right at 10: the label's right edge stops short of 9.5.
        {{9.5f, -0.5f, 10.5f, 0.5f}, 8.0f, 0.0f},
        // A mark over the centre: every step touches.
        {{-0.5f, -0.5f, 0.5f, 0.5f}, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        const Vector2 at = Dashboard::PlaceLabel(Vector2(0.0f, 0.0f), label, c.mark);
        EXPECT_NEAR(at.x, c.x, 1e-4f) << c.mark[0];
        EXPECT_NEAR(at.y, c.y, 1e-4f) << c.mark[1];
    }
}

TEST(DashboardTest, UnusableRangesKeepTheDefaults)
{
    LogCapture log;
    DashboardConfig config;
    DataNode node;
    ASSERT_TRUE(node.ParseText("speedometer ( maxValue 0 )\ntachometer ( maxValue -5 )\n"));
    config.Load(&node);
    EXPECT_FLOAT_EQ(config.speedometer.maxValue, DashboardConfig::kDefaultSpeedMax);
    EXPECT_FLOAT_EQ(config.tachometer.maxValue, DashboardConfig::kDefaultRpmMax);
    EXPECT_TRUE(log.Has("Dashboard: a gauge range that is not above 0 takes the default; gauge=speedometer max=0 red=50"))
        << log.All();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {0.0f, -1.0f, nan, inf}) {
        SCOPED_TRACE(bad);
        DashboardConfig ranged;
        ranged.SetRanges(bad, bad, 8000.0f, 6000.0f);
        EXPECT_FLOAT_EQ(ranged.speedometer.maxValue, DashboardConfig::kDefaultSpeedMax);
        ranged.SetRanges(50.0f, 50.0f, bad, 6000.0f);
        EXPECT_FLOAT_EQ(ranged.tachometer.maxValue, DashboardConfig::kDefaultRpmMax);
    }
    // A dial built from the defaults has a finite scale and a needle that stays put.
    Dashboard dashboard;
    dashboard.Create(config);
    EXPECT_FALSE(dashboard.Speedometer().marks.empty());
    EXPECT_TRUE(std::isfinite(Dashboard::ValueToAngle(dashboard.Speedometer(), nan)));
}

TEST(RaceHudTest, TyreIconsBlendTowardsTheNextWearStage)
{
    const struct {
        int stage;
        float wear;
        float expected[4];
    } cases[] = {
        {0, 0.0f, {0.0f, 0.0f, 0.961386f, 1.0f}},
        {1, 0.5f, {0.494117f, 0.898019f, 0.158416f, 1.0f}},
        {3, 1.0f, {0.891089f, 0.168317f, 0.0f, 1.0f}},
        {7, 0.2f, {0.891089f, 0.168317f, 0.0f, 1.0f}},   // past the last stage: the last colour
        {-2, 2.0f, {0.00784314f, 0.973267f, 0.316832f, 1.0f}},
    };
    for (const auto& c : cases) {
        float colour[4];
        RaceHud::TyreColour(c.stage, c.wear, colour);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(colour[i], c.expected[i], 1e-5f) << c.stage << " " << c.wear << " " << i;
    }
}

}  // namespace

namespace {

// The runs of a scale's picture that show: tiles of 4 texels over a picture of 16, each case a
// few texels with alpha; a tile shows when a texel of its own, or one beside its edge, has alpha.
TEST(DashboardTest, TheScaleShowsOnlyTheTilesRoundItsTexels)
{
    constexpr int kSize = 16, kTile = 4;
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> texels;   // x, y with alpha
        std::vector<std::array<int, 4>> runs;
    };
    const Case cases[] = {
        {"clear", {}, {}},
        {"inside a tile", {{5, 9}}, {{1, 2, 2, 3}}},
        {"on a tile's right edge: the next tile reads it too", {{7, 9}}, {{1, 2, 3, 3}}},
        {"on a tile's top edge: the tile above reads it too", {{5, 11}}, {{1, 2, 2, 3}, {1, 3, 2, 4}}},
        {"in a corner", {{0, 0}}, {{0, 0, 1, 1}}},
        {"two apart in a row: two runs", {{1, 1}, {13, 1}}, {{0, 0, 1, 1}, {3, 0, 4, 1}}},
        {"a full row of tiles", {{1, 6}, {5, 6}, {9, 6}, {13, 6}}, {{0, 1, 4, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> alpha(kSize * kSize, 0);
        for (const auto& [x, y] : c.texels)
            alpha[std::size_t(y * kSize + x)] = 1;
        EXPECT_EQ(Dashboard::VisibleScaleRuns(alpha.data(), kSize, kTile), c.runs);
    }
    // Sizes that do not make whole tiles, and no picture, show nothing.
    std::vector<std::uint8_t> full(kSize * kSize, 255);
    EXPECT_TRUE(Dashboard::VisibleScaleRuns(full.data(), kSize, 5).empty());
    EXPECT_TRUE(Dashboard::VisibleScaleRuns(full.data(), kSize, 0).empty());
    EXPECT_TRUE(Dashboard::VisibleScaleRuns(nullptr, kSize, kTile).empty());
    EXPECT_EQ(Dashboard::VisibleScaleRuns(full.data(), kSize, kTile).size(), 4u);
}

}  // namespace
